// GridRotate started by its type name: the dealt angles, turning by button,
// lines locked on both grids, half and fake tiles, and script errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classic/pz-gridrotate.h"
#include "classicbench.h"
#include <qel2/random.h>

namespace {

using classicbench::ClassicBench;

// Two by two tiles of 40 x 40 centred on (100, 100) + 50 per cell; tile 3
// is a half tile.
const char* kSquare =
    "SfxSelect endsfx\nSfxCorrect ok\nGrid 2 2 50 50 100 100\n"
    "Item done t\nItem done t\nItem done t\nItem done t half\n";
// Rows of 2 and 1 tiles, the odd row shifted by 25 and 45 lower.
const char* kHex =
    "SfxCorrect ok\nHexGrid 2 1 2 50 45 100 100 0 25\nItem done t\nItem done t\nItem done t\n";

class GridRotateTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("t", 40, 40, Color(200, 0, 0, 255));
    solid("done", 40, 40, Color(0, 200, 0, 255));
  }
  // Started; unless the deal is kept, every tile is turnable again, for
  // the tests that set the angles themselves.
  PuzzleGridRotate* run(const std::string& script, bool fast = true, bool keepDeal = false) {
    gr = start<PuzzleGridRotate>("GridRotate", script, fast);
    if (gr && !keepDeal)
      for (int i = 0; i < gr->getItems().size(); ++i) {
        PuzzleGridItem* tile = gr->getItems()[i];
        tile->bUnlocked = true;
        tile->pSprite->setImage(tile->pPlayImage);
      }
    return gr;
  }
  PuzzleGridItem* item(int i) { return gr->getItems()[i]; }
  float angle(int i) { return item(i)->pSprite->getRotation(); }
  void setAngle(int i, float a) { item(i)->pSprite->setRotation(a); }
  Point at(int i) { return item(i)->pSprite->getPosition(); }
  void turn(int i) { click(static_cast<int>(at(i).x), static_cast<int>(at(i).y)); }
  bool done(int i) { return item(i)->pSprite->getImage().get() == item(i)->pDoneImage.get(); }
  PuzzleGridRotate* gr = nullptr;
};

TEST_F(GridRotateTest, TheSquareGridIsLaidOutWithRightAngles) {
  run(kSquare);
  ASSERT_EQ(gr->getItems().size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(at(i), Point(100 + 50 * (i % 2), 100 + 50 * (i / 2))) << i;
    const int a = static_cast<int>(angle(i));
    EXPECT_TRUE(a % 90 == 0 && a >= 0 && a <= 270) << a;
    EXPECT_EQ(item(i)->pSprite->getLayer(), 10);
    EXPECT_TRUE(gr->hasSprite(item(i)->pSprite));
    // Centred copies sharing the loaded pixels.
    EXPECT_NE(item(i)->pPlayImage.get(), app->getImage("t").get());
  }
  EXPECT_TRUE(item(3)->bHalf);
  EXPECT_TRUE(item(0)->pSprite->hitTest(Point(81, 81)));
  EXPECT_FALSE(item(0)->pSprite->hitTest(Point(121, 100)));
}

TEST_F(GridRotateTest, TheHexGridStartsWithNoTileUpright) {
  run(kHex);
  EXPECT_EQ(at(0), Point(100, 100));
  EXPECT_EQ(at(1), Point(150, 100));
  EXPECT_EQ(at(2), Point(125, 145));
  for (int i = 0; i < 3; ++i) {
    const int a = static_cast<int>(angle(i));
    EXPECT_TRUE(a % 60 == 0 && a >= 60 && a <= 300) << a;
  }
}

TEST_F(GridRotateTest, ButtonsTurnEachWay) {
  run(kSquare);
  // The other tiles stay crooked, so no line locks.
  for (int i = 0; i < 4; ++i) setAngle(i, 90);
  turn(0);
  EXPECT_FLOAT_EQ(angle(0), 180);
  const struct {
    int button;
    float step;
  } cases[] = {{1, 90}, {2, 90}, {4, -90}, {8, -90}, {16, 90}};
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) setAngle(i, 90);
    EXPECT_TRUE(gr->onMouseButtonUp(c.button, 100, 100));
    EXPECT_FLOAT_EQ(angle(0), 90 + c.step) << c.button;
  }
  // Off the tiles nothing turns, and the release is still handled.
  EXPECT_TRUE(gr->onMouseButtonUp(1, 10, 10));
}

TEST_F(GridRotateTest, TheSquareGridIsSolvedRowByRowAndColumnByColumn) {
  run(kSquare);
  for (int i = 0; i < 4; ++i) setAngle(i, 90);
  heard();
  // Row 0 upright locks it.
  setAngle(0, 0);
  setAngle(1, 270);
  turn(1);  // 360
  EXPECT_EQ(heard(), (std::vector<std::string>{"endsfx", "ok"}));
  EXPECT_FALSE(item(0)->bUnlocked);
  EXPECT_TRUE(done(0) && done(1));
  EXPECT_TRUE(item(2)->bUnlocked);
  // A locked tile does not turn.
  turn(0);
  EXPECT_FLOAT_EQ(angle(0), 0);
  EXPECT_EQ(heard(), std::vector<std::string>{});
  // The half tile is upright at 180; one turn locks row 1 and both columns:
  // one lock sound.
  setAngle(2, 0);
  setAngle(3, 90);
  turn(3);
  EXPECT_EQ(heard(), (std::vector<std::string>{"endsfx", "ok"}));
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(GridRotateTest, UprightLinesWaitForATurn) {
  run(kSquare);
  for (int i = 0; i < 4; ++i) setAngle(i, 0);
  EXPECT_TRUE(item(0)->bUnlocked);
  setAngle(3, 270);
  turn(3);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

// A tile dealt upright shows as done from the start and a line dealt
// upright is locked, without the lock sound, and no deal starts solved: a
// seed per deal, over many deals.
TEST_F(GridRotateTest, ALineDealtUprightIsDoneFromTheStart) {
  static uint32_t seed = 0;
  Qel::Random::setSeedSource([] { return ++seed; });
  int dealtLines = 0;
  for (int deal = 0; deal < 100; ++deal) {
    run(kSquare, true, true);
    auto up = [&](int i) { return PuzzleGridRotate::isUpright(item(i), true); };
    EXPECT_FALSE(up(0) && up(1) && up(2) && up(3)) << deal;
    // Rows (0, 1) and (2, 3), columns (0, 2) and (1, 3).
    const bool row0 = up(0) && up(1), row1 = up(2) && up(3), col0 = up(0) && up(2), col1 = up(1) && up(3);
    const bool inLine[4] = {row0 || col0, row0 || col1, row1 || col0, row1 || col1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(done(i), up(i)) << "deal " << deal << ", tile " << i;
      EXPECT_EQ(item(i)->bUnlocked, !inLine[i]) << "deal " << deal << ", tile " << i;
    }
    dealtLines += row0 || row1 || col0 || col1;
  }
  Qel::Random::setSeedSource(nullptr);
  EXPECT_GT(dealtLines, 0);
  const std::vector<std::string> sounds = heard();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ok"), 0);
  EXPECT_EQ(reported(), std::vector<int>{});
}

// Every tile shows whether it stands upright, in a line or alone, and
// loses the sign when turned away (a locked tile turns without locking on).
TEST_F(GridRotateTest, EveryUprightTileShowsDoneAndATurnedAwayOneDoesNot) {
  for (const bool lock : {true, false}) {
    SCOPED_TRACE(lock);
    run(std::string(lock ? "" : "LockItems no\n") + kSquare);
    for (int i = 0; i < 4; ++i) setAngle(i, 90);
    setAngle(0, 270);
    turn(0);  // upright alone: no line is whole
    EXPECT_TRUE(done(0));
    EXPECT_TRUE(item(0)->bUnlocked);
    EXPECT_FALSE(done(1) || done(2) || done(3));
    turn(0);
    EXPECT_FALSE(done(0));
    // The half tile upright at 180.
    setAngle(3, 90);
    turn(3);
    EXPECT_TRUE(done(3));
    // A whole row locks; without locking its tiles still turn and lose the sign.
    setAngle(0, 0);
    setAngle(1, 270);
    turn(1);
    EXPECT_TRUE(done(0) && done(1));
    turn(0);
    EXPECT_EQ(done(0), lock);
  }
}

TEST_F(GridRotateTest, UprightIsByTruncatedDegrees) {
  run(kSquare);
  const struct {
    int i;
    float angle;
    bool half, upright;
  } cases[] = {{0, 360.4f, true, true}, {0, -360, true, true}, {0, 180, true, false}, {3, 180, true, true},
               {3, -180, true, true},   {3, 180, false, false}, {0, 359.9f, true, false}, {0, 720, false, true}};
  for (const auto& c : cases) {
    setAngle(c.i, c.angle);
    EXPECT_EQ(PuzzleGridRotate::isUpright(item(c.i), c.half), c.upright) << c.i << " " << c.angle;
  }
}

TEST_F(GridRotateTest, FakeTilesNeitherTurnNorBlockTheirLine) {
  // The slow end keeps the puzzle on screen after the win.
  run("Grid 2 1 50 50 100 100\nItem done t fake\nItem done t\n", false);
  setAngle(0, 90);
  setAngle(1, 270);
  turn(0);
  EXPECT_FLOAT_EQ(angle(0), 90);
  turn(1);
  EXPECT_FALSE(item(1)->bUnlocked);
  EXPECT_FALSE(done(0));
  EXPECT_EQ(gr->getEndState(), 501);
}

TEST_F(GridRotateTest, AFakeTilePassesTheClickToTheNextUnderThePoint) {
  // Both cells at one spot: the fake tile first.
  run("Grid 2 1 0 50 100 100\nItem done t fake\nItem done t\n");
  setAngle(1, 90);
  turn(0);
  EXPECT_FLOAT_EQ(angle(1), 180);
}

TEST_F(GridRotateTest, WithoutLockingTheWinNeedsEveryTileUpright) {
  run(std::string("LockItems no\n") + kSquare);
  for (int i = 0; i < 4; ++i) setAngle(i, 90);
  setAngle(0, 0);
  setAngle(1, 270);
  turn(1);
  EXPECT_FALSE(item(0)->bUnlocked);
  // A locked tile still turns and so spoils the win.
  turn(0);
  EXPECT_FLOAT_EQ(angle(0), 90);
  setAngle(2, 0);
  setAngle(3, 90);
  turn(3);
  EXPECT_TRUE(target.calls.empty());
  for (int k = 0; k < 3; ++k) turn(0);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(GridRotateTest, TheHexGridLocksRowsAndIsSolved) {
  run(kHex);
  setAngle(0, 300);
  setAngle(1, 0);
  setAngle(2, 60);
  heard();
  turn(0);
  EXPECT_FALSE(item(0)->bUnlocked);
  EXPECT_TRUE(item(2)->bUnlocked);
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  // Right button: one step back.
  platform->pushMouseButtonUp(4, static_cast<int>(at(2).x), static_cast<int>(at(2).y));
  frame(kFrameMs);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(GridRotateTest, TheEndDisplayWaitingForAClickGetsIt) {
  run(std::string("EndForegroundWaitClick true\nEndForeground done\n") + kSquare);
  for (int i = 0; i < 4; ++i) setAngle(i, 0);
  setAngle(3, 270);
  turn(3);
  EXPECT_EQ(gr->getEndState(), 501);
  click(600, 300);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(GridRotateTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Item done\n", "FatalErrorException: bench.txt:2: 'Item' needs 2 arguments, has 1"},
      {"Grid 1 1 50 50 0\n", "FatalErrorException: bench.txt:2: 'Grid' needs 6 arguments, has 5"},
      {"HexGrid 1 1 1 50 50 0 0 0\n", "FatalErrorException: bench.txt:2: 'HexGrid' needs 9 arguments, has 8"},
      {"SfxSelect\n", "FatalErrorException: bench.txt:2: 'SfxSelect' needs 1 argument, has 0"},
      {"LockItems\n", "FatalErrorException: bench.txt:2: 'LockItems' needs 1 argument, has 0"},
      {"LockItems perhaps\n", "FatalErrorException: bench.txt:2: Invalid boolean value 'perhaps'"},
      {"Item done t\n", "FatalErrorException: GridRotate : the script gives no Grid or HexGrid"},
      {"Grid 1 1 50 50 0 0\nHexGrid 1 0 1 50 50 0 0 0 0\nItem done t\n",
       "FatalErrorException: GridRotate : the script gives both Grid and HexGrid"},
      {"Grid 2 1 50 50 0 0\nItem done t\n", "FatalErrorException: GridRotate : 1 items for 2 cells"},
      {"Grid 1 1 50 50 0 0\nItem done t\nItem done t\n", "FatalErrorException: GridRotate : 2 items for 1 cells"},
      {"HexGrid 2 1 2 50 50 0 0 0 0\nItem done t\n", "FatalErrorException: GridRotate : 1 items for 3 cells"},
      {"Grid -1 -1 50 50 0 0\nItem done t\n", "FatalErrorException: GridRotate : the grid has no cells (-1 x -1)"},
      {"Grid 65536 65536 50 50 0 0\nItem done t\n",
       "FatalErrorException: GridRotate : a grid of 65536 x 65536 cells (1 to 4096 cells)"},
      {"HexGrid 2 2 1000000000 50 50 0 0 0 0\nItem done t\n",
       "FatalErrorException: GridRotate : a grid of 2 x 1000000000 cells (1 to 4096 cells)"},
      {"Grid 1 1 50 50 0 0\nItem nosuch t\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(GridRotateTest, TheRegistryKnowsTheType) {
  EXPECT_TRUE(SuspendableModeManager::hasFactory("gridrotate"));
  ASSERT_NE(run(kSquare), nullptr);
  EXPECT_EQ(gr->getModeName(), Qel::String("GridRotate"));
}

}  // namespace
