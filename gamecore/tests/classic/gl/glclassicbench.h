// The classic puzzles' OpenGL test bench: one window for a test suite, the
// application's frame drawn into it over a plain scene colour and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classic/classicbench.h"
#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"

namespace glclassic {

// The colour of the scene behind every puzzle.
inline const Color kSceneColour(200, 100, 40, 255);

class GLClassicBench : public classicbench::ClassicBench {
 protected:
  static void SetUpTestSuite() {
    driver = new GLVideoDriver();
    try {
      driver->init(Qel::SmartPtr<Image>());
      opened = driver->setVideoMode(1024, 768, 0);
      driver->setFrameCapture(true);
    } catch (const Qel::Exception& e) {
      std::fprintf(stderr, "%s\n", e.getMessage());
    }
  }
  static void TearDownTestSuite() {
    delete driver;
    driver = nullptr;
  }
  void SetUp() override {
    ClassicBench::SetUp();
    ASSERT_TRUE(opened);
    bridge = new GameAppBridge(app);
    driver->setHost(bridge);
    base->addSprite(new Sprite(solid(nullptr, 1024, 768, kSceneColour), 0, 0, 0));
  }
  void TearDown() override {
    driver->setHost(nullptr);
    delete bridge;
    ClassicBench::TearDown();
  }

  void render() {
    driver->setCustomCursor(false);
    driver->render();
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(pixels, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }
  Color at(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 1024 + x) * 4];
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

  inline static GLVideoDriver* driver = nullptr;
  inline static bool opened = false;
  GameAppBridge* bridge = nullptr;
  std::vector<uint8_t> pixels;
};

}  // namespace glclassic
