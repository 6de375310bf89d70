// A short line on a rounded, gold-rimmed plate over a puzzle, fading after
// a while: what a puzzle says to the player over its board.
#pragma once

#include <qel2/refcount.h>
#include <qel2/str.h>

#include "graphics/rect.h"
#include "graphics/sprite.h"

class GameMode;

namespace puzzlesign {

constexpr int LAYER = 10050;

// The line shown last, kept by the puzzle that shows it.
struct Sign {
  Qel::SmartPtr<Sprite> plate;
  Qel::SmartPtr<Sprite> text;
};

// The line in the box for `seconds`, then a half-second fade (a negative
// `seconds` keeps it until the next line); the sign shown before in `sign`
// goes at once.
void show(GameMode* mode, const Qel::String& text, const Rect& box, float seconds, Sign& sign);

// A box of the size midway between the title and the pictures of the round
// (`shows`), or just below them when there is no room above.
Rect boxOver(const Rect& shows, int width, int height);

// "Round n of m" (the game's "puzzle_round" word when it has one) for
// `seconds` on a plate midway between the title and the pictures of the
// round (`shows`), or just below them when there is no room above.
void showRound(GameMode* mode, int round, int rounds, const Rect& shows, float seconds, Sign& sign);

// Takes the sign down at once.
void hide(Sign& sign);

// The text of the sign while it shows; empty otherwise.
Qel::String shown(const Sign& sign);

}  // namespace puzzlesign
