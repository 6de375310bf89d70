// Outline started by its type name, on masks made by the test: two looping
// shapes traced, a NonLooping one, leaving the band, an early release, the
// last lap, the brush step, the stroke layers, the cursor and the boundary,
// free painting, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "classic/pz-outline.h"
#include "puzzles/strokefeedback.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

const Color kRed(200, 0, 0, 255), kGreen(0, 200, 0, 255), kBlue(0, 0, 200, 255), kYellow(200, 200, 0, 255);

// The big ring: the band between the squares [20, 180) and [40, 160) of a
// 200 by 200 mask, in four sections: top red, right green, bottom blue,
// left yellow.
Color bigRing(int x, int y) {
  const bool outer = x >= 20 && x < 180 && y >= 20 && y < 180;
  const bool inner = x >= 40 && x < 160 && y >= 40 && y < 160;
  if (!outer || inner) return Color(0, 0, 0, 0);
  if (y < 40) return kRed;
  if (x >= 160) return kGreen;
  if (y >= 160) return kBlue;
  return kYellow;
}

// The small ring inside it: [60, 140) and [80, 120), three sections: top
// red, right green, the rest blue.
Color smallRing(int x, int y) {
  const bool outer = x >= 60 && x < 140 && y >= 60 && y < 140;
  const bool inner = x >= 80 && x < 120 && y >= 80 && y < 120;
  if (!outer || inner) return Color(0, 0, 0, 0);
  if (y < 80) return kRed;
  if (x >= 120) return kGreen;
  return kBlue;
}

using Path = std::vector<std::pair<int, int>>;
// Clockwise around the big ring's band middle from (60, 30), mask space.
const Path kBigLap = {{170, 30}, {170, 170}, {30, 170}, {30, 30}, {60, 30}};
const Path kSmallLap = {{130, 70}, {130, 130}, {70, 130}, {70, 70}, {100, 70}};

const char* kHead = "Offset 100 100\nLine brush\nCursor pointer\nCursorHotSpot 2 3\n"
                    "SfxWrong no\nSfxEndTarget ok\n";

class OutlineTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    picture("bigmask", 200, 200, true, bigRing);
    picture("smallmask", 200, 200, true, smallRing);
    solid("brush", 10, 9, Color(250, 250, 250, 255), true);
    solid("tiny", 2, 8, Color(250, 250, 250, 255), true);
    solid("pointer", 8, 8, Color(0, 0, 0, 255), true);
    solid("art", 200, 200, Color(90, 60, 30, 255), true);
  }
  PuzzleOutline* run(const std::string& script, bool fast = true) {
    ol = start<PuzzleOutline>("Outline", std::string(kHead) + script, fast);
    return ol;
  }
  // Mask space to screen.
  static int sx(int x) { return x + 100; }
  static int sy(int y) { return y + 100; }
  // Moves along the path in steps of at most 8 pixels from (x, y).
  void walk(int x, int y, const Path& path) {
    for (const auto& to : path) {
      while (x != to.first || y != to.second) {
        x += std::max(-8, std::min(8, to.first - x));
        y += std::max(-8, std::min(8, to.second - y));
        move(sx(x), sy(y));
      }
    }
  }
  // Press at (60, 30), a lap of the big ring.
  void traceBig() {
    press(sx(60), sy(30));
    walk(60, 30, kBigLap);
  }
  PuzzleOutline* ol = nullptr;
};

const char* kTwoShapes =
    "Outline art\nOutlineMask bigmask\nSections 4\nOutlineMask smallmask\nSections 3\n"
    "OutlineReveal art\nOutlineReveal art\n";

TEST_F(OutlineTest, TheShapesAndTheCursorAreSetUp) {
  run(kTwoShapes);
  ASSERT_EQ(ol->getOutlines().size(), 2);
  EXPECT_EQ(ol->getOutlines()[0]->pMaskSprite->getLayer(), -1);
  EXPECT_EQ(ol->getOutlines()[0]->pMaskSprite->getPosition(), Point(100, 100));
  EXPECT_EQ(ol->getOutlines()[1]->nSections, 3);
  EXPECT_EQ(ol->getBrushStep(), 3);
  EXPECT_EQ(ol->getRevealSprites().size(), 2);
  EXPECT_FLOAT_EQ(ol->getRevealSprites()[0]->getAlpha(), 0.0f);
  EXPECT_EQ(ol->getRevealSprites()[0]->getLayer(), 20);
  ASSERT_TRUE(ol->getCursorSprite());
  EXPECT_EQ(ol->getCursorSprite()->getLayer(), 10010);
  EXPECT_EQ(ol->getCursorSprite()->getImage()->getInsPoint(), Point(2, 3));
  // No boundary: the custom cursor shows while the mode is on top.
  EXPECT_TRUE(ol->getCursorSprite()->isVisible());
  EXPECT_FALSE(app->isCursorShown());
  move(300, 300);
  EXPECT_EQ(ol->getCursorSprite()->getPosition(), Point(300, 300));
}

TEST_F(OutlineTest, TracingBothLoopingShapesSolvesIt) {
  run(kTwoShapes, false);
  traceBig();
  EXPECT_TRUE(ol->getOutlines()[0]->bDone);
  EXPECT_FALSE(ol->isTracing());
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  const int strokes = ol->getOutlines()[0]->lStrokeSprites.size();
  // About one brush per 3 pixels of the 560-pixel lap.
  EXPECT_GT(strokes, 150);
  // Moves after the completion are ignored until the next press.
  move(sx(70), sy(30));
  EXPECT_EQ(ol->getOutlines()[0]->lStrokeSprites.size(), strokes);
  release(sx(70), sy(30));
  wait(1100);
  EXPECT_FLOAT_EQ(ol->getRevealSprites()[0]->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(ol->getRevealSprites()[1]->getAlpha(), 0.0f);
  EXPECT_FALSE(onScreen(ol->getOutlines()[0]->lStrokeSprites[0]));
  // A press on the done shape is empty space.
  press(sx(60), sy(30));
  EXPECT_FALSE(ol->isTracing());
  release(sx(60), sy(30));
  heard();
  press(sx(100), sy(70));
  walk(100, 70, kSmallLap);
  EXPECT_TRUE(ol->isSolved());
  EXPECT_EQ(ol->getEndState(), 501);
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(OutlineTest, LeavingTheBandOrReleasingEarlyThrowsTheStrokeAway) {
  run(kTwoShapes);
  press(sx(60), sy(30));
  walk(60, 30, {{170, 30}, {170, 100}});
  ASSERT_TRUE(ol->isTracing());
  SmartPtr<Sprite> first = ol->getOutlines()[0]->lStrokeSprites[0];
  EXPECT_EQ(ol->getVisitedColours().size(), 2);
  heard();
  move(sx(100), sy(100));  // the hole in the middle
  EXPECT_FALSE(ol->isTracing());
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  // The stroke turns red, a line says why, and the stroke fades away.
  EXPECT_EQ(strokefeedback::FAIL_TINT, first->getTint());
  EXPECT_EQ(strokefeedback::offLineText(), puzzlesign::shown(ol->getSaid()));
  wait(static_cast<int>(strokefeedback::FAIL_SECONDS * 1000) + 100);
  EXPECT_FALSE(onScreen(first));
  EXPECT_TRUE(ol->getOutlines()[0]->lStrokeSprites.isEmpty());
  EXPECT_EQ(ol->getCurrentOutline(), -1);
  release(sx(100), sy(100));
  EXPECT_TRUE(heard().empty());

  press(sx(60), sy(30));
  walk(60, 30, {{170, 30}, {170, 170}, {30, 170}, {30, 60}});
  release(sx(30), sy(60));
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  EXPECT_EQ(strokefeedback::releasedText(), puzzlesign::shown(ol->getSaid()));
  EXPECT_FALSE(ol->getOutlines()[0]->bDone);
  EXPECT_TRUE(ol->getOutlines()[0]->lStrokeSprites.isEmpty());
  // Still playable.
  traceBig();
  EXPECT_TRUE(ol->getOutlines()[0]->bDone);
}

// A hint lays dots along the first unfinished shape from a start inside
// it into its next section; a stroke from there traces.
TEST_F(OutlineTest, AHintLaysDotsFromAStartOnTheShapeIntoItsNextSection) {
  run(kTwoShapes);
  ASSERT_TRUE(ol->showHint());
  const Qel::List<Point>& walk = ol->getOutlines()[0]->lHintWalk;
  ASSERT_GT(walk.size(), 2);
  Image* mask = ol->getOutlines()[0]->pMaskSprite->getImage().get();
  auto colourAt = [&](const Point& p) { return mask->getCanvasPixel(int(p.x) - 100, int(p.y) - 100); };
  for (int i = 0; i < walk.size(); ++i) ASSERT_EQ(255, colourAt(walk[i]).a) << i;
  EXPECT_NE(colourAt(walk[0]), colourAt(walk.getTail()));
  int dots = 0;
  Qel::List<SmartPtr<Sprite>> sprites = ol->getSprites();
  for (int i = 0; i < sprites.size(); ++i) dots += sprites[i]->getLayer() == PuzzleOutline::HINT_LAYER ? 1 : 0;
  EXPECT_GT(dots, 1);
  wait(4000);
  sprites = ol->getSprites();
  for (int i = 0; i < sprites.size(); ++i) EXPECT_NE(PuzzleOutline::HINT_LAYER, sprites[i]->getLayer());
  press(int(walk[0].x), int(walk[0].y));
  EXPECT_TRUE(ol->isTracing());
}

TEST_F(OutlineTest, OnlyTheLastLapCounts) {
  run(kTwoShapes);
  // Start at (60, 25); a full lap along y 35 passes 10 pixels from it.
  press(sx(60), sy(25));
  walk(60, 25, {{60, 35}, {170, 35}, {170, 170}, {30, 170}, {30, 35}, {45, 35}});
  EXPECT_TRUE(ol->isTracing());
  // Back down the left side and up again, then to the start: the last lap
  // crossed only red and yellow.
  walk(45, 35, {{30, 35}, {30, 100}, {30, 35}, {60, 25}});
  EXPECT_FALSE(ol->getOutlines()[0]->bDone);
  EXPECT_TRUE(ol->isTracing());
  // A further lap that crosses every section completes it.
  walk(60, 25, {{170, 25}, {170, 170}, {30, 170}, {30, 25}, {60, 25}});
  EXPECT_TRUE(ol->getOutlines()[0]->bDone);
}

TEST_F(OutlineTest, ALoopingStrokeMustComeBackToItsStart) {
  run(kTwoShapes);
  press(sx(60), sy(30));
  walk(60, 30, {{170, 30}, {170, 170}, {30, 170}, {30, 30}, {50, 30}});
  EXPECT_FALSE(ol->getOutlines()[0]->bDone);
  move(sx(55), sy(30));  // 5 pixels from the start
  EXPECT_TRUE(ol->getOutlines()[0]->bDone);
}

TEST_F(OutlineTest, ANonLoopingShapeStartsOnItsStartColourAndNeedsNoReturn) {
  // Not fast: with no time to end, the solved puzzle closes and is deleted
  // in the frame that solves it, and the checks below still read it.
  run("NonLooping\nOutlineMask bigmask\nSections 4\nStartColor 200 0 0\n", false);
  // Green is no start colour.
  heard();
  press(sx(170), sy(100));
  EXPECT_FALSE(ol->isTracing());
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  release(sx(170), sy(100));
  heard();
  press(sx(60), sy(30));
  EXPECT_TRUE(ol->isTracing());
  walk(60, 30, {{170, 30}, {170, 170}, {100, 170}});
  EXPECT_FALSE(ol->isSolved());
  walk(100, 170, {{30, 170}, {30, 150}});
  EXPECT_TRUE(ol->isSolved());
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(OutlineTest, ShortMovesAddOneBrushAndLongOnesFillTheGap) {
  run(kTwoShapes);
  press(sx(60), sy(30));
  const SmartPtr<Outline> big = ol->getOutlines()[0];
  EXPECT_EQ(big->lStrokeSprites.size(), 1);
  move(sx(62), sy(30));
  EXPECT_EQ(big->lStrokeSprites.size(), 2);
  EXPECT_EQ(big->lStrokeSprites[1]->getPosition(), Point(162, 130));
  // 30 pixels in one move: 10 brushes from the previous end, the point
  // itself not included.
  move(sx(92), sy(30));
  ASSERT_EQ(big->lStrokeSprites.size(), 12);
  EXPECT_EQ(big->lStrokeSprites[2]->getPosition(), Point(162, 130));
  EXPECT_EQ(big->lStrokeSprites[11]->getPosition(), Point(189, 130));
  EXPECT_EQ(big->lStrokeSprites[11]->getLayer(), 21 + 2);
}

TEST_F(OutlineTest, TheStrokeLayerWrapsAt10010) {
  run(kTwoShapes);
  press(sx(60), sy(30));
  ol->setStrokeLayer(10008);
  move(sx(62), sy(30));
  EXPECT_EQ(ol->getOutlines()[0]->lStrokeSprites.getTail()->getLayer(), 10009 + 21);
  move(sx(64), sy(30));
  EXPECT_EQ(ol->getOutlines()[0]->lStrokeSprites.getTail()->getLayer(), 21);
}

TEST_F(OutlineTest, TheBoundaryLimitsPressesAndTheCursor) {
  run(std::string(kTwoShapes) + "Boundary 0 0 100 300\n");
  EXPECT_EQ(ol->getBoundary(), Rect(100, 100, 200, 400));
  move(sx(150), sy(30));
  EXPECT_FALSE(ol->getCursorSprite()->isVisible());
  EXPECT_TRUE(app->isCursorShown());
  press(sx(150), sy(30));  // on the band, outside the boundary
  EXPECT_FALSE(ol->isTracing());
  release(sx(150), sy(30));
  move(sx(60), sy(30));
  EXPECT_TRUE(ol->getCursorSprite()->isVisible());
  EXPECT_FALSE(app->isCursorShown());
  press(sx(60), sy(30));
  EXPECT_TRUE(ol->isTracing());
}

TEST_F(OutlineTest, FreePaintingLeavesFadingDabs) {
  run(std::string(kTwoShapes) + "FreePainting true\n");
  const int sprites = ol->getSprites().size();
  press(50, 50);
  EXPECT_EQ(ol->getSprites().size(), sprites + 1);
  // The first move starts the trail where it is; the next fills 30 pixels.
  move(50, 50);
  EXPECT_EQ(ol->getSprites().size(), sprites + 2);
  move(80, 50);
  EXPECT_EQ(ol->getSprites().size(), sprites + 12);
  heard();
  release(80, 50);
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  wait(1100);
  EXPECT_EQ(ol->getSprites().size(), sprites);
  // Without the button held a move paints nothing.
  move(90, 60);
  EXPECT_EQ(ol->getSprites().size(), sprites);
}

TEST_F(OutlineTest, LosingTheTopThrowsTheStrokeAwayAndShowsTheSystemCursor) {
  run(kTwoShapes);
  press(sx(60), sy(30));
  move(sx(70), sy(30));
  ol->onLosingTop(nullptr);
  EXPECT_FALSE(ol->isTracing());
  EXPECT_TRUE(ol->getOutlines()[0]->lStrokeSprites.isEmpty());
  EXPECT_TRUE(app->isCursorShown());
  EXPECT_FALSE(ol->getCursorSprite()->isVisible());
}

TEST_F(OutlineTest, TheOlderSoundKeywordsWarn) {
  run(std::string(kTwoShapes) + "MoveSound OK\nFailSound win\nWinSound endsfx\n");
  EXPECT_EQ(std::string(ol->getSfxOutline()->getName().getChars()), "ok");
  EXPECT_EQ(std::string(ol->getSfxWrong()->getName().getChars()), "win");
  EXPECT_EQ(std::string(ol->getSfxWin()->getName().getChars()), "endsfx");
  const std::string log = readLog();
  for (const char* w : {"PuzzleMode : please change 'MoveSound' to 'SfxOutline' in the script",
                        "PuzzleMode : please change 'FailSound' to 'SfxWrong' in the script",
                        "PuzzleMode : please change 'WinSound' to 'SfxWin' in the script"})
    EXPECT_NE(log.find(w), std::string::npos) << w;
}

TEST_F(OutlineTest, ScriptErrorsStopTheRead) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"OutlineMask\n", "FatalErrorException: bench.txt:8: 'OutlineMask' needs 1 argument, has 0"},
      {"StartColor 1 2\n", "FatalErrorException: bench.txt:8: 'StartColor' needs 3 arguments, has 2"},
      {"Boundary 1 2 3\n", "FatalErrorException: bench.txt:8: 'Boundary' needs 4 arguments, has 3"},
      {"Sections 3\n", "FatalErrorException: bench.txt:8: 'Sections' must come after an 'OutlineMask'"},
      {"OutlineMask bigmask\nSections 2\n",
       "FatalErrorException: Outline : shape 0 has 2 sections (at least 3 needed)"},
      {"OutlineMask bigmask\n", "FatalErrorException: Outline : shape 0 has 0 sections (at least 3 needed)"},
      {"OutlineMask bigmask\nSections 4\nOutlineMask smallmask\nSections 3\nOutlineReveal art\n",
       "FatalErrorException: Outline : 2 shapes need as many OutlineReveal lines (have 1)"},
      {"OutlineMask bigmask\nSections 4\nLine tiny\n",
       "FatalErrorException: Outline : the Line image 'tiny' is 2 pixels across (at least 3 needed)"},
  };
  for (const auto& c : cases) EXPECT_EQ(uitest::failure([&] { run(c.script); }), c.error) << c.script;
}

}  // namespace
