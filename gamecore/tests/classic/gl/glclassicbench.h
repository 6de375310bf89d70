// The classic puzzles' OpenGL test bench: one window for a test suite, the
// application's frame drawn into it over a plain scene colour and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "classic/classicbench.h"
#include "testing/glsuite.h"

namespace glclassic {

// The colour of the scene behind every puzzle.
inline const Color kSceneColour(200, 100, 40, 255);

class GLClassicBench : public GLSuite<classicbench::ClassicBench> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GLSuite::SetUp());
    base->addSprite(new Sprite(solid(nullptr, 1024, 768, kSceneColour), 0, 0, 0));
  }

  Color at(int x, int y) const {
    const uint8_t* p = pixel(x, y);
    return Color(p[0], p[1], p[2], 255);
  }
  // Pixels of the square of side 2 * r + 1 around (x, y) in the colour, each
  // channel within the tolerance.
  int count(int x, int y, int r, Color c, int tolerance = 2) const {
    int n = 0;
    for (int v = y - r; v <= y + r; ++v)
      for (int u = x - r; u <= x + r; ++u) {
        const Color p = at(u, v);
        if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
            std::abs(p.b - c.b) <= tolerance)
          ++n;
      }
    return n;
  }
};

}  // namespace glclassic
