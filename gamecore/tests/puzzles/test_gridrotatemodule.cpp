/*
 * Plays a grid of rotating tiles through real mouse clicks and checks the angles, sounds, locks
 * and the win. Each test builds a puzzle from script text, replaces the random start angles with
 * known ones and clicks tiles by index. A release over a tile turns it a quarter, after which
 * complete rows or columns may lock and an all-upright board finishes the play state. The
 * remaining tests cover the seeded start and scripts that fail.
 */
#include <gtest/gtest.h>

#include "moduletestkit.h"
#include "puzzles/gridrotatemodule.h"

namespace {

using namespace moduletest;

// A 2 x 2 grid of 40 x 40 tiles turning about their centres: (45, 45),
// (95, 45), (45, 95) and (95, 95) are on tiles 0 to 3.
std::string tiles(int n, const std::string& more = "") {
  std::string pieces;
  for (int i = 0; i < n; ++i)
    pieces += " { id = t" + std::to_string(i) +
              ", states = { default = { image = red, inspoint = contents_middle }, lock = { image = blue, "
              "inspoint = contents_middle } } }\n";
  // Cells are 50 wide from (20, 20), so the first centre is 20 + 25 = 45 and the next 45 + 50 =
  // 95.
  return more + "\n spots = { grid = { columns = 2, rows = 2, width = 50, offset = [20, 20] } }\n pieces = [\n" +
         pieces + " ]";
}

class GridRotateModuleTest : public ModuleTest {
 protected:
  PzGridRotate* play(const std::string& more = "", std::vector<float> angles = {0, 0, 0, 0}) {
    PzGridRotate* m = open<PzGridRotate>(tiles(4, more));
    pieces = m->getPuzzlePieces();
    // Overrides the random quarter turns set at the start, so this has to follow open().
    for (int i = 0; i < 4; ++i) box(pieces[i])->setRotation(angles[i]);
    // Empties the log so that a test sees only the sounds of its own clicks.
    take();
    return m;
  }
  float angle(int i) { return box(pieces[i])->getRotation(); }
  // Takes a tile index, not a point: tile 2 is in column 0 and row 1, so it is clicked at (45,
  // 95).
  void click(int tile, int button = 1) {
    int x = tile % 2 == 0 ? 45 : 95, y = tile < 2 ? 45 : 95;
    press(x, y, button);
    release(x, y, button);
  }
  List<SmartPtr<PuzzlePiece>> pieces;
};

TEST_F(GridRotateModuleTest, StartAnglesAreSeededQuarterTurns) {
  FixedSeed seed(1234);
  PzGridRotate* m = open<PzGridRotate>(tiles(4));
  Qel::Random r = FixedSeed::fresh();
  List<SmartPtr<PuzzlePiece>> p = m->getPuzzlePieces();
  // Matches only if the module draws one number per tile, in tile order, from a fresh generator
  // with the same seed.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(static_cast<float>(r.getInt(0, 3) * 90), box(p[i])->getRotation()) << i;
  EXPECT_TRUE(m->getState());
  EXPECT_EQ(static_cast<State*>(m->getState().get()), puzzle->getCurrentState().get());
}

TEST_F(GridRotateModuleTest, ButtonsTurnByTheirBits) {
  struct Case {
    int button;
    float step;
  };
  const Case cases[] = {{0x01, 90}, {0x02, 90}, {0x04, -90}, {0x08, -90}, {0x10, 90}};
  for (const Case& c : cases) {
    // A new puzzle for each button, since a turn of -90 brings the last tile upright and ends that
    // play.
    play("", {90, 0, 0, 0});
    click(0, c.button);
    EXPECT_FLOAT_EQ(90 + c.step, angle(0)) << c.button;
    EXPECT_EQ(Log{"select"}, take()) << c.button;
  }
}

TEST_F(GridRotateModuleTest, FourClicksComeBackAndLeftThenRightCancels) {
  // Tile 0 stays at 90 so that the board cannot be won while the others turn.
  play("", {90, 0, 0, 0});
  for (int i = 0; i < 4; ++i) click(1);
  // Angles are not wrapped: four turns from 0 give 360, which still counts as upright.
  EXPECT_FLOAT_EQ(360.0f, angle(1));
  click(2, 1);
  click(2, 4);
  EXPECT_FLOAT_EQ(0.0f, angle(2));
  EXPECT_EQ(6, count("select"));
  EXPECT_FALSE(puzzle->getCurrentState()->isFinished());
}

TEST_F(GridRotateModuleTest, UprightIsTheTruncatedAngleModulo360) {
  PzGridRotate* m = play();
  // The fraction is cut off before the modulo: 359.9 becomes 359 and fails, while 360.7 becomes
  // 360 and -0.5 becomes 0, so both pass.
  const std::pair<float, bool> cases[] = {{0, true},     {360, true},    {-360, true},   {720, true}, {90, false},
                                          {-90, false},  {359.9f, false}, {360.7f, true}, {-0.5f, true}, {180, false}};
  for (const auto& c : cases) {
    box(pieces[0])->setRotation(c.first);
    EXPECT_EQ(c.second, m->getState()->isPieceCorrect(pieces[0])) << c.first;
  }
}

TEST_F(GridRotateModuleTest, TheLastUprightTileWinsAndEndsThePlay) {
  play("", {0, 0, 0, 270});
  click(3);
  EXPECT_FLOAT_EQ(360.0f, angle(3));
  EXPECT_TRUE(puzzle->getCurrentState()->isFinished());
  // The release after the win reaches no tile.
  EXPECT_FALSE(puzzle->getCurrentState()->onMouseButtonUp(1, 45, 45));
  // The win only marks the state as finished; the phase moves on during the following frames.
  int phase = puzzle->getPhaseIndex();
  frame(10);
  frame(10);
  EXPECT_GT(puzzle->getPhaseIndex(), phase);
  // Without locks nothing changed state.
  for (int i = 0; i < 4; ++i) EXPECT_EQ("default", stateOf(pieces[i]));
}

TEST_F(GridRotateModuleTest, ARowAndAColumnLockTogetherWithOneSound) {
  play("lockRows = true, lockColumns = true", {0, 90, 0, 90});
  // Tile 1 goes from 90 to 0 and completes row 0. Column 0 was upright from the start but locks
  // only now, as the check follows a turn. Tile 3 at 90 keeps column 1 open.
  click(1, 4);
  EXPECT_EQ((Log{"select", "lock"}), take());
  EXPECT_EQ("lock", stateOf(pieces[0]));
  EXPECT_EQ("lock", stateOf(pieces[1]));
  EXPECT_EQ("lock", stateOf(pieces[2]));
  EXPECT_EQ("default", stateOf(pieces[3]));
  // The locked pictures are shown where the tiles were.
  EXPECT_TRUE(shown(pieces[0]));
  EXPECT_EQ(Point(45, 45), box(pieces[0])->getPosition());
  // A locked tile does not turn and the release is not handled.
  EXPECT_FALSE(puzzle->getCurrentState()->onMouseButtonUp(1, 45, 45));
  EXPECT_TRUE(take().empty());
  // Completing the last row locks only its turnable tile; all upright wins.
  click(3, 4);
  EXPECT_EQ((Log{"select", "lock"}), take());
  EXPECT_EQ("lock", stateOf(pieces[3]));
  EXPECT_TRUE(puzzle->getCurrentState()->isFinished());
}

TEST_F(GridRotateModuleTest, OnlyTheAskedLocksApply) {
  play("lockColumns = true", {0, 90, 0, 90});
  click(1, 4);
  // Column 0 is complete, row 0 is not looked at.
  EXPECT_EQ((Log{"select", "lock"}), take());
  // The clicked tile is in column 1, so the check covers columns other than its own.
  EXPECT_EQ("lock", stateOf(pieces[0]));
  EXPECT_EQ("default", stateOf(pieces[1]));
  EXPECT_EQ("lock", stateOf(pieces[2]));
  // A complete column already locked plays nothing.
  click(3, 1);
  // Tile 3 goes from 90 to 180, so column 1 stays incomplete and nothing new locks.
  EXPECT_EQ(Log{"select"}, take());
}

TEST_F(GridRotateModuleTest, BadBoardsAreRefusedWhileReading) {
  EXPECT_EQ("FatalErrorException: m.tree: Puzzle script: the spots of a grid-rotate puzzle must be a grid",
            failure([&] {
              open<PzGridRotate>("spots = [ { point = [0, 0] } ]\n pieces = [ { states = { default = { image = red } } } ]");
            }));
  EXPECT_EQ("FatalErrorException: m.tree: Puzzle script: a grid of 4 cells needs as many pieces (have 3)",
            failure([&] { open<PzGridRotate>(tiles(3)); }));
  // A tile without "lock" fails when it locks.
  PzGridRotate* m = open<PzGridRotate>(
      "lockRows = true\n spots = { grid = { columns = 1, rows = 1, width = 50, offset = [20, 20] } }\n"
      " pieces = [ { states = { default = { image = red, inspoint = contents_middle } } } ]");
  // Set to 90 so that the turn of -90 below makes the only tile upright, completes its row and
  // asks for the missing state.
  box(m->getPuzzlePieces()[0])->setRotation(90);
  EXPECT_EQ("FatalErrorException: Hash key not found : \"lock\"",
            failure([&] { m->getState()->stateMouseButtonUp(4, 45, 45); }));
}

}  // namespace
