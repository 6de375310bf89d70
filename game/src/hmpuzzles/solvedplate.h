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

// The frame's opening, the puzzle's panel: the plate stays inside it, this
// far from its edges.
constexpr int PANEL_LEFT = 30, PANEL_TOP = 22, PANEL_RIGHT = 994, PANEL_BOTTOM = 674;
constexpr int PANEL_MARGIN = 20;
// Below every puzzle's title and the line under it.
constexpr int TITLE_BOTTOM = 150;
// The plate's first place: low on the panel.
constexpr int LOW_BOTTOM = PANEL_BOTTOM - PANEL_MARGIN;
// Sparkles and bursts from here up pass over the board; the plate may hide them.
constexpr int EFFECT_LAYER = 100000;
// A picture up to this share of the screen is a piece or a mark; a bigger
// one a part of the board; one that fills nearly the whole panel the
// backdrop, under every place alike.
constexpr float PIECE_SHARE = 1.0f / 16.0f;
constexpr float BACKDROP_SHARE = 0.9f;
// The plate keeps this far from every piece and mark.
constexpr int PIECE_GAP = 6;
// Where no place is free the plate shrinks, down to this share of its size.
constexpr float MIN_SCALE = 0.5f;

// The plate's picture at full size, centred on the screen.
Rect plateRect();
// Where the plate stands over the mode, centred across the screen, and its
// size: low on the panel if that hides nothing the board shows there (its
// pieces, marks and the parts they lie on; words aside); else the free
// place nearest to it at the largest size that has one; else, at the
// smallest size, the place that hides no piece or mark and least of the
// board's parts; else the full size where it hides least.
Rect placeIn(GameMode* mode);

// Adds the veil over the whole screen and the plate (the picture named) over
// it to the mode, both fading in after the delay, the plate in its place
// over the board as it stands then, and returns the plate.
// Nothing under them changes.
Qel::SmartPtr<Sprite> show(GameMode* mode, const char* image = IMAGE);

}  // namespace solvedplate
