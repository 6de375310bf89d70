// The "Solved!" plate every puzzle shows when the player has solved it, and
// its "Skipped" twin for a skipped one: the same place for classic and
// framework puzzles, centred across the screen over a dark veil that dims
// all the puzzle shows, at the height that hides least of its pieces.
#pragma once

#include <qel2/refcount.h>

#include "graphics/rect.h"

class GameMode;
class Sprite;

namespace solvedplate {

// Over everything a puzzle shows (its frame, words, HUD and sparkles).
constexpr int VEIL_LAYER = 200000;
constexpr int LAYER = VEIL_LAYER + 1;
constexpr float VEIL_ALPHA = 0.55f;
// The last move is seen landing before the veil and plate fade in.
constexpr float DELAY_SECONDS = 0.6f;
constexpr float FADE_IN_SECONDS = 0.4f;
// Every puzzle's end, classic or framework, waits, and takes no click,
// until the plate has stood in full view this long; then the puzzle goes.
constexpr float SEEN_SECONDS = 1.5f;
constexpr float HOLD_SECONDS = DELAY_SECONDS + FADE_IN_SECONDS + SEEN_SECONDS;
constexpr const char* IMAGE = "pz_solved";
constexpr const char* SKIPPED_IMAGE = "pz_skipped";

// The band the plate may take: below the puzzle's Skip and close buttons,
// above the HUD.
constexpr int TOP_Y = 70;
constexpr int BOTTOM_Y = 664;

// The plate's picture at full size, centred on the screen.
Rect plateRect();
// The height the plate's middle takes over the mode: of the middle of the
// screen, low on the panel and over the title, the one that covers least of
// the pieces the mode shows (pictures smaller than half the screen), the
// middle on a tie; so the board stays in sight as the player left it.
int plateCentreY(GameMode* mode);

// Adds the veil over the whole screen and the plate (the picture named) over
// it to the mode, both fading in after the delay, and returns the plate.
// Nothing under them changes.
Qel::SmartPtr<Sprite> show(GameMode* mode, const char* image = IMAGE);

}  // namespace solvedplate
