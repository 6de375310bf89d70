// The one place where puzzles reach the game's HUD: attach it over a puzzle
// with the puzzle hint settings, take it off, disable its hint button and
// point its hint effect. Each step goes through a hook that the HUD fills;
// an empty hook does nothing.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/point.h"

class GameMode;
class Sprite;

struct PuzzleHudHooks {
  void (*attach)(GameMode* mode) = nullptr;
  void (*detach)(GameMode* mode) = nullptr;
  void (*setHintTimes)(const Qel::List<float>& seconds) = nullptr;
  void (*setHintEnabled)(bool enabled) = nullptr;
  void (*setHintState)(int usages, float percent) = nullptr;
  void (*showHint)(const Point& centre, float radius, float scale) = nullptr;
  bool (*holds)(const Qel::SmartPtr<Sprite>& sprite) = nullptr;
};

PuzzleHudHooks& getPuzzleHudHooks();

namespace puzzlehud {

// Seconds of hint recharge over a puzzle.
constexpr float HINT_RECHARGE = 30.0f;

// Attaches the HUD to the mode with {30} s of recharge and a full meter;
// the hint button is enabled as told.
void showOverPuzzle(GameMode* mode, bool hintEnabled);
void attach(GameMode* mode);
void detach(GameMode* mode);
void setHintEnabled(bool enabled);
// The bees circle the centre, at the given times their own size.
void showHint(const Point& centre, float radius, float scale = 1.0f);
// Whether the sprite is one of the HUD's (not the puzzle's own).
bool holds(const Qel::SmartPtr<Sprite>& sprite);
// The HUD's hint over a line-script puzzle: the puzzle's own hint, through
// the game's customizer. False for any other mode or without a hint.
bool triggerClassicHint(GameMode* mode);

}  // namespace puzzlehud
