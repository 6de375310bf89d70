// Smoke test of the dark archives: a new player goes from the case map into
// the archives, the lights fail, and the spotlight follows the pointer.
#include <cmath>

#include "smokekit.h"

using namespace smoke;

namespace {

// Mean brightness (0-255) of the square of side 2 * r around (x, y).
double brightness(const Picture& p, int x, int y, int r = 20) {
  double sum = 0;
  int n = 0;
  for (int yy = y - r; yy < y + r; ++yy)
    for (int xx = x - r; xx < x + r; ++xx) {
      const uint8_t* c = p.at(xx, yy);
      sum += (c[0] + c[1] + c[2]) / 3.0;
      ++n;
    }
  return sum / n;
}

// The scene shows as lit next to the pointer at (x, y), as in the lit
// picture, and dark at (fx, fy). (The square up and left of the pointer
// stays clear of the cursor's picture.)
bool litAround(const Picture& now, const Picture& lit, int x, int y, int fx, int fy) {
  const double around = brightness(now, x - 25, y - 25), litAround = brightness(lit, x - 25, y - 25);
  const double far = brightness(now, fx, fy), litFar = brightness(lit, fx, fy);
  return std::fabs(around - litAround) < 6.0 && far < 0.3 * litFar;
}

TEST(GLSmokeArchiveTest, TheSpotlightFollowsThePointerInTheDarkArchives) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "archive_", false));
  ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext("archive_7_case_map", screen, 20.0, false, 0.2));
  // (The map's buttons take clicks once they have appeared.)
  for (int tries = 0; tries < 5 && !smoke.logHas("Enter Scene: c01_04c.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(170, 230));
    smoke.tryWaitLog("Enter Scene: c01_04c.hos", 5.0);
  }
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_04c.hos", 0));
  // The archives are lit at first; the pointer rests off the shelves' middle.
  ASSERT_TRUE(smoke.move(300, 300));
  Picture lit;
  ASSERT_TRUE(smoke.keepNext("archive_8_lit", lit, 20.0, false, 0.2));
  EXPECT_GT(brightness(lit, 300, 300), 20.0);
  EXPECT_GT(brightness(lit, 750, 450), 20.0);
  // The lights fail and the spotlight comes on at the pointer.
  Picture first;
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.grab(first) && litAround(first, lit, 300, 300, 750, 450); }, 60.0,
                            "the lights out, the spotlight at the pointer", kLasting));
  ASSERT_TRUE(smoke.keepNext("archive_9_spotlight", first, 10.0, false, 0.0));
  // It follows the pointer: lit there, dark where it was.
  ASSERT_TRUE(smoke.move(750, 450));
  Picture second;
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.grab(second) && litAround(second, lit, 750, 450, 300, 300); }, 10.0,
                            "the spotlight moved with the pointer"))
      << brightness(second, 725, 425) << " (lit " << brightness(lit, 725, 425) << "), "
      << brightness(second, 300, 300) << " (lit " << brightness(lit, 300, 300) << ")";
  ASSERT_TRUE(smoke.keepNext("archive_10_spotlight_moved", second, 10.0, false, 0.05));
  EXPECT_TRUE(litAround(first, lit, 300, 300, 750, 450));
  EXPECT_TRUE(litAround(second, lit, 750, 450, 300, 300));
  EXPECT_GT(difference(first, second), 0.05);
  quitWithYes(smoke, "archive_11_quit_question");
}

}  // namespace
