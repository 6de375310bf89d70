// The start-up logos drawn by the OpenGL driver: a still logo read back in the
// middle of its fade-in, and a movie logo's frame on screen pixel for pixel.
#include <gtest/gtest.h>

#include <vector>

#include "apptestkit.h"
#include "movietestkit.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"
#include "screens/splashscreen.h"
#include "screens/videosprite.h"
#include "testing/glsuite.h"
#include "videotesthost.h"

namespace {

using Qel::SmartPtr;

// The splash screen runs in an application over the fake platform; its
// sprites are drawn by a real OpenGL driver.
class GLSplashTest : public ::testing::Test {
 protected:
  // One window and driver serve all tests of the suite; SetUp fails each test if opening did not
  // succeed.
  static void SetUpTestSuite() { driver = openCapturingDriver(&host, opened); }
  static void TearDownTestSuite() {
    delete driver;
    driver = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(opened);
    fx.start();
    host.frame++;
    host.modes.clear();
  }
  void TearDown() override {
    // The static host outlives the fixture, so sprites left in it would survive the application
    // that made them.
    host.modes.clear();
    for (const std::string& p : paths) std::remove(p.c_str());
  }

  // Copies the mode's sprites into a single cleared host mode, draws it and reads the result into
  // frame, which at() then samples. A failed assertion here leaves only this helper; the calling
  // test carries on.
  void render(GameMode* mode) {
    host.modes.clear();
    host.modes.emplace_back();
    host.modes[0].flags |= IVideoHost::MODE_CLEAR;
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) host.modes[0].sprites.push_back(sprites.get(i));
    driver->setCustomCursor(false);
    driver->render();
    host.frame++;
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(frame, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }
  // Packs red into the lowest byte and drops alpha: (200, 100, 40) reads as 0x2864C8. Coordinates
  // are not range-checked, so x must stay below 1024 and y below 768, after a successful render.
  uint32_t at(int x, int y) const {
    const uint8_t* p = &frame[(static_cast<size_t>(y) * 1024 + x) * 4];
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  }

  static TestVideoHost host;
  static GLVideoDriver* driver;
  static bool opened;
  apptest::AppFixture fx;
  std::vector<uint8_t> frame;
  std::vector<std::string> paths;
};

TestVideoHost GLSplashTest::host;
GLVideoDriver* GLSplashTest::driver = nullptr;
bool GLSplashTest::opened = false;

TEST_F(GLSplashTest, ALogoMidFadeIsDrawnAtItsAlpha) {
  SmartPtr<Image> logo = fx.app->createImage(100, 50, false);
  logo->fill(Color(200, 100, 40, 255));
  fx.app->registerImage("logo", logo, true);
  SplashScreen* splash = new SplashScreen();
  splash->addImage("logo", 1.0f, nullptr);
  fx.app->pushMode(splash);
  // A quarter of the fade gives 0.25 * 255 = 63.75, expected as 64.
  fx.app->update(0.125f);  // 0.5 s fade: 64 of 255
  ASSERT_EQ(logo->getSurfaceAlpha(), 64);
  render(splash);
  // Blending over black leaves just the scaled logo colour: 50, 25 and 10.
  const int r = 200 * 64 / 255, g = 100 * 64 / 255, b = 40 * 64 / 255;
  int wrong = 0;
  // The 100x50 logo is centred: (1024 - 100) / 2 = 462 and (768 - 50) / 2 = 359.
  for (int y = 359; y < 409; ++y)
    for (int x = 462; x < 562; ++x) {
      uint32_t c = at(x, y);
      // One step of difference per channel is allowed for rounding in the blend.
      if (std::abs(static_cast<int>(c & 255) - r) > 1 || std::abs(static_cast<int>((c >> 8) & 255) - g) > 1 ||
          std::abs(static_cast<int>((c >> 16) & 255) - b) > 1)
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // Around it the black backdrop.
  EXPECT_EQ(at(461, 380), 0u);
  // Column 562 is the first one past the logo's right edge.
  EXPECT_EQ(at(562, 380), 0u);
  EXPECT_EQ(at(500, 358), 0u);
}

TEST_F(GLSplashTest, AMovieFrameIsOnScreenPixelForPixel) {
  movietest::ClipSpec spec;
  spec.width = 64;
  spec.height = 48;
  spec.frames = 2;
  std::string bytes = movietest::makeClipBytes(spec);
  std::string path = movietest::tempPath("gl.ogv");
  movietest::writeFile(path, bytes);
  // Recorded so that TearDown deletes the clip even if a later assertion ends the test.
  paths.push_back(path);
  std::vector<movietest::Planes> planes = movietest::decodeFrames(bytes);
  // Also guards the planes[0] access below.
  ASSERT_EQ(planes.size(), 2u);

  SplashScreen* splash = new SplashScreen();
  splash->addLogo(path.c_str());
  fx.app->pushMode(splash);
  fx.app->update(0.125f);
  // Proves that the splash screen is showing the clip as a movie, not as a still picture.
  ASSERT_TRUE(dynamic_cast<VideoSprite*>(splash->getCurrentSprite().get()));
  render(splash);
  std::vector<uint32_t> want = movietest::expectedPicture(planes[0], TH_PF_420, 64, 48);
  // Gives 480 and 360, the centred position of the 64x48 picture.
  const int left = (1024 - 64) / 2, top = (768 - 48) / 2;
  int wrong = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      if (at(left + x, top + y) != (want[static_cast<size_t>(y * 64 + x)] & 0xFFFFFFu)) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(at(left - 1, top), 0u);
  EXPECT_EQ(at(left + 64, top + 47), 0u);
}

}  // namespace
