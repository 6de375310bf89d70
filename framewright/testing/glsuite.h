// OpenGL windows for tests: one of 1024 x 768 for a whole test suite,
// drawing the frames of the fixture's application (the `app` that
// Base::SetUp makes) and reading them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"

// A driver drawing for the host (when given) in a window of 1024 x 768 that
// keeps its frames for reading back. `opened` is false, the error printed,
// when no window opens.
inline GLVideoDriver* openCapturingDriver(IVideoHost* host, bool& opened) {
  GLVideoDriver* driver = new GLVideoDriver();
  if (host) driver->setHost(host);
  try {
    driver->init(Qel::SmartPtr<Image>());
    opened = driver->setVideoMode(1024, 768, 0);
    driver->setFrameCapture(true);
  } catch (const Qel::Exception& e) {
    std::fprintf(stderr, "%s\n", e.getMessage());
  }
  return driver;
}

template <class Base>
class GLSuite : public Base {
 protected:
  static void SetUpTestSuite() { driver = openCapturingDriver(nullptr, opened); }
  static void TearDownTestSuite() {
    delete driver;
    driver = nullptr;
  }
  // Derived fixtures call it through ASSERT_NO_FATAL_FAILURE.
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(opened);
    bridge = new GameAppBridge(this->app);
    driver->setHost(bridge);
  }
  void TearDown() override {
    if (driver) driver->setHost(nullptr);
    delete bridge;
    bridge = nullptr;
    Base::TearDown();
  }

  // Draws the application's frame without the cursor and reads it back.
  void render() {
    driver->setCustomCursor(false);
    driver->render();
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(pixels, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }
  // The red, green and blue bytes of the pixel.
  const uint8_t* pixel(int x, int y) const { return &pixels[(static_cast<size_t>(y) * 1024 + x) * 4]; }

  inline static GLVideoDriver* driver = nullptr;
  inline static bool opened = false;
  GameAppBridge* bridge = nullptr;
  std::vector<uint8_t> pixels;
};
