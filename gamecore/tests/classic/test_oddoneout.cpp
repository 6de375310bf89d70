// OddOneOut started by its type name: the normal and reversed forms solved
// step by step, a wrong pick restarting the run, the judgement timing, the
// wipe at the end, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-oddoneout.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Three cells in a row, centred at (100, 100), (200, 100) and (300, 100).
const char* kGrid =
    "GridRows 1\nGridColumns 3\nGridWidth 100\nGridHeight 100\nGridOffset 100 100\n"
    "ContainerNormal box\nContainerCorrect boxok\nContainerIncorrect boxno\n"
    "SfxSelect ok\nSfxWrong no\nSfxCorrect win\n"
    "Item cup\nVariant cupa\nVariant cupb\nItem pot\nVariant pota\n";

class OddOneOutTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (const char* name : {"cup", "cupa", "cupb", "pot", "pota", "mark", "right", "wrong"})
      solid(name, 40, 40, Color(200, 100, 0, 255), true);
    for (const char* name : {"box", "boxok", "boxno"}) solid(name, 80, 80, Color(0, 0, 200, 255), true);
    solid("back1", 400, 300, Color(10, 10, 10, 255), false);
    solid("back2", 400, 300, Color(90, 90, 90, 255), false);
  }
  PuzzleOddOneOut* run(const std::string& script, bool fast = true) {
    od = start<PuzzleOddOneOut>("OddOneOut", std::string(kGrid) + script, fast);
    return od;
  }
  int cellX(int k) const { return 100 + 100 * k; }
  // Clicks cell k: its object's centre.
  void pick(int k) {
    const Point p = od->getItemSprites()[k]->getPosition();
    click(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // A cell other than the odd one.
  int evenCell() const { return od->getOddIndex() == 0 ? 1 : 0; }
  // The name under which the sprite's image was registered.
  std::string imageOf(const SmartPtr<Sprite>& s) const {
    for (const char* n : {"cup", "cupa", "cupb", "pot", "pota", "box", "boxok", "boxno"})
      if (app->getImage(n).get() == s->getImage().get()) return n;
    return "?";
  }
  std::vector<std::string> cellImages() const {
    std::vector<std::string> out;
    for (int k = 0; k < od->getItemSprites().size(); ++k) out.push_back(imageOf(od->getItemSprites()[k]));
    return out;
  }
  PuzzleOddOneOut* od = nullptr;
};

TEST_F(OddOneOutTest, TheGridFadesInAndUnlocksWhenTheOddCellIsIn) {
  run("Steps 3 3\n");
  ASSERT_EQ(od->getItemSprites().size(), 3);
  ASSERT_EQ(od->getContainerSprites().size(), 3);
  EXPECT_EQ(od->getStepIndex(), 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(od->getItemSprites()[k]->getPosition(), Point(cellX(k), 100));
    EXPECT_EQ(od->getContainerSprites()[k]->getPosition(), Point(cellX(k), 100));
    EXPECT_EQ(od->getItemSprites()[k]->getLayer(), 11);
    EXPECT_EQ(od->getContainerSprites()[k]->getLayer(), 10);
  }
  // The first grid shows at once, faint, and brightens.
  EXPECT_GE(od->getItemSprites()[0]->getAlpha(), 0.25f);
  EXPECT_GE(od->getContainerSprites()[0]->getAlpha(), 0.25f);
  // The normal form: one variant among normal images.
  const std::vector<std::string> images = cellImages();
  const std::string normal = images[evenCell()];
  EXPECT_TRUE(normal == "cup" || normal == "pot");
  for (int k = 0; k < 3; ++k)
    if (k != od->getOddIndex()) {
      EXPECT_EQ(images[k], normal);
    }
  EXPECT_EQ(images[od->getOddIndex()].substr(0, 3), normal);
  EXPECT_NE(images[od->getOddIndex()], normal);
  // The first grid takes a pick as soon as it shows, while it brightens.
  EXPECT_FALSE(od->isInputLocked());
  // A press on no cell is left to others.
  EXPECT_FALSE(od->onMouseButtonDown(1, 10, 10));
  wait(1100);
  EXPECT_FLOAT_EQ(od->getItemSprites()[0]->getAlpha(), 1.0f);
}

// A pick on the first grid while it fades in counts; the next grid takes
// none while it waits, unseen, for the last to go, and takes them from
// when it starts to show.
TEST_F(OddOneOutTest, APickCountsFromWhenItsGridStartsToShow) {
  run("Steps 3 3\n");
  ASSERT_LT(od->getItemSprites()[0]->getAlpha(), 1.0f);
  pick(od->getOddIndex());
  EXPECT_TRUE(od->isInputLocked());
  for (int ms = 0; ms < 5000 && od->getStepIndex() == 1; ms += 20) wait(20);
  ASSERT_EQ(od->getStepIndex(), 2);
  // Unseen: a press is handled and ignored.
  EXPECT_LT(od->getItemSprites()[0]->getAlpha(), 0.25f);
  EXPECT_TRUE(od->isInputLocked());
  EXPECT_TRUE(od->onMouseButtonDown(1, cellX(0), 100));
  for (int ms = 0; ms < 1000 && od->getItemSprites()[0]->getAlpha() < 0.25f; ms += 20) wait(20);
  wait(40);
  EXPECT_LT(od->getItemSprites()[0]->getAlpha(), 1.0f);
  EXPECT_FALSE(od->isInputLocked());
  const int odd = od->getOddIndex();
  pick(odd);
  wait(20);
  EXPECT_EQ(imageOf(od->getContainerSprites()[odd]), "boxok");
}

TEST_F(OddOneOutTest, RightPicksInEveryStepSolveIt) {
  run("Steps 3 2\n");
  wait(1600);
  heard();
  SmartPtr<Sprite> oddContainer = od->getContainerSprites()[od->getOddIndex()];
  pick(od->getOddIndex());
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "win"}));
  EXPECT_EQ(imageOf(oddContainer), "boxok");
  EXPECT_EQ(od->getPendingItems().size(), 1);
  EXPECT_TRUE(od->isInputLocked());
  // The odd object pulses a while, then the next step comes.
  wait(1700);
  EXPECT_EQ(od->getStepIndex(), 1);
  wait(500);
  EXPECT_EQ(od->getStepIndex(), 2);
  ASSERT_EQ(od->getItemSprites().size(), 2);
  // The second step shows the other object.
  const std::string other = od->getPendingItems()[0]->sName.getChars();
  EXPECT_EQ(cellImages()[evenCell()], other);
  wait(1600);
  pick(od->getOddIndex());
  EXPECT_TRUE(target.calls.empty());
  wait(2300);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

// Every grid says its round of how many on a sign clear of its cells, the
// first one too, as it shows.
TEST_F(OddOneOutTest, EachGridSaysItsRoundOfAllClearOfItsCells) {
  run("Steps 3 2\n");
  auto clearOfCells = [&] {
    const Rect sign = od->getRoundSign().plate->getBounds();
    for (int k = 0; k < od->getContainerSprites().size(); ++k) {
      const Rect cell = od->getContainerSprites()[k]->getDrawnBounds();
      EXPECT_FALSE(sign.left < cell.right && cell.left < sign.right && sign.top < cell.bottom &&
                   cell.top < sign.bottom)
          << k;
    }
  };
  ASSERT_EQ("Round 1 of 2", std::string(puzzlesign::shown(od->getRoundSign()).getChars()));
  clearOfCells();
  wait(1600);
  pick(od->getOddIndex());
  const std::string second = "Round 2 of 2";
  for (int ms = 0; ms < 5000 && second != puzzlesign::shown(od->getRoundSign()).getChars(); ms += 20) wait(20);
  ASSERT_EQ(od->getStepIndex(), 2);
  ASSERT_EQ(second, std::string(puzzlesign::shown(od->getRoundSign()).getChars()));
  clearOfCells();
  // A plate like the game's boards, not a plain bar: rounded corners and a
  // rim unlike its middle.
  SmartPtr<Image> picture = od->getRoundSign().plate->getImage();
  ASSERT_TRUE(picture);
  const int w = picture->getWidth(), h = picture->getHeight();
  picture->lockForRead();
  const Color corner = picture->getPixel(0, 0), rim = picture->getPixel(w / 2, 1), middle = picture->getPixel(w / 2, h / 2);
  picture->unlock();
  EXPECT_EQ(0, corner.a);
  EXPECT_EQ(255, rim.a);
  EXPECT_NE(rim.toKey(), middle.toKey());
  EXPECT_FLOAT_EQ(1.0f, od->getRoundSign().plate->getAlpha());
}

// No frame shows the round's sign over the board before while it fades:
// the sign comes once that board, its marks with it, is gone.
TEST_F(OddOneOutTest, TheRoundsSignComesOnceTheBoardBeforeIsGone) {
  run("HighlightCorrect right\nSteps 3 2\n");
  wait(1600);
  // What the puzzle shows besides its grid.
  Qel::List<SmartPtr<Sprite>> others = od->getSprites();
  for (int k = 0; k < od->getItemSprites().size(); ++k) {
    others.remove(od->getItemSprites()[k]);
    others.remove(od->getContainerSprites()[k]);
  }
  pick(od->getOddIndex());
  wait(20);
  // The grid before and its marks.
  Qel::List<SmartPtr<Sprite>> before = od->getSprites();
  for (int i = 0; i < others.size(); ++i) before.remove(others[i]);
  EXPECT_GT(before.size(), 2 * od->getItemSprites().size());
  int signFrames = 0;
  for (int ms = 0; ms < 5000 && signFrames < 10; ms += 20) {
    wait(20);
    if (std::string(puzzlesign::shown(od->getRoundSign()).getChars()) != "Round 2 of 2") continue;
    ++signFrames;
    for (int i = 0; i < before.size(); ++i) EXPECT_FALSE(od->hasSprite(before[i])) << "at " << ms << " ms";
  }
  EXPECT_EQ(signFrames, 10);
}

// The picked odd object keeps its own look, always shown, and the last
// board stays on screen under the end, its odd cell marked found.
TEST_F(OddOneOutTest, ThePickedOddObjectKeepsItsLookAndTheLastBoardStays) {
  run("TimeToEnd 2\nSteps 3\n", false);
  wait(1600);
  const int odd = od->getOddIndex();
  SmartPtr<Sprite> object = od->getItemSprites()[odd];
  const std::string look = imageOf(object);
  pick(odd);
  for (int ms = 0; ms < 5000 && od->getEndState() == PuzzleMode::END_NONE; ms += 50) {
    wait(50);
    EXPECT_EQ(look, imageOf(object)) << ms;
    EXPECT_TRUE(object->isVisible()) << ms;
    EXPECT_GE(object->getAlpha(), 0.4f) << ms;
  }
  EXPECT_EQ(PuzzleMode::ID_SOLVED, od->getEndState());
  ASSERT_EQ(od->getItemSprites().size(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(onScreen(od->getItemSprites()[k])) << k;
    EXPECT_FLOAT_EQ(od->getItemSprites()[k]->getAlpha(), 1.0f) << k;
  }
  EXPECT_EQ(imageOf(od->getContainerSprites()[odd]), "boxok");
}

TEST_F(OddOneOutTest, AWrongPickStartsTheRunAgain) {
  run("Steps 3 3\nHighlightIncorrect wrong\n");
  wait(1600);
  pick(od->getOddIndex());
  wait(2300);
  ASSERT_EQ(od->getStepIndex(), 2);
  wait(3200);  // the grid unlocked, its round sign gone
  heard();
  SmartPtr<Sprite> wrongContainer = od->getContainerSprites()[evenCell()];
  const int sprites = od->getSprites().size();
  pick(evenCell());
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no"}));
  EXPECT_EQ(imageOf(wrongContainer), "boxno");
  EXPECT_EQ(od->getSprites().size(), sprites + 1);  // the wrong mark
  EXPECT_EQ(od->getStepIndex(), 0);
  EXPECT_EQ(od->getPendingItems().size(), 2);
  wait(2300);
  EXPECT_EQ(od->getStepIndex(), 1);
  EXPECT_EQ(od->getItemSprites().size(), 3);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(OddOneOutTest, TheReversedFormShowsTheNormalImageInTheOddCell) {
  run("Steps 3 3\nNormalItemIsOdd true\n");
  for (int round = 0; round < 2; ++round) {
    const std::vector<std::string> images = cellImages();
    const std::string normal = od->getPendingItems()[0]->sName == Qel::String(images[od->getOddIndex()].c_str())
                                   ? images[od->getOddIndex()]
                                   : od->getPendingItems()[1]->sName.getChars();
    EXPECT_EQ(images[od->getOddIndex()], normal);
    for (int k = 0; k < 3; ++k)
      if (k != od->getOddIndex()) {
        EXPECT_NE(images[k], normal);
      }
    // Two variants of cup among two cells: each once, from the pool.
    if (normal == "cup") {
      EXPECT_NE(images[(od->getOddIndex() + 1) % 3], images[(od->getOddIndex() + 2) % 3]);
    }
    wait(1600);
    pick(od->getOddIndex());
    wait(2300);
  }
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(OddOneOutTest, TheSelectionMarkDelaysTheJudgementByWholeSeconds) {
  const struct {
    const char* time;
    int judgedAfterMs;
  } cases[] = {{"2", 2500}, {"1.9", 1500}, {"0.9", 0}};
  for (const auto& c : cases) {
    run(std::string("Steps 3\nHighlightSelected mark\nHighlightSelectedTime ") + c.time + "\n");
    wait(1600);
    const int sprites = od->getSprites().size();
    pick(od->getOddIndex());
    EXPECT_EQ(od->getSprites().size(), sprites + 1) << c.time;
    if (c.judgedAfterMs > 0) {
      EXPECT_EQ(od->getPendingItems().size(), 2) << c.time;
      wait(c.judgedAfterMs - 100);
      EXPECT_EQ(od->getPendingItems().size(), 2) << c.time;
      wait(140);
    }
    EXPECT_EQ(od->getPendingItems().size(), 1) << c.time;
  }
}

TEST_F(OddOneOutTest, TheSuffixNamesTheMarkAfterThePickedImage) {
  for (const char* n : {"cup_hl", "pot_hl"}) solid(n, 50, 30, Color(0, 250, 0, 255), true);
  for (const char* n : {"cupa_hl", "cupb_hl", "pota_hl"}) solid(n, 60, 20, Color(0, 250, 0, 255), true);
  run("Steps 3\nHighlightSelected mark\nHighlightSelectedSuffix _HL\nHighlightSelectedTime 1\n");
  wait(1600);
  const auto marks = [&](int w, int h) {
    int n = 0;
    Qel::List<SmartPtr<Sprite>> sprites = od->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (sprites[i]->getLayer() == 12 && sprites[i]->getWidth() == w && sprites[i]->getHeight() == h) ++n;
    return n;
  };
  pick(evenCell());
  EXPECT_EQ(marks(50, 30), 1);
  EXPECT_EQ(marks(60, 20), 0);
  // Judged after 1.5 s: the wrong pick restarts the run.
  wait(1600);
  EXPECT_EQ(od->getStepIndex(), 0);
  wait(2300);
  wait(1600);
  pick(od->getOddIndex());
  EXPECT_EQ(marks(60, 20), 1);
}

TEST_F(OddOneOutTest, ClicksOnTheFrameCountOnlyWithClickOnContainer) {
  run("Steps 3\n");
  wait(1600);
  // 35 pixels right of the centre: inside the box, outside the object.
  click(cellX(od->getOddIndex()) + 35, 100);
  EXPECT_FALSE(od->isInputLocked());
  run("Steps 3\nClickOnContainer true\n");
  wait(1600);
  click(cellX(od->getOddIndex()) + 35, 100);
  EXPECT_EQ(od->getPendingItems().size(), 1);
}

TEST_F(OddOneOutTest, TheWipeEndsItThenItIsSolved) {
  run("Background back1\nBackground back2\nSfxWipe endsfx\nWipeEffect true\nSteps 3\n");
  wait(1600);
  pick(od->getOddIndex());
  heard();
  wait(2300);
  EXPECT_EQ(heard(), std::vector<std::string>{"endsfx"});
  EXPECT_TRUE(target.calls.empty());
  EXPECT_TRUE(onScreen(od->getBackgrounds()[1]));
  wait(2600);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

// A step of fewer cells than the grid leaves no ragged row: four cells of
// a grid of three by two stand two by two in its middle, two cells of a
// row of three in the middle of the row.
TEST_F(OddOneOutTest, AStepOfFewerCellsStandsCentredInEvenRows) {
  const struct {
    const char* grid;
    const char* steps;
    std::vector<Point> cells;
  } cases[] = {
      {"GridRows 2\n", "Steps 4\n", {{150, 100}, {250, 100}, {150, 200}, {250, 200}}},
      {"GridRows 2\n", "Steps 3\n", {{100, 150}, {200, 150}, {300, 150}}},
      {"", "Steps 2\n", {{150, 100}, {250, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    run(std::string(c.grid) + c.steps);
    std::vector<Point> at;
    for (int k = 0; k < od->getItemSprites().size(); ++k) at.push_back(od->getItemSprites()[k]->getPosition());
    EXPECT_EQ(at, c.cells);
  }
}

TEST_F(OddOneOutTest, AStepLargerThanTheGridMakesOnlyTheGridsCells) {
  run("Steps 7\n");
  EXPECT_EQ(od->getItemSprites().size(), 3);
  EXPECT_LT(od->getOddIndex(), 3);
}

TEST_F(OddOneOutTest, ScriptErrorsStopTheRead) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"GridRows\n", "FatalErrorException: bench.txt:18: 'GridRows' needs 1 argument, has 0"},
      {"GridOffset 1\n", "FatalErrorException: bench.txt:18: 'GridOffset' needs 2 arguments, has 1"},
      {"GridRows 0\n",
       "FatalErrorException: OddOneOut : GridRows, GridColumns, GridWidth and GridHeight must be given and positive "
       "(have 0, 3, 100, 100)"},
      {"Item bowl\n", "FatalErrorException: OddOneOut : Item 'bowl' has no Variant"},
      {"Steps 2 2 2\n", "FatalErrorException: OddOneOut : 3 steps need as many items (have 2)"},
      {"Background back1\nWipeEffect true\n", "FatalErrorException: OddOneOut : WipeEffect needs two backgrounds (have 1)"},
      {"HighlightSelectedTime -1\n", "FatalErrorException: bench.txt:18: OddOneOut : negative HighlightSelectedTime -1"},
      {"NormalItemIsOdd true\nSteps 4\n", "FatalErrorException: OddOneOut : step 0 has 4 cells, the grid only 3"},
      {"Steps 0\n", "FatalErrorException: OddOneOut : step 0 has 0 cells"},
      {"GridRows 65536\nGridColumns 65536\n",
       "FatalErrorException: OddOneOut : a grid of 65536 x 65536 cells (1 to 4096 cells)"},
      {"GridWidth 2000000000\n", "FatalErrorException: OddOneOut : GridWidth 2000000000 is out of range"},
      {"HighlightSelectedTime nan\n", "FatalErrorException: bench.txt:18: 'HighlightSelectedTime': 'nan' is not a number"},
      {"HighlightSelectedTime 1e30\n", "FatalErrorException: bench.txt:18: OddOneOut : HighlightSelectedTime 1e+30 is out of range"},
      {"Frobnicate 1\n", "FatalErrorException: bench.txt:18: Unknown command 'Frobnicate'"},
  };
  for (const auto& c : cases) EXPECT_EQ(uitest::failure([&] { run(c.script); }), c.error) << c.script;
}

TEST_F(OddOneOutTest, AVariantBeforeAnyItemIsAnError) {
  addFile("early.txt", "Variant cupa\n");
  Qel::List<Qel::String> args;
  args.add("early.txt");
  PuzzleOddOneOut early(args);
  EXPECT_EQ(uitest::failure([&] {
              PuzzleOddOneOutContext ctx;
              early.readScript("early.txt", &ctx);
            }),
            "FatalErrorException: early.txt:1: OddOneOut : Variant 'cupa' before any Item");
}

}  // namespace
