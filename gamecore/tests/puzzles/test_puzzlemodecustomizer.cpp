/*
 * Exercises the mode customizer that a puzzle carries: its buttons, dimmer, tip, click counting
 * and Escape menu. begin() puts up the puzzle under test; the fixture then holds the puzzle, its
 * customizer and a target that records callbacks as pairs of id and argument. Tests act either on
 * the customizer directly or through keys and button clicks. Time moves only where a test advances
 * the platform's ticks or runs a frame, so the expected click times are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ingamemenu.h"
#include "graphics/sprite.h"
#include "puzzles/puzzletestkit.h"

namespace {

using CustomizerTest = puzzletest::PuzzleTest;

TEST_F(CustomizerTest, BeginShowsTheButtonsInTheirPlacesOverTheDimmer) {
  begin();
  EXPECT_EQ(std::string(puzzle->getModeName().getChars()), "TestPz");
  EXPECT_TRUE(puzzle->getFlags() & GameMode::FLAG_SEE_THROUGH);
  Qel::SmartPtr<Button> later = customizer->getSolveLaterButton();
  Qel::SmartPtr<Button> skip = customizer->getSkipButton();
  ASSERT_TRUE(later && skip);
  EXPECT_FALSE(customizer->getHintButton());
  ASSERT_GT(later->getWidth(), 0);
  // The offsets depend on the button's width: the later button stands at 450 plus its own width,
  // the hint button at 350 minus its own, and the skip button at a plain 400. The width is checked
  // above zero first, since a zero width would hide a missing offset.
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
  // The customizer is not asked for the dimmer here, so it is found by exclusion: the puzzle's one
  // sprite that is none of the three buttons. Another sprite added to the puzzle could be picked
  // instead.
  Qel::List<Qel::SmartPtr<Sprite>> sprites = puzzle->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* s = sprites[i].get();
    if (s != later.get() && s != skip.get() && s != hint.get()) dimmer = sprites[i];
  }
  ASSERT_TRUE(dimmer);
  EXPECT_EQ(dimmer->getLayer(), 0);
  // The division drops the remainder, so one pixel is added: 1024 / 10 + 1 = 103, and 103 * 10 =
  // 1030 still covers the width of 1024. Likewise 77 * 10 = 770 covers 768. Without the extra
  // pixel a strip at the edge would stay undimmed.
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

  // The count is set while the button is hidden and shows up in the text of the next button. With
  // 2 that button comes up enabled by itself, whereas the first one, with 0, came up disabled. A
  // negative count is shown as 0.
  customizer->skipValue = 2;
  customizer->showSkipButton(true);
  EXPECT_EQ(std::string(customizer->getSkipButton()->getText().getChars()), "Skip 2 (100%)");
  EXPECT_TRUE(customizer->getSkipButton()->isEnabled());
  customizer->showSkipButton(false);
  customizer->skipValue = -4;
  customizer->showSkipButton(true);
  EXPECT_EQ(std::string(customizer->getSkipButton()->getText().getChars()), "Skip 0 (100%)");

  // Only the first %d is replaced; the rest is copied as it stands, including %s, %n, a doubled
  // percent sign and a second %d. The text is therefore no printf format, which is how a label can
  // hold a plain "100%".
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
  // Moving the button away from its usual place makes a rebuild or a new layout visible: either
  // would put x back to 450 plus the width.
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
  // The test still holds the old button, so its memory cannot be reused and a different address
  // proves that a new button was made.
  EXPECT_NE(again.get(), later.get());
  EXPECT_FLOAT_EQ(at(again).x, 450.0f + again->getWidth());
  EXPECT_TRUE(puzzle->hasControl(again));
}

TEST_F(CustomizerTest, TheTipIsShownOncePerManager) {
  puzzletest::RecordingTipManager tips;
  // The tip's id comes from the mode name up to the percent sign: "TestPz%3" gives "TestPz_tip".
  // begin() already shows it, before the test calls showTip() itself. The manager's memory of
  // shown tips ignores case, as the lower-case query below proves.
  begin("TestPz%3", 0, &tips);
  EXPECT_EQ(tips.shown, std::vector<std::string>{"TestPz_tip"});
  EXPECT_EQ(customizer->getCallbackTarget(), static_cast<ICallbackTarget*>(&target));
  EXPECT_EQ(customizer->getPuzzleMode(), static_cast<PuzzleMode*>(puzzle));
  // Asked again: the manager has it already.
  customizer->showTip();
  EXPECT_EQ(tips.shown.size(), 1u);
  EXPECT_TRUE(tips.isTipShown("testpz_tip"));
}

TEST_F(CustomizerTest, APuzzleWithoutTipStillGetsTheDimmer) {
  const struct {
    const char* name;
    bool manager;
  } cases[] = {{"NoTip", true}, {"TestPz", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    puzzletest::RecordingTipManager tips;
    // The first round has a manager but no tip for the name; the second has a name with a tip but
    // no manager. A tip that does not exist must not be remembered as shown either.
    begin(c.name, 0, c.manager ? &tips : nullptr);
    EXPECT_TRUE(tips.shown.empty());
    EXPECT_FALSE(tips.isTipShown("notip_tip"));
    // The buttons and the dimmer, nothing else, and no dialog over the puzzle.
    EXPECT_EQ(puzzle->getSprites().size(), 3);
    EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(puzzle));
    puzzle->endMode();
    frame(10);
  }
}

TEST_F(CustomizerTest, TheEngineTipManagerShowsTheTipOverThePuzzle) {
  TipManager tips;
  begin("TestPz%3", 0, &tips);
  // The base manager's message dialog with the tip's text.
  GameMode* topMode = app->getTopMode();
  EXPECT_NE(topMode, static_cast<GameMode*>(puzzle));
  EXPECT_EQ(labelTexts(topMode), std::vector<std::string>{"Match the pairs"});
}

TEST_F(CustomizerTest, FiveWrongClicksWithinTheIntervalStartThePenalty) {
  begin();
  const struct {
    const char* name;
    // The first and the last of five clicks must lie less than 5000 ms apart. 1000 + 1000 + 1000 +
    // 1999 = 4999 gives the penalty, 5000 does not. With six clicks only the latest five count: at
    // 0, 1000, 2000, 3000, 5000 and 5999 the span is 5999 - 1000 = 4999. A penalty empties the
    // list; otherwise at most five times are kept.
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
    // All rounds share one customizer, so clicks left from the round before would count towards
    // this one.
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
  // Two rounds reported a penalty, yet no block is in force at the end.
  EXPECT_FALSE(customizer->isClickBlocked());
}

TEST_F(CustomizerTest, EscapeOpensTheMenuOverThePuzzle) {
  begin();
  // Neither another key nor the release of Escape alone opens the menu; it takes the press.
  EXPECT_FALSE(puzzle->onKeyDown(13, 0));
  EXPECT_FALSE(puzzle->onKeyUp(27, 0));
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(puzzle));

  // Pressed and released: the menu opens and stays.
  key(27);
  InGameMenu* menu = top<InGameMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getMenuFlags(), 2);
  EXPECT_EQ(buttonTexts(menu), (std::vector<std::string>{"IGM_Options", "IGM_Quit", "IGM_Continue"}));
  EXPECT_TRUE(target.calls.empty());

  // Options reach the game; Quit ends the menu, then the puzzle.
  clickText(menu, "IGM_Options");
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{50000, 0}}));
  // Options leaves the menu open, while Quit takes down both modes, so that the one below the
  // puzzle is on top again.
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(menu));
  clickText(menu, "IGM_Quit");
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{50000, 0}, {50003, 0}}));
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(base));
}

TEST_F(CustomizerTest, EscapeIsHandledByTheCustomizer) {
  begin();
  EXPECT_TRUE(customizer->onKeyDown(27, 0));
  EXPECT_NE(top<InGameMenu>(), nullptr);
}

TEST_F(CustomizerTest, CallbacksReachTheTargetWithThePuzzle) {
  begin();
  const intptr_t self = reinterpret_cast<intptr_t>(puzzle);
  // The argument 77 never arrives: the ids from 501 to 506 are passed on with the puzzle's address
  // in its place, 50000 with 0. The ids 42 and 1000 are dropped. 503 also counts as a skip.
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

}  // namespace
