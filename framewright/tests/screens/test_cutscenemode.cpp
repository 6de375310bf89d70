// The dialogue cutscene mode: its script, clicks, timers, voices,
// characters, fades and ending on a fake clock of fixed steps.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "cutscenetestkit.h"
#include "screens/cutscenemode.h"

using Qel::SmartPtr;

namespace {

// Each test writes a script with start(), which pushes a CutsceneMode, then moves the scene with
// steps() and click() and reads the result back from the mode. Time passes only in app->update, so
// between two calls nothing moves and every moment in a test can be worked out by counting steps.
class DialogueTest : public cstest::CutsceneTest {
 protected:
  void SetUp() override {
    CutsceneTest::SetUp();
    addFont("", 10);
    // Later tests depend on these sizes. The 200 by 100 background gives a centre of 100, 50, and
    // the guard's width of 30 gives the 15 expected for the middle of the top edge.
    solid("bg", 200, 100, Color(0, 0, 255, 255));
    solid("maid_normal", 40, 80, Color(255, 0, 0, 255));
    solid("maid_happy", 40, 80, Color(0, 255, 0, 255));
    solid("maid_sad", 40, 80, Color(0, 0, 255, 255));
    solid("guard_normal", 30, 90, Color(9, 9, 9, 255));
    // This is the one sample the fake loader knows. A line with the key "voiced" therefore waits
    // for a voice, while the other keys fall back on the reading time.
    audio().sampleLoader.names = {"voiced"};
    // The picture variants are drawn at random, so a fixed seed keeps a test's outcome the same
    // from run to run.
    Qel::randomElementGenerator<Qel::String>().seed(3);
    // The keys are stored in capitals while the scripts write them small: "l1" must find "L1", so
    // each Speak also tests that the key's case is ignored.
    for (const char* key : {"L1", "L2", "L3", "VOICED"})
      app->getStringTable().set(key, (std::string("text of ") + key).c_str());
    app->getStringTable().set("CS_MAID", "Maid Marian");
  }
  void TearDown() override {
    // The message is printed only for a failed test, because ScriptErrors raises exceptions on
    // purpose and would otherwise fill the log.
    if (HasFailure() && !lastError.empty()) std::cerr << "raised: " << lastError << "\n";
    // The menu factory is static and outlives the mode. Left set, it would open a menu in a later
    // test that expects none.
    CutsceneMode::setMenuFactory(nullptr);
    CutsceneTest::TearDown();
  }
  // Runs the script up to its first pause before returning, since pushMode begins the mode. An
  // exception from there is noted in lastError for TearDown and thrown on, so that a test can also
  // expect it.
  CutsceneMode* start(const std::string& script) {
    addFile("scene.txt", script);
    mode = new CutsceneMode(&owner, "scene.txt");
    // The callback has to be set before the push: a script without a pause ends inside pushMode,
    // and its one notification would otherwise have no receiver.
    mode->setCallback(&target, 90, 9);
    try {
      app->pushMode(mode);
    } catch (const Qel::Exception& e) {
      lastError = std::string(e.getClassName()) + ": " + e.getMessage();
      throw;
    }
    return mode;
  }
  // A step of 0.25 is exact in binary, so sums such as eight steps meet a limit of 2 s exactly and
  // the tests can compare times with EXPECT_EQ.
  void steps(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) app->update(dt);
  }
  // The release goes straight to the mode and not through the app, so it tests the mode's own
  // decision whether to accept a click.
  void click() { mode->onMouseButtonUp(GameApp::BUTTON_LEFT, 10, 10); }
  std::string text() { return mode->getTextLabel()->getText().getChars(); }
  bool ended() { return mode->getState() == GameMode::STATE_ENDED; }

  CutsceneMode* mode = nullptr;  // owned by the app
  std::string lastError;
  apptest::Events events;
  // The owner goes to the constructor and is what the menu factory gets to see. The target below
  // receives the notification at the end. They are two objects so that a test can tell which one
  // was used.
  cstest::RecTarget owner;
  cstest::RecTarget target;
};

TEST_F(DialogueTest, AScriptWithoutPauseEndsInsideBegin) {
  // Neither command pauses, so the whole script runs in begin. No step is made here: the mode has
  // left the top and notified its target by the time start() returns.
  start("AddCharacter guard 300\nBackground bg\n");
  EXPECT_NE(app->getTopMode(), mode);
  EXPECT_TRUE(mode->isEnding());
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0], std::make_pair(90, intptr_t(9)));
}

TEST_F(DialogueTest, DefaultLook) {
  start("Speak 100 | Bob | l1\n");
  EXPECT_EQ(mode->getDialoguePanel()->getY(), 450);
  EXPECT_EQ(mode->getDialoguePanel()->getImage()->getWidth(), 800);
  EXPECT_EQ(mode->getDialoguePanel()->getLayer(), 101);
  EXPECT_EQ(mode->getTextLabel()->getX(), 180);
  EXPECT_EQ(mode->getTextLabel()->getLayer(), 102);
  EXPECT_EQ(mode->getSkipButton()->getX(), 133);
  EXPECT_EQ(mode->getMenuButton()->getY(), 562);
  // Speak places the name tag at x and shows the name literally.
  EXPECT_EQ(mode->getNameBox()->getX(), 100);
  // The name label lies 25 right of and 11 below the corner of its box: 100 + 25 = 125 and 416 +
  // 11 = 427.
  EXPECT_EQ(mode->getNameBox()->getY(), 416);
  EXPECT_EQ(mode->getNameLabel()->getX(), 125);
  EXPECT_EQ(mode->getNameLabel()->getY(), 427);
  EXPECT_EQ(std::string(mode->getNameLabel()->getText().getChars()), "Bob");
  EXPECT_EQ(text(), "text of L1");
  EXPECT_TRUE(mode->isWaitingForReader());
  EXPECT_EQ(mode->getTextLabel()->getImage()->getInsX(), 0);
}

TEST_F(DialogueTest, BackgroundIsCentred) {
  // The Wait keeps the scene open, since without a pause it would be over before the checks. "BG"
  // in capitals finds the picture "bg".
  start("Background BG\nWait 1\n");
  ASSERT_TRUE(mode->getBackground());
  // The position is the middle of a 1024 by 768 screen. The picture is centred on it because its
  // insertion point is moved to its own middle, 100, 50.
  EXPECT_EQ(mode->getBackground()->getPosition().x, 512.0f);
  EXPECT_EQ(mode->getBackground()->getPosition().y, 384.0f);
  EXPECT_EQ(mode->getBackground()->getLayer(), 0);
  EXPECT_EQ(mode->getBackground()->getImage()->getInsX(), 100);
  EXPECT_EQ(mode->getBackground()->getImage()->getInsY(), 50);
  // The insertion point must be changed on a copy. Changed on the cached picture, it would shift
  // every other user of "bg".
  EXPECT_EQ(app->getImage("bg")->getInsX(), 0);  // the cached picture stays
}

TEST_F(DialogueTest, AddCharacterLayersPositionsAndFacing) {
  start(
      "AddCharacter guard 300\nAddCharacter maid 300 5 40\nWait 1\n");
  CSCharacter* guard = mode->findCharacter("guard");
  ASSERT_TRUE(guard);
  // A character stands one layer above the number in the script, as the maid shows with 5 giving
  // 6. The guard names no layer and lands on 2, and without a y he stands at 0.
  EXPECT_EQ(guard->sprite->getLayer(), 2);
  EXPECT_EQ(guard->sprite->getPosition().x, 300.0f);
  EXPECT_EQ(guard->sprite->getPosition().y, 0.0f);
  // At x 300 he is left of the middle, 512, and looks right towards it, so he is not mirrored.
  EXPECT_EQ(guard->sprite->getScaleX(), 1.0f);
  EXPECT_EQ(guard->sprite->getImage()->getInsX(), 15);  // middle of the top edge
  EXPECT_EQ(guard->sprite->getImage()->getInsY(), 0);
  EXPECT_TRUE(guard->sprite->hasClipRect());
  EXPECT_EQ(guard->sprite->getClipRect().getWidth(), 1024);
  EXPECT_EQ(std::string(guard->emotion.getChars()), "normal");
  CSCharacter* maid = mode->findCharacter("maid");
  EXPECT_EQ(maid->sprite->getLayer(), 6);
  EXPECT_EQ(maid->sprite->getPosition().y, 40.0f);
}

TEST_F(DialogueTest, RightOfTheMiddleACharacterFacesLeftMirroredOrByItsFlipPicture) {
  solid("guard_normal_flip", 30, 90, Color(7, 7, 7, 255));
  solid("cook_normal", 20, 20, Color(1, 1, 1, 255));
  // All stand at 600, right of the middle. The maid has no flip picture and is mirrored by a
  // negative scale. The guard has one, so his scale must stay 1, or the flip picture would be
  // turned round again.
  start("AddCharacter maid 600\nAddCharacter guard 600\nAutoFlip false\nAddCharacter cook 600\nWait 1\n");
  EXPECT_EQ(mode->findCharacter("maid")->sprite->getScaleX(), -1.0f);
  EXPECT_EQ(mode->findCharacter("guard")->sprite->getScaleX(), 1.0f);
  EXPECT_EQ(std::string(mode->findCharacter("guard")->sprite->getImage()->getName().getChars()),
            "guard_normal_flip");
}

TEST_F(DialogueTest, RandomVariantsOfACharacterPicture) {
  solid("maid_normal_2", 41, 80, Color(1, 0, 0, 255));
  solid("maid_normal_3", 42, 80, Color(2, 0, 0, 255));
  solid("maid_normal_5", 43, 80, Color(3, 0, 0, 255));  // not reached: _4 is missing
  start("Wait 1\n");
  std::set<std::string> seen;
  // Sixty draws from three pictures give each one ample chance to turn up. The numbering starts at
  // _2 and the search stops at the first gap, so _5 must not appear.
  for (int i = 0; i < 60; ++i) seen.insert(mode->getCharacterImage("maid", "normal")->getName().getChars());
  EXPECT_EQ(seen, std::set<std::string>({"maid_normal", "maid_normal_2", "maid_normal_3"}));
  // There is no "maid_normal_flip", and the result is then null, not the plain picture.
  EXPECT_FALSE(mode->getCharacterFlipImage("maid", "normal"));
}

TEST_F(DialogueTest, ClicksBeforeTheFirstUpdateDoNothing) {
  start("Speak 1 | a | l1\nSpeak 1 | a | l2\nSpeak 1 | a | l3\n");
  // These clicks must be dropped, not saved up. If they were kept, the text would be beyond L2
  // after the single click that follows the first update.
  click();
  click();
  EXPECT_EQ(text(), "text of L1");
  EXPECT_FALSE(mode->isReady());
  steps(1);
  EXPECT_TRUE(mode->isReady());
  click();
  EXPECT_EQ(text(), "text of L2");
}

TEST_F(DialogueTest, AnUnvoicedLineGoesOnAfterItsReadingTime) {
  start("Speak 1 | a | l1\nSpeak 1 | a | l2\n");
  ASSERT_TRUE(mode->getContinueTimer());
  // The timer already exists after begin, because the line has no voice to wait for.
  EXPECT_EQ(mode->getContinueTimer()->getDuration(), 2.0f);  // 2 s a line
  EXPECT_EQ(mode->getSpeechEndTime(), 1.5f);
  // Seven steps are 1.75 s, just short of the 2 s. The eighth reaches them and the script goes on
  // in that same update.
  steps(7);
  EXPECT_EQ(text(), "text of L1");
  steps(1);
  EXPECT_EQ(text(), "text of L2");
  // The second line gets a full 2 s of its own. It is the last command, so when its timer runs out
  // the mode ends.
  steps(8);
  EXPECT_TRUE(ended());
}

TEST_F(DialogueTest, AVoicedLineWaitsForItsVoiceThenTheSpeechEndTime) {
  start("Speak 1 | a | voiced\nSpeak 1 | a | l2\n");
  // A voiced line has no reading timer at first: how long it stays depends on the voice.
  EXPECT_FALSE(mode->getContinueTimer());
  // Empties the record, so that the play call found below must come from the update and not from
  // begin.
  audio().take();
  steps(1);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"play voiced 0 -1 -> 0"}));
  EXPECT_EQ(mode->getVoiceChannel(), 0);
  // Five seconds is well past the 2 s of an unvoiced line, which shows that the voice holds the
  // line.
  steps(20);
  EXPECT_EQ(text(), "text of VOICED");  // the voice still plays
  audio().finish(0);
  // Five steps are 1.25 s after the voice, still under the speech end time of 1.5 s.
  steps(5);
  EXPECT_EQ(text(), "text of VOICED");
  steps(1);  // 1.5 s after the voice
  EXPECT_EQ(text(), "text of L2");
}

TEST_F(DialogueTest, WithTheContinueTimerOffOnlyAClickMovesOn) {
  start("Speak 1 | a | voiced\nSpeak 1 | a | l2\nSpeak 1 | a | l3\n");
  // The first line is voiced and has no timer yet, so the switch is tested on both ways of moving
  // on: after a voice here, and after a reading time with the unvoiced L2.
  mode->setContinueTimer(false);
  steps(1);
  audio().finish(0);
  // Ten seconds is far more than the 1.5 s after a voice or the 2 s of reading would need.
  steps(40);
  EXPECT_EQ(text(), "text of VOICED");
  click();
  EXPECT_EQ(text(), "text of L2");
  steps(40);
  EXPECT_EQ(text(), "text of L2");
  click();
  EXPECT_EQ(text(), "text of L3");
}

TEST_F(DialogueTest, TheVoicePausesUnderAnotherModeAndStopsAtTheEnd) {
  start("Speak 1 | a | voiced\n");
  steps(1);
  app->pushMode(new apptest::RecMode("over", &events));
  EXPECT_TRUE(audio().channels[0].paused);
  // The other mode's end uncovers the cutscene, and the voice must go on from there without any
  // update.
  app->getTopMode()->endMode();
  EXPECT_FALSE(audio().channels[0].paused);
  audio().take();
  // There is no FadeEnd in the script, so the voice is stopped within the call itself. The record
  // was emptied before it, which leaves the stop as its only entry.
  mode->onCallback(CutsceneMode::CB_END, 0);
  EXPECT_EQ(audio().take(), std::vector<std::string>({"stop 0 0"}));
}

TEST_F(DialogueTest, AClickDuringAWaitFinishesMovementsButOnlyTheTimerResumes) {
  start("AddCharacter maid 600\nShowCharacter maid 0\nWait 2\nSlideCharacter maid 100 10\nSpeak 1 | a | l1\n");
  // One update makes the mode ready. Without it the click would be ignored for that reason, and
  // the test would say nothing about the wait.
  steps(1);
  CSCharacter* maid = mode->findCharacter("maid");
  EXPECT_TRUE(mode->getWaitTimer());
  click();
  EXPECT_TRUE(mode->getWaitTimer());
  // With the first step this makes seven, or 1.75 s. The click has not shortened the wait of 2 s.
  steps(6);
  EXPECT_TRUE(mode->getWaitTimer());
  steps(1);
  EXPECT_FALSE(mode->getWaitTimer());  // 2 s: the slide has begun
  // The one controller is the slide, which would run for 10 s if it were left alone.
  EXPECT_EQ(maid->sprite->getControllerCount(), 1);
  click();  // the slide jumps to its end and the script moves on once
  EXPECT_EQ(maid->sprite->getPosition().x, 100.0f);
  EXPECT_EQ(text(), "text of L1");
  // The click that finished the slide must not also pass the line it led to, so the script now
  // stands at the Speak.
  EXPECT_TRUE(mode->isPaused());
}

TEST_F(DialogueTest, TheMaidSlidesMirroredAndTurnsToTheMiddleWhenShesThere) {
  // From 600 to 100 in 2 s is 250 a second: after four steps, or 1 s, she is at 350.
  start("AutoFlip true\nAddCharacter maid 600\nChangeEmotion maid normal\nSlideCharacter maid 100 2\n"
        "Speak 1 | a | l1\n");
  CSCharacter* maid = mode->findCharacter("maid");
  EXPECT_EQ(maid->sprite->getScaleX(), -1.0f);
  steps(4);
  // At 350 she is already left of the middle but still mirrored, because her facing is settled
  // only when the slide is over.
  EXPECT_EQ(maid->sprite->getScaleX(), -1.0f);
  EXPECT_EQ(maid->sprite->getPosition().x, 350.0f);
  // The slide pauses the script, so the Speak after it has not run yet.
  EXPECT_EQ(text(), "");
  // Nine steps in all are 2.25 s, one step more than the slide needs.
  steps(5);
  EXPECT_EQ(maid->sprite->getPosition().x, 100.0f);
  EXPECT_EQ(maid->sprite->getScaleX(), 1.0f);  // the middle lies to her right
  EXPECT_EQ(text(), "text of L1");
}

TEST_F(DialogueTest, TheFirstEmotionChangeDoesNotCrossFade) {
  start("AddCharacter maid 300\nChangeEmotion maid happy\nWait 1\nChangeEmotion maid sad\nWait 1\n"
        "FadeTransitions false\nChangeEmotion maid normal\nWait 1\n");
  CSCharacter* maid = mode->findCharacter("maid");
  // Counted in the first wait, after the change to happy. That change made no extra sprite, so
  // this is the number without any picture fading out.
  const int sprites = mode->getSprites().size();
  EXPECT_EQ(std::string(maid->sprite->getImage()->getName().getChars()), "maid_happy");
  EXPECT_EQ(maid->sprite->getControllerCount(), 0);
  // Eight steps of 0.125 s end the first wait, and the update that ends it already carries the
  // fade to one half. The usual step of 0.25 s would finish the fade at once and leave no half to
  // look at.
  steps(8, 0.125f);
  // The second change: the old picture fades out one layer above, the new one in.
  EXPECT_EQ(std::string(maid->sprite->getImage()->getName().getChars()), "maid_sad");
  ASSERT_EQ(mode->getSprites().size(), sprites + 1);
  Sprite* old = nullptr;
  // The picture fading out has no name in the mode, so it is found by its layer, one above the
  // maid's.
  for (int i = 0; i < mode->getSprites().size(); ++i)
    if (mode->getSprites().get(i)->getLayer() == maid->sprite->getLayer() + 1) old = mode->getSprites().get(i).get();
  ASSERT_TRUE(old);
  EXPECT_EQ(std::string(old->getImage()->getName().getChars()), "maid_happy");
  EXPECT_EQ(old->getAlpha(), 0.5f);
  EXPECT_EQ(maid->sprite->getAlpha(), 0.5f);
  steps(1, 0.125f);
  EXPECT_EQ(maid->sprite->getAlpha(), 1.0f);
  EXPECT_EQ(mode->getSprites().size(), sprites);  // the old picture has left
  // Sixteen steps in all make 2 s, where the second wait ends and the change without a fade runs.
  steps(7, 0.125f);
  // Without fade transitions the old picture leaves at once.
  EXPECT_EQ(std::string(maid->sprite->getImage()->getName().getChars()), "maid_normal");
  EXPECT_FALSE(maid->sprite->findController<SCLinearFade>(0));
  // One more update lets the old sprite leave the list. The third wait still holds the scene open.
  steps(1);
  EXPECT_EQ(mode->getSprites().size(), sprites);
}

TEST_F(DialogueTest, ShowAndHide) {
  start("AddCharacter maid 300\nHideCharacter maid 0\nWait 1\nShowCharacter maid 0\nShowCharacter maid 1\n"
        "Speak 1 | a | l1\n");
  CSCharacter* maid = mode->findCharacter("maid");
  // A hide of 0 s works at once, inside begin, and does not pause the script.
  EXPECT_EQ(maid->sprite->getAlpha(), 0.0f);
  steps(4);
  EXPECT_FALSE(mode->getWaitTimer());
  EXPECT_EQ(text(), "");  // ShowCharacter 0 did not pause, the timed one does
  // The fade of 1 s has had two updates by now, counting the one that ended the wait, so alpha is
  // 2 * 0.25 = 0.5.
  steps(1);
  EXPECT_EQ(maid->sprite->getAlpha(), 0.5f);
  steps(4);
  EXPECT_EQ(maid->sprite->getAlpha(), 1.0f);
  EXPECT_EQ(text(), "text of L1");
}

TEST_F(DialogueTest, ClickingPastALineEndsItsWait) {
  // The line's reading time (2 s) ends during the show after it: the show
  // alone decides when the script goes on.
  start("AddCharacter maid 300\nSpeak 1 | a | l1\nShowCharacter maid 3\nSpeak 1 | a | l2\nSpeak 1 | a | l3\n");
  steps(1);
  // This passes the line after 0.25 s and starts the show of 3 s, which therefore ends at 3.25 s.
  click();
  EXPECT_FALSE(mode->isWaitingForReader());
  // The timer has to go together with the line. If it ran on, it would end at 2 s and push the
  // script forward in the middle of the show.
  EXPECT_FALSE(mode->getContinueTimer());
  // Ten steps in all are 2.5 s, past the line's old 2 s but before the show's end.
  steps(9);  // 2.5 s
  EXPECT_EQ(text(), "text of L1");
  steps(4);  // the show ends after 3 s
  EXPECT_EQ(text(), "text of L2");
  // Two more seconds use up the reading time of L2, so the ordinary timer works again after the
  // line that was clicked away.
  EXPECT_NO_THROW(steps(8));
  EXPECT_EQ(text(), "text of L3");
}

TEST_F(DialogueTest, SkipWithFadeEndFadesEverythingOutFirst) {
  start("FadeEnd\nBackground bg\nAddCharacter maid 300\nAddCharacter guard 100\nHideCharacter guard 0\n"
        "Speak 1 | a | l1\n");
  steps(1);
  mode->onCallback(CutsceneMode::CB_END, 0);
  // The fade is still running, so the mode is ending but has not ended. A second request must not
  // restart the fade or notify the target twice.
  mode->onCallback(CutsceneMode::CB_END, 0);  // ignored
  EXPECT_TRUE(mode->isEnding());
  EXPECT_FALSE(mode->getSkipButton()->isEnabled());
  EXPECT_TRUE(mode->getBackground()->findController<SCLinearFade>(0));
  EXPECT_TRUE(mode->findCharacter("maid")->sprite->findController<SCLinearFade>(0));
  // A fade on the hidden guard would have nothing to fade out, and he must not be seen during the
  // ending.
  EXPECT_FALSE(mode->findCharacter("guard")->sprite->findController<SCLinearFade>(0));  // hidden: left out
  EXPECT_TRUE(mode->getTextLabel()->findController<SCLinearFade>(0));
  EXPECT_NE(mode->getFlags() & GameMode::FLAG_SEE_THROUGH, 0);
  click();  // no clicks once ending
  EXPECT_EQ(text(), "text of L1");
  // The closing fade takes longer than one step, so the mode must survive this one. The target
  // hears of the end once, in spite of two requests.
  steps(1);
  EXPECT_FALSE(ended());
  steps(2);
  EXPECT_TRUE(ended());
  EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(DialogueTest, EscapeSkipsOtherKeysPassOn) {
  start("Background bg\nSpeak 1 | a | l1\n");
  steps(1);
  // False means that the mode did not use the key, so it stays free for others. Escape, code 27,
  // is used up and returns true.
  EXPECT_FALSE(app->dispatchKeyDown('a', 0));
  EXPECT_FALSE(mode->isEnding());
  EXPECT_TRUE(app->dispatchKeyDown(27, 0));
  EXPECT_TRUE(mode->isEnding());
  // Without FadeEnd a single update is enough to reach the ended state.
  steps(1);
  EXPECT_TRUE(ended());
  EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(DialogueTest, OpeningFadeThenScriptThenClosingFade) {
  start("FadeStart\nFadeEnd\nBackground bg\nSpeak 1 | a | l1\n");
  EXPECT_TRUE(mode->isFadingIn());
  // The script has already run up to the Speak, but its words stay invisible until the opening
  // fade is over.
  EXPECT_EQ(mode->getTextLabel()->getAlpha(), 0.0f);
  steps(1);
  EXPECT_TRUE(mode->isFadingIn());
  EXPECT_EQ(text(), "text of L1");
  // The opening fade lasts two steps, 0.5 s. When it ends the see-through flag is cleared, and
  // only then do the words begin to appear, reaching full alpha one step later.
  steps(1);
  EXPECT_FALSE(mode->isFadingIn());
  EXPECT_EQ(mode->getFlags() & GameMode::FLAG_SEE_THROUGH, 0);
  EXPECT_EQ(mode->getTextLabel()->getAlpha(), 0.0f);
  steps(1);
  EXPECT_EQ(mode->getTextLabel()->getAlpha(), 1.0f);
}

// The panel is drawn exactly while words are, opaque however faded the
// words are: not before the first line, not after the closing fade.
TEST_F(DialogueTest, ThePanelComesAndGoesWithItsWords) {
  // The show of 1.5 s holds back the first line beyond the opening fade. This gives frames with no
  // words yet, in which the panel must not be drawn either.
  start("FadeStart\nFadeEnd\nBackground bg\nAddCharacter maid 300\nShowCharacter maid 1.5\nSpeak 1 | a | l1\n");
  const auto drawn = [](Sprite* s) { return s->isVisible() && s->getAlpha() > 0.0f; };
  Sprite* panel = mode->getDialoguePanel().get();
  Label* words = mode->getTextLabel().get();
  // Counts the frames with fully opaque words. At the fifth the scene is skipped, so that the loop
  // also passes through the closing fade.
  int shown = 0;
  // The limit of 200 frames of 0.05 s, or 10 s, stops the loop if the mode should fail to end.
  for (int frame = 0; frame < 200 && !ended(); ++frame) {
    SCOPED_TRACE(frame);
    const bool wordsDrawn = drawn(words) && !text().empty();
    // A label without text draws nothing, so its alpha alone does not count as words. ASSERT stops
    // at the first wrong frame and the trace gives its number.
    ASSERT_EQ(drawn(panel), wordsDrawn) << text() << " at " << words->getAlpha();
    if (wordsDrawn) {
      EXPECT_EQ(panel->getAlpha(), 1.0f) << "words at " << words->getAlpha();
    }
    if (wordsDrawn && words->getAlpha() == 1.0f && ++shown == 5) mode->onCallback(CutsceneMode::CB_END, 0);
    steps(1, 0.05f);
  }
  // Proves that the loop did see opaque words. Without it, a scene that showed nothing would pass
  // every comparison above.
  EXPECT_EQ(shown, 5);
  EXPECT_TRUE(ended());
}

TEST_F(DialogueTest, AScriptThatEndsDuringItsOpeningFadeStillFadesOut) {
  start("FadeStart\nFadeEnd\nBackground bg\n");
  // The script is finished inside begin, but the end is put off until the opening fade is done, so
  // the mode is ending without having ended.
  EXPECT_TRUE(mode->isEnding());
  EXPECT_FALSE(ended());
  steps(2);  // the opening fade; the closing one starts as it ends
  EXPECT_FALSE(mode->isFadingIn());
  EXPECT_TRUE(mode->getBackground()->findController<SCLinearFade>(0));
  EXPECT_FALSE(ended());
  // One step is enough here because the closing fade had already started within the update before.
  steps(1);
  EXPECT_TRUE(ended());
  EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(DialogueTest, FadeStartAfterTheFirstPauseDoesNotFreezeTheScene) {
  // The second FadeStart comes when the scene has long been visible. It must have no effect: a
  // fade begun there would hold up the script.
  start("FadeEnd\nBackground bg\nSpeak 1 | a | l1\nFadeStart\nSpeak 1 | a | l2\n");
  steps(1);
  click();
  // The click ran FadeStart and the next Speak in one go.
  EXPECT_FALSE(mode->isFadingIn());
  EXPECT_EQ(text(), "text of L2");
  steps(1);
  // The script has no command left after L2, so this click starts the closing fade instead of
  // ending the mode at once.
  click();  // the end of the script, with its closing fade
  EXPECT_TRUE(mode->isEnding());
  steps(3);
  EXPECT_TRUE(ended());
  EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(DialogueTest, EmittersByIdAndTheirParticlesLiveOut) {
  // With lifetimes of 10 s no particle dies during the 3 s of this test, so the counts below can
  // only grow.
  addFile("fx.emitter", "image bg\nemissionrate 16\nmaxparticles 50\nlifetimerange 10 10");
  // Ids ignore case: "Fire" is found as "fire" and removed as "FIRE". The x of 10.7 is cut to 10.
  start("AddEmitter Fire fx.emitter 10.7 20 5\nWait 1\nRemoveEmitter FIRE\nWait 1\n"
        "AddEmitter a fx.emitter 0 0 1\nWait 1\nAddEmitter A fx.emitter 5 5 1\nWait 1\n");
  ParticleEmitter* fire = mode->findEmitter("fire");
  ASSERT_TRUE(fire);
  EXPECT_EQ(fire->getPosition().x, 10.0f);
  EXPECT_EQ(fire->getLayer(), 5);
  steps(2);
  EXPECT_GT(fire->getParticleCount(), 0);
  // The wait of 1 s ends here and the emitter is removed. Its particles pass to the mode instead
  // of vanishing with it.
  steps(2);
  EXPECT_FALSE(mode->findEmitter("fire"));
  const int loose = mode->getParticles().size();
  EXPECT_GT(loose, 0);
  // Two more seconds pass two waits: the first adds "a", the second "A" in its place.
  steps(8);
  ParticleEmitter* a = mode->findEmitter("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getPosition().x, 5.0f);  // the second "a" replaced the first
  // The particles of the replaced emitter have joined the loose ones, as they do on a removal.
  EXPECT_GT(mode->getParticles().size(), loose);
}

TEST_F(DialogueTest, MenuOnlyThroughTheFactory) {
  start("Speak 1 | a | l1\n");
  // Without a factory the menu callback does nothing, and the cutscene stays on top.
  mode->onCallback(CutsceneMode::CB_MENU, 0);
  EXPECT_EQ(app->getTopMode(), mode);
  // The lambda below captures nothing, so it can reach these only because they are static. The
  // local events hide the fixture's member of the same name.
  static ICallbackTarget* seenOwner;
  static int seenFlags;
  static apptest::Events events;
  CutsceneMode::setMenuFactory([](ICallbackTarget* o, const char* text, int flags) -> GameMode* {
    seenOwner = o;
    // Packs two checks into one number: a text other than null would give -1, so the 2 expected
    // below also proves that no text was passed.
    seenFlags = text ? -1 : flags;
    return new apptest::RecMode("menu", &events);
  });
  mode->onCallback(CutsceneMode::CB_MENU, 0);
  EXPECT_NE(app->getTopMode(), mode);
  // The menu gets the owner from the constructor, not the target set with setCallback.
  EXPECT_EQ(seenOwner, &owner);
  EXPECT_EQ(seenFlags, 2);
}

// A broken dialogue script: every mistake is named by the file, the line
// and the fault in the script's terms, when the scene begins, also for lines
// that would run only later.
TEST_F(DialogueTest, ScriptErrors) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Commands are found whatever their case, but the message repeats the script's own spelling, as
  // in 'speak'. Blank lines and comments count as lines. The known names are those added up to the
  // faulty line, so an emitter removed once is unknown to a second removal.
  const Case cases[] = {
      {"Background", "scene.txt:1: 'Background' needs 1 argument, has 0"},
      {"speak a", "scene.txt:1: 'speak' needs 'x | name | text key', has 'a'"},
      {"AddCharacter maid 1\nCharacterSpeak maid x", "scene.txt:2: 'CharacterSpeak' needs 'character | text key', has 'maid x'"},
      {"AddCharacter maid 1\nCharacterSpeak maid|l1",
       "scene.txt:2: 'CharacterSpeak' needs 'character | text key' with blanks around each '|', has 'maid|l1'"},
      {"SlideCharacter maid 1", "scene.txt:1: 'SlideCharacter' needs 3 arguments, has 2"},
      {"AddCharacter maid", "scene.txt:1: 'AddCharacter' needs 2 arguments, has 1"},
      {"ShowCharacter maid", "scene.txt:1: 'ShowCharacter' needs 2 arguments, has 1"},
      {"HideCharacter maid", "scene.txt:1: 'HideCharacter' needs 2 arguments, has 1"},
      {"ChangeEmotion maid", "scene.txt:1: 'ChangeEmotion' needs 2 arguments, has 1"},
      {"Wait", "scene.txt:1: 'Wait' needs 1 argument, has 0"},
      {"AddEmitter a b 1 2", "scene.txt:1: 'AddEmitter' needs 5 arguments, has 4"},
      {"RemoveEmitter", "scene.txt:1: 'RemoveEmitter' needs 1 argument, has 0"},
      {"FadeTransitions", "scene.txt:1: 'FadeTransitions' needs 1 argument, has 0"},
      {"AutoFlip", "scene.txt:1: 'AutoFlip' needs 1 argument, has 0"},
      {"AutoFlip maybe", "scene.txt:1: Invalid boolean value 'maybe'"},
      {"Speak 1 | nobody", "scene.txt:1: 'Speak' needs 'x | name | text key', has '1 | nobody'"},
      {"AddCharacter maid 1\nCharacterSpeak maid l1 more",
       "scene.txt:2: 'CharacterSpeak' needs 'character | text key', has 'maid l1 more'"},
      {"SlideCharacter ghost 1 1", "scene.txt:1: no character 'ghost' (characters: none)"},
      {"AddCharacter hollis 1\nAddCharacter mira 2\nShowCharacter ghost 0",
       "scene.txt:3: no character 'ghost' (characters: hollis, mira)"},
      {"HideCharacter ghost 1", "scene.txt:1: no character 'ghost' (characters: none)"},
      {"ChangeEmotion ghost sad", "scene.txt:1: no character 'ghost' (characters: none)"},
      {"AddCharacter hollis 1\nAddCharacter mira 2\n\n# the ghost speaks\nCharacterSpeak ghost | l1",
       "scene.txt:5: no character 'ghost' (characters: hollis, mira)"},
      {"RemoveEmitter nope", "scene.txt:1: no emitter 'nope' (emitters: none)"},
      {"AddEmitter Fog fx.emitter 0 0 1\nRemoveEmitter fog\nRemoveEmitter fog",
       "scene.txt:3: no emitter 'fog' (emitters: none)"},
      {"Dance now", "scene.txt:1: Unknown command 'Dance'"},
      // Mistakes after the first pause are named before the scene starts.
      {"AddCharacter maid 1\nWait 1\nWait 1\nDance now", "scene.txt:4: Unknown command 'Dance'"},
      {"AddEmitter a fx.emitter 2.4e12 0 1", "scene.txt:1: AddEmitter : x 2.4e+12 is out of range"},
      {"AddEmitter a fx.emitter 0 nan 1", "scene.txt:1: 'AddEmitter': 'nan' is not a number"},
      {"AddEmitter a fx.emitter 0 0 -inf", "scene.txt:1: 'AddEmitter': '-inf' is not a number"},
      {"Wait nan", "scene.txt:1: 'Wait': 'nan' is not a number"},
      {"Wait inf", "scene.txt:1: 'Wait': 'inf' is not a number"},
      {"Wait soon", "scene.txt:1: 'Wait': 'soon' is not a number"},
      {"AddCharacter maid 1\nShowCharacter maid 1e9", "scene.txt:2: ShowCharacter : time 1e+09 is out of range"},
      {"AddCharacter maid 1\nSlideCharacter maid 5 nan", "scene.txt:2: 'SlideCharacter': 'nan' is not a number"},
      {"AddCharacter maid 1\nSlideCharacter maid 2000000 1", "scene.txt:2: SlideCharacter : x 2000000 is out of range"},
      {"AddCharacter maid 1 2147483647", "scene.txt:1: AddCharacter : layer 2147483647 is out of range"},
      {"Speak 2147483647 | a | l1", "scene.txt:1: Speak : x 2147483647 is out of range"},
  };
  // Each case writes scene.txt anew and expects start() itself to throw. No update is made, so a
  // fault behind a Wait must be found before the scene runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(cstest::failure([&] { start(c.script); }), std::string("FatalErrorException: ") + c.error);
  }
}

}  // namespace
