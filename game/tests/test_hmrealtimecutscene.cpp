// The game's dialogue scene: its look, name plates, fonts, reading times,
// clicks, music, cursor and the painter's cloud effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "cutscenegamekit.h"
#include "hmrealtimecutscene.h"
#include "ui/custombutton.h"

using Qel::SmartPtr;

namespace {

class HMRealtimeTest : public hmcstest::GameCutsceneTest {
 protected:
  void SetUp() override {
    GameCutsceneTest::SetUp();
    textFont = addFont("HM::CutsceneText", 20);
    addFont("HM::CutsceneName", 10);
    solid("ui_cutscene_dialogue_bg", 1024, 200, Color(90, 60, 30, 255));
    solid("ssp_top_label", 120, 40, Color(30, 30, 30, 255));
    solid("cs_btn_skip_normal", 70, 30, Color(200, 200, 200, 255));
    solid("cs_btn_skip_pressed", 70, 30, Color(100, 100, 100, 255));
    solid("cs_btn_skip_high", 70, 30, Color(250, 250, 250, 255));
    solid("btn_next_normal", 50, 20, Color(0, 200, 0, 255));
    solid("maid_normal", 40, 80, Color(255, 0, 0, 255));
    solid("painter_ghost_aura_normal", 60, 100, Color(200, 200, 255, 255));
    solid("cloud", 4, 4, Color(255, 255, 255, 255));
    addFile("painter_ghost_clouds.emitter", "image cloud\nemissionrate 16\nmaxparticles 50\nlifetimerange 10 10");
    audio().sampleLoader.names = {"voiced"};
    Qel::randomElementGenerator<Qel::String>().seed(5);
    app->getStringTable().set("CS_CHAR_MAID", "Marian");
    app->getStringTable().set("SHORT", "Good day.");
    app->getStringTable().set("VOICED", "I heard it.");
    app->getStringTable().set("TEN", "one two three four five six seven eight nine ten");
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "wordy ";
    app->getStringTable().set("LONG", longText.c_str());
  }
  HMRealtimeCutscene* start(const std::string& script, const char* name = "scene.txt") {
    addFile(name, script);
    mode = new HMRealtimeCutscene(&owner, name);
    app->pushMode(mode);
    return mode;
  }
  std::string text() { return mode->getTextLabel()->getText().getChars(); }

  HMRealtimeCutscene* mode = nullptr;  // owned by the app
  cstest::RecTarget owner;
  SmartPtr<Font> textFont;
};

TEST_F(HMRealtimeTest, TheGamesLook) {
  start("Wait 1\n");
  EXPECT_EQ(mode->getFlags() & (GameMode::FLAG_ACTIVE | GameMode::FLAG_SEE_THROUGH),
            GameMode::FLAG_ACTIVE | GameMode::FLAG_SEE_THROUGH);
  EXPECT_EQ(mode->getDialoguePanel()->getLayer(), 101);
  EXPECT_EQ(mode->getDialoguePanel()->getImage()->getWidth(), 1024);
  EXPECT_EQ(mode->getNameBox()->getX(), -1000);
  EXPECT_EQ(mode->getNameBox()->getLayer(), 103);
  EXPECT_EQ(mode->getTextLabel()->getX(), 112);
  EXPECT_EQ(mode->getTextLabel()->getY(), 693);
  EXPECT_EQ(mode->getTextLabel()->getFixedTextWidth(), 750);
  EXPECT_EQ(mode->getTextLabel()->getFont()->getSize(), 20);
  EXPECT_EQ(mode->getNameText()->getLayer(), 104);
  EXPECT_EQ(mode->getNameText()->getWidth(), 180);
  EXPECT_FALSE(mode->getNameLabel()->isVisible());  // also after its font was set
  // The skip picture's pixels end at x = 995 and start at y = 5.
  EXPECT_EQ(mode->getSkipButton()->getX(), 995 - 70);
  EXPECT_EQ(mode->getSkipButton()->getY(), 5);
  EXPECT_EQ(mode->getSkipButton()->getLayer(), 105);
  ASSERT_TRUE(mode->getNextButton());
  EXPECT_EQ(mode->getNextButton()->getX(), 892);
  EXPECT_EQ(mode->getNextButton()->getY(), 716);
  EXPECT_FALSE(mode->getMenuButton());  // no menu in the game's look
}

TEST_F(HMRealtimeTest, ALineWaitsForAClickOrNextWhateverItsLengthOrVoice) {
  start("AddCharacter maid 300\nCharacterSpeak maid | short\nCharacterSpeak maid | voiced\n"
        "Speak 100 | Bob | long\nSpeak 100 | Bob | short\n");
  EXPECT_FALSE(mode->isContinueTimerOn());
  steps(200);
  EXPECT_EQ(text(), "Good day.");
  mode->onMouseButtonUp(GameApp::BUTTON_LEFT, 1, 1);
  EXPECT_EQ(text(), "I heard it.");
  steps(2);
  audio().finish(0);
  steps(200);
  EXPECT_EQ(text(), "I heard it.");
  mode->getNextButton()->triggerCallback();  // Next does what a click does
  EXPECT_EQ(text().substr(0, 5), "wordy");
  steps(200);
  mode->getNextButton()->triggerCallback();
  EXPECT_EQ(text(), "Good day.");
}

// Escape in the middle of a line does what Skip does; the mode beneath
// hears nothing of it.
TEST_F(HMRealtimeTest, EscapeSkipsTheScene) {
  start("AddCharacter maid 300\nCharacterSpeak maid | short\nCharacterSpeak maid | voiced\n");
  steps(5);
  ASSERT_EQ(text(), "Good day.");
  EXPECT_TRUE(app->dispatchKeyDown(27, 0));
  EXPECT_TRUE(mode->isEnding());
  steps(5);
  EXPECT_EQ(mode->getState(), GameMode::STATE_ENDED);
}

// A quick double click on Next through the last line: the click ends the
// scene, and the second one of the same frame was aimed at Next too; it
// never reaches the button the place beneath has there.
TEST_F(HMRealtimeTest, QuickClicksOnNextThroughTheLastLineStayOutOfThePlaceBeneath) {
  GameMode* place = new GameMode();
  app->pushMode(place);
  cstest::RecTarget mapTarget;
  SmartPtr<CustomButton> map(new CustomButton(7, "btn_next"));
  map->setCallbackTarget(&mapTarget);
  place->addControl(SmartPtr<Sprite>(map.get()));
  map->setPositionInts(892, 716);
  start("Speak 100 | Bob | short\n");
  steps(200);
  ASSERT_EQ(text(), "Good day.");
  const Point at = mode->getNextButton()->getBounds().getCenter();
  const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
  int last = 0, next = 0;
  auto frame = [&] {
    platform->advanceTicks(16);
    app->frameStep(last, next, false);
  };
  platform->pushMouseMove(x, y);
  frame();
  for (int i = 0; i < 2; ++i) {
    platform->pushMouseButtonDown(1, x, y);
    platform->pushMouseButtonUp(1, x, y);
  }
  frame();
  EXPECT_EQ(app->getTopMode(), place);
  EXPECT_TRUE(mapTarget.calls.empty());
  // A click once the place shows is the place's.
  platform->pushMouseButtonDown(1, x, y);
  platform->pushMouseButtonUp(1, x, y);
  frame();
  EXPECT_EQ(mapTarget.calls.size(), 1u);
}

// The plate stands centred under whoever speaks, facing either way, and
// stays wholly on the screen by its edge.
TEST_F(HMRealtimeTest, NamePlateCentredUnderTheSpeaker) {
  start("AddCharacter maid 300\nCharacterSpeak maid | short\nAddCharacter maid 800\nCharacterSpeak maid | short\n"
        "AddCharacter maid 1010\nCharacterSpeak maid | short\n");
  const int w = 120;
  auto speakerCentre = [&] {
    return static_cast<int>(mode->findCharacter("maid")->sprite->getDrawnBounds().getCenter().x);
  };
  EXPECT_EQ(mode->getNameBox()->getX(), speakerCentre() - w / 2);
  EXPECT_EQ(mode->getNameBox()->getY(), 578);
  EXPECT_EQ(std::string(mode->getNameText()->getText().getChars()), "Marian");
  // The name text centred on the plate, 5 pixels down.
  EXPECT_EQ(mode->getNameText()->getX(), mode->getNameBox()->getX() + 60 - 90);
  EXPECT_EQ(mode->getNameText()->getY(), 578 + 20 - 15 + 5);
  steps(1);
  mode->onCallback(CutsceneMode::CB_CONTINUE, 0);
  EXPECT_EQ(mode->findCharacter("maid")->sprite->getScaleX(), -1.0f);  // drawn mirrored
  EXPECT_EQ(mode->getNameBox()->getX(), speakerCentre() - w / 2);
  EXPECT_EQ(mode->getNameText()->getX(), mode->getNameBox()->getX() + 60 - 90);
  steps(1);
  mode->onCallback(CutsceneMode::CB_CONTINUE, 0);
  EXPECT_EQ(mode->getNameBox()->getX(), std::min(speakerCentre() - w / 2, 1024 - w));
}

TEST_F(HMRealtimeTest, LongLinesGetSmallerFontsNeverLarger) {
  start("AddCharacter maid 300\nCharacterSpeak maid | short\nCharacterSpeak maid | long\nSpeak 1 | a | long\n"
        "Speak 1 | a | short\n");
  const int shortSize = mode->getTextLabel()->getFont()->getSize();
  EXPECT_EQ(shortSize, 20);
  steps(1);
  mode->onCallback(CutsceneMode::CB_CONTINUE, 0);
  const int longSize = mode->getTextLabel()->getFont()->getSize();
  EXPECT_LT(longSize, 20);
  mode->onCallback(CutsceneMode::CB_CONTINUE, 0);
  // Speak fits into 637 x 90, less room than 750 x 130.
  EXPECT_LT(mode->getTextLabel()->getFont()->getSize(), longSize);
  mode->onCallback(CutsceneMode::CB_CONTINUE, 0);
  EXPECT_EQ(mode->getTextLabel()->getFont()->getSize(), 20);
}

TEST_F(HMRealtimeTest, ReadingTimes) {
  struct Case {
    const char* key;
    float seconds;
  };
  const Case cases[] = {{"short", 3.0f}, {"ten", 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    start(std::string("Speak 1 | a | ") + c.key + "\n");
    ASSERT_TRUE(mode->getContinueTimer());
    EXPECT_FLOAT_EQ(mode->getContinueTimer()->getDuration(), c.seconds);
    EXPECT_FLOAT_EQ(mode->getSpeechEndTime(), c.seconds);
    mode->onCallback(CutsceneMode::CB_END, 0);
  }
}

TEST_F(HMRealtimeTest, MusicFallsBackToSceneAndOtherwiseStays) {
  struct Case {
    std::set<std::string> contexts;
    std::vector<std::string> switches;
  };
  const Case cases[] = {
      {{"cutscene::scene.txt", "scene"}, {"CutScene::scene.txt 0"}},
      {{"scene"}, {"Scene 0"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    music()->contexts = c.contexts;
    music()->switches.clear();
    start("Wait 1\n");
    EXPECT_EQ(music()->switches, c.switches);
    mode->onCallback(CutsceneMode::CB_END, 0);
  }
}

TEST_F(HMRealtimeTest, CursorWhileOnTop) {
  SmartPtr<Image> arrow = app->createImage(8, 8, true);
  app->getTheme()->setDefaultCursor(arrow);
  app->showCursor(false);
  start("Wait 1\n");
  EXPECT_TRUE(app->isCursorShown());
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu on"}));
  app->pushMode(new apptest::RecMode("over", &events));
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu off"}));
  app->getTopMode()->endMode();
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu on"}));
  mode->onCallback(CutsceneMode::CB_END, 0);
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu off"}));
}

TEST_F(HMRealtimeTest, ThePaintersCloudsFollowHerAndLiveOutWhenSheGoes) {
  start("AddCharacter painter_ghost_aura 500 3 100\nShowCharacter painter_ghost_aura 0\nWait 1\n"
        "HideCharacter painter_ghost_aura 0\nWait 1\nAddCharacter maid 300\nShowCharacter maid 0\nWait 1\n");
  ASSERT_TRUE(mode->getAura());
  ParticleEmitter* aura = mode->getAura().get();
  CSCharacter* ghost = mode->findCharacter("painter_ghost_aura");
  EXPECT_EQ(aura->getPosition().x, ghost->sprite->getBounds().getCenter().x);
  EXPECT_EQ(aura->getPosition().y, ghost->sprite->getBounds().getCenter().y);
  EXPECT_EQ(aura->getLayer(), ghost->sprite->getLayer() + 2);
  steps(2);
  const int clouds = mode->getAura()->getParticleCount();
  EXPECT_GT(clouds, 0);
  steps(2);  // hidden: the clouds are handed to the mode, no new ones
  EXPECT_FALSE(mode->getAura());
  EXPECT_GE(mode->getParticles().size(), clouds);
  steps(8);
  EXPECT_FALSE(mode->getAura());  // only her name brings the clouds
}

TEST_F(HMRealtimeTest, OpeningFadeKeepsTheModeSeeThroughAndAnEndDuringItStillFadesOut) {
  start("FadeStart\nFadeEnd\nAddCharacter maid 300\n");
  EXPECT_TRUE(mode->isFadingIn());
  steps(2);
  EXPECT_FALSE(mode->isFadingIn());
  EXPECT_NE(mode->getFlags() & GameMode::FLAG_SEE_THROUGH, 0);
  // The name text fades in with the words.
  EXPECT_TRUE(mode->getNameText()->findController<SCLinearFade>(0));
  EXPECT_NE(app->getTopMode(), nullptr);
  steps(2);
  EXPECT_EQ(mode->getState(), GameMode::STATE_ENDED);
}

// The panel and Next come and go with the words, Next at their alpha, the
// panel opaque: never an empty panel while the scene fades in, the speaker
// walks in or the scene fades out, and nothing under it shows through. The
// characters stand under the panel, Next over it.
TEST_F(HMRealtimeTest, ThePanelAndNextComeAndGoWithTheWords) {
  start("FadeStart\nFadeEnd\nAddCharacter maid 300\nShowCharacter maid 1.5\nCharacterSpeak maid | short\n");
  const auto drawn = [](Sprite* s) { return s->isVisible() && s->getAlpha() > 0.0f; };
  Label* words = mode->getTextLabel().get();
  CSCharacter* maid = mode->findCharacter("maid");
  ASSERT_NE(maid, nullptr);
  EXPECT_LT(maid->sprite->getLayer(), mode->getDialoguePanel()->getLayer());
  EXPECT_GT(mode->getNextButton()->getLayer(), mode->getDialoguePanel()->getLayer());
  int shown = 0;
  for (int frame = 0; frame < 200 && mode->getState() != GameMode::STATE_ENDED; ++frame) {
    SCOPED_TRACE(frame);
    const bool wordsDrawn = drawn(words) && !text().empty();
    Sprite* panel = mode->getDialoguePanel().get();
    for (Sprite* s : {panel, static_cast<Sprite*>(mode->getNextButton().get())}) {
      ASSERT_EQ(drawn(s), wordsDrawn) << text() << " at " << words->getAlpha();
      if (wordsDrawn) {
        EXPECT_EQ(s->getAlpha(), s == panel ? 1.0f : words->getAlpha());
      }
    }
    if (wordsDrawn && words->getAlpha() == 1.0f && ++shown == 5) mode->onCallback(CutsceneMode::CB_END, 0);
    steps(1, 0.05f);
  }
  EXPECT_EQ(shown, 5);
  EXPECT_EQ(mode->getState(), GameMode::STATE_ENDED);
}

TEST_F(HMRealtimeTest, ScriptErrorsOfTheGamesLines) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"ShowCharacter painter_ghost_aura", "scene.txt:1: 'ShowCharacter' needs 2 arguments, has 1"},
      {"HideCharacter x", "scene.txt:1: 'HideCharacter' needs 2 arguments, has 1"},
      {"Speak 1 | a", "scene.txt:1: 'Speak' needs 'x | name | text key', has '1 | a'"},
      {"CharacterSpeak maid x y", "scene.txt:1: 'CharacterSpeak' needs 'character | text key', has 'maid x y'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(cstest::failure([&] { start(c.script); }), std::string("FatalErrorException: ") + c.error);
  }
}

}  // namespace

// A click while something is still coming only brings it: the movements
// end, the words show, and the line waits for a click on it. Escape and
// Skip still end the scene at once.
TEST_F(HMRealtimeTest, AClickShowsWhatIsComingAndOnlyAClickOnShownWordsGoesOn) {
  solid("maid_surprised", 40, 80, Color(0, 0, 255, 255));
  enum Input { CLICK, ESCAPE, SKIP };
  const std::string lines = "CharacterSpeak maid | short\nCharacterSpeak maid | ten\n";
  const struct {
    const char* name;
    std::string script;
    float before;  // seconds played before the input
    Input input;
    const char* after;  // the words once the input is over; null: the scene ends
  } cases[] = {
      {"during a fade in", "AddCharacter maid 300\nShowCharacter maid 1\n" + lines, 0.5f, CLICK, "Good day."},
      {"during a move", "AddCharacter maid 300\nSlideCharacter maid 700 2\n" + lines, 1.0f, CLICK, "Good day."},
      {"during the opening fade", "FadeStart\nAddCharacter maid 300\nShowCharacter maid 0.5\n" + lines, 0.25f,
       CLICK, "Good day."},
      {"as the words fade in after a new look",
       "FadeStart\nAddCharacter maid 300\nShowCharacter maid 0.5\nChangeEmotion maid surprised\n" + lines, 0.6f,
       CLICK, "Good day."},
      {"on shown words", "AddCharacter maid 300\nShowCharacter maid 1\n" + lines, 5.0f, CLICK,
       "one two three four five six seven eight nine ten"},
      {"Escape during a fade in", "AddCharacter maid 300\nShowCharacter maid 1\n" + lines, 0.5f, ESCAPE, nullptr},
      {"Skip during a fade in", "AddCharacter maid 300\nShowCharacter maid 1\n" + lines, 0.5f, SKIP, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.script, (std::string(c.name) + ".txt").c_str());
    for (float t = 0.0f; t < c.before; t += 0.05f) steps(1, 0.05f);
    CSCharacter* maid = mode->findCharacter("maid");
    ASSERT_NE(maid, nullptr);
    if (c.input == CLICK) mode->onMouseButtonUp(GameApp::BUTTON_LEFT, 1, 1);
    if (c.input == ESCAPE) app->dispatchKeyDown(27, 0);
    if (c.input == SKIP) mode->getSkipButton()->triggerCallback();
    if (!c.after) {
      EXPECT_TRUE(mode->isEnding());
      steps(10);
      EXPECT_EQ(mode->getState(), GameMode::STATE_ENDED);
      continue;
    }
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(maid->sprite->getAlpha(), 1.0f);
    EXPECT_EQ(maid->sprite->getControllerCount(), 0);
    EXPECT_TRUE(mode->getTextLabel()->isVisible());
    EXPECT_EQ(mode->getTextLabel()->getAlpha(), 1.0f);
    // The line waits, however long, for a click on it.
    steps(200);
    EXPECT_EQ(text(), c.after);
    EXPECT_FALSE(mode->isEnding());
    mode->onMouseButtonUp(GameApp::BUTTON_LEFT, 1, 1);
    if (std::string(c.after) == "Good day.") EXPECT_EQ(text().substr(0, 3), "one");
    mode->onCallback(CutsceneMode::CB_END, 0);
    steps(2);
  }
}
