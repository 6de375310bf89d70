// Sprite: the engine's reference-counted visual object. Only the counted
// base exists so far, enough for the video driver to hand out its cursor
// sprite by reference.
#pragma once

#include "qel2/refcount.h"

class Sprite : public Qel::RefCountedObject {
 public:
  ~Sprite() override;
};
