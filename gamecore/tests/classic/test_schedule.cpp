// Schedule started by its type name: cards dragged onto slots, taking a
// placed item out, the preview, the rule order and its pulse, the win, and
// script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-schedule.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Five slots 100 x 40 at y 420 (offset 0, 20), x 0, 100, ..., 400; the
// third is forbidden. Cards are 40 x 30; placed forms 100 x 40.
const char* kSlots =
    "Offset 0 20\n"
    "Slot 100 40 0 400\nSlot 100 40 100 400\nSlot 100 40 200 400 FORBIDDEN\n"
    "Slot 100 40 300 400\nSlot 100 40 400 400\n"
    "StartArea 0 0 500 300\n";

// Gives each item two pictures: the loose card, such as a, and the placed form, such as ap. Items
// and slots are counted from 0 in script order. An item's pSlot tells which form stands for it:
// set means the placed one.
class ScheduleTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (const char* n : {"a", "b", "c"}) solid(n, 40, 30, Color(200, 0, 0, 255), true);
    for (const char* n : {"ap", "bp", "cp"}) solid(n, 100, 40, Color(0, 0, 200, 255), true);
  }
  PuzzleSchedule* run(const std::string& script, bool fast = true) {
    ps = start<PuzzleSchedule>("Schedule", script, fast);
    return ps;
  }
  ScheduleItem* item(int i) { return ps->getItems()[i]; }
  Slot* slot(int i) { return ps->getSlots()[i]; }
  SmartPtr<Sprite> loose(int i) { return item(i)->pLooseDraggable->getSprite(); }
  SmartPtr<Sprite> placed(int i) { return item(i)->pPlacedDraggable->getSprite(); }
  // The middle of a 100 wide slot, so slot 3 gives 350. kSlotY is the middle of 420 to 460.
  static int slotX(int s) { return 100 * s + 50; }
  static constexpr int kSlotY = 440;
  // Drags item i's card (or placed form) onto slot s.
  void dragTo(int i, int s) {
    // Grabs the middle of the form that is showing, since the other one is hidden and takes no
    // part in dragging.
    const Rect r = item(i)->pSlot ? placed(i)->getBounds() : loose(i)->getBounds();
    drag((r.left + r.right) / 2, (r.top + r.bottom) / 2, slotX(s), kSlotY);
  }
  // The pulse is taken to be the one controller on a placed sprite, so an effect added there would
  // upset this count.
  bool pulsing(int i) { return placed(i)->getControllerCount() == 1; }
  PuzzleSchedule* ps = nullptr;
};

TEST_F(ScheduleTest, SlotsAndItemsAreBuiltFromTheScript) {
  run(std::string(kSlots) + "Item a ap\nSlots 2\nForbidden 1 3\nBefore b\nItem b bp\nAfter a\n");
  ASSERT_EQ(ps->getSlots().size(), 5);
  // A Slot line gives width and height before the place: 100 40 100 400 with the offset (0, 20)
  // becomes x 100 to 200 and y 420 to 460.
  EXPECT_EQ(slot(1)->rcArea, Rect(100, 420, 200, 460));
  EXPECT_EQ(slot(1)->nIndex, 1);
  EXPECT_TRUE(slot(2)->bForbidden);
  EXPECT_FALSE(slot(3)->bForbidden);
  EXPECT_EQ(ps->getStartArea(), Rect(0, 20, 500, 320));
  ASSERT_EQ(ps->getItems().size(), 2);
  EXPECT_EQ(item(0)->nLength, 2);
  EXPECT_EQ(item(1)->nLength, 1);
  EXPECT_EQ(item(0)->lForbiddenRanges.size(), 1);
  // A forbidden range is kept as a Point, with the first slot in x and the last in y.
  EXPECT_EQ(item(0)->lForbiddenRanges[0], Point(1, 3));
  EXPECT_EQ(item(0)->lBefore.size(), 1);
  EXPECT_EQ(item(1)->lAfter.size(), 1);
  // Placed forms start at layer 10 and loose cards at 30, both plus the item's number, and a
  // dragged card rises to 50, above the two items here.
  EXPECT_EQ(loose(0)->getLayer(), 30);
  EXPECT_EQ(loose(1)->getLayer(), 31);
  EXPECT_EQ(placed(0)->getLayer(), 10);
  EXPECT_EQ(placed(1)->getLayer(), 11);
  EXPECT_EQ(item(0)->pLooseDraggable->getDragLayer(), 50);
  EXPECT_FALSE(item(0)->pLooseDraggable->getFlyBack());
  EXPECT_FALSE(placed(0)->isVisible());
  // The dragger knows one form of an item at a time, and at the start that is the loose card.
  EXPECT_TRUE(ps->getSpriteDragger()->hasDraggable(item(0)->pLooseDraggable));
  EXPECT_FALSE(ps->getSpriteDragger()->hasDraggable(item(0)->pPlacedDraggable));
  for (int i = 0; i < 2; ++i) {
    const Rect b = loose(i)->getBounds();
    EXPECT_TRUE(b.left >= 0 && b.top >= 20 && b.right <= 500 && b.bottom <= 320) << i;
  }
}

TEST_F(ScheduleTest, WithoutAStartAreaCardsLieOverTheWholeScreenWhateverTheOffset) {
  for (int round = 0; round < 5; ++round) {
    // The default area covers the screen and is not shifted. Moved by (700, 500), it would put
    // cards outside 800 by 600. The rounds repeat because the places differ from deal to deal.
    run("Offset 700 500\nItem a ap\nItem b bp\nItem c cp\n");
    EXPECT_EQ(ps->getStartArea(), Rect(0, 0, 800, 600));
    for (int i = 0; i < 3; ++i) {
      const Rect b = loose(i)->getBounds();
      EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= 800 && b.bottom <= 600) << i;
    }
  }
}

TEST_F(ScheduleTest, DraggingEveryCardOntoAValidSlotSolvesIt) {
  // a: two slots, not over 3 to 4; b after a; c before b.
  run(std::string(kSlots) + "Item a ap\nSlots 2\nForbidden 3 4\nItem b bp\nAfter a\nItem c cp\nBefore b\n");
  // The slot under the pointer becomes the first of the item's slots, and the item occupies the
  // rest to its right.
  dragTo(0, 1);  // a over 1 and 2: 2 is forbidden
  EXPECT_EQ(item(0)->pSlot, slot(1));
  EXPECT_EQ(slot(2)->pOccupant, item(0));
  EXPECT_TRUE(placed(0)->isVisible());
  EXPECT_FLOAT_EQ(placed(0)->getAlpha(), 1.0f);
  EXPECT_EQ(placed(0)->getPosition(), Point(100, 420));
  EXPECT_FALSE(loose(0)->isVisible());
  // A broken rule does not refuse the drop: the item stays in its slots and pulses.
  EXPECT_TRUE(pulsing(0));
  dragTo(0, 3);  // picked up and over 3 and 4: the range
  EXPECT_EQ(item(0)->pSlot, slot(3));
  EXPECT_EQ(slot(1)->pOccupant, nullptr);
  EXPECT_TRUE(pulsing(0));
  dragTo(0, 0);  // valid
  EXPECT_FALSE(pulsing(0));
  EXPECT_EQ(placed(0)->getTint(), Color(255, 255, 255, 255));
  // b is not placed yet, so the Before rule of c has nothing to break.
  dragTo(2, 4);  // c at 4
  dragTo(1, 3);  // b at 3: c is not before it
  // The item that carries the rule pulses, not the one it names.
  EXPECT_TRUE(pulsing(2));
  EXPECT_FALSE(pulsing(1));
  EXPECT_TRUE(target.calls.empty());
  dragTo(2, 2);  // forbidden slot
  EXPECT_TRUE(pulsing(2));
  // b after a: fine at 3; c to the free slot 4 breaks Before again, so
  // move b to 4 first and c to 3.
  dragTo(1, 4);
  EXPECT_TRUE(target.calls.empty());
  // Now a covers 0 and 1, c is at 3 and b at 4. The forbidden slot 2 stays empty, which does not
  // stand in the way of the win.
  dragTo(2, 3);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ScheduleTest, AfterIsBrokenByAnEarlierStartAndMended) {
  run(std::string(kSlots) + "Item a ap\nItem b bp\nAfter a\n");
  dragTo(1, 0);  // b before a is placed: not broken
  EXPECT_FALSE(pulsing(1));
  // Placing a has to judge b again as well, because a rule can be broken by moving the other item.
  dragTo(0, 3);  // a after b: b breaks After
  EXPECT_TRUE(pulsing(1));
  EXPECT_FALSE(pulsing(0));
  EXPECT_TRUE(target.calls.empty());
  dragTo(1, 4);  // not adjacent needed
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ScheduleTest, ForbiddenRangeOnATwoSlotItem) {
  // The item covers s and s + 1, and the range is 2 to 4. Start 0 covers 0 and 1 and is fine,
  // start 1 touches 2, start 4 still touches 4, and start 5 is clear again.
  const bool valid[] = {true, false, false, false, false, true};
  for (int s = 0; s < 6; ++s) {
    run("Slot 10 10 0 0\nSlot 10 10 10 0\nSlot 10 10 20 0\nSlot 10 10 30 0\nSlot 10 10 40 0\n"
        "Slot 10 10 50 0\nSlot 10 10 60 0\nItem a ap\nSlots 2\nForbidden 2 4\n");
    ps->placeItem(slot(s), item(0));
    EXPECT_EQ(ps->isValid(item(0)), valid[s]) << s;
  }
  // A range inside the item's span.
  run("Slot 10 10 0 0\nSlot 10 10 10 0\nSlot 10 10 20 0\nItem a ap\nSlots 3\nForbidden 1 1\n");
  // The item covers 0 to 2 and the range is just slot 1. A check of the item's two ends alone
  // would miss it.
  ps->placeItem(slot(0), item(0));
  EXPECT_FALSE(ps->isValid(item(0)));
}

TEST_F(ScheduleTest, AnItemThatDoesNotFitStaysWhereItWasDropped) {
  run(std::string(kSlots) + "Item a ap\nSlots 3\nItem b bp\nItem c cp\nSlots 2\n");
  // Three slots from 3 would need a slot 5, and the last is 4. From 2 they fit: a forbidden slot
  // matters to isValid, not to fits.
  EXPECT_FALSE(ps->fits(slot(3), item(0)));
  EXPECT_TRUE(ps->fits(slot(2), item(0)));
  dragTo(0, 3);
  EXPECT_EQ(item(0)->pSlot, nullptr);
  EXPECT_TRUE(loose(0)->isVisible());
  EXPECT_FALSE(placed(0)->isVisible());
  const Rect b = loose(0)->getBounds();
  EXPECT_TRUE(b.contains(slotX(3), kSlotY));
  dragTo(1, 2);
  EXPECT_FALSE(ps->fits(slot(1), item(2)));  // next slot taken
  dragTo(2, 1);
  EXPECT_EQ(item(2)->pSlot, nullptr);
  // A drop that fails takes no slot at all, not even the free one under the pointer.
  EXPECT_EQ(slot(1)->pOccupant, nullptr);
}

TEST_F(ScheduleTest, PickingUpAPlacedItemFreesItsSlotsAndDragsTheCard) {
  run(std::string(kSlots) + "Item a ap\nSlots 2\nItem b bp\n");
  dragTo(0, 0);
  ASSERT_EQ(item(0)->pSlot, slot(0));
  press(50, 440);
  // The pick-up changes forms in the middle of the drag: the slots are freed, the placed form
  // leaves the dragger, and the loose card takes over under the pointer.
  move(80, 300);
  EXPECT_EQ(item(0)->pSlot, nullptr);
  EXPECT_EQ(slot(0)->pOccupant, nullptr);
  EXPECT_EQ(slot(1)->pOccupant, nullptr);
  EXPECT_EQ(ps->getSpriteDragger()->getDraggable(), item(0)->pLooseDraggable);
  EXPECT_TRUE(ps->getSpriteDragger()->hasDraggable(item(0)->pLooseDraggable));
  EXPECT_FALSE(ps->getSpriteDragger()->hasDraggable(item(0)->pPlacedDraggable));
  EXPECT_TRUE(loose(0)->isVisible());
  EXPECT_EQ(loose(0)->getLayer(), 50);
  EXPECT_TRUE(loose(0)->getBounds().contains(80, 300));
  EXPECT_FALSE(placed(0)->isVisible());
  // The preview: over slot 3 (it fits), then over the last (it does not).
  move(350, 440);
  // The placed form doubles as the preview, at half alpha. The item needs two slots, so it shows
  // over 3 and 4, but not from 4 on.
  EXPECT_TRUE(placed(0)->isVisible());
  EXPECT_FLOAT_EQ(placed(0)->getAlpha(), 0.5f);
  EXPECT_EQ(placed(0)->getPosition(), Point(300, 420));
  move(450, 440);
  EXPECT_FALSE(placed(0)->isVisible());
  move(50, 440);
  release(50, 440);
  EXPECT_EQ(item(0)->pSlot, slot(0));
  EXPECT_FLOAT_EQ(placed(0)->getAlpha(), 1.0f);
  // b is still loose, so the valid placing of a is no win yet.
  EXPECT_TRUE(target.calls.empty());
  EXPECT_FALSE(ps->getSpriteDragger()->isDragging()) << ps->getSpriteDragger()->getState();
  dragTo(1, 4);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ScheduleTest, APreviewClearsThePulse) {
  run(std::string(kSlots) + "Item a ap\nItem b bp\n");
  dragTo(0, 2);
  ASSERT_TRUE(pulsing(0));
  press(250, 440);
  move(150, 440);
  // The preview uses the same sprite that was pulsing, so the pulse and its tint have to go first
  // or they would show on a slot that is allowed.
  EXPECT_FALSE(pulsing(0));
  EXPECT_EQ(placed(0)->getTint(), Color(255, 255, 255, 255));
  release(150, 440);
}

TEST_F(ScheduleTest, IsSolvedAloneReportsNothing) {
  run(std::string(kSlots) + "Item a ap\n");
  // placeItem and isSolved leave the win unreported. Code that places items directly gets no 501
  // from them, unlike a drop with the mouse.
  ps->placeItem(slot(0), item(0));
  EXPECT_TRUE(ps->isSolved());
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(ScheduleTest, ClicksAfterTheEndStartNoDrag) {
  // Without fast the puzzle stays up for its closing sequence, which leaves time to press on it
  // again.
  run(std::string(kSlots) + "Item a ap\nItem b bp\n", false);
  dragTo(0, 0);
  dragTo(1, 1);
  EXPECT_TRUE(ps->isEnded() || ps->getEndState() == 501);
  const Rect b = placed(1)->getBounds();
  press((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_FALSE(ps->getSpriteDragger()->isDragging());
  EXPECT_EQ(item(1)->pSlot, slot(1));
  release((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  // The ended puzzle takes the press and the release itself, so neither reaches the mode below.
  EXPECT_EQ(bench->downs, 0);
  EXPECT_EQ(bench->ups, 0);
}

TEST_F(ScheduleTest, TheEndDisplayWaitingForAClickGetsIt) {
  run(std::string("EndForegroundWaitClick true\nEndForeground ap\n") + kSlots + "Item a ap\n");
  dragTo(0, 0);
  EXPECT_EQ(ps->getEndState(), 501);
  EXPECT_TRUE(target.calls.empty());
  // The click is away from the slots and only ends the waiting display, upon which 501 is
  // reported.
  click(700, 100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ScheduleTest, PickAndReleaseSoundsAreRead) {
  run(std::string(kSlots) + "SFXItemPick OK\nSfxItemRelease No\nItem a ap\n");
  dragTo(0, 4);
  // One drag gives the pick sound and then the release sound. The names are heard in lower case
  // whatever the script writes.
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no"}));
}

TEST_F(ScheduleTest, ScriptErrorsNameTheLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Slot 1 2 3\n", "FatalErrorException: bench.txt:2: 'Slot' needs 4 arguments, has 3"},
      {"StartArea 1 2 3\n", "FatalErrorException: bench.txt:2: 'StartArea' needs 4 arguments, has 3"},
      {"Item a\n", "FatalErrorException: bench.txt:2: 'Item' needs 2 arguments, has 1"},
      {"Item a ap\nForbidden 1\n", "FatalErrorException: bench.txt:3: 'Forbidden' needs 2 arguments, has 1"},
      {"Item a ap\nSlots\n", "FatalErrorException: bench.txt:3: 'Slots' needs 1 argument, has 0"},
      {"SfxItemPick\n", "FatalErrorException: bench.txt:2: 'SfxItemPick' needs 1 argument, has 0"},
      {"Slots 2\n", "FatalErrorException: bench.txt:2: 'Slots' must come after an 'Item'"},
      {"Forbidden 1 2\n", "FatalErrorException: bench.txt:2: 'Forbidden' must come after an 'Item'"},
      {"Before a\n", "FatalErrorException: bench.txt:2: 'Before' must come after an 'Item'"},
      {"After a\n", "FatalErrorException: bench.txt:2: 'After' must come after an 'Item'"},
      {"Item a ap\nBefore z\n", "FatalErrorException: Schedule item 'a': Before names no item 'z'"},
      {"Item a ap\nAfter b\nItem b bp\nAfter y\n", "FatalErrorException: Schedule item 'b': After names no item 'y'"},
      {"Item a ap\nSlots 0\n", "FatalErrorException: bench.txt:3: Schedule item 'a': Slots must be at least 1 (have 0)"},
      {"Item a ap\nSlots -3\n", "FatalErrorException: bench.txt:3: Schedule item 'a': Slots must be at least 1 (have -3)"},
      {"Item nosuch ap\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(ScheduleTest, TheRegistryKnowsTheType) {
  EXPECT_TRUE(SuspendableModeManager::hasFactory("schedule"));
  // The type name is found in capitals too, but getModeName() gives the spelling of the type, not
  // that of the request.
  PuzzleSchedule* p = start<PuzzleSchedule>("SCHEDULE", "Item a ap\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("Schedule"));
}

}  // namespace
