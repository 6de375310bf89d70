// The puzzle host: kinds by exact name, module and decorator for a tree
// puzzle, the customizer for a line-script puzzle, one 506 after the end,
// 502 and resuming, ownership of what is suspended, and the scene's road.
#include <gtest/gtest.h>

#include <algorithm>

#include "puzzles/gridrotatemodule.h"
#include "puzzles/jigsawmodule.h"
#include "puzzles/placingmodule.h"

#include "classic/pz-swapsort.h"
#include "hmcursormanager.h"
#include "puzzlehostkit.h"
#include "testing/recordingvideodriver.h"

using namespace puzzlehost;

namespace {

// Three items, one for each road into a puzzle: a module with a tree, a line script, and a classic
// puzzle with its own text file. The setcondition after each startminigame shows whether the
// scene's action went on: the tests find it unset after a puzzle is only closed, and set once it
// is solved.
const char* kSmmScene =
    "Background bg\n"
    "Group Scenery\nClass sceneitem\n"
    "Item Door\nAction click\nDo startminigame Puzzle diffs pz_d.tree\nDo setcondition diffs_done\n"
    "Item Chest\nAction click\nDo startminigame hmtestline linepz\nDo setcondition line_done\n"
    "Item Lamp\nAction click\nDo startminigame SwapSort pz_swapsort.txt\nDo setcondition swap_done\n"
    "EndGroup\n";

// Each picture named here must also be in the list of names in SetUp, which makes a png for it,
// and SfxWin's bell is served by bell.wav there.
const char* kSwapSort =
    "SfxWin bell\nBackground pz_bells_bg\nGroup\nItemHighlight pz_ss_ring\n"
    "Container pz_ss_jar_1 red pz_ss_jarlit_1\nContainer pz_ss_jar_2 green pz_ss_jarlit_2\n"
    "Container pz_ss_jar_3 blue pz_ss_jarlit_3\nContLocation 362 300\nContLocation 512 300\nContLocation 662 300\n"
    "ItemLocation 362 450\nItemLocation 512 450\nItemLocation 662 450\nSubGroup\n"
    "Item pz_ss_ball_1 pz_ss_ball_1\nItemContainer red\nItem pz_ss_ball_2 pz_ss_ball_2\nItemContainer green\n"
    "Item pz_ss_ball_3 pz_ss_ball_3\nItemContainer blue\n";

// Tests come in two sorts. Those that call ownHost() drive host directly and read its callbacks
// from owner; those that enter a scene set the scene field and reach the host through sceneHost().
// A test must do one or the other before it calls solveDiffs.
class HmsmmTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gametest::Files files = {{"c01_02a.hos", kSmmScene}, {"pz_swapsort.txt", kSwapSort}, {"bell.wav", dialogtest::silentWav()}};
    for (const char* name : {"pz_bells_bg", "pz_ss_ring", "pz_ss_jar_1", "pz_ss_jar_2", "pz_ss_jar_3", "pz_ss_jarlit_1",
                             "pz_ss_jarlit_2", "pz_ss_jarlit_3", "pz_ss_ball_1", "pz_ss_ball_2", "pz_ss_ball_3"})
      files[std::string(name) + ".png"] = png(60, 60, 90, 90, 200);
    begin(files);
  }
  Puzzle* startDiffs() { return startPuzzle("diffs", "pz_d.tree"); }
  // Clicks every open difference of the puzzle on top and lets it end.
  void solveDiffs(Puzzle* p) {
    // Without a host of the test's own, the puzzle belongs to the scene's host, so scene must be
    // set by then.
    auto* m = dynamic_cast<PzDifferences*>(host ? host->getModule(p) : sceneHost()->getModule(p));
    // A failed ASSERT here leaves only this helper; the calling test runs on and fails at its own
    // checks.
    ASSERT_NE(m, nullptr);
    // Gets past the opening, during which the puzzle is still in its init phase.
    run(600);
    for (const char* id : {"hotspot_1", "hotspot_2"}) clickOn(spriteOf(m, id));
    // The ending shows the "Solved!" plate for its while, then closes.
    run(3500);
  }
  HMSMM* sceneHost() { return dynamic_cast<HMSMM*>(scene->getModeManager()); }
  // The action is only queued at first; processCommands carries it out, and the frame lets the
  // mode change settle before the caller looks at the top mode.
  void use(const char* item) {
    scene->queueItemAction(scene->item(item), "click", SmartPtr<HOItem>());
    scene->processCommands();
    frame(10);
  }

  SceneAccess* scene = nullptr;
};

// An id is also the index into the table, so createPuzzleInstance(7) below must give
// finishpainting, the eighth name. The loop indexes names by KIND_COUNT, so a new kind needs its
// name added here too.
TEST_F(HmsmmTest, TheKindTableHasElevenExactNamesAndRaisesForUnknownIds) {
  ownHost();
  const HMSMM::Kind* kinds = HMSMM::getKinds();
  const char* names[] = {"jigsaw2", "pieceplacing", "riders",  "gridrotate",  "rmvpairs", "diffs",
                         "colors",  "finishpainting", "outline", "symbolpaint", "laptop"};
  for (int i = 0; i < HMSMM::KIND_COUNT; ++i) {
    EXPECT_STREQ(names[i], kinds[i].name);
    EXPECT_EQ(i, kinds[i].id);
  }
  Puzzle puzzle("none.tree");
  struct Made {
    const char* name;
    bool (*is)(PuzzleModule*);
  } made[] = {{"jigsaw2", [](PuzzleModule* m) { return dynamic_cast<PzJigsaw*>(m) != nullptr; }},
              {"pieceplacing", [](PuzzleModule* m) { return dynamic_cast<PzPiecePlacing*>(m) != nullptr; }},
              {"gridrotate", [](PuzzleModule* m) { return dynamic_cast<PzGridRotate*>(m) != nullptr; }}};
  for (const Made& m : made) {
    std::unique_ptr<PuzzleModule> module(host->createPuzzleInstance(String(m.name), &puzzle));
    EXPECT_TRUE(m.is(module.get())) << m.name;
    // The puzzle outlives the module, which the unique_ptr deletes at the end of this round, so
    // the puzzle's listener list must let go of it first.
    puzzle.removePuzzleListener(module.get());
  }
  // The ids just outside the valid range of 0 to 10, one on each side.
  for (int id : {-1, 11})
    EXPECT_EQ("FatalErrorException: Puzzle Id not found\n", failure([&] { HMSMM::createPuzzleInstance(id, &puzzle); }));
  std::unique_ptr<PuzzleModule> diffs(host->createPuzzleInstance(String("diffs"), &puzzle));
  EXPECT_NE(dynamic_cast<PzDifferences*>(diffs.get()), nullptr);
  puzzle.removePuzzleListener(diffs.get());
  std::unique_ptr<PuzzleModule> painting(HMSMM::createPuzzleInstance(7, &puzzle));
  EXPECT_NE(dynamic_cast<PuzzleFinishPainting*>(painting.get()), nullptr);
  puzzle.removePuzzleListener(painting.get());
}

TEST_F(HmsmmTest, DiffsGetsModuleDecoratorAndTriggerAndEndsWithOne506AfterBothAreGone) {
  ownHost();
  Puzzle* p = startDiffs();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, topPuzzle());
  EXPECT_EQ(p, host->getCurrentPuzzle());
  EXPECT_NE(dynamic_cast<PzDifferences*>(host->getModule(p)), nullptr);
  EXPECT_NE(dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(p)), nullptr);
  EXPECT_TRUE(getCursorManager()->getContextOn("HMHourglass"));
  // The start values differ from those expected, so a getCallback that filled in nothing would
  // fail all three checks.
  ICallbackTarget* target = nullptr;
  int id = 0;
  intptr_t value = -1;
  p->getCallback(target, id, value);
  EXPECT_EQ(&owner, target);
  EXPECT_EQ(3005, id);
  EXPECT_EQ(0, value);
  app->dispatchKeyDown(27, 0);
  // The log names the module and the decorator when they still exist at the time of the callback.
  // The bare "506" further down therefore proves that both were gone before the owner heard of the
  // end.
  EXPECT_EQ(std::vector<std::string>{"3005 module decorator"}, owner.take());

  solveDiffs(p);
  EXPECT_EQ(std::vector<std::string>{"506"}, owner.take());
  EXPECT_EQ(map, app->getTopMode());
  EXPECT_EQ(nullptr, host->getModule(p));
}

TEST_F(HmsmmTest, KindNamesAreExactAndAFailedStartLeavesNothingBehind) {
  ownHost();
  // The capital D alone makes the lookup fail. The error comes out of the start itself, and the
  // two checks after it see that no half-made puzzle stayed on top or became the current one.
  EXPECT_EQ("FatalErrorException: Hash key not found : Diffs",
            failure([&] { host->activateSuspendableMode("Puzzle", "Diffs", List<String>(String("pz_d.tree"))); }));
  EXPECT_EQ(map, app->getTopMode());
  EXPECT_EQ(nullptr, host->getCurrentPuzzle());
  EXPECT_EQ("AssertFailException: Assertion failed : pMode",
            failure([&] { host->activateSuspendableMode("NoSuchType", "x", List<String>()); }));
}

TEST_F(HmsmmTest, CloseGives502WithThePuzzleAndALaterStartResumesIt) {
  ownHost();
  Puzzle* p = startDiffs();
  run(600);
  auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(p));
  clickOn(decorator->getCloseButton());
  // 400 ms and then 200 ms lie on either side of the 500 ms shrink, so the 502 must fall between
  // the two checks.
  run(400);
  EXPECT_TRUE(owner.take().empty()) << "not before the 0.5 s shrink";
  run(200);
  EXPECT_EQ(std::vector<std::string>{"502 module decorator"}, owner.take());
  // The callback's value carries the puzzle's address, which tells the owner which puzzle to
  // suspend.
  EXPECT_EQ(reinterpret_cast<intptr_t>(p), owner.values.back());
  // Setting the puzzle aside is the owner's part after a 502.
  host->suspendMode(p);
  EXPECT_EQ(map, app->getTopMode());
  EXPECT_EQ(nullptr, host->getCurrentPuzzle());
  EXPECT_EQ(p, host->getSuspended("diffs"));

  // The same pointer comes back: the start takes up the suspended puzzle, with its old decorator,
  // and makes no new one.
  EXPECT_EQ(p, startDiffs());
  EXPECT_EQ(decorator, host->getDecorator(p));
  EXPECT_EQ(p, host->getCurrentPuzzle());
  solveDiffs(p);
  EXPECT_EQ(std::vector<std::string>{"506"}, owner.take());
}

TEST_F(HmsmmTest, ALineScriptPuzzleGetsTheGameCustomizerTheHudAndNo3005) {
  ownHost();
  // Empties the HUD log, so that the lines compared below come from this start alone.
  takeHud();
  auto* line = dynamic_cast<LinePuzzle*>(host->activateSuspendableMode("hmtestline", "linepz", List<String>()));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(1, host->getCustomizers().size());
  EXPECT_EQ(host->getCustomizers()[0], line->getCustomizer());
  EXPECT_EQ(nullptr, host->getCurrentPuzzle());
  // The HUD with the puzzle settings; its hint button off, since this
  // puzzle gives no hints.
  EXPECT_EQ((std::vector<std::string>{"attach", "times 30", "hint off", "state 0 100"}), takeHud());
  auto* video = dynamic_cast<RecordingVideoDriver*>(app->getVideoDriver());
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(app->getTheme()->getDefaultCursor().get(), video->getCursorImage());
  for (const std::string& c : owner.take()) EXPECT_NE("3005", c);
  // Escape asks the scene for its menu, as the scene's own Escape does.
  app->dispatchKeyDown(27, 0);
  const std::vector<std::string> afterEscape = owner.take();
  EXPECT_EQ(1, std::count(afterEscape.begin(), afterEscape.end(), std::string("3005")));
  // A customizer without its second argument can be made; it asserts only once its puzzle becomes
  // the top mode.
  HMPMC orphan(&owner, nullptr);
  EXPECT_EQ("AssertFailException: Assertion failed : pPM", failure([&] { orphan.onBecomeTop(); }));
}

// The end must be matched to its host entry by the puzzle itself: after the line-script puzzle,
// the current pointer can't be relied on to find the module.
TEST_F(HmsmmTest, TheEndingPuzzleReportsEvenWhenTheCurrentPointerMovedOn) {
  ownHost();
  Puzzle* p = startDiffs();
  run(600);
  // A line-script puzzle over it clears the current pointer.
  auto* line = host->activateSuspendableMode("hmtestline", "linepz", List<String>());
  EXPECT_EQ(nullptr, host->getCurrentPuzzle());
  line->endMode();
  frame(10);
  ASSERT_EQ(p, topPuzzle());
  solveDiffs(p);
  EXPECT_EQ(std::vector<std::string>{"506"}, owner.take());
  EXPECT_EQ(nullptr, host->getModule(p));
}

TEST_F(HmsmmTest, DeletingTheHostDeletesSuspendedPuzzlesWithTheirModulesAndDecorators) {
  ownHost();
  Puzzle* p = startDiffs();
  run(600);
  SmartPtr<TextArea> counter = dynamic_cast<PzDifferences*>(host->getModule(p))->getCountText();
  SmartPtr<Sprite> frameSprite = dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(p))->getFrame();
  host->suspendMode(p);
  // Shows that the puzzle holds the counter too. Without this, the count of 1 after the reset,
  // which is the test's own reference, would prove nothing.
  EXPECT_GT(counter->getRefCount(), 1);
  host.reset();
  EXPECT_EQ(1, counter->getRefCount());
  EXPECT_EQ(1, frameSprite->getRefCount());
}

// --- from a scene

TEST_F(HmsmmTest, AScenePuzzleIsClosedResumedAndSolvedAndTheSceneGoesOn) {
  scene = enter("c01_02a.hos");
  frame(10);
  use("door");
  Puzzle* p = topPuzzle();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, sceneHost()->getCurrentPuzzle());
  run(600);
  clickOn(dynamic_cast<HMPuzzleDecorator*>(sceneHost()->getDecorator(p))->getCloseButton());
  // Long enough for the shrink and for the scene to answer the 502 by suspending the puzzle, which
  // the test does by hand when it owns the host.
  run(700);
  EXPECT_EQ(scene, app->getTopMode());
  EXPECT_EQ(p, sceneHost()->getSuspended("diffs"));
  EXPECT_FALSE(scene->m_lConditions.containsValue("diffs_done"));

  use("door");
  EXPECT_EQ(p, topPuzzle());
  solveDiffs(p);
  run(100);
  EXPECT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("diffs_done"));
}

TEST_F(HmsmmTest, AClassicPuzzleFromASceneRunsWithTheGameCustomizerAndReportsBack) {
  scene = enter("c01_02a.hos");
  frame(10);
  use("lamp");
  auto* swapSort = dynamic_cast<PuzzleSwapSort*>(app->getTopMode());
  ASSERT_NE(swapSort, nullptr);
  EXPECT_NE(dynamic_cast<HMPMC*>(swapSort->getCustomizer()), nullptr);
  // Solve later: the scene sets it aside.
  clickOn(swapSort->getCustomizer()->getSolveLaterButton());
  frame(10);
  EXPECT_EQ(scene, app->getTopMode());
  EXPECT_FALSE(scene->m_lConditions.containsValue("swap_done"));
  use("lamp");
  ASSERT_EQ(swapSort, app->getTopMode());
  EXPECT_FALSE(getCursorManager()->getContextOn("HMHourglass"));
  // Reports the win straight to the puzzle, so no ball has to be moved.
  swapSort->onCallback(PuzzleMode::ID_SOLVED, 0);
  run(100);
  // The win shows the "Solved!" plate, as every puzzle's does.
  EXPECT_EQ(1, solvedPlates(swapSort));
  run(4000);
  EXPECT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("swap_done"));
  EXPECT_FALSE(getCursorManager()->getContextOn("HMHourglass"));
}

}  // namespace

namespace {

TEST_F(HmsmmTest, APuzzleDeletedWithoutAnEndTakesItsModuleAndDecoratorAlong) {
  // As at shut-down, when the application deletes the modes top first.
  ownHost();
  Puzzle* p = startDiffs();
  run(600);
  SmartPtr<TextArea> counter = dynamic_cast<PzDifferences*>(host->getModule(p))->getCountText();
  // The application must let go of the mode before it is deleted. No end is reported on this road,
  // so the host has to drop its entries on the deletion itself.
  app->removeMode(p);
  delete p;
  // p is deleted by now and serves only as a key for the lookup; it must not be followed.
  EXPECT_EQ(nullptr, host->getModule(p));
  EXPECT_EQ(nullptr, host->getDecorator(p));
  EXPECT_EQ(nullptr, host->getCurrentPuzzle());
  EXPECT_EQ(1, counter->getRefCount());
  // A host that still held the puzzle would delete it a second time here.
  host.reset();
}

}  // namespace
