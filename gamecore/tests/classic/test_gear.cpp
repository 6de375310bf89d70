// Gears started by its type name: the peg board, gears set on pegs by
// drags, the chain driven from a starter, the jam, lifting, fly-back home
// and to the last peg, the looped sound, toothed gears meshing, and script
// errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "classic/pz-gear.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A sample that loops until stopped.
class LoopProbe : public SoundSample {
 public:
  LoopProbe() : SoundSample("endsfx") {}
  void playLooped() override {
    ++loops;
    playing = true;
  }
  void stop() override { playing = false; }
  bool isPlaying() override { return playing; }
  int loops = 0;
  bool playing = false;
};

class ProbeGear : public PuzzleGear {
 public:
  explicit ProbeGear(const Qel::List<Qel::String>& args) : PuzzleGear(args), probe(new LoopProbe()) {
    m_pSfxGears = probe;
  }
  static SuspendableMode* create(const Qel::List<Qel::String>& args) { return new ProbeGear(args); }
  void onBeginMode() override {
    PuzzleGear::onBeginMode();
    m_pSfxGears = probe;
  }
  // Takes the jam test's answer as the placing does.
  void jam() { m_bNotJammed = jamTest(); }
  SmartPtr<LoopProbe> probe;
};

// Five by five pegs 50 apart from (100, 100). Gear 0 is the starter on
// peg (0, 2), turning clockwise; gear 1 the objective on (3, 2), to turn
// anticlockwise; gears 2 and 3 lie loose below the board.
const char* kChain =
    "SfxSelect ok\nSfxSnap no\n"
    "GearImages 0 m0 o0\nGearImages 2 m2 o2\nGearImages 3 m2 o2\n"
    "Grid 5 5 50 50 100 100\n"
    "Gear 0 90 0 0 objective starter clockwise\nPlacePiece 0 2\n"
    "Gear 0 45 0 0 OBJECTIVE\nPlacePiece 3 2\n"
    "Gear 0 60 500 450\nGear 0 60 560 450\n";

class GearTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    if (!SuspendableModeManager::hasFactory("ProbeGear")) SuspendableModeManager::registerFactory("ProbeGear", ProbeGear::create);
    solid("m0", 50, 50, Color(200, 200, 0, 255), true);
    solid("o0", 50, 50, Color(0, 200, 200, 255), true);
    solid("m2", 150, 150, Color(200, 0, 200, 255), true);
    solid("bg", 300, 200, Color(20, 20, 20, 255));
  }
  ProbeGear* run(const std::string& script, bool fast = true) {
    pg = start<ProbeGear>("ProbeGear", script, fast);
    return pg;
  }
  GearPiece* gear(int i) { return pg->getGears()[i]; }
  Point at(int i) { return gear(i)->pSprite->getPosition(); }
  int occupant(int c, int r) { return pg->peg(c, r)->nOccupant; }
  // Drags gear i by its centre to (x, y).
  void dragGear(int i, int x, int y) {
    const Point p = at(i);
    drag(static_cast<int>(p.x), static_cast<int>(p.y), x, y);
  }
  static int pegX(int c) { return 100 + 50 * c; }
  static int pegY(int r) { return 100 + 50 * r; }
  ProbeGear* pg = nullptr;
};

TEST_F(GearTest, TheScriptBuildsPegsAndGears) {
  run(std::string("Offset 10 20\n") + kChain + "InvalidPeg 4 4\nInvalidRow 0\nInvalidColumn 1\n");
  EXPECT_EQ(pg->getBoardWidth(), 5);
  EXPECT_EQ(pg->getBoardHeight(), 5);
  EXPECT_EQ(pg->peg(2, 3)->ptPosition, Point(210, 270));
  EXPECT_EQ(pg->peg(5, 0), nullptr);
  EXPECT_FALSE(pg->peg(4, 4)->bValid);
  EXPECT_FALSE(pg->peg(3, 0)->bValid);
  EXPECT_FALSE(pg->peg(1, 3)->bValid);
  EXPECT_TRUE(pg->peg(2, 3)->bValid);
  ASSERT_EQ(pg->getGears().size(), 4);
  EXPECT_TRUE(gear(0)->bStarter && gear(0)->bTurning && gear(0)->bClockwise && gear(0)->bObjective);
  EXPECT_TRUE(gear(0)->bPlaced);
  EXPECT_EQ(at(0), Point(110, 220));
  EXPECT_EQ(occupant(0, 2), PuzzleGear::OCCUPANT_OBJECTIVE);
  EXPECT_TRUE(gear(1)->bObjective);
  EXPECT_FALSE(gear(1)->bRequiredClockwise);
  EXPECT_EQ(gear(1)->nMovable, 0);
  EXPECT_EQ(gear(2)->nMovable, 1);
  EXPECT_FLOAT_EQ(gear(2)->fSpeed, 60.0f);
  // The home is the script's point, without the offset.
  EXPECT_EQ(gear(2)->ptHome, Point(500, 450));
  EXPECT_EQ(at(2), Point(500, 450));
  EXPECT_EQ(gear(2)->pSprite->getLayer(), 11);
  EXPECT_EQ(gear(2)->pSprite->getProperty("gear"), gear(2));
  // Centred pictures; only the loose gears can be dragged.
  EXPECT_EQ(gear(2)->pSprite->getBounds(), Rect(475, 425, 525, 475));
  const auto& draggables = pg->getSpriteDragger()->getDraggables();
  ASSERT_EQ(draggables.size(), 2);
  EXPECT_EQ(draggables[0]->getDragLayer(), 10021);
  EXPECT_TRUE(draggables[0]->getFlyBack());
  EXPECT_TRUE(pg->isNotJammed());
}

TEST_F(GearTest, SolvedByBuildingAChainWithTheSoundLoopedWhileTwoTurn) {
  run(kChain, false);
  heard();
  // The starter alone turns: no sound.
  wait(100);
  EXPECT_GT(gear(0)->pSprite->getRotation(), 0.0f);
  EXPECT_EQ(pg->probe->loops, 0);
  dragGear(2, pegX(1), pegY(2));
  EXPECT_TRUE(gear(2)->bPlaced);
  EXPECT_EQ(at(2), Point(150, 200));
  EXPECT_EQ(occupant(1, 2), PuzzleGear::OCCUPANT_MOVABLE);
  EXPECT_TRUE(gear(2)->bTurning);
  EXPECT_FALSE(gear(2)->bClockwise);
  EXPECT_FALSE(gear(1)->bTurning);
  EXPECT_EQ(gear(2)->pSprite->getLayer(), 11);
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no"}));
  const float before = gear(2)->pSprite->getRotation();
  wait(100);
  EXPECT_LT(gear(2)->pSprite->getRotation(), before);
  EXPECT_EQ(pg->probe->loops, 1);
  EXPECT_TRUE(pg->probe->playing);
  EXPECT_EQ(pg->getEndState(), 500);
  dragGear(3, pegX(2), pegY(2));
  EXPECT_TRUE(gear(1)->bTurning);
  EXPECT_FALSE(gear(1)->bClockwise);
  EXPECT_EQ(pg->getEndState(), 501);
  // The gears keep turning through the win sequence; the end stops them.
  SmartPtr<LoopProbe> probe = pg->probe;
  const float turned = gear(1)->pSprite->getRotation();
  wait(1000);
  EXPECT_LT(gear(1)->pSprite->getRotation(), turned);
  EXPECT_TRUE(probe->playing);
  wait(2100);
  EXPECT_EQ(reported(), std::vector<int>{501});
  EXPECT_FALSE(probe->playing);
}

TEST_F(GearTest, TheWrongDirectionDoesNotSolve) {
  // The objective wants clockwise: one gear between is not enough.
  run(std::string(kChain) + "Gear 0 45 0 0 objective clockwise\nPlacePiece 2 4\n");
  dragGear(2, pegX(1), pegY(2));
  dragGear(3, pegX(2), pegY(2));
  EXPECT_TRUE(gear(1)->bTurning);
  EXPECT_FALSE(gear(4)->bTurning);
  EXPECT_EQ(pg->getEndState(), 500);
}

TEST_F(GearTest, LiftingAGearStopsTheGearsDrivenThroughItAndItFliesHomeFromOffTheBoard) {
  run(kChain);
  dragGear(2, pegX(1), pegY(2));
  wait(60);
  ASSERT_TRUE(pg->probe->playing);
  press(pegX(1), pegY(2));
  move(pegX(1) + 100, pegY(2) + 100);
  EXPECT_FALSE(gear(2)->bPlaced);
  EXPECT_FALSE(gear(2)->bTurning);
  EXPECT_EQ(occupant(1, 2), 0);
  wait(40);
  EXPECT_FALSE(pg->probe->playing);
  EXPECT_TRUE(gear(0)->bTurning);
  move(700, 550);
  release(700, 550);
  wait(1000);
  EXPECT_EQ(at(2), Point(500, 450));
  EXPECT_FALSE(gear(2)->bPlaced);
  EXPECT_FALSE(pg->getSpriteDragger()->isFlyingBack());
}

TEST_F(GearTest, DropsNearTheBoardPlaceOrFlyBack) {
  run(kChain);
  // 18 pixels beyond the last column: still peg (4, 1).
  dragGear(2, pegX(4) + 18, pegY(1));
  EXPECT_TRUE(gear(2)->bPlaced);
  EXPECT_EQ(at(2), Point(pegX(4), pegY(1)));
  // Onto the starter's peg: back to where the drag began, and onto that
  // peg again.
  dragGear(2, pegX(0), pegY(2));
  wait(1000);
  EXPECT_EQ(at(2), Point(pegX(4), pegY(1)));
  EXPECT_TRUE(gear(2)->bPlaced);
  EXPECT_EQ(occupant(4, 1), PuzzleGear::OCCUPANT_MOVABLE);
  // 25 pixels beyond: off the board, home.
  dragGear(3, pegX(4) + 25, pegY(1) + 50);
  wait(1000);
  EXPECT_EQ(at(3), Point(560, 450));
  EXPECT_FALSE(gear(3)->bPlaced);
}

TEST_F(GearTest, ObjectiveGearsCannotBeDragged) {
  run(kChain);
  heard();
  drag(pegX(3), pegY(2), pegX(3), pegY(4));
  EXPECT_EQ(at(1), Point(pegX(3), pegY(2)));
  EXPECT_TRUE(heard().empty());
}

TEST_F(GearTest, ASquareFitsInsideTheBoardOnFreePegsWithAValidCentre) {
  run("GearImages 0 m0 o0\nGearImages 3 m2 o2\nGrid 5 5 50 50 100 100\nInvalidPeg 1 0\nInvalidPeg 3 3\n"
      "Gear 0 10 0 0 objective starter clockwise\nPlacePiece 4 1\nGear 3 10 600 100\nGear 0 10 600 300\n");
  GearPiece* big = gear(1);
  EXPECT_FALSE(pg->placeGear(big, 0, 1));  // over the left edge
  EXPECT_FALSE(pg->placeGear(big, 3, 3));  // invalid centre
  EXPECT_FALSE(pg->placeGear(big, 3, 2));  // the starter's peg in the square
  EXPECT_TRUE(pg->placeGear(big, 1, 1));   // covers the invalid (1, 0)
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(occupant(c, r), PuzzleGear::OCCUPANT_MOVABLE) << c << "," << r;
  EXPECT_EQ(occupant(3, 1), 0);
  EXPECT_FALSE(big->bTurning);
  EXPECT_FALSE(pg->placeGear(gear(2), 2, 2));
  // Between the starter and the square's edge: all three turn.
  EXPECT_TRUE(pg->placeGear(gear(2), 3, 1));
  EXPECT_TRUE(gear(2)->bTurning);
  EXPECT_FALSE(gear(2)->bClockwise);
  EXPECT_TRUE(big->bTurning);
  EXPECT_TRUE(big->bClockwise);
  EXPECT_TRUE(pg->isNotJammed());
}

TEST_F(GearTest, AJammedMechanismTurnsNothingAndIsNotSolved) {
  run(kChain, false);
  dragGear(2, pegX(1), pegY(2));
  dragGear(3, pegX(2), pegY(2));
  // The objective turns the right way, but a gear that turns the same way
  // as its neighbour, as a ring closing on itself leaves it, jams.
  gear(3)->bClockwise = false;
  pg->jam();
  EXPECT_FALSE(pg->isNotJammed());
  EXPECT_FALSE(pg->isSolved());
  const float rotation = gear(0)->pSprite->getRotation();
  pg->probe->playing = true;
  wait(100);
  EXPECT_FLOAT_EQ(gear(0)->pSprite->getRotation(), rotation);
  EXPECT_FALSE(pg->probe->playing);
}

TEST_F(GearTest, TheLoopedSoundStopsWhenTheModeEndsIsSuspendedOrDeleted) {
  run(kChain);
  dragGear(2, pegX(1), pegY(2));
  wait(60);
  ASSERT_TRUE(pg->probe->playing);
  // Suspended by hand, off the stack, the mode is the test's to delete.
  pg->suspendMode();
  std::unique_ptr<ProbeGear> suspended(pg);
  EXPECT_FALSE(pg->probe->playing);
  pg->probe->playing = true;
  pg->onSuspend();
  EXPECT_FALSE(pg->probe->playing);
  run(kChain);
  dragGear(2, pegX(1), pegY(2));
  wait(60);
  ASSERT_TRUE(pg->probe->playing);
  SmartPtr<LoopProbe> kept = pg->probe;
  pg->onCallback(PuzzleMode::ID_SKIP, 0);
  frame(kFrameMs);
  EXPECT_EQ(reported(), std::vector<int>{503});
  EXPECT_FALSE(kept->playing);
  {
    Qel::List<Qel::String> args;
    std::unique_ptr<ProbeGear> alone(new ProbeGear(args));
    kept = alone->probe;
    kept->playing = true;
  }
  EXPECT_FALSE(kept->playing);
}

TEST_F(GearTest, TheEndLeavesTheSpritesInPlace) {
  run(kChain);
  SmartPtr<Sprite> s = gear(0)->pSprite;
  pg->onEndMode();
  EXPECT_TRUE(onScreen(s));
}

TEST_F(GearTest, ValidAreaBackgroundBoundsTheDrag) {
  run(std::string("Background bg 50 60\n") + kChain + "ValidAreaBackground\n");
  EXPECT_EQ(pg->getSpriteDragger()->getDragArea(), Rect(50, 60, 350, 260));
}

TEST_F(GearTest, ScriptErrors) {
  const std::string images = "GearImages 0 m0 o0\n";
  const struct {
    std::string script;
    const char* error;
  } cases[] = {
      {"Grid 1 1 1 1 0\n", "FatalErrorException: bench.txt:2: 'Grid' needs 6 arguments, has 5"},
      {"InvalidPeg 1\n", "FatalErrorException: bench.txt:2: 'InvalidPeg' needs 2 arguments, has 1"},
      {"InvalidRow\n", "FatalErrorException: bench.txt:2: 'InvalidRow' needs 1 argument, has 0"},
      {"InvalidColumn\n", "FatalErrorException: bench.txt:2: 'InvalidColumn' needs 1 argument, has 0"},
      {"Gear 0 1 2\n", "FatalErrorException: bench.txt:2: 'Gear' needs 4 arguments, has 3"},
      {"PlacePiece 1\n", "FatalErrorException: bench.txt:2: 'PlacePiece' needs 2 arguments, has 1"},
      {"SfxSelect\n", "FatalErrorException: bench.txt:2: 'SfxSelect' needs 1 argument, has 0"},
      {"SfxSnap\n", "FatalErrorException: bench.txt:2: 'SfxSnap' needs 1 argument, has 0"},
      {"SfxGears\n", "FatalErrorException: bench.txt:2: 'SfxGears' needs 1 argument, has 0"},
      {"GearImages 0 a\n", "FatalErrorException: bench.txt:2: 'GearImages' needs 3 arguments, has 2"},
      {"GearImages 0 m0 o0 1\n", "FatalErrorException: bench.txt:2: Gears : bad teeth count 1 for type 0"},
      {"Grid 2 2 50 50 0 0\nInvalidPeg 2 0\n", "FatalErrorException: bench.txt:3: List index out of range : 2 (have 2)"},
      {"Grid 2 2 50 50 0 0\nInvalidRow 3\n", "FatalErrorException: bench.txt:3: List index out of range : 3 (have 2)"},
      {"Grid 2 2 50 50 0 0\nInvalidColumn -1\n", "FatalErrorException: bench.txt:3: List index out of range : -1 (have 2)"},
      {"Grid 0 2 50 50 0 0\n", "FatalErrorException: bench.txt:2: Gears : bad grid of 0 x 2 pegs"},
      {"Grid 1000 1000 5 5 0 0\n", "FatalErrorException: bench.txt:2: Gears : bad grid of 1000 x 1000 pegs"},
      {"Grid 2 2 1e30 5 0 0\n", "FatalErrorException: bench.txt:2: Gears : bad grid cell size or origin"},
      {"Grid 2 2 5 -5 0 0\n", "FatalErrorException: bench.txt:2: Gears : bad grid cell size or origin"},
      {"Grid 2 2 5 5 0 200000\n", "FatalErrorException: bench.txt:2: Gears : bad grid cell size or origin"},
      {images, "FatalErrorException: Gears : the script gives no Grid"},
      {"Grid 2 2 50 50 0 0\nPlacePiece 0 0\n", "FatalErrorException: bench.txt:3: Gears : PlacePiece before any Gear"},
      {"Grid 2 2 50 50 0 0\nGear 1 1 0 0\n", "FatalErrorException: bench.txt:3: Gears : no GearImages for movable gears of type 1"},
      {images + "Grid 2 2 50 50 0 0\nGear 0 1 0 0 starter\n", "FatalErrorException: Gears : starter gear 0 is not placed"},
      {images + "Grid 2 2 50 50 0 0\nGear 0 1 0 0 starter\nPlacePiece 5 5\n",
       "FatalErrorException: Gears : starter gear 0 is not placed"},
      {"ValidAreaBackground\n", "FatalErrorException: bench.txt:2: Gears : ValidAreaBackground before any Background"},
      {"GearImages 0 nosuch o0\nGrid 2 2 50 50 0 0\nGear 0 1 0 0\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

// Toothed pictures: a tooth points right at rotation 0; the pitch circle is
// half a peg spacing (50) for one peg, 75 for three, so 8 and 24 teeth.
class MeshTest : public GearTest {
 protected:
  struct Teeth {
    int teeth;
    double pitch;
  };
  static bool solidAt(const Teeth& t, double dx, double dy) {
    const double r = std::hypot(dx, dy), step = 360.0 / t.teeth;
    const double off = std::remainder(std::atan2(dy, dx) * 180.0 / M_PI, step);
    return r <= t.pitch - 5 || (r <= t.pitch + 4 && std::fabs(off) <= 0.18 * step);
  }
  static Teeth teethOf(const GearPiece* g) { return g->nTeeth == 8 ? Teeth{8, 25.0} : Teeth{24, 75.0}; }
  void SetUp() override {
    GearTest::SetUp();
    for (const auto& [name, t] : {std::make_pair("t0", Teeth{8, 25.0}), std::make_pair("t2", Teeth{24, 75.0})}) {
      const int side = 2 * static_cast<int>(t.pitch) + 12;
      picture(name, side, side, true, [t, side](int x, int y) {
        return solidAt(t, x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) ? Color(90, 90, 90, 255) : Color(0, 0, 0, 0);
      });
    }
  }
  // Screen pixels where the teeth of both gears stand, each drawn at its
  // sprite's place and angle.
  int overlap(const GearPiece* a, const GearPiece* b) {
    int n = 0;
    const Point pa = a->pSprite->getPosition(), pb = b->pSprite->getPosition();
    auto solid = [](const GearPiece* g, const Point& p, double x, double y) {
      const double turn = -g->pSprite->getRotation() * M_PI / 180.0, dx = x - p.x, dy = y - p.y;
      return solidAt(teethOf(g), dx * std::cos(turn) - dy * std::sin(turn), dx * std::sin(turn) + dy * std::cos(turn));
    };
    const double ra = teethOf(a).pitch + 4, rb = teethOf(b).pitch + 4;
    const int left = static_cast<int>(std::max(pa.x - ra, pb.x - rb)) - 1;
    const int right = static_cast<int>(std::min(pa.x + ra, pb.x + rb)) + 1;
    const int top = static_cast<int>(std::max(pa.y - ra, pb.y - rb)) - 1;
    const int bottom = static_cast<int>(std::min(pa.y + ra, pb.y + rb)) + 1;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (solid(a, pa, x + 0.5, y + 0.5) && solid(b, pb, x + 0.5, y + 0.5)) ++n;
    return n;
  }
  // Every placed gear and each gear meshing with it: the overlap of the pair.
  int worstOverlap() {
    int worst = 0;
    for (int i = 0; i < pg->getGears().size(); ++i) {
      GearPiece* g = gear(i);
      if (!g->bPlaced) continue;
      const Qel::List<GearPiece*> next = pg->meshing(g);
      for (int k = 0; k < next.size(); ++k) worst = std::max(worst, overlap(g, next[k]));
    }
    return worst;
  }
};

// Pegs 50 apart from (100, 100): the starter on (0, 2); a ring of four small
// gears on (0, 2), (1, 2), (0, 3), (1, 3); a small one on (2, 2) and a large
// one on (4, 2) that it drives; an objective apart on (5, 4).
const char* kToothed =
    "GearImages 0 t0 t0 8\nGearImages 2 t2 t2 24\nGrid 6 5 50 50 100 100\n"
    "Gear 0 90 0 0 starter clockwise\nPlacePiece 0 2\n"
    "Gear 0 10 500 450\nGear 0 20 500 450\nGear 0 30 500 450\nGear 0 40 500 450\nGear 2 50 500 450\n"
    "Gear 0 10 0 0 objective\nPlacePiece 5 4\n";

TEST_F(MeshTest, MeshingGearsTurnTeethInGapsOppositeAtSpeedsInverseToTheirTeeth) {
  run(kToothed);
  const int pegs[][2] = {{1, 2}, {0, 3}, {1, 3}, {2, 2}, {4, 2}};
  for (int i = 0; i < 5; ++i) {
    // Each set after the starter has turned an odd angle.
    wait(140);
    gear(i + 1)->pSprite->setRotation(17.0f * (i + 1));
    ASSERT_TRUE(pg->placeGear(gear(i + 1), pegs[i][0], pegs[i][1])) << i;
    EXPECT_EQ(worstOverlap(), 0) << "set " << i;
  }
  for (int i = 0; i <= 5; ++i) EXPECT_TRUE(gear(i)->bTurning) << i;
  ASSERT_TRUE(pg->isNotJammed());
  std::vector<float> from;
  for (int i = 0; i <= 5; ++i) from.push_back(gear(i)->pSprite->getRotation());
  // Sampled over two thirds of a turn of the large gear.
  for (int f = 0; f < 40; ++f) {
    wait(200);
    ASSERT_EQ(worstOverlap(), 0) << "at " << f;
  }
  const float turned = gear(0)->pSprite->getRotation() - from[0];
  EXPECT_NEAR(turned, 90.0f * 8.0f, 5.0f);
  // Neighbours opposite; the large one a third as fast as the small ones.
  const float ratios[] = {1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f / 3.0f};
  for (int i = 0; i <= 5; ++i) {
    const float by = gear(i)->pSprite->getRotation() - from[i];
    EXPECT_NEAR(by, ratios[i] * turned, 0.5f) << i;
    EXPECT_EQ(gear(i)->bClockwise, by > 0) << i;
  }
  // The fixture shows the fault: half a tooth off, teeth run into teeth.
  gear(1)->pSprite->setRotation(gear(1)->pSprite->getRotation() + 22.5f);
  EXPECT_GT(worstOverlap(), 20);
}

TEST_F(MeshTest, AGearSetByAStillGearTakesItsGapsAndTheStillGearStays) {
  // No starter: the gear set first keeps its angle, the one set next fits.
  // (An objective apart keeps the puzzle from being solved.)
  run("GearImages 0 t0 t0 8\nGrid 4 1 50 50 100 100\nGear 0 10 0 0\nPlacePiece 0 0\nGear 0 10 500 450\n"
      "Gear 0 10 0 0 objective\nPlacePiece 3 0\n");
  gear(0)->pSprite->setRotation(10.0f);
  gear(1)->pSprite->setRotation(100.0f);
  ASSERT_TRUE(pg->placeGear(gear(1), 1, 0));
  EXPECT_FLOAT_EQ(gear(0)->pSprite->getRotation(), 10.0f);
  EXPECT_EQ(overlap(gear(0), gear(1)), 0);
  // It moved less than half a tooth to fit.
  EXPECT_LE(std::fabs(gear(1)->pSprite->getRotation() - 100.0f), 22.5f);
  // Nothing drives them: they stay.
  const float set = gear(1)->pSprite->getRotation();
  wait(200);
  EXPECT_FLOAT_EQ(gear(0)->pSprite->getRotation(), 10.0f);
  EXPECT_FLOAT_EQ(gear(1)->pSprite->getRotation(), set);
}

TEST_F(GearTest, TheRegistryKnowsTheType) {
  PuzzleGear* p = start<PuzzleGear>("GEARS", "Grid 1 1 50 50 0 0\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("Gears"));
}

}  // namespace
