#include <gtest/gtest.h>

#include "moduletestkit.h"
#include "puzzles/placingmodule.h"

namespace {

using namespace moduletest;

std::string piece(const char* id, int x, const std::string& extra) {
  return std::string(" { id = ") + id + ", position = [" + std::to_string(x) +
         ", 300], states = { default = { image = red, drag = true } }" + extra + " }\n";
}

// Spots 0, 1 and 2 at (100, 100), (130, 100) and (300, 100), each taking
// drops within 40 pixels; no piece starts on a spot. The puzzle's offset is
// (5, 5), so a piece whose picture's corner is at (105, 105) lies on spot 0.
std::string board(const std::string& pieces) {
  return " mode = { offset = [5, 5] }\n"
         " spots = [ { point = [100, 100], trigger = { distance = 40 } }, { point = [130, 100], trigger = { distance = "
         "40 } },\n   { point = [300, 100], trigger = { distance = 40 } } ]\n"
         " piecesStart = { exclude = [0, 1, 2] }\n pieces = [\n" +
         pieces + " ]";
}

class PlacingModuleTest : public ModuleTest {
 protected:
  // a accepts spots 0 and 1, b spot 1, c (flying back) nothing.
  PzPiecePlacing* play() {
    PzPiecePlacing* m = open<PzPiecePlacing>(board(piece("a", 500, ", solution = { spots = [0, 1] }") +
                                                   piece("b", 600, ", solution = { spots = [1] }") +
                                                   piece("c", 700, ", flyback = true")));
    spots = m->getSpots();
    a = m->getPiece("a");
    b = m->getPiece("b");
    c = m->getPiece("c");
    take();
    return m;
  }
  // Drags the piece whose corner is at (fromX, fromY) so its corner ends at (x, y).
  void dragTo(int fromX, int x, int y, int fromY = 305) { dragNow(fromX + 10, fromY + 10, x + 10, y + 10); }

  List<SmartPtr<Spot>> spots;
  SmartPtr<PuzzlePiece> a, b, c;
};

TEST_F(PlacingModuleTest, ADropGoesToTheNearestFreeSpotOnly) {
  PzPiecePlacing* m = play();
  dragTo(505, 125, 105);  // 5 from spot 1, 25 from spot 0
  EXPECT_EQ(spots[1], m->getPieceSpot(a));
  EXPECT_EQ(Point(135, 105), box(a)->getPosition());
  EXPECT_EQ(Log{"spot"}, take());
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, m->getDragger()->getState());
  // Spot 1 is full now: the same drop takes spot 0.
  dragTo(605, 125, 105);
  EXPECT_EQ(spots[0], m->getPieceSpot(b));
  EXPECT_EQ(Point(105, 105), box(b)->getPosition());
}

TEST_F(PlacingModuleTest, APieceOnAWrongSpotStaysAndTheSolutionWaits) {
  PzPiecePlacing* m = play();
  dragTo(605, 105, 105);  // b onto spot 0, which it does not accept
  EXPECT_EQ(spots[0], m->getPieceSpot(b));
  dragTo(505, 300, 105);  // a onto spot 2, not its own either
  frame(10);
  frame(10);
  EXPECT_FALSE(m->getState()->isFinished());
  // b to spot 1 and a to spot 0: solved at the next frame.
  dragTo(105, 135, 105, 105);
  dragTo(305, 105, 105, 105);
  EXPECT_EQ(spots[1], m->getPieceSpot(b));
  EXPECT_EQ(spots[0], m->getPieceSpot(a));
  EXPECT_FALSE(m->getState()->isFinished());
  int phase = puzzle->getPhaseIndex();
  frame(10);
  EXPECT_TRUE(m->getState()->isFinished());
  frame(10);
  frame(10);
  EXPECT_GT(puzzle->getPhaseIndex(), phase);
}

// No drop leaves the puzzle stuck, even with every spot taken by a wrong
// piece: a piece dropped on a spot another piece fills changes places with
// it, and one lifted off a spot and dropped away from every spot leaves the
// spot, flying back to where it lay at the start when it flies back.
TEST_F(PlacingModuleTest, EveryWrongDropCanBeTakenBack) {
  PzPiecePlacing* m = play();
  dragTo(605, 105, 105);  // b onto spot 0, not its own
  dragTo(505, 135, 105);  // a onto spot 1, which b needs
  // b onto spot 1: a takes b's place on spot 0.
  dragTo(105, 135, 105, 105);
  EXPECT_EQ(spots[1], m->getPieceSpot(b));
  EXPECT_EQ(spots[0], m->getPieceSpot(a));
  EXPECT_EQ(Point(105, 105), box(a)->getPosition());
  // A piece nudged on its own spot keeps it, though a full spot is near.
  dragTo(135, 140, 108, 105);
  EXPECT_EQ(spots[1], m->getPieceSpot(b));
  EXPECT_EQ(spots[0], m->getPieceSpot(a));
  // a off its spot, dropped away from all: free where it was dropped.
  dragTo(105, 400, 500, 105);
  EXPECT_FALSE(m->getPieceSpot(a));
  EXPECT_EQ(Point(400, 500), box(a)->getGlobalPosition());
  EXPECT_TRUE(spots[0]->isAvailable());
  // c, which flies back, off spot 2 and dropped away: back at its start.
  dragTo(705, 300, 105);
  ASSERT_EQ(spots[2], m->getPieceSpot(c));
  dragTo(305, 400, 600, 105);
  run(3000);
  EXPECT_FALSE(m->getPieceSpot(c));
  EXPECT_EQ(Point(705, 305), box(c)->getPosition());
  // Onto a full spot from off the spots: the piece there goes back to its
  // start.
  dragTo(705, 300, 105);
  ASSERT_EQ(spots[2], m->getPieceSpot(c));
  dragTo(400, 300, 105, 500);
  EXPECT_EQ(spots[2], m->getPieceSpot(a));
  EXPECT_FALSE(m->getPieceSpot(c));
  EXPECT_EQ(Point(705, 305), box(c)->getPosition());
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, m->getDragger()->getState());
}

TEST_F(PlacingModuleTest, APlacementByOtherMeansCountsAtTheNextFrame) {
  PzPiecePlacing* m = play();
  m->movePieceToSpot(a, spots[0]);
  m->movePieceToSpot(b, spots[1]);
  frame(10);
  EXPECT_TRUE(m->getState()->isFinished());
}

TEST_F(PlacingModuleTest, ADropAwayFromEverySpotIsTheDraggers) {
  PzPiecePlacing* m = play();
  dragTo(705, 400, 500);
  EXPECT_FALSE(m->getPieceSpot(c));
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(PuzzlePieceDragger::STATE_FLYING_BACK, m->getDragger()->getState());
  run(3000);
  EXPECT_EQ(Point(705, 305), box(c)->getPosition());
  // Without fly-back the piece stays where it was dropped.
  dragTo(505, 400, 500);
  EXPECT_EQ(Point(400, 500), box(a)->getGlobalPosition());
  EXPECT_FALSE(m->getPieceSpot(a));
}

TEST_F(PlacingModuleTest, NoCoveredPieceFinishesAtTheFirstUpdate) {
  PzPiecePlacing* m = open<PzPiecePlacing>(board(piece("a", 500, "") + piece("b", 600, ", solution = { }")));
  EXPECT_TRUE(m->getSolutions().isEmpty());
  ASSERT_TRUE(m->getState());
  frame(10);
  EXPECT_TRUE(m->getState()->isFinished());
}

TEST_F(PlacingModuleTest, TheSolutionNamesSpotsByNumber) {
  PzPiecePlacing* m = play();
  ASSERT_EQ(1, m->getSolutions().size());
  auto* s = dynamic_cast<PieceLocationSolution*>(m->getSolutions()[0]);
  ASSERT_TRUE(s);
  EXPECT_EQ(2, s->getPieceCount());
  m->movePieceToSpot(a, spots[1]);
  m->movePieceToSpot(b, spots[0]);
  EXPECT_FALSE(s->isSolved());
  // Any accepted spot will do, whoever else lies there.
  m->movePieceToSpot(b, spots[1]);
  EXPECT_TRUE(s->isSolved());
  EXPECT_EQ("FatalErrorException: m.tree: Puzzle script: the solution of piece 0 names spot 3, but the spots are "
            "numbered 0 to 2",
            failure([&] { open<PzPiecePlacing>(board(piece("a", 500, ", solution = { spots = [0, 3] }"))); }));
  EXPECT_EQ("FatalErrorException: m.tree: Puzzle script: the solution spots of piece 1 must be an array",
            failure([&] { open<PzPiecePlacing>(board(piece("a", 500, "") + piece("b", 600, ", solution = { spots = 1 }"))); }));
  EXPECT_EQ("FatalErrorException: m.tree: Puzzle script: spot numbers of piece 0 must be numbers",
            failure([&] { open<PzPiecePlacing>(board(piece("a", 500, ", solution = { spots = [ [0] ] }"))); }));
}

}  // namespace
