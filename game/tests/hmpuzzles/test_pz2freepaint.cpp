#include <gtest/gtest.h>

#include "hmpuzzles/pz2-outline.h"
#include "hmpuzzles/pz2-symbolpaint.h"
#include "tracetestkit.h"

namespace {

using namespace tracetest;

// A path only in the far corner, so presses elsewhere paint freely.
const std::string kOutlines = "{ mask = corner, sections = 4, startColors = [] }\n";

class FreePaintTest : public TraceTest {
 protected:
  PzOutline* start(const std::string& keys = "") {
    image("corner", 100, 100, [](int x, int y) { return x >= 95 && y >= 95 ? kA : kClear; });
    return module = play<PzOutline>(tree("line = brush\n freePainting = true\n" + keys, "outlines", kOutlines));
  }
  // Free dots in puzzle coordinates, in the order laid.
  std::vector<std::pair<float, float>> freeDots() {
    std::vector<std::pair<float, float>> out;
    List<SmartPtr<Sprite>> dots = spritesOf("brush", 21);
    // Layers ascend; a new dot goes to the front of its layer.
    int first = 0;
    for (int i = 0; i <= dots.size(); ++i) {
      if (i < dots.size() && dots[i]->getLayer() == dots[first]->getLayer()) continue;
      for (int k = i - 1; k >= first; --k) out.push_back({dots[k]->getPosition().x - OX, dots[k]->getPosition().y - OY});
      first = i;
    }
    return out;
  }
  PzOutline* module = nullptr;
};

TEST_F(FreePaintTest, APressOnNoPathPaintsItsFirstDotAtThePress) {
  start();
  press(5, 5);
  EXPECT_EQ(module->getFreePaintState(), puzzle->getCurrentState());
  EXPECT_EQ((std::vector<std::pair<float, float>>{{5, 5}}), freeDots());
  EXPECT_EQ(22, spritesOf("brush", 21)[0]->getLayer());
  EXPECT_EQ((Log{"outline"}), log);
  move(5, 7);
  EXPECT_EQ(2, dotCount(21));
  EXPECT_EQ(23, spritesOf("brush", 23)[0]->getLayer());
}

TEST_F(FreePaintTest, ReleasingIsWrongAndTheNextStrokeStartsOnBasePlusOne) {
  start();
  press(5, 5);
  move(5, 8);
  move(5, 11);
  release(5, 11);
  EXPECT_EQ((Log{"outline", "wrong", "outline stop"}), log);
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  EXPECT_EQ(0, module->getDotCount());
  // Free dots are not the stroke's: the reset leaves them to fade.
  EXPECT_EQ(3, dotCount(21));
  press(95, 5);
  List<SmartPtr<Sprite>> fresh = spritesOf("brush", 22, 22);
  ASSERT_EQ(2, fresh.size());  // the first stroke's first dot and the new one
  EXPECT_EQ(Point(OX + 95, OY + 5), fresh[0]->getPosition());
}

TEST_F(FreePaintTest, FreeDotsFadeAndVanishAfterOneSecond) {
  start();
  press(5, 5);
  release(5, 5);
  run(500);
  List<SmartPtr<Sprite>> dots = spritesOf("brush", 21);
  ASSERT_EQ(1, dots.size());
  EXPECT_NEAR(0.5f, dots[0]->getAlpha(), 0.06f);
  run(550);
  EXPECT_EQ(0, dotCount(21));
}

TEST_F(FreePaintTest, MovesAreClampedIntoTheBoundaryEdgesIncluded) {
  struct Case {
    int x, y;
    float ex, ey;
  } cases[] = {
      {-30, 40, 20, 40},   // left
      {200, 40, 60, 40},   // right edge included
      {40, -30, 40, 10},   // top
      {40, 200, 40, 90},   // bottom edge included
      {200, 200, 60, 90},  // corner
  };
  for (const Case& c : cases) {
    renew();
    start("boundary = [20, 10, 60, 90]");
    press(40, 40);
    // A run stops short of the pointer; a second move there lays the dot on it.
    move(c.x, c.y);
    move(c.x, c.y);
    std::vector<std::pair<float, float>> dots = freeDots();
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(std::make_pair(c.ex, c.ey), dots.back()) << c.x << "," << c.y;
  }
}

TEST_F(FreePaintTest, PressesAtTheRightOrBottomEdgeStartNothing) {
  start("boundary = [20, 10, 60, 90]");
  press(60, 40);
  press(40, 90);
  press(19, 40);
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  EXPECT_EQ(0, dotCount(21));
  press(59, 89);
  EXPECT_EQ(module->getFreePaintState(), puzzle->getCurrentState());
}

TEST_F(FreePaintTest, WithoutABoundaryTheDotsFollowThePointerAnywhere) {
  start();
  press(5, 5);
  move(-80, 5);
  move(-80, 5);
  EXPECT_EQ(std::make_pair(-80.0f, 5.0f), freeDots().back());
}

TEST_F(FreePaintTest, SymbolPaintPaintsWithTheCurrentSymbolsBrushFromLayer121) {
  image("brush2", 12, 12, [](int, int) { return Color(255, 0, 255, 255); });
  play<PzSymbolPaint>(tree("freePainting = true", "sequence",
                           "{ line = brush2, outlines = [ { mask = quad, sections = 4 } ] }\n"));
  press(5, 5);
  move(5, 20);
  List<SmartPtr<Sprite>> dots = spritesOf("brush2", 121);
  // 15 pixels at a step of 4: four dots from the first.
  ASSERT_EQ(5, dots.size());
  EXPECT_EQ(122, dots.getHead()->getLayer());
  EXPECT_EQ(123, dots.getTail()->getLayer());
  release(5, 20);
  EXPECT_EQ((Log{"outline", "wrong", "outline stop"}), log);
  run(1050);
  EXPECT_EQ(0, spritesOf("brush2", 121).size());
}

}  // namespace
