// The line a puzzle shows in the instruction bar under its picture: the
// puzzle's own instruction ("<script>_hint0"), else its title's rule
// ("<script>_title").
#pragma once

#include <qel2/refcount.h>
#include <qel2/str.h>

#include "graphics/rect.h"
#include "hudpanel.h"
#include "ui/textarea.h"

class GameMode;

namespace puzzlebar {

// The bar's box (the panel's writing box) and layer.
constexpr int X = hudpanel::TEXT_LEFT, Y = hudpanel::TEXT_TOP;
constexpr int WIDTH = hudpanel::TEXT_RIGHT - X, HEIGHT = hudpanel::TEXT_BOTTOM - Y;
constexpr int LAYER = 11014;

// The box of the puzzle's lines: the whole bar, or the bar under its first
// row where a puzzle heads its lines with one of its own (a count).
Rect lineBox(bool underHeading);
// The first row, for a heading line.
Rect headingBox();

// The string table's key for the script's line; empty when it has none.
Qel::String keyFor(const Qel::String& script);

// A text box of the line in the bar, added to the mode; null without a line.
Qel::SmartPtr<TextArea> show(GameMode* mode, const Qel::String& script, bool underHeading = false);

}  // namespace puzzlebar
