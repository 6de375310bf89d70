// The differences and finish-painting modules through the puzzle host:
// counter, sounds, the mirrored cursor, hints, tree errors, and play that
// ends when the solution holds.
#include <gtest/gtest.h>

#include "hmpuzzles/puzzlebar.h"
#include "puzzlehostkit.h"

using namespace puzzlehost;

namespace {

class DiffsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The slot alone carries a solution. Dropping the part on it fills the slot and then removes
    // the part, so the painting is solved by a single drop.
    std::string slot =
        "{ id = slot, position = [600, 300], startstate = empty, states = { empty = { image = spot }, filled = "
        "{ image = spot_found } }, solution = { states = [filled] } }\n";
    std::string part =
        "{ id = part, position = [200, 300], startstate = loose, states = { loose = { image = spot, drag = true, "
        "actions = { usedWith = { target = slot, commands = [ { type = stateChange, target = slot, state = filled }, "
        "{ type = remove, target = part } ] } } } } }\n";
    // Hotspots made with a last argument of false stay out of the solution. The d3 tree therefore
    // has three pieces but a total of two, and the "none" tree has no solution at all.
    begin({{"pz_d3.tree", tree(hotspot("hotspot_1", 100, 100) + hotspot("deco", 300, 100) +
                               hotspot("x_hotspot_2", 500, 300, false))},
           {"pz_none.tree", tree(hotspot("hotspot_1", 100, 100, false))},
           {"pz_paint.tree", tree(slot + part, "offset = [112, 50]")},
           {"pz_done.tree",
            tree("{ id = a, position = [10, 10], startstate = s, states = { s = { image = spot } }, solution = { "
                 "states = [s] } }\n")}});
    ownHost();
  }
  // Runs 600 ms after the start so that the puzzle is in play before a test clicks. The result is
  // null when the module is not a PzDifferences.
  PzDifferences* start(const char* file = "pz_d.tree") {
    p = startPuzzle("diffs", file);
    run(600);
    return dynamic_cast<PzDifferences*>(host->getModule(p));
  }
  std::string counter(PzDifferences* m) { return m->getCountText()->getText().getChars(); }
  void moveTo(int x, int y) {
    // The move is only queued on the platform; the frame delivers it, so a check made before that
    // would see the old cursor.
    app->platform->pushMouseMove(x, y);
    frame(10);
  }

  Puzzle* p = nullptr;
};

TEST_F(DiffsTest, TheCounterFillsFoundAndTotalIntoTheFormat) {
  const struct {
    const char* format;  // null: no string-table entry
    const char* atStart;
    const char* afterOne;
  } cases[] = {
      {"Found %d of %d", "Found 0 of 2", "Found 1 of 2"},
      {"%s %d/%d 100% %d %n", "%s 0/2 100% %d %n", "%s 1/2 100% %d %n"},
      {nullptr, "PuzzleDiffsCountFormat", "PuzzleDiffsCountFormat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atStart);
    // Cleared for each case so that the null case finds no entry left from the one before; the
    // counter then shows the key's name itself, before and after a find.
    app->getStringTable().clear();
    if (c.format) app->getStringTable().set("PUZZLEDIFFSCOUNTFORMAT", c.format);
    PzDifferences* m = start();
    EXPECT_EQ(c.atStart, counter(m));
    EXPECT_EQ(puzzlebar::headingBox().getTopLeft(), m->getCountText()->getPosition());
    EXPECT_EQ(11014, m->getCountText()->getLayer());
    clickOn(spriteOf(m, "hotspot_1"));
    EXPECT_EQ(c.afterOne, counter(m));
    // Gives the next case a fresh host, with no puzzle left running from this one.
    ownHost();
  }
}

TEST_F(DiffsTest, TheTotalFollowsTheSolutionNotTheNaming) {
  app->getStringTable().set("PUZZLEDIFFSCOUNTFORMAT", "%d/%d");
  PzDifferences* m = start("pz_d3.tree");
  EXPECT_EQ("0/2", counter(m));
  // "deco" has no "hotspot_" in its id but is part of the solution, so finding it counts.
  // "x_hotspot_2" has the name but is not counted.
  clickOn(spriteOf(m, "deco"));
  EXPECT_EQ("1/2", counter(m));
}

TEST_F(DiffsTest, EveryReleaseSoundsCorrectOrIncorrect) {
  PzDifferences* m = start();
  SmartPtr<Sprite> one = spriteOf(m, "hotspot_1");
  Point c = spriteOf(m, "hotspot_2")->getBounds().getCenter();
  // Drops the sounds played during the start, so the list below holds one entry for each of the
  // four clicks.
  played();
  clickOn(one);                                                   // a difference
  click(800, 600);                                                // nothing there
  // The point lies on a difference not yet found, so the wrong button alone makes this one "bad".
  click(static_cast<int>(c.x), static_cast<int>(c.y), 3);         // right button
  clickOn(spriteOf(m, "hotspot_1"));                              // found: no "onClick"
  EXPECT_EQ((std::vector<std::string>{"ok", "bad", "bad", "bad"}), played());
}

TEST_F(DiffsTest, TheSecondCursorMirrorsIntoTheOtherHalf) {
  PzDifferences* m = start();
  auto* state = dynamic_cast<PzDiffState*>(m->getPlayState().get());
  ASSERT_NE(state, nullptr);
  SmartPtr<Sprite> cursor = state->getCursor();
  // The picture's top left corner. The picture is 800 by 600, two halves of 400 side by side.
  const int left = 112, top = 50;
  const struct {
    int x, y;
    bool shown;
    // The copy sits 400 to the right in the left half and 400 to the left in the right half: x 511
    // gives 911, and x 512, the first column of the right half, gives 112. The left edge is
    // inside, while x 912 and y 650 are already outside.
    int cx;
  } cases[] = {{left + 399, 200, true, left + 799}, {left + 400, 200, true, left},  {left, 200, true, left + 400},
               {left + 800, 200, false, 0},          {300, top + 600, false, 0},      {left - 1, 200, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    moveTo(c.x, c.y);
    EXPECT_EQ(c.shown, cursor->isVisible());
    if (c.shown) {
      EXPECT_EQ(Point(c.cx, c.y), cursor->getPosition());
    }
  }
  // Leaving the state hides it with the mouse still on the picture.
  moveTo(left + 10, 200);
  EXPECT_TRUE(cursor->isVisible());
  state->exit(SmartPtr<State>());
  EXPECT_FALSE(cursor->isVisible());
}

// Once every difference is found the copy goes, and a move over the
// picture while the puzzle ends does not bring it back.
TEST_F(DiffsTest, TheSecondCursorGoesOnceAllIsFound) {
  PzDifferences* m = start();
  auto* state = dynamic_cast<PzDiffState*>(m->getPlayState().get());
  ASSERT_NE(state, nullptr);
  SmartPtr<Sprite> cursor = state->getCursor();
  moveTo(122, 200);
  ASSERT_TRUE(cursor->isVisible());
  for (const char* id : {"hotspot_1", "hotspot_2"}) clickOn(spriteOf(m, id));
  // The state notices the finished solution on a frame, so one has to pass before the cursor is
  // checked.
  frame(10);
  EXPECT_FALSE(cursor->isVisible());
  moveTo(132, 210);
  EXPECT_FALSE(cursor->isVisible());
}

TEST_F(DiffsTest, AHintPointsAtAnOpenDifferenceAndNoneLeftAnswersFalse) {
  PzDifferences* m = start();
  clickOn(spriteOf(m, "hotspot_1"));
  Point c = spriteOf(m, "hotspot_2")->getBounds().getCenter();
  // Empties the HUD's record, so that only the hint's own call is compared.
  takeHud();
  EXPECT_TRUE(m->triggerHint());
  EXPECT_EQ(std::vector<std::string>{"show " + std::to_string(static_cast<int>(c.x)) + " " +
                                     std::to_string(static_cast<int>(c.y)) + " 50"},
            takeHud());
  ownHost();
  // Only a piece with "hotspot_" inside its id is open: no hint.
  m = start("pz_d3.tree");
  clickOn(spriteOf(m, "hotspot_1"));
  takeHud();
  // "deco" is still unfound and counts towards the total, but hints go by the start of the id, so
  // the list is empty and the HUD is not called.
  EXPECT_TRUE(m->getRemainingHotspots().isEmpty());
  EXPECT_FALSE(m->triggerHint());
  EXPECT_TRUE(takeHud().empty());
}

TEST_F(DiffsTest, ATreeWithoutItsOneSolutionFailsAtInit) {
  // The count is checked while the puzzle starts, so the error comes out of startPuzzle() before
  // any frame is run.
  EXPECT_EQ("FatalErrorException: pz_none.tree: Puzzle script: a differences puzzle needs exactly one solution of piece states (has "
            "0 solutions)",
            failure([&] { startPuzzle("diffs", "pz_none.tree"); }));
}

TEST_F(DiffsTest, FinishPaintingEndsPlayOnItsFirstFrameWhenAlreadySolved) {
  // The tree's only piece starts in its solution state, so there is nothing for the player to do.
  Puzzle* done = startPuzzle("finishpainting", "pz_done.tree");
  auto* m = dynamic_cast<PuzzleFinishPainting*>(host->getModule(done));
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->triggerHint());
  run(500);
  // After 500 ms the puzzle has reached its play phase, and the single frame that follows is
  // enough to finish it.
  EXPECT_EQ(2, done->getPhaseIndex());
  ASSERT_TRUE(m->getPlayState());
  frame(10);
  EXPECT_TRUE(m->getPlayState()->isFinished());
  // The ending shows the "Solved!" plate for its while, then closes.
  run(static_cast<int>((solvedplate::HOLD_SECONDS + HMPuzzleDecorator::CLOSE_SECONDS) * 1000) + 500);
  EXPECT_EQ(std::vector<std::string>{"506"}, owner.take());
}

TEST_F(DiffsTest, FinishPaintingIsSolvedByDroppingThePartOnItsSlot) {
  Puzzle* paint = startPuzzle("finishpainting", "pz_paint.tree");
  run(600);
  auto* m = dynamic_cast<PuzzleFinishPainting*>(host->getModule(paint));
  Point from = spriteOf(m, "part")->getBounds().getCenter();
  Point to = spriteOf(m, "slot")->getBounds().getCenter();
  // The platform's button state is set along with each dispatched event, so code that polls the
  // button and code that receives the event see the same thing.
  app->platform->setMouseButtonDown(1, true);
  app->dispatchMouseButtonDown(1, static_cast<int>(from.x), static_cast<int>(from.y));
  frame(300);
  app->dispatchMouseMove(static_cast<int>(to.x), static_cast<int>(to.y), true);
  app->platform->setMouseButtonDown(1, false);
  app->dispatchMouseButtonUp(1, static_cast<int>(to.x), static_cast<int>(to.y));
  // The slot is filled by the release itself; no frame has run since the button went up.
  EXPECT_EQ("filled", std::string(m->getPiece("slot")->getCurrentState()->getId().getChars()));
  run(puzzlehost::kEndMs);
  EXPECT_EQ(std::vector<std::string>{"506"}, owner.take());
}

}  // namespace
