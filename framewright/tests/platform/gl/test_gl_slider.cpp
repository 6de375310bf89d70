// Sliders drawn by the OpenGL driver: the bar composed from pictures with an
// alpha channel shows its track and its filled part, not only the thumb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "apptestkit.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"
#include "testing/glsuite.h"
#include "ui/slider.h"
#include "videotesthost.h"

namespace {

using Qel::SmartPtr;

class GLSliderTest : public ::testing::Test {
 protected:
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
  void TearDown() override { host.modes.clear(); }

  // A picture with an alpha channel, as a loaded file has.
  SmartPtr<Image> solid(int w, int h, Color c) {
    SmartPtr<Image> image = fx.app->createImage(w, h, true);
    image->fill(c);
    return image;
  }

  void render(const std::vector<SmartPtr<Sprite>>& sprites) {
    host.modes.clear();
    host.modes.emplace_back();
    host.modes[0].flags |= IVideoHost::MODE_CLEAR;
    for (const SmartPtr<Sprite>& s : sprites) host.modes[0].sprites.push_back(s);
    driver->setCustomCursor(false);
    driver->render();
    host.frame++;
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(frame, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }
  bool near(int x, int y, int r, int g, int b) const {
    const uint8_t* p = &frame[(static_cast<size_t>(y) * 1024 + x) * 4];
    return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1;
  }
  // Pixels along the bar's axis, from along0 up to along1, that differ from the colour.
  int wrongAlong(bool vertical, int x0, int y0, int along0, int along1, int r, int g, int b) const {
    int wrong = 0;
    for (int a = along0; a < along1; ++a)
      for (int across = 2; across < 18; ++across)
        if (!near(vertical ? x0 + across : x0 + a, vertical ? y0 + a : y0 + across, r, g, b)) ++wrong;
    return wrong;
  }

  static TestVideoHost host;
  static GLVideoDriver* driver;
  static bool opened;
  apptest::AppFixture fx;
  std::vector<uint8_t> frame;
};

TestVideoHost GLSliderTest::host;
GLVideoDriver* GLSliderTest::driver = nullptr;
bool GLSliderTest::opened = false;

TEST_F(GLSliderTest, TheBarShowsItsTrackAndItsFilledPart) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const int w = vertical ? 20 : 150, h = vertical ? 150 : 20;
    SmartPtr<SliderBase> s;
    if (vertical)
      s = new VSlider(solid(w, h, Color(128, 128, 128, 255)), solid(w, h, Color(255, 0, 0, 255)),
                      solid(20, 20, Color(0, 0, 255, 255)), 1, 0, 255, 127);
    else
      s = new HSlider(solid(w, h, Color(128, 128, 128, 255)), solid(w, h, Color(255, 0, 0, 255)),
                      solid(20, 20, Color(0, 0, 255, 255)), 1, 0, 255, 127);
    s->setRange(8, 141);
    s->setPositionInts(100, 50);
    // The bar is filled up to 10 + 8 + 127 * 133 / 255 = 84; the thumb
    // covers 74..94 of it.
    render({SmartPtr<Sprite>(s.get()), SmartPtr<Sprite>(s->getThumb().get())});
    EXPECT_EQ(wrongAlong(vertical, 100, 50, 10, 74, 255, 0, 0), 0);
    EXPECT_EQ(wrongAlong(vertical, 100, 50, 75, 93, 0, 0, 255), 0);
    EXPECT_EQ(wrongAlong(vertical, 100, 50, 95, 160, 128, 128, 128), 0);
    // The thumb's room past the ends stays clear.
    EXPECT_EQ(wrongAlong(vertical, 100, 50, 0, 10, 0, 0, 0), 0);
    EXPECT_EQ(wrongAlong(vertical, 100, 50, 160, 170, 0, 0, 0), 0);

    // A new value is a new bar, uploaded for the next frame.
    s->setValue(255);
    render({SmartPtr<Sprite>(s.get()), SmartPtr<Sprite>(s->getThumb().get())});
    EXPECT_EQ(wrongAlong(vertical, 100, 50, 10, 140, 255, 0, 0), 0);
    EXPECT_EQ(wrongAlong(vertical, 100, 50, 161, 170, 0, 0, 0), 0);
  }
}

}  // namespace
