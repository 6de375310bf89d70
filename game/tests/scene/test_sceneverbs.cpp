// The game's verbs through the command queue: start, end, release and
// errors; dialogues holding the queue, and found-event dialogues.
#include <gtest/gtest.h>

#include "anim/particle.h"
#include "hmtipmode.h"
#include "scenetestkit.h"

using namespace scenetest;

namespace {

std::string scriptWith(const std::string& type, const std::string& verb) {
  return "Background bg\n" + type +
         "Group Scenery\nClass sceneitem\nItem Lamp\nAction run\nDo " + verb +
         "\nAction after\nDo setcondition after_ran\nEndGroup\n";
}

// runVerb leaves its outcome in two fields: the entered scene, and the text of the failure if one
// was thrown. A test that expects trouble reads error, the others go on with scene.
class SceneVerbTest : public SceneTest {
 protected:
  // A scene whose lamp runs the verb line; the verb is run at once.
  SceneAccess* runVerb(const std::string& verb, const std::string& type = "", const gametest::Files& more = {}) {
    gametest::Files files = {{"verb.hos", scriptWith(type, verb)},
                             {"lamp_night.png", imagetest::makePng(40, 30, 6, imagetest::solid(Color(1, 2, 3, 255)))}};
    // Files passed by the test are put in last, so one with the same name replaces the default.
    for (const auto& [name, data] : more) files[name] = data;
    begin(files);
    // A slip in the verb line is refused when the scene is read.
    error = failure([&] { scene = enter("verb.hos"); });
    // When enter throws, scene is not assigned and keeps its former value, so a caller must look
    // at error before it uses the result.
    if (!error.empty()) return scene;
    // Drops what was recorded while the scene was entered, so the next takeCalls begins with the
    // verb itself.
    scene->takeCalls();
    // An error while the verb runs lands in the same field as one from reading the script. No
    // frame passes in here: what a test sees right after runVerb was done by processCommands
    // alone.
    error = failure([&] {
      scene->queueItemAction(scene->item("lamp"), "run", SmartPtr<HOItem>());
      scene->processCommands();
    });
    return scene;
  }
  // The scene stands in the app's mode stack, and this is a plain pointer to it: it must not be
  // followed after TearDown or once the scene has finished.
  SceneAccess* scene = nullptr;
  // Empty when nothing was thrown.
  std::string error;
};

// Verbs that hold nothing up leave exactly two records, a "do" and a "finish", with the letters of
// the verb just as the script wrote them, even in "sTaRtHo".
TEST_F(SceneVerbTest, VerbsReleasedAtOnceStartAndEnd) {
  const struct {
    const char* verb;
    const char* start;
  } cases[] = {
      {"sTaRtHo Hall", "do sTaRtHo Hall"},
      {"ChangeObjectSet Night", "do ChangeObjectSet Night"},
      {"AddJournalPage Page_A", "do AddJournalPage Page_A"},
      {"BlockClose", "do BlockClose"},
      {"EnableTips", "do EnableTips"},
      {"AddTaskline keys KeyText", "do AddTaskline keys KeyText"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    // Gives the case a fresh fixture. The framework's own SetUp comes before the first round and
    // its TearDown after the last, so the calls stay paired.
    TearDown();
    SetUp();
    runVerb(c.verb);
    EXPECT_EQ(error, "");
    std::vector<std::string> calls = scene->takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], c.start);
    // Skips the three characters of "do ": "do BlockClose" gives "BlockClose", and the expected
    // record is "finish BlockClose".
    EXPECT_EQ(calls[1], std::string("finish ") + (c.start + 3));
    // No item is left in processing, so the queue is free for the next command.
    EXPECT_FALSE(scene->m_pProcessingItem);
  }
}

TEST_F(SceneVerbTest, VerbEndsChangeTheirFields) {
  runVerb("ChangeObjectSet Night");
  // The field holds the set's name in lower case, although the script says "Night".
  EXPECT_EQ(std::string(scene->m_sObjectSet.getChars()), "night");
  TearDown();
  SetUp();
  runVerb("AddJournalPage Page_A");
  // The same page is added a second time: the journal must still list it once, as "page_a".
  scene->queueItemAction(scene->item("lamp"), "run", SmartPtr<HOItem>());
  scene->processCommands();
  EXPECT_EQ(join(theCase()->getJournalPages()), "page_a");
  TearDown();
  SetUp();
  runVerb("EnableStageScene c01_03.hos");
  EXPECT_TRUE(theCase()->getSceneFlags().get("c01_03.hos"));
  // The second run finds the flag set and leaves a log line.
  scene->queueItemAction(scene->item("lamp"), "run", SmartPtr<HOItem>());
  scene->processCommands();
  EXPECT_NE(log().find("EnableStageScene:: Scene c01_03.hos was enabled already"), std::string::npos);
  TearDown();
  SetUp();
  // The DisabledTips line goes in through the type slot, so that the verb has a flag to clear.
  runVerb("EnableTips", "DisabledTips\n");
  EXPECT_FALSE(scene->m_bTipsDisabled);
  TearDown();
  SetUp();
  runVerb("Message Hello There");
  // The message takes the rest of the line, spaces and capitals included.
  EXPECT_EQ(std::string(scene->m_pMessageLabel->getText().getChars()), "Hello There");
  EXPECT_TRUE(scene->m_pMessageLabel->isVisible());
}

// The burst over the map button that tells of a new place.
int mapButtonBurst(SceneAccess* scene) {
  // Counts by exact layer and exact position, so a particle elsewhere in the scene, or one without
  // a sprite, is left out. If the burst is moved, these numbers must move with it.
  int n = 0;
  const List<SmartPtr<Particle>>& particles = scene->getParticles();
  for (int i = 0; i < particles.size(); ++i) {
    SmartPtr<Sprite> sprite = particles[i]->getSprite();
    if (sprite && sprite->getLayer() == 11135 && sprite->getPosition() == Point(975.0f, 674.0f)) ++n;
  }
  return n;
}

// The tests expect a burst of 30, which stays under the emitter's limit of 40 set here.
const gametest::Files kBurstFiles = {
    {"map_new_location.emitter", "image spark\nmaxparticles 40\nlifetimerange 5 5\n"},
    {"spark.png", imagetest::makePng(8, 8, 6, imagetest::solid(Color(250, 250, 200, 255)))}};

TEST_F(SceneVerbTest, EnableStageScenePointsAtTheMapButtonOnceWithATipAndABurst) {
  runVerb("EnableStageScene c01_03.hos", "", kBurstFiles);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(theCase()->getSceneFlags().get("c01_03.hos"));
  // No frame has run yet: with no message on screen, the tip is up as soon as the command has been
  // processed.
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->getText().getChars()), "TipNewMap");
  ASSERT_EQ(tip->getTipData()->arrows.size(), 1);
  EXPECT_EQ(tip->getTipData()->arrows[0]->getPosition(), Point(970.0f, 660.0f));
  EXPECT_EQ(tip->getTipData()->arrows[0]->getAngle(), 0.0f);
  // The burst plays out in the scene on its own, over the map button.
  EXPECT_EQ(mapButtonBurst(scene), 30);
  tip->onCallback(0, 0);
  frame(20);
  ASSERT_EQ(app->getTopMode(), scene);
  // Again (the plaque read once more): the log line, no news.
  scene->getParticles().clear();
  // The particle list has just been emptied, so whatever is counted below could only come from a
  // new burst.
  scene->queueItemAction(scene->item("lamp"), "run", SmartPtr<HOItem>());
  scene->processCommands();
  EXPECT_NE(log().find("EnableStageScene:: Scene c01_03.hos was enabled already"), std::string::npos);
  EXPECT_EQ(app->getTopMode(), scene);
  EXPECT_EQ(mapButtonBurst(scene), 0);
}

// A step that says something, then opens a place (the chapel's plaque):
// the place is open at once, its news comes once the message is gone, by a
// click on it or by itself, never two boxes at once.
TEST_F(SceneVerbTest, ANewPlacesNewsWaitsForTheMessageBeforeIt) {
  for (const bool clicked : {true, false}) {
    SCOPED_TRACE(clicked ? "the message clicked" : "the message gone by itself");
    TearDown();
    SetUp();
    // Both steps belong to one action: the flag is already set while the message shows, so the
    // message holds back the news and not the opening.
    runVerb("Message The plaque points up the tower stair.\nDo EnableStageScene c01_03.hos", "", kBurstFiles);
    ASSERT_EQ(error, "");
    EXPECT_TRUE(theCase()->getSceneFlags().get("c01_03.hos"));
    ASSERT_TRUE(scene->isMessageShowing());
    // 20 frames of 20 ms, 400 ms with the message up and the pointer still: neither tip nor burst
    // may come.
    for (int i = 0; i < 20; ++i) frame(20);
    EXPECT_EQ(app->getTopMode(), scene);
    EXPECT_EQ(mapButtonBurst(scene), 0);
    if (clicked) ASSERT_TRUE(scene->closeMessage());
    // Waits at most 500 frames, 10 seconds, so a message that never goes fails the next check
    // instead of hanging the test. The clicked round passes here too, as the box may need some
    // frames to go.
    for (int i = 0; i < 500 && scene->isMessageShowing(); ++i) frame(20);
    ASSERT_FALSE(scene->isMessageShowing());
    // One frame is enough here, because the pointer has not moved during the whole round and so
    // has long been at rest.
    frame(20);
    auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::string(tip->getText().getChars()), "TipNewMap");
    EXPECT_EQ(mapButtonBurst(scene), 30);
  }
}

// The chapel: the plaque's message read with a click, the pointer goes on
// into the scene and clicks there at once. The news of the new place does
// not take that click: the scene gets it, and the tip comes once the
// pointer rests.
TEST_F(SceneVerbTest, ANewPlacesNewsLeavesTheNextClickToTheScene) {
  runVerb("Message The plaque points up the tower stair.\nDo EnableStageScene c01_03.hos", "", kBurstFiles);
  ASSERT_EQ(error, "");
  frames(20);
  const Rect box = scene->m_pMessageBack->getContentBounds();
  const int bx = (box.left + box.right) / 2, by = (box.top + box.bottom) / 2;
  app->platform->setMousePosition(bx, by);
  // This release goes straight to the scene, and true means it was taken, here by the message's
  // box.
  ASSERT_TRUE(scene->onMouseButtonUp(1, bx, by));
  for (int i = 0; i < 50 && scene->isMessageShowing(); ++i) frame(20);
  ASSERT_FALSE(scene->isMessageShowing());
  // The pointer moves 10 pixels in each frame, from 100 to 140, so it does not come to rest and
  // the tip has to wait. It ends at the very point of the click below.
  for (int i = 0; i < 5; ++i) {
    app->platform->setMousePosition(100 + 10 * i, 500);
    frame(20);
  }
  EXPECT_EQ(app->getTopMode(), scene);
  // Sent through the platform, the click goes the way of a real one, so a tip on top would have
  // caught it.
  app->platform->pushMouseButtonDown(1, 140, 500);
  app->platform->pushMouseButtonUp(1, 140, 500);
  frames(2);
  // Exactly one click: the scene got this one, and the earlier one on the message's box was not
  // counted as a click on the scene.
  EXPECT_EQ(scene->m_lClickTimes.size(), 1);
  // Up to 2 seconds for the pointer to count as resting again.
  for (int i = 0; i < 100 && !dynamic_cast<HMTipMode*>(app->getTopMode()); ++i) frame(20);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->getText().getChars()), "TipNewMap");
}

// The step that opens a place also ends the scene: its news is told first,
// and the scene goes only once the tip over it is read.
TEST_F(SceneVerbTest, ASceneEndingWithANewPlaceWaitsForItsTip) {
  runVerb("Message The plaque points up the tower stair.\nDo EnableStageScene c01_03.hos\nDo Finish", "", kBurstFiles);
  ASSERT_EQ(error, "");
  for (int i = 0; i < 500 && scene->isMessageShowing(); ++i) frame(20);
  ASSERT_FALSE(scene->isMessageShowing());
  // Frames run inside failure, so an exception thrown while the ending waits shows up as text in
  // error.
  error = failure([&] {
    for (int i = 0; i < 20; ++i) frame(20);
  });
  ASSERT_EQ(error, "");
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->getText().getChars()), "TipNewMap");
  tip->onCallback(0, 0);
  // Looks for the scene in the mode stack by comparing addresses. It does not follow the pointer,
  // so it can still be asked after the scene has gone.
  const auto stacked = [&] {
    for (int i = 0; i < app->getModeCount(); ++i)
      if (app->getMode(i) == static_cast<GameMode*>(scene)) return true;
    return false;
  };
  error = failure([&] {
    // At most 300 frames of 20 ms, 6 seconds, for the scene to leave once its tip is read.
    for (int i = 0; i < 300 && stacked(); ++i) frame(20);
  });
  EXPECT_EQ(error, "");
  EXPECT_FALSE(stacked());
}

// A place the player already reached another way is no news: no tip points
// at the map button and nothing bursts there.
TEST_F(SceneVerbTest, EnableStageSceneOfAPlaceAlreadyVisitedTellsNothing) {
  gametest::Files files = kBurstFiles;
  // Set up by hand and not with runVerb, because the visit must be entered in the scene table
  // after the scene is read but before the verb runs.
  files["verb.hos"] = scriptWith("", "EnableStageScene c01_03.hos");
  begin(files);
  scene = enter("verb.hos");
  // An entry for the place in the scene table is what makes it count as visited. The flag is still
  // set below; just the news is left out.
  theCase()->getSceneTable().set("c01_03.hos", SmartPtr<HMSceneData>(new HMSceneData()));
  scene->queueItemAction(scene->item("lamp"), "run", SmartPtr<HOItem>());
  scene->processCommands();
  EXPECT_TRUE(theCase()->getSceneFlags().get("c01_03.hos"));
  EXPECT_EQ(app->getTopMode(), scene);
  EXPECT_EQ(mapButtonBurst(scene), 0);
}

// A stair of the scene that leads to the place itself: while it can be
// clicked the place is no news; once it cannot, the tip tells of it.
TEST_F(SceneVerbTest, EnableStageSceneTellsNothingWhileAStepHereLeadsThere) {
  for (const bool stairDone : {false, true}) {
    SCOPED_TRACE(stairDone ? "the stair done" : "the stair still to climb");
    TearDown();
    SetUp();
    gametest::Files files = kBurstFiles;
    files["verb.hos"] = "Background bg\nGroup Way\nClass sceneitem\nItem Stair\nAction click\nDo GoToScene c01_03.hos\n"
                        "Group Scenery\nClass sceneitem\nItem Lamp\nAction run\nDo EnableStageScene c01_03.hos\n"
                        "EndGroup\n";
    files["stair.png"] = imagetest::makePng(40, 30, 6, imagetest::solid(Color(1, 2, 3, 255)));
    begin(files);
    scene = enter("verb.hos");
    // The tag takes the stair's click away after the scene is read, so both rounds run the same
    // script and differ in this alone.
    if (stairDone) scene->item("stair")->hTags.set("notclickable", "");
    scene->queueItemAction(scene->item("lamp"), "run", SmartPtr<HOItem>());
    scene->processCommands();
    EXPECT_TRUE(theCase()->getSceneFlags().get("c01_03.hos"));
    auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
    // One check for both rounds: a tip must be there exactly when the stair is done.
    EXPECT_EQ(tip != nullptr, stairDone);
    EXPECT_EQ(mapButtonBurst(scene), stairDone ? 30 : 0);
  }
}

TEST_F(SceneVerbTest, VerbErrors) {
  // The number after verb.hos is the script line: 6 without a type, 7 when the SceneType line
  // comes first. The argument count leaves out the verb, so "AddPluralTaskline a 2" has 2.
  const struct {
    const char* verb;
    const char* type;
    const char* error;
  } cases[] = {
      {"Finish", "SceneType zoomin\n", "FatalErrorException: verb.hos:7: Finish command thought for WIDE scenes only."},
      {"Finish", "SceneType hiddenobjects\n", "FatalErrorException: verb.hos:7: Finish command thought for WIDE scenes only."},
      {"AddTaskline", "", "FatalErrorException: verb.hos:6: verb 'AddTaskline' needs 2 arguments, has 0"},
      {"AddPluralTaskline a 2", "", "FatalErrorException: verb.hos:6: verb 'AddPluralTaskline' needs 4 arguments, has 2"},
      {"AddPluralTaskline a 2 b", "", "FatalErrorException: verb.hos:6: verb 'AddPluralTaskline' needs 4 arguments, has 3"},
      {"PopUpDialog", "", "FatalErrorException: verb.hos:6: verb 'PopUpDialog' needs 1 argument, has 0"},
      {"PopUpDialogBg bgonly", "", "FatalErrorException: verb.hos:6: verb 'PopUpDialogBg' needs 2 arguments, has 1"},
      {"nosuchverb", "", "FatalErrorException: verb.hos:6: unknown verb 'nosuchverb'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    TearDown();
    SetUp();
    runVerb(c.verb, c.type);
    // Looks for the text inside the error, so more words around it do no harm.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(SceneVerbTest, FinishWaitsASecondThenCompletesTheScene) {
  runVerb("Finish");
  EXPECT_EQ(error, "");
  ASSERT_TRUE(scene->m_pDelayTimer);
  // 45 frames of 20 ms make 900 ms, just short of the second; the 10 frames after that bring it to
  // 1100 ms, just past it.
  frames(45, 20);
  // The scene may have no record yet, which counts as not completed.
  EXPECT_FALSE(record("verb.hos") && record("verb.hos")->isCompleted());
  frames(10, 20);
  EXPECT_NE(log().find("Close Scene: verb.hos - completed"), std::string::npos);
}

TEST_F(SceneVerbTest, DialogHoldsTheQueueUntilItCloses) {
  runVerb("Dialog D01");
  // Takes away the "do" record, so the "finish" is the one call left to find after closing.
  scene->takeCalls();
  ASSERT_NE(scene->getDialog(), nullptr);
  // The item stays in processing while the dialogue is open; that is what holds the queue.
  EXPECT_TRUE(scene->m_pProcessingItem);
  EXPECT_EQ(std::string(scene->getDialog()->getText().getChars()), "ann|Hello there");
  closeDialog(scene);
  EXPECT_EQ(scene->getDialog(), nullptr);
  EXPECT_FALSE(scene->m_pProcessingItem);
  std::vector<std::string> calls = scene->takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "finish Dialog D01");
}

TEST_F(SceneVerbTest, PopUpTextsKeepTheirCase) {
  runVerb("PopUpDialog pic");
  ASSERT_NE(scene->getDialog(), nullptr);
  // With a picture as its one argument the dialogue has no words, just the sprite checked below.
  EXPECT_EQ(std::string(scene->getDialog()->getText().getChars()), "");
  EXPECT_GE(scene->getDialog()->getItemSprites().size(), 1);
  TearDown();
  SetUp();
  runVerb("TimedPopUpDialog Pic D02");
  EXPECT_EQ(error, "");
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_EQ(std::string(scene->getDialog()->getText().getChars()), "bob|Again");
  EXPECT_TRUE(scene->getDialog()->isTimed());
}

TEST_F(SceneVerbTest, FoundEventDialogueIsChainedAndCompletesNoCommand) {
  begin({{"found.hos", "Background bg\nOnFound dialog ev1 Lamp D02\nGroup Scenery\nClass sceneitem\nItem Lamp\n"
                       "EndGroup\n"}});
  scene = enter("found.hos");
  SmartPtr<HOItem> lamp = scene->item("lamp");
  // The tag and the callback stand in for a real find: the tag names the event of the OnFound
  // line, and the callback carries the lamp's address as its value.
  lamp->hTags.set("founddialog", "ev1");
  scene->onCallback(SceneMode::CB_FOUND_FOLLOWUP_DONE, reinterpret_cast<intptr_t>(lamp.get()));
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_TRUE(scene->m_bChainedDialog);
  // No command is in processing here, so closing must not try to complete one, which would show as
  // an error.
  EXPECT_EQ(failure([&] { closeDialog(scene); }), "");
  EXPECT_EQ(scene->getDialog(), nullptr);
  EXPECT_EQ(scene->m_nPendingFoundEvents, 0);
}

TEST_F(SceneVerbTest, ADialogueOverAnOpenOneCompletesTheOldCommandOnce) {
  begin({{"over.hos", "Background bg\nOnFound dialog ev1 Lamp D02\n" + std::string(
                          "Group Scenery\nClass sceneitem\nItem Lamp\nAction run\nDo Dialog D01\nDo setcondition "
                          "went_on\nEndGroup\n")}});
  scene = enter("over.hos");
  SmartPtr<HOItem> lamp = scene->item("lamp");
  scene->queueItemAction(lamp, "run", SmartPtr<HOItem>());
  scene->processCommands();
  // The dialogue of the command, still open when the found event brings its own.
  HMDialog* first = scene->getDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(scene->m_bChainedDialog);
  scene->takeCalls();
  lamp->hTags.set("founddialog", "ev1");
  scene->onCallback(SceneMode::CB_FOUND_FOLLOWUP_DONE, reinterpret_cast<intptr_t>(lamp.get()));
  // The command's dialogue closed and its command went on, once.
  std::vector<std::string> calls = scene->takeCalls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0], "finish Dialog D01");
  // Closing the old dialogue must not finish its command twice, as a second finish would push the
  // queue on by one step too many.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "finish Dialog D01"), 1);
  // The step after the dialogue has run within the callback, without a frame in between.
  EXPECT_TRUE(scene->m_lConditions.containsValue("went_on"));
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_TRUE(scene->m_bChainedDialog);
  // The found-event dialogue closes without a command to complete.
  EXPECT_EQ(failure([&] { closeDialog(scene); }), "");
  EXPECT_EQ(scene->getDialog(), nullptr);
  // Still no further record: the command was finished when its own dialogue was replaced.
  EXPECT_TRUE(scene->takeCalls().empty());
}

TEST_F(SceneVerbTest, CallbackValuesAboveFourGigabytesArriveIntact) {
  // The callback value is an item's address, so it has to hold a full 64-bit pointer.
  static_assert(sizeof(intptr_t) >= 8, "64-bit callback values");
  runVerb("Dialog D01");
  ASSERT_TRUE(scene->m_pProcessingItem);
  const intptr_t item = reinterpret_cast<intptr_t>(scene->m_pProcessingItem.get());
  // The 1 is widened before the shift, since a 32-bit int cannot be shifted by 32. For an address
  // below 4294967296 a value cut to 32 bits would look the same, so the test would prove nothing
  // and is skipped.
  if (item < (static_cast<intptr_t>(1) << 32)) GTEST_SKIP() << "items lie below 4 GB here";
  // The whole value, above 4 GB, ends the command.
  scene->takeCalls();
  // Ends the command by the callback itself, with the dialogue still open, so the match rests on
  // the value alone.
  scene->onCallback(HiddenObjectCore::CB_COMMAND_DONE, item);
  std::vector<std::string> calls = scene->takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "finish Dialog D01");
}

}  // namespace
