// A test suite's driver with its 1024 x 768 window (a stencil asked for),
// drawing for the suite's host.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/glvideodriver.h"
#include "qel2/error.h"
#include "videotesthost.h"

template <class Suite>
class GLWindowSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    driver = new GLVideoDriver();
    driver->setHost(&host);
    try {
      driver->init(Qel::SmartPtr<Image>());
      opened = driver->setVideoMode(1024, 768, 0x20);
    } catch (const Qel::Exception& e) {
      std::fprintf(stderr, "%s\n", e.getMessage());
    }
  }
  static void TearDownTestSuite() {
    delete driver;
    driver = nullptr;
  }

  inline static TestVideoHost host;
  inline static GLVideoDriver* driver = nullptr;
  // False, the error printed, when no window opened.
  inline static bool opened = false;
};
