/*
 * Forwards puzzle requests to the HUD through one shared table of function pointers, testing each
 * pointer before its call. A hint for a line-script puzzle goes the other way, from the mode to
 * its customizer.
 */
#include "hmpuzzles/puzzlehud.h"

#include "classic/puzzlemode.h"
#include "hmpuzzles/hmsmm.h"

namespace {
PuzzleHudHooks s_hooks;
}

PuzzleHudHooks& getPuzzleHudHooks() { return s_hooks; }

namespace puzzlehud {

void showOverPuzzle(GameMode* mode, bool hintEnabled) {
  attach(mode);
  if (s_hooks.setHintTimes) s_hooks.setHintTimes(Qel::List<float>(HINT_RECHARGE));
  setHintEnabled(hintEnabled);
  if (s_hooks.setHintState) s_hooks.setHintState(0, 100.0f);
}

void attach(GameMode* mode) {
  if (s_hooks.attach) s_hooks.attach(mode);
}

void detach(GameMode* mode) {
  if (s_hooks.detach) s_hooks.detach(mode);
}

void setHintEnabled(bool enabled) {
  if (s_hooks.setHintEnabled) s_hooks.setHintEnabled(enabled);
}

void showHint(const Point& centre, float radius, float scale) {
  if (s_hooks.showHint) s_hooks.showHint(centre, radius, scale);
}

bool holds(const Qel::SmartPtr<Sprite>& sprite) { return s_hooks.holds && s_hooks.holds(sprite); }

bool triggerClassicHint(GameMode* mode) {
  // Either cast may give null: for another kind of mode, or for a puzzle whose customizer is
  // missing or of another class.
  auto* puzzle = dynamic_cast<PuzzleMode*>(mode);
  auto* customizer = puzzle ? dynamic_cast<HMPMC*>(puzzle->getCustomizer()) : nullptr;
  return customizer && customizer->triggerHint();
}

}  // namespace puzzlehud
