// Play with the core's own operations: finding, holding and using an
// inventory item, wrong clicks and the penalty, hints, inventory counts and
// the fades of added and removed items.
#include "hoplaykit.h"

#include <qel2/random.h>

#include <functional>
#include <set>

using namespace hotest;

namespace {

using V = std::vector<std::string>;

TEST_F(HOPlayTest, ClicksFindAndTheHeldItemFollowsThePointerAndIsUsed) {
  start();
  click(20, 20);
  for (int i = 0; i < 5; ++i) frame(10);
  EXPECT_EQ(live->item("keya")->nState, HO_STATE_FOUND);
  EXPECT_EQ(live->m_nFoundCount, 1);

  live->cmdAddToInventory("coin");
  moveTo(50, 60);
  live->setCurrentItem(live->item("coin"));
  ASSERT_TRUE(live->m_pCursorSprite);
  EXPECT_EQ(live->m_pCursorSprite->getLayer(), 11212);
  EXPECT_EQ(live->m_pCursorSprite->getPosition(), Point(50, 60));
  // Held by the middle of its picture (the fixture's pictures are W x H),
  // drawn with a ring of 4 pixels round it.
  EXPECT_EQ(live->m_pCursorSprite->getImage()->getInsPoint(), Point(W / 2 + 4, H / 2 + 4));
  EXPECT_FALSE(app->isCursorShown());
  moveTo(70, 80);
  EXPECT_EQ(live->m_pCursorSprite->getPosition(), Point(70, 80));

  // Using the coin on the mat runs its action up to the wait.
  live->takeCalls();
  click(160, 110);
  EXPECT_EQ(live->takeCalls(), (V{"do setcondition mat_paid", "finish setcondition mat_paid", "do wait 2"}));
  EXPECT_EQ(join(live->m_lConditions), "mat_paid");
  // "wait 2" ends on the first frame at which 2 s have passed.
  for (int i = 0; i < 7; ++i) live->update(0.25f);
  live->update(0.125f);
  EXPECT_EQ(join(live->m_lConditions), "mat_paid");
  EXPECT_EQ(live->m_nBusy, 1);
  live->update(0.125f);
  EXPECT_EQ(join(live->m_lConditions), "mat_paid mat_done");
  EXPECT_EQ(live->m_nBusy, 0);

  // A right click drops the held item and shows the system cursor again.
  EXPECT_TRUE(live->onMouseButtonUp(4, 70, 80));
  EXPECT_FALSE(live->getCurrentItem());
  EXPECT_FALSE(live->m_pCursorSprite);
  EXPECT_TRUE(app->isCursorShown());
}

TEST_F(HOPlayTest, SelectAndDeselectAreQueuedOnChangeOnly) {
  start("Action coin:select\nDo setcondition coin_sel\nAction coin:deselect\nDo setcondition coin_desel\n"
        "Action lens:select\nDo setcondition lens_sel\n");
  live->cmdAddToInventory("coin");
  live->cmdAddToInventory("lens");
  live->setCurrentItem(live->item("coin"));
  // A "Select" alone waits for the next run of the queue.
  EXPECT_TRUE(live->m_lConditions.isEmpty());
  live->processCommands();
  EXPECT_EQ(join(live->m_lConditions), "coin_sel");
  live->setCurrentItem(live->item("coin"));
  live->processCommands();
  EXPECT_EQ(join(live->m_lConditions), "coin_sel");
  // Another item: the deselection runs the queue at once.
  live->setCurrentItem(live->item("lens"));
  EXPECT_EQ(join(live->m_lConditions), "coin_sel coin_desel lens_sel");
  EXPECT_EQ(live->m_pCursorSprite->getImage()->getInsPoint(), Point(2 + 4, 3 + 4));
  // The held item on itself: only its pending result changes.
  SmartPtr<HOItem> lens = live->item("lens");
  lens->nPendingResult = HO_RESULT_NONE;
  EXPECT_FALSE(live->useWith(lens));
  EXPECT_EQ(lens->nPendingResult, lens->nState);
  EXPECT_TRUE(live->m_lQueue.isEmpty());
  // Removing the held item from the inventory drops it first.
  live->cmdRemoveFromInventory("lens");
  EXPECT_FALSE(live->getCurrentItem());
  EXPECT_FALSE(live->m_hInventory.hasKey("lens"));
}

// Wrong clicks at the given gaps (ms) after a first one: the penalties.
TEST_F(HOPlayTest, FiveWrongClicksWithinTheWindowStartThePenalty) {
  struct Case {
    const char* name;
    unsigned int startTicks;
    std::vector<int> gaps;
    int penalties;
  };
  const Case cases[] = {
      {"five within 4999 ms", 1000, {1000, 1000, 1000, 1999}, 1},
      {"five over exactly 5000 ms", 1000, {1000, 1000, 1000, 2000}, 0},
      {"sixth compared with the second", 1000, {1000, 1000, 1000, 2000, 998}, 1},
      {"one more after a penalty", 1000, {10, 10, 10, 10, 10}, 1},
      {"across the wrap of the tick counter", 0xFFFFF000u, {1000, 1000, 1000, 1000}, 1},
      {"across the wrap, too slow", 0xFFFFF000u, {1000, 1000, 1000, 2500}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    live = playLive(script());
    platform->setTicks(c.startTicks);
    // The rug is scenery without actions: clicks on it count.
    live->onMouseButtonUp(1, 50, 110);
    for (int gap : c.gaps) {
      platform->advanceTicks(static_cast<unsigned int>(gap));
      live->onMouseButtonUp(1, 100, 80);
    }
    EXPECT_EQ(live->penalties, c.penalties);
    app->removeMode(live);
    delete live;
  }
}

TEST_F(HOPlayTest, SuccessfulClicksClearTheWrongOnes) {
  start();
  for (int i = 0; i < 4; ++i) live->onMouseButtonUp(1, 100, 80);
  EXPECT_EQ(live->m_lClickTimes.size(), 4);
  live->onMouseButtonUp(1, 20, 20);
  EXPECT_TRUE(live->m_lClickTimes.isEmpty());
  // A miss with a held item counts too.
  live->cmdAddToInventory("coin");
  live->setCurrentItem(live->item("coin"));
  EXPECT_TRUE(live->onMouseButtonUp(1, 100, 80));
  EXPECT_EQ(live->m_lClickTimes.size(), 1);
}

TEST_F(HOPlayTest, SeededHintsNeverPickAFoundItem) {
  start();
  const char* names[] = {"keya", "keyb", "cluea", "clueb", "hammer"};
  for (const char* n : names) live->item(n)->hTags.set("hintable", "");
  live->item("keya")->nState = HO_STATE_FOUND;
  live->item("cluea")->nState = HO_STATE_FOUND;
  Qel::randomElementGenerator<SmartPtr<HOItem>>().seed(7);
  for (int i = 0; i < 40; ++i) {
    int before = spriteCount();
    ASSERT_TRUE(live->showRandomHint());
    ASSERT_EQ(spriteCount(), before + 1);
  }
  // Every hint sits over an item still to find, on the hint layer.
  std::vector<SmartPtr<Sprite>> hints = onLayer(10011);
  ASSERT_EQ(hints.size(), 40u);
  std::set<std::string> seen;
  // The hint shows a copy of the item's picture over the item: its block
  // is opaque at the item's place (blocks 30 px apart from x = 20).
  for (const SmartPtr<Sprite>& h : hints) {
    int matched = 0;
    for (int k = 0; k < 5; ++k) {
      if (!h->hitTestPixels(Point(20.0f + 30.0f * k, 20.0f), 128)) continue;
      ++matched;
      seen.insert(names[k]);
    }
    EXPECT_EQ(matched, 1);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"keyb", "clueb", "hammer"}));
  // Grows, shrinks, fades and goes.
  for (int i = 0; i < 10; ++i) live->update(0.25f);
  EXPECT_TRUE(onLayer(10011).empty());
  // None hintable: false and nothing shown.
  for (const char* n : names) live->item(n)->hTags.remove("hintable");
  int before = spriteCount();
  EXPECT_FALSE(live->showRandomHint());
  EXPECT_EQ(spriteCount(), before);
}

TEST_F(HOPlayTest, InventoryCounts) {
  start();
  live->cmdIncrementInventory("coin");
  live->cmdIncrementInventory("coin");
  EXPECT_EQ(live->m_hInventoryCounts.get("coin"), 2);
  EXPECT_EQ(names(live->m_lInventory), V{"coin"});
  live->cmdAddToInventory("lens");
  EXPECT_EQ(failure([&] { live->cmdIncrementInventory("lens"); }),
            "FatalErrorException: Inventory Item: lens, being incremented after normally added. Just use "
            "incrementInventoryItem.");
  live->cmdRemoveFromInventory("coin");
  live->cmdRemoveFromInventory("nothing");
  EXPECT_FALSE(live->m_hInventoryCounts.hasKey("coin"));
  EXPECT_EQ(names(live->m_lInventory), V{"lens"});
}

TEST_F(HOPlayTest, AddAndRemoveItems) {
  start("Action keya:remove\nDo setcondition keya_gone\n");
  SmartPtr<HOItem> keya = live->item("keya");
  EXPECT_EQ(failure([&] { live->addItem(keya, ""); }), "FatalErrorException: Item 'keya' already in scene, state: 0");
  // Removing with a fade: unclickable while it fades, then gone with its action.
  live->removeItem(keya, "FADEOUT");
  EXPECT_TRUE(keya->hTags.hasKey("notclickable"));
  EXPECT_TRUE(live->m_hSceneItems.hasKey("keya"));
  live->update(0.25f);
  EXPECT_NEAR(keya->pSprite->getAlpha(), 0.625f, 0.01f);
  EXPECT_TRUE(live->m_hSceneItems.hasKey("keya"));
  live->update(0.25f);
  live->update(0.01f);
  EXPECT_FALSE(live->m_hSceneItems.hasKey("keya"));
  EXPECT_FALSE(keya->pSprite->getOwnerMode());
  EXPECT_EQ(join(live->m_lConditions), "keya_gone");
  // One of two keys gone: the group stays; both gone: it leaves.
  SmartPtr<HOGroup> keys = keya->pGroup;
  EXPECT_TRUE(live->m_lActiveGroups.containsValue(keys));
  live->removeItem(live->item("keyb"), "");
  EXPECT_FALSE(live->m_lActiveGroups.containsValue(keys));
  EXPECT_EQ(failure([&] { live->removeItem(keya, ""); }), "FatalErrorException: Item 'keya' not in scene");

  // Added back with a fade: in play again, from a quarter alpha.
  keya->hTags.remove("notclickable");
  live->addItem(keya, "FadeIn");
  EXPECT_EQ(keya->nState, HO_STATE_PLAY);
  EXPECT_FLOAT_EQ(keya->pSprite->getAlpha(), 0.25f);
  live->update(0.5f);
  EXPECT_FLOAT_EQ(keya->pSprite->getAlpha(), 1.0f);
  EXPECT_TRUE(live->m_lActiveGroups.containsValue(keys));

  // Found keeps found; suspended keeps its state with pending result 1.
  SmartPtr<HOItem> keyb = live->item("keyb");
  keyb->nState = HO_STATE_FOUND;
  live->addItem(keyb, "");
  EXPECT_EQ(keyb->nState, HO_STATE_FOUND);
  SmartPtr<HOItem> hammer = live->item("hammer");
  live->removeItem(hammer, "");
  hammer->nState = HO_STATE_SUSPENDED;
  live->addItem(hammer, "");
  EXPECT_EQ(hammer->nPendingResult, HO_RESULT_SUSPEND);
  // A hidden item in the scene may be added: it is shown and in play.
  SmartPtr<HOItem> clue = live->item("cluea");
  live->setItemShown(clue, false);
  live->addItem(clue, "");
  EXPECT_EQ(clue->nState, HO_STATE_PLAY);
  EXPECT_TRUE(clue->pSprite->isVisible());
  EXPECT_EQ(live->m_lSceneItems.size(), 8);
}

TEST_F(HOPlayTest, EffectErrors) {
  start();
  struct Case {
    std::function<void(PlayCore*)> call;
    const char* error;
  };
  const Case cases[] = {
      {[](PlayCore* c) { c->removeItem(c->item("keya"), "fadein"); }, "FatalErrorException: Unknown effect"},
      {[](PlayCore* c) {
         c->removeItem(c->item("keya"), "");
         c->addItem(c->item("keya"), "fadeout");
       },
       "FatalErrorException: Unknown effect"},
      {[](PlayCore* c) { c->addItem(c->item("coin"), "fadein"); },
       "FatalErrorException: fadein: item 'coin' has no sprite"},
      {[](PlayCore* c) { c->showHint(c->item("coin")); }, "FatalErrorException: showHint: item 'coin' has no sprite"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure([&] { c.call(live); }), c.error);
}

}  // namespace
