// What the spotlight and the tutorial tips ask of the HUD and of the ghost
// items. The game's answers are the defaults; tests may put their own in
// place. A link left empty answers "nothing there".
#pragma once

#include "core/point.h"

class SceneMode;

// The game's answers.
bool currentHudContainsPoint(int x, int y);
void currentHudSetLock(bool lock, int state);
bool sceneGhostTipPoint(SceneMode* scene, Point& out);

struct SceneLinks {
  // The current HUD exists and has a sprite at (x, y).
  bool (*hudContainsPoint)(int x, int y) = &currentHudContainsPoint;
  // Slides the current HUD's inventory bar (state 1 in, 0 out) and locks it.
  void (*hudSetLock)(bool lock, int state) = &currentHudSetLock;
  // The ghost tip's target in the scene: the label position of its first
  // running ghost item, else of its last waiting one; false when none.
  bool (*ghostTipPoint)(SceneMode* scene, Point& out) = &sceneGhostTipPoint;
};

SceneLinks& getSceneLinks();
