// Image: the engine's reference-counted picture. Only the counted base
// exists so far, enough for the video driver to take images by reference.
#pragma once

#include "qel2/refcount.h"

class Image : public Qel::RefCountedObject {
 public:
  ~Image() override;
};
