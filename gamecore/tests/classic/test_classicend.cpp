// The end of a classic puzzle: end display, win sequence, the skip click,
// the waiting click and an end that runs once, on a puzzle started by type
// name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using classicbench::ClassicTestPuzzle;

// Drives a puzzle through its end and checks what is shown, heard and reported, and when. A test
// starts the puzzle with startWith, sends an end id through onCallback (501 for a win, 503 for a
// skip), then advances frames until the id arrives in target.calls, which is what finished() looks
// at. In between, the bench customizer counts the clicks and win sequences that reach it. Once the
// end is reported, the puzzle has left the mode stack and base is on top again.
class ClassicEndTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("efg", 10, 10, Color(1, 2, 3, 255));
    solid("fue", 10, 10, Color(4, 5, 6, 255));
  }
  // The shared lines come first, so each puzzle has one sprite for the end display, one shown
  // until then and a win sound; the test's own lines follow them.
  PuzzleMode* startWith(const std::string& script) {
    return start(ClassicTestPuzzle::TYPE_NAME, "EndForeground efg\nForegroundUntilEnd fue\nSfxWin win\n" + script);
  }
  bool finished() const { return !target.calls.empty(); }
};

TEST_F(ClassicEndTest, EndDisplayAndFinishFollowTheScriptTimings) {
  const struct {
    const char* script;
    // Milliseconds after the 501 callback. In the second case the puzzle finishes at 1000, before
    // the display is due at 2000, so the display does not come at all.
    int displayMs;  // -1: never shown
    int finishMs;
  } cases[] = {
      {"", 0, 3000},
      {"EndForegroundsTime 2\nTimeToEnd 1\n", -1, 1000},
      {"EndForegroundsTime 0.5\nTimeToEnd 1\n", 500, 1000},
      {"TimeToEnd 0\n", 0, 0},
      {"TimeToEnd -1\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // finished() only asks whether calls is empty, so a report left from the previous case would
    // end the loop below at once.
    target.calls.clear();
    PuzzleMode* p = startWith(c.script);
    ASSERT_NE(p, nullptr);
    // Held by smart pointers so that both sprites outlive their removal from the puzzle.
    Qel::SmartPtr<Sprite> end = p->getEndForegrounds()[0];
    Qel::SmartPtr<Sprite> untilEnd = p->getForegroundsUntilEnd()[0];
    EXPECT_FALSE(p->hasSprite(end));
    EXPECT_TRUE(p->hasSprite(untilEnd));
    p->onCallback(501, 0);
    int shownAt = -1;
    int ms = 0;
    // The sprite is looked for before the frame advances, so a display made inside onCallback
    // counts as 0 ms. The 5000 limit turns an end that does not come into a failed check instead
    // of an endless loop.
    for (; !finished() && ms < 5000; ms += kFrameMs) {
      if (shownAt < 0 && p->hasSprite(end)) {
        shownAt = ms;
        EXPECT_FALSE(p->hasSprite(untilEnd));
      }
      frame(kFrameMs);
    }
    EXPECT_EQ(reported(), std::vector<int>{501});
    if (c.displayMs < 0)
      EXPECT_EQ(shownAt, -1);
    else
      EXPECT_NEAR(shownAt, c.displayMs, 20);
    EXPECT_NEAR(ms, c.finishMs, 20);
    EXPECT_EQ(app->getTopMode(), base);
    EXPECT_EQ(bench->winSequences, 1);
  }
}

TEST_F(ClassicEndTest, EndForegroundsFadeInWhenAsked) {
  PuzzleMode* p = startWith("EndForegroundFadeIn true\nSfxEndForeground ENDSFX\n");
  Qel::SmartPtr<Sprite> end = p->getEndForegrounds()[0];
  p->onCallback(501, 0);
  EXPECT_TRUE(p->hasSprite(end));
  // The fade starts at a quarter, not at zero, and is complete within 1100 ms.
  EXPECT_FLOAT_EQ(end->getAlpha(), 0.25f);
  EXPECT_EQ(heard(), (std::vector<std::string>{"endsfx", "win"}));
  wait(1100);
  EXPECT_FLOAT_EQ(end->getAlpha(), 1.0f);
}

TEST_F(ClassicEndTest, TheWaitingEndDisplayComesWithTheNextRelease) {
  PuzzleMode* p = startWith("EndForegroundWaitClick true\n");
  Qel::SmartPtr<Sprite> end = p->getEndForegrounds()[0];
  p->onCallback(501, 0);
  wait(500);
  EXPECT_FALSE(p->hasSprite(end));
  // The result is already fixed as 501 while the puzzle does not yet count as ended; the two
  // change at different moments in this mode.
  EXPECT_FALSE(p->isEnded());
  EXPECT_EQ(p->getEndState(), 501);
  click(300, 300);
  EXPECT_TRUE(p->hasSprite(end));
  EXPECT_TRUE(p->isEnded());
  // The release still reached the customizer.
  EXPECT_EQ(bench->ups, 1);
  EXPECT_EQ(heard(), std::vector<std::string>{"win"});
}

TEST_F(ClassicEndTest, AClickSkipsTheRestOfTheWinSequenceAfterSkipMin) {
  PuzzleMode* p = startWith("TimeToEndSkipMin 0.5\nTimeToEnd 2\n");
  p->onCallback(501, 0);
  wait(380);
  press(10, 10);  // 0.4 s in
  // Too early to skip, so the press goes on to the customizer. The later press is used up by the
  // skip, which is why downs is still 1 after it.
  EXPECT_EQ(bench->downs, 1);
  EXPECT_FALSE(finished());
  wait(180);
  press(10, 10);  // 0.6 s in
  EXPECT_EQ(bench->downs, 1);
  // The skip may finish the puzzle within the press or on the following frame; both are accepted.
  if (!finished()) frame(kFrameMs);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ClassicEndTest, WithoutSkipMinNoClickSkips) {
  PuzzleMode* p = startWith("TimeToEnd 2\n");
  p->onCallback(501, 0);
  wait(1500);
  press(10, 10);
  frame(kFrameMs);
  EXPECT_FALSE(finished());
  EXPECT_EQ(bench->downs, 1);
}

TEST_F(ClassicEndTest, SkipShowsNoEndDisplayButPlaysTheWinSound) {
  PuzzleMode* p = startWith("TimeToEnd 0.5\n");
  Qel::SmartPtr<Sprite> end = p->getEndForegrounds()[0];
  p->onCallback(503, 0);
  EXPECT_FALSE(p->hasSprite(end));
  EXPECT_TRUE(p->isEnded());
  EXPECT_EQ(heard(), std::vector<std::string>{"win"});
  wait(600);
  EXPECT_EQ(reported(), std::vector<int>{503});
  // The customizer hears the skip when it is reported.
  EXPECT_EQ(customizer->skips, 1);
}

TEST_F(ClassicEndTest, TheEndRunsOnce) {
  // The first end id decides the state. Later ones, whether a win, a skip, 506 or 507, neither
  // change it nor start a second win sequence.
  const struct {
    std::vector<int> ids;
    int state;
  } cases[] = {
      {{501, 501}, 501}, {{501, 503}, 501}, {{503, 501}, 503}, {{501, 507, 506, 507}, 501}, {{503, 503, 506}, 503},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids.size());
    target.calls.clear();
    PuzzleMode* p = startWith("TimeToEnd 0.5\n");
    for (int id : c.ids) p->onCallback(id, 0);
    EXPECT_EQ(p->getEndState(), c.state);
    EXPECT_EQ(bench->winSequences, 1);
    EXPECT_EQ(bench->completionRequests, 1);
    wait(1000);
    EXPECT_EQ(reported(), std::vector<int>{c.state});
    EXPECT_EQ(app->getTopMode(), base);
  }
}

TEST_F(ClassicEndTest, TheEndWaitsForAModeShownOverThePuzzle) {
  PuzzleMode* p = startWith("TimeToEnd 0.5\n");
  p->onCallback(501, 0);
  // A tip over the puzzle: the puzzle plays on below it.
  GameMode* tip = new GameMode();
  tip->setFlags(GameMode::FLAG_ACTIVE | GameMode::FLAG_VISIBLE | GameMode::FLAG_SEE_THROUGH |
                GameMode::FLAG_UPDATE_THROUGH);
  app->pushMode(tip);
  // Twice the time to end: the timer has run out under the tip, but the puzzle holds its report
  // until it is the top mode again. One frame after the tip closes is then enough.
  wait(1000);
  EXPECT_FALSE(finished());
  EXPECT_EQ(app->getTopMode(), tip);
  tip->endMode();
  frame(kFrameMs);
  EXPECT_EQ(reported(), std::vector<int>{501});
  EXPECT_EQ(app->getTopMode(), base);
}

TEST_F(ClassicEndTest, FinishRunsOnce) {
  PuzzleMode* p = startWith("TimeToEnd 0\n");
  p->onCallback(501, 0);
  EXPECT_EQ(app->getTopMode(), base);
  // Not the top mode any more: a second end would raise.
  p->finish();
  p->onCallback(507, 0);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ClassicEndTest, ScatteredSpritesStayInTheAreaWithoutOverlap) {
  PuzzleMode* p = startWith("");
  Qel::List<Qel::SmartPtr<Sprite>> sprites;
  // All four start on the same spot outside the area, so the checks below pass only if
  // scatterSprites has moved them apart.
  for (int i = 0; i < 4; ++i) sprites.add(new Sprite(solid(nullptr, 20, 10, Color(9, 9, 9, 255)), 0, 0, 1));
  p->scatterSprites(sprites, Rect(100, 100, 300, 200), 200);
  for (int i = 0; i < 4; ++i) {
    Rect r = sprites[i]->getBounds();
    EXPECT_GE(r.left, 100);
    EXPECT_LE(r.right, 300);
    EXPECT_GE(r.top, 100);
    EXPECT_LE(r.bottom, 200);
    for (int k = 0; k < i; ++k) EXPECT_FALSE(r.intersects(sprites[k]->getBounds()));
  }
  // Narrower than the sprite: its left edge on the area's left edge.
  Qel::List<Qel::SmartPtr<Sprite>> wide;
  wide.add(new Sprite(solid(nullptr, 50, 10, Color(9, 9, 9, 255)), 7, 7, 1));
  // The area is 20 wide and the sprite 50, so from 40 it runs on to 90, past the right edge.
  p->scatterSprites(wide, Rect(40, 60, 60, 200), 0);
  EXPECT_EQ(wide[0]->getBounds().left, 40);
}

}  // namespace
