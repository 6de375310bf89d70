/*
 * Tests how clicks drive the hidden-object core, from a pointer position through the chosen action
 * key to the queued commands and the item's final state. A test loads a scene script with play(),
 * clicks at fixed pixel positions, then compares the call log, the item states, the condition
 * lists and the busy count. A command that waits keeps the core busy until a callback reports it
 * done, so several tests send that callback by hand. The log returned by takeCalls() starts afresh
 * after each call, so tests empty it before the step they check.
 */
#include <gtest/gtest.h>

#include "hocore/hotestkit.h"

using namespace hotest;

namespace {

class HOClickTest : public HOTest {
 protected:
  // Cuts the pool line out of the fixture script so that no random draw decides which items are to
  // be found. The 7 is the length of "Pool 3\n" with its newline; if the fixture's line changes,
  // find() returns npos and replace() throws out_of_range.
  static std::string withoutPool(const std::string& extra = "") {
    std::string s = kFixtureScript;
    s.replace(s.find("Pool 3\n"), 7, "");
    return s + extra;
  }
  // Returns the keys in the order the core tries them, copied into standard strings so that gtest
  // can compare and print them. Without a selected item a null pointer is passed on, which
  // "usedwith" rejects with an assertion.
  std::vector<std::string> keys(const char* item, const char* action, const char* selected = nullptr) {
    List<String> k = core->actionKeys(core->item(item), action, selected ? core->item(selected) : SmartPtr<HOItem>());
    std::vector<std::string> out;
    for (int i = 0; i < k.size(); ++i) out.push_back(k[i].getChars());
    return out;
  }
  // Reports a command as finished, as a timer or animation would, with the item's raw pointer as
  // the callback argument. A null name sends 0, which stands for no item.
  void done(const char* item) {
    core->onCallback(HiddenObjectCore::CB_COMMAND_DONE, reinterpret_cast<intptr_t>(item ? core->item(item).get() : nullptr));
  }
  void SetUp() override {
    HOTest::SetUp();
    // Covers x 160 to 180 and y 100 to 120, so a click at (170, 110) lands on the bell.
    block("bell", 160, 100, 180, 120);
  }
  // The fixture without the pool, then the extra lines.
  static std::string scene(const std::string& extra) { return std::string("Background bg\n") + extra; }
  // All four pictures fill the same rectangle, so one click position, (155, 105), can reach
  // whichever of them is still to be found.
  void addFourGroup() {
    for (const char* n : {"w_f", "x_f", "y_f", "z_f"}) block(n, 150, 100, 160, 110);
  }
};

TEST_F(HOClickTest, ClickOnHiddenObjectFindsAndAnimatesIt) {
  play(withoutPool());
  SmartPtr<HOItem> key = core->item("keya");
  click(20, 20);
  EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"do find", "finish find"}));
  EXPECT_EQ(key->nState, HO_STATE_FOUND);
  EXPECT_EQ(core->m_nFoundCount, 1);
  // "find" ends within the click itself: the animation that follows does not keep the core busy.
  EXPECT_EQ(core->m_nBusy, 0);
  // KeyB is the one item of the group still to find.
  EXPECT_EQ(core->countItemsToFind(key->pGroup), 1);
  SmartPtr<Sprite> sprite = key->pSprite;
  EXPECT_EQ(sprite->getImage(), key->pIcon);
  EXPECT_EQ(sprite->getLayer(), HiddenObjectCore::FOUND_LAYER);
  EXPECT_FALSE(core->m_pScopeTimer->isExpired());
  // Grows to 1.8 in 0.15 s, shrinks back, then fades out over a second.
  for (int i = 0; i < 3; ++i) frame(50);
  EXPECT_NEAR(sprite->getScaleX(), 1.8f, 0.1f);
  for (int i = 0; i < 3; ++i) frame(50);
  EXPECT_NEAR(sprite->getScaleX(), 1.0f, 0.1f);
  EXPECT_GT(sprite->getAlpha(), 0.8f);
  // 25 frames of 50 ms make 1.25 s, enough to outlast the one-second fade; the sprite must then
  // have no controllers left.
  for (int i = 0; i < 25; ++i) frame(50);
  EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.0f);
  EXPECT_EQ(sprite->getControllerCount(), 0);
  // A found item is not clicked again; the scope follows the animation.
  core->takeCalls();
  click(20, 20);
  EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"scope off"});
  EXPECT_EQ(core->clickTimes, 1);
}

// An item's picture may store only its drawn pixels on a larger canvas: the
// found item grows about the middle of what it draws, never about the
// middle of its canvas.
TEST_F(HOClickTest, AFoundItemGrowsAboutItsDrawnPixels) {
  // The block is drawn from 10 to 30 both ways, so its middle is (20, 20) whatever the size of the
  // canvas. Trimming makes the stored pixels differ from that canvas, which is the case under
  // test.
  block("keya_f", 10, 10, 30, 30)->trim();
  play(withoutPool());
  SmartPtr<HOItem> key = core->item("keya");
  click(20, 20);
  ASSERT_EQ(key->nState, HO_STATE_FOUND);
  SmartPtr<Sprite> sprite = key->pSprite;
  for (int i = 0; i < 3; ++i) frame(50);
  ASSERT_NEAR(sprite->getScaleX(), 1.8f, 0.1f);
  // Measured at the peak of the growth, where scaling about a wrong point would shift the picture
  // the furthest.
  const Point centre = sprite->getDrawnBounds().getCenter();
  EXPECT_NEAR(centre.x, 20.0f, 1.0f);
  EXPECT_NEAR(centre.y, 20.0f, 1.0f);
}

TEST_F(HOClickTest, WrongClicks) {
  // The pool stays in this script because the last part of the test needs an item that was placed
  // but not drawn.
  play(kFixtureScript, 4);
  core->clickTimes = 0;
  click(190, 140);  // nothing there
  EXPECT_EQ(core->clickTimes, 1);
  click(50, 110);  // rug: a scene item without action
  EXPECT_EQ(core->clickTimes, 2);
  EXPECT_TRUE(core->m_lQueue.isEmpty());
  EXPECT_TRUE(core->takeCalls().empty());
  click(20, 110);  // lamp has an action: no penalty
  EXPECT_EQ(core->clickTimes, 2);
  EXPECT_TRUE(core->m_lConditions.containsValue("lamp_on"));
  // An item that was not drawn is in the scene but not to be found.
  SmartPtr<HOItem> out;
  // Which items are left out depends on the draw, so one is looked up by state; if there are
  // several, the last one is taken.
  for (int i = 0; i < core->m_lSceneItems.size(); ++i)
    if (core->m_lSceneItems[i]->nState == HO_STATE_NOTTOFIND) out = core->m_lSceneItems[i];
  ASSERT_TRUE(out);
  Point centre = core->getItemCenter(out);
  core->takeCalls();
  click(static_cast<int>(centre.x), static_cast<int>(centre.y));
  // Being in the scene does not spare the click: an item that is not to be found counts as a miss,
  // and its state stays as it was.
  EXPECT_EQ(core->clickTimes, 3);
  EXPECT_EQ(out->nState, HO_STATE_NOTTOFIND);
  EXPECT_TRUE(core->takeCalls().empty());
}

TEST_F(HOClickTest, GroupPositionKeys) {
  addFourGroup();
  play(withoutPool("Group Four\nItem W\nItem X\nItem Y\nItem Z\n"));
  // Keys run from the most specific to the most general: item, position within the group, group,
  // then the bare action. Item and action names come out in lower case while the group keeps its
  // spelling.
  EXPECT_EQ(keys("w", "Click"), (std::vector<std::string>{"w:click", "Four:Firstclick", "Four:click", "click"}));
  // States are set directly, without clicks, to move the group on by one find. With w found, x is
  // second of four and gets both Mid and Item2; with three found, z gets Last and no ordinal.
  core->item("w")->nState = HO_STATE_FOUND;
  EXPECT_EQ(keys("x", "Click"),
            (std::vector<std::string>{"x:click", "Four:Midclick", "Four:Item2click", "Four:click", "click"}));
  core->item("x")->nState = HO_STATE_FOUND;
  EXPECT_EQ(keys("y", "Click"),
            (std::vector<std::string>{"y:click", "Four:Midclick", "Four:Item3click", "Four:click", "click"}));
  core->item("y")->nState = HO_STATE_FOUND;
  EXPECT_EQ(keys("z", "Click"), (std::vector<std::string>{"z:click", "Four:Lastclick", "Four:click", "click"}));
  EXPECT_EQ(keys("hammer", "Found"), (std::vector<std::string>{"hammer:found", "Tools:found", "found"}));
  // With a held item, keys come in pairs that name the two sides in both orders: first item with
  // item, then item with group. The one-sided keys and the bare action follow.
  EXPECT_EQ(keys("keya", "usedwith", "lamp"),
            (std::vector<std::string>{"lamp:usedwith:keya", "keya:usedwith:lamp", "lamp:usedwith:Keys",
                                      "Keys:usedwith:lamp", "lamp:usedwith", "keya:usedwith", "Keys:usedwith",
                                      "usedwith"}));
  EXPECT_EQ(failure([&] { keys("keya", "usedwith"); }),
            "AssertFailException: Assertion failed : notNULL(pSelectedItem)");
}

TEST_F(HOClickTest, ClicksTakeTheFirstDefinedKey) {
  addFourGroup();
  // The plain click action is written first on purpose: the order of the keys decides, not the
  // order of the script.
  const char* group =
      "Group Four\n"
      "Action click\nDo find\nDo setcondition plain_$item\n"
      "Action Midclick\nDo find\nDo setcondition mid_$item\n"
      "Action Item2click\nDo find\nDo setcondition second_$item\n"
      "Action Lastclick\nDo find\nDo setcondition last_$item\n"
      "Item W\nItem X\nItem Y\nItem Z\n";
  play(withoutPool(group));
  for (int i = 0; i < 4; ++i) click(155, 105);  // the four share one place; each is found in turn
  // No Firstclick is defined, so w falls through to the group's plain click. x could match both
  // Midclick and Item2click, and Midclick is tried first; y takes Midclick too, and z takes
  // Lastclick. $item becomes the name of the clicked item.
  EXPECT_EQ(join(core->m_lConditions), "plain_w mid_x mid_y last_z");
  EXPECT_EQ(core->m_nFoundCount, 4);
}

TEST_F(HOClickTest, SecondFindWithoutMidTakesItsOrdinal) {
  addFourGroup();
  play(withoutPool("Group Four\nAction Item2click\nDo find\nDo setcondition second_$item\n"
                   "Action click\nDo find\nItem W\nItem X\nItem Y\nItem Z\n"));
  click(155, 105);
  click(155, 105);
  // The first click finds w through the plain action, which sets no condition. For the second,
  // Midclick is undefined, so the next key, Item2click, is used and leaves second_x.
  EXPECT_EQ(join(core->m_lConditions), "second_x");
}

TEST_F(HOClickTest, ItemKeyWinsOverThePlainKey) {
  play(scene("Action click\nDo setcondition plain\nGroup Keys\nItem KeyA\nAction click\nDo find\n"
              "Do setcondition own\n"));
  click(20, 20);
  // One key supplies the action: once keya:click is found, the general click is not run as well,
  // or "plain" would be listed too.
  EXPECT_EQ(join(core->m_lConditions), "own");
}

TEST_F(HOClickTest, UsedWithKeysInOrder) {
  block("coin", 0, 0, 5, 5);
  play(scene("Group Bag\nClass inventory\nItem Coin\nAction usedwith\nDo setcondition coin_any\n"
              "Group Keys\nItem KeyA\nAction usedwith:coin\nDo setcondition keya_coin\nItem KeyB\n"));
  // Holding the coin is what turns the next clicks into "usedwith" instead of "click".
  core->setCurrentItem(core->item("coin"));
  core->takeCalls();
  click(20, 20);  // keya: keya:usedwith:coin comes before coin:usedwith
  click(50, 20);  // keyb: only coin:usedwith
  // For KeyA, keya:usedwith:coin is the second key tried and coin:usedwith the fifth, so its own
  // action wins. KeyB defines nothing, so the search goes on to coin:usedwith.
  EXPECT_EQ(join(core->m_lConditions), "keya_coin coin_any");
  // Using an item on another does not find it unless the action says so.
  EXPECT_EQ(core->item("keya")->nState, HO_STATE_PLAY);
  // The right button drops the held item.
  click(50, 20, 3);
  EXPECT_FALSE(core->m_pCurrentItem);
}

TEST_F(HOClickTest, ClicksAreIgnoredWhileACommandRuns) {
  // The wait splits the action in two: "lit" can be set only after the wait has been reported
  // done.
  play(withoutPool("Group Bells\nClass sceneitem\nItem Bell\nAction click\nDo wait 5\nDo setcondition lit\n"));
  click(170, 110);
  EXPECT_EQ(core->m_nBusy, 1);
  EXPECT_TRUE(core->m_pWaitTimer);
  // Calls the handler directly to see its result: false means that the busy core did not take the
  // click.
  EXPECT_FALSE(core->onMouseButtonUp(1, 20, 20));
  click(50, 20);
  EXPECT_EQ(core->item("keya")->nState, HO_STATE_PLAY);
  EXPECT_EQ(core->item("keyb")->nState, HO_STATE_PLAY);
  EXPECT_FALSE(core->m_lConditions.containsValue("lit"));
  // Ends the wait without letting time pass. The rest of the action runs inside this call, so
  // "lit" is set and the core is free as soon as it returns.
  done("bell");
  EXPECT_TRUE(core->m_lConditions.containsValue("lit"));
  EXPECT_EQ(core->m_nBusy, 0);
  click(20, 20);
  EXPECT_EQ(core->item("keya")->nState, HO_STATE_FOUND);
}

TEST_F(HOClickTest, ConditionIsReadWhenTheQueueReachesTheAction) {
  // Start queues a click on both items, but Bell's wait holds the queue before KeyA is reached.
  // KeyA has two actions under the same key: "find" applies while "lit" is unset, the other one
  // afterwards.
  play(scene("Group Bells\nClass sceneitem\nItem Bell\nAction click\nDo wait 1\nDo setcondition lit\nEndGroup\n"
              "Group Keys\nItem KeyA\nAction click\nCondition not lit\nDo find\n"
              "Action click\nDo setcondition late\n"
              "Global\nAction Start\nDo click Bell\nDo click KeyA\n"));
  EXPECT_FALSE(core->m_lConditions.containsValue("lit"));  // "not lit" holds now
  core->queueStartActions();
  EXPECT_EQ(core->m_pProcessingItem, core->item("bell"));
  // What waits in the queue is the key, not an action already chosen. Choosing early would have
  // picked "find", because "not lit" still held.
  EXPECT_EQ(join(core->item("keya")->lPendingActions), "keya:click");
  done("bell");
  // Bell finishes and sets "lit", so KeyA's first action no longer qualifies and the second sets
  // "late". KeyA therefore stays in play.
  EXPECT_EQ(join(core->m_lConditions), "lit late");
  EXPECT_EQ(core->item("keya")->nState, HO_STATE_PLAY);
  EXPECT_TRUE(core->m_lQueue.isEmpty());
}

TEST_F(HOClickTest, PostponedPuzzleSuspendsAndAClickResumesIt) {
  RecordingModeManager manager;
  play(scene("Group Keys\nItem KeyA\nAction click\nDo startminigame Lockpick Lock1\nDo find\n"));
  core->setModeManager(&manager);
  SmartPtr<SuspendableMode> puzzle(new SuspendableMode());
  puzzle->setName("lock1");
  click(20, 20);
  // The names reach the manager in lower case, with the script's own spelling kept in brackets.
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"activate lockpick lock1 [Lock1]"}));
  EXPECT_EQ(core->m_nBusy, 1);

  // The callback argument is the mode being set aside, which the core hands to the manager to
  // suspend.
  core->onCallback(HiddenObjectCore::CB_PUZZLE_POSTPONED, reinterpret_cast<intptr_t>(puzzle.get()));
  SmartPtr<HOItem> key = core->item("keya");
  EXPECT_EQ(manager.calls.back(), "suspend lock1");
  EXPECT_EQ(key->nState, HO_STATE_SUSPENDED);
  // The state before the suspension is kept so that a later click can restore it.
  EXPECT_EQ(key->nSuspendedState, HO_STATE_PLAY);
  // The interrupted startminigame is stored again in front of "find": resuming starts the puzzle
  // anew, and "find" still waits for it to be solved.
  ASSERT_EQ(key->lSuspendedCommands.size(), 2);
  EXPECT_EQ(join(key->lSuspendedCommands[0]), "startminigame Lockpick Lock1");
  EXPECT_TRUE(key->lActionCommands.isEmpty());
  // The core must be free again, or the click that resumes the puzzle would be ignored.
  EXPECT_EQ(core->m_nBusy, 0);
  EXPECT_FALSE(core->m_bProcessingCommand);
  EXPECT_TRUE(core->m_lQueue.isEmpty());

  core->takeCalls();
  click(20, 20);
  EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"do startminigame Lockpick Lock1", "select -", "scope off"}));
  EXPECT_EQ(manager.calls.back(), "activate lockpick lock1 [Lock1]");
  EXPECT_EQ(key->nState, HO_STATE_PLAY);
  // Solving ends the waiting command, and the stored "find" then runs at once.
  core->onCallback(HiddenObjectCore::CB_PUZZLE_SOLVED, 0);
  EXPECT_EQ(key->nState, HO_STATE_FOUND);
  EXPECT_EQ(core->m_nBusy, 0);
}

// A puzzle that finishes closing under something it showed over itself (a
// tip, a menu) takes that with it when it is set aside.
TEST_F(HOClickTest, PostponedPuzzleEndsWhatIsShownOverIt) {
  RecordingModeManager manager;
  play(scene("Group Keys\nItem KeyA\nAction click\nDo startminigame Lockpick Lock1\nDo find\n"));
  core->setModeManager(&manager);
  click(20, 20);
  SuspendableMode* puzzle = new SuspendableMode();
  puzzle->setName("lock1");
  app->pushMode(puzzle);
  // The tip lies above the puzzle on the mode stack, so the puzzle is not the top mode when the
  // callback arrives.
  GameMode* tip = new GameMode();
  app->pushMode(tip);
  core->onCallback(HiddenObjectCore::CB_PUZZLE_POSTPONED,
                   reinterpret_cast<intptr_t>(puzzle));
  EXPECT_EQ(manager.calls.back(), "suspend lock1");
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(puzzle));
  EXPECT_EQ(core->item("keya")->nState, HO_STATE_SUSPENDED);
  // The recording manager leaves the puzzle on the stack, so the test takes it off before deleting
  // it; otherwise the application would keep a dangling pointer.
  app->removeMode(puzzle);
  delete puzzle;
}

TEST_F(HOClickTest, PostponedPuzzleNeedsAnItemAManagerAndAMode) {
  RecordingModeManager manager;
  play(scene("Group Keys\nItem KeyA\nAction click\nDo startminigame Lockpick Lock1\nDo find\n"));
  SmartPtr<SuspendableMode> puzzle(new SuspendableMode());
  intptr_t mode = reinterpret_cast<intptr_t>(puzzle.get());
  // No manager is set here either, yet the message is about the item: that check comes first.
  EXPECT_EQ(failure([&] { core->onCallback(HiddenObjectCore::CB_PUZZLE_POSTPONED, mode); }),
            "FatalErrorException: Puzzle postponed with no processing item");
  // The message gives the script position: scene() adds the Background line, which makes
  // startminigame the fifth line.
  EXPECT_EQ(failure([&] { click(20, 20); }),
            "FatalErrorException: scene.txt:5: startminigame: no mode manager to start 'lockpick'");
  core->setModeManager(&manager);
  // The error broke off the click halfway and left the core busy with KeyA. These three fields are
  // reset by hand so that the next click is accepted.
  core->m_bProcessingCommand = false;
  core->m_pProcessingItem = SmartPtr<HOItem>();
  core->m_nBusy = 0;
  click(20, 20);
  // The puzzle has been started by now, so an item is being processed and the missing manager is
  // what fails.
  core->setModeManager(nullptr);
  EXPECT_EQ(failure([&] { core->onCallback(HiddenObjectCore::CB_PUZZLE_POSTPONED, mode); }),
            "FatalErrorException: Puzzle postponed without a mode manager");
  core->setModeManager(&manager);
  EXPECT_EQ(failure([&] { core->onCallback(HiddenObjectCore::CB_PUZZLE_POSTPONED, 0); }),
            "FatalErrorException: Puzzle postponed without its mode");
}

// A report for another item than the processing one matches no running
// command: it is logged, naming both, and ends nothing.
TEST_F(HOClickTest, CommandDoneForAnotherItemIsLoggedAndIgnored) {
  play(withoutPool("Group Bells\nClass sceneitem\nItem Bell\nAction click\nDo wait 5\n"));
  // failure() gives an empty text when nothing is thrown. No command is running yet, so the log
  // names the processing item as NULL.
  EXPECT_EQ(failure([&] { done("keyb"); }), "");
  click(170, 110);
  EXPECT_EQ(failure([&] { done("keyb"); }), "");
  EXPECT_EQ(failure([&] { done(nullptr); }), "");
  // None of the stray reports may end Bell's wait; only the matching one below does.
  EXPECT_EQ(core->m_nBusy, 1);
  const std::string log = readLog();
  for (const char* line : {"CB_COMMAND_DONE for item 'keyb'; processing item is NULL: ignored",
                           "CB_COMMAND_DONE for item 'keyb'; processing item is 'bell': ignored",
                           "CB_COMMAND_DONE for item NULL; processing item is 'bell': ignored"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  done("bell");
  EXPECT_EQ(core->m_nBusy, 0);
}

TEST_F(HOClickTest, CommandsThatNeverWaitAreStopped) {
  // The action calls itself, so its commands never run out and nothing in it waits. The core has
  // to break the loop with an error instead of hanging.
  play(scene("Group Keys\nItem KeyA\nAction click\nDo call click\nDo find\n"));
  EXPECT_EQ(failure([&] { core->onMouseButtonUp(1, 20, 20); }),
            "FatalErrorException: Commands of item 'keya' never wait and never end");
}

TEST_F(HOClickTest, FinishedLoadingRestartsTheFirstQueuedItem) {
  play(withoutPool());
  SmartPtr<HOItem> keya = core->item("keya");
  SmartPtr<HOItem> keyb = core->item("keyb");
  // Builds by hand a queue with work left over: KeyA with a command still to run, KeyB with
  // nothing but a pending result.
  keya->lActionCommands.add(String("setcondition again").split(" "));
  keyb->nPendingResult = HO_RESULT_FOUND;
  core->m_lQueue.add(keya);
  core->m_lQueue.add(keyb);
  core->onFinishedLoading();
  EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"do setcondition again", "finish setcondition again"}));
  // Once KeyA's commands are through, the queue moves on to KeyB, which has none, and its pending
  // result becomes its state.
  EXPECT_EQ(keyb->nState, HO_STATE_FOUND);
  EXPECT_TRUE(core->m_lQueue.isEmpty());
  // A first item without commands is finished.
  keya->nPendingResult = HO_RESULT_FOUND;
  core->m_lQueue.add(keya);
  core->onFinishedLoading();
  EXPECT_EQ(keya->nState, HO_STATE_FOUND);
}

TEST_F(HOClickTest, DumpSceneListsPendingWork) {
  play(withoutPool());
  SmartPtr<HOItem> keya = core->item("keya");
  keya->lPendingActions.add("keya:click");
  keya->lActionCommands.add(String("playsample ding").split(" "));
  core->dumpScene();
  // Actions are indented by one tab and commands by two. KeyB has no pending work, so its line
  // follows directly.
  EXPECT_NE(readLog().find("Item: keya\n\tAction: keya:click\n\t\tCommand: playsample ding\nItem: keyb\n"),
            std::string::npos);
}

TEST_F(HOClickTest, StartAndEndActionsRunOnTheGlobalItem) {
  play(withoutPool("Global\nAction Start\nDo setcondition started\nAction End\nDo setglobalcondition ended\n"));
  core->queueStartActions();
  EXPECT_EQ(join(core->m_lConditions), "started");
  EXPECT_FALSE(core->m_bEnded);
  // The action has no waiting command, so the scene is over by the time this call returns.
  core->queueEndActions();
  EXPECT_TRUE(core->m_bEnded);
  // setglobalcondition writes to the global list, apart from the scene's own list that holds
  // "started".
  EXPECT_EQ(join(core->m_lGlobalConditions), "ended");
}

}  // namespace
