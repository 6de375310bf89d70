// Image-cutting controllers halfway through, drawn by the OpenGL driver: the
// read-back frame shows exactly the rows of the picture they leave, in place.
#include <gtest/gtest.h>

#include <vector>

#include "anim/cuttingcontrollers.h"
#include "core/gamemode.h"
#include "platform/glvideodriver.h"
#include "platform/resourceservices.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"
#include "testing/glsuite.h"
#include "videotesthost.h"

namespace {

using Qel::SmartPtr;

// Every texel differs from its neighbours.
Uint32 texel(int x, int y) { return rgba((x * 7 + y * 3) & 255, (x * 13) & 255, (y * 29 + x) & 255, 255); }

// Images by name for the reveal: the one picture it asks for.
class OneImageServices : public ResourceServices {
 public:
  SmartPtr<Image> getImage(const char*) override { return image; }
  SmartPtr<Image> image;
};

class GLCuttingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { driver = openCapturingDriver(&host, opened); }
  static void TearDownTestSuite() {
    delete driver;
    driver = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(opened);
    host.frame++;
    host.modes.clear();
    host.modes.emplace_back();
    host.modes[0].flags |= IVideoHost::MODE_CLEAR;
    setResourceServices(&services);
  }
  void TearDown() override {
    setResourceServices(nullptr);
    host.modes.clear();
  }

  static SmartPtr<Image> picture(int w, int h) { return new SDLImage(makeRGBASurface(w, h, texel)); }

  void renderFrame() {
    driver->setCustomCursor(false);
    driver->render();
    host.frame++;
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(frame, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }

  // Pixels of the screen rectangle (x, y, w, h) that differ from the
  // picture drawn with its corner at (x, y) in the rows where shown(row) is
  // true, and from black elsewhere.
  template <class Shown>
  int wrongPixels(int x, int y, int w, int h, Shown shown) const {
    int wrong = 0;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        const Uint32 c = shown(row) ? texel(col, row) : 0;
        const uint8_t* p = &frame[(static_cast<size_t>(y + row) * 1024 + x + col) * 4];
        if (p[0] != (c & 255) || p[1] != ((c >> 8) & 255) || p[2] != ((c >> 16) & 255)) ++wrong;
      }
    return wrong;
  }

  static TestVideoHost host;
  static GLVideoDriver* driver;
  static bool opened;
  OneImageServices services;
  std::vector<uint8_t> frame;
};

TestVideoHost GLCuttingTest::host;
GLVideoDriver* GLCuttingTest::driver = nullptr;
bool GLCuttingTest::opened = false;

TEST_F(GLCuttingTest, HalfDoneRevealShowsTheLowerRowsInPlace) {
  services.image = picture(200, 50);
  SmartPtr<Sprite> sprite(new Sprite(100, 100, 0));
  sprite->addController(new SCReveal(0, 100.0f, "picture"));
  host.modes[0].sprites.push_back(sprite);
  sprite->updateControllers(0.25f);
  renderFrame();
  // Rows 25..49 at y 125..149; the frame around stays black.
  EXPECT_EQ(wrongPixels(100, 100, 200, 50, [](int row) { return row >= 25; }), 0);
  EXPECT_EQ(wrongPixels(99, 99, 202, 1, [](int) { return false; }), 0);
  EXPECT_EQ(wrongPixels(99, 150, 202, 1, [](int) { return false; }), 0);
}

TEST_F(GLCuttingTest, HalfDoneSplitWipeShowsTheOuterRowsInPlace) {
  GameMode mode;
  SmartPtr<Sprite> sprite(new Sprite(picture(100, 80), 400, 100, 0));
  mode.addSprite(sprite);
  sprite->addController(new SCWipe(0, true, 1.0f, true));
  sprite->updateControllers(0.5f);
  Qel::List<SmartPtr<Sprite>> sprites = mode.getSprites();
  ASSERT_EQ(sprites.size(), 2);
  for (int i = 0; i < sprites.size(); ++i) host.modes[0].sprites.push_back(sprites.get(i));
  renderFrame();
  // The upper half keeps rows 0..19, the lower one rows 60..79.
  EXPECT_EQ(wrongPixels(400, 100, 100, 80, [](int row) { return row < 20 || row >= 60; }), 0);
  EXPECT_EQ(wrongPixels(399, 99, 102, 1, [](int) { return false; }), 0);
  EXPECT_EQ(wrongPixels(399, 180, 102, 1, [](int) { return false; }), 0);
}

}  // namespace
