// The "Solved!" plate every puzzle shows when the player has solved it,
// the same picture for classic and framework puzzles, standing where it
// hides nothing of the board.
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
// The plate keeps this far inside the screen (clear of a puzzle's frame).
constexpr int EDGE = 28;
// The smaller plate, tried where the whole one finds no clear place.
constexpr float SMALL_SCALE = 0.8f;
constexpr int LAYER = 10060;
constexpr float FADE_IN_SECONDS = 0.4f;
constexpr const char* IMAGE = "pz_solved";

// Where the board's visible things lie: every shown sprite of the mode
// but words, backgrounds and pictures as large as half the screen.
Qel::List<Rect> boardRects(GameMode* mode);

// Adds the plate to the mode at the first spot clear of the board, nudged
// up or down a little when that clears it, smaller when only that clears
// it, else where it covers least of the board; fading in, while the mode's words under
// it fade out; returns it.
Qel::SmartPtr<Sprite> show(GameMode* mode);

}  // namespace solvedplate
