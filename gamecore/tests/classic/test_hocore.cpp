// The hidden-object scene run as a classic puzzle: the shared script read
// (scene keywords first, common ones after, unknown lines ignored), the
// win by finding every item, the skip, and the split of callback ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-hocore.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;

const char* kHoScene =
    "Background bg\nTimeToEnd 0.5\nTimeToEndd 9\nSfxWin win\n"
    "Group Keys\nItem KeyA\nItem KeyB\nEndGroup\n";

class HoCoreTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("bg", 800, 600, Color(90, 90, 90, 255));
    shape("keya_f", 800, 600, Color(200, 0, 0, 255), Rect(10, 10, 30, 30));
    shape("keyb_f", 800, 600, Color(0, 200, 0, 255), Rect(40, 10, 60, 30));
  }
  PzHoCore* run(const std::string& script) {
    ho = start<PzHoCore>("HiddenObjects", script);
    return ho;
  }
  PzHoCore* ho = nullptr;
};

TEST_F(HoCoreTest, TheSceneAndTheCommonKeywordsShareTheScript) {
  run(kHoScene);
  ASSERT_NE(ho, nullptr);
  EXPECT_EQ(ho->getModeName(), Qel::String("HiddenObjects"));
  // The background is the scene's, not the puzzle half's.
  ASSERT_TRUE(ho->HiddenObjectCore::getBackground());
  EXPECT_TRUE(ho->getBackgrounds().isEmpty());
  EXPECT_FLOAT_EQ(ho->getTimeToEnd(), 0.5f);
  EXPECT_EQ(ho->countItemsToFind(Qel::SmartPtr<HOGroup>()), 2);
  EXPECT_TRUE(ho->getItem("keya"));
}

TEST_F(HoCoreTest, FindingEveryItemSolvesIt) {
  run(kHoScene);
  intptr_t self = reinterpret_cast<intptr_t>(static_cast<PuzzleMode*>(ho));
  click(20, 20);
  wait(2000);
  EXPECT_EQ(ho->countItemsToFind(Qel::SmartPtr<HOGroup>()), 1);
  EXPECT_EQ(ho->getEndState(), 500);
  click(50, 20);
  wait(2000);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, self}}));
  EXPECT_EQ(app->getTopMode(), base);
}

TEST_F(HoCoreTest, AResumedPuzzleIsSolvedByFindingTheRest) {
  run(kHoScene);
  click(20, 20);
  wait(2000);
  setAsideAndResume();
  move(50, 20);
  click(50, 20);
  wait(2000);
  EXPECT_EQ(reported(), (std::vector<int>{502, 501}));
  EXPECT_EQ(app->getTopMode(), base);
}

TEST_F(HoCoreTest, TheSkipIsThePuzzleHalfs) {
  skipValue = 1;
  run(kHoScene);
  // 3000 reaches the scene core too, which checks its item: a report for
  // an item not processing ends nothing.
  intptr_t key = reinterpret_cast<intptr_t>(ho->getItem("keya").get());
  EXPECT_EQ(uitest::failure([&] { ho->onCallback(3000, key); }), "");
  EXPECT_EQ(ho->getEndState(), 500);
  // 503 only reaches the puzzle half: the scene core would take it as a
  // finished command.
  clickControl(customizer->getSkipButton().get());
  EXPECT_EQ(ho->getEndState(), 503);
  wait(600);
  EXPECT_EQ(reported(), std::vector<int>{503});
}

TEST_F(HoCoreTest, AKeyAfterTheWinIsSwallowedAndClicksStillReachTheScene) {
  run("Background bg\nTimeToEnd 5\nGroup Keys\nItem KeyA\nItem KeyB\nEndGroup\n");
  ho->onCallback(501, 0);
  EXPECT_TRUE(ho->isEnded());
  EXPECT_TRUE(ho->onKeyDown('a', 0));
  ho->onMouseButtonUp(1, 20, 20);
  wait(1500);
  EXPECT_EQ(ho->countItemsToFind(Qel::SmartPtr<HOGroup>()), 1);
  wait(4000);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(HoCoreTest, ErrorsOfTheFactoryAndTheScene) {
  Qel::List<Qel::String> none;
  EXPECT_EQ(uitest::failure([&] { delete PzHoCore::create(none); }),
            "FatalErrorException: List index out of range : 0 (have 0)");
  EXPECT_TRUE(SuspendableModeManager::hasFactory("hiddenobjects"));
  EXPECT_NE(uitest::failure([&] { run("Background nosuch\n"); }), "");
}

}  // namespace
