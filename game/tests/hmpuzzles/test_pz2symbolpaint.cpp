/*
 * Plays small symbol-painting puzzles with synthetic presses, moves and releases and checks what
 * the module does with each stroke. Script texts are put together from outlines and symbols,
 * opened through the fixture's start(), and judged by the sound log, the dots laid, the puzzle's
 * state and the opacity of the pictures. Symbols are painted in their listed order, and the symbol
 * index moves on when one is finished. Time passes only where a test runs it, so the fades and
 * waits are checked at chosen moments.
 */
#include <gtest/gtest.h>

#include "anim/appearancecontrollers.h"
#include "hmpuzzles/pz2-outline.h"
#include "hmpuzzles/pz2-symbolpaint.h"
#include "tracetestkit.h"

namespace {

using namespace tracetest;

std::string symbol(const std::string& outlines, const std::string& line = "brush") {
  return "{ line = " + line + ", outlines = [\n" + outlines + " ] }\n";
}

// The extra text goes in front of the closing brace, so it has to begin with a comma: path("left",
// 1, kRed) gives "{ mask = left, sections = 1, startColors = [[200, 0, 0]] }".
std::string path(const std::string& mask, int sections, const std::string& more = "") {
  return "{ mask = " + mask + ", sections = " + std::to_string(sections) + more + " }\n";
}

// Belongs among the puzzle's keys, not an outline's. Outlines are then open: a press needs a start
// colour to count, and with one section a short move finishes the outline.
const std::string kOpen = "looping = false";
const std::string kRed = ", startColors = [[200, 0, 0]]";

class SymbolPaintTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    // The left mask covers x 10 to 49 and the right one 50 to 89, each in a single colour, so a
    // press at 20 or at 70 meets just one of them.
    image("left", 100, 100, [](int x, int y) { return x >= 10 && x < 50 && y >= 10 && y < 90 ? kA : kClear; });
    image("right", 100, 100, [](int x, int y) { return x >= 50 && x < 90 && y >= 10 && y < 90 ? kB : kClear; });
    // A, a clear gap from 40 to 60, then B.
    image("gap", 100, 100, [](int x, int y) {
      if (y < 10 || y >= 90 || x < 10 || x >= 90 || (x >= 40 && x < 60)) return kClear;
      return x < 40 ? kA : kB;
    });
  }
  PzSymbolPaint* start(const std::string& symbols, const std::string& keys = "") {
    return module = play<PzSymbolPaint>(tree(keys, "sequence", symbols));
  }
  SmartPtr<SymbolPaintPath> pathOf(int s, int i) { return module->getSymbols()[s]->getPaths()[i]; }
  PzSymbolPaint* module = nullptr;
};

TEST_F(SymbolPaintTest, ReadsSymbolsWithTheirBrushesGuidesAndSolvedPictures) {
  image("brush2", 13, 20, [](int, int) { return Color(255, 255, 255, 255); });
  start(symbol(path("quad", 4, ", symbol = guide, solved = solved") + path("halves", 2)) +
            symbol(path("left", 1, kRed), "brush2"),
        "cursorOffset = [2, 2]\n boundary = [1, 2, 3, 4]");
  List<SmartPtr<PzSymbolPaintPathState>> symbols = module->getSymbols();
  ASSERT_EQ(2, symbols.size());
  EXPECT_EQ(3, symbols[0]->getLineStep());
  EXPECT_EQ(4, symbols[1]->getLineStep());
  // The insertion point is the middle in whole pixels: 13 / 2 = 6 and 20 / 2 = 10.
  EXPECT_EQ(Point(6, 10), app->getImage("brush2")->getInsPoint());
  // The last two numbers are the right and bottom edges, offset like the first two; taken as width
  // and height they would give OX + 4 and OY + 6.
  EXPECT_EQ(Rect(OX + 1, OY + 2, OX + 3, OY + 4), module->getBoundary());
  EXPECT_EQ(10010, module->getCursor()->getLayer());
  EXPECT_FALSE(module->getCursor()->isVisible());

  SmartPtr<SymbolPaintPath> p = pathOf(0, 0);
  EXPECT_EQ(0, p->m_pMask->getLayer());
  // The mask is in place for the colour tests but must not be seen.
  EXPECT_EQ(0.0f, p->m_pMask->getAlpha());
  ASSERT_TRUE(p->m_pSymbol);
  ASSERT_TRUE(p->m_pSolved);
  EXPECT_EQ(0.0f, p->m_pSolved->getAlpha());
  EXPECT_TRUE(pathOf(0, 1)->m_lStartColors.isEmpty());
  EXPECT_FALSE(pathOf(0, 1)->m_pSymbol);
  ASSERT_EQ(1, pathOf(1, 0)->m_lStartColors.size());
  EXPECT_EQ(kA, pathOf(1, 0)->m_lStartColors[0]);

  SmartPtr<ISpriteContainer> group1 = puzzle->getRootGroup()->getElements()[1];
  SpriteGroup* group = static_cast<SpriteGroup*>(static_cast<SpriteGroup*>(group1.get())->getElements()[0].get());
  EXPECT_EQ(String("SymbolGroup"), group->getName());
  EXPECT_EQ(2, group->getElements().size());
  // The groups lay the pictures out below the dots.
  EXPECT_LT(p->m_pSymbol->getLayer(), 121);
}

TEST_F(SymbolPaintTest, ScriptErrorsNameTheKey) {
  struct Case {
    // The indices in the expected errors count from 0, so a fault in the second symbol is reported
    // at sequence[1].
    std::string keys, list, error;
  } cases[] = {
      {"", "", "'/puzzle/sequence' must be an array that is not empty"},
      {"", "{ line = brush }", "'/puzzle/sequence[0]/outlines' must be an array that is not empty"},
      {"", symbol(path("quad", 1)) + "{ line = brush, outlines = [] }",
       "'/puzzle/sequence[1]/outlines' must be an array that is not empty"},
      {"", symbol(path("quad", 1), "nobrush"), "no image 'nobrush' for '/puzzle/sequence[0]/line'"},
      {"", symbol(path("quad", 1) + path("nomask", 1)),
       "no image 'nomask' for '/puzzle/sequence[0]/outlines[1]/mask'"},
      {"", symbol(path("quad", 0)), "'/puzzle/sequence[0]/outlines[0]/sections' must be at least 1"},
      {"", symbol(path("quad", 1, ", startColors = 3")),
       "'/puzzle/sequence[0]/outlines[0]/startColors' must be an array"},
  };
  for (const Case& c : cases)
    EXPECT_EQ("FatalErrorException: Puzzle script: " + c.error,
              parseFailure<PzSymbolPaint>(tree(c.keys, "sequence", c.list)))
        << c.error;
  std::string noCursor = "puzzle = { cursor = gone\n sequence = [ " + symbol(path("quad", 1)) + " ] }\n";
  EXPECT_EQ("FatalErrorException: Puzzle script: no image 'gone' for '/puzzle/cursor'",
            parseFailure<PzSymbolPaint>(noCursor));
}

TEST_F(SymbolPaintTest, TheGuideFadesInAndRestsAtHalfOpacity) {
  start(symbol(path("quad", 4, ", symbol = guide")));
  SmartPtr<Sprite> guide = pathOf(0, 0)->m_pSymbol;
  // The checks fit a rise to full opacity in 0.5 s, a hold until 1.5 s and a fall to half by 2.0
  // s: 0.5 at 0.25 s, 0.75 at 1.75 s.
  run(250);
  EXPECT_NEAR(0.5f, guide->getAlpha(), 0.06f);
  run(300);
  EXPECT_EQ(1.0f, guide->getAlpha());
  run(900);  // 1.45 s
  EXPECT_EQ(1.0f, guide->getAlpha());
  run(300);  // 1.75 s
  EXPECT_NEAR(0.75f, guide->getAlpha(), 0.06f);
  run(1000);
  EXPECT_EQ(0.5f, guide->getAlpha());
}

TEST_F(SymbolPaintTest, TheMidpointIsCheckedBeforeThePointer) {
  start(symbol(path("gap", 2)));
  press(35, 50);
  // From 35 to 65 the midpoint is 50, inside the clear gap, so the stroke fails although both ends
  // lie on the mask.
  move(65, 50);  // the pointer is on B, the midpoint in the gap
  EXPECT_EQ((Log{"outline", "wrong", "outline stop"}), log);
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  EXPECT_EQ(strokefeedback::offLineText(), puzzlesign::shown(module->getSaid()));
  expectFailedDotsGo(121);
  // A move whose midpoint lies on the mask lays the midpoint's dots first.
  press(20, 50);
  move(30, 50);
  List<SmartPtr<Sprite>> dots = pathOf(0, 0)->m_lDots;
  // The press dot, two towards the midpoint (25), two more towards the pointer.
  ASSERT_EQ(5, dots.size());
  // The dots are 3 pixels apart and each leg begins on the last dot laid: the press at 20, then 20
  // and 23 towards the midpoint, then 23 and 26 towards the pointer.
  const float xs[] = {20, 20, 23, 23, 26};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Point(OX + xs[i], OY + 50), dots[i]->getPosition()) << i;
}

TEST_F(SymbolPaintTest, WithoutASolvedPictureTheNextSymbolFollowsAtOnce) {
  start(symbol(path("left", 1, kRed + ", symbol = guide")) + symbol(path("right", 1, ", symbol = guide")), kOpen);
  // Lets the guide finish its fade-in and come to rest at half opacity before the stroke starts
  // its fade-out.
  run(2100);
  press(20, 50);
  move(22, 50);
  EXPECT_EQ(1, module->getSymbolIndex());
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  EXPECT_EQ((Log{"outline", "outline stop", "endtarget"}), log);
  // The traced guide fades out; the next one fades in.
  run(500);
  EXPECT_EQ(0.0f, pathOf(0, 0)->m_pSymbol->getAlpha());
  EXPECT_EQ(1.0f, pathOf(1, 0)->m_pSymbol->getAlpha());
  // Its dots stay.
  EXPECT_EQ(2, dotCount(121));
}

TEST_F(SymbolPaintTest, WithASolvedPictureInputWaitsHalfASecondThenTheNextSymbolFollows) {
  start(symbol(path("left", 1, kRed + ", solved = solved")) + symbol(path("right", 1, kRed)), kOpen);
  press(20, 50);
  move(22, 50);
  log.clear();
  EXPECT_EQ(0, module->getSymbolIndex());
  EXPECT_TRUE(module->getSymbols()[0]->isTraced());
  // Half of the waiting time: the outline is traced, but the next symbol isn't current yet, so the
  // move and release that follow must leave no sound and no dot.
  run(250);
  move(25, 50);
  release(25, 50);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(2, dotCount(121));
  EXPECT_EQ(0, module->getSymbolIndex());
  run(300);
  EXPECT_EQ(1, module->getSymbolIndex());
  // The painting sound ran out on its idle timer meanwhile.
  EXPECT_EQ((Log{"outline stop", "endtarget"}), log);
  EXPECT_EQ(1.0f, pathOf(0, 0)->m_pSolved->getAlpha());
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  // The dots go when the solved picture has taken their place; without such a picture they stay.
  EXPECT_EQ(0, dotCount(121));
}

TEST_F(SymbolPaintTest, AnotherSymbolsMaskIsNoHit) {
  start(symbol(path("left", 1, kRed)) + symbol(path("right", 1, kRed)), kOpen);
  // The point is on the second symbol's mask while the first is current. It counts as a press
  // beside the outline, which is silent, and not as a failed stroke.
  press(70, 50);
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  EXPECT_EQ(0, dotCount(0));
  EXPECT_TRUE(log.empty());
}

TEST_F(SymbolPaintTest, AFailedStrokeMakesTheGuideBlink) {
  start(symbol(path("quad", 4, ", symbol = guide")));
  SmartPtr<Sprite> guide = pathOf(0, 0)->m_pSymbol;
  run(2100);
  // Released without a move, so only one of the four sections is touched and the painting sound
  // never starts.
  press(30, 30);
  release(30, 30);
  EXPECT_EQ((Log{"wrong"}), log);
  ASSERT_EQ(1, guide->getControllerCount());
  float lo = 1.0f, hi = 0.0f;
  // 34 steps of 50 ms make 1.7 s, just short of the blink's end. The extremes are collected
  // because the test doesn't depend on when the blink reaches them.
  for (int t = 0; t < 34; ++t) {
    run(50);
    lo = std::min(lo, guide->getAlpha());
    hi = std::max(hi, guide->getAlpha());
  }
  EXPECT_NEAR(0.5f, lo, 0.05f);
  EXPECT_NEAR(1.0f, hi, 0.05f);
  EXPECT_EQ(1, guide->getControllerCount());
  run(200);  // 1.9 s: the blink's 1.75 s are over
  EXPECT_EQ(0, guide->getControllerCount());
}

TEST_F(SymbolPaintTest, AnOpenOutlineWithoutStartColorsFailsAtThePress) {
  start(symbol(path("left", 1)), kOpen);
  // The point is on the mask, but an open outline without start colours has no place where a
  // stroke may begin, so the press itself fails with the wrong-start text.
  press(20, 50);
  EXPECT_EQ((Log{"wrong"}), log);
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  EXPECT_EQ(strokefeedback::wrongStartText(), puzzlesign::shown(module->getSaid()));
  expectFailedDotsGo(121);
}

TEST_F(SymbolPaintTest, TheLastSymbolEndsThePlayPhaseAndLaterInputDoesNothing) {
  start(symbol(path("left", 1, kRed)) + symbol(path("right", 1, ", startColors = [[0, 200, 0]]")),
        kOpen + "\n freePainting = true");
  press(20, 50);
  move(22, 50);
  press(70, 50);
  move(72, 50);
  EXPECT_TRUE(module->allSymbolsDone());
  // After the last symbol the index is one past the end of the list and no longer names a symbol.
  EXPECT_EQ(2, module->getSymbolIndex());
  log.clear();
  // Counted here rather than given as a number, since only the lack of change matters.
  int dots = dotCount(121);
  move(74, 50);
  release(74, 50);
  press(5, 5);
  move(8, 5);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(dots, dotCount(121));
  frame(10);
  EXPECT_GT(puzzle->getPhaseIndex(), 2);
}

TEST_F(SymbolPaintTest, TheSectionTestCountsTheWholeStrokeNotOnlyItsLastLap) {
  // A, B, back to A, D, back to A: the last lap holds only A and D.
  const std::vector<std::pair<int, int>> stroke = {{30, 30}, {70, 30}, {30, 30}, {30, 70}, {30, 33}};
  start(symbol(path("quad", 3)) + symbol(path("quad", 3)));
  press(30, 30);
  // The stroke visits A, B, A, D, A. Over its whole length that is three different sections, as
  // many as the symbol asks for.
  drag(stroke);
  EXPECT_EQ(1, module->getSymbolIndex());

  renew();
  PzOutline* outline = play<PzOutline>(
      tree("line = brush", "outlines", "{ mask = quad, sections = 3, startColors = [] }\n"));
  press(30, 30);
  // The outline puzzle judges the same stroke by its last lap, A, D, A: two sections of three, so
  // the path isn't done and the stroke stays open.
  drag(stroke);
  EXPECT_FALSE(outline->getPaths()[0]->m_bDone);
  EXPECT_EQ(outline->getPathState(), puzzle->getCurrentState());
}

}  // namespace
