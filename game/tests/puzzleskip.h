// The Skip of a tree puzzle hosted by a scene, as a player takes it: its
// wait is let run out, and once its button takes clicks, that is where to
// click.
#pragma once

#include "core/gameapp.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "puzzles/puzzle.h"
#include "scene/scenemode.h"

// True with the button's middle in at once the Skip can be clicked; false
// meanwhile (the wait shortened when there was one).
inline bool puzzleSkipPoint(GameApp* app, Puzzle* puzzle, Point& at) {
  SceneMode* scene = nullptr;  // the highest scene hosts it
  for (int i = 0; i < app->getModeCount() && !scene; ++i) scene = dynamic_cast<SceneMode*>(app->getMode(i));
  auto* host = scene ? dynamic_cast<HMSMM*>(scene->getModeManager()) : nullptr;
  auto* decorator = host ? dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(puzzle)) : nullptr;
  if (!decorator || decorator->isInitPending()) return false;
  if (Qel::SmartPtr<Timer> wait = decorator->getSkipTimer()) {
    wait->setRemaining(0.01f);
    return false;
  }
  Qel::SmartPtr<CustomButton> skip = decorator->getSkipButton();
  if (!skip || !skip->isVisible() || !skip->isEnabled()) return false;
  const Rect r = skip->getBounds();
  at = Point(static_cast<float>((r.getLeft() + r.getRight()) / 2), static_cast<float>((r.getTop() + r.getBottom()) / 2));
  return true;
}
