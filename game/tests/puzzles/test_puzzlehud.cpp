// The real HUD over a decorated puzzle: it moves from the scene to the
// puzzle with puzzle hint settings and a full meter, its hint asks the
// puzzle, and it goes back to the scene when the puzzle ends.
#include <gtest/gtest.h>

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
        "Item Door\nAction click\nDo startminigame Puzzle diffs pz_d.tree\nDo setcondition diffs_done\nEndGroup\n";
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
  run(3000);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("diffs_done"));
  EXPECT_EQ(scene, hud->getParentMode());
}

}  // namespace
