// Smoke test of the built program: a new player goes to the back room and
// plays its classic puzzles one after another from their items, each solved
// by synthetic input (classicsolvers.h).
#include <algorithm>
#include <cstdlib>

#include "classicsolvers.h"

using namespace smoke;

namespace {

// Plays the table's puzzles from first to last (HM_SMOKE_CLASSIC may name
// a few items, comma-separated, to play only those).
void playRange(const std::string& prefix, size_t first, size_t last) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  setenv("HM_RANDOM_SEED", kClassicSeed, 1);
  TempHome home;
  Smoke smoke(home);
  Picture room;
  // A new player without the tutorial, the cutscenes, the map, the back room.
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, prefix, false));
  ASSERT_NO_FATAL_FAILURE(mapToBackRoom(smoke, prefix, false, room));
  const char* only = std::getenv("HM_SMOKE_CLASSIC");
  const auto& table = classicPuzzles();
  for (size_t i = first; i < last && i < table.size(); ++i) {
    if (only && ("," + std::string(only) + ",").find("," + std::string(table[i].item) + ",") == std::string::npos)
      continue;
    SCOPED_TRACE(table[i].item);
    playClassic(smoke, table[i], room, prefix + "8_" + std::to_string(i) + "_");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(smoke.move(1000, 20));
  }
  quitWithYes(smoke, prefix + "9_quit_question");
}

// Escape in a classic puzzle opens the game's menu over it; Escape closes
// the menu and the puzzle is still played to its end.
TEST(GLSmokeClassicTest, EscapeInAClassicPuzzleOpensTheGamesMenuOverIt) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  setenv("HM_RANDOM_SEED", kClassicSeed, 1);
  const std::string prefix = "classic_menu";
  TempHome home;
  Smoke smoke(home);
  Picture room, puzzle, screen;
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, prefix, false));
  ASSERT_NO_FATAL_FAILURE(mapToBackRoom(smoke, prefix, false, room));
  const auto& table = classicPuzzles();
  const auto sliders = std::find_if(table.begin(), table.end(), [](const ClassicPuzzle& p) {
    return std::string(p.item) == "lampbox";
  });
  ASSERT_NE(sliders, table.end());
  ASSERT_TRUE(smoke.click(sliders->x, sliders->y));
  ASSERT_TRUE(smoke.keepNext(prefix + "12_sliders", puzzle, 30.0, false, 0.2)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.key("Escape"));
  ASSERT_TRUE(smoke.keepNext(prefix + "13_menu_over_the_puzzle", screen, 20.0, false, 0.02)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.key("Escape"));
  EXPECT_TRUE(smoke.waitFor([&] { return smoke.grab(screen) && difference(screen, puzzle) < 0.02; }, 20.0))
      << logTail(smoke.log());
  const std::string solved = "Scene c01_puzzles.hos: puzzle result 501";
  sliders->solve(smoke, prefix + "14_sliders");
  ASSERT_TRUE(smoke.waitFor([&] { return countResults(smoke, solved) == 1; }, 30.0)) << logTail(smoke.log());
  quitWithYes(smoke, prefix + "15_quit_question");
}

TEST(GLSmokeClassicTest, TheBackRoomsClassicPuzzlesAreSolvedFirstHalf) { playRange("classic_a", 0, 13); }

TEST(GLSmokeClassicTest, TheBackRoomsClassicPuzzlesAreSolvedSecondHalf) { playRange("classic_b", 13, 26); }

}  // namespace
