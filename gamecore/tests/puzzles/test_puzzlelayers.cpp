/*
 * Runs small puzzles built from script text and checks the layers that handle piece states,
 * dragging, spots, sets and solutions. A test puts the text for its pieces together, starts a
 * module with the layers it needs, then clicks, drags or lets time pass. Sounds and hooks write
 * into a log, and take() hands the log over and empties it, so each comparison covers only what
 * happened since the last call. Faulty scripts are started inside failure(), which returns the
 * error as text, or an empty string if nothing was thrown.
 */
#include <gtest/gtest.h>

#include "handlertestkit.h"

namespace {

using namespace piecetest;

using Pieces = List<SmartPtr<PuzzlePiece>>;
using Spots = List<SmartPtr<Spot>>;

// Gives the sprites of the state the piece is in now. After a change of state it has to be called
// again, since each state has its own sprites.
SmartPtr<ISpriteContainer> groupOf(const SmartPtr<PuzzlePiece>& p) { return p->getCurrentState()->getSprites(); }

// --- drops

struct DropCase {
  const char* name;
  std::string a, b, c;  // the actions of the pieces A, B and C
  Point drop;
  Log expected;
};

// Writes one piece as script text. A null id leaves the key out altogether, which makes a piece
// that no action can name. The text has to begin with a brace and a space, because
// DropTest::play() inserts further keys at position 2.
std::string pieceWith(const char* id, const std::string& actions, int x, bool drag) {
  return std::string("{ ") + (id ? std::string("id = ") + id + ", " : "") + "position = [" + std::to_string(x) +
         ", 0], states = { default = { image = red" + (drag ? ", drag = true" : "") + ", actions = { " + actions +
         " } } } }\n";
}

// Writes an action whose only command plays a sound, so that running it leaves a mark in the log.
// Without a target the action is not tied to a particular piece.
std::string act(const char* name, const char* sound, const char* target = nullptr) {
  return std::string(name) + " = { " + (target ? std::string("target = ") + target + ", " : "") +
         "commands = [ { type = sfx, name = " + sound + " } ] }\n";
}

class DropTest : public PieceTest {
 protected:
  // Sets up four pieces in a row at x = 0, 100, 200 and 300. Only A can be dragged, and the last
  // one has no id. extraA must end with a comma and a space, since the position key follows it
  // directly.
  TestModule<StateStack>* play(const std::string& a, const std::string& b, const std::string& c,
                               const std::string& extraA = "") {
    std::string first = pieceWith("A", a, 0, true);
    first.insert(2, extraA);
    return start<StateStack>(first + pieceWith("B", b, 100, false) + pieceWith("C", c, 200, false) +
                                 pieceWith(nullptr, "", 300, false),
                             "dragArea = [0, 0, 1024, 768]");
  }
};

// Checks which action a drop picks. An action of A that fits the target is used, with usedWith
// ahead of usedWith!id, and an action of the target can serve when A has none. If neither fits,
// wrongUsedWith of A runs, and if that is missing nothing does. A drop on empty space is not a
// wrong use and stays silent.
TEST_F(DropTest, DropsFireTheFirstFittingActionOrWrongUsedWith) {
  const Point onB(110, 10), onC(210, 10), onNoId(310, 10), empty(500, 300);
  const DropCase cases[] = {
      {"own usedWith for the target", act("usedWith", "a", "B"), "", "", onB, {"a", "hook usedWith A B"}},
      {"own usedWith for another target", act("usedWith", "a", "B") + act("wrongUsedWith", "c"), "", "", onC,
       {"c", "hook wrong A C"}},
      {"usedWith before usedWith!id", act("usedWith", "a") + act("usedWith!C", "c"), "", "", onC,
       {"a", "hook usedWith A C"}},
      {"usedWith!id", act("usedWith!B", "a"), "", "", onB, {"a", "hook usedWith A B"}},
      {"usedWith!id of another piece", act("usedWith!B", "a"), "", "", onC, {}},
      {"the target's usedWith", "", act("usedWith", "b"), "", onB, {"b", "hook usedWith B A"}},
      {"the target's usedWith naming a piece", "", act("usedWith", "b", "A"), "", onB, {"b", "hook usedWith A A"}},
      {"the target's usedWith!id", "", act("usedWith!A", "b"), "", onB, {"b", "hook usedWith B A"}},
      {"the target's usedWith for another piece", act("wrongUsedWith", "c"), act("usedWith", "b", "C"), "", onB,
       {"c", "hook wrong A B"}},
      {"empty space", act("usedWith", "a") + act("wrongUsedWith", "c"), "", "", empty, {}},
      {"a target without id, action with target", act("usedWith", "a", "B") + act("wrongUsedWith", "c"), "", "",
       onNoId, {"c", "hook wrong A null"}},
      {"a target without id, action without target", act("usedWith", "a"), "", "", onNoId,
       {"a", "hook usedWith A null"}},
  };
  for (const DropCase& c : cases) {
    play(c.a, c.b, c.c);
    // Empties the log after the start, so that only the drag counts.
    take();
    // The piece is picked up at (10, 10), inside A, which stands at x = 0.
    drag(10, 10, static_cast<int>(c.drop.x), static_cast<int>(c.drop.y));
    EXPECT_EQ(c.expected, take()) << c.name;
  }
}

// By default a piece whose drop found an action is back in its place at once and the dragger is
// idle. With flyback and flybackUsedWith both set it travels back instead, so it is still on its
// way right after the drop.
TEST_F(DropTest, AFittingDropPutsThePieceBackUnlessFlybackUsedWithIsSet) {
  auto* m = play(act("usedWith", "a", "B"), "", "");
  SmartPtr<PuzzlePiece> a = m->getPiece("A");
  drag(10, 10, 110, 10);
  EXPECT_EQ(Point(0, 0), groupOf(a)->getGlobalPosition());
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, m->getDragger()->getState());
  m = play(act("usedWith", "a", "B"), "", "", "flyback = true, flybackUsedWith = true, ");
  a = m->getPiece("A");
  EXPECT_TRUE(a->getUsedWithFlyback());
  drag(10, 10, 110, 10);
  EXPECT_EQ(PuzzlePieceDragger::STATE_FLYING_BACK, m->getDragger()->getState());
  EXPECT_NE(Point(0, 0), groupOf(a)->getGlobalPosition());
  // Two seconds are enough for the flight, after which the piece stands exactly where it started.
  run(2000);
  EXPECT_EQ(Point(0, 0), groupOf(a)->getGlobalPosition());
}

TEST_F(DropTest, DragStartAndFlyBackRunTheirActions) {
  play(act("onDragStart", "a") + act("onItemReturnStart", "b") + act("onItemReturnEnd", "c"), "", "",
       "flyback = true, ");
  // The drop lands on empty space, so the piece flies back. The start of the drag and the start of
  // the return are logged at once; the end of the return follows only when the flight is over.
  drag(10, 10, 500, 300);
  EXPECT_EQ((Log{"a", "b"}), take());
  run(3000);
  EXPECT_EQ(Log{"c"}, take());
}

// --- spots and sets

TEST_F(PieceTest, ListedSpotsWithoutKeysTakeThePiecesInOrder) {
  // Four pieces stand at x = 500 and there are three spots, so the first three pieces are moved
  // and the last one keeps its place. The mode's offset (5, 6) is added in both cases: (0, 0)
  // becomes (5, 6) and (500, 0) becomes (505, 6).
  std::string pieces;
  for (int i = 0; i < 4; ++i) pieces += pieceWith(("p" + std::to_string(i)).c_str(), "", 500, false);
  auto* m = start<SpotStack>(pieces, "mode = { offset = [5, 6] }\n spots = [ { }, { }, { } ]");
  Spots spots = m->getSpots();
  Pieces p = m->getPuzzlePieces();
  ASSERT_EQ(3, spots.size());
  for (int i = 0; i < 3; ++i) {
    // A spot given without keys has room for one piece, lies at (0, 0) and has no trigger. Without
    // a trigger it is near nothing, not even its own position.
    EXPECT_EQ(1, spots[i]->getCapacity());
    EXPECT_EQ(Point(0, 0), spots[i]->getPosition());
    EXPECT_FALSE(spots[i]->getProximityTrigger());
    EXPECT_FALSE(spots[i]->isNear(Point(0, 0)));
    EXPECT_EQ(spots[i], m->getPieceSpot(p[i]));
    EXPECT_EQ(Point(5, 6), groupOf(p[i])->getPosition());
  }
  EXPECT_FALSE(m->getPieceSpot(p[3]));
  EXPECT_EQ(Point(505, 6), groupOf(p[3])->getPosition());
  EXPECT_FALSE(m->getGrid());
}

TEST_F(PieceTest, AGridMakesSquareSpotsRowByRow) {
  auto* m = start<SpotStack>("", "spots = { grid = { columns = 3, rows = 2, width = 50, offset = [10, 20] } }");
  Spots spots = m->getSpots();
  ASSERT_EQ(6, spots.size());
  ASSERT_TRUE(m->getGrid());
  // The script gives only a width, and the height of the cells follows it.
  EXPECT_FLOAT_EQ(50.0f, m->getGrid()->cellHeight);
  // Spots lie in the middle of their cells. Spot 0 is at 10 + 25 = 35 and 20 + 25 = 45. Spot 4 is
  // column 1 of row 1, at 10 + 75 = 85 and 20 + 75 = 95.
  EXPECT_EQ(Point(35, 45), spots[0]->getPosition());
  EXPECT_EQ(Point(135, 45), spots[2]->getPosition());
  EXPECT_EQ(Point(85, 95), spots[4]->getPosition());
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(spots[i]->getProximityTrigger());
}

TEST_F(PieceTest, TriggersOnlyForAPositiveDistanceInAnObject) {
  auto* m = start<SpotStack>("",
                             "spots = [ { point = [100, 100], trigger = { distance = 10 } }, { trigger = 5 },\n"
                             " { trigger = { distance = 0 } }, { trigger = { } } ]");
  Spots spots = m->getSpots();
  ASSERT_EQ(4, spots.size());
  ASSERT_TRUE(spots[0]->getProximityTrigger());
  // The distance itself still counts as near: (110, 100) is exactly 10 away, while (110, 101) is
  // about 10.05 away.
  EXPECT_TRUE(spots[0]->isNear(Point(110, 100)));
  EXPECT_FALSE(spots[0]->isNear(Point(110, 101)));
  // A plain number, a distance of 0 and an object without a distance are accepted but make no
  // trigger.
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(spots[i]->getProximityTrigger()) << i;
  // An object without a grid makes no spots.
  m = start<SpotStack>("", "spots = { columns = 3 }");
  EXPECT_EQ(0, m->getSpots().size());
}

// Leaving out spots 0 and 2 leaves spots 1 and 3 as start spots. They are filled in order by the
// first two pieces, and the other two pieces remain without a spot.
TEST_F(PieceTest, ExcludedStartSpotsAreSkipped) {
  std::string pieces;
  for (int i = 0; i < 4; ++i) pieces += pieceWith(("p" + std::to_string(i)).c_str(), "", 500, false);
  auto* m = start<SpotStack>(pieces,
                             "spots = [ { point = [0, 0] }, { point = [100, 0] }, { point = [200, 0] }, { point = [300, 0] } ]\n"
                             " piecesStart = { exclude = [0, 2] }");
  Spots spots = m->getSpots();
  Pieces p = m->getPuzzlePieces();
  EXPECT_EQ(spots[1], m->getPieceSpot(p[0]));
  EXPECT_EQ(spots[3], m->getPieceSpot(p[1]));
  EXPECT_EQ(Point(300, 0), groupOf(p[1])->getPosition());
  EXPECT_FALSE(m->getPieceSpot(p[2]));
  EXPECT_FALSE(m->getPieceSpot(p[3]));
  EXPECT_EQ(2, m->getStartSpots().size());
  // Four spots have the numbers 0 to 3, so 4 is the first number out of range. It is refused with
  // the range in the message rather than ignored.
  EXPECT_EQ("FatalErrorException: p.tree: Puzzle script: '/puzzle/piecesStart/exclude' names spot 4, but the spots "
            "are numbered 0 to 3",
            failure([&] { start<SpotStack>("", "spots = [ { }, { }, { }, { } ]\n piecesStart = { exclude = [4] }"); }));
}

// Numbers and names of a tree that would make unbounded work or fail in play
// are refused when the tree is read.
TEST_F(PieceTest, TreeSlipsAreRefusedWhenRead) {
  // The emitter file and its picture are real, so a case with a bad particle count can fail only
  // because of the count.
  picture("star", 4, 4);
  addFile("spark.emi", "image star\n");
  // Wraps a command into the click action of piece a. Piece a has the states default and off, but
  // b has only default, so the same state name is known for one piece and unknown for the other.
  auto clicked = [](const std::string& command) {
    return "{ id = a, states = { default = { image = red, actions = { onClick = { commands = [ " + command +
           " ] } } }\n  off = { image = green } } }\n{ id = b, states = { default = { image = red } } }\n";
  };
  struct Case {
    bool spots;  // read by the spot layer, else by the state layer
    std::string pieces, extra;
    // An empty text means that the tree must be accepted.
    const char* error;
  };
  // The bounds are checked one by one and together: 100 columns and 100 rows are each allowed, but
  // their 10000 spots are more than 4096, while 64 x 64 gives exactly 4096 and passes. A particle
  // count of -1 is accepted and -2 is not. A state change whose target piece does not exist is
  // also accepted.
  const Case cases[] = {
      {true, "", "spots = { grid = { columns = 30000, rows = 30000, width = 10 } }",
       "FatalErrorException: p.tree: Puzzle script: '30000' of /columns is not a number from 0 to 4096"},
      {true, "", "spots = { grid = { columns = 100, rows = 100, width = 10 } }",
       "FatalErrorException: p.tree: Puzzle script: a spot grid of 100 x 100, more than 4096 spots"},
      {true, "", "spots = { grid = { columns = 2, rows = -1, width = 10 } }",
       "FatalErrorException: p.tree: Puzzle script: '-1' of /rows is not a number from 0 to 4096"},
      {true, "", "spots = { grid = { columns = 2, rows = 2, width = nan } }",
       "FatalErrorException: p.tree: Puzzle script: 'nan' of /width is not a number from -100000 to 100000"},
      {false, clicked("{ type = shootParticles, emitter = spark.emi, particles = 1000000 }"), "",
       "FatalErrorException: p.tree: Puzzle script: '1000000' of /particles is not a number from -1 to 5000"},
      {false, clicked("{ type = shootParticles, emitter = spark.emi, particles = -2 }"), "",
       "FatalErrorException: p.tree: Puzzle script: '-2' of /particles is not a number from -1 to 5000"},
      {false, "", "mode = { ending = { sequence = [ { type = emitter, id = spark.emi, shoot = 2147483647 } ] } }",
       "FatalErrorException: p.tree: Puzzle script: '2147483647' of /shoot is not a number from -1 to 5000"},
      {false, clicked("{ type = stateChange, state = nowhere }"), "",
       "FatalErrorException: p.tree: Puzzle script: piece 'a', state 'default', action 'onClick' changes piece 'a' to "
       "unknown state 'nowhere'"},
      {false, clicked("{ type = stateChange, target = b, state = off }"), "",
       "FatalErrorException: p.tree: Puzzle script: piece 'a', state 'default', action 'onClick' changes piece 'b' to "
       "unknown state 'off'"},
      {false, clicked("{ type = stateChange, state = default }"), "",
       "FatalErrorException: p.tree: Puzzle script: piece 'a', state 'default', action 'onClick' changes the piece to the "
       "state it is in"},
      // Within the bounds.
      {true, "", "spots = { grid = { columns = 64, rows = 64, width = 10 } }\n piecesStart = { shuffle = true }", ""},
      {false, clicked("{ type = stateChange, state = off }, { type = stateChange, target = nobody, state = x },"
                      " { type = shootParticles, emitter = spark.emi, particles = -1 }"),
       "", ""},
  };
  for (const Case& c : cases) {
    // Reading the tree is part of the start, so the error has to appear before any click or
    // update.
    std::string error = failure([&] {
      if (c.spots)
        start<SpotStack>(c.pieces, c.extra);
      else
        start<StateStack>(c.pieces, c.extra);
    });
    EXPECT_EQ(error, c.error) << c.pieces << c.extra;
  }
}

// The two pieces start on a spot each. Moving the second one to the first spot places it at (40,
// 50) plus the offset (1, 2), which is (41, 52), and takes it off its old spot.
TEST_F(PieceTest, MovingAPieceToItsOwnSpotPutsItLastAndPlaysTheSound) {
  auto* m = start<SpotStack>(pieceWith("a", "", 0, false) + pieceWith("b", "", 0, false),
                             "mode = { offset = [1, 2] }\n spots = [ { capacity = 2, point = [40, 50] }, { point = [7, 8] } ]");
  Spots spots = m->getSpots();
  Pieces p = m->getPuzzlePieces();
  take();
  m->movePieceToSpot(p[1], spots[0]);
  EXPECT_EQ(Point(41, 52), groupOf(p[1])->getPosition());
  EXPECT_FALSE(spots[1]->getPuzzlePieces().containsValue(p[1]));
  // This piece is already on the spot. The move does not enter it twice but puts it behind the
  // other one, and it still plays the sound, which gives the second "spot" in the log.
  m->movePieceToSpot(p[0], spots[0]);
  Pieces on = spots[0]->getPuzzlePieces();
  ASSERT_EQ(2, on.size());
  EXPECT_EQ(p[1], on[0]);
  EXPECT_EQ(p[0], on[1]);
  EXPECT_EQ((Log{"spot", "spot"}), take());
}

// Works on bare spots without a puzzle. To be chosen, a spot must have a trigger that reaches the
// point and must not be full; among those the nearest wins.
TEST(SpotTest, FindBestSpotTakesTheNearestAvailableAndTheEarlierOfEquals) {
  auto spot = [](float x, float radius, int capacity) {
    SmartPtr<Spot> s(new Spot(capacity));
    s->setPosition(Point(x, 0));
    s->setProximityTrigger(SmartPtr<ProximityTrigger>(new DistanceTrigger(Point(x, 0), radius)));
    return s;
  };
  Spots spots;
  spots.add(spot(0, 10, 1));
  spots.add(spot(20, 10, 1));
  // With no capacity this spot counts as full from the start. It lies at 8, closer to the point 10
  // than its neighbours, so it would win if fullness were ignored.
  spots.add(spot(8, 10, 0));
  spots.add(SmartPtr<Spot>(new Spot(1)));
  // At 10 both spots are exactly 10 away and the earlier one is taken. At 11 the first is out of
  // reach and the second is 9 away.
  EXPECT_EQ(spots[0], Spot::findBestSpot(spots, Point(10, 0)));
  EXPECT_EQ(spots[1], Spot::findBestSpot(spots, Point(11, 0)));
  EXPECT_FALSE(Spot::findBestSpot(spots, Point(50, 0)));
  // The full spot at 8 is never chosen; a registration past capacity still counts.
  EXPECT_TRUE(spots[2]->isFull());
  // Registering does not check the capacity, so a spot for one piece can hold two. It is then
  // full, and the tie at 10 goes to the second spot.
  spots[0]->registerPuzzlePiece(SmartPtr<PuzzlePiece>(new PuzzlePiece()));
  spots[0]->registerPuzzlePiece(SmartPtr<PuzzlePiece>(new PuzzlePiece()));
  EXPECT_EQ(2, spots[0]->getPuzzlePieces().size());
  EXPECT_EQ(spots[1], Spot::findBestSpot(spots, Point(10, 0)));
  // The distance is returned even beyond the trigger's radius: (3, 4) is 5 away although the
  // radius is 1.
  EXPECT_FLOAT_EQ(5.0f, DistanceTrigger(Point(0, 0), 1).distance(Point(3, 4)));
}

TEST_F(PieceTest, SetsHoldThePiecesThatNameThemUntilRemoved) {
  std::string pieces = pieceWith("a", "", 0, false) + pieceWith("b", "", 0, false) + pieceWith("c", "", 0, false) +
                       pieceWith("d", "", 0, false);
  // Seven characters cover the id and its comma, so the set key lands between the id and the
  // position.
  pieces.insert(pieces.find("id = a") + 7, "set = s1, ");
  pieces.insert(pieces.find("id = b") + 7, "set = s1, ");
  pieces.insert(pieces.find("id = c") + 7, "set = s2, ");
  auto* m = start<SetStack>(pieces, "sets = [ { id = s1 }, { id = s2 } ]");
  Pieces p = m->getPuzzlePieces();
  SmartPtr<PieceSet> s1 = m->getPieceSet(p[0]);
  ASSERT_TRUE(s1);
  EXPECT_EQ(String("s1"), s1->getId());
  Pieces in = s1->getPuzzlePieces();
  ASSERT_EQ(2, in.size());
  // The pieces of a set keep the order they have in the puzzle, and the piece without a set key
  // belongs to none.
  EXPECT_EQ(p[1], in[1]);
  EXPECT_EQ(String("s2"), m->getPieceSet(p[2])->getId());
  EXPECT_FALSE(m->getPieceSet(p[3]));
  EXPECT_EQ(2, m->getSetsLeft());
  m->removeSet("s1");
  EXPECT_FALSE(m->hasSet("s1"));
  EXPECT_EQ(1, m->getSetsLeft());
  m->removeSet("s2");
  EXPECT_EQ(0, m->getSetsLeft());
  // Removing a set twice is an error of the caller and ends in an assertion. The slips in the
  // script below, a set given twice and a set that is not listed, are reported with the name of
  // the script instead.
  EXPECT_EQ("AssertFailException: Assertion failed : m_hSets.hasKey(sSetId)", failure([&] { m->removeSet("s2"); }));
  EXPECT_EQ("FatalErrorException: p.tree: Puzzle script: set 'x' is given twice in '/puzzle/sets'",
            failure([&] { start<SetStack>("", "sets = [ { id = x }, { id = x } ]"); }));
  EXPECT_EQ("FatalErrorException: p.tree: Puzzle script: piece 0 names the set 'y', which '/puzzle/sets' does not give",
            failure([&] { start<SetStack>("{ set = y, states = { default = { image = red } } }", "sets = [ { id = x } ]"); }));
}

// --- solutions

TEST_F(PieceTest, WithoutSolutionsThePlayStateFinishesOnItsFirstUpdate) {
  // The piece has no solution key, so there is nothing to solve and the play state is done as soon
  // as it is checked.
  auto* m = start<StateStack>(pieceWith("a", "", 0, false));
  EXPECT_TRUE(m->getSolutions().isEmpty());
  m->solving = true;
  frame(10);
  EXPECT_TRUE(m->state->isFinished());
}

TEST_F(PieceTest, AStateSolutionHoldsWhenEveryListedPieceIsInANamedState) {
  // The text closes the piece as well as its states, so it has to come last. It offers both "open"
  // and "Open" in order to test the comparison of letter case.
  const std::string states = ", states = { default = { image = red }, open = { image = red }, Open = { image = red },"
                             " closed = { image = red }, half = { image = red } } }\n";
  auto* m = start<StateStack>("{ id = p0, solution = { states = [ open ] }" + states + "{ id = p1, solution = { }" +
                              states + "{ id = p2, solution = { states = [ closed, half, [ x ] ] }" + states);
  ASSERT_EQ(1, m->getSolutions().size());
  // All pieces share one solution object. The piece with an empty solution is not counted, and the
  // nested list among the states of p2 does no harm.
  EXPECT_EQ(2, static_cast<PieceStateSolution*>(m->getSolutions()[0])->getPieceCount());
  Pieces p = m->getPuzzlePieces();
  EXPECT_FALSE(m->checkAllSolutions());
  p[0]->changeState("Open", true);
  p[2]->changeState("half", true);
  // Letter case counts.
  EXPECT_FALSE(m->checkAllSolutions());
  p[0]->changeState("open", true);
  EXPECT_TRUE(m->checkAllSolutions());
  // p1 names no states in its solution, so any state it takes leaves the puzzle solved.
  p[1]->changeState("closed", true);
  EXPECT_TRUE(m->checkAllSolutions());
}

// The state looks for a solution handler among the layers of the module it is given. A stack with
// sets alone has none, which gives null and not an error.
TEST_F(PieceTest, ASolutionStateFindsOnlyASolutionLayer) {
  auto* m = start<SetStack>("");
  PuzzleSolutionHandlerState s(m);
  EXPECT_FALSE(s.getSolutionHandler());
  auto* n = start<StateStack>("");
  PuzzleSolutionHandlerState t(n);
  // The cast matters for the comparison: the module's interface part can lie at another address
  // than the module itself.
  EXPECT_EQ(static_cast<IPuzzleSolutionHandler*>(n), t.getSolutionHandler());
}

// Three lamps switched on by clicks; the ending plays a sound.
TEST_F(PieceTest, ASmallPuzzleIsSolvedByClicksAndCloses) {
  std::string pieces;
  for (int i = 0; i < 3; ++i)
    pieces += "{ id = l" + std::to_string(i) + ", position = [" + std::to_string(100 * i) +
              ", 0], solution = { states = [ on ] }, states = {\n"
              "  default = { image = red, actions = { onClick = { commands = [ { type = stateChange, state = on },"
              " { type = sfx, name = a } ] } } }\n"
              "  on = { image = green } } }\n";
  auto* m = start<StateStack>(pieces, "mode = { ending = { sequence = [ { type = sfx, id = c } ] } }");
  m->solving = true;
  take();
  for (int i = 0; i < 3; ++i) {
    frame(10);
    // Still in play before each lamp is clicked, so one or two lit lamps do not count as solved.
    EXPECT_EQ(2, puzzle->getPhaseIndex());
    click(100 * i + 10, 10);
    // A lamp that is on takes no more clicks.
    click(100 * i + 10, 10);
  }
  // The sound comes after the state change in the command list, so the rest of the commands still
  // runs although the piece has left the state that owns them.
  EXPECT_EQ((Log{"a", "a", "a"}), take());
  // The limit of ten updates keeps a puzzle that does not close from looping for ever; the check
  // for the host mode below then fails.
  for (int i = 0; i < 10 && app->getTopMode() != host; ++i) frame(10);
  EXPECT_EQ(Log{"c"}, take());
  EXPECT_EQ(host, app->getTopMode());
}

}  // namespace

namespace {

using namespace piecetest;

TEST_F(PieceTest, StateEmittersRunWhileTheirStateIsShownAndParticlesAreShot) {
  picture("star", 4, 4);
  addFile("spark.emi", "image star\n");
  // The two states place their emitters differently: default uses an offset from the piece, off a
  // fixed position. The click shoots particles first and then changes the state.
  auto* m = start<StateStack>(
      "{ id = a, position = [100, 50], states = {\n"
      "  default = { image = red, emitter = { filename = spark.emi, offset = [5, 6] }, actions = {\n"
      "    onClick = { commands = [ { type = shootParticles, emitter = spark.emi, pos = [1, 2] },\n"
      "                             { type = stateChange, state = off } ] } } }\n"
      "  off = { image = green, emitter = { filename = spark.emi, pos = [7, 8] } } } }\n",
      "mode = { offset = [10, 20] }");
  SmartPtr<PuzzlePiece> a = m->getPiece("a");
  SmartPtr<PuzzlePieceState> on = a->getState("default"), off = a->getState("off");
  SmartPtr<ParticleEmitter> e = on->getEmitter();
  ASSERT_TRUE(e);
  EXPECT_TRUE(on->getEmitterRelativePoint());
  EXPECT_FALSE(off->getEmitterRelativePoint());
  EXPECT_TRUE(puzzle->getUpdateTargets().containsValue(e.get()));
  // The piece's position, the mode's offset and the emitter's offset add up: 100 + 10 + 5 = 115
  // and 50 + 20 + 6 = 76. The emitter lies one layer above the last sprite of its state.
  EXPECT_EQ(Point(115, 76), e->getPosition());
  EXPECT_EQ(on->getSprites()->getLastLayer() + 1, e->getLayer());
  EXPECT_FALSE(puzzle->getUpdateTargets().containsValue(off->getEmitter().get()));
  // Taken before the click, because the running emitter may already have put particles into the
  // mode. That is also why the check after it asks for at least ten more and not for an exact
  // number.
  int before = puzzle->getParticles().size();
  click(115, 75);
  // Ten particles handed to the mode; the state's emitters swapped.
  EXPECT_GE(puzzle->getParticles().size(), before + 10);
  // Only the emitter of the state now shown is updated. The fixed position (7, 8) is used as
  // written, with neither the piece's position nor the mode's offset added.
  EXPECT_FALSE(puzzle->getUpdateTargets().containsValue(e.get()));
  EXPECT_TRUE(puzzle->getUpdateTargets().containsValue(off->getEmitter().get()));
  EXPECT_EQ(Point(7, 8), off->getEmitter()->getPosition());
}

}  // namespace
