// The drawing states the software renderer compiles: each is an LLVM module
// made in the renderer's library, counted here on its way (the program
// exports the entry point, which the library then calls). Each compiled set
// of states stays in memory for the context's life.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <vector>

#include <SDL/SDL.h>

#include "graphics/sprite.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"
#include "videotesthost.h"
#include "platform/gl/testwindow.h"

namespace {
std::atomic<int> g_compiled{0};
}  // namespace

extern "C" __attribute__((visibility("default"))) void* LLVMModuleCreateWithNameInContext(const char* name,
                                                                                          void* context) {
  using Fn = void* (*)(const char*, void*);
  static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "LLVMModuleCreateWithNameInContext"));
  ++g_compiled;
  return next ? next(name, context) : nullptr;
}

namespace {

using Qel::SmartPtr;

// A window of its own: the states compiled are this suite's alone.
class GLStatesTest : public GLWindowSuite<GLStatesTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(opened);
    host.modes.assign(1, TestVideoHost::Mode());
    host.modes[0].flags |= IVideoHost::MODE_CLEAR;
  }
  SmartPtr<Sprite> add(SDL_Surface* pixels, int x, int y) {
    SmartPtr<Sprite> sprite = new Sprite(SmartPtr<Image>(new SDLImage(pixels)), x, y, 0);
    host.modes[0].sprites.push_back(sprite);
    return sprite;
  }
  // The frame drawn and read back; how many sets of states it compiled.
  int renderFrame() {
    const int before = g_compiled;
    driver->setCustomCursor(false);
    driver->render();
    host.frame++;
    int w = 0, h = 0;
    EXPECT_TRUE(driver->readFrame(frame, w, h));
    return g_compiled - before;
  }
  // Frames until the driver draws straight into the back buffer.
  void untilDirect() {
    for (int i = 0; i < 300 && !driver->isDrawingDirect(); ++i) renderFrame();
  }

  std::vector<uint8_t> frame;
};

// Stretched pictures take the fixed pipeline, which always blends and
// multiplies (opaque texels blended and texels times white are the texels):
// an opaque picture and a white one with alpha compile nothing beyond a
// tinted one, and draw the same pixels.
TEST_F(GLStatesTest, StretchedOpaqueAndWhitePicturesTakeTheStatesOfBlendedOnes) {
  auto texel = [](int x, int y) { return rgba((x * 7) & 255, (y * 5) & 255, (x * y) & 255, 255); };
  SmartPtr<Sprite> blended = add(makeRGBASurface(40, 30, texel), 10, 10);
  blended->setScaleXY(2.5f, 1.5f);
  blended->setTint(Color(200, 150, 100, 255));
  blended->setAlpha(0.5f);
  EXPECT_GT(renderFrame(), 0);
  untilDirect();

  // The same texels without alpha and with it, white and opaque.
  host.modes[0].sprites.clear();
  for (const bool alpha : {false, true}) {
    SDL_Surface* pixels = alpha ? makeRGBASurface(40, 30, texel)
                                : makeRGBSurface(40, 30, [&](int x, int y) { return texel(x, y) & 0xFFFFFFu; });
    add(pixels, alpha ? 300 : 10, 10)->setScaleXY(2.5f, 1.5f);
  }
  EXPECT_EQ(renderFrame(), 0);
  int differing = 0;
  for (int y = 10; y < 60; ++y)
    for (int x = 10; x < 110; ++x)
      differing += std::memcmp(&frame[(y * 1024 + x) * 4], &frame[(y * 1024 + x + 290) * 4], 3) != 0;
  EXPECT_EQ(differing, 0);
}

}  // namespace
