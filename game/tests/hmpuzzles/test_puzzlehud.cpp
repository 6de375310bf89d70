// The real HUD over a decorated puzzle: it moves from the scene to the
// puzzle with puzzle hint settings and a full meter, its hint asks the
// puzzle, and it goes back to the scene when the puzzle ends.
#include <gtest/gtest.h>

#include "classic/puzzlemode.h"
#include "hmcursormanager.h"
#include "hmtipmode.h"
#include "puzzlehostkit.h"
#include "scene/hudtestkit.h"

namespace {

using namespace hudtest;

class PuzzleHudTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    saved = getPuzzleHudHooks();
    getPuzzleHudHooks() = PuzzleHudHooks();
    registerPuzzleHUD();
    gametest::Files files = puzzlehost::puzzleFiles();
    files["door.png"] = puzzlehost::png(40, 40, 120, 90, 60);
    files["c01_02a.hos"] =
        "Background bg\nGroup Scenery\nClass sceneitem\n"
        "Item Door\nAction click\nDo startminigame Puzzle diffs pz_d.tree\nDo setcondition diffs_done\n"
        "Item Lamp\nAction click\nDo startminigame SwapSort pz_s.txt\nDo setcondition swap_done\n"
        "Item Cup\nAction click\nDo startminigame Differences pz_c.txt\nDo setcondition twin_done\nEndGroup\n";
    files["cup.png"] = puzzlehost::png(40, 40, 90, 200, 90);
    files["pz_c.txt"] = "TimeToEnd 2\nBackground pz_ss_bg\nDiff pz_ss_ball\n";
    files["lamp.png"] = puzzlehost::png(40, 40, 200, 200, 90);
    files["pz_s.txt"] =
        "Background pz_ss_bg\nGroup\nContainer pz_ss_jar red pz_ss_jar\nContainer pz_ss_jar green pz_ss_jar\n"
        "ContLocation 362 300\nContLocation 512 300\nItemLocation 362 450\nItemLocation 512 450\nSubGroup\n"
        "Item pz_ss_ball pz_ss_ball\nItemContainer red\nItem pz_ss_ball pz_ss_ball\nItemContainer green\n";
    for (const char* name : {"pz_ss_bg", "pz_ss_jar", "pz_ss_ball"})
      files[std::string(name) + ".png"] = puzzlehost::png(60, 60, 90, 90, 200);
    beginHud(files);
  }
  void TearDown() override {
    getPuzzleHudHooks() = saved;
    HudTest::TearDown();
  }
  void run(int ms) {
    for (; ms > 0; ms -= 50) frame(50);
  }
  void click(const Point& p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    app->platform->pushMouseMove(x, y);
    frame(10);
    app->platform->pushMouseButtonDown(1, x, y);
    app->platform->pushMouseButtonUp(1, x, y);
    frame(10);
  }
  static Point centreOf(PzDifferences* m, const char* id) {
    return m->getPiece(id)->getCurrentState()->getSprites()->getSprites().get(0)->getBounds().getCenter();
  }

  PuzzleHudHooks saved;
};

TEST_F(PuzzleHudTest, TheHudMovesOverThePuzzleFullAndItsHintAsksThePuzzle) {
  SceneAccess* scene = enter("c01_02a.hos");
  frame(10);
  ASSERT_EQ(scene, hud->getParentMode());
  hud->setHintState(2, 40.0f);  // the scene's meter: partly filled

  scene->queueItemAction(scene->item("door"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  auto* puzzle = dynamic_cast<Puzzle*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr);
  run(600);
  EXPECT_EQ(puzzle, hud->getParentMode());
  EXPECT_TRUE(hud->getHint()->isCharged());
  EXPECT_TRUE(hud->isHintEnabled());
  ASSERT_EQ(1, hud->getHint()->getTimes().size());
  EXPECT_EQ(30, hud->getHint()->getTimes()[0]);

  // One difference found: the hint can only point at the other.
  auto* module = dynamic_cast<PzDifferences*>(dynamic_cast<HMSMM*>(scene->getModeManager())->getModule(puzzle));
  ASSERT_NE(module, nullptr);
  click(centreOf(module, "hotspot_1"));
  const int usages = hud->getHintUsages();
  EXPECT_TRUE(hud->triggerHint());
  EXPECT_EQ(usages + 1, hud->getHintUsages());
  EXPECT_EQ(centreOf(module, "hotspot_2"), hud->getHint()->getEmitter()->getPosition());

  // Solved: the HUD leaves the puzzle before it goes and is the scene's again.
  click(centreOf(module, "hotspot_2"));
  run(puzzlehost::kEndMs);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("diffs_done"));
  EXPECT_EQ(scene, hud->getParentMode());
}

// Over a puzzle the moon is the puzzle's: full when a puzzle that gives
// hints opens, whatever the scene's was, and as it was until the puzzle is
// gone, through its "Solved!" plate (a classic puzzle's end emptied it).
TEST_F(PuzzleHudTest, TheMoonIsFullOverAPuzzleWithHintsToItsEnd) {
  SceneAccess* scene = enter("c01_02a.hos");
  frame(10);
  for (const char* item : {"door", "cup"}) {
    SCOPED_TRACE(item);
    hud->setHintState(2, 40.0f);  // the scene's meter: partly filled
    scene->queueItemAction(scene->item(item), "click", SmartPtr<HOItem>());
    scene->processCommands();
    GameMode* puzzle = app->getTopMode();
    ASSERT_NE(puzzle, static_cast<GameMode*>(scene));
    run(600);
    ASSERT_EQ(puzzle, hud->getParentMode());
    EXPECT_TRUE(hud->isHintEnabled());
    EXPECT_TRUE(hud->getHint()->isCharged());
    if (auto* classic = dynamic_cast<PuzzleMode*>(puzzle)) {
      classic->onCallback(PuzzleMode::ID_SOLVED, 0);
    } else {
      auto* module = dynamic_cast<PzDifferences*>(
          dynamic_cast<HMSMM*>(scene->getModeManager())->getModule(dynamic_cast<Puzzle*>(puzzle)));
      ASSERT_NE(module, nullptr);
      click(centreOf(module, "hotspot_1"));
      click(centreOf(module, "hotspot_2"));
    }
    int frames = 0;
    for (; app->getTopMode() == puzzle && frames < 200; ++frames) {
      ASSERT_TRUE(hud->getHint()->isCharged()) << "after " << frames << " frames";
      frame(50);
    }
    EXPECT_GT(frames, 10);
    ASSERT_EQ(static_cast<GameMode*>(scene), app->getTopMode());
  }
}

// A puzzle that gives no hints says so when its greyed Hint button or its
// moon is clicked, each time; the puzzle plays on under the words.
TEST_F(PuzzleHudTest, AClickOnTheHintOfAPuzzleWithoutHintsSaysWhy) {
  SceneAccess* scene = enter("c01_02a.hos");
  frame(10);
  scene->queueItemAction(scene->item("lamp"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr);
  run(600);
  auto* customizer = dynamic_cast<HMPMC*>(puzzle->getCustomizer());
  ASSERT_NE(customizer, nullptr);
  customizer->showHintButton(false);
  ASSERT_FALSE(hud->isHintEnabled());
  Hint* hint = hud->getHint();
  for (const SmartPtr<Sprite>& where : {SmartPtr<Sprite>(hint->getButton()), hint->getEmptySprite()}) {
    ASSERT_TRUE(where);
    const Rect r = where->getDrawnBounds();
    Point p = r.getCenter();
    // A point of the picture itself.
    for (int y = r.top; y < r.bottom && !where->hitTestPixels(p, 0); ++y)
      p = Point(r.getCenter().x, static_cast<float>(y));
    click(p);
    auto* said = dynamic_cast<HMTipMode*>(app->getTopMode());
    ASSERT_NE(said, nullptr) << p.x << "," << p.y;
    const std::string expected = app->hasString("HintNoneLeft") ? app->getString("HintNoneLeft") : "HintNoneLeft";
    EXPECT_EQ(expected, said->getText().getChars());
    said->onCallback(0, 0);
    frame(10);
    ASSERT_EQ(static_cast<GameMode*>(puzzle), app->getTopMode());
    EXPECT_EQ(PuzzleMode::END_NONE, puzzle->getEndState());
  }
}

// A classic puzzle has the HUD over it without the start's hourglass; solved,
// it gives the HUD back to the scene whole.
TEST_F(PuzzleHudTest, AClassicPuzzleGivesTheHudBackWhole) {
  SceneAccess* scene = enter("c01_02a.hos");
  frame(10);
  const int sprites = hud->getSprites().size();
  ASSERT_GT(sprites, 0);
  scene->queueItemAction(scene->item("lamp"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr);
  run(600);
  EXPECT_EQ(puzzle, hud->getParentMode());
  EXPECT_FALSE(getCursorManager()->getContextOn("HMHourglass"));
  puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
  run(4000);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("swap_done"));
  EXPECT_EQ(scene, hud->getParentMode());
  EXPECT_EQ(sprites, hud->getSprites().size());
  EXPECT_FALSE(getCursorManager()->getContextOn("HMHourglass"));
}

// A mode over a puzzle as it shrinks away (the menu on Escape) gives the HUD
// back to the puzzle: the HUD neither shrinks with the puzzle nor loses a
// sprite, and the scene's moon charges again afterwards.
TEST_F(PuzzleHudTest, AModeOverAClosingPuzzleLeavesTheHudWhole) {
  SceneAccess* scene = enter("c01_02a.hos");
  frame(10);
  const int sprites = hud->getSprites().size();
  scene->queueItemAction(scene->item("door"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  auto* puzzle = dynamic_cast<Puzzle*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr);
  run(600);
  HMPuzzleDecorator* decorator =
      dynamic_cast<HMPuzzleDecorator*>(dynamic_cast<HMSMM*>(scene->getModeManager())->getDecorator(puzzle));
  ASSERT_NE(decorator, nullptr);
  ASSERT_EQ(puzzle, hud->getParentMode());
  const List<SmartPtr<Sprite>> growing = decorator->getGrowSprites();
  int hudGrowing = 0;
  for (int i = 0; i < growing.size(); ++i) hudGrowing += hud->hasSprite(growing[i]) ? 1 : 0;
  EXPECT_EQ(0, hudGrowing) << "the HUD shrinks with the puzzle";

  click(decorator->getCloseButton()->getBounds().getCenter());
  auto* over = new GameMode();
  app->pushMode(over);
  frame(10);
  over->endMode();
  run(puzzlehost::kEndMs);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_EQ(scene, hud->getParentMode());
  EXPECT_EQ(sprites, hud->getSprites().size());
  SmartPtr<AnimSprite> fill = hud->getHint()->getFillSprite();
  EXPECT_EQ(scene, fill->getOwnerMode()) << "the moon's fill is not the scene's";
  hud->setHintState(1, 99.0f);
  run(3000);
  EXPECT_TRUE(hud->getHint()->isCharged());
}

}  // namespace
