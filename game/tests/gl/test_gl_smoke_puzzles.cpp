// Smoke test of the back room's puzzles in the built program (see smokekit.h):
// the differences solved by clicks, the bell wheels closed, resumed and
// solved, the ring's outline traced with drags.
#include <cmath>

#include "gamepuzzlesolvers.h"

using namespace smoke;

namespace {

// Is the pixel near the colour?
bool near(const Picture& p, int x, int y, int r, int g, int b) {
  const uint8_t* c = p.at(x, y);
  return std::abs(c[0] - r) < 40 && std::abs(c[1] - g) < 40 && std::abs(c[2] - b) < 40;
}

TEST(GLSmokePuzzlesTest, TheBackRoomsPuzzlesAreSolvedClosedResumedAndTraced) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "pz_", true));
  Picture room;
  ASSERT_NO_FATAL_FAILURE(mapToBackRoom(smoke, "pz_", true, room));

  // The candle: the differences (the right half of the picture has a
  // flower, a bird and a lit window the left half lacks).
  ASSERT_TRUE(smoke.click(263, 160));
  ASSERT_TRUE(smoke.keepNext("pz_12_diffs", screen, 20.0, false, 0.2));
  const std::pair<int, int> spots[] = {{672 + 20, 544 + 20}, {592 + 20, 214 + 20}, {732 + 20, 344 + 20}};
  ASSERT_TRUE(smoke.click(spots[0].first, spots[0].second));
  ASSERT_TRUE(smoke.keepNext("pz_13_diffs_flower", screen, 20.0, false, 0.0005));
  ASSERT_TRUE(smoke.click(spots[1].first, spots[1].second));
  ASSERT_TRUE(smoke.keepNext("pz_14_diffs_bird", screen, 20.0, false, 0.0005));
  // The last one ends the puzzle (its plate over a veil): back in the room.
  ASSERT_TRUE(smoke.click(spots[2].first, spots[2].second));
  ASSERT_TRUE(gamepuzzles::backInRoom(smoke, room, "pz_15_room_after_diffs"));

  // The cup: the bell wheels. One turn of the first wheel, then the close
  // button puts the puzzle aside.
  ASSERT_TRUE(smoke.click(145, 510));
  ASSERT_TRUE(smoke.keepNext("pz_16_bells", screen, 20.0, false, 0.2));
  const Picture fresh = screen;
  const std::pair<int, int> wheels[] = {{350, 390}, {512, 390}, {674, 390}};
  ASSERT_TRUE(smoke.click(wheels[0].first, wheels[0].second));
  ASSERT_TRUE(smoke.keepNext("pz_17_bells_turned", screen, 20.0, false, 0.002));
  const Picture turned = screen;
  ASSERT_TRUE(smoke.click(895, 46));  // the decorator's close button
  ASSERT_TRUE(smoke.keepNext("pz_18_room_bells_closed", screen, 30.0, false, 0.2)) << logTail(smoke.log());
  EXPECT_LT(difference(screen, room), 0.1);
  // Started again, the wheels are as they were left.
  ASSERT_TRUE(smoke.click(145, 510));
  ASSERT_TRUE(smoke.keepNext("pz_19_bells_resumed", screen, 20.0, false, 0.2));
  EXPECT_LT(difference(screen, turned), difference(screen, fresh));
  EXPECT_TRUE(near(screen, 320, 390, 60, 90, 200));  // the first wheel shows 3
  // Each wheel to its own number: 3 -> 1, 3 -> 1 -> 2, 1 -> 2 -> 3.
  const int turns[] = {0, 1, 1, 2, 2};
  for (const int wheel : turns) {
    ASSERT_TRUE(smoke.click(wheels[wheel].first, wheels[wheel].second));
    if (&wheel != &turns[4]) {
      ASSERT_TRUE(smoke.settle(0.7));
    }
  }
  // The solved picture fades in (1, 2, 3) before the plate hides the wheels,
  // then the puzzle ends by itself.
  ASSERT_TRUE(smoke.waitFor(
      [&] {
        return smoke.grab(screen) && near(screen, 320, 390, 200, 60, 60) && near(screen, 482, 390, 60, 160, 70) &&
               near(screen, 644, 390, 60, 90, 200);
      },
      5.0, "the wheels showing 1, 2, 3"));
  ASSERT_TRUE(gamepuzzles::backInRoom(smoke, room, "pz_21_room_after_bells"));

  // The brooch: the ring's outline, traced round once with the button held.
  ASSERT_TRUE(smoke.click(486, 506));
  ASSERT_TRUE(smoke.keepNext("pz_22_outline", screen, 20.0, false, 0.2));
  std::vector<std::pair<int, int>> path;
  for (int degrees = -45; degrees <= 315; degrees += 3) {  // ends where it began
    const double a = degrees * 3.14159265 / 180.0;
    path.emplace_back(512 + static_cast<int>(std::lround(140 * std::cos(a))),
                      400 + static_cast<int>(std::lround(140 * std::sin(a))));
  }
  // (A stroke the puzzle does not take, e.g. while it still settles, is
  // wiped: it is traced again.)
  bool back = false;
  for (int tries = 0; tries < 3 && !back; ++tries) {
    ASSERT_TRUE(gamepuzzles::drag(smoke, path));
    smoke.settle(0.8);
    smoke.tryKeepNext("pz_22_outline_end", screen, 5.0, false, -1.0);
    back = smoke.tryFor([&] { return smoke.grab(screen) && difference(screen, room) < 0.1; }, 15.0);
  }
  ASSERT_TRUE(back) << logTail(smoke.log());
  // Traced, the puzzle ends: back in the room.
  ASSERT_TRUE(smoke.keepNext("pz_23_room_after_outline", screen, 30.0, false, 0.2)) << logTail(smoke.log());
  EXPECT_LT(difference(screen, room), 0.1);

  // Leaving for the map saves the room.
  ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
  ASSERT_TRUE(smoke.waitLog("Save & Exit Scene: c01_puzzles.hos", 20.0)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.keepNext("pz_24_case_map", screen, 20.0, false, 0.2));
  quitWithYes(smoke, "pz_25_quit_question");
}

}  // namespace
