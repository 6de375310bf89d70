// The HUD's inventory bar: sliding states frame by frame, the hide timer
// and the mouse zone, a locked bar, the seven visible slots with
// scrolling, fading removal, the first-position swap and count labels.
#include <gtest/gtest.h>

#include <functional>

#include "hudtestkit.h"
#include "scenemanager.h"
#include "sceneplayseam.h"

using namespace hudtest;

namespace {

class HudBarTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    beginHud();
    hud->attach(map);
  }
  void add(const char* name) { hud->addInventoryItem(invItem(name), true, false); }
  // The pointer comes onto the bar and goes away to (500, 300).
  void visitAndLeave() {
    step(0.0f);
    const Rect r = hud->getInventoryFrame()->getDrawnBounds();
    app->platform->setMousePosition(r.left + 20, r.top + 20);
    step(0.125f);
    app->platform->setMousePosition(500, 300);
  }
};

TEST_F(HudBarTest, StatesAndOffsetsFrameByFrame) {
  const float dt = 0.125f;
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  // The hide timer runs out after 1.0 s; then 300 px/s down to 115.
  const struct {
    int steps;
    int state;
    float y;
  } out[] = {{7, HUD::BAR_SHOWN, 0.0f},       {1, HUD::BAR_SLIDING_OUT, 0.0f}, {1, HUD::BAR_SLIDING_OUT, 37.5f},
             {1, HUD::BAR_SLIDING_OUT, 75.0f}, {1, HUD::BAR_SLIDING_OUT, 112.5f}, {1, HUD::BAR_HIDDEN, 115.0f},
             {5, HUD::BAR_HIDDEN, 115.0f}};
  for (const auto& row : out) {
    step(dt, row.steps);
    EXPECT_EQ(hud->getBarState(), row.state);
    EXPECT_FLOAT_EQ(hud->getOffset().y, row.y);
    EXPECT_FLOAT_EQ(hud->getInventoryFrame()->getPosition().y, row.y);
    EXPECT_FLOAT_EQ(hud->getLeftArrow()->getPosition().y, row.y);
  }
  // The mouse in the zone brings it back up.
  EXPECT_TRUE(hud->onMouseMove(500, 750));
  const struct {
    int state;
    float y;
  } in[] = {{HUD::BAR_SLIDING_IN, 77.5f}, {HUD::BAR_SLIDING_IN, 40.0f}, {HUD::BAR_SLIDING_IN, 2.5f},
            {HUD::BAR_SHOWN, 0.0f}};
  for (const auto& row : in) {
    step(dt);
    EXPECT_EQ(hud->getBarState(), row.state);
    EXPECT_FLOAT_EQ(hud->getOffset().y, row.y);
  }
}

TEST_F(HudBarTest, MouseOverTheFrameKeepsTheBarShown) {
  app->platform->setMousePosition(500, 700);
  step(0.125f, 40);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  app->platform->setMousePosition(500, 300);
  step(0.125f, 8);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SLIDING_OUT);
}

// The pointer coming onto any part of a bar sliding down, away from the
// bottom strip, turns it back up.
TEST_F(HudBarTest, APointerOnTheSlidingBarTurnsItBackUp) {
  add("inv1");
  const struct {
    const char* what;
    std::function<Sprite*()> part;
  } parts[] = {{"slot", [&] { return hud->getItems()[0]->m_pSprite.get(); }},
               {"frame", [&] { return hud->getInventoryFrame().get(); }},
               {"arrow", [&] { return hud->getRightArrow().get(); }}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.what);
    hud->moveInventory(1, true);
    visitAndLeave();
    step(0.125f, 9);
    ASSERT_EQ(hud->getBarState(), HUD::BAR_SLIDING_OUT);
    ASSERT_GT(hud->getOffset().y, 30.0f);
    const Rect r = part.part()->getDrawnBounds();
    app->platform->setMousePosition(r.left + 1, r.top + 1);
    step(0.125f, 4);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
    EXPECT_FLOAT_EQ(hud->getOffset().y, 0.0f);
  }
}

// A bar brought up by a step (a thing arrived, a message about the bag
// read) stays until the pointer has been on it; then it hides a second
// after the pointer leaves, as ever. Filling the bar is no step.
TEST_F(HudBarTest, ABarUpForAStepStaysUntilThePointerHasLeftIt) {
  const struct {
    const char* what;
    std::function<void()> bringUp;
  } steps[] = {{"a thing arrives",
                [&] {
                  hud->moveInventory(1, false);
                  add("inv1");
                }},
               {"a message about the bag read",
                [&] {
                  hud->setLock(true, 1);
                  step(0.125f, 8);
                  hud->setLock(false, 0);
                }}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    TearDown();
    SetUp();
    app->platform->setMousePosition(500, 300);
    hud->moveInventory(0, true);
    s.bringUp();
    step(0.125f, 40);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
    EXPECT_FLOAT_EQ(hud->getOffset().y, 0.0f);
    visitAndLeave();
    step(0.125f, 7);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
    step(0.125f, 5);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  }
  // A bar the pointer had left, filled as a scene begins, still hides.
  app->platform->setMousePosition(500, 300);
  hud->moveInventory(1, true);
  visitAndLeave();
  List<SmartPtr<HOItem>> items;
  items.add(invItem("inv2"));
  hud->setupInventory(items, Qel::Hash<Qel::String, int>(7));
  step(0.125f, 16);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
}

// The tab sends the bar down under the pointer; the pointer turns it back
// up only after it has left the bar.
TEST_F(HudBarTest, TheTabSendsTheBarDownUnderThePointer) {
  SmartPtr<CustomButton> tab = hud->getTasksTab();
  tab->setVisible(true);
  step(0.125f);
  const Rect r = tab->getDrawnBounds();
  app->platform->setMousePosition(r.left + 2, r.top + 10);
  hud->onCallback(HUD::CB_TASKS, 0);
  step(0.02f);
  // A hand that shakes on the tab as it goes.
  ASSERT_TRUE(tab->getDrawnBounds().contains(r.left + 3, r.top + 12));
  app->platform->setMousePosition(r.left + 3, r.top + 12);
  step(0.125f, 4);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
}

TEST_F(HudBarTest, MouseZoneCorners) {
  const struct {
    int x, y;
    bool in;
  } cases[] = {{130, 734, true}, {885, 767, true}, {129, 740, false}, {886, 740, false}, {500, 733, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    hud->moveInventory(0, true);
    EXPECT_EQ(hud->onMouseMove(c.x, c.y), c.in);
    EXPECT_EQ(hud->getBarState(), c.in ? HUD::BAR_SLIDING_IN : HUD::BAR_HIDDEN);
  }
  EXPECT_EQ(failure([&] { hud->moveInventory(2, false); }), "FatalErrorException: Invalid movement direction 2");
}

// The handle shows where the bar went: it lies where the pointer brings the
// bar up, under the bar; over anything but a scene it is not shown.
TEST_F(HudBarTest, TheHandleLiesWhereThePointerBringsTheBarUp) {
  SmartPtr<Sprite> handle = hud->getBagHandle();
  ASSERT_TRUE(handle);
  EXPECT_LT(handle->getLayer(), hud->getInventoryFrame()->getLayer());
  EXPECT_FALSE(handle->isVisible());
  const Rect r = handle->getDrawnBounds();
  ASSERT_GT(r.getWidth(), 0);
  for (int x : {r.left, r.right - 1})
    for (int y : {r.top, r.bottom - 1}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      hud->moveInventory(0, true);
      EXPECT_TRUE(hud->onMouseMove(x, y));
      EXPECT_EQ(hud->getBarState(), HUD::BAR_SLIDING_IN);
    }
}

// The tab slides with the bar and lies outside the zone that brings the bar
// up; over anything but a scene it is not shown; a locked bar stays.
TEST_F(HudBarTest, TheTasksTabRidesTheBarAboveTheZone) {
  SmartPtr<CustomButton> tab = hud->getTasksTab();
  ASSERT_TRUE(tab);
  EXPECT_FALSE(tab->isVisible());
  step(0.125f);
  const Rect r = tab->getDrawnBounds();
  ASSERT_GT(r.getWidth(), 0);
  for (int x : {r.left, r.right - 1})
    for (int y : {r.top, r.bottom - 1}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      hud->moveInventory(0, true);
      EXPECT_FALSE(hud->onMouseMove(x, y));
      EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
    }
  step(0.125f);
  EXPECT_EQ(tab->getDrawnBounds().top, r.top + 115);
  hud->setLock(true, 1);
  hud->onCallback(HUD::CB_TASKS, 0);
  step(0.125f, 4);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
}

TEST_F(HudBarTest, LockedBarStaysButLaysOutItsSlots) {
  hud->setLock(true, 1);
  EXPECT_TRUE(hud->isLocked());
  step(0.125f, 40);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  EXPECT_FLOAT_EQ(hud->getOffset().y, 0.0f);
  hud->setLock(true, 0);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  EXPECT_FLOAT_EQ(hud->getOffset().y, 115.0f);
  hud->onMouseMove(500, 750);
  add("inv1");
  step(0.125f, 8);
  EXPECT_FLOAT_EQ(hud->getOffset().y, 115.0f);
  EXPECT_EQ(slotPosition(0), Point(232.0f, 837.0f));
  // Unlocked, the bar goes on from where its state says.
  hud->setLock(false, 0);
  step(0.125f);
  EXPECT_FLOAT_EQ(hud->getOffset().y, 77.5f);
}

TEST_F(HudBarTest, SevenSlotsAgainstNineWithScrolling) {
  for (int i = 0; i < 7; ++i) add(kInventoryNames[i]);
  EXPECT_FALSE(hud->getLeftArrow()->isEnabled());
  EXPECT_FALSE(hud->getRightArrow()->isEnabled());
  hud->onCallback(HUD::CB_RIGHT, -1);
  EXPECT_EQ(hud->getScroll(), 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(slotPosition(i), Point(232.0f + 92.0f * i, 722.0f));

  add("inv8");
  add("inv9");
  EXPECT_FALSE(hud->getLeftArrow()->isEnabled());
  EXPECT_TRUE(hud->getRightArrow()->isEnabled());
  EXPECT_EQ(slotPosition(7), Point(2000.0f, 2000.0f));
  for (int expected : {1, 2, 2}) {
    hud->onCallback(HUD::CB_RIGHT, -1);
    EXPECT_EQ(hud->getScroll(), expected);
  }
  EXPECT_TRUE(hud->getLeftArrow()->isEnabled());
  EXPECT_FALSE(hud->getRightArrow()->isEnabled());
  EXPECT_EQ(slotPosition(0), Point(2000.0f, 2000.0f));
  EXPECT_EQ(slotPosition(1), Point(2000.0f, 2000.0f));
  EXPECT_EQ(slotPosition(2), Point(232.0f, 722.0f));
  EXPECT_EQ(slotPosition(8), Point(232.0f + 92.0f * 6, 722.0f));
  hud->onCallback(HUD::CB_LEFT, -1);
  EXPECT_EQ(hud->getScroll(), 1);
}

TEST_F(HudBarTest, NewSlotsAtTheHeadAndTheFirstPositionSwap) {
  for (const char* name : {"inv1", "inv2", "inv3", "inv4"}) add(name);
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"inv4", "inv3", "inv2", "inv1"}));
  EXPECT_TRUE(hud->moveInvFirstPosition("inv2"));
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"inv2", "inv3", "inv4", "inv1"}));
  EXPECT_TRUE(hud->moveInvFirstPosition("inv2"));
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"inv2", "inv3", "inv4", "inv1"}));
  EXPECT_FALSE(hud->moveInvFirstPosition("rope"));
  EXPECT_EQ(slotPosition(0), Point(232.0f, 722.0f));
}

TEST_F(HudBarTest, SwapResetsTheScroll) {
  for (int i = 0; i < 9; ++i) add(kInventoryNames[i]);
  hud->onCallback(HUD::CB_RIGHT, -1);
  hud->onCallback(HUD::CB_RIGHT, -1);
  EXPECT_TRUE(hud->moveInvFirstPosition("inv1"));
  EXPECT_EQ(hud->getScroll(), 0);
  EXPECT_EQ(slotNames().front(), "inv1");
  EXPECT_EQ(slotNames().back(), "inv9");
}

TEST_F(HudBarTest, RemovalWhileScrolledFadesForOneSecond) {
  std::vector<SmartPtr<HOItem>> items;
  for (int i = 0; i < 9; ++i) {
    items.push_back(invItem(kInventoryNames[i]));
    hud->addInventoryItem(items.back(), true, false);
  }
  hud->onCallback(HUD::CB_RIGHT, -1);
  hud->onCallback(HUD::CB_RIGHT, -1);
  // Slot 2 (the first shown) holds "inv7".
  SmartPtr<Sprite> sprite = hud->getItems()[2]->m_pSprite;
  hud->removeInventoryItem(items[6]);
  EXPECT_FALSE(items[6]->pSprite);
  EXPECT_EQ(hud->findItem("inv7"), nullptr);
  step(0.25f, 3);
  EXPECT_EQ(hud->getItems().size(), 9);
  EXPECT_EQ(hud->getScroll(), 2);
  EXPECT_EQ(slotPosition(2), Point(232.0f, 722.0f));
  EXPECT_LT(sprite->getAlpha(), 0.5f);
  step(0.25f, 2);
  EXPECT_EQ(hud->getItems().size(), 8);
  EXPECT_EQ(hud->getScroll(), 1);
  EXPECT_FALSE(map->hasSprite(sprite));
  EXPECT_EQ(failure([&] { hud->removeInventoryItem(items[6]); }),
            "FatalErrorException: Item 'inv7' not in inventory");
}

TEST_F(HudBarTest, TakingAnItemAgainWhileItsSlotFadesAddsASlot) {
  SmartPtr<HOItem> key = invItem("key");
  hud->addInventoryItem(key, true, false);
  hud->removeInventoryItem(key);
  EXPECT_EQ(failure([&] { hud->addInventoryItem(key, true, false); }), "");
  EXPECT_EQ(hud->getItems().size(), 2);
  step(0.25f, 5);
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"key"}));
  EXPECT_EQ(hud->findItem("key")->m_pSprite, key->pSprite);
  EXPECT_EQ(failure([&] { hud->addInventoryItem(key, true, false); }),
            "FatalErrorException: Item 'key' already in inventory");
}

TEST_F(HudBarTest, CountLabels) {
  SmartPtr<HOItem> coin = invItem("coin");
  hud->addInventoryItem(coin, true, false);
  add("gem");
  hud->updateInventoryItem(coin, 1);
  SmartPtr<Label> label = hud->findItem("coin")->m_pLabel;
  ASSERT_TRUE(label);
  EXPECT_EQ(std::string(label->getText().getChars()), "x1");
  EXPECT_EQ(label->getLayer(), 11123);
  EXPECT_EQ(label->getPosition(), Point(232.0f + 92.0f - 5.0f, 732.0f));
  hud->updateInventoryItem(coin, 3);
  EXPECT_EQ(hud->findItem("coin")->m_pLabel, label);
  EXPECT_EQ(std::string(label->getText().getChars()), "x3");
  EXPECT_EQ(failure([&] { hud->updateInventoryItem(invItem("key"), 2); }),
            "FatalErrorException: Item 'key' not in inventory");
  // The label fades with its slot and leaves with it.
  hud->removeInventoryItem(coin);
  step(0.25f, 5);
  EXPECT_FALSE(map->hasSprite(label));
}

TEST_F(HudBarTest, ItemIdTooltipsAndSlotSprites) {
  SmartPtr<HOItem> key = invItem("key");
  hud->addInventoryItem(key, false, true);
  HUDInvItem* slot = hud->findItem("key");
  EXPECT_EQ(key->pSprite, slot->m_pSprite);
  EXPECT_EQ(slot->m_pSprite->getLayer(), 11122);
  EXPECT_EQ(*static_cast<String*>(slot->m_pSprite->getProperty("item_id")), String("key"));
  ASSERT_NE(slot->m_pSprite->getTooltip(), nullptr);
  EXPECT_EQ(std::string(slot->m_pSprite->getTooltip()->text.getChars()), "Tooltip_key");
  // Fading in and pulsing.
  EXPECT_EQ(slot->m_pSprite->getControllerCount(), 2);
}

TEST_F(HudBarTest, ContainsPointAtAlpha25) {
  const struct {
    int x, y;
    bool on;
  } cases[] = {{500, 700, true}, {950, 700, true}, {500, 300, false}, {120, 700, false}, {50, 650, true}};
  for (const auto& c : cases) EXPECT_EQ(hud->containsPoint(Point(c.x, c.y)), c.on) << c.x << "," << c.y;
}

TEST_F(HudBarTest, SetupInventoryAddsMissingSlotsAndCounts) {
  SmartPtr<HOItem> key = invItem("key"), coin = invItem("coin");
  hud->addInventoryItem(key, true, false);
  List<SmartPtr<HOItem>> items;
  items.add(key);
  items.add(coin);
  Qel::Hash<String, int> counts(97);
  counts.set("coin", 4);
  hud->setupInventory(items, counts);
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"coin", "key"}));
  EXPECT_EQ(std::string(hud->findItem("coin")->m_pLabel->getText().getChars()), "x4");
  EXPECT_EQ(coin->pSprite, hud->findItem("coin")->m_pSprite);
}

TEST_F(HudBarTest, CallbacksGoToTheSceneOrTheParent) {
  hud->detach();
  auto* host = new RecordingMode();
  app->pushMode(host);
  hud->attach(host);
  for (int id : {3005, 3006, 50000, 50003, 1234}) hud->onCallback(id, 0);
  EXPECT_EQ(host->ids, (std::vector<int>{3005, 3006, 50000, 50003, 1234}));
  host->ids.clear();
  // The menu button reports to the HUD.
  List<SmartPtr<Sprite>> sprites = hud->getSprites();
  int buttons = 0;
  for (int i = 0; i < sprites.size(); ++i) {
    auto* b = dynamic_cast<CustomButton*>(sprites[i].get());
    if (!b || b->getCallbackId() != 3005) continue;
    ++buttons;
    EXPECT_EQ(b->getCallbackTarget(), static_cast<ICallbackTarget*>(hud));
  }
  EXPECT_EQ(buttons, 1);
}

// The case map makes the one HUD through the hooks and deletes it.
TEST_F(HudTest, TheCaseMapMakesAndDeletesTheHud) {
  beginHud();
  delete hud;
  hud = nullptr;
  ASSERT_EQ(HUD::current, nullptr);
  ScenePlayHooks saved = getScenePlayHooks();
  getScenePlayHooks() = ScenePlayHooks();
  registerHUD();
  auto* caseMap = new SceneManager();
  EXPECT_NE(HUD::current, nullptr);
  EXPECT_EQ(getHUD(), HUD::current);
  delete caseMap;
  EXPECT_EQ(HUD::current, nullptr);
  EXPECT_EQ(getHUD(), nullptr);
  getScenePlayHooks() = saved;
}

}  // namespace
