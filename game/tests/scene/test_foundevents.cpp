// A find: found events by position and group size, the found animation's
// callbacks, the ghost-face flight, expert mode and the held item.
#include <gtest/gtest.h>

#include "tasklisttestkit.h"

using namespace tasklisttest;

namespace {

// The events name KeyB and Coin, yet they serve the whole groups of those items. The last one
// names an item the scene lacks, to show that it is passed over. No group has the ghostitem tag,
// so a ghost face found here has no running ghost to fly to.
const char* kEvents =
    "Background bg\n"
    "Group Single\nItem Lamp\nEndGroup\n"
    "Group Pair\nItem KeyA\nItem KeyB\nEndGroup\n"
    "Group Trio\nItem Coin\nItem CoinB\nItem KeyC\nEndGroup\n"
    "Group Faces\nItem Pic\nTag ghost\nEndGroup\n"
    "OnFound first dialog ev1 KeyB\n"
    "OnFound 2 popup evp Coin pic ann|Found a coin\n"
    "OnFound dialog evx Nosuch D02\n";

// Here Lamps has an item tagged ghostitem, which gives the scene one running ghost, and Faces
// holds the ghost faces that release it.
const char* kGhostFace =
    "Background bg\n"
    "Group Lamps\nItem Lamp\nTag ghostitem\nEndGroup\n"
    "Group Faces\nItem Pic\nTag ghost\nItem KeyA\nTag ghost\nEndGroup\n";

// Adds both scripts as scene files, so each test picks its case by the scene it enters.
class FoundTest : public TaskListTest {
 protected:
  gametest::Files extra() override { return {{"c01_07a.hos", kEvents}, {"c01_07b.hos", kGhostFace}}; }
};

TEST_F(FoundTest, EventsFireByPositionAndGroupSize) {
  TaskScene* scene = enterTask("c01_07a.hos");
  // The position given here is only a start value; each row below sets its own before asking.
  scene->m_hFoundEvents.set("ev", new HMOnFoundEvent(0, HMOnFoundEvent::TOKEN_DIALOG, String("ev lamp x").split(" ")));
  const struct {
    const char* group;
    int nth;  // which find of the group this is, from 1
    int position;
    // By these rows 0 fires on the first find of a pair, 1 on the last find of a pair or trio, 3
    // on the find of a group of one, and 2 and 6 on the middle find of a trio. A lone item counts
    // as neither first nor last: 0 and 1 do not fire for it.
    bool fires;
  } cases[] = {
      {"Single", 1, 3, true},  {"Single", 1, 0, false}, {"Single", 1, 1, false}, {"Single", 1, 2, false},
      {"Pair", 1, 0, true},    {"Pair", 1, 2, false},   {"Pair", 1, 6, false},   {"Pair", 2, 1, true},
      {"Pair", 2, 6, false},   {"Pair", 2, 2, false},   {"Trio", 2, 2, true},    {"Trio", 2, 6, true},
      {"Trio", 2, 5, false},   {"Trio", 2, 3, false},   {"Trio", 3, 1, true},    {"Trio", 3, 2, false},
      {"Trio", 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " find " + std::to_string(c.nth) + " position " + std::to_string(c.position));
    SmartPtr<HOGroup> group;
    // The group is reached through its items, whose pGroup points back at it.
    for (int i = 0; i < scene->m_lItems.size(); ++i)
      if (scene->m_lItems[i]->pGroup && scene->m_lItems[i]->pGroup->sName == c.group) group = scene->m_lItems[i]->pGroup;
    ASSERT_TRUE(notNULL(group));
    // The item asked about is already marked found, as one of the first nth. For Trio find 2,
    // items 0 and 1 are found, item 2 is still in play, and item 1 is passed in.
    for (int i = 0; i < group->lItems.size(); ++i)
      group->lItems[i]->nState = i < c.nth ? HO_STATE_FOUND : HO_STATE_PLAY;
    SmartPtr<HOItem> item = group->lItems[c.nth - 1];
    scene->m_hFoundEvents.get("ev")->nPosition = c.position;
    // Entering the scene tagged the trio with the pop-up evp; it is taken off so that only the
    // dialog ev decides the result.
    item->hTags.remove("foundpopup");
    item->hTags.set("founddialog", "ev");
    EXPECT_EQ(scene->startFoundEvent(item), c.fires);
    // An event that does not fire also takes its tag off the item, so the tag is set again for
    // every row.
    EXPECT_EQ(item->hTags.hasKey("founddialog"), c.fires);
  }
  // A forced pop-up fires whatever the position; a missing event never.
  SmartPtr<HOItem> lamp = scene->item("lamp");
  lamp->hTags.set("forcefoundpopup", "evp");
  lamp->hTags.set("founddialog", "ev");
  // Position 0 does not fire for a group of one, as the table shows, so a true result can only
  // come from the forced pop-up.
  scene->m_hFoundEvents.get("ev")->nPosition = 0;
  EXPECT_TRUE(scene->startFoundEvent(lamp));
  lamp->hTags.remove("forcefoundpopup");
  lamp->hTags.set("founddialog", "nosuch");
  EXPECT_FALSE(scene->startFoundEvent(lamp));
  // The tag of an event that does not exist is dropped too, just like one that did not fire.
  EXPECT_FALSE(lamp->hTags.hasKey("founddialog"));
}

TEST_F(FoundTest, EnteringTagsTheGroupsAndSkipsAnEventWithoutItsItem) {
  TaskScene* scene = enterTask("c01_07a.hos");
  // The script names KeyB, but KeyA of the same group carries the event, since it is the order of
  // finds that picks the item. In the same way keyc gets the event written for Coin. Item names
  // are looked up in lower case.
  EXPECT_EQ(std::string(scene->item("keya")->hTags.get("founddialog").getChars()), "ev1");
  EXPECT_EQ(std::string(scene->item("keyc")->hTags.get("foundpopup").getChars()), "evp");
  EXPECT_NE(log().find("OnFound evx: the scene has no item 'nosuch'; skipped"), std::string::npos);
}

TEST_F(FoundTest, CallbacksComeAfterTheFoundAnimationAndTheEventFollows) {
  TaskScene* scene = enterTask("c01_07a.hos");
  scene->itemFound(scene->item("keya"));
  // Both counters go up within itemFound, and the scene is busy with the hourglass cursor until
  // the animation calls back.
  EXPECT_EQ(scene->m_nActiveFoundEffects, 1);
  EXPECT_EQ(scene->m_nPendingFoundEvents, 1);
  EXPECT_TRUE(scene->m_bBusy);
  EXPECT_TRUE(getCursorManager()->getContextOn("HMHourglass"));
  // After 0.8 s the animation still runs and no dialog may show; by 1.8 s in all it has ended,
  // both counters are back at zero and the dialog of ev1 is open.
  runFor(0.8f);
  EXPECT_EQ(scene->m_nActiveFoundEffects, 1);
  EXPECT_EQ(scene->getDialog(), nullptr);
  runFor(1.0f);
  EXPECT_EQ(scene->m_nActiveFoundEffects, 0);
  EXPECT_EQ(scene->m_nPendingFoundEvents, 0);
  EXPECT_FALSE(scene->m_bBusy);
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_EQ(std::string(scene->getDialog()->getText().getChars()), "ann|Found it");
}

TEST_F(FoundTest, NoFoundEffectHidesTheItemAndCallsBackAtOnce) {
  TaskScene* scene = enterTask("c01_07a.hos");
  SmartPtr<HOItem> coin = scene->item("coinb");
  coin->hTags.set("nohofoundeffect", "");
  // CoinB would be the first find of its trio, while evp is set for find 2; forcing it makes the
  // pop-up open all the same.
  coin->hTags.set("forcefoundpopup", "evp");
  scene->itemFound(coin);
  // No time is run after itemFound, so hiding the item, settling the counters and opening the
  // pop-up all happen inside that one call.
  EXPECT_FLOAT_EQ(coin->pSprite->getAlpha(), 0.0f);
  EXPECT_EQ(scene->m_nActiveFoundEffects, 0);
  EXPECT_EQ(scene->m_nPendingFoundEvents, 0);
  EXPECT_FALSE(scene->m_bBusy);
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_EQ(std::string(scene->getDialog()->getText().getChars()), "ann|Found a coin");
}

TEST_F(FoundTest, AGhostFaceWithoutARunningGhostFliesToTheCornerWithTheTipOnce) {
  TaskScene* scene = enterTask("c01_07a.hos");
  scene->itemFound(scene->item("pic"));
  // The group Faces has no found event, so only the flight is counted.
  EXPECT_EQ(scene->m_nPendingFoundEvents, 0);
  EXPECT_EQ(scene->m_nActiveFoundEffects, 1);
  EXPECT_FLOAT_EQ(scene->m_pGhostTipTimer->getRemaining(), 0.0f);
  ASSERT_EQ(scene->effects.size(), 2u);
  EXPECT_EQ(scene->effects[0].first, "ghost_found_explosion.emitter");
  EXPECT_EQ(scene->effects[1].first, "ghost_found.emitter");
  SmartPtr<ParticleEmitter> face = scene->effects[1].second;
  ASSERT_EQ(face->getBezierSegmentCount(), 1);
  const BezierSegmentInfo* path = face->getBezierSegment(0);
  // The flight starts at the centre of the item's picture, goes level towards x 512, then bends
  // down to y 689 and ends at the left corner, 38, 689.
  const Point start = scene->item("pic")->pSprite->getBounds().getCenter();
  EXPECT_EQ(path->p1, start);
  EXPECT_EQ(path->p2, Point(512.0f, start.y));
  EXPECT_EQ(path->p3, Point(512.0f, 689.0f));
  EXPECT_EQ(path->p4, Point(38.0f, 689.0f));
  EXPECT_FLOAT_EQ(path->duration, 2.0f);
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipGhostFaceFound"));
  // The tip is a mode of its own above the scene, so it is ended and the scene is back on top
  // before the flight of 2.0 s is run out.
  GameMode* tip = app->getTopMode();
  EXPECT_NE(tip, static_cast<GameMode*>(scene));
  tip->endMode();
  frame();
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  runFor(2.2f);
  EXPECT_EQ(scene->m_nActiveFoundEffects, 0);
  // A second face: no second tip.
  scene->item("keya")->hTags.set("ghost", "");
  scene->itemFound(scene->item("keya"));
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
}

TEST_F(FoundTest, AGhostFaceFliesToTheRunningGhostsLabelAndFinishesIt) {
  TaskScene* scene = enterTask("c01_07b.hos");
  ASSERT_EQ(scene->m_lGhostItems.size(), 1);
  SmartPtr<GhostItem> ghost = scene->m_lGhostItems[0];
  // The ghost goes through three states: running on entry, released as soon as a face is found,
  // and done only when the face lands.
  EXPECT_EQ(ghost->getState(), GhostItem::STATE_RUNNING);
  scene->itemFound(scene->item("pic"));
  EXPECT_EQ(ghost->getState(), GhostItem::STATE_RELEASED);
  ASSERT_EQ(scene->effects.size(), 2u);
  // With a ghost running, the path ends at the label of the ghost's group instead of the corner,
  // and no tip is shown.
  EXPECT_EQ(scene->effects[1].second->getBezierSegment(0)->p4, scene->label("lamps")->getPosition());
  EXPECT_FALSE(profile->getTipManager()->isTipShown("TipGhostFaceFound"));
  runFor(2.2f);
  EXPECT_EQ(ghost->getState(), GhostItem::STATE_DONE);
  // Landing adds a third effect, a second explosion, at the label the face flew to.
  ASSERT_EQ(scene->effects.size(), 3u);
  EXPECT_EQ(scene->effects[2].first, "ghost_found_explosion.emitter");
  EXPECT_EQ(scene->effects[2].second->getPosition(), scene->label("lamps")->getPosition());
  EXPECT_EQ(scene->m_nActiveFoundEffects, 0);
}

TEST_F(FoundTest, ExpertModeHidesEveryNamedEmitterAndLaterOnes) {
  TaskScene* scene = enterTask("c01_07a.hos");
  scene->cmdAddParticleEmitter("smoke.emitter", 10, 10, 1, "first", 0);
  EXPECT_TRUE(scene->m_hEmitters.get("first")->pEmitter->isVisible());
  scene->setExpertMode(true);
  EXPECT_TRUE(profile->isExpertMode());
  EXPECT_FALSE(scene->m_hEmitters.get("first")->pEmitter->isVisible());
  scene->cmdAddParticleEmitter("smoke.emitter", 20, 20, 1, "second", 0);
  // An emitter added during expert mode is hidden both in its entry's flag and in the emitter
  // itself.
  EXPECT_FALSE(scene->m_hEmitters.get("second")->bVisible);
  EXPECT_FALSE(scene->m_hEmitters.get("second")->pEmitter->isVisible());
  scene->setExpertMode(false);
  EXPECT_TRUE(scene->m_hEmitters.get("first")->pEmitter->isVisible());
  // Leaving the mode also shows the second emitter, which was hidden from the moment it was added.
  EXPECT_TRUE(scene->m_hEmitters.get("second")->pEmitter->isVisible());
}

TEST_F(FoundTest, TheKeyEHidesTheSparklesAndShowsThemAgain) {
  TaskScene* scene = enterTask("c01_07a.hos");
  scene->cmdAddParticleEmitter("smoke.emitter", 10, 10, 1, "sparkles", 0);
  for (const bool expert : {true, false}) {
    SCOPED_TRACE(expert);
    // The key switches the mode over on each press, yet onKeyDown returns false.
    EXPECT_FALSE(scene->onKeyDown('e', 0));
    EXPECT_EQ(profile->isExpertMode(), expert);
    EXPECT_EQ(scene->m_hEmitters.get("sparkles")->pEmitter->isVisible(), !expert);
  }
}

TEST_F(FoundTest, HeldItemCursorAndHintableNeedsItsInventoryItem) {
  TaskScene* scene = enterTask("c01_07a.hos");
  const int before = app->audio->starts;
  scene->setCurrentItem(scene->item("lamp"));
  EXPECT_TRUE(getCursorManager()->getContextOn("HMTool"));
  scene->setCurrentItem(SmartPtr<HOItem>());
  EXPECT_FALSE(getCursorManager()->getContextOn("HMTool"));
  // Taking the item and putting it back start two sounds between them.
  EXPECT_EQ(app->audio->starts, before + 2);
  SmartPtr<HOItem> keyc = scene->item("keyc");
  EXPECT_TRUE(scene->isItemHintable(keyc));
  // The tag's value names an item that must be in the inventory before keyc may be hinted; without
  // the tag, keyc was hintable as it stood.
  keyc->hTags.set("hintable", "lamp");
  EXPECT_FALSE(scene->isItemHintable(keyc));
  scene->m_hInventory.set("lamp", scene->item("lamp"));
  EXPECT_TRUE(scene->isItemHintable(keyc));
  scene->m_hInventory.remove("lamp");
}

}  // namespace

namespace {

// CreateScopeEffect gives the scene's items their scope copies, and KeyB opts out by its tag. The
// two added pictures belong to object set b, which the test switches to.
class ScopeTest : public TaskListTest {
 protected:
  gametest::Files extra() override {
    return {{"c01_07c.hos",
             "Background bg\nCreateScopeEffect\nGroup Keys\nItem KeyA\nItem KeyB\nTag noscopeeffect\nEndGroup\n"},
            {"keya_b_f.png", imagetest::makePng(24, 20, 6, imagetest::solid(Color(200, 20, 20, 255)))},
            {"keyb_b_f.png", imagetest::makePng(24, 20, 6, imagetest::solid(Color(20, 200, 20, 255)))}};
  }
};

TEST_F(ScopeTest, ItemsAreSeenThroughTheScopeByTheirCopies) {
  TaskScene* scene = enterTask("c01_07c.hos");
  SmartPtr<HOItem> seen = scene->item("keya");
  SmartPtr<HOItem> plain = scene->item("keyb");
  ASSERT_TRUE(seen->pSprite->hasProperty("scope_sprite"));
  auto* copy = static_cast<Sprite*>(seen->pSprite->getProperty("scope_sprite"));
  // The copy shares the item's image and place, while the item's own sprite is made fully clear,
  // so only the copy is left to be seen.
  EXPECT_EQ(copy->getImage().get(), seen->pSprite->getImage().get());
  EXPECT_EQ(copy->getPosition(), seen->pSprite->getPosition());
  EXPECT_FLOAT_EQ(seen->pSprite->getAlpha(), 0.0f);
  EXPECT_FALSE(plain->pSprite->hasProperty("scope_sprite"));
  EXPECT_FLOAT_EQ(plain->pSprite->getAlpha(), 1.0f);
  // Another object set: the copy shows the item's new picture where it stands.
  scene->m_sObjectSet = "b";
  scene->updateObjectSet();
  // The same copy is kept and given the new image; it is not replaced by another sprite.
  ASSERT_EQ(static_cast<Sprite*>(seen->pSprite->getProperty("scope_sprite")), copy);
  EXPECT_EQ(copy->getImage().get(), seen->pSprite->getImage().get());
  // Width 24 is that of the added set b picture. The check above would also hold if both sprites
  // had kept the old image.
  EXPECT_EQ(copy->getImage()->getDataWidth(), 24);
  EXPECT_EQ(copy->getPosition(), seen->pSprite->getPosition());
}

}  // namespace
