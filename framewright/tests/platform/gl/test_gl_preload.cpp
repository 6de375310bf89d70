// The OpenGL driver loaded ahead on a worker thread serves the window that
// opens after it, and letting the worker's connection go keeps it drawing.
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

#include "imagetestutil.h"
#include "videotesthost.h"
#include "graphics/sprite.h"
#include "platform/glpreload.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"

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
  host.modes.emplace_back();
  host.modes[0].flags |= IVideoHost::MODE_CLEAR;
  host.modes[0].sprites.push_back(new Sprite(
      SmartPtr<Image>(new SDLImage(makeRGBASurface(64, 32, [](int, int) { return rgba(255, 128, 0, 255); }))), 100,
      50, 0));
  host.frame++;
  driver.render();
  std::vector<uint8_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(driver.readFrame(frame, w, h));
  ASSERT_EQ(w, 1024);
  auto at = [&](int x, int y, int c) { return frame[(static_cast<size_t>(y) * 1024 + x) * 4 + c]; };
  EXPECT_EQ(at(120, 60, 0), 255);
  EXPECT_EQ(at(120, 60, 1), 128);
  EXPECT_EQ(at(120, 60, 2), 0);
  EXPECT_EQ(at(10, 10, 0), 0);
}

}  // namespace
