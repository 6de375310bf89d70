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

struct Spot {
  int x, y;
};

// The plate's centre, by preference: low on the screen under the boards,
// over the instruction line at the top, lower still, then to the sides.
inline constexpr Spot SPOTS[] = {{512, 575}, {512, 88}, {512, 660}, {240, 575}, {784, 575}, {240, 88}, {784, 88}};
// A spot may move up or down by as many steps of so many pixels.
constexpr int NUDGE_STEPS = 4;
constexpr int NUDGE_PIXELS = 6;
// Where no spot is clear, the plate looks for room over the whole screen
// at points this far apart.
constexpr int SEARCH_STEP = 16;
// The plate keeps this far inside the screen (clear of a puzzle's frame).
constexpr int EDGE = 28;
// The smaller plate, tried where the whole one finds no clear place, and
// the smallest, where neither does.
constexpr float SMALL_SCALE = 0.8f;
constexpr float SMALLEST_SCALE = 0.6f;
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

// Adds the plate to the mode, fading in, and returns it. It stands at the
// first spot clear of the board and of anything drawn on the backgrounds
// or a frame (nudged up or down a little, or smaller, when that clears
// it); failing that at the first clear place of the screen, smallest last;
// failing that where it covers least. Nothing under it fades.
Qel::SmartPtr<Sprite> show(GameMode* mode);

}  // namespace solvedplate
