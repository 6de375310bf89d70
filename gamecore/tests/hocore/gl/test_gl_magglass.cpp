// The magnifying glass drawn by the OpenGL driver and read back: inside the
// glass the scene around the pointer at the zoom, outside it the plain
// scene, the glass's frame on top.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hocore/hotestkit.h"
#include "hocore/scopeeffect.h"
#include "testing/glsuite.h"

namespace {

using hotest::CoreAccess;
using Qel::SmartPtr;

const Color kRed(220, 30, 30, 255);
const Color kBlue(30, 30, 220, 255);
const Color kWhite(255, 255, 255, 255);
const Color kGreen(30, 200, 30, 255);

class GLMagGlassTest : public GLSuite<hotest::HOTest> {
 protected:
  // Art at twice the screen size: red left of x = 200, blue right of it, a
  // white 4 x 4 dot at (188, 148).
  void makeArt() {
    SmartPtr<Image> art = app->createImage(400, 300, false);
    art->lock();
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        bool dot = x >= 188 && x < 192 && y >= 148 && y < 152;
        art->setPixel(x, y, dot ? kWhite : (x < 200 ? kRed : kBlue));
      }
    art->unlock();
    app->registerImage("art", art, true);
    // The frame: a green ring between radii 40 and 50 around (50, 50).
    SmartPtr<Image> frame = app->createImage(100, 100, true);
    frame->lock();
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        double r = std::hypot(x + 0.5 - 50.0, y + 0.5 - 50.0);
        frame->setPixel(x, y, r >= 41.0 && r <= 49.0 ? kGreen : Color(0, 0, 0, 0));
      }
    frame->unlock();
    app->registerImage("ring", frame, true);
  }
  Color at(int x, int y) const {
    const uint8_t* p = pixel(x, y);
    return Color(p[0], p[1], p[2], 255);
  }
  static bool near(Color a, Color b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
  }
};

TEST_F(GLMagGlassTest, TheGlassEnlargesTheSceneAroundThePointer) {
  makeArt();
  CoreAccess* scene = loadAs<CoreAccess>("MagGlass ring 50 50 2 40 50 5 100\nBackground art\n");
  scene->buildScene();
  platform->setMousePosition(95, 75);
  scene->updateScopeEffect();
  render();
  // Outside the glass the plain scene at half size: the edge at x = 100,
  // the dot 2 x 2 at (94, 74).
  EXPECT_TRUE(near(at(98, 140), kRed));
  EXPECT_TRUE(near(at(101, 140), kBlue));
  EXPECT_TRUE(near(at(160, 75), kBlue));
  // Inside, the scene around the pointer at twice that: the edge moves to
  // x = 105 and the dot covers (93, 73) to (96, 76).
  EXPECT_TRUE(near(at(102, 75), kRed));
  EXPECT_TRUE(near(at(104, 75), kRed));
  EXPECT_TRUE(near(at(106, 75), kBlue));
  EXPECT_TRUE(near(at(93, 73), kWhite));
  EXPECT_TRUE(near(at(96, 76), kWhite));
  EXPECT_TRUE(near(at(92, 72), kRed));
  EXPECT_TRUE(near(at(95, 110), kRed));
  EXPECT_TRUE(near(at(110, 110), kBlue));
  // The frame on top, around the pointer.
  EXPECT_TRUE(near(at(95 + 45, 75), kGreen));
  EXPECT_TRUE(near(at(95, 75 - 45), kGreen));
  EXPECT_TRUE(near(at(95 - 45, 75), kGreen));

  // The pointer leaves the scene: the plain scene everywhere.
  platform->setMousePosition(600, 500);
  scene->updateScopeEffect();
  render();
  EXPECT_TRUE(near(at(102, 75), kBlue));
  EXPECT_TRUE(near(at(93, 73), kRed));
  EXPECT_TRUE(near(at(95, 74), kWhite));
}

}  // namespace
