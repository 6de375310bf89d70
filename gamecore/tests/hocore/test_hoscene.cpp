/*
 * Checks how a scene script turns into placed items and which item a click then hits. Images are
 * registered first, then the script is played, with a seed where the draw matters, and the core's
 * scene list, item states and sprites are read back. The pool cases repeat over a range of seeds,
 * because they test rules that must hold whatever the draw gives. Later cases cover placing
 * offsets and queued actions, hit testing, item centres, showing and hiding, and the release of
 * items and groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hocore/hotestkit.h"

using namespace hotest;

namespace {

class HOSceneTest : public HOTest {
 protected:
  // Names of the placed items in the state, in placing order.
  std::vector<std::string> inState(int state) {
    // The result follows m_lSceneItems, so comparing it with a literal list checks the placing
    // order as well as the states.
    std::vector<std::string> out;
    for (int i = 0; i < core->m_lSceneItems.size(); ++i)
      if (core->m_lSceneItems[i]->nState == state) out.push_back(core->m_lSceneItems[i]->sName.getChars());
    return out;
  }
  // Swaps the fixture's pool line for poolLine, which must bring its own line end; an empty string
  // leaves a scene without a pool. The 7 is the length of "Pool 3\n". If the fixture script lost
  // that line, find would give npos and replace would throw std::out_of_range.
  std::string fixture(const char* poolLine) {
    std::string s = kFixtureScript;
    s.replace(s.find("Pool 3\n"), 7, poolLine);
    return s;
  }
};

TEST_F(HOSceneTest, WithoutPoolEveryStartingItemIsPlacedAndFixedOnesHidden) {
  block("pin_f", 0, 0, 5, 5);
  play(fixture("") + "Group Pins\nStarting false\nItem Pin\nTag fixed\nEndGroup\nGroup Bag\nClass inventory\n");
  EXPECT_EQ(names(core->m_lSceneItems),
            (std::vector<std::string>{"keya", "keyb", "cluea", "clueb", "hammer", "lamp", "rug", "pin"}));
  EXPECT_EQ(inState(0), (std::vector<std::string>{"keya", "keyb", "cluea", "clueb", "hammer", "lamp", "rug"}));
  SmartPtr<HOItem> pin = core->item("pin");
  EXPECT_EQ(pin->nState, HO_STATE_HIDDEN);
  EXPECT_FALSE(pin->pSprite->isVisible());
  EXPECT_TRUE(core->hasSprite(core->item("keya")->pSprite));
  EXPECT_EQ(core->m_lActiveGroups.size(), 4);
  // The five items of keys, clues and hammer plus the hidden pin make 6; lamp and rug are placed
  // but do not count.
  EXPECT_EQ(core->countItemsToFind(SmartPtr<HOGroup>()), 6);  // a hidden item is still to find
}

TEST_F(HOSceneTest, PoolZeroPlacesOnlyTheFixedGroups) {
  block("hammer2_f", 0, 0, 5, 5);
  // The tag stands after the item, yet it makes the whole group fixed, so hammer2 is placed
  // although the pool is 0.
  play(fixture("Pool 0\n") + "Group Extra\nItem Hammer2\nTag fixed\n", 1);
  EXPECT_EQ(names(core->m_lSceneItems), (std::vector<std::string>{"lamp", "rug", "hammer2"}));
}

TEST_F(HOSceneTest, PoolThreeOverTwoTwoOneAlwaysEndsAtThree) {
  // Two groups of two overshoot to -1 and are drawn again; a pair and the
  // single item end at 0.
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    // Adds the seed to a failure message, so that a failing draw can be repeated.
    SCOPED_TRACE(seed);
    play(kFixtureScript, seed);
    std::vector<std::string> inPlay = inState(0);
    // Lamp and rug are placed outside the pool, so they are taken out before the drawn items are
    // counted.
    inPlay.erase(std::remove(inPlay.begin(), inPlay.end(), "lamp"), inPlay.end());
    inPlay.erase(std::remove(inPlay.begin(), inPlay.end(), "rug"), inPlay.end());
    ASSERT_EQ(inPlay.size(), 3u);
    EXPECT_EQ(core->item("hammer")->nState, HO_STATE_PLAY);
    std::vector<std::string> out = inState(HO_STATE_NOTTOFIND);
    // Must be an ASSERT, since out[0] and out[1] are read next.
    ASSERT_EQ(out.size(), 2u);
    // The two items left out share a group, which shows that a pair is drawn or skipped as a
    // whole.
    EXPECT_EQ(core->item(out[0].c_str())->pGroup, core->item(out[1].c_str())->pGroup);
    // Undrawn items are placed after the drawn ones.
    EXPECT_EQ(core->m_lSceneItems[core->m_lSceneItems.size() - 1]->nState, HO_STATE_NOTTOFIND);
    EXPECT_TRUE(core->hasSprite(core->item(out[0].c_str())->pSprite));
    // The core is taken off the application's modes before it is deleted, otherwise the
    // application would keep a dangling mode. The next play sets up a new core.
    app->removeMode(core);
    delete core;
  }
}

TEST_F(HOSceneTest, GroupPoolDrawsWholeGroups) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    play(fixture("GroupPool 2\n"), seed);
    int groups = 0;
    // One item name stands for its group here; the group itself is reached through pGroup.
    for (const char* g : {"keya", "cluea", "hammer"}) {
      SmartPtr<HOGroup> group = core->item(g)->pGroup;
      int inPlay = 0;
      for (int i = 0; i < group->lItems.size(); ++i) inPlay += group->lItems[i]->nState == HO_STATE_PLAY;
      // Either none or all of a group may be in play; a partial count would mean that single items
      // were drawn.
      EXPECT_TRUE(inPlay == 0 || inPlay == group->lItems.size());
      groups += inPlay > 0;
    }
    EXPECT_EQ(groups, 2);
    app->removeMode(core);
    delete core;
  }
  // With one candidate group, all of it is drawn.
  play("Background bg\nGroupPool 2\nGroup Keys\nItem KeyA\nItem KeyB\n");
  EXPECT_EQ(inState(0), (std::vector<std::string>{"keya", "keyb"}));
}

TEST_F(HOSceneTest, FixedItemsKeepTheirOrderAmongTheDrawnOnes) {
  block("f1_f", 0, 0, 5, 5);
  block("f2_f", 0, 0, 5, 5);
  block("f3_f", 0, 0, 5, 5);
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    // The three items are added behind the fixture's groups. Drawn items may land between them, so
    // only their order relative to each other is checked.
    play(std::string(kFixtureScript) + "Group Fixed\nTag fixed\nItem F1\nItem F2\nItem F3\n", seed);
    std::vector<std::string> placed = names(core->m_lSceneItems);
    // Gives the index in the placing order, or placed.size() for a name that was not placed.
    auto at = [&](const char* n) { return std::find(placed.begin(), placed.end(), n) - placed.begin(); };
    EXPECT_LT(at("f1"), at("f2"));
    EXPECT_LT(at("f2"), at("f3"));
    EXPECT_EQ(core->item("f2")->nState, HO_STATE_PLAY);
    app->removeMode(core);
    delete core;
  }
}

TEST_F(HOSceneTest, PoolThatDrewNothingPlacesTheFixedItemsInOrder) {
  block("f1_f", 0, 0, 5, 5);
  block("f2_f", 0, 0, 5, 5);
  // The only group is fixed, so the pool of 3 has no candidates to draw from.
  play("Background bg\nPool 3\nGroup Fixed\nTag fixed\nItem F1\nItem F2\n");
  EXPECT_EQ(names(core->m_lSceneItems), (std::vector<std::string>{"f1", "f2"}));
  EXPECT_EQ(inState(0), (std::vector<std::string>{"f1", "f2"}));
}

TEST_F(HOSceneTest, PlacingAddsTheOffsetAndQueuesAdd) {
  // Uses load, not play, so that the offset and layer can be changed before buildScene reads them.
  load(std::string(kFixtureScript) + "Group Keys\nAction Add\nDo setcondition added_$item\n");
  core->item("keya")->ptOffset = Point(5, -2);
  core->item("keya")->nLayer = 4;
  // The seed must be set before buildScene, which draws from the pool.
  core->m_random.seed(3);
  core->buildScene();
  SmartPtr<Sprite> sprite = core->item("keya")->pSprite;
  EXPECT_EQ(sprite->getPosition(), Point(W / 2 + 5, H / 2 - 2));
  // An item without a Layer line is shown on layer 11, and the item's own 4 comes on top: 11 + 4 =
  // 15.
  EXPECT_EQ(sprite->getLayer(), 15);
  // One entry for each placed item: five from the pool groups, drawn or not, plus lamp and rug.
  EXPECT_EQ(core->m_lQueue.size(), 7);
  // The action belongs to the group, so it waits on the item under the group's prefix. $item is
  // filled in per item when the command runs, giving added_keya and added_keyb.
  EXPECT_EQ(join(core->item("keya")->lPendingActions), "Keys:add");
  core->processCommands();
  EXPECT_TRUE(core->m_lQueue.isEmpty());
  EXPECT_TRUE(core->m_lConditions.containsValue("added_keya"));
  EXPECT_TRUE(core->m_lConditions.containsValue("added_keyb"));
  EXPECT_EQ(core->m_nBusy, 0);
}

TEST_F(HOSceneTest, HitTestTakesTheHighestLayerThenTheFirstPlaced) {
  block("over_f", 0, 0, 35, 35);
  play(fixture("") + "Group Over\nItem Over\n", 1);
  const List<int> states(0, 1, 3);
  // keya (10..30) and over (0..35) overlap; keya was placed first. A
  // drawing under the click comes before another's margin (keya's reaches
  // x 33); beside all drawings, a margin counts.
  SmartPtr<HOItem> keya = core->item("keya");
  SmartPtr<HOItem> over = core->item("over");
  EXPECT_EQ(core->hitTest(Point(20, 20), states), keya);
  EXPECT_EQ(core->hitTest(Point(33, 20), states), over);
  // y 37 is two pixels below the drawing of over, which ends at 35, but seven below keya's, which
  // ends at 30, so only over's margin reaches it.
  EXPECT_EQ(core->hitTest(Point(20, 37), states), over);
  over->pSprite->setLayer(12);
  // Layer 12 lifts over above keya's 11, so the placing order no longer decides.
  EXPECT_EQ(core->hitTest(Point(20, 20), states), over);
  EXPECT_FALSE(core->hitTest(Point(190, 140), states));
  // A found item, and one tagged "notclickable", are passed over.
  over->nState = HO_STATE_FOUND;
  EXPECT_EQ(core->hitTest(Point(20, 20), states), keya);
  keya->hTags.set("notclickable", "true");
  EXPECT_FALSE(core->hitTest(Point(20, 20), states));
  // Asking for state 2, the found state, reaches over again: the list of states decides what can
  // be hit.
  EXPECT_EQ(core->hitTest(Point(20, 20), List<int>(2)), over);
}

TEST_F(HOSceneTest, HitShapeIsTestedAtAlpha128) {
  block("weak_f", 0, 0, 60, 60, 100);
  block("strong_f", 0, 0, 60, 60, 100);
  block("strong_hs", 70, 70, 80, 80, 129);
  block("faint_f", 100, 100, 110, 110);
  block("faint_hs", 100, 100, 110, 110, 128);
  play("Background bg\nGroup G\nItem Weak\nItem Strong\nItem Faint\n");
  const List<int> states(0);
  // Without a hit shape any visible pixel counts.
  EXPECT_EQ(core->hitTest(Point(5, 5), states), core->item("weak"));
  // With one, only its pixels above 128 count, also where nothing is shown.
  core->item("weak")->hTags.set("notclickable", "");
  // The tag counts by its key, so the empty value is enough to rule out weak. Strong is drawn here
  // too, but its hit shape lies at 70 to 80.
  EXPECT_FALSE(core->hitTest(Point(5, 5), states));
  EXPECT_EQ(core->hitTest(Point(75, 75), states), core->item("strong"));
  // The picture of faint is drawn here, but its hit shape has alpha 128, which is not above the
  // limit.
  EXPECT_FALSE(core->hitTest(Point(105, 105), states));
}

TEST_F(HOSceneTest, InventoryItemUnderTheClickWins) {
  block("coin", 0, 0, W, H);
  play(std::string(kFixtureScript) + "Group Bag\nClass inventory\nItem Coin\n");
  SmartPtr<HOItem> coin = core->item("coin");
  core->addItemToScene(coin);
  EXPECT_EQ(core->m_lInventory.size(), 1);
  EXPECT_FALSE(core->hitTest(Point(20, 20), List<int>(0)) == coin);  // no sprite: never hit
  // The icon's insertion point is the canvas centre, so a sprite at (W / 2, H / 2) covers the
  // whole canvas, including the click.
  coin->pSprite = SmartPtr<Sprite>(new Sprite(coin->pIcon, W / 2, H / 2, 1));
  EXPECT_EQ(core->hitTest(Point(20, 20), List<int>(0)), coin);
}

TEST_F(HOSceneTest, ItemCentreIsTheMiddleOfItsStoredPixels) {
  SmartPtr<Image> trimmed = app->createImage(20, 10, true);
  trimmed->fill(Color(255, 0, 0, 255));
  trimmed->setCanvas(40, 60, W, H);  // stored block at (40, 60) of a W x H canvas
  app->registerImage("trim_f", trimmed, true);
  play("Background bg\nGroup G\nItem Trim\n");
  SmartPtr<HOItem> trim = core->item("trim");
  // The stored block is 20 x 10 at (40, 60), so its middle is (40 + 10, 60 + 5), not the middle of
  // the canvas.
  EXPECT_EQ(core->getItemCenter(trim), Point(50, 65));
  trim->pSprite->setPosition(trim->pSprite->getPosition() + Point(7, 3));
  EXPECT_EQ(core->getItemCenter(trim), Point(57, 68));
}

TEST_F(HOSceneTest, SetItemShownSwitchesBetweenStatesThreeAndFour) {
  play(kFixtureScript);
  SmartPtr<HOItem> lamp = core->item("lamp");
  core->setItemShown(lamp, false);
  EXPECT_EQ(lamp->nState, HO_STATE_HIDDEN);
  EXPECT_FALSE(lamp->pSprite->isVisible());
  // Showing the lamp does not bring back state 0, which it had after placing; it becomes an item
  // that is not to be found.
  core->setItemShown(lamp, true);
  EXPECT_EQ(lamp->nState, HO_STATE_NOTTOFIND);
  EXPECT_TRUE(lamp->pSprite->isVisible());
}

TEST_F(HOSceneTest, DestructionBreaksTheItemGroupCycle) {
  addFile("scene.txt", kFixtureScript);
  // Held by a smart pointer instead of going through play, so that the release below destroys the
  // core.
  SmartPtr<TestCore> owned(new TestCore());
  owned->loadScene("scene.txt");
  // These two pointers keep the item and its group alive after the core is gone, so their links
  // can still be looked at.
  SmartPtr<HOItem> key = owned->item("keya");
  SmartPtr<HOGroup> keys = key->pGroup;
  EXPECT_EQ(keys->lItems.size(), 2);
  owned.release();
  EXPECT_FALSE(key->pGroup);
  EXPECT_TRUE(keys->lItems.isEmpty());
  // A count of 1 means that only the local pointer is left. Item and group point at each other
  // with counted pointers, so if the core did not cut both links, neither would ever be freed.
  EXPECT_EQ(key->getRefCount(), 1);
  EXPECT_EQ(keys->getRefCount(), 1);
}

}  // namespace
