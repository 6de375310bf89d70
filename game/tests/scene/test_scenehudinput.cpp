// The scene's mouse and keys with the HUD over it, hints through the HUD,
// the hole effect's condition and the wrong-click penalty.
#include <gtest/gtest.h>

#include "hmingamemenu.h"
#include "hmtipmode.h"
#include "hocore/scopeeffect.h"
#include "hudtestkit.h"
#include "hmpuzzles/puzzlehud.h"

using namespace hudtest;

namespace {

// The options land between the background and the groups, so each option line must end in its own
// newline or it would run into "Group Inv". An empty string leaves a plain scene.
std::string script(const std::string& options) {
  return "Background bg\n" + options +
         "Group Inv\nClass inventory\nItem Key\nEndGroup\n"
         "Group Scenery\nClass sceneitem\nItem Lamp\nItem Door\nTag cursor Cursor-ZoomIn\nEndGroup\n"
         "Group Keys\nItem KeyA\nHintable true\nItem KeyB\nEndGroup\n";
}

// Drives the scene's own input handlers and reads its state back through SceneAccess. The one
// scene, input.hos, has a lamp, a door with a cursor tag, an inventory key and two items to find.
// Tests that loop over cases rebuild the whole fixture for each case, so no click times, hints or
// bar state carry over.
class SceneHudInputTest : public HudTest {
 protected:
  SceneAccess* play(const std::string& options = "", const gametest::Files& more = {}) {
    gametest::Files files = {{"input.hos", script(options)}};
    // Extra files are merged after the script, so an entry named input.hos would replace it.
    for (const auto& [name, text] : more) files[name] = text;
    // The pictures have to be in the files before beginHud takes them. The tests rely on these
    // places: 610, 310 hits the door, while 100, 100 hits neither thing.
    placed(files, "lamp", 400, 300, 40, 30, Color(180, 30, 30, 255));
    placed(files, "door", 600, 300, 40, 30, Color(30, 30, 180, 255));
    beginHud(files);
    // Tips are turned off before the scene is entered. isTipShown still turns true for TipPenalty
    // and TipInactivity in the tests below, so it can be checked with tips off.
    profile->setTipsEnabled(false);
    scene = enter("input.hos");
    step(0.6f);
    return scene;
  }
  SceneAccess* playWithSpotlight() {
    // The dark overlay has the size of the whole 1024 by 768 screen and the frame is a small
    // picture of 100 by 80. The tests that call setHoleEffect start from here.
    return play("Overlay dark\nHole frame holes.txt\n",
                {{"dark.png", imagetest::makePng(1024, 768, 6, imagetest::solid(Color(0, 0, 0, 255)))},
                 {"frame.png", imagetest::makePng(100, 80, 6, imagetest::solid(Color(250, 250, 250, 255)))},
                 {"holes.txt", "Rect -50 -40 -40 -30\n"}});
  }
  bool cursor(const char* name) { return getCursorManager()->getContextOn(name); }
  // Clicks on empty background at the given ticks.
  void missesAt(const std::vector<unsigned>& ticks, int x = 100, int y = 100) {
    // The clock is set before each click, because the scene times its clicks by the platform's
    // ticks. No time passes through step, so the misses are exactly as far apart as the given
    // ticks.
    for (unsigned t : ticks) {
      app->platform->setTicks(t);
      scene->onMouseButtonUp(1, x, y);
    }
  }
  // Counts the entries instead of looking for one, so that a target registered twice shows up as
  // 2.
  int updateTargetsHolding(IUpdateTarget* target) {
    List<IUpdateTarget*> targets = scene->getUpdateTargets();
    int n = 0;
    for (int i = 0; i < targets.size(); ++i) n += targets[i] == target;
    return n;
  }

  SceneAccess* scene = nullptr;
};

// Key 27 is Escape. It opens the menu in the three kinds of scene tried, but not once closing is
// blocked. The 'e' row is reported as not handled and still flips the expert mode, so the return
// value alone does not tell whether a key did something.
TEST_F(SceneHudInputTest, KeysTable) {
  const struct {
    const char* options;
    bool blockClose;
    int key;
    bool handled;
    bool menu;
  } cases[] = {
      {"", false, 27, true, true},
      {"SceneType zoomin\n", false, 27, true, true},
      {"SceneType hiddenobjects\n", false, 27, true, true},
      {"SceneType hiddenobjects\n", true, 27, false, false},
      {"", false, 'e', false, false},
      {"", false, 'x', false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + std::to_string(c.key));
    // The framework has already run SetUp before the body and runs TearDown after it. Calling
    // TearDown first and SetUp second keeps the pairs balanced while each row gets a new
    // application and profile.
    TearDown();
    SetUp();
    play(c.options);
    if (c.blockClose) scene->cmdBlockClose(true);
    // Read before the key is sent, since the last check compares the mode with what it was.
    const bool expert = profile->isExpertMode();
    EXPECT_EQ(scene->onKeyDown(c.key, 0), c.handled);
    EXPECT_EQ(dynamic_cast<HMInGameMenu*>(app->getTopMode()) != nullptr, c.menu);
    EXPECT_EQ(profile->isExpertMode(), c.key == 'e' ? !expert : expert);
  }
}

// The moves go from the door to empty ground, to the HUD, back to the door and straight to the HUD
// again. Each cursor therefore has to be taken away as well as set, also where one directly
// replaces the other.
TEST_F(SceneHudInputTest, CursorsFromTheHudAndTheCursorTag) {
  play();
  const struct {
    int x, y;
    bool zoomin, hud;
  } moves[] = {{610, 310, true, false}, {100, 100, false, false}, {500, 700, false, true},
               {610, 310, true, false}, {50, 650, false, true}};
  for (const auto& m : moves) {
    SCOPED_TRACE(std::to_string(m.x) + "," + std::to_string(m.y));
    EXPECT_TRUE(scene->onMouseMove(m.x, m.y));
    // The tag in the script is written Cursor-ZoomIn, but the context is asked for in lower case.
    EXPECT_EQ(cursor("cursor-zoomin"), m.zoomin);
    EXPECT_EQ(cursor("HMHud"), m.hud);
  }
}

TEST_F(SceneHudInputTest, AHeldThingsSlotShowsItOutUntilPutBack) {
  play();
  scene->cmdAddToInventory("key");
  step(1.2f);
  // The slot is looked up again at each call, so the tint is that of the slot the bar holds at
  // that moment.
  auto tint = [&] { return hud->findItem("key")->m_pSprite->getTint().toKey(); };
  EXPECT_EQ(tint(), Color::White.toKey());
  scene->setCurrentItem(scene->item("key"));
  step(0.1f);
  EXPECT_EQ(tint(), HUD::outTint().toKey());
  // Put back on the bar.
  EXPECT_TRUE(scene->onMouseButtonUp(1, 500, 760));
  step(0.1f);
  EXPECT_EQ(tint(), Color::White.toKey());
}

TEST_F(SceneHudInputTest, AClickOnTheHudDropsTheHeldItemUncounted) {
  play();
  scene->cmdAddToInventory("key");
  scene->setCurrentItem(scene->item("key"));
  ASSERT_TRUE(scene->getCurrentItem());
  // The point is on the bar but not on the key's slot, so the click puts the key back without
  // picking it up again. It is reported as handled, yet leaves no click time behind.
  EXPECT_TRUE(scene->onMouseButtonUp(1, 500, 760));
  EXPECT_FALSE(scene->getCurrentItem());
  EXPECT_EQ(scene->m_lClickTimes.size(), 0);
  // Picked from the bar again and used on the scene.
  Point slot = hud->findItem("key")->m_pSprite->getPosition();
  EXPECT_TRUE(scene->onMouseButtonUp(1, static_cast<int>(slot.x), static_cast<int>(slot.y)));
  EXPECT_EQ(scene->getCurrentItem(), scene->item("key"));
}

// The bridge: a thing taken and its message read with a click; the bar
// stays on the bag, and the next click on the thing's slot takes it.
TEST_F(SceneHudInputTest, AMessageReadLeavesTheBagShownForItsThing) {
  play();
  // Parks the pointer away from the bar, so that the bar is not held up by the pointer resting on
  // it.
  app->platform->setMousePosition(500, 200);
  scene->cmdAddToInventory("key");
  scene->showMessage("You take the key: it is in your bag.");
  step(0.05f, 20);
  const Rect box = scene->m_pMessageBack->getContentBounds();
  const Point middle = box.getCenter();
  app->platform->setMousePosition(static_cast<int>(middle.x), static_cast<int>(middle.y));
  ASSERT_TRUE(scene->onMouseButtonUp(1, static_cast<int>(middle.x), static_cast<int>(middle.y)));
  // Closing the message takes some frames. The loop gives it up to 100 steps of 0.05, or five
  // seconds, and the assertion after it catches a message that stays.
  for (int i = 0; i < 100 && scene->isMessageShowing(); ++i) step(0.05f);
  ASSERT_FALSE(scene->isMessageShowing());
  // Another five seconds with the pointer still at the middle of the message box, well off the
  // bar: time enough for the bar to go down if it were going to.
  step(0.05f, 100);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  const Point slot = hud->findItem("key")->m_pSprite->getPosition();
  EXPECT_TRUE(scene->onMouseButtonUp(1, static_cast<int>(slot.x), static_cast<int>(slot.y)));
  EXPECT_EQ(scene->getCurrentItem(), scene->item("key"));
}

// A click on a slot's place while the bar slides, down (the pointer left
// it) or up (the pointer came to the bottom), waits for the bar and then
// takes the slot's thing: never the task list under it.
TEST_F(SceneHudInputTest, AClickOnTheSlidingBarTakesTheSlotOnceTheBarIsUp) {
  for (const bool rising : {false, true}) {
    SCOPED_TRACE(rising ? "rising" : "going down");
    TearDown();
    SetUp();
    play();
    scene->cmdAddToInventory("key");
    step(0.05f, 20);
    // Measured while the bar is up. The later click uses this resting place, not the place where
    // the slot is drawn during the slide.
    const Point slot = hud->findItem("key")->m_pSprite->getPosition();
    const int x = static_cast<int>(slot.x), y = static_cast<int>(slot.y);
    app->platform->setMousePosition(x, y);
    step(0.05f);
    app->platform->setMousePosition(500, 200);
    // Moving the pointer onto the slot and away again lets the bar go down. Both cases start from
    // a fully hidden bar, so the slide that follows is the one under test.
    for (int i = 0; i < 100 && hud->getBarState() != HUD::BAR_HIDDEN; ++i) step(0.05f);
    ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
    if (rising) {
      ASSERT_TRUE(hud->onMouseMove(x, 760));
    } else {
      // The bar is brought up and then sent down again, which gives a downward slide with a known
      // start.
      hud->moveInventory(1, true);
      step(0.05f);
      hud->moveInventory(0, false);
    }
    step(0.05f, 3);
    // After three steps of 0.05 the bar must be midway in both directions. Without these bounds
    // the click could fall on a resting bar and the test would prove nothing about sliding.
    ASSERT_GT(hud->getOffset().y, 30.0f);
    ASSERT_LT(hud->getOffset().y, 85.0f);
    app->platform->setMousePosition(x, y);
    EXPECT_TRUE(scene->onMouseButtonUp(1, x, y));
    // The click is accepted at once but takes nothing yet. The key comes into the hand within the
    // next two seconds, when the bar is up.
    EXPECT_FALSE(scene->getCurrentItem());
    for (int i = 0; i < 40 && !scene->getCurrentItem(); ++i) step(0.05f);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
    EXPECT_EQ(scene->getCurrentItem(), scene->item("key"));
  }
}

TEST_F(SceneHudInputTest, NoClicksWhileBusy) {
  play();
  scene->m_bBusy = true;
  // Five misses within 400 ticks would be enough for a penalty in an idle scene. Here not even a
  // click time is stored.
  missesAt({100, 200, 300, 400, 500});
  EXPECT_EQ(scene->m_lClickTimes.size(), 0);
  EXPECT_FALSE(scene->onMouseButtonDown(1, 100, 100));
  scene->m_bBusy = false;
  // A state other than zero refuses clicks by itself, with the busy flag already cleared.
  scene->m_nEndSoundState = 1;
  EXPECT_FALSE(scene->onMouseButtonUp(1, 100, 100));
  scene->m_nEndSoundState = 0;
  scene->onMouseButtonUp(1, 100, 100);
  // Exactly one, so the clicks refused above were dropped and not kept for later.
  EXPECT_EQ(scene->m_lClickTimes.size(), 1);
}

TEST_F(SceneHudInputTest, FiveMissesWithinFiveSecondsArePenalised) {
  const struct {
    unsigned span;
    bool penalty;
  } cases[] = {{4900, true}, {5100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.span);
    TearDown();
    SetUp();
    play();
    const int sounds = app->audio->starts;
    std::vector<unsigned> ticks;
    // Spreads five clicks evenly over the span, multiplying before dividing so that the last lands
    // exactly on its end. A span of 4900 gives 10000, 11225, 12450, 13675 and 14900; one of 5100
    // ends at 15100, just outside the five seconds.
    for (unsigned i = 0; i < 5; ++i) ticks.push_back(10000 + c.span * i / 4);
    missesAt(ticks);
    EXPECT_EQ(static_cast<bool>(scene->m_pPenaltyTimer), c.penalty);
    // Five "wrong_click", and "click_penalty" with a penalty.
    EXPECT_EQ(app->audio->starts - sounds, c.penalty ? 6 : 5);
    EXPECT_EQ(profile->getTipManager()->isTipShown("TipPenalty"), c.penalty);
  }
}

TEST_F(SceneHudInputTest, ClicksOnTheHudNeverCount) {
  play();
  const int sounds = app->audio->starts;
  // Six quick clicks on the bar, more than the five that bring a penalty on the background. They
  // make no sound either.
  missesAt({100, 200, 300, 400, 500, 600}, 500, 760);
  EXPECT_EQ(scene->m_lClickTimes.size(), 0);
  EXPECT_FALSE(scene->m_pPenaltyTimer);
  EXPECT_EQ(app->audio->starts, sounds);
}

TEST_F(SceneHudInputTest, ASecondPenaltyRestartsFiveSecondsWithOneEffect) {
  play();
  scene->doPenalty();
  SmartPtr<ParticleEmitter> emitter = scene->m_pPenaltyEmitter;
  ASSERT_TRUE(emitter);
  EXPECT_EQ(emitter->getLayer(), 11018);
  EXPECT_EQ(emitter->getPosition(), Point(512.0f, 768.0f));
  // The emitter must be among the scene's update targets exactly once, or it would be updated
  // twice a frame.
  EXPECT_EQ(updateTargetsHolding(emitter.get()), 1);
  step(1.0f, 3);
  scene->doPenalty();
  EXPECT_EQ(scene->m_pPenaltyEmitter, emitter);
  EXPECT_EQ(updateTargetsHolding(emitter.get()), 1);
  // Seven steps of 0.7 make 4.9 seconds after the second penalty, so the timer still runs; 0.2
  // more makes 5.1 and it is gone. Had the timer not restarted, the three seconds before would
  // have ended it long ago.
  step(0.7f, 7);
  EXPECT_TRUE(scene->m_pPenaltyTimer);
  step(0.2f);
  EXPECT_FALSE(scene->m_pPenaltyTimer);
  EXPECT_EQ(updateTargetsHolding(emitter.get()), 0);
  // The next penalty uses the same emitter.
  scene->doPenalty();
  EXPECT_EQ(scene->m_pPenaltyEmitter, emitter);
  EXPECT_EQ(updateTargetsHolding(emitter.get()), 1);
}

TEST_F(SceneHudInputTest, HintsThroughTheHud) {
  play();
  EXPECT_FALSE(hud->getHint()->isCharged());
  // Despite its name, this leaves the meter fully charged.
  hud->resetHint();
  ASSERT_TRUE(hud->getHint()->isCharged());
  // One hintable item left.
  scene->item("keyb")->nState = HO_STATE_FOUND;
  // The charged moon asks the scene; a used hint starts the next time.
  EXPECT_TRUE(hud->onMouseButtonUp(1, 50, 650));
  EXPECT_EQ(hud->getHintUsages(), 1);
  EXPECT_FALSE(hud->getHint()->isCharged());
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipInactivity"));
  // The end point of the path's first segment is where the hint leads. With keyb found, keya is
  // the one target left, so the place is certain.
  EXPECT_EQ(hud->getHint()->getEmitter()->getBezierSegment(0)->p4,
            scene->item("keya")->pSprite->getContentBounds().getCenter());
  // While the hourglass is up no hint is given.
  hud->resetHint();
  getCursorManager()->setContext("HMHourglass", true);
  EXPECT_FALSE(hud->triggerHint());
  getCursorManager()->setContext("HMHourglass", false);
  // Without a hintable item the meter keeps its charge.
  for (const char* name : {"keya", "keyb"}) scene->item(name)->nState = HO_STATE_FOUND;
  EXPECT_FALSE(hud->triggerHint());
  EXPECT_TRUE(hud->getHint()->isCharged());
  EXPECT_EQ(hud->getHintUsages(), 1);
}

TEST_F(SceneHudInputTest, TheHintStateStaysWithTheSceneUnderAnother) {
  play();
  // Thirty steps of 0.5 are 15 seconds, and play has already let 0.6 pass. The first hint takes 30
  // seconds to charge, so the meter stands at 15.6 / 30, or 52 percent.
  step(0.5f, 30);
  const float percentage = hud->getHintPercentage();
  EXPECT_NEAR(percentage, 52.0f, 0.5f);
  auto* other = new RecordingMode();
  app->pushMode(other);
  hud->attach(other);
  // Values unlike the scene's own, four usages and 10 percent. If they leaked into the scene, the
  // checks after endMode would show it.
  hud->setHintState(4, 10.0f);
  other->endMode();
  EXPECT_EQ(hud->getParentMode(), static_cast<GameMode*>(scene));
  EXPECT_EQ(hud->getHintUsages(), 0);
  EXPECT_NEAR(hud->getHintPercentage(), percentage, 0.01f);
}

// A close-up that ends with a fade hands the HUD back to its opener at once,
// so the opener never shows its task list without the panel.
TEST_F(SceneHudInputTest, ACloseUpHandsTheHudBackToItsOpenerBeforeItsFade) {
  beginHud({{"opener.hos",
             "Background bg\nGroup Scenery\nClass sceneitem\nItem Door\nAction click\nDo OpenScene zoom.hos\n"
             "EndGroup\nGroup Keys\nItem KeyA\nEndGroup\n"},
            {"zoom.hos",
             "SceneType zoomin\nBackground closeup_bg\nGroup Scenery\nClass sceneitem\nItem Lamp\nAction click\n"
             "Do SceneCompleted\nEndGroup\n"}});
  profile->setTipsEnabled(false);
  scene = enter("opener.hos");
  step(0.5f, 3);
  // Runs the door's click action directly, so the test needs no picture position or mouse for it.
  scene->queueItemAction(scene->item("door"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  step(0.02f, 3);
  SceneMode* closeUp = topScene();
  ASSERT_TRUE(closeUp && closeUp != scene);
  ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(closeUp));

  closeUp->queueItemAction(closeUp->getItem("lamp"), "click", SmartPtr<HOItem>());
  closeUp->processCommands();
  // Compares addresses and does not follow the pointer, so it can be asked about the close-up even
  // after that mode has left the stack and may be gone.
  auto onStack = [&](GameMode* mode) {
    for (int i = 0; i < app->getModeCount(); ++i)
      if (app->getMode(i) == mode) return true;
    return false;
  };
  int fadeFrames = 0;
  for (int i = 0; i < 500 && app->getTopMode() != scene; ++i) {
    step(0.02f);
    // Skips the frames before the close-up has left and the one where the opener is back on top.
    // What remains are the frames in which something else lies over the opener.
    if (onStack(closeUp) || app->getTopMode() == scene) continue;
    // The fade over the opener.
    ++fadeFrames;
    ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(scene));
    ASSERT_EQ(hud->getSceneMode(), static_cast<SceneMode*>(scene));
  }
  // If no such frame was seen, the assertions in the loop did not run and the test would pass
  // without checking anything.
  EXPECT_GT(fadeFrames, 0);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  EXPECT_EQ(hud->getParentMode(), static_cast<GameMode*>(scene));
}

TEST_F(SceneHudInputTest, AFullMeterComesBackFullAfterPuzzles) {
  // The puzzles reach the HUD through the game's hooks.
  const PuzzleHudHooks saved = getPuzzleHudHooks();
  getPuzzleHudHooks() = PuzzleHudHooks();
  registerPuzzleHUD();
  // Puzzles with their hint button on and with it off (all hints used).
  for (bool puzzleHints : {true, false}) {
    SCOPED_TRACE(puzzleHints ? "hints on" : "hints off");
    TearDown();
    SetUp();
    play();
    hud->resetHint();
    step(0.1f);
    ASSERT_TRUE(hud->getHint()->isCharged());
    // Three rounds on the same scene, so that charge lost when the HUD comes back would also be
    // noticed at the next push.
    for (int round = 0; round < 3; ++round) {
      auto* puzzle = new RecordingMode();
      app->pushMode(puzzle);
      // The scene has stored its charge as soon as the puzzle is pushed, before the HUD is moved
      // over the puzzle.
      EXPECT_FLOAT_EQ(scene->m_fHintPercentage, 100.0f);
      puzzlehud::showOverPuzzle(puzzle, puzzleHints);
      ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(puzzle));
      EXPECT_EQ(hud->isHintEnabled(), puzzleHints);
      step(0.5f, 4);
      puzzle->endMode();
      ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(scene));
      step(0.5f, 6);
      EXPECT_TRUE(hud->getHint()->isCharged());
      EXPECT_FLOAT_EQ(hud->getHintPercentage(), 100.0f);
    }
  }
  getPuzzleHudHooks() = saved;
}

TEST_F(SceneHudInputTest, HoleEffectConditionAndScopeSwitch) {
  // The hole effect switches the scene's spotlight: the scene has one.
  playWithSpotlight();
  scene->setHoleEffect(true);
  scene->setHoleEffect(true);
  scene->setHoleEffect(false);
  int count = 0;
  // Counts the entries, since the number matters here. Two switches on and one off leave one
  // entry, so the condition lasts until there have been as many switches off as on.
  for (int i = 0; i < scene->m_lGlobalConditions.size(); ++i) count += scene->m_lGlobalConditions[i] == "spriteholeeffecton";
  EXPECT_EQ(count, 1);
  scene->setHoleEffect(false);
  EXPECT_FALSE(scene->m_lGlobalConditions.containsValue("spriteholeeffecton"));
  EXPECT_FALSE(scene->isScopeEffectOn());
}

TEST_F(SceneHudInputTest, TheSpotlightShowsTheSystemCursorOverTheHud) {
  playWithSpotlight();
  scene->setHoleEffect(true);
  const struct {
    int x, y;
    bool hud;
  } cases[] = {{500, 300, false}, {50, 650, true}, {500, 600, false}, {950, 700, true}, {300, 200, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Checks the table against the HUD's real shape first. 500, 600 lies outside it although 50,
    // 650 is inside, so height alone does not decide.
    ASSERT_EQ(hud->containsPoint(Point(static_cast<float>(c.x), static_cast<float>(c.y))), c.hud);
    // Goes through the application and not straight to the scene, as the cursor shown is the
    // application's state.
    app->dispatchMouseMove(c.x, c.y, true);
    step(0.02f);
    EXPECT_EQ(app->isCursorShown(), c.hud);
  }
}

TEST_F(SceneHudInputTest, ScopeEffectsFollowTheCoresSwitch) {
  play("CreateScopeEffect\n");
  ASSERT_EQ(scene->getScopeEffects().size(), 1);
  ScopeEffect* effect = scene->getScopeEffects()[0];
  const struct {
    const char* verb;
    bool on;
  } cases[] = {{"enablescopeeffect", true}, {"disablescopeeffect", false}, {"enablescopeeffect", true}};
  for (const auto& c : cases) {
    // finishCommand takes a command already split into tokens, and these verbs need no item, so an
    // empty pointer is passed.
    scene->finishCommand(SmartPtr<HOItem>(), String(c.verb).split(" "));
    EXPECT_EQ(scene->isScopeEffectOn(), c.on) << c.verb;
  }
  // Hides and shows the effect itself, apart from the verbs. The last row left the switch on, so
  // the effect starts from a known state.
  scene->showScopeEffect(false);
  EXPECT_FALSE(effect->isVisible());
  scene->showScopeEffect(true);
  EXPECT_TRUE(effect->isVisible());
}

TEST_F(SceneHudInputTest, MenuAndMapButtonsReachTheScene) {
  play();
  hud->onCallback(3005, -1);
  EXPECT_NE(dynamic_cast<HMInGameMenu*>(app->getTopMode()), nullptr);
}

}  // namespace
