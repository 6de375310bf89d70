// Klotski started by its type name: blocks dragged along their axes cell by
// cell, stopping at obstacles with one wrong sound, settling on the nearest
// cell, goal blocks locking on the goal, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-klotski.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A sample that plays until stopped.
class ProbeSample : public SoundSample {
 public:
  explicit ProbeSample(const char* name) : SoundSample(name) {}
  void play() override {
    ++plays;
    playing = true;
  }
  void stop() override { playing = false; }
  bool isPlaying() override { return playing; }
  int plays = 0;
  bool playing = false;
};

class ProbeKlotski : public PuzzleKlotski {
 public:
  explicit ProbeKlotski(const Qel::List<Qel::String>& args) : PuzzleKlotski(args) {}
  static SuspendableMode* create(const Qel::List<Qel::String>& args) { return new ProbeKlotski(args); }
  // The script's wrong sound becomes a probe of the same name.
  void onBeginMode() override {
    PuzzleKlotski::onBeginMode();
    wrong = new ProbeSample("no");
    m_pSfxWrong = wrong;
  }
  SmartPtr<ProbeSample> wrong;
};

// Six columns and five rows of 50 pixels from (100, 100), walled round;
// goal cells (3, 3) and (4, 3). Block g (two cells wide, both marked) is a
// goal block that moves both ways; v is one cell that moves up and down.
#define KLOTSKI_ROWS                                                                     \
  "Board 6 5 50 50 100 100\n"                                                            \
  "Row 1 1 1 1 1 1\nRow 1 0 0 0 0 1\nRow 1 0 0 0 0 1\nRow 1 0 0 2 2 1\nRow 1 1 1 1 1 1\n" \
  "SfxSelect ok\nSfxSlide endsfx\n"
#define KLOTSKI_G "Piece g b goal\nPosition 1 1\nRow 4 4\n"
#define KLOTSKI_V "Piece v v\nPosition 4 2\nRow 1\n"
const char* kBoard = KLOTSKI_ROWS KLOTSKI_G KLOTSKI_V;

class KlotskiTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    if (!SuspendableModeManager::hasFactory("ProbeKlotski"))
      SuspendableModeManager::registerFactory("ProbeKlotski", ProbeKlotski::create);
    solid("g", 100, 50, Color(200, 0, 0, 255));
    solid("gdone", 100, 50, Color(0, 200, 0, 255));
    solid("v", 50, 50, Color(0, 0, 200, 255));
    solid("w", 50, 100, Color(0, 100, 200, 255));
  }
  ProbeKlotski* run(const std::string& script, bool fast = true) {
    pk = start<ProbeKlotski>("ProbeKlotski", script, fast);
    return pk;
  }
  PuzzleKlotskiPiece* piece(int i) { return pk->getPieces()[i]; }
  Point cell(int i) { return Point(static_cast<float>(piece(i)->nCol), static_cast<float>(piece(i)->nRow)); }
  Point at(int i) { return piece(i)->pSprite->getPosition(); }
  int cells(int c, int r) { return pk->getBoard()->lCells[r][c]; }
  // Drags from the middle of cell (c, r) by (dx, dy) pixels in four moves.
  void dragCell(int c, int r, int dx, int dy, int steps = 4) {
    const int x = 125 + 50 * c, y = 125 + 50 * r;
    drag(x, y, x + dx, y + dy, steps);
  }
  ProbeKlotski* pk = nullptr;
};

TEST_F(KlotskiTest, TheScriptBuildsTheBoardAndStampsTheBlocks) {
  run(std::string("Offset 10 20\nClipRect 0 0 700 500\n") + kBoard + "LockOnGoal yes\n");
  PuzzleKlotskiBoard* board = pk->getBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->grid.columns, 6);
  EXPECT_EQ(board->grid.rows, 5);
  EXPECT_EQ(board->grid.origin, Point(100, 100));
  EXPECT_EQ(board->lLayout.size(), 5);
  EXPECT_EQ(board->lLayout[3][3], 2);
  ASSERT_EQ(pk->getPieces().size(), 2);
  EXPECT_EQ(piece(0)->nType, PuzzleKlotski::TYPE_BOTH | PuzzleKlotski::TYPE_GOAL);
  EXPECT_EQ(piece(1)->nType, PuzzleKlotski::TYPE_VERTICAL);
  EXPECT_EQ(cell(0), Point(1, 1));
  EXPECT_EQ(at(0), Point(160, 170));
  EXPECT_EQ(piece(0)->pSprite->getLayer(), 14);
  EXPECT_EQ(piece(0)->pSprite->getClipRect(), Rect(10, 20, 710, 520));
  EXPECT_TRUE(onScreen(piece(1)->pSprite));
  EXPECT_EQ(cells(1, 1), 4);
  EXPECT_EQ(cells(2, 1), 4);
  EXPECT_EQ(cells(4, 2), 1);
  EXPECT_EQ(board->lLayout[1][1], 0);
  EXPECT_TRUE(pk->getLockOnGoal());
}

TEST_F(KlotskiTest, SolvedByDragsAndLockedOnTheGoal) {
  run(KLOTSKI_ROWS KLOTSKI_G "GoalSprite gdone 250 250\n" KLOTSKI_V "LockOnGoal true\nSfxMatch win\n", false);
  ASSERT_TRUE(piece(0)->pGoalSprite);
  EXPECT_EQ(piece(0)->pGoalSprite->getLayer(), 16);
  EXPECT_FALSE(onScreen(piece(0)->pGoalSprite));
  EXPECT_EQ(pk->countOnGoal(), 0);
  heard();
  dragCell(4, 2, 0, -65);  // v up one cell, then against the wall
  EXPECT_EQ(cell(1), Point(4, 1));
  EXPECT_EQ(at(1), Point(300, 150));
  EXPECT_EQ(pk->wrong->plays, 1);
  EXPECT_EQ(cells(4, 2), 0);
  EXPECT_EQ(cells(4, 1), 1);
  dragCell(1, 1, 50, 0);  // g right one cell
  EXPECT_EQ(cell(0), Point(2, 1));
  dragCell(2, 1, 0, 100);  // g down two cells, changing nothing sideways
  EXPECT_EQ(cell(0), Point(2, 3));
  EXPECT_EQ(at(0), Point(200, 250));
  EXPECT_FALSE(pk->isOnGoal(piece(0)));
  EXPECT_TRUE(target.calls.empty());
  EXPECT_EQ(pk->getEndState(), 500);
  const std::vector<std::string> sounds = heard();
  EXPECT_EQ(sounds.front(), "ok");
  EXPECT_EQ(sounds[1], "endsfx");
  dragCell(2, 3, 50, 0);  // onto the goal: locks, shows its goal picture
  EXPECT_EQ(cell(0), Point(3, 3));
  EXPECT_TRUE(piece(0)->bLocked);
  EXPECT_FALSE(onScreen(piece(0)->pSprite));
  EXPECT_TRUE(onScreen(piece(0)->pGoalSprite));
  EXPECT_EQ(pk->countOnGoal(), 1);
  EXPECT_EQ(pk->getEndState(), 501);
  EXPECT_EQ(heard().back(), "win");
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(KlotskiTest, ALockedBlockCannotBePickedUp) {
  run(KLOTSKI_ROWS "Piece g b goal\nPosition 3 2\nRow 4 4\nLockOnGoal true\nPiece v h goal\nPosition 1 1\nRow 4\n");
  dragCell(3, 2, 0, 50);  // onto the goal: locked, but v is not on it
  EXPECT_TRUE(piece(0)->bLocked);
  EXPECT_EQ(pk->getEndState(), 500);
  dragCell(3, 3, 0, -50);
  EXPECT_EQ(cell(0), Point(3, 3));
  EXPECT_EQ(pk->getSelected(), nullptr);
}

TEST_F(KlotskiTest, AMoveDownIsBlockedByABlockUnderEitherCell) {
  run(std::string(kBoard) + "LockOnGoal 1\nPiece g b\nPosition 1 2\nRow 1 1\n", false);
  // Block 2 sits on row 2: g goes right, then down is blocked by it only
  // under column 1 and 2; move it away first.
  dragCell(1, 2, 0, 50);  // block 2 down to row 3
  EXPECT_EQ(cell(2), Point(1, 3));
  EXPECT_EQ(cells(1, 3), 1);
  EXPECT_EQ(cells(2, 3), 1);
  dragCell(1, 1, 100, 0);  // g right two cells in one drag
  EXPECT_EQ(cell(0), Point(3, 1));
  dragCell(3, 1, 0, 100);  // down two: v at (4, 2) blocks
  EXPECT_EQ(cell(0), Point(3, 1));
  EXPECT_EQ(pk->wrong->plays, 1);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(KlotskiTest, AHorizontalBlockIgnoresVerticalDrags) {
  run(std::string(kBoard) + "Piece w h\nPosition 3 1\nRow 1\nRow 1\n");
  dragCell(3, 1, 0, 60);
  EXPECT_EQ(cell(2), Point(3, 1));
  EXPECT_EQ(at(2), Point(250, 150));
  EXPECT_EQ(pk->wrong->plays, 0);
  dragCell(3, 1, -45, 0);  // left, not blocked within its own cell, then by g
  EXPECT_EQ(cell(2), Point(3, 1));
  EXPECT_EQ(pk->wrong->plays, 1);
}

TEST_F(KlotskiTest, SeveralStepsInOneMoveStopInFrontOfTheFirstObstacle) {
  run(kBoard);
  // One move three cells to the right: g passes two cells and meets the
  // wall (v lies on row 2).
  dragCell(1, 1, 150, 0, 1);
  EXPECT_EQ(cell(0), Point(3, 1));
  EXPECT_EQ(at(0), Point(250, 150));
  EXPECT_EQ(pk->wrong->plays, 1);
  EXPECT_EQ(cells(1, 1), 0);
  EXPECT_EQ(cells(3, 1), 4);
  EXPECT_EQ(cells(4, 1), 4);
}

TEST_F(KlotskiTest, ReleasingBetweenCellsSettlesOnTheNearer) {
  run(kBoard);
  const struct {
    int dx;
    int col;
  } cases[] = {{20, 1}, {30, 2}, {-30, 1}, {70, 2}};
  for (const auto& c : cases) {
    const Point from = cell(0);
    const int x = 125 + 50 * static_cast<int>(from.x), y = 125 + 50 * static_cast<int>(from.y);
    press(x, y);
    move(x + c.dx, y);
    // Between cells while held.
    release(x + c.dx, y);
    EXPECT_EQ(cell(0).x, c.col) << c.dx;
    EXPECT_EQ(at(0).x, 100 + 50 * c.col) << c.dx;
    EXPECT_EQ(cells(c.col, 1), 4) << c.dx;
    EXPECT_EQ(cells(c.col + 1, 1), 4) << c.dx;
  }
}

TEST_F(KlotskiTest, ABlockHeldBetweenCellsMayChangeAxisOnlyAtABoundary) {
  run(kBoard);
  press(150, 175);
  move(165, 175);  // right by 15: horizontal, between cells 1 and 2
  EXPECT_EQ(pk->getAxis(), PuzzleKlotski::TYPE_HORIZONTAL);
  EXPECT_EQ(at(0), Point(165, 150));
  move(165, 240);  // the axis holds: nothing moves downwards
  EXPECT_EQ(at(0).y, 150);
  move(150, 175);  // back onto the boundary: the axis is free again
  EXPECT_EQ(at(0), Point(150, 150));
  EXPECT_EQ(pk->getAxis(), -1);
  move(150, 215);
  EXPECT_EQ(pk->getAxis(), PuzzleKlotski::TYPE_VERTICAL);
  EXPECT_EQ(at(0), Point(150, 190));
  release(150, 215);
  EXPECT_EQ(cell(0), Point(1, 2));
}

TEST_F(KlotskiTest, WithoutLockOnGoalTheBlockStaysMovableAndSolvesAtARelease) {
  run(std::string(kBoard) + "Piece v v\nPosition 1 3\nRow 1\n", false);
  dragCell(4, 2, 0, -50);  // v up
  dragCell(1, 1, 50, 0);   // g to (2, 1)
  dragCell(2, 1, 0, 100);  // down to (2, 3)
  dragCell(2, 3, 50, 0);   // and onto the goal
  EXPECT_EQ(cell(0), Point(3, 3));
  EXPECT_FALSE(piece(0)->bLocked);
  EXPECT_EQ(pk->getEndState(), 501);
  // Silent without SfxMatch, and still movable until the win sequence.
  EXPECT_TRUE(onScreen(piece(0)->pSprite));
}

TEST_F(KlotskiTest, APuzzleWithoutGoalBlocksIsNeverSolved) {
  run("Board 3 1 50 50 0 0\nRow 0 0 0\nPiece v h\nRow 1\n");
  EXPECT_TRUE(pk->allOnGoal());
  dragCell(-2, -2, 50, 0);
  EXPECT_EQ(cell(0), Point(1, 0));
  EXPECT_EQ(pk->getEndState(), 500);
}

TEST_F(KlotskiTest, CellsOffTheBoardAreBlocked) {
  // A block hanging over the last column and a board of ragged rows.
  run("Board 3 2 50 50 0 0\nRow 0 0 0\nRow 0 0\nPiece g b\nPosition 1 0\nRow 1 1\nPiece v v\nPosition 2 0\nRow 1\n");
  EXPECT_FALSE(pk->canPlace(piece(0), 2, 0));
  EXPECT_FALSE(pk->canPlace(piece(1), 2, 1));
  EXPECT_FALSE(pk->canPlace(piece(1), 2, -1));
  EXPECT_TRUE(pk->canPlace(piece(0), 0, 1));
  dragCell(-1, -2, 0, 50, 1);  // v down: its cell below is missing
  EXPECT_EQ(cell(1), Point(2, 0));
  EXPECT_EQ(pk->wrong->plays, 1);
}

TEST_F(KlotskiTest, OverlappingBlocksGiveThePressToTheFirst) {
  run("Board 4 1 50 50 0 0\nRow 0 0 0 0\nPiece v h\nRow 1\nPiece v h\nRow 1\n");
  dragCell(-2, -2, 50, 0);
  EXPECT_EQ(cell(0), Point(1, 0));
  EXPECT_EQ(cell(1), Point(0, 0));
}

TEST_F(KlotskiTest, TheEndDisplayWaitingForAClickGetsTheRelease) {
  run(std::string("EndForegroundWaitClick true\nEndForeground v\n") + kBoard);
  dragCell(4, 2, 0, -50);
  dragCell(1, 1, 50, 0);
  dragCell(2, 1, 0, 100);
  dragCell(2, 3, 50, 0);
  EXPECT_EQ(pk->getEndState(), 501);
  EXPECT_TRUE(target.calls.empty());
  click(700, 500);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(KlotskiTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Board 1 1 50 50 0\n", "FatalErrorException: bench.txt:2: 'Board' needs 6 arguments, has 5"},
      {"Row\n", "FatalErrorException: bench.txt:2: 'Row' needs 1 argument, has 0"},
      {"Piece v\n", "FatalErrorException: bench.txt:2: 'Piece' needs 2 arguments, has 1"},
      {"Piece v v\nPosition 1\n", "FatalErrorException: bench.txt:3: 'Position' needs 2 arguments, has 1"},
      {"Piece v v\nGoalSprite v 1\n", "FatalErrorException: bench.txt:3: 'GoalSprite' needs 3 arguments, has 2"},
      {"LockOnGoal\n", "FatalErrorException: bench.txt:2: 'LockOnGoal' needs 1 argument, has 0"},
      {"SfxSlide\n", "FatalErrorException: bench.txt:2: 'SfxSlide' needs 1 argument, has 0"},
      {"SfxSelect\n", "FatalErrorException: bench.txt:2: 'SfxSelect' needs 1 argument, has 0"},
      {"SfxWrong\n", "FatalErrorException: bench.txt:2: 'SfxWrong' needs 1 argument, has 0"},
      {"SfxMatch\n", "FatalErrorException: bench.txt:2: 'SfxMatch' needs 1 argument, has 0"},
      {"Piece v H\n", "FatalErrorException: bench.txt:2: Unknown type: H\n"},
      {"LockOnGoal maybe\n", "FatalErrorException: bench.txt:2: Invalid boolean value 'maybe'"},
      {"Position 1 1\n", "FatalErrorException: bench.txt:2: Klotski : Position before any Piece"},
      {"Board 1 1 50 50 0 0\nGoalSprite v 1 1\n", "FatalErrorException: bench.txt:3: Klotski : GoalSprite before any Piece"},
      {"Row 0 0\n", "FatalErrorException: bench.txt:2: Klotski : Row before any Board or Piece"},
      {"Board 1 1 0 50 0 0\n", "FatalErrorException: bench.txt:2: Klotski : bad cell size 0 x 50"},
      {"Board 1 1 50 0.5 0 0\n", "FatalErrorException: bench.txt:2: Klotski : bad cell size 50 x 0.5"},
      {"Board 1 1 1e30 50 0 0\n", "FatalErrorException: bench.txt:2: Klotski : bad cell size 1e+30 x 50"},
      {"Piece v v\nRow 1\n", "FatalErrorException: Klotski : the script gives no Board"},
      {"Board 2 1 50 50 0 0\nRow 0 0\nPiece v v\nPosition 2 0\nRow 1\n",
       "FatalErrorException: Klotski : piece 0 at column 2, row 0 lies off the board"},
      {"Board 2 1 50 50 0 0\nRow 0 0\nPiece v v\nPosition 1 0\nRow 1 1\n",
       "FatalErrorException: Klotski : piece 0 at column 1, row 0 lies off the board"},
      {"Board 2 1 50 50 0 0\nRow 0 0\nPiece v v\nPosition 2147483647 -1\nRow 0 1\n",
       "FatalErrorException: Klotski : piece 0 at column 2147483647, row -1 lies off the board"},
      {"Board 1 1 50 50 0 0\nPiece nosuch v\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(KlotskiTest, TheRegistryKnowsTheType) {
  PuzzleKlotski* p = start<PuzzleKlotski>("Klotski", "Board 1 1 50 50 0 0\nRow 0\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("Klotski"));
}

}  // namespace
