// Smoke test of what the back room's puzzles tell a player in the built
// program: the ring's trail while the button is held, the red trail and the
// line said when the stroke leaves the ring, the hint's dots, the bands'
// hint; the gears' instruction bar.
#include <cmath>

#include "gamepuzzlesolvers.h"

using namespace smoke;

namespace {

// Pixels of the region whose red stands well above green and blue.
int reddish(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 90 && c[0] > 2 * c[1] && c[0] > 2 * c[2] ? 1 : 0;
    }
  return n;
}

// Light pixels of the region (words on the dark bar).
int light(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 200 && c[1] > 190 && c[2] > 170 ? 1 : 0;
    }
  return n;
}

// Pixels of the region that differ from the other picture.
int changed(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t *c = a.at(x, y), *d = b.at(x, y);
      n += std::abs(c[0] - d[0]) + std::abs(c[1] - d[1]) + std::abs(c[2] - d[2]) > 60 ? 1 : 0;
    }
  return n;
}

TEST(GLSmokeFeedbackTest, TheRingShowsItsTrailItsFailureAndItsHintAndTheGearsTheirLine) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen, ring, held;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "fb_", false));
  Picture room;
  ASSERT_NO_FATAL_FAILURE(mapToBackRoom(smoke, "fb_", false, room));

  // The brooch: the ring. Half way round with the button held, the trail
  // shows along the ring.
  ASSERT_TRUE(smoke.click(486, 506));
  ASSERT_TRUE(smoke.keepNext("fb_12_ring", ring, 20.0, false, 0.2));
  auto onRing = [](int degrees) {
    const double a = degrees * 3.14159265 / 180.0;
    return std::make_pair(512 + static_cast<int>(std::lround(140 * std::cos(a))),
                          400 + static_cast<int>(std::lround(140 * std::sin(a))));
  };
  ASSERT_TRUE(smoke.move(onRing(-45).first, onRing(-45).second) && smoke.frames(3));
  ASSERT_TRUE(button(1, true));
  for (int degrees = -45; degrees <= 90; degrees += 3)
    ASSERT_TRUE(smoke.move(onRing(degrees).first, onRing(degrees).second) && smoke.frames(1));
  ASSERT_TRUE(smoke.keepNext("fb_13_ring_trail_held", held, 20.0, false, 0.0005));
  EXPECT_GT(changed(held, ring, 600, 280, 660, 560), 100);
  // Off the ring, towards its middle: the trail turns red, a line says so.
  for (int r = 140; r >= 40; r -= 10) ASSERT_TRUE(smoke.move(512, 400 + r) && smoke.frames(1));
  ASSERT_TRUE(smoke.keepNext("fb_14_ring_off_the_line", screen, 20.0, false, 0.0005));
  ASSERT_TRUE(button(1, false));
  EXPECT_GT(reddish(screen, 560, 280, 680, 560), 20);
  EXPECT_GT(changed(screen, held, 212, 632, 812, 672), 2000);  // the line's plate
  // The trail and the line go again.
  EXPECT_TRUE(smoke.waitFor(
      [&] {
        return smoke.grab(screen) && reddish(screen, 560, 280, 680, 560) == 0 &&
               changed(screen, ring, 200, 620, 824, 684) == 0;
      },
      20.0, "the red trail and the line gone"));

  // The hint lays dots on the ring from where to start.
  Picture before;
  ASSERT_TRUE(smoke.move(61, 749) && smoke.frames(3) && smoke.grab(before));
  ASSERT_TRUE(smoke.click(61, 749));
  ASSERT_TRUE(smoke.keepNext("fb_15_ring_hint", screen, 20.0, false, 0.0005));
  EXPECT_GT(changed(screen, before, 340, 230, 690, 570), 30);
  ASSERT_TRUE(smoke.click(894, 46));  // close
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.grab(screen) && difference(screen, room) < 0.1; }, 30.0,
                            "the room after the ring", kLasting));

  // The stencil's bands: the hint lays dots on the outer band.
  ASSERT_TRUE(smoke.click(173, 665));
  Picture bands;
  ASSERT_TRUE(smoke.keepNext("fb_16_bands", bands, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.move(61, 749) && smoke.frames(3) && smoke.grab(bands));
  ASSERT_TRUE(smoke.click(61, 749));
  ASSERT_TRUE(smoke.keepNext("fb_17_bands_hint", screen, 20.0, false, 0.0005));
  EXPECT_GT(changed(screen, bands, 340, 150, 690, 500), 30);
  ASSERT_TRUE(smoke.click(894, 46));  // solve later
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.grab(screen) && difference(screen, room) < 0.1; }, 30.0,
                            "the room after the bands", kLasting));

  // The gears: their line in the instruction bar from the start.
  ASSERT_TRUE(smoke.click(868, 326));
  ASSERT_TRUE(smoke.keepNext("fb_18_gears", screen, 20.0, false, 0.2));
  EXPECT_GT(light(screen, 160, 695, 860, 745), 100);
  ASSERT_TRUE(smoke.click(894, 46));  // solve later
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.grab(screen) && difference(screen, room) < 0.1; }, 30.0,
                            "the room after the gears", kLasting));
  quitWithYes(smoke, "fb_19_quit_question");
}

}  // namespace
