// Shared by the controller tests: a sprite driven by fixed frames.
#pragma once

#include "graphics/sprite.h"
#include "anim/spritecontroller.h"

namespace controllertest {

// Updates the sprite's controllers in frames of dt until none is left;
// answers the frame (1-based) in which the last one went, or -1 after
// maxFrames.
inline int framesUntilDone(Sprite* sprite, float dt, int maxFrames) {
  for (int frame = 1; frame <= maxFrames; ++frame) {
    sprite->updateControllers(dt);
    if (sprite->getControllerCount() == 0) return frame;
  }
  return -1;
}

inline void runFrames(Sprite* sprite, float dt, int frames) {
  for (int i = 0; i < frames; ++i) sprite->updateControllers(dt);
}

}  // namespace controllertest
