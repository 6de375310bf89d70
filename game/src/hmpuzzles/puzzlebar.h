// The line a puzzle shows in the instruction bar under its picture: the
// puzzle's own instruction ("<script>_hint0"), else its title's rule
// ("<script>_title").
#pragma once

#include <qel2/refcount.h>
#include <qel2/str.h>

#include "ui/textarea.h"

class GameMode;

namespace puzzlebar {

// The bar's box and layer.
constexpr int X = 147, Y = 685, WIDTH = 730, HEIGHT = 70;
constexpr int LAYER = 11014;

// The string table's key for the script's line; empty when it has none.
Qel::String keyFor(const Qel::String& script);

// A text box of the line in the bar, added to the mode; null without a line.
Qel::SmartPtr<TextArea> show(GameMode* mode, const Qel::String& script);

}  // namespace puzzlebar
