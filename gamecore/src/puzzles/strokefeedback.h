// What a tracing puzzle shows the player beyond its own dots: a failed
// stroke's dots turn red and fade away with a short line said where it
// failed, and a hint lays a run of dots from a good start on a mask toward
// its next colour section.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/color.h"
#include "core/point.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "puzzles/puzzlesign.h"

class GameMode;

namespace strokefeedback {

constexpr float FAIL_SECONDS = 0.8f;
constexpr float SAY_SECONDS = 2.0f;
// Where the line is said: under the boards, over the instruction bar.
constexpr int SAY_X = 212, SAY_Y = 632, SAY_WIDTH = 600, SAY_HEIGHT = 40;
const Color FAIL_TINT(255, 40, 30, 255);

// The dots turn red, fade out and leave their mode.
void failDots(const Qel::List<Qel::SmartPtr<Sprite>>& dots);

// The line said when a stroke leaves its path: the string table's
// "puzzle_off_line", else a plain default.
Qel::String offLineText();
// "puzzle_let_go": the button let go before the line was done.
Qel::String releasedText();
// "puzzle_wrong_start": a stroke begun where it may not begin.
Qel::String wrongStartText();

// The line said last, kept by the puzzle that said it.
using Said = puzzlesign::Sign;

// A short line on a dark plate under the board, fading after a moment; the
// line said before goes at once. The point is where the stroke failed.
void say(GameMode* mode, const Qel::String& text, const Point& at, Said& said);

// A walk over the mask's opaque pixels (screen points; the mask sprite
// stands at `offset`): from the middle of a section whose colour is one of
// `starts` (any section when empty) to the middle of a section beside it,
// keeping near the middle of the band. Empty when the mask has no section.
Qel::List<Point> hintWalk(Sprite* mask, const Point& offset, const Qel::List<Color>& starts);

// Lays the brush along the walk every `step` pixels, one dot after another,
// each fading out again; the first dot is larger. Returns the dots.
Qel::List<Qel::SmartPtr<Sprite>> showWalk(GameMode* mode, Qel::SmartPtr<Image> brush,
                                          const Qel::List<Point>& walk, int step, int layer);

}  // namespace strokefeedback
