// Where a puzzle's loose pieces may not start: over the words it shows,
// or off the screen; and a deal of loose pieces clear of each other.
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

// How often a deal whose random places leave a box no room is dealt again
// before the boxes are packed row by row.
constexpr int DEAL_ROUNDS = 10;

// New places, in the given order, for boxes of the given sizes: inside the
// area, none overlapping another or a rectangle kept clear. The largest go
// first, each to the first clear one of `tries` random places, else to the
// first clear place row by row. A round that leaves a box no room is dealt
// again; the last round packs the boxes row by row. A box with no room even
// then keeps its last place; one wider (taller) than the area starts at its
// left (top) edge.
Qel::List<Rect> deal(const Qel::List<Rect>& boxes, const Rect& area, int tries, const Qel::List<Rect>& keepClear);

}  // namespace startclear
