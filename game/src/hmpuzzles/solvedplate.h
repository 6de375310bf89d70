// The "Solved!" plate every puzzle shows when the player has solved it, and
// its "Skipped" twin for a skipped one: the same place for classic and
// framework puzzles, centred across the screen over a dark veil that dims
// all the puzzle shows, low on the panel where the board leaves it room.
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

// The frame's opening, the puzzle's panel, from top to bottom: the plate
// stays inside it, this far from its edges.
constexpr int PANEL_TOP = 22, PANEL_BOTTOM = 674;
constexpr int PANEL_MARGIN = 20;
// Below every puzzle's title and the line under it.
constexpr int TITLE_BOTTOM = 150;
// The plate's one place: low on the panel.
constexpr int LOW_BOTTOM = PANEL_BOTTOM - PANEL_MARGIN;
// The place hides the board when the board's pictures cover more than this
// share of the plate.
constexpr float HIDES_SHARE = 0.1f;

// The plate's picture at full size, centred on the screen.
Rect plateRect();
// The height the plate's middle takes over the mode: low on the panel, in
// every puzzle alike, unless the pictures the mode shows there (smaller
// than half the screen, words aside) hide the board; then, of that place,
// the middle of the panel and just below the title, the one that covers
// least of them, the low place on a tie.
int plateCentreY(GameMode* mode);

// Adds the veil over the whole screen and the plate (the picture named) over
// it to the mode, both fading in after the delay, and returns the plate.
// Nothing under them changes.
Qel::SmartPtr<Sprite> show(GameMode* mode, const char* image = IMAGE);

}  // namespace solvedplate
