// The scene's inventory with the HUD's bar: queued items delivered with one
// dialogue, counts, decrements, the add-and-increment error, and the two
// flights with their verbs.
#include <gtest/gtest.h>

#include "anim/appearancecontrollers.h"
#include "hudtestkit.h"

using namespace hudtest;

namespace {

std::string scene(const std::string& options, const std::vector<std::string>& commands) {
  std::string text = "Background bg\n" + options +
                     "Group Inv\nClass inventory\nItem Key\nItem Coin\nItem Gem\nEndGroup\n"
                     "Group Scenery\nClass sceneitem\nItem Lamp\nAction run\n";
  for (const std::string& c : commands) text += "Do " + c + "\n";
  return text + "EndGroup\n";
}

// Commands are run as a script would run them, through the lamp's "run" action, and their effects
// are read from the scene's lists and the HUD's slots. A thrown error is kept as text in the error
// field instead of ending the test, so a test that expects success has to check that the field is
// empty.
class SceneInventoryTest : public HudTest {
 protected:
  SceneAccess* play(const std::string& options, const std::vector<std::string>& commands) {
    beginHud({{"inv.hos", scene(options, commands)}});
    // A slip in a command line is refused when the scene is read.
    error = failure([&] { scene_ = enter("inv.hos"); });
    // A script refused while reading has no scene to run commands on, so the test gets back
    // whatever scene_ holds and looks at the error.
    if (!error.empty()) return scene_;
    // Only the "%d" is a format; the dialogue splits its lines at "%".
    app->getStringTable().set("HOSFINDINVITEMS", "ann|Found %d things%bob|Truly all of them");
    app->getStringTable().set("HOSFINDINVITEM", "ann|Found %d thing%bob|Truly all of them");
    // The scene gets 0.6 seconds to settle before the action is queued. No time passes after
    // processCommands, so tests count their seconds from the moment the commands ran.
    step(0.6f);
    error = failure([&] {
      scene_->queueItemAction(scene_->item("lamp"), "run", SmartPtr<HOItem>());
      scene_->processCommands();
    });
    return scene_;
  }
  std::string count(const char* name) {
    // Tells three cases apart: "no slot" when the HUD has none by this name, an empty text for a
    // slot without a count, and the label, such as "x2", for a counted one.
    HUDInvItem* slot = hud->findItem(name);
    if (!slot) return "no slot";
    return slot->m_pLabel ? slot->m_pLabel->getText().getChars() : "";
  }
  // The flying sprite of the layer, null when none.
  SmartPtr<Sprite> flying(int layer) {
    // The smart pointer that is returned keeps the sprite alive, so a test can still ask about a
    // flight after the scene has dropped it.
    List<SmartPtr<Sprite>> sprites = scene_->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (sprites[i]->getLayer() == layer) return sprites[i];
    return SmartPtr<Sprite>();
  }

  SceneAccess* scene_ = nullptr;
  std::string error;
};

TEST_F(SceneInventoryTest, TheHudFollowsTheScene) {
  play("", {});
  EXPECT_EQ(hud->getParentMode(), static_cast<GameMode*>(scene_));
  EXPECT_EQ(hud->getSceneMode(), scene_);
  EXPECT_EQ(hud->getHint()->getTimes().size(), 10);
  EXPECT_EQ(hud->getHint()->getTimes()[0], 30);
  // Ending the scene must clear both pointers, or the HUD would keep pointing at a mode that has
  // gone.
  scene_->endMode();
  EXPECT_EQ(hud->getParentMode(), nullptr);
  EXPECT_EQ(hud->getSceneMode(), nullptr);
}

TEST_F(SceneInventoryTest, QueuedItemsArriveTogetherWithOneDialogue) {
  // With queueing on, the things wait in two lists until FindInvItems. An increment that names a
  // starting point is queued like one that does not.
  play("QueueAddedInvItems true\n", {"addtoinventory key", "incrementinventoryitem coin lamp 10 20",
                                    "incrementinventoryitem coin", "FindInvItems"});
  EXPECT_EQ(error, "");
  EXPECT_TRUE(hud->getItems().isEmpty());
  EXPECT_EQ(join(scene_->m_lQueuedInvItems), "key");
  EXPECT_EQ(join(scene_->m_lQueuedIncItems), "coin coin");
  // Half a second is too early and 1.1 seconds is enough: the collection waits for one second.
  step(0.5f);
  EXPECT_FALSE(scene_->getDialog());
  step(0.6f);
  ASSERT_TRUE(scene_->getDialog());
  // Kinds are counted, not pieces. One key and two coins are "2 things", while the coin's slot
  // shows x2.
  EXPECT_EQ(std::string(scene_->getDialog()->getText().getChars()), "ann|Found 2 things%bob|Truly all of them");
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"coin", "key"}));
  EXPECT_EQ(count("coin"), "x2");
  // Pulsing.
  EXPECT_NE(hud->findItem("key")->m_pSprite->findController<SCSinusoidScale>(0), nullptr);
  EXPECT_TRUE(hud->isLocked());
  EXPECT_TRUE(scene_->m_lQueuedInvItems.isEmpty());
  // FindInvItems is still running while its dialogue is open, with the bar locked. Closing the
  // dialogue ends both.
  EXPECT_TRUE(scene_->m_pProcessingItem);
  // Taken just before the dialogue closes, so that sounds from the arrival are not counted.
  const int sounds = app->audio->starts;
  closeDialog(scene_);
  EXPECT_FALSE(hud->isLocked());
  EXPECT_FALSE(scene_->m_pProcessingItem);
  EXPECT_GT(app->audio->starts, sounds);
}

TEST_F(SceneInventoryTest, NothingQueuedEndsAfterOneSecond) {
  play("QueueAddedInvItems true\n", {"FindInvItems"});
  step(0.5f);
  // The command waits its second even with both lists empty, then ends without a dialogue.
  EXPECT_TRUE(scene_->m_pProcessingItem);
  step(0.6f);
  EXPECT_FALSE(scene_->m_pProcessingItem);
  EXPECT_FALSE(scene_->getDialog());
}

TEST_F(SceneInventoryTest, AHeldItemCountsOnceAndIncrementsWithoutPulse) {
  play("QueueAddedInvItems true\n", {"incrementinventoryitem gem", "addtoinventory coin",
                                    "incrementinventoryitem gem", "FindInvItems"});
  // "gem" is already counted before the collection.
  scene_->m_bQueueAddedInvItems = false;
  scene_->cmdIncrementInventory("gem");
  scene_->m_bQueueAddedInvItems = true;
  EXPECT_EQ(failure([&] { step(1.1f); }), "");
  ASSERT_TRUE(scene_->getDialog());
  // The gem already had a slot, so of the two kinds collected only the coin counts as found, and
  // the text for a single thing is used. The gem's count still goes from 1 by two queued
  // increments to x3.
  EXPECT_EQ(std::string(scene_->getDialog()->getText().getChars()), "ann|Found 1 thing%bob|Truly all of them");
  EXPECT_EQ(count("gem"), "x3");
  EXPECT_EQ(hud->findItem("gem")->m_pSprite->findController<SCSinusoidScale>(0), nullptr);
  EXPECT_NE(hud->findItem("coin")->m_pSprite->findController<SCSinusoidScale>(0), nullptr);
}

// The dialogue names what arrived by the names of its slots, where the table
// has them all; else it counts.
TEST_F(SceneInventoryTest, TheDialogueNamesWhatArrived) {
  const struct {
    std::vector<std::string> commands;
    bool gemNamed;
    const char* text;
  } cases[] = {
      {{"addtoinventory key"}, true, "ann|New: an old key."},
      {{"addtoinventory key", "incrementinventoryitem coin", "incrementinventoryitem coin", "addtoinventory gem"},
       true, "ann|New: an old key, TNT and a coin."},
      {{"addtoinventory key", "addtoinventory gem"}, false, "ann|Found 2 things%bob|Truly all of them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    std::vector<std::string> commands = c.commands;
    commands.push_back("FindInvItems");
    play("QueueAddedInvItems true\n", commands);
    ASSERT_EQ(error, "");
    // Set after the commands ran but before the second is over, which is early enough because the
    // text is made when the things arrive.
    app->getStringTable().set("HOSFINDINVNAMED", "ann|New: %s.");
    app->getStringTable().set("HOSFINDINVAND", "and");
    app->getStringTable().set("TOOLTIP_KEY", "An old key");
    app->getStringTable().set("TOOLTIP_COIN", "A coin");
    if (c.gemNamed) app->getStringTable().set("TOOLTIP_GEM", "TNT");
    step(1.1f);
    ASSERT_TRUE(scene_->getDialog());
    EXPECT_EQ(std::string(scene_->getDialog()->getText().getChars()), c.text);
  }
}

TEST_F(SceneInventoryTest, CountsRiseAndFallToAFadingSlot) {
  play("", {"incrementinventoryitem coin", "incrementinventoryitem coin"});
  EXPECT_EQ(error, "");
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"coin"}));
  EXPECT_EQ(count("coin"), "x2");
  scene_->m_bQueueAddedInvItems = false;
  const char* lines[] = {"DecrementInventoryItem coin", "DecrementInventoryItem coin"};
  List<String> tokens = String(lines[0]).split(" ");
  // finishCommand is called here without the command queue, so the item being processed is set by
  // hand, and cleared again at the end of the test.
  scene_->m_pProcessingItem = scene_->item("lamp");
  scene_->finishCommand(scene_->item("lamp"), tokens);
  EXPECT_EQ(count("coin"), "x1");
  scene_->finishCommand(scene_->item("lamp"), String(lines[1]).split(" "));
  EXPECT_EQ(hud->findItem("coin"), nullptr);
  // The emptied slot stays in the list while it fades, but is no longer found by name. It is gone
  // after five steps of 0.3.
  EXPECT_EQ(hud->getItems().size(), 1);
  EXPECT_FALSE(scene_->m_hInventory.hasKey("coin"));
  step(0.3f, 5);
  EXPECT_TRUE(hud->getItems().isEmpty());
  scene_->m_pProcessingItem = SmartPtr<HOItem>();
}

TEST_F(SceneInventoryTest, IncrementAfterAPlainAddIsAnError) {
  play("", {"addtoinventory key", "incrementinventoryitem key"});
  EXPECT_EQ(error,
            "FatalErrorException: inv.hos:13: Inventory Item: key, being incremented after normally added. Just use "
            "incrementInventoryItem.");
}

// A bag set aside lacks what the scene's record says it took: taking it out
// or counting it down is logged, and play goes on.
TEST_F(SceneInventoryTest, TakingOutWhatIsNotInTheBagGoesOn) {
  for (const char* command : {"removefrominventory key", "decrementinventoryitem key"}) {
    SCOPED_TRACE(command);
    play("", {command});
    EXPECT_EQ(error, "");
    EXPECT_EQ(hud->findItem("key"), nullptr);
  }
}

TEST_F(SceneInventoryTest, RemovedAndTakenAgainWhileFading) {
  play("", {"addtoinventory key", "removefrominventory key", "addtoinventory key"});
  EXPECT_EQ(error, "");
  // The old slot is still fading when the new one is made, so there are two for a moment. The item
  // must use the new slot's sprite, since the other is about to go.
  EXPECT_EQ(hud->getItems().size(), 2);
  EXPECT_EQ(scene_->item("key")->pSprite, hud->findItem("key")->m_pSprite);
}

TEST_F(SceneInventoryTest, FlightIntoTheBarLandsAndEndsItsCommand) {
  play("", {"addtoinventory key 100 200", "setcondition landed"});
  EXPECT_EQ(error, "");
  SmartPtr<Sprite> flight = flying(11144);
  ASSERT_TRUE(flight);
  EXPECT_EQ(flight->getPosition(), Point(100.0f, 200.0f));
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SLIDING_IN);
  EXPECT_TRUE(hud->getItems().isEmpty());
  // The flight reaches its slot after one second, the fourth step, and the command ends at the
  // fifth. "setcondition landed" is there to show that the next command waits for this.
  step(0.25f, 3);
  EXPECT_TRUE(scene_->m_pProcessingItem);
  step(0.25f);
  EXPECT_EQ(flight->getPosition(), Point(232.0f, 722.0f));
  step(0.25f);
  EXPECT_FALSE(scene_->m_pProcessingItem);
  EXPECT_TRUE(scene_->m_lConditions.containsValue("landed"));
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"key"}));
  step(0.25f, 2);
  // The flying sprite outlives its command and is taken out within the next half second.
  EXPECT_FALSE(scene_->hasSprite(flight));
}

TEST_F(SceneInventoryTest, CountedFlightMovesItsSlotFirst) {
  play("", {"incrementinventoryitem coin", "addtoinventory key", "incrementinventoryitem coin lamp 10 20"});
  EXPECT_EQ(error, "");
  // The coin already has its slot, so the flight adds none. The count becomes x2 when it lands,
  // and there are still two slots.
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"coin", "key"}));
  ASSERT_TRUE(flying(11144));
  step(0.25f, 6);
  EXPECT_FALSE(scene_->m_pProcessingItem);
  EXPECT_EQ(count("coin"), "x2");
  EXPECT_EQ(hud->getItems().size(), 2);
}

TEST_F(SceneInventoryTest, FlyItemHidesTheClickedItemAndFliesToThePoint) {
  play("", {"flyitem gem 300 400"});
  EXPECT_EQ(error, "");
  SmartPtr<Sprite> flight = flying(10011);
  ASSERT_TRUE(flight);
  // The lamp carries the action, so it is the clicked item and disappears at the start, while the
  // thing that flies is the gem.
  EXPECT_FLOAT_EQ(scene_->item("lamp")->pSprite->getAlpha(), 0.0f);
  EXPECT_EQ(scene_->m_nPendingFoundEvents, 1);
  EXPECT_TRUE(getCursorManager()->getContextOn("HMHourglass"));
  step(0.25f, 4);
  EXPECT_EQ(flight->getPosition(), Point(300.0f, 400.0f));
  step(0.25f);
  EXPECT_FALSE(scene_->m_pProcessingItem);
  // The command has ended, but the hourglass stays on and the lamp stays hidden.
  EXPECT_TRUE(getCursorManager()->getContextOn("HMHourglass"));
  EXPECT_FLOAT_EQ(scene_->item("lamp")->pSprite->getAlpha(), 0.0f);
}

TEST_F(SceneInventoryTest, AddToInventoryWithThreeTokensFailsOnY) {
  play("", {"addtoinventory key 100"});
  // The verb itself is not counted: "addtoinventory key 100" has three tokens and so two
  // arguments, an x without its y.
  EXPECT_NE(error.find(": verb 'addtoinventory' needs 1 argument or 3, has 2"), std::string::npos) << error;
}

}  // namespace
