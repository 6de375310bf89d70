// A scene entered and restored, close-ups and their result codes, the end
// of a completed scene and the archives light cycle.
#include <gtest/gtest.h>

#include "scenetestkit.h"
#include "ui/uitestkit.h"

using namespace scenetest;

namespace {

// The door's Closed and Completed actions set different conditions, so a test can tell which one
// the parent ran. parent_mark stands after OpenScene in the same action and shows that the rest of
// the command still takes effect once a close-up is involved. Start leaves "started", which a
// restored scene must bring back from its record.
const char* kParent =
    "Background bg\n"
    "Group Scenery\nClass sceneitem\nItem Door\n"
    "Action click\nDo OpenScene c01_02b.hos\nDo setglobalcondition parent_mark\n"
    "Action Closed\nDo setcondition door_closed\n"
    "Action Completed\nDo setcondition door_done\n"
    "Item Chest\n"
    "Action click\nDo OpenScene c01_02c.hos\n"
    "Action Completed\nDo setcondition chest_done\n"
    "EndGroup\n"
    "Global\nAction Start\nDo setcondition started\n";

// KeyA is the one item outside the inventory group. The completion test turns just KeyA into a
// ghost and leaves Coin as it is, so an inventory item must not hold the scene open.
const char* kHiddenObjects =
    "SceneType hiddenobjects\nBackground closeup_bg\n"
    "Group Keys\nItem KeyA\nEndGroup\n"
    "Group Bag\nClass inventory\nItem Coin\nEndGroup\n";

// Both ways out set the global condition "seen" before they leave, so the tests can follow shared
// state back to the parent (run) or on to another scene (go).
const char* kCloseUp =
    "SceneType zoomin\nBackground closeup_bg\n"
    "Group Scenery\nClass sceneitem\nItem Lamp\n"
    "Action run\nDo setglobalcondition seen\nDo SceneCompleted\n"
    "Action go\nDo setglobalcondition seen\nDo GoToScene c01_03a.hos\n"
    "EndGroup\n";

// Start completes the scene at once, so entering it is enough to set off the whole end sequence.
// "ended" marks the moment the End action runs.
const char* kEnding =
    "Background bg\n"
    "Group Scenery\nClass sceneitem\nItem Lamp\nEndGroup\n"
    "Global\nAction Start\nDo SceneCompleted\nAction End\nDo setcondition ended\n";

// The message comes before SceneCompleted, so the scene is already completed while its text is
// still on show.
const char* kEndingWithMessage =
    "Background bg\n"
    "Group Scenery\nClass sceneitem\nItem Lamp\nEndGroup\n"
    "Global\nAction Start\nDo message The door opens.\nDo SceneCompleted\n";

// Enters scripted scenes above a map mode and steps frames by hand. A scene's exit is observed in
// three places: the codes the map received, the result code held in the profile, and the stored
// scene record.
class SceneFlowTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // kEnding is registered under two names on purpose: c01_05a fades out and c01_10a does not, so
    // with the same script the difference can come from the scene's name alone. The two archives
    // scripts likewise differ just in the Hole line.
    begin({{"c01_02a.hos", kParent},
           {"c01_02b.hos", kCloseUp},
           {"c01_03a.hos", "Background bg\n"},
           {"c01_02c.hos", kHiddenObjects},
           {"c01_05a.hos", kEnding},
           {"c01_05b.hos", kEndingWithMessage},
           {"c01_10a.hos", kEnding},
           {"arch.hos", "SceneType archives\nBackground bg\nOverlay overlay_img\nHole hole_img holes.txt\n"},
           {"arch_nohole.hos", "SceneType archives\nBackground bg\nOverlay overlay_img\n"},
           {"holes.txt", "Rect -5 -5 5 5\n"}});
  }
  // The parent entered and its door clicked: the close-up is top.
  SceneMode* openCloseUp() {
    parent = enter("c01_02a.hos");
    parent->queueItemAction(parent->item("door"), "click", SmartPtr<HOItem>());
    // queueItemAction puts the click in the queue and processCommands carries it out, so the
    // close-up is already on top when topScene is read. The script's "Door" is looked up in lower
    // case.
    parent->processCommands();
    return topScene();
  }
  int countOnLayer(GameMode* mode, int layer) {
    int n = 0;
    List<SmartPtr<Sprite>> all = mode->getSprites();
    for (int i = 0; i < all.size(); ++i)
      if (all[i]->getLayer() == layer) ++n;
    return n;
  }
  // The condition is tested before each frame, so nothing is stepped if it already holds. Running
  // out of frames is not a failure here, so callers have to check the result afterwards. The
  // defaults allow 400 frames of 20 ms, which is 8 s.
  void runUntil(const std::function<bool()>& done, int maxFrames = 400, unsigned ms = 20) {
    for (int i = 0; i < maxFrames && !done(); ++i) frame(ms);
  }
  // Stays null until openCloseUp or the test itself enters the parent scene.
  SceneAccess* parent = nullptr;
};

TEST_F(SceneFlowTest, EnteredThenLeftThenRestored) {
  SceneAccess* scene = enter("c01_02a.hos");
  EXPECT_NE(log().find("Enter Scene: c01_02a.hos"), std::string::npos);
  EXPECT_FALSE(scene->isRestored());
  EXPECT_TRUE(scene->m_lConditions.containsValue("started"));
  scene->takeCalls();
  // Save and exit leaves without a fade: one frame later the map is on top and has its code.
  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  frame();
  EXPECT_EQ(app->getTopMode(), map);
  ASSERT_EQ(map->codes.size(), 1u);
  EXPECT_EQ(map->codes[0], SRC_SAVE_AND_EXIT);
  ASSERT_NE(record("c01_02a.hos"), nullptr);
  EXPECT_TRUE(record("c01_02a.hos")->isStored());

  scene = enter("c01_02a.hos");
  EXPECT_NE(log().find("Load Scene: c01_02a.hos"), std::string::npos);
  EXPECT_TRUE(scene->isRestored());
  EXPECT_TRUE(scene->m_lConditions.containsValue("started"));
  // "started" has to come from the stored record. If Start ran again the condition would look the
  // same, so the recorded calls are searched as well.
  for (const std::string& c : scene->takeCalls()) EXPECT_NE(c, "do setcondition started");
}

TEST_F(SceneFlowTest, ZoominCloseUpOverItsParent) {
  SceneMode* closeUp = openCloseUp();
  ASSERT_NE(closeUp, nullptr);
  ASSERT_NE(closeUp, parent);
  EXPECT_EQ(closeUp->getSceneType(), SceneMode::TYPE_ZOOMIN);
  EXPECT_NE(closeUp->getFlags() & 0x04, 0);
  EXPECT_EQ(countOnLayer(closeUp, 0), 1);      // the dimmer
  EXPECT_EQ(countOnLayer(closeUp, 11012), 1);  // the frame
  // The parent's command waits for the close-up.
  EXPECT_TRUE(parent->m_pProcessingItem);
  EXPECT_FALSE(parent->m_pMessageLabel->isVisible());
  // Its close button is there from the start, at the close-ups' corner.
  EXPECT_NE(closeUp->findControlAt(899, 50), nullptr);
}

TEST_F(SceneFlowTest, ClosedCloseUpRunsClosedOnItsParent) {
  SceneMode* closeUp = openCloseUp();
  closeUp->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
  runUntil([&] { return app->getTopMode() == parent; });
  ASSERT_EQ(app->getTopMode(), parent);
  EXPECT_TRUE(parent->m_lConditions.containsValue("door_closed"));
  // The open command held the parent's processing item while the close-up was shown. It must be
  // released on return, or the parent would still count as busy.
  EXPECT_FALSE(parent->m_pProcessingItem);
  // The parent has used up the close-up's result code. If one were left in the profile, it could
  // be taken for the parent's own result.
  EXPECT_EQ(profile->getSceneResultCode(), SRC_NONE);
  ASSERT_NE(record("c01_02b.hos"), nullptr);
  EXPECT_NE(log().find("Close Scene: c01_02b.hos"), std::string::npos);
}

TEST_F(SceneFlowTest, CompletedCloseUpRunsCompletedWithItsSharedChanges) {
  SceneMode* closeUp = openCloseUp();
  closeUp->queueItemAction(closeUp->getItem("lamp"), "run", SmartPtr<HOItem>());
  closeUp->processCommands();
  runUntil([&] { return app->getTopMode() == parent; });
  ASSERT_EQ(app->getTopMode(), parent);
  EXPECT_TRUE(parent->m_lGlobalConditions.containsValue("seen"));
  // What the rest of the open command set is not overwritten by the
  // close-up's shared state.
  EXPECT_TRUE(parent->m_lGlobalConditions.containsValue("parent_mark"));
  EXPECT_TRUE(parent->m_lConditions.containsValue("door_done"));
  // Exactly one of the two result actions may run for a close-up.
  EXPECT_FALSE(parent->m_lConditions.containsValue("door_closed"));
  EXPECT_FALSE(parent->m_pProcessingItem);
}

TEST_F(SceneFlowTest, GoToSceneReachesTheMapAndKeepsTheSharedState) {
  SceneMode* closeUp = openCloseUp();
  closeUp->queueItemAction(closeUp->getItem("lamp"), "go", SmartPtr<HOItem>());
  closeUp->processCommands();
  runUntil([&] { return app->getTopMode() == map; });
  ASSERT_EQ(app->getTopMode(), map);
  // Close-up and parent both end here, yet the map must receive one code, not one for each mode
  // that closed.
  ASSERT_EQ(map->codes.size(), 1u);
  EXPECT_EQ(map->codes[0], SRC_GO_TO_SCENE);
  EXPECT_EQ(join(profile->getSceneRequest()), "c01_03a.hos");
  SceneAccess* next = enter("c01_03a.hos");
  // "seen" was set in a close-up whose parent ended with it, so the shared state must outlive both
  // scenes to reach the next one.
  EXPECT_TRUE(next->m_lGlobalConditions.containsValue("seen"));
}

TEST_F(SceneFlowTest, ChildExitCodesArePassedOnOnce) {
  SceneMode* closeUp = openCloseUp();
  closeUp->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  runUntil([&] { return app->getTopMode() == map; });
  ASSERT_EQ(app->getTopMode(), map);
  ASSERT_EQ(map->codes.size(), 1u);
  // The code raised in the close-up travels through the parent to the map unchanged, and both
  // scenes leave a record behind.
  EXPECT_EQ(map->codes[0], SRC_SAVE_AND_EXIT);
  EXPECT_NE(record("c01_02a.hos"), nullptr);
  EXPECT_NE(record("c01_02b.hos"), nullptr);
}

TEST_F(SceneFlowTest, CompletedSceneEndSoundEndActionsSaveAndFade) {
  SceneAccess* scene = enter("c01_05a.hos");
  ASSERT_NE(record("c01_05a.hos"), nullptr);
  EXPECT_TRUE(record("c01_05a.hos")->isCompleted());
  // The end advances one step a frame: the end sound state goes from 0 to 1 to 2, the third frame
  // closes the record and runs the End actions, and the fourth saves and sets the result code.
  // Added or dropped frames here shift every later check.
  EXPECT_EQ(scene->m_nEndSoundState, 0);
  frame();
  EXPECT_EQ(scene->m_nEndSoundState, 1);
  frame();
  EXPECT_EQ(scene->m_nEndSoundState, 2);
  // The End actions have to wait until the sound state has reached 2.
  EXPECT_FALSE(scene->m_lConditions.containsValue("ended"));
  frame();
  EXPECT_TRUE(record("c01_05a.hos")->isClosed());
  EXPECT_TRUE(scene->m_lConditions.containsValue("ended"));
  frame();
  // Saved; the completed flag stays for the case map.
  EXPECT_TRUE(record("c01_05a.hos")->isCompleted());
  EXPECT_TRUE(record("c01_05a.hos")->isStored());
  EXPECT_EQ(profile->getSceneResultCode(), SRC_COMPLETED);
  // The fade takes two seconds.
  frames(90, 20);
  // 90 frames of 20 ms are 1.8 s, just short of the fade's two seconds. The 40 frames allowed next
  // add 0.8 s, so the fade must end within about 2.6 s.
  EXPECT_TRUE(map->codes.empty());
  runUntil([&] { return app->getTopMode() == map; }, 40);
  ASSERT_EQ(map->codes.size(), 1u);
  EXPECT_EQ(map->codes[0], SRC_COMPLETED);
}

// The message of a scene's last step is read, whole and inside the screen,
// before the scene fades.
TEST_F(SceneFlowTest, TheEndWaitsForItsMessage) {
  SceneAccess* scene = enter("c01_05b.hos");
  frames(50);  // 1 s
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  EXPECT_EQ(profile->getSceneResultCode(), SRC_NONE);
  EXPECT_FLOAT_EQ(scene->m_pMessageLabel->getAlpha(), 1.0f);
  EXPECT_EQ(std::string(scene->m_pMessageLabel->getText().getChars()), "The door opens.");
  // The text and its backing are separate sprites, so each is checked against the screen's top and
  // side edges.
  for (Sprite* part : {static_cast<Sprite*>(scene->m_pMessageBack.get()), static_cast<Sprite*>(scene->m_pMessageLabel.get())}) {
    const Rect r = part->getBounds();
    EXPECT_GE(r.top, 0);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 1024);
  }
  runUntil([&] { return profile->getSceneResultCode() == SRC_COMPLETED; });
  // The result code may appear only when the message has all but faded out.
  EXPECT_LT(scene->m_pMessageLabel->getAlpha(), 0.1f);
  runUntil([&] { return app->getTopMode() == map; });
  ASSERT_EQ(map->codes.size(), 1u);
  EXPECT_EQ(map->codes[0], SRC_COMPLETED);
}

TEST_F(SceneFlowTest, CompletedFinalSceneEndsWithoutTheFade) {
  enter("c01_10a.hos");
  // Four frames cover the same end steps as in an ordinary scene, and the fifth must already show
  // the map. That is 100 ms in all, far too short for a two-second fade.
  frames(4);
  frame();
  ASSERT_EQ(app->getTopMode(), map);
  ASSERT_EQ(map->codes.size(), 1u);
  EXPECT_EQ(map->codes[0], SRC_COMPLETED);
}

TEST_F(SceneFlowTest, ArchivesLightCycle) {
  SceneAccess* scene = enter("arch.hos");
  ASSERT_TRUE(scene->m_pArchivesTimer);
  EXPECT_FLOAT_EQ(scene->m_pArchivesTimer->getDuration(), SceneMode::ARCHIVES_FIRST_DARK);
  // 1.8 s of darkness, then at most 20 more frames of 20 ms: the second overlay has to appear
  // between 1.8 s and 2.2 s.
  frames(90, 20);
  EXPECT_FALSE(scene->hasSprite(scene->m_pOverlay2));
  runUntil([&] { return scene->hasSprite(scene->m_pOverlay2); }, 20);
  EXPECT_TRUE(scene->hasSprite(scene->m_pOverlay2));
  EXPECT_EQ(scene->m_nFlickerStep, 0);
  // Entry step - 1 is the wait that leads to that step, so it is compared before the callback is
  // fired. The loop uses five entries; the sixth wait is checked after it.
  const float expected[] = {0.2f, 0.1f, 0.2f, 0.2f, 0.1f, 0.2f};
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_FLOAT_EQ(scene->m_pArchivesTimer->getDuration(), expected[step - 1]);
    // From here the callbacks are called directly instead of waiting for the timer, so each phase
    // is checked by the duration it sets for the next.
    scene->onCallback(SceneMode::CB_ARCHIVES_FLICKER, 0);
    EXPECT_EQ(scene->m_nFlickerStep, step);
    // The overlay is shown on even steps and hidden on odd ones: step 0 begins lit and step 5 ends
    // dark.
    EXPECT_EQ(scene->hasSprite(scene->m_pOverlay2), step % 2 == 0);
  }
  EXPECT_FLOAT_EQ(scene->m_pArchivesTimer->getDuration(), 0.2f);
  // The sixth flicker callback ends the flicker and sets a 5 s wait instead of another short one.
  scene->onCallback(SceneMode::CB_ARCHIVES_FLICKER, 0);
  EXPECT_FLOAT_EQ(scene->m_pArchivesTimer->getDuration(), 5.0f);
  scene->onCallback(SceneMode::CB_ARCHIVES_ON, 0);
  EXPECT_TRUE(scene->hasSprite(scene->m_pOverlay2));
  EXPECT_FLOAT_EQ(scene->m_pArchivesTimer->getDuration(), 2.0f);
  // Opening the hole takes the overlay away for 20 s, and this phase is also what starts the
  // dialogue.
  scene->onCallback(SceneMode::CB_ARCHIVES_HOLE_ON, 0);
  EXPECT_FALSE(scene->hasSprite(scene->m_pOverlay2));
  EXPECT_FLOAT_EQ(scene->m_pArchivesTimer->getDuration(), 20.0f);
  // The first archives dialogue opens, chained.
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_TRUE(scene->m_bChainedDialog);
  EXPECT_TRUE(profile->isDialogueD04Played());
  scene->onCallback(SceneMode::CB_ARCHIVES_HOLE_OFF, 0);
  EXPECT_FLOAT_EQ(scene->m_pArchivesTimer->getDuration(), 10.0f);
}

// Counts controls that are both a CustomButton and on layer 11013; the cast keeps other kinds of
// control on that layer out of the count.
int closeButtons(GameMode* mode) {
  int n = 0;
  List<SmartPtr<Sprite>> controls = mode->getControls();
  for (int i = 0; i < controls.size(); ++i)
    if (dynamic_cast<CustomButton*>(controls[i].get()) && controls[i]->getLayer() == 11013) ++n;
  return n;
}

TEST_F(SceneFlowTest, HiddenObjectsCloseUpPopsUpAndCompletesWhenOnlyGhostsAreLeft) {
  parent = enter("c01_02a.hos");
  parent->queueItemAction(parent->item("chest"), "click", SmartPtr<HOItem>());
  parent->processCommands();
  SceneMode* closeUp = topScene();
  ASSERT_NE(closeUp, parent);
  EXPECT_EQ(closeUp->getSceneType(), SceneMode::TYPE_HIDDENOBJECTS);
  // The pop-up grows in; the close button joins once it is open.
  EXPECT_EQ(closeButtons(closeUp), 0);
  EXPECT_GT(closeUp->getBackground()->getControllerCount(), 0);
  // At 20 ms a frame this is 0.2 s, still inside the growth. The next 20 frames bring it to 0.6 s,
  // by when the button must be there.
  frames(10);
  EXPECT_EQ(closeButtons(closeUp), 0);
  frames(20);
  EXPECT_EQ(closeButtons(closeUp), 1);
  // A real item left keeps it open; only ghosts left closes it completed.
  frames(5);
  EXPECT_EQ(topScene(), closeUp);
  closeUp->getItem("keya")->hTags.set("ghost", "1");
  runUntil([&] { return app->getTopMode() == parent; });
  ASSERT_EQ(app->getTopMode(), parent);
  EXPECT_TRUE(parent->m_lConditions.containsValue("chest_done"));
  // The parent ran its Completed action, but the close-up's own record must not stay marked as
  // completed.
  EXPECT_FALSE(record("c01_02c.hos")->isCompleted());
}

// A scene whose end comes while something is shown over it (a tip pushed
// as a pop-up closes, as the final scene ends) ends once that is gone.
TEST_F(SceneFlowTest, ASceneEndingUnderAModeShownOverItWaitsForIt) {
  // Must be entered before the table is built, because the table copies the pointer into its
  // "after" fields.
  parent = enter("c01_02a.hos");
  const struct {
    const char* name;
    std::function<SceneMode*()> start;
    GameMode* after;
  } cases[] = {
      {"a closed pop-up",
       [&]() -> SceneMode* {
         parent->queueItemAction(parent->item("chest"), "click", SmartPtr<HOItem>());
         parent->processCommands();
         SceneMode* closeUp = topScene();
         // 0.6 s lets the pop-up finish growing before it is told to close.
         frames(30);
         closeUp->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
         return closeUp;
       },
       parent},
      {"the final scene", [&]() -> SceneMode* { return enter("c01_10a.hos"); }, parent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneMode* scene = c.start();
    ASSERT_NE(scene, nullptr);
    // A tip lets the modes below it play on.
    GameMode* tip = new GameMode();
    tip->addFlags(GameMode::FLAG_SEE_THROUGH | GameMode::FLAG_UPDATE_THROUGH);
    app->pushMode(tip);
    // 1.2 s of frames with the scene trying to end beneath the tip. An empty string means nothing
    // was thrown, and the tip must still be on top afterwards.
    EXPECT_EQ(uitest::failure([&] { frames(60); }), "");
    EXPECT_EQ(app->getTopMode(), tip);
    tip->endMode();
    runUntil([&] { return app->getTopMode() == c.after; });
    EXPECT_EQ(app->getTopMode(), c.after);
  }
}

TEST_F(SceneFlowTest, MenuAndMapDoNothingInAHiddenObjectsCloseUpWithoutCloseButton) {
  parent = enter("c01_02a.hos");
  parent->queueItemAction(parent->item("chest"), "click", SmartPtr<HOItem>());
  parent->processCommands();
  SceneMode* closeUp = topScene();
  // Blocked right after opening, before the close button has joined. Both requests below must then
  // leave the mode stack and the result code untouched.
  closeUp->cmdBlockClose(true);
  closeUp->onCallback(SceneMode::CB_OPEN_MENU, 0);
  closeUp->onCallback(SceneMode::CB_TO_MAP, 0);
  EXPECT_EQ(app->getTopMode(), closeUp);
  EXPECT_EQ(profile->getSceneResultCode(), SRC_NONE);
}

TEST_F(SceneFlowTest, LeavingThroughTheMapFadesAFullScene) {
  SceneAccess* scene = enter("c01_02a.hos");
  scene->onCallback(SceneMode::CB_TO_MAP, 0);
  frame();
  // Unlike save and exit, which reaches the map in one frame, this way out fades first, so the map
  // has no code yet. The fade must be over within the next 100 frames, or 2 s.
  EXPECT_TRUE(map->codes.empty());
  runUntil([&] { return app->getTopMode() == map; }, 100);
  ASSERT_EQ(map->codes.size(), 1u);
  EXPECT_EQ(map->codes[0], SRC_BACK_TO_MAP);
  EXPECT_TRUE(record("c01_02a.hos")->isStored());
}

TEST_F(SceneFlowTest, ShowMessageAgainRestartsTheFadeFromZero) {
  SceneAccess* scene = enter("c01_03a.hos");
  scene->showMessage("One");
  frames(20);
  EXPECT_FLOAT_EQ(scene->m_pMessageLabel->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(scene->m_pMessageBack->getAlpha(), 1.0f);
  scene->showMessage("Two");
  frame();
  // The first message stood at full alpha, so a value under 0.5 one frame later shows that the
  // fade began again from zero rather than just swapping the text.
  EXPECT_LT(scene->m_pMessageLabel->getAlpha(), 0.5f);
  EXPECT_EQ(std::string(scene->m_pMessageLabel->getText().getChars()), "Two");
  frames(200);
  EXPECT_FLOAT_EQ(scene->m_pMessageLabel->getAlpha(), 0.0f);
}

// A message stays whole long enough to be read: three seconds at least, and
// longer for a longer text; then it goes.
TEST_F(SceneFlowTest, AMessageStaysLongEnoughToRead) {
  SceneAccess* scene = enter("c01_03a.hos");
  struct Case {
    const char* text;
    // Milliseconds, counted from showMessage, during which the text must stay at full alpha; the
    // fade-in is included.
    int readableMs;
  };
  const Case cases[] = {
      {"Locked.", 3000},
      {"The wheel turns freely again.", 3600},
      {"There is still something to read in the chapel, and the stair is dark beyond the door.", 7800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    scene->showMessage(c.text);
    frames(13);  // faded in
    // The 13 fade-in frames took 260 ms, so counting goes on from there. For 3000 ms the loop
    // steps 137 frames, the last of them ending at exactly 3000. It stops at the first failure to
    // avoid reporting one for each remaining frame.
    for (int ms = 260; ms < c.readableMs; ms += 20) {
      frame();
      if (scene->m_pMessageLabel->getAlpha() < 1.0f) {
        ADD_FAILURE() << "fading after " << ms << " ms";
        break;
      }
    }
    // Three more seconds must be enough for the text to vanish, which also bounds how long it may
    // stay.
    frames(150);
    EXPECT_FLOAT_EQ(scene->m_pMessageLabel->getAlpha(), 0.0f);
  }
}

TEST_F(SceneFlowTest, ArchivesWithoutHoleIsRefused) {
  // The script lacks just the Hole line, so entry itself must fail, with an error that names what
  // is absent.
  std::string error = failure([&] { enter("arch_nohole.hos"); });
  EXPECT_NE(error.find("Archives needs Hole definition"), std::string::npos) << error;
}

}  // namespace
