// The OpenGL driver loaded ahead on a worker thread serves the window that
// opens after it, and letting the worker's connection go keeps it drawing.
#include <gtest/gtest.h>
#include <link.h>

#include <string>

#include "orangesprite.h"
#include "platform/glpreload.h"

namespace {

using Qel::SmartPtr;

// A GLX driver of the X server's screen is in the process.
bool driverLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos) *static_cast<bool*>(data) = true;
        return 0;
      },
      &found);
  return found;
}

TEST(GLPreloadTest, TheDriverLoadedAheadDrawsTheWindowsFrames) {
  ASSERT_FALSE(driverLoaded());
  startGLPreload();
  finishGLPreload();
  EXPECT_TRUE(driverLoaded());

  TestVideoHost host;
  GLVideoDriver driver;
  driver.setHost(&host);
  driver.init(SmartPtr<Image>());
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  // The window's context holds the driver once the worker's is gone.
  EXPECT_TRUE(driverLoaded());
  expectOrangeSpriteFrame(driver, host);
}

}  // namespace
