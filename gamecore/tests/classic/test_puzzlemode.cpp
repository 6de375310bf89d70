/*
 * Checks what a puzzle does on the mode stack: cutting its mode name from its name, scattering
 * sprites, reading script lines and ending. Tests that need a running puzzle call begin() first
 * and then use puzzle, customizer and target. They feed in a callback code or mouse events, let
 * time pass with frame(), and compare target.calls, which holds pairs of code and puzzle address.
 * The end state may change at once while the report waits for the closing sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "puzzles/puzzletestkit.h"

namespace {

using PuzzleModeTest = puzzletest::PuzzleTest;
using puzzletest::TestPuzzle;

TEST_F(PuzzleModeTest, TheModeNameIsThePartBeforeThePercentSign) {
  // The first percent sign cuts the name, so A%B%C gives A. With nothing in front of the sign, the
  // part behind it is taken: %B gives B.
  const struct {
    const char* name;
    const char* mode;
  } cases[] = {{"Sliders", "Sliders"}, {"A%B", "A"}, {"A%B%C", "A"}, {"%B", "B"}, {"", ""}};
  for (const auto& c : cases) {
    TestPuzzle p(c.name);
    EXPECT_EQ(std::string(p.getModeName().getChars()), c.mode) << c.name;
    EXPECT_TRUE(p.getFlags() & GameMode::FLAG_SEE_THROUGH);
    EXPECT_EQ(p.getEndState(), 500);
    EXPECT_EQ(p.getHandler(), static_cast<ScriptReader*>(&p));
  }
}

// Scattered sprites keep clear of each other and of the rectangles given;
// when the random tries run out, a clear place left is still found: here
// the two ends of a strip whose middle is kept clear.
TEST_F(PuzzleModeTest, ScatteredSpritesKeepClearOfEachOtherAndOfTheRectanglesGiven) {
  TestPuzzle p("Scatter");
  Qel::List<Qel::SmartPtr<Sprite>> sprites;
  for (int i = 0; i < 2; ++i) sprites.add(Qel::SmartPtr<Sprite>(new Sprite(app->createImage(100, 100, false), 0, 0, 10)));
  Qel::List<Rect> clear;
  // The strip is 300 wide and the sprites 100, so with 100 to 200 kept clear the left edges can
  // only be 0 and 200.
  clear.add(Rect(100, 0, 200, 100));
  for (int round = 0; round < 20; ++round) {
    p.scatterSpritesClearOf(sprites, Rect(0, 0, 300, 100), 1, clear);
    const Rect a = sprites[0]->getBounds(), b = sprites[1]->getBounds();
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(b.top, 0);
    // Either sprite may land at either end, so the smaller and the larger left edge are compared.
    EXPECT_EQ(std::min(a.left, b.left), 0) << round;
    EXPECT_EQ(std::max(a.left, b.left), 200) << round;
  }
}

// An area with room for the sprites only when they lie side by side: random
// places seldom leave it, yet every deal lays them apart inside the area.
TEST_F(PuzzleModeTest, ScatteredSpritesFindTheRoomThatOnlyAPackingLeaves) {
  // The sprites are 100 by 100, so no spare room is left: 400 by 100 takes a row of four, 200 by
  // 200 two rows of two, and 300 by 200, shifted to (50, 20), two rows of three.
  const struct {
    Rect area;
    int sprites;
  } cases[] = {{Rect(0, 0, 400, 100), 4}, {Rect(0, 0, 200, 200), 4}, {Rect(50, 20, 350, 220), 6}};
  // Static because the lambda given to setSeedSource captures nothing and reads this variable when
  // it is called.
  static uint32_t seed = 0;
  for (const auto& c : cases)
    for (seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(c.area.toString().getChars() + std::string(" seed ") + std::to_string(seed));
      Qel::Random::setSeedSource([] { return seed; });
      TestPuzzle p("Scatter");
      Qel::List<Qel::SmartPtr<Sprite>> sprites;
      for (int i = 0; i < c.sprites; ++i)
        sprites.add(Qel::SmartPtr<Sprite>(new Sprite(app->createImage(100, 100, false), 0, 0, 10)));
      p.scatterSpritesClearOf(sprites, c.area, 200, Qel::List<Rect>());
      Qel::Random::setSeedSource(nullptr);
      for (int i = 0; i < sprites.size(); ++i) {
        const Rect a = sprites[i]->getBounds();
        // A rectangle equals its intersection with the area exactly when it lies wholly inside.
        // The inner loop stops below i, so a pair is compared once.
        EXPECT_EQ(a, a.intersect(c.area)) << i;
        for (int k = 0; k < i; ++k) EXPECT_FALSE(a.intersects(sprites[k]->getBounds())) << i << " " << k;
      }
    }
}

TEST_F(PuzzleModeTest, ButtonsReportThroughThePuzzle) {
  begin();
  const intptr_t self = reinterpret_cast<intptr_t>(puzzle);
  puzzle->onCallback(504, 0);
  puzzle->onCallback(505, 0);
  puzzle->onCallback(502, 0);
  EXPECT_EQ(puzzle->getEndState(), 502);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{504, self}, {505, self}, {502, self}}));
}

TEST_F(PuzzleModeTest, SolveLaterBelowAnotherModeKeepsTheEndState) {
  begin();
  app->pushMode(new GameMode());
  puzzle->onCallback(502, 0);
  // The report goes out although another mode lies on top, but the end state stays at 500, the
  // value a new puzzle has.
  EXPECT_EQ(puzzle->getEndState(), 500);
  EXPECT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].first, 502);
}

TEST_F(PuzzleModeTest, ASolvedPuzzleFinishesAfterItsWinSequence) {
  begin();
  customizer->showHintButton(true);
  puzzle->onCallback(501, 0);
  EXPECT_TRUE(puzzle->isEnded());
  EXPECT_FALSE(customizer->getSolveLaterButton());
  EXPECT_FALSE(customizer->getSkipButton());
  EXPECT_FALSE(customizer->getHintButton());
  // Keys are swallowed once the win sequence runs; the mouse still reaches
  // the customizer.
  EXPECT_TRUE(puzzle->onKeyDown(27, 0));
  EXPECT_FALSE(puzzle->onMouseButtonDown(1, 5, 5));
  EXPECT_TRUE(target.calls.empty());

  // Frames are 0.05 s at most: 2.95 s in, it still runs.
  for (int i = 0; i < 59; ++i) frame(50);
  EXPECT_EQ(puzzle->getState(), GameMode::STATE_ON_STACK);
  EXPECT_TRUE(target.calls.empty());
  // Five more frames at most, up to 3.2 s in all, and the loop stops once the base mode is on top.
  // The exact closing frame is left open.
  for (int i = 0; i < 5 && app->getTopMode() != base; ++i) frame(50);
  EXPECT_EQ(app->getTopMode(), base);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, reinterpret_cast<intptr_t>(puzzle)}}));
}

TEST_F(PuzzleModeTest, ASkippedPuzzleReportsTheSkip) {
  begin("TestPz", 1);
  for (int button : {0, 1, 2}) {
    if (button == 0) platform->pushMouseMove(410, 555);
    if (button == 1) platform->pushMouseButtonDown(1, 410, 555);
    if (button == 2) platform->pushMouseButtonUp(1, 410, 555);
    frame(10);
  }
  EXPECT_EQ(puzzle->getEndState(), 503);
  EXPECT_TRUE(puzzle->isEnded());
  EXPECT_TRUE(target.calls.empty());
  intptr_t self = reinterpret_cast<intptr_t>(puzzle);
  // 70 frames of 0.05 s make 3.5 s, longer than the closing sequence of about 3 s.
  for (int i = 0; i < 70; ++i) frame(50);
  EXPECT_EQ(app->getTopMode(), base);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{503, self}}));
  EXPECT_EQ(customizer->skips, 1);
}

TEST_F(PuzzleModeTest, ScriptLinesReachThePuzzleThroughTheCustomizer) {
  begin();
  customizer->showHintButton(true);
  // Command words count in either letter case. The spelling with one p is still obeyed but leaves
  // a line in the log.
  addFile("pz.txt", "NonSuspendable\nnonskipable\nNONHINTABLE\nSetUIOffset 5 6\n");
  puzzle->readScript("pz.txt", nullptr);
  EXPECT_FALSE(customizer->getSolveLaterButton());
  EXPECT_FALSE(customizer->getSkipButton());
  EXPECT_FALSE(customizer->getHintButton());
  EXPECT_NE(readLog().find("PuzzleMode : please change 'NonSkipable' to 'NonSkippable' in the script"),
            std::string::npos);
  addFile("bad.txt", "Wobble 1\n");
  EXPECT_EQ(uitest::failure([&] { puzzle->readScript("bad.txt", nullptr); }),
            "FatalErrorException: bad.txt:1: Unknown command 'Wobble'");
}

TEST_F(PuzzleModeTest, APuzzleWithoutCustomizerFailsWhenItBegins) {
  TestPuzzle* lone = new TestPuzzle("Lone");
  EXPECT_EQ(uitest::failure([&] { app->pushMode(lone); }), "AssertFailException: Assertion failed : m_pCustomizer");
}

}  // namespace
