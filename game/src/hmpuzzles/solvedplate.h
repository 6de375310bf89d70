// The "Solved!" plate every puzzle shows when the player has solved it,
// the same picture for classic and framework puzzles, standing where it
// hides nothing of the board and none of its words.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "graphics/rect.h"

class GameMode;
class Sprite;

namespace solvedplate {

// The plate stands centred across the board: in the free band under the
// board, made smaller down to SMALLEST_SCALE to fit; else in the free band
// over the board, under its title; else at the clear place nearest the
// board's middle; else over the board's middle.
constexpr float SMALLEST_SCALE = 0.6f;
constexpr float SCALE_STEP = 0.05f;
// The plate keeps this far inside the screen (clear of a puzzle's frame).
constexpr int EDGE = 28;
// And this far from the board, from words and from lines drawn on a
// background or a frame.
constexpr int GAP = 8;
// Where no band takes the plate, it looks for room over the whole screen
// at points this far apart.
constexpr int SEARCH_STEP = 16;
// Neighbouring pixels of a background that differ by more than this (the
// sum over red, green, blue and alpha) mark something drawn there: words,
// a line.
constexpr int DETAIL_STEP = 40;
constexpr int LAYER = 10060;
constexpr float FADE_IN_SECONDS = 0.4f;
constexpr const char* IMAGE = "pz_solved";

// Where a shown text sprite's words are drawn on the screen; empty for
// any other sprite and for words not shown.
Rect wordsRect(Sprite* sprite);

// Where the board's visible things lie: every shown sprite of the mode but
// backgrounds and pictures as large as half the screen, words by where
// their letters are drawn.
Qel::List<Rect> boardRects(GameMode* mode);

// Adds the plate to the mode, fading in, and returns it. It stands centred
// across the board, in the first free band (below, then above the board)
// where it touches neither the board, words nor anything drawn on the
// backgrounds or a frame, as large as fits; failing both, at the clear
// place nearest the board's middle; failing that, over the board's middle.
// Nothing under it fades.
Qel::SmartPtr<Sprite> show(GameMode* mode);

}  // namespace solvedplate
