/*
 * Runs commands of the scene script one line at a time and checks what they change in a hidden
 * object scene. A test first builds a scene with fresh(), then run() hands a line to an item and
 * lets the core work through its queue. The outcome is read from three places: the core's own
 * fields, the calls the core recorded, which effects() filters, and the exception text that
 * failure() returns. Commands that wait leave the core busy until a test calls onCallback() or
 * plays frames.
 */
#include <gtest/gtest.h>

#include "hocore/hotestkit.h"

using namespace hotest;

namespace {

// Starts with an action and no item of its own, so the action belongs to whatever the fixture
// script ends with. Put anything between the two and helper changes its owner.
const char* kVerbScene =
    "Action helper\nDo setcondition helped\n"
    "Group Bag\nClass inventory\nItem Coin\nEndGroup\n"
    "Group Chimes\nClass sceneitem\nItem Chime\nEndGroup\n";

// Holds the scene for one command at a time. The images and the animation are registered once per
// test, while the core may be rebuilt many times within it.
class HOVerbTest : public HOTest {
 protected:
  void SetUp() override {
    HOTest::SetUp();
    block("coin", 0, 0, 5, 5);
    // red_f and hook_f serve the items Red and Hook, which exist only in tests that pass them
    // through extra.
    block("red_f", 180, 140, 190, 150);
    block("hook_f", 180, 140, 190, 150);
    block("bell", 160, 100, 180, 120);
    // ring has two frames at 10 per second, so it ends after 0.2 seconds; default has one frame
    // and loops. The tests that wait for ring and those that restore a frame index rely on these
    // counts.
    addFile("chime.anim", "seq default fps 10 loop\nload bell\nadd bell\nseq ring fps 10\nadd bell\nadd bell\n");
  }
  // The extra text may leave its last group open, since an EndGroup follows it. It may also hold
  // just an action, as for "two".
  static std::string verbScript(const std::string& extra = "") {
    std::string s = kFixtureScript;
    // 7 is the length of "Pool 3\n" with its newline. If the fixture script loses that line,
    // find() returns npos and replace() throws, so a changed fixture shows up at once.
    s.replace(s.find("Pool 3\n"), 7, "");
    return s + kVerbScene + extra + "EndGroup\nGlobal\n";
  }
  // Can be called repeatedly in a test: the old core leaves the app before it is deleted, and the
  // pointer is cleared so that it does not dangle while the next scene loads.
  void fresh(const std::string& extra = "") {
    if (core) {
      app->removeMode(core);
      delete core;
      core = nullptr;
    }
    play(verbScript(extra));
    // Set again for every new core. The manager itself outlives them, so its recorded calls add up
    // over a whole test.
    core->setModeManager(&manager);
  }
  // Runs the line as the next command of the item; answers whether it is
  // done (not waiting).
  bool run(const char* item, const std::string& line) {
    SmartPtr<HOItem> it = core->item(item);
    // The line goes behind commands the item already has, so those run first. Words are split at
    // spaces, with the verb as word 0.
    it->lActionCommands.add(String(line.c_str()).split(" "));
    // An item still in the queue, for instance because it waits, must not be queued a second time.
    if (!core->m_lQueue.containsValue(it)) core->m_lQueue.add(it);
    core->processCommands();
    return !core->m_bProcessingCommand;
  }
  // The recorded calls other than the two phases.
  std::vector<std::string> effects() {
    std::vector<std::string> out;
    // Taking the calls also empties the record, so a second effects() shows only what happened
    // since. rfind(x, 0) looks at position 0 alone and so tests for a prefix.
    for (const std::string& c : core->takeCalls())
      if (c.rfind("do ", 0) != 0 && c.rfind("finish ", 0) != 0) out.push_back(c);
    return out;
  }
  RecordingModeManager manager;
};

using V = std::vector<std::string>;

// Checks for each line whether it finishes at once, which calls it makes and what state it leaves.
// The lines mix upper and lower case to show where case is ignored and where it is kept, as in
// Sparks.emitter.
TEST_F(HOVerbTest, CommandLines) {
  struct Case {
    const char* line;
    bool done;
    V effects;
    // Null where the recorded calls already say everything.
    std::function<void(TestCore*)> check;
  };
  const Case cases[] = {
      {"FIND", true, {}, [](TestCore* c) { EXPECT_EQ(c->item("keyb")->nState, HO_STATE_FOUND); }},
      {"find KeyA", true, {}, [](TestCore* c) {
         // A named item takes the place of the one running the command: keyb runs the line but
         // stays in play.
         EXPECT_EQ(c->item("keya")->nState, HO_STATE_FOUND);
         EXPECT_EQ(c->item("keyb")->nState, HO_STATE_PLAY);
         EXPECT_EQ(c->m_nFoundCount, 1);
       }},
      {"click Lamp", true, {}, [](TestCore* c) { EXPECT_TRUE(c->m_lConditions.containsValue("lamp_on")); }},
      {"settag tag:hintable Shiny YES", true, {}, [](TestCore* c) {
         // The tag: form reaches all items with that tag, here hammer and keya but not lamp. Both
         // the tag's name and its value are stored in lower case.
         EXPECT_EQ(c->item("hammer")->hTags.get("shiny"), String("yes"));
         EXPECT_EQ(c->item("keya")->hTags.get("shiny"), String("yes"));
         EXPECT_FALSE(c->item("lamp")->hTags.hasKey("shiny"));
       }},
      {"settag lamp Lit", true, {}, [](TestCore* c) { EXPECT_EQ(c->item("lamp")->hTags.get("lit"), String("")); }},
      {"removetag KeyA Hintable", true, {}, [](TestCore* c) {
         EXPECT_FALSE(c->item("keya")->hTags.hasKey("hintable"));
         EXPECT_TRUE(c->item("keyb")->hTags.hasKey("hintable"));
       }},
      {"addtoinventory Coin KeyA", true, {"addToInventory coin", "addToInventory keya"}, nullptr},
      {"incrementinventoryitem Coin", true, {"incrementInventory coin"}, nullptr},
      {"removefrominventory Coin Rug", true, {"removeFromInventory coin", "removeFromInventory rug"}, nullptr},
      {"decrementinventoryitem Coin", true, {}, [](TestCore* c) { EXPECT_FALSE(c->m_hInventoryCounts.hasKey("coin")); }},
      {"additem KeyA FadeIn", true, {"addItem keya 'FadeIn'"}, nullptr},
      {"removeitem tag:colour=red", true, {"removeItem lamp ''", "removeItem red ''"}, nullptr},
      {"additem NOTTAG:hintable fadein", true, {"addItem lamp 'fadein'", "addItem rug 'fadein'",
                                                "addItem coin 'fadein'", "addItem chime 'fadein'",
                                                "addItem $globalitem 'fadein'"}, nullptr},
      {"additememitter Sparks", true, {"addEmitter Sparks.emitter 100 75 11 sparks_emitter 0"}, nullptr},
      {"additememitter Sparks KeyA 5 Glow 2", true, {"addEmitter Sparks.emitter 100 75 5 glow 2"}, nullptr},
      {"removeitememitter", true, {"removeEmitter keyb_emitter keep"}, nullptr},
      {"removeitememitter KeyA", true, {"removeEmitter keya_emitter keep"}, nullptr},
      {"addparticleemitter Smoke 10 20", true, {"addEmitter Smoke.emitter 10 20 0 keyb_emitter 0"}, nullptr},
      {"addparticleemitter Smoke 10 20 3 Chimney 4", true, {"addEmitter Smoke.emitter 10 20 3 chimney_emitter 4"},
       nullptr},
      {"removeparticleemitter Chimney", true, {"removeEmitter chimney_emitter keep"}, nullptr},
      {"killparticleemitter Chimney", true, {"removeEmitter chimney_emitter drop"}, nullptr},
      {"emitteronce Burst 1 2 3 4", true, {"emitterOnce Burst.emitter 1 2 3 4"}, nullptr},
      {"setglobalcondition Open", true, {}, [](TestCore* c) { EXPECT_EQ(join(c->m_lGlobalConditions), "open"); }},
      {"setselection Coin", true, {"select coin", "scope off"}, [](TestCore* c) { EXPECT_EQ(c->m_pCurrentItem, c->item("coin")); }},
      {"clearselection", true, {"select -", "scope off"}, nullptr},
      {"playsample Ding", true, {}, [](TestCore* c) { EXPECT_EQ(c->m_lSamples.size(), 1); }},
      {"playsample Ding LOOP again", true, {}, [](TestCore* c) {
         // The word after LOOP is passed over, whereas an unknown word directly after the sample
         // name is an error, as ErrorTexts shows.
         ASSERT_EQ(c->m_lLoopingSamples.size(), 1);
         EXPECT_EQ(c->m_lLoopingSamples[0]->getName(), String("ding"));
       }},
      {"playsample Ding Wait", false, {}, [](TestCore* c) { EXPECT_TRUE(c->m_pWaitSample); }},
      {"playrandomsample Birds 1 3 Tweet Chirp", true, {}, [](TestCore* c) {
         ASSERT_EQ(c->m_lRandomGroups.size(), 1);
         EXPECT_EQ(c->m_lRandomGroups[0]->getName(), String("birds"));
       }},
      {"stopsample Ding", true, {}, nullptr},
      {"startminigame Lock L1", false, {"select -", "scope off"}, nullptr},
      {"playsequence chime ring", true, {}, [](TestCore* c) {
         // Without "wait" the command is done as soon as the sequence has started.
         EXPECT_EQ(c->item("chime")->pAnimSprite->getSequenceName(), String("ring"));
       }},
      {"playsequence chime ring wait", false, {}, nullptr},
      {"wait 2", false, {}, [](TestCore* c) { EXPECT_FLOAT_EQ(c->m_pWaitTimer->getDuration(), 2.0f); }},
      {"slideitem KeyA 10 -5 0.5", false, {}, nullptr},
      {"call helper", true, {}, [](TestCore* c) { EXPECT_EQ(join(c->m_lConditions), "helped"); }},
      {"enablescopeeffect", true, {"scope on"}, [](TestCore* c) { EXPECT_TRUE(c->m_bScopeEffect); }},
      {"disablescopeeffect", true, {"scope off"}, nullptr},
      {"setcondition seen_$Item_$SELECTED", true, {}, [](TestCore* c) {
         // $Item becomes the running item's name and $SELECTED becomes nothing, as no item is
         // selected; the underscore before it stays.
         EXPECT_EQ(join(c->m_lConditions), "seen_keyb_");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new scene for each line, so that found items, tags and conditions do not carry over to the
    // next case.
    fresh("Group Colours\nItem Red\nTag colour red\n");
    // Lamp gets the tag here and Red has it from the script, so tag:colour=red has two matches.
    core->item("lamp")->hTags.set("colour", "red");
    EXPECT_EQ(run("keyb", c.line), c.done);
    EXPECT_EQ(core->m_nBusy, c.done ? 0 : 1);
    EXPECT_EQ(effects(), c.effects);
    if (c.check) c.check(core);
  }
}

// Pins the exact texts, including the script's name in front. The list index errors count words:
// "emitteronce Burst 1 2 3" has five, 0 to 4, and the command reads word 5.
TEST_F(HOVerbTest, ErrorTexts) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"find ghost", "FatalErrorException: scene.txt: Item 'ghost' not found"},
      {"find lamp", "FatalErrorException: scene.txt: Find : can't handle item with class 1 and state 0"},
      {"click rug", "FatalErrorException: scene.txt: Tried to Click NOT_CLICKABLE item 'rug'"},
      {"click ghost", "FatalErrorException: scene.txt: Item 'ghost' not found"},
      {"playsample Ding twice", "FatalErrorException: scene.txt: Invalid command twice\n"},
      {"dance now", "FatalErrorException: scene.txt: processCommand : unknown command dance"},
      {"additememitter", "FatalErrorException: scene.txt: Need at least emitter name"},
      {"additememitter Sparks ghost", "FatalErrorException: scene.txt: Item not found: ghost"},
      {"emitteronce Burst 1 2 3", "FatalErrorException: scene.txt: List index out of range : 5 (have 5)"},
      {"setselection ghost", "FatalErrorException: scene.txt: Hash key not found : \"ghost\""},
      {"playsequence CHIME ring", "FatalErrorException: scene.txt: Hash key not found : \"CHIME\""},
      {"settag nobody x", "FatalErrorException: scene.txt: Unknown item 'nobody'"},
      {"slideitem", "FatalErrorException: scene.txt: List index out of range : 1 (have 1)"},
      // Operations on what an item lacks.
      {"setselection $GlobalItem", "FatalErrorException: scene.txt: setselection: item '$globalitem' has no picture"},
      {"playsequence keya ring", "FatalErrorException: scene.txt: playsequence: item 'keya' has no animation"},
      {"slideitem $GlobalItem 1 1 1", "FatalErrorException: scene.txt: slideitem: item '$globalitem' has no sprite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fresh();
    // Makes "click rug" fail on the tag rather than succeed; the other lines do not depend on it.
    core->item("rug")->hTags.set("notclickable", "true");
    EXPECT_EQ(failure([&] { run("keyb", c.line); }), c.error);
  }
  fresh();
  // Starting a mini game needs a manager, and fresh() has just set one.
  core->setModeManager(nullptr);
  EXPECT_EQ(failure([&] { run("keyb", "startminigame Lock L1"); }),
            "FatalErrorException: scene.txt: startminigame: no mode manager to start 'lock'");
  // An item can be found once: the second find meets keyb in its found state and is refused.
  fresh();
  run("keyb", "find");
  EXPECT_EQ(failure([&] { run("keya", "find keyb"); }),
            "FatalErrorException: scene.txt: Find : can't handle item with class 2 and state 2");
}

TEST_F(HOVerbTest, ItemEmitterNeedsASprite) {
  fresh();
  // Entered among the scene items by hand so that the command gets past its lookup by name and
  // reaches the check for a sprite.
  core->m_hSceneItems.set("$globalitem", core->m_pGlobalItem);
  EXPECT_EQ(failure([&] { run("keyb", "additememitter Sparks $GlobalItem"); }),
            "FatalErrorException: scene.txt: additememitter: item '$globalitem' has no sprite");
}

TEST_F(HOVerbTest, PlaceholdersAndSelection) {
  fresh();
  core->setCurrentItem(core->item("coin"));
  // Drops the calls made by selecting the coin.
  core->takeCalls();
  run("keyb", "setcondition $item+$ITEM+$selected");
  EXPECT_EQ(join(core->m_lConditions), "keyb+keyb+coin");
}

// With just a name and a level, the level is also the argument in brackets; further words replace
// it, so "Lock L1 Easy Red" gives [Easy Red].
TEST_F(HOVerbTest, StartMiniGameArguments) {
  fresh();
  run("keyb", "startminigame Lock L1");
  // Ends the wait of the first game, without which the second command would not be reached.
  // Skipping and closing the puzzle both do this.
  core->onCallback(HiddenObjectCore::CB_PUZZLE_SKIPPED, 0);
  run("keyb", "startminigame Lock L1 Easy Red");
  core->onCallback(HiddenObjectCore::CB_PUZZLE_CLOSED, 0);
  EXPECT_EQ(manager.calls, (V{"activate lock l1 [L1]", "activate lock l1 [Easy Red]"}));
  EXPECT_EQ(core->m_nBusy, 0);
}

TEST_F(HOVerbTest, SetSelectionTurnsTheScopeOff) {
  fresh();
  core->m_bScopeEffect = true;
  run("keyb", "setselection coin");
  // The first "scope off" comes from switching the running effect off, the last from the selection
  // itself. With the effect already off only the last two calls appear, as in CommandLines.
  EXPECT_EQ(effects(), (V{"scope off", "select coin", "scope off"}));
  EXPECT_FALSE(core->m_bScopeEffect);
}

TEST_F(HOVerbTest, ConditionsAreStoredOnceAndCleared) {
  fresh();
  run("keyb", "setcondition OPEN");
  run("keyb", "setcondition open");
  EXPECT_EQ(join(core->m_lConditions), "open");
  run("keyb", "clearcondition Open");
  // Clearing a condition that was not set is accepted and changes nothing.
  run("keyb", "clearglobalcondition nothing");
  EXPECT_TRUE(core->m_lConditions.isEmpty());
}

TEST_F(HOVerbTest, DecrementRemovesAtZero) {
  fresh();
  // From 2 the first decrement leaves 1 and makes no call; the second reaches 0 and takes the coin
  // out of the inventory.
  core->m_hInventoryCounts.set("coin", 2);
  run("keyb", "decrementinventoryitem coin");
  EXPECT_TRUE(effects().empty());
  run("keyb", "decrementinventoryitem coin");
  EXPECT_EQ(effects(), (V{"removeFromInventory coin"}));
}

// A find that came first turns the later emitter command into a logged no-op, not an error.
TEST_F(HOVerbTest, FoundItemGetsNoEmitter) {
  fresh();
  run("keyb", "find keya");
  core->takeCalls();
  run("keyb", "additememitter Sparks keya");
  EXPECT_TRUE(effects().empty());
  EXPECT_NE(readLog().find("AddItemEmitter : item keya already found, ignoring"), std::string::npos);
}

// The search stops at the first action with the right name, and conditions are tested only then.
// Hook's own helper wins but "never" is not set, so nothing runs and the other helper is not
// tried.
TEST_F(HOVerbTest, CallTakesTheFirstNameWithAnActionBeforeConditions) {
  fresh("Group Hooks\nItem Hook\nAction helper\nCondition never\nDo setcondition own\n");
  run("hook", "call Helper");
  EXPECT_TRUE(core->m_lConditions.isEmpty());
  run("keya", "call helper ifexists");
  // Calling a name that no action has does nothing, even without "ifexists".
  run("keya", "call nothing");
  EXPECT_EQ(join(core->m_lConditions), "helped");
}

TEST_F(HOVerbTest, CalledCommandsRunBeforeTheRestOfTheAction) {
  fresh("Action two\nDo setcondition b\nDo setcondition c\n");
  SmartPtr<HOItem> keyb = core->item("keyb");
  // The item holds "call two", d and then e from run(). The call puts b and c in front of d, which
  // gives b c d e; adding them at the end would give d e b c.
  keyb->lActionCommands.add(String("call two").split(" "));
  keyb->lActionCommands.add(String("setcondition d").split(" "));
  run("keyb", "setcondition e");
  EXPECT_EQ(join(core->m_lConditions), "b c d e");
}

TEST_F(HOVerbTest, WaitingCommandsEndWithTheirReport) {
  fresh();
  EXPECT_FALSE(run("keyb", "wait 1"));
  // The report carries the waiting item as a pointer cast to an integer, and it must be the item
  // that ran the command.
  core->onCallback(HiddenObjectCore::CB_COMMAND_DONE, reinterpret_cast<intptr_t>(core->item("keyb").get()));
  EXPECT_EQ(core->m_nBusy, 0);
  // A sequence played to its end reports through its callback controller.
  EXPECT_FALSE(run("keyb", "playsequence chime ring wait"));
  // The limit on frames makes a report that does not come fail the check below instead of looping
  // forever.
  for (int i = 0; i < 10 && core->m_nBusy; ++i) frame(50);
  EXPECT_EQ(core->m_nBusy, 0);
  EXPECT_EQ(core->item("chime")->pAnimSprite->getSequenceName(), String("ring"));
}

TEST_F(HOVerbTest, SlideMovesTheItemAndKeepsTheOffset) {
  fresh();
  SmartPtr<HOItem> keya = core->item("keya");
  EXPECT_FALSE(run("keyb", "slideitem KeyA 10 -5 0.5"));
  // Starting the slide does not move the sprite yet; that takes frames.
  EXPECT_EQ(keya->pSprite->getPosition(), Point(W / 2, H / 2));
  for (int i = 0; i < 20 && core->m_nBusy; ++i) frame(50);
  EXPECT_EQ(core->m_nBusy, 0);
  // The slide's distance stays in ptOffset, apart from the sprite's position. The next slide adds
  // to it: 10 + 10 gives 20, and -5 + 0 stays -5.
  EXPECT_EQ(keya->ptOffset, Point(10, -5));
  EXPECT_EQ(keya->pSprite->getPosition(), Point(W / 2 + 10, H / 2 - 5));
  // A second slide starts where the first ended.
  EXPECT_FALSE(run("keyb", "slideitem keya 10 0 0.5"));
  for (int i = 0; i < 20 && core->m_nBusy; ++i) frame(50);
  EXPECT_EQ(keya->ptOffset, Point(20, -5));
  // The found animation keeps it there.
  run("keyb", "find keya");
  EXPECT_EQ(keya->pSprite->getPosition(), Point(W / 2 + 20, H / 2 - 5));
}

TEST_F(HOVerbTest, RemoveItemCallbackRunsTheFinishPhase) {
  fresh();
  core->onCallback(HiddenObjectCore::CB_REMOVE_ITEM, reinterpret_cast<intptr_t>(core->item("lamp").get()));
  // Reads takeCalls() directly because effects() would drop the "finish" entry that this test is
  // about. The phase is recorded before the removal.
  EXPECT_EQ(core->takeCalls(), (V{"finish removeitem lamp", "removeItem lamp ''"}));
  EXPECT_EQ(failure([&] { core->onCallback(HiddenObjectCore::CB_REMOVE_ITEM, 0); }),
            "FatalErrorException: CB_REMOVE_ITEM without an item");
}

// A frame index that the item's animation does not have (an edited or
// broken record) is refused as the record is read, not at every frame
// after.
TEST_F(HOVerbTest, ASavedFrameOutsideItsAnimationIsRefusedWhenRead) {
  struct Case {
    const char* sequence;
    int frame;
    bool readable;
  };
  // ring has frames 0 and 1, so 1 is the last good index and 2 the first bad one; -3 covers the
  // negative side.
  for (const Case& c : {Case{"ring", 1, true}, Case{"ring", 2, false}, Case{"default", -3, false}}) {
    SCOPED_TRACE(std::string(c.sequence) + " " + std::to_string(c.frame));
    fresh();
    SmartPtr<AnimSprite> chime = core->item("chime")->pAnimSprite;
    chime->play(c.sequence, 0.0f, -1, 0.0f, 0.0f);
    chime->setFrameIndex(c.frame, -1.0f);
    HOSaveData data;
    core->saveState(data);
    // The record is read into a second core built from the same script, so its items match those
    // that were saved.
    TestCore* back = loadAs<TestCore>(verbScript());
    std::string error = failure([&] {
      back->restoreState(data);
      // The updates show that a frame accepted on reading can also be played on without an error.
      for (int i = 0; i < 5; ++i) back->update(0.1f);
    });
    if (c.readable)
      EXPECT_EQ(error, "");
    else
      EXPECT_EQ(error.rfind("FatalErrorException: Item 'chime': saved frame ", 0), 0u) << error;
    // fresh() looks after core alone, so this second core has to be taken out of the app and
    // deleted here in every round.
    app->removeMode(back);
    delete back;
  }
}

}  // namespace
