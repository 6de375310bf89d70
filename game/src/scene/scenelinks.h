// What the spotlight and the tutorial tips ask of the HUD and of the ghost
// items, which are made by their own parts of the scene. A link left empty
// answers "nothing there".
#pragma once

#include "core/point.h"

class SceneMode;

struct SceneLinks {
  // The current HUD exists and has a sprite at (x, y).
  bool (*hudContainsPoint)(int x, int y) = nullptr;
  // Slides the current HUD's inventory bar (state 1 in, 0 out) and locks it.
  void (*hudSetLock)(bool lock, int state) = nullptr;
  // The ghost tip's target in the scene: the label position of its first
  // running ghost item, else of its last waiting one; false when none.
  bool (*ghostTipPoint)(SceneMode* scene, Point& out) = nullptr;
};

SceneLinks& getSceneLinks();
