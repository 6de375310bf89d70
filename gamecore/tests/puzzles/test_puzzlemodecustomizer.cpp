#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/puzzlemode.h"
#include "graphics/sprite.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "ui/uitestkit.h"

namespace {

// Records the callbacks that reach the game.
class RecordingTarget : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t value) override { calls.push_back({id, value}); }
  std::vector<std::pair<int, intptr_t>> calls;
};

class TestPuzzle : public PuzzleMode {
 public:
  explicit TestPuzzle(const char* name) : PuzzleMode(name) {}
};

// A customizer with a skip count of the test's choice that counts its skips.
class CountingCustomizer : public PuzzleModeCustomizer {
 public:
  using PuzzleModeCustomizer::PuzzleModeCustomizer;
  int getSkipValue() override { return skipValue; }
  void onSkip() override { ++skips; }
  int skipValue = 0;
  int skips = 0;
};

class CustomizerTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const char* names[4] = {"st_n", "st_p", "st_h", "st_d"};
    for (int s = 0; s < 4; ++s) solid(names[s], 60, 20, Color(10 * s, 0, 0, 255));
    app->setTheme(loadTheme("buttonimage normal st_n\nbuttonimage pushed st_p\nbuttonimage highlight st_h\n"
                            "buttonimage disabled st_d\n"));
    // The table's keys are upper case.
    app->getStringTable().set("PZSKIP", "Skip %d (100%)");
    app->getStringTable().set("PZSOLVELATER", "Later");
    app->getStringTable().set("PZHINT", "Hint");
    app->getStringTable().set("TESTPZ_TIP", "Match the pairs");
    below = new GameMode();
    app->pushMode(below);
  }

  // A puzzle with its customizer, pushed.
  void begin(const char* name = "TestPz%3", int skipValue = 0) {
    puzzle = new TestPuzzle(name);
    customizer = std::make_unique<CountingCustomizer>(&target, puzzle);
    customizer->skipValue = skipValue;
    puzzle->setCustomizer(customizer.get());
    app->pushMode(puzzle);
  }

  static Point at(const Qel::SmartPtr<Button>& b) { return b->getPosition(); }

  RecordingTarget target;
  GameMode* below = nullptr;
  TestPuzzle* puzzle = nullptr;
  std::unique_ptr<CountingCustomizer> customizer;
};

TEST_F(CustomizerTest, BeginShowsTheButtonsInTheirPlacesOverTheDimmer) {
  begin();
  EXPECT_EQ(std::string(puzzle->getModeName().getChars()), "TestPz");
  EXPECT_TRUE(puzzle->getFlags() & GameMode::FLAG_SEE_THROUGH);
  Qel::SmartPtr<Button> later = customizer->getSolveLaterButton();
  Qel::SmartPtr<Button> skip = customizer->getSkipButton();
  ASSERT_TRUE(later && skip);
  EXPECT_FALSE(customizer->getHintButton());
  ASSERT_GT(later->getWidth(), 0);
  EXPECT_FLOAT_EQ(at(later).x, 450.0f + later->getWidth());
  EXPECT_FLOAT_EQ(at(later).y, 550.0f);
  EXPECT_FLOAT_EQ(at(skip).x, 400.0f);
  EXPECT_FLOAT_EQ(at(skip).y, 550.0f);
  EXPECT_EQ(std::string(later->getText().getChars()), "Later");
  EXPECT_EQ(later->getCallbackId(), 502);
  EXPECT_EQ(skip->getCallbackId(), 503);
  EXPECT_TRUE(puzzle->hasControl(later));
  EXPECT_TRUE(puzzle->hasSprite(skip));  // disabled: no control

  customizer->showHintButton(true);
  Qel::SmartPtr<Button> hint = customizer->getHintButton();
  ASSERT_TRUE(hint);
  EXPECT_FLOAT_EQ(at(hint).x, 350.0f - hint->getWidth());
  EXPECT_FLOAT_EQ(at(hint).y, 550.0f);
  EXPECT_EQ(hint->getCallbackId(), 504);
  for (const Qel::SmartPtr<Button>& b : {later, skip, hint}) EXPECT_EQ(b->getLayer(), 10072);

  // The dimmer: a blank tenth of the screen scaled up, half opaque, below all.
  Qel::SmartPtr<Sprite> dimmer;
  Qel::List<Qel::SmartPtr<Sprite>> sprites = puzzle->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* s = sprites[i].get();
    if (s != later.get() && s != skip.get() && s != hint.get()) dimmer = sprites[i];
  }
  ASSERT_TRUE(dimmer);
  EXPECT_EQ(dimmer->getLayer(), 0);
  EXPECT_EQ(dimmer->getImage()->getWidth(), 1024 / 10 + 1);
  EXPECT_EQ(dimmer->getImage()->getHeight(), 768 / 10 + 1);
  EXPECT_FLOAT_EQ(dimmer->getScaleX(), 10.0f);
  EXPECT_FLOAT_EQ(dimmer->getAlpha(), 0.5f);
}

TEST_F(CustomizerTest, TheSkipButtonCarriesItsCount) {
  begin();
  Qel::SmartPtr<Button> skip = customizer->getSkipButton();
  EXPECT_EQ(std::string(skip->getText().getChars()), "Skip 0 (100%)");
  EXPECT_FALSE(skip->isEnabled());
  customizer->setSkipEnabled(true);
  EXPECT_TRUE(skip->isEnabled());
  EXPECT_TRUE(puzzle->hasControl(skip));
  customizer->showSkipButton(false);
  customizer->setSkipEnabled(true);  // no button: nothing

  customizer->skipValue = 2;
  customizer->showSkipButton(true);
  EXPECT_EQ(std::string(customizer->getSkipButton()->getText().getChars()), "Skip 2 (100%)");
  EXPECT_TRUE(customizer->getSkipButton()->isEnabled());
  customizer->showSkipButton(false);
  customizer->skipValue = -4;
  customizer->showSkipButton(true);
  EXPECT_EQ(std::string(customizer->getSkipButton()->getText().getChars()), "Skip 0 (100%)");

  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%d left", "7 left"}, {"%d%%", "7%%"},    {"%s %d", "%s 7"}, {"%d and %d", "7 and %d"},
      {"none", "none"},      {"end %", "end %"}, {"%n%d", "%n7"},   {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(PuzzleModeCustomizer::formatSkipText(c.format, 7).getChars()), c.expected) << c.format;
}

TEST_F(CustomizerTest, ShowingTwiceKeepsTheButtonAndHidingDropsIt) {
  begin();
  Qel::SmartPtr<Button> later = customizer->getSolveLaterButton();
  later->setPositionInts(10, 20);
  customizer->showSolveLaterButton(true);
  EXPECT_EQ(customizer->getSolveLaterButton().get(), later.get());
  EXPECT_FLOAT_EQ(at(later).x, 10.0f);

  customizer->showSolveLaterButton(false);
  EXPECT_FALSE(customizer->getSolveLaterButton());
  EXPECT_FALSE(puzzle->hasSprite(later));
  customizer->showSolveLaterButton(false);  // hidden already: nothing
  customizer->showSolveLaterButton(true);
  Qel::SmartPtr<Button> again = customizer->getSolveLaterButton();
  EXPECT_NE(again.get(), later.get());
  EXPECT_FLOAT_EQ(at(again).x, 450.0f + again->getWidth());
  EXPECT_TRUE(puzzle->hasControl(again));
}

TEST_F(CustomizerTest, APuzzleWithoutTipStillGetsTheDimmer) {
  begin("NoTip");
  // The buttons and the dimmer, nothing else (no tip dialog either).
  EXPECT_EQ(puzzle->getSprites().size(), 3);
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(puzzle));
}

TEST_F(CustomizerTest, FiveWrongClicksWithinTheIntervalStartThePenalty) {
  begin();
  const struct {
    const char* name;
    std::vector<int> steps;  // ms before each click
    bool penalty;
    int kept;
  } cases[] = {
      {"4999 ms", {0, 1000, 1000, 1000, 1999}, true, 0},
      {"5000 ms", {0, 1000, 1000, 1000, 2000}, false, 5},
      {"sixth click within", {0, 1000, 1000, 1000, 2000, 999}, true, 0},
      {"sixth click outside", {0, 1000, 1000, 1000, 2000, 1000}, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    customizer->clearClickTimes();
    bool last = false;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      platform->advanceTicks(static_cast<unsigned int>(c.steps[i]));
      last = customizer->addClickTime();
      if (i + 1 < c.steps.size()) {
        EXPECT_FALSE(last) << i;
      }
    }
    EXPECT_EQ(last, c.penalty);
    EXPECT_EQ(customizer->getClickTimes().size(), c.kept);
  }
  EXPECT_FALSE(customizer->isClickBlocked());
}

TEST_F(CustomizerTest, EscapeIsHandled) {
  begin();
  EXPECT_FALSE(puzzle->onKeyDown(13, 0));
  EXPECT_FALSE(puzzle->onKeyUp(27, 0));
  EXPECT_TRUE(puzzle->onKeyDown(27, 0));
}

TEST_F(CustomizerTest, CallbacksReachTheTargetWithThePuzzle) {
  begin();
  const intptr_t self = reinterpret_cast<intptr_t>(puzzle);
  for (int id : {501, 502, 504, 505, 506, 503, 50000, 42, 1000}) customizer->onCallback(id, 77);
  std::vector<std::pair<int, intptr_t>> expected = {{501, self}, {502, self}, {504, self}, {505, self},
                                                    {506, self}, {503, self}, {50000, 0}};
  EXPECT_EQ(target.calls, expected);
  EXPECT_EQ(customizer->skips, 1);

  // The menu's save and exit ends the puzzle first.
  target.calls.clear();
  customizer->onCallback(50003, 5);
  EXPECT_EQ(puzzle->getState(), GameMode::STATE_ENDED);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{50003, 0}}));
}

TEST_F(CustomizerTest, ButtonsReportThroughThePuzzle) {
  begin();
  const intptr_t self = reinterpret_cast<intptr_t>(puzzle);
  puzzle->onCallback(504, 0);
  puzzle->onCallback(505, 0);
  puzzle->onCallback(502, 0);
  EXPECT_EQ(puzzle->getEndState(), 502);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{504, self}, {505, self}, {502, self}}));
}

TEST_F(CustomizerTest, SolveLaterBelowAnotherModeKeepsTheEndState) {
  begin();
  app->pushMode(new GameMode());
  puzzle->onCallback(502, 0);
  EXPECT_EQ(puzzle->getEndState(), 500);
  EXPECT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].first, 502);
}

TEST_F(CustomizerTest, ASolvedPuzzleFinishesAfterItsWinSequence) {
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
  for (int i = 0; i < 5 && app->getTopMode() != below; ++i) frame(50);
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, reinterpret_cast<intptr_t>(puzzle)}}));
}

TEST_F(CustomizerTest, ASkippedPuzzleReportsTheSkip) {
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
  for (int i = 0; i < 70; ++i) frame(50);
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{503, self}}));
  EXPECT_EQ(customizer->skips, 1);
}

TEST_F(CustomizerTest, ScriptLinesReachThePuzzleThroughTheCustomizer) {
  begin();
  customizer->showHintButton(true);
  addFile("pz.txt", "NonSuspendable\nnonskipable\nNONHINTABLE\nSetUIOffset 5 6\n");
  puzzle->readScript("pz.txt", nullptr);
  EXPECT_FALSE(customizer->getSolveLaterButton());
  EXPECT_FALSE(customizer->getSkipButton());
  EXPECT_FALSE(customizer->getHintButton());
  EXPECT_NE(readLog().find("PuzzleMode : please change 'NonSkipable' to 'NonSkippable' in the script"),
            std::string::npos);
  addFile("bad.txt", "Wobble 1\n");
  EXPECT_EQ(uitest::failure([&] { puzzle->readScript("bad.txt", nullptr); }),
            "FatalErrorException: Unknown command 'Wobble'");
}

TEST_F(CustomizerTest, APuzzleWithoutCustomizerFailsWhenItBegins) {
  TestPuzzle* lone = new TestPuzzle("Lone");
  EXPECT_EQ(uitest::failure([&] { app->pushMode(lone); }), "AssertFailException: Assertion failed : m_pCustomizer");
}

}  // namespace
