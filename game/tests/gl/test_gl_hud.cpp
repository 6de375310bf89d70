// The HUD over a scene drawn by the OpenGL driver on a virtual X server:
// three slots with a count, the bar slid out, and the moon meter charged
// and half recharged behind its stencil mask.
#include <gtest/gtest.h>

#include <cstdlib>

#include "glapptestkit.h"
#include "scene/hudtestkit.h"

using Qel::SmartPtr;

namespace {

using glapptest::Rgb;

const Rgb kBackground{20, 40, 60};
const Rgb kFrame{74, 56, 40};
const Rgb kHudBack{30, 20, 40};
const Rgb kHandle{96, 72, 50};
const Rgb kEmptyMoon{30, 34, 60};
const Rgb kFullMoon{255, 238, 170};
const Rgb kFill{0, 200, 255};

gametest::Files hudFiles() {
  gametest::Files files = hudtest::hudPictures();
  auto solid = [&](const char* name, int w, int h, Color c) {
    files[std::string(name) + ".png"] = imagetest::makePng(w, h, 6, imagetest::solid(c));
  };
  solid("bg", 1024, 768, Color(kBackground.r, kBackground.g, kBackground.b, 255));
  solid("inv1", 40, 30, Color(200, 20, 20, 255));
  solid("inv2", 40, 30, Color(20, 200, 20, 255));
  solid("inv3", 40, 30, Color(20, 20, 200, 255));
  solid("moon_fill_1", 92, 110, Color(kFill.r, kFill.g, kFill.b, 255));
  // A ring: the fill shows through its inside.
  files["moon_cover.png"] = imagetest::makePng(100, 104, 6, [](int x, int y) {
    bool ring = x < 4 || y < 4 || x >= 96 || y >= 100;
    return ring ? Color(200, 190, 150, 255) : Color(0, 0, 0, 0);
  });
  files["hud.hos"] = "Background bg\nGroup Inv\nClass inventory\nItem Inv1\nItem Inv2\nItem Inv3\nEndGroup\n";
  return files;
}

class GLHudTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startGame(hudFiles()));
    makeQuietPlayer();
    hud = new HUD();
    HUD::current = hud;
    pushBase();
    scene = new SceneMode("hud.hos");
    app->pushMode(scene);
  }
  void TearDown() override {
    delete hud;
    HUD::current = nullptr;
    GLAppTest::TearDown();
  }

  HUD* hud = nullptr;
  SceneMode* scene = nullptr;
};

TEST_F(GLHudTest, ThreeSlotsAndACount) {
  hud->setLock(true, 1);
  scene->cmdAddToInventory("inv1");
  scene->cmdAddToInventory("inv2");
  scene->cmdIncrementInventory("inv3");
  scene->cmdIncrementInventory("inv3");
  frames(80);
  draw();
  EXPECT_TRUE(pixelIs(232, 712, {20, 20, 200}));
  EXPECT_TRUE(pixelIs(324, 722, {20, 200, 20}));
  EXPECT_TRUE(pixelIs(416, 722, {200, 20, 20}));
  EXPECT_TRUE(pixelIs(508, 722, kFrame));
  EXPECT_TRUE(pixelIs(500, 300, kBackground));
  // The "x2" label below the first slot: text pixels of its own colour.
  SmartPtr<Label> label = hud->findItem("inv3")->m_pLabel;
  ASSERT_TRUE(label);
  Rect r = label->getContentBounds();
  ASSERT_GT(r.getWidth(), 0);
  int text = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, 768); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, 1024); ++x) {
      Rgb p = rgbAt(x, y);
      const bool behind = (std::abs(p.r - 20) <= 3 && std::abs(p.g - 20) <= 3 && std::abs(p.b - 200) <= 3) ||
                          (std::abs(p.r - kFrame.r) <= 3 && std::abs(p.g - kFrame.g) <= 3 && std::abs(p.b - kFrame.b) <= 3);
      text += !behind;
    }
  EXPECT_GT(text, 10);
}

TEST_F(GLHudTest, TheBarSlidesOut) {
  frames(2);
  draw();
  EXPECT_TRUE(pixelIs(500, 700, kFrame));
  EXPECT_TRUE(pixelIs(500, 760, kFrame));  // over the handle
  frames(90);
  draw();
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  EXPECT_TRUE(pixelIs(500, 700, kBackground));
  EXPECT_TRUE(pixelIs(300, 760, kHudBack));
  // The handle shows where the bar went.
  EXPECT_TRUE(pixelIs(500, 760, kHandle));
}

TEST_F(GLHudTest, MeterChargedAndHalfRecharged) {
  hud->resetHint();
  frames(2);
  draw();
  EXPECT_TRUE(pixelIs(50, 650, kFullMoon));
  EXPECT_TRUE(pixelIs(50, 700, kFullMoon));
  hud->setHintState(0, 50.0f);
  frames(1);
  draw();
  // The fill stands half-way up, cut to the mask; the empty moon above it.
  EXPECT_TRUE(pixelIs(50, 700, kFill));
  EXPECT_TRUE(pixelIs(50, 680, kFill));
  EXPECT_TRUE(pixelIs(50, 640, kEmptyMoon));
  EXPECT_TRUE(pixelIs(50, 727, kEmptyMoon));
}

}  // namespace
