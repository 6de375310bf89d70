// The "Solved!" plate every puzzle shows when the player has solved it,
// the same picture in the same place for classic and framework puzzles.
#pragma once

#include <qel2/refcount.h>

class GameMode;
class Sprite;

namespace solvedplate {

// Low on the screen, under the boards' pieces and above the HUD.
constexpr int CENTRE_X = 512;
constexpr int CENTRE_Y = 575;
constexpr int LAYER = 10060;
constexpr float FADE_IN_SECONDS = 0.4f;
constexpr const char* IMAGE = "pz_solved";

// Adds the plate to the mode, fading in, while the mode's words under it
// fade out; returns it.
Qel::SmartPtr<Sprite> show(GameMode* mode);

}  // namespace solvedplate
