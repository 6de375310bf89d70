// Where a puzzle's loose pieces may not start: over the words it shows,
// or off the screen.
#pragma once

#include <qel2/list.h>

#include "graphics/rect.h"

class GameMode;
class Sprite;

namespace startclear {

// How far loose pieces keep from words.
constexpr int WORDS_GAP = 8;

// Where the letters of a shown text (a text box or a label) stand on the
// screen; empty for any other sprite and for words not shown.
Rect wordsOf(Sprite* sprite);

// The letters of every shown text of the mode, each widened by WORDS_GAP.
Qel::List<Rect> shownWords(GameMode* mode);

// The part of the area on the screen.
Rect onScreen(const Rect& area);

}  // namespace startclear
