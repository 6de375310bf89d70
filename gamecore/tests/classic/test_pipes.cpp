// Pipes started by its type name: joins by dropping pieces near free
// connectors, pick-ups breaking joins, the looks (highlight, reddish over an
// obstacle or a loose piece), the win and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-pipes.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Tints multiply the picture's colours, so white leaves them as they are and the other one takes
// out green and blue.
const Color kWhite(255, 255, 255, 255);
const Color kWrong(255, 150, 150, 255);

// Straight pieces 60 x 20 with connectors at their left and right middles,
// loose at (300, 100), (300, 200), (300, 300); the run from (100, 300) to
// the end at x = endX takes the pieces at x 100, 160, 220.
std::string pipesBoard(int endX = 280, const char* extra = "") {
  // Connection points are given relative to the piece, the start and end on the board. A piece at
  // (100, 290) has its left connector at (100, 300), right on the start, and its right one at
  // (160, 300), where the next piece begins. Three pieces thus end at x 280. Keywords and
  // directions are read in any case, and extra adds lines after the last piece.
  return "Background bg 0 0\nSfxSnap ok\nSfxWrong no\n"
         "StartConnection right 100 300\nEndConnection LEFT " +
         std::to_string(endX) +
         " 300\n"
         "Pipe h 300 100\nConnection left 0 10\nConnection right 60 10\nHighlight hh\n"
         "PIPE h 300 200\nconnection Left 0 10\nConnection RIGHT 60 10\nhighlight hh\n"
         "Pipe h 300 360\nConnection left 0 10\nConnection right 60 10\nHighlight hh\n" +
         extra;
}

class PipesTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("bg", 800, 600, Color(20, 20, 20, 255), true);
    solid("h", 60, 20, Color(120, 120, 120, 255), true);
    solid("hh", 60, 20, Color(0, 200, 200, 255), true);
    // Opaque but for its top-left pixel.
    picture("hole", 60, 20, true,
            [](int x, int y) { return x == 0 && y == 0 ? Color(0, 0, 0, 0) : Color(90, 90, 90, 255); });
  }
  // The helpers below work on the puzzle stored here, so a test calls run() before them.
  PuzzlePipes* run(const std::string& script, bool fast = true) {
    pp = start<PuzzlePipes>("Pipes", script, fast);
    return pp;
  }
  Pipe* pipe(int i) { return pp->getPipes()[i].get(); }
  SmartPtr<Sprite> sprite(int i) { return pipe(i)->getSprite(); }
  ConnectionPoint* conn(int i, int k) { return pipe(i)->m_lConnectionPoints[k].get(); }
  // Drags piece i so that its sprite ends at (x, y).
  void put(int i, int x, int y) {
    // The grab is at (30, 10), the middle of a 60 x 20 picture, and the same distance is added to
    // the target. The sprite's corner thus comes to (x, y) before any snap, which may then move
    // it.
    const Point at = sprite(i)->getPosition();
    drag(static_cast<int>(at.x) + 30, static_cast<int>(at.y) + 10, x + 30, y + 10);
  }
  PuzzlePipes* pp = nullptr;
};

TEST_F(PipesTest, PiecesConnectorsAndTerminalsAreReadFromTheScript) {
  run("Offset 5 7\nNoCollisionArea 10 20 0 0\nObstacle 1 2 3 4\n" + pipesBoard());
  ASSERT_EQ(pp->getPipes().size(), 3);
  // The Offset of (5, 7) is added to pieces, terminals and areas alike: (300, 100) becomes (305,
  // 107).
  EXPECT_EQ(sprite(0)->getPosition(), Point(305, 107));
  // Each piece lies one layer above the one before it, starting at 3, and dragging lifts the first
  // by 50.
  EXPECT_EQ(sprite(0)->getLayer(), 3);
  EXPECT_EQ(sprite(2)->getLayer(), 5);
  EXPECT_EQ(pipe(0)->getDragLayer(), 53);
  // A dropped piece stays where it was let go instead of returning, which lets loose pieces lie
  // anywhere.
  EXPECT_FALSE(pipe(0)->getFlyBack());
  EXPECT_EQ(pipe(0)->m_pImage.get(), app->getImage("h").get());
  EXPECT_EQ(pipe(0)->m_pHighlightImage.get(), app->getImage("hh").get());
  ASSERT_EQ(pipe(1)->m_lConnectionPoints.size(), 2);
  // Direction 0 is left and 1 is right.
  EXPECT_EQ(conn(1, 0)->nDirection, 0);
  EXPECT_EQ(conn(1, 1)->nDirection, 1);
  // A connector keeps its place relative to its piece, so the Offset doesn't show here as it does
  // in the start point.
  EXPECT_EQ(conn(1, 1)->ptPosition, Point(60, 10));
  EXPECT_EQ(conn(1, 1)->pOwner, pipe(1));
  EXPECT_FALSE(conn(1, 1)->bConnected);
  EXPECT_EQ(pp->getStartPoint()->ptPosition, Point(105, 307));
  EXPECT_EQ(pp->getStartPoint()->nDirection, 1);
  EXPECT_EQ(pp->getEndPoint()->nDirection, 0);
  // The corners may come in any order: (10, 20) and (0, 0) are sorted, then moved by the Offset.
  EXPECT_EQ(pp->getNoCollisionArea(), Rect(5, 7, 15, 27));
  ASSERT_EQ(pp->getObstacles().size(), 1);
  EXPECT_EQ(pp->getObstacles()[0], Rect(6, 9, 8, 11));
  // Pieces can be dragged over the area of the 800 x 600 background, moved by the Offset.
  EXPECT_EQ(pp->getSpriteDragger()->getDragArea(), Rect(5, 7, 805, 607));
  EXPECT_TRUE(pp->getSpriteDragger()->hasDraggable(SmartPtr<Draggable>(pipe(2))));
  // The pipes can be set aside like any puzzle.
  EXPECT_TRUE(customizer->getSolveLaterButton() && customizer->getSolveLaterButton()->isVisible());
}

TEST_F(PipesTest, ARunFromStartToEndSolvesIt) {
  run(pipesBoard());
  put(0, 109, 290);  // 9 pixels off: snaps onto the start
  EXPECT_EQ(sprite(0)->getPosition(), Point(100, 290));
  EXPECT_TRUE(conn(0, 0)->bConnected);
  // A join is recorded on both sides, so each connector must name the other as its partner.
  EXPECT_EQ(conn(0, 0)->pPartner, pp->getStartPoint());
  EXPECT_EQ(pp->getStartPoint()->pPartner.get(), conn(0, 0));
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  EXPECT_EQ(sprite(0)->getImage().get(), app->getImage("hh").get());
  put(1, 163, 294);
  EXPECT_EQ(sprite(1)->getPosition(), Point(160, 290));
  EXPECT_EQ(conn(1, 0)->pPartner.get(), conn(0, 1));
  // Two joined pieces reach only x 220, short of the end at 280.
  EXPECT_TRUE(target.calls.empty());
  // The last piece joins both its neighbour and the end in one drop.
  put(2, 222, 288);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(PipesTest, ElevenPixelsDoNotSnap) {
  run(pipesBoard());
  // With 9 pixels snapping above and 11 not, the limit lies between them. The next drop shows that
  // the distance counts downwards as well.
  put(0, 111, 290);
  EXPECT_EQ(sprite(0)->getPosition(), Point(111, 290));
  EXPECT_FALSE(conn(0, 0)->bConnected);
  EXPECT_FALSE(pp->getStartPoint()->bConnected);
  EXPECT_EQ(sprite(0)->getImage().get(), app->getImage("h").get());
  EXPECT_TRUE(heard().empty());
  put(0, 100, 298);  // 8 below
  EXPECT_EQ(sprite(0)->getPosition(), Point(100, 290));
}

TEST_F(PipesTest, LikeDirectionsNeverJoin) {
  run("Background bg\nStartConnection left 100 300\nEndConnection left 500 500\n"
      "Pipe h 300 100\nConnection left 0 10\n");
  // The drop puts the two connectors on the very same point, so only their equal directions can
  // prevent the join.
  put(0, 100, 290);
  EXPECT_FALSE(conn(0, 0)->bConnected);
  EXPECT_EQ(sprite(0)->getPosition(), Point(100, 290));
}

TEST_F(PipesTest, ALoosePieceJoinedToNothingTakesNoJoin) {
  run(pipesBoard(600));
  put(0, 160, 290);  // where a run would continue, but piece 0 is loose
  // Piece 0's right connector and piece 1's left one meet at (220, 300), facing each other. A drop
  // joins only to the start, the end or a piece that is itself joined.
  put(1, 220, 290);
  EXPECT_FALSE(conn(1, 0)->bConnected);
  EXPECT_FALSE(conn(0, 1)->bConnected);
}

TEST_F(PipesTest, APickUpMidChainFreesItsNeighboursWhoKeepTheirOtherJoins) {
  run(pipesBoard(600));
  put(0, 100, 290);
  put(1, 160, 290);
  put(2, 220, 290);
  ASSERT_TRUE(conn(2, 0)->bConnected);
  // The joins break on the press itself, before any movement. Only the connectors facing piece 1
  // are freed, so piece 0 keeps its hold on the start.
  press(190, 300);  // piece 1
  EXPECT_FALSE(conn(1, 0)->bConnected);
  EXPECT_FALSE(conn(1, 1)->bConnected);
  EXPECT_FALSE(conn(0, 1)->bConnected);
  EXPECT_EQ(conn(0, 1)->pPartner, SmartPtr<ConnectionPoint>());
  EXPECT_FALSE(conn(2, 0)->bConnected);
  EXPECT_TRUE(conn(0, 0)->bConnected);
  EXPECT_TRUE(pp->getStartPoint()->bConnected);
  move(190, 200);
  move(400, 150);
  release(400, 150);
  // Its former right neighbour is now joined to nothing and looks normal.
  EXPECT_EQ(sprite(2)->getImage().get(), app->getImage("h").get());
  // Piece 0 is still joined to the start and therefore keeps its highlight.
  EXPECT_EQ(sprite(0)->getImage().get(), app->getImage("hh").get());
  // Back into the gap: it joins piece 0 only, since piece 2 is loose.
  put(1, 160, 290);
  EXPECT_TRUE(conn(1, 0)->bConnected);
  // Piece 2 still lies at (220, 290), so its left connector is exactly where piece 1's right one
  // ends up.
  EXPECT_FALSE(conn(1, 1)->bConnected);
}

TEST_F(PipesTest, APieceLeftOutKeepsItUnsolved) {
  // With the end at x 220 two pieces complete the run, while piece 2 is left loose at (300, 360).
  // A win needs every piece joined, not just a path from start to end.
  run(pipesBoard(220));
  put(0, 100, 290);
  put(1, 160, 290);
  EXPECT_TRUE(pp->getEndPoint()->bConnected);
  EXPECT_FALSE(pp->isSolved());
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(PipesTest, APieceOverALoosePieceTurnsReddishOnceWithOneWrongSound) {
  run(pipesBoard(600));
  // Piece 0 covers x 320 to 380 and y 210 to 230, piece 1 x 300 to 360 and y 200 to 220, and both
  // pieces of such an overlap are marked.
  put(0, 320, 210);  // over piece 1
  EXPECT_EQ(sprite(0)->getTint(), kWrong);
  EXPECT_EQ(sprite(1)->getTint(), kWrong);
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  // A drop looks at all the pieces again, but the sound comes only when one newly turns red.
  put(2, 600, 500);  // the two stay red: no new sound
  EXPECT_TRUE(heard().empty());
  put(0, 400, 40);
  EXPECT_EQ(sprite(0)->getTint(), kWhite);
  EXPECT_EQ(sprite(1)->getTint(), kWhite);
}

TEST_F(PipesTest, TheNoCollisionAreaShelters) {
  // Piece 0 lands at x 320 to 380 and y 210 to 230, wholly inside the area, so overlapping piece 1
  // has no effect on either.
  run(pipesBoard(600, "NoCollisionArea 250 150 500 260\n"));
  put(0, 320, 210);
  EXPECT_EQ(sprite(0)->getTint(), kWhite);
  // Piece 1's bounds lie inside too.
  EXPECT_EQ(sprite(1)->getTint(), kWhite);
}

TEST_F(PipesTest, AnObstacleIsCoveredAtTwoHundredOpaquePixels) {
  const struct {
    const char* image;
    // The full picture covers the obstacle with all 200 pixels. The clear corner of "hole" lies on
    // the obstacle's first point, which leaves 199, one too few.
    bool red;
  } cases[] = {{"h", true}, {"hole", false}};
  for (const auto& c : cases) {
    // The overlap with the obstacle is 10 x 20 points, edges included.
    run(std::string("Background bg\nStartConnection right 0 0\nEndConnection left 700 0\nObstacle 500 400 509 419\n"
                    "Pipe ") +
        c.image + " 500 400\nPipe h 100 100\n");
    // Piece 0 is never touched: dropping the other piece far away is what brings the looks of all
    // pieces up to date.
    put(1, 100, 500);
    EXPECT_EQ(sprite(0)->getTint() == kWrong, c.red) << c.image;
  }
}

TEST_F(PipesTest, AJoinedPieceOverAnObstacleIsNotSolved) {
  run("Background bg\nStartConnection right 100 300\nEndConnection left 160 300\nObstacle 130 290 140 310\n"
      "Pipe h 300 100\nConnection left 0 10\nConnection right 60 10\n");
  // The piece joins the start and the end at once, but the obstacle covers 11 x 20 = 220 of its
  // pixels, above the limit of 200, and a red piece rules out the win.
  put(0, 100, 290);
  EXPECT_TRUE(conn(0, 1)->bConnected);
  EXPECT_EQ(sprite(0)->getTint(), kWrong);
  EXPECT_FALSE(pp->isSolved());
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(PipesTest, APieceAtTheScreenCornerIsNotTestedAgainstAFarObstacle) {
  run("Background bg\nStartConnection right 0 10\nEndConnection left 60 10\nObstacle 600 500 650 550\n"
      "Pipe h 300 100\nConnection left 0 10\nConnection right 60 10\n");
  // Snapped to (0, 0), opaque there; the obstacle is far away.
  put(0, 3, 2);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(PipesTest, AJoinedPieceWithoutHighlightKeepsItsLook) {
  run("Background bg\nStartConnection right 100 300\nEndConnection left 600 300\n"
      "Pipe h 300 100\nConnection left 0 10\nConnection right 60 10\n");
  put(0, 100, 290);
  ASSERT_TRUE(conn(0, 0)->bConnected);
  // The Highlight line is optional; without it a joined piece goes on using its own picture.
  EXPECT_EQ(sprite(0)->getImage().get(), app->getImage("h").get());
  EXPECT_EQ(sprite(0)->getTint(), kWhite);
}

TEST_F(PipesTest, ClicksAfterTheEndDoNothing) {
  run(pipesBoard(), false);
  put(0, 100, 290);
  put(1, 160, 290);
  put(2, 220, 290);
  ASSERT_TRUE(pp->isEnded());
  // The handlers are called directly so that their results can be checked. The point is on piece
  // 2: the press is taken but starts no drag, so the join at its left connector must survive.
  EXPECT_TRUE(pp->onMouseButtonDown(1, 250, 300));
  EXPECT_FALSE(pp->getSpriteDragger()->isDragging());
  EXPECT_FALSE(pp->onMouseMove(250, 200));
  EXPECT_FALSE(pp->onMouseButtonUp(1, 250, 200));
  EXPECT_TRUE(conn(2, 0)->bConnected);
}

TEST_F(PipesTest, TheEndDisplayWaitingForAClickGetsIt) {
  run("EndForegroundWaitClick true\nEndForeground hh\n" + pipesBoard());
  put(0, 100, 290);
  put(1, 160, 290);
  put(2, 220, 290);
  // The run is complete and its result set, yet the report waits for the click, here far from any
  // piece.
  EXPECT_EQ(pp->getEndState(), 501);
  EXPECT_TRUE(target.calls.empty());
  click(700, 500);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(PipesTest, ScriptErrorsNameTheLine) {
  const std::string ends = "Background bg\nStartConnection right 0 0\nEndConnection left 9 9\n";
  const struct {
    std::string script;
    // An empty text accepts any failure. A missing Background, StartConnection or EndConnection is
    // noticed only after the whole script, so those messages carry no line number and a bad line
    // is reported first.
    const char* error;
  } cases[] = {
      {"Pipe h 1\n", "FatalErrorException: bench.txt:2: 'Pipe' needs 3 arguments, has 2"},
      {"Pipe h 1 1\nConnection left 1\n", "FatalErrorException: bench.txt:3: 'Connection' needs 3 arguments, has 2"},
      {"Pipe h 1 1\nHighlight\n", "FatalErrorException: bench.txt:3: 'Highlight' needs 1 argument, has 0"},
      {"StartConnection left 1\n", "FatalErrorException: bench.txt:2: 'StartConnection' needs 3 arguments, has 2"},
      {"EndConnection left 1\n", "FatalErrorException: bench.txt:2: 'EndConnection' needs 3 arguments, has 2"},
      {"Obstacle 1 2 3\n", "FatalErrorException: bench.txt:2: 'Obstacle' needs 4 arguments, has 3"},
      {"NoCollisionArea 1 2 3\n", "FatalErrorException: bench.txt:2: 'NoCollisionArea' needs 4 arguments, has 3"},
      {"SfxSnap\n", "FatalErrorException: bench.txt:2: 'SfxSnap' needs 1 argument, has 0"},
      {"StartConnection sideways 1 1\n", "FatalErrorException: bench.txt:2: Unknown direction."},
      {"Pipe h 1 1\nConnection north 1 1\n", "FatalErrorException: bench.txt:3: Unknown direction."},
      {ends + "Connection left 0 0\n", "FatalErrorException: bench.txt:5: Pipes : connection before the first Pipe"},
      {ends + "Highlight hh\n", "FatalErrorException: bench.txt:5: Pipes : highlight before the first Pipe"},
      {"Background bg\nEndConnection left 9 9\n", "FatalErrorException: Pipes : no StartConnection line"},
      {"Background bg\nStartConnection right 0 0\n", "FatalErrorException: Pipes : no EndConnection line"},
      {"StartConnection right 0 0\nEndConnection left 9 9\n", "FatalErrorException: Pipes : no Background line"},
      {ends + "Pipe nosuch 1 1\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(PipesTest, TheRegistryKnowsTheType) {
  // The type is found in lower and upper case alike, but the puzzle reports its name in one fixed
  // spelling.
  EXPECT_TRUE(SuspendableModeManager::hasFactory("pipes"));
  PuzzlePipes* p = start<PuzzlePipes>("PIPES", pipesBoard());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("Pipes"));
}

}  // namespace
