// The tracing puzzles drawn by the OpenGL driver and read back: a traced
// outline with its dots, then its solved picture faded in; a symbol's guide
// picture resting at half opacity.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "hmpuzzles/tracetestkit.h"
#include "hmpuzzles/pz2-outline.h"
#include "hmpuzzles/pz2-symbolpaint.h"
#include "qel2/error.h"
#include "testing/glsuite.h"

namespace {

using namespace tracetest;

const Color kScene(30, 60, 200, 255);
const Color kWhite(255, 255, 255, 255);
const Color kSolved(10, 20, 30, 255);  // the kit's "solved" picture
const Color kGuide(30, 20, 10, 255);   // the kit's "guide" picture

class GLTracingTest : public GLSuite<TraceTest> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GLSuite::SetUp());
    image("scene", 1024, 768, [](int, int) { return kScene; });
    app->getTopMode()->addSprite(SmartPtr<Sprite>(new Sprite(app->getImage("scene"), 0, 0, 0)));
  }

  // The pixel at puzzle point (x, y) within `tolerance` of the colour.
  bool shows(int x, int y, Color c, int tolerance = 2) const {
    const uint8_t* p = pixel(OX + x, OY + y);
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
  }
  static Color mix(Color a, Color b, float t) {
    auto m = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5f); };
    return Color(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255);
  }
};

TEST_F(GLTracingTest, ATracedPathShowsItsDotsThenItsSolvedPicture) {
  // A second path keeps the puzzle on screen.
  PzOutline* module = play<PzOutline>(tree(
      "line = brush\n looping = false", "outlines",
      "{ mask = quad, sections = 3, solved = solved, startColors = [[200, 0, 0]] }\n"
      "{ mask = quad, sections = 4, startColors = [] }\n"));
  render();
  // The masks are invisible.
  EXPECT_TRUE(shows(30, 30, kScene));
  EXPECT_TRUE(shows(70, 70, kScene));

  press(30, 30);
  drag({{30, 30}, {70, 30}, {70, 70}});
  ASSERT_TRUE(module->getPaths()[0]->m_bDone);
  render();
  // The dots make a white line along the stroke; beside it the scene.
  for (int x = 30; x <= 70; x += 5) EXPECT_TRUE(shows(x, 30, kWhite)) << x;
  // The stroke was traced on reaching C (y 50).
  for (int y = 30; y <= 48; y += 6) EXPECT_TRUE(shows(70, y, kWhite)) << y;
  EXPECT_TRUE(shows(70, 60, kScene));
  EXPECT_TRUE(shows(50, 45, kScene));
  EXPECT_TRUE(shows(30, 70, kScene));

  run(1100);
  render();
  // The solved picture covers its whole canvas; the dots are gone.
  EXPECT_TRUE(shows(50, 30, kSolved));
  EXPECT_TRUE(shows(70, 50, kSolved));
  EXPECT_TRUE(shows(30, 70, kSolved));
  EXPECT_TRUE(shows(1, 1, kSolved));
  EXPECT_TRUE(shows(-3, 30, kScene));
}

TEST_F(GLTracingTest, AGuideRestsAtHalfOpacity) {
  play<PzSymbolPaint>(tree("", "sequence", "{ line = brush, outlines = [ { mask = quad, sections = 4, symbol = guide } ] }\n"));
  run(600);
  render();
  EXPECT_TRUE(shows(50, 50, kGuide));
  run(2000);
  render();
  EXPECT_TRUE(shows(50, 50, mix(kScene, kGuide, 0.5f), 3));
  EXPECT_TRUE(shows(-5, 50, kScene));
}

}  // namespace
