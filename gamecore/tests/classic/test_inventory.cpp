// The strip of draggables: the visible window, slot centres, scrolling and
// hidden items that cannot be dragged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/inventory.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using classicbench::ClassicTestPuzzle;
using Qel::SmartPtr;

// Fixture for a strip fed with real draggables. fill puts every draggable into three places: the
// items vector, which keeps creation order and never shrinks on a removal, the strip under test,
// and the puzzle's dragger, so that mouse input can reach it. shown then reads the strip back as
// text, which lets a test compare a whole layout in one line.
class InventoryTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("item", 20, 20, Color(0, 90, 0, 255));
    p = start<ClassicTestPuzzle>(ClassicTestPuzzle::TYPE_NAME, "DragStyle dragdrop\n");
  }
  // A strip of count items over x 100 to 600, y 400 to 440.
  void fill(int count, int slots) {
    strip = std::make_unique<Inventory>(slots, Rect(100, 400, 600, 440));
    for (int i = 0; i < count; ++i) {
      SmartPtr<Sprite> s(new Sprite("item", 0, 0, 3));
      p->addSprite(s);
      SmartPtr<Draggable> d(new Draggable(s, 9000, false));
      items.push_back(d);
      strip->addItem(d);
      p->getSpriteDragger()->addDraggable(d);
    }
  }
  // "index@x" of the shown items, in strip order.
  std::string shown() {
    std::string out;
    const Qel::List<SmartPtr<Draggable>>& list = strip->getItems();
    for (int i = 0; i < list.size(); ++i) {
      SmartPtr<Sprite> s = list[i]->getSprite();
      EXPECT_EQ(s->isVisible(), list[i]->isEnabled());
      if (!s->isVisible()) continue;
      // The number is the place in items, not in the strip, so it stays the same after a removal.
      // The search has no end test: every item of the strip must also be in items.
      int index = 0;
      while (items[index].get() != list[i].get()) ++index;
      out += (out.empty() ? "" : " ") + std::to_string(index) + "@" + std::to_string(s->getX());
      // 420 is the middle of 400 to 440, so shown suits only a strip without a vertical offset.
      EXPECT_EQ(s->getY(), 420);
    }
    return out;
  }

  ClassicTestPuzzle* p = nullptr;
  std::unique_ptr<Inventory> strip;
  std::vector<SmartPtr<Draggable>> items;
};

TEST_F(InventoryTest, SlotCentresSplitTheArea) {
  fill(5, 5);
  strip->layout();
  // Five slots share a width of 500, so each is 100 wide and the first centre is 100 + 50 = 150.
  EXPECT_EQ(shown(), "0@150 1@250 2@350 3@450 4@550");
  strip->setOffset(Point(3, -2));
  strip->layout();
  EXPECT_EQ(items[0]->getSprite()->getX(), 153);
  EXPECT_EQ(items[0]->getSprite()->getY(), 418);
}

TEST_F(InventoryTest, ScrollingStaysWithinTheItems) {
  const struct {
    int count;
    int first;  // scrolled there first with the next button
    int id;
    const char* expect;
  } cases[] = {
      {3, 0, 1, "0@150 1@250 2@350"},
      {3, 0, 0, "0@150 1@250 2@350"},
      {8, 3, 1, "3@150 4@250 5@350 6@450 7@550"},
      {8, 3, 0, "2@150 3@250 4@350 5@450 6@550"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.id));
    // Starts the numbering at 0 again for the new strip; otherwise shown would count on from the
    // previous case.
    items.clear();
    fill(c.count, 5);
    strip->refresh();
    // With 8 items and 5 slots the first visible item can be at most 8 - 5 = 3, so a further step
    // on changes nothing; with 3 items it stays 0.
    for (int i = 0; i < c.first; ++i) strip->onCallback(Inventory::ID_NEXT, 0);
    EXPECT_EQ(strip->getFirstVisible(), c.first);
    strip->onCallback(c.id, 0);
    EXPECT_EQ(shown(), c.expect);
  }
}

TEST_F(InventoryTest, RemovingAnItemClosesTheGap) {
  fill(7, 5);
  strip->scroll(2);
  EXPECT_EQ(shown(), "2@150 3@250 4@350 5@450 6@550");
  strip->removeItem(items[6]);
  // Six items are left for five slots, so the first visible one drops from 2 to 1 and no slot
  // stays empty.
  EXPECT_EQ(strip->getFirstVisible(), 1);
  EXPECT_EQ(shown(), "1@150 2@250 3@350 4@450 5@550");
  EXPECT_EQ(uitest::failure([&] { strip->removeItem(items[6]); }),
            "FatalErrorException: List index out of range : -1 (have 6)");
}

TEST_F(InventoryTest, HiddenItemsCannotBeDragged) {
  fill(3, 1);
  // The single slot is 500 wide, so item 0 is centred at x 350.
  strip->layout();
  // Item 1 is hidden; put where it can be seen to be left alone.
  items[1]->getSprite()->setPosition(Point(300, 300));
  press(305, 305);
  release(305, 305);
  EXPECT_TRUE(p->drags.empty());
  press(355, 425);  // item 0 at (350, 420) in the only slot
  release(355, 425);
  ASSERT_FALSE(p->drags.empty());
  // A drag is recorded with the address of its Draggable as the number.
  EXPECT_EQ(p->drags[0].second, reinterpret_cast<intptr_t>(items[0].get()));
}

TEST_F(InventoryTest, AStripNeedsASlot) {
  EXPECT_EQ(uitest::failure([] { Inventory strip(0, Rect(0, 0, 100, 10)); }),
            "FatalErrorException: Inventory needs at least one slot (have 0)");
}

}  // namespace
