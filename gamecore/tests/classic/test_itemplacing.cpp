// ItemPlacing started by its type name: items dragged into the play area,
// the edge and overlap rules, the pulse of misplaced items, the snap grid,
// the drop judged on where the items lie, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/spritecontroller.h"
#include "classic/pz-itemplacing.h"
#include "classicbench.h"
#include <qel2/random.h>

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// The play area is (100, 100) to (300, 300); items start right of it.
const char* kArea = "PlayArea 300 300 100 100\nUseItemPosition yes\n";

// Fixture that starts the puzzle from a script and reads its items by index, in the order of the
// script's Item lines. Both pictures are 40 x 40, so an item lies inside the play area while its
// corner is between 100 and 260 on each axis. Drags go through the mouse, and the tests then
// compare the corner, the misplaced flag, the pulse and the end state.
class ItemPlacingTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("ia", 40, 40, Color(200, 0, 0, 255), true);
    // Opaque in its left half only.
    shape("ib", 40, 40, Color(0, 0, 200, 255), Rect(0, 0, 20, 40));
    solid("bg", 400, 300, Color(20, 20, 20, 255));
  }
  // Each call replaces pi with the new puzzle. The tests that read pi after solving it by drags
  // pass fast as false, except the one whose end display waits for a click.
  PuzzleItemPlacing* run(const std::string& script, bool fast = true) {
    pi = start<PuzzleItemPlacing>("ItemPlacing", script, fast);
    return pi;
  }
  SmartPtr<Sprite> sprite(int i) { return pi->getItems()[i]->pSprite; }
  Point at(int i) { return sprite(i)->getPosition(); }
  bool misplaced(int i) { return pi->getMisplaced()[i]; }
  // Counts controllers without looking at their kind, so it tells a pulse only on an item to which
  // the test has added no controller itself.
  bool pulsing(int i) { return sprite(i)->getControllerCount() == 1; }
  // Drags item i by its top-left corner plus (5, 5) so that its corner ends
  // at (x, y), held long enough that a short move is no pick.
  void dragItem(int i, int x, int y) {
    // Read before the press, since the item moves with the pointer afterwards. An item at (400,
    // 100) is pressed at (405, 105); released at (105, 105), its corner lies at (100, 100).
    const Point p = at(i);
    press(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5);
    move(600, 500);
    wait(220);
    move(x + 5, y + 5);
    release(x + 5, y + 5);
  }
  PuzzleItemPlacing* pi = nullptr;
};

TEST_F(ItemPlacingTest, TheScriptBuildsItemsAndAreas) {
  run("Offset 10 20\nPlayArea 300 300 100 100\nDragArea 0 0 50 60\nUseItemPosition true\n"
      "Item IA 400 100\nSnapOffset 3 4\nItem ia\nMaxTransparentAlpha 100\n");
  // The script gives the bottom right corner first here and the top left first for DragArea; both
  // come out as ordered rectangles, moved by the offset (10, 20).
  EXPECT_EQ(pi->getPlayArea(), Rect(110, 120, 310, 320));
  EXPECT_EQ(pi->getDragArea(), Rect(10, 20, 60, 80));
  // Without a StartArea line the area is the whole screen, and the offset does not move it.
  EXPECT_EQ(pi->getStartArea(), Rect(0, 0, app->getScreenWidth(), app->getScreenHeight()));
  EXPECT_TRUE(pi->getUseItemPosition());
  EXPECT_EQ(pi->getMaxTransparentAlpha(), 100);
  ASSERT_EQ(pi->getItems().size(), 2);
  EXPECT_EQ(at(0), Point(410, 120));
  // An Item line without coordinates counts as (0, 0), so only the offset is left.
  EXPECT_EQ(at(1), Point(10, 20));
  EXPECT_EQ(pi->getItems()[0]->ptSnapOffset, Point(3, 4));
  // SnapOffset applies to the item before it and does not carry over to the next one.
  EXPECT_EQ(pi->getItems()[1]->ptSnapOffset, Point(0, 0));
  EXPECT_EQ(sprite(0)->getLayer(), 12);
  EXPECT_EQ(sprite(1)->getLayer(), 13);
  EXPECT_EQ(sprite(1)->getProperty("Item"), pi->getItems()[1]);
  EXPECT_TRUE(onScreen(sprite(0)));
  const auto& draggables = pi->getSpriteDragger()->getDraggables();
  ASSERT_EQ(draggables.size(), 2);
  // The first item's layer 12 plus 50, which keeps a carried item above the resting ones.
  EXPECT_EQ(draggables[0]->getDragLayer(), 62);
  EXPECT_FALSE(draggables[0]->getFlyBack());
  // The drag area of the dragger itself is not the script's DragArea.
  EXPECT_NE(pi->getSpriteDragger()->getDragArea(), pi->getDragArea());
  // The item's left edge at 410 is beyond the play area's right edge at 310, and this is known
  // right after the start, before any drag.
  EXPECT_TRUE(misplaced(0));
  EXPECT_TRUE(pulsing(0));
}

TEST_F(ItemPlacingTest, ItemsAreScatteredInTheStartArea) {
  run("StartArea 500 100 700 300\nItem ia\nItem ia\nItem ia\n");
  for (int i = 0; i < 3; ++i) {
    const Rect b = sprite(i)->getBounds();
    EXPECT_TRUE(b.left >= 500 && b.top >= 100 && b.right <= 700 && b.bottom <= 300) << i;
  }
}

// Loose items start apart and off the play area, even where the start area
// has room for them only side by side, over many deals.
TEST_F(ItemPlacingTest, ItemsStartApartAndOffThePlayArea) {
  solid("wide", 300, 100, Color(200, 100, 0, 255), true);
  solid("half", 150, 100, Color(200, 100, 0, 255), true);
  // The comparisons are strict, so rectangles that merely share an edge do not overlap.
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
  };
  // Static, so the lambda can use it without a capture. Every request gets the next number, which
  // makes the deals differ from each other but repeat from one run of the program to the next.
  static uint32_t seed = 0;
  Qel::Random::setSeedSource([] { return ++seed; });
  for (int deal = 0; deal < 200; ++deal) {
    // The start area is 824 x 165: the widths 150 + 150 + 300 = 600 fit in a row, but two heights
    // of 100 do not fit above each other.
    run("PlayArea 360 148 664 352\nStartArea 100 380 924 545\nItem half\nItem half\nItem wide\n");
    for (int i = 0; i < 3; ++i) {
      const Rect b = sprite(i)->getDrawnBounds();
      EXPECT_FALSE(overlap(b, pi->getPlayArea())) << "deal " << deal << ", item " << i;
      for (int k = 0; k < i; ++k) EXPECT_FALSE(overlap(b, sprite(k)->getDrawnBounds())) << "deal " << deal << ", items " << k << i;
    }
  }
  // The seed source is set for the whole class, so it has to be taken back or later tests would
  // draw from this counter.
  Qel::Random::setSeedSource(nullptr);
}

TEST_F(ItemPlacingTest, SolvedByDragsTouchingTheEdgesFromInside) {
  run(std::string(kArea) + "SFXItemPick ok\nSFXItemRelease no\nItem ia 400 100\nItem ia 400 200\n", false);
  EXPECT_TRUE(misplaced(0) && misplaced(1));
  // Drops the sounds heard so far, so that the next call returns those of the first drag alone:
  // the pick, then the release.
  heard();
  dragItem(0, 100, 100);
  EXPECT_EQ(at(0), Point(100, 100));
  EXPECT_FALSE(misplaced(0));
  EXPECT_FALSE(pulsing(0));
  EXPECT_EQ(sprite(0)->getTint(), Color(255, 255, 255, 255));
  EXPECT_TRUE(pulsing(1));
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no"}));
  EXPECT_EQ(pi->getEndState(), 500);
  // One pixel out at the bottom right.
  dragItem(1, 261, 260);
  EXPECT_TRUE(misplaced(1));
  EXPECT_EQ(pi->getEndState(), 500);
  dragItem(1, 260, 260);
  EXPECT_EQ(at(1), Point(260, 260));
  EXPECT_FALSE(misplaced(1));
  EXPECT_EQ(pi->getEndState(), 501);
  // The end state changes with the drop itself, while the report to the target comes only after
  // the end time has run.
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ItemPlacingTest, OneBoundaryPixelOutIsMisplaced) {
  const struct {
    int x, y;
    bool out;
  } cases[] = {{100, 100, false}, {99, 100, true}, {100, 99, true}, {260, 260, false}, {261, 200, true}, {200, 261, true}};
  // The items are put in place by the script, so this checks the judgement made at the start,
  // without a drop. At 99 the left or top edge is one pixel out, at 261 the right or bottom edge.
  for (const auto& c : cases) {
    run(std::string(kArea) + "Item ia " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    EXPECT_EQ(misplaced(0), c.out) << c.x << "," << c.y;
    EXPECT_EQ(pulsing(0), c.out) << c.x << "," << c.y;
  }
}

TEST_F(ItemPlacingTest, OnlyOpaquePixelsOverlap) {
  // Boxes overlap by 15 pixels; the opaque halves lie 5 pixels apart.
  run(std::string(kArea) + "Item ib 100 100\nItem ib 125 100\nItem ia 400 100\n", false);
  EXPECT_FALSE(misplaced(0));
  EXPECT_FALSE(misplaced(1));
  dragItem(2, 130, 110);  // over the second item's opaque half
  // The dropped item covers x 130 to 170. The first item's box reaches to 140 but is opaque only
  // up to 120, so it stays well placed.
  EXPECT_FALSE(misplaced(0));
  EXPECT_TRUE(misplaced(1));
  EXPECT_TRUE(misplaced(2));
  EXPECT_TRUE(pulsing(1));
  EXPECT_EQ(pi->getEndState(), 500);
  // Moving the third item away also clears the second one, which was not touched: a drop judges
  // all items again, not just the dropped one.
  dragItem(2, 200, 200);
  EXPECT_FALSE(misplaced(1));
  EXPECT_EQ(pi->getEndState(), 501);
}

TEST_F(ItemPlacingTest, TheSnapGridMovesTheProbeCellPlusTheSnapOffset) {
  // Item 2 stays outside the play area until the end.
  run(std::string(kArea) + "SnapGrid 4 4 50 50 100 100\nItem ia 400 100\nSnapOffset 5 5\nItem ia 400 200\n" +
          "Item ia 600 400\n",
      false);
  // The grid has 4 x 4 cells of 50 from (100, 100), and the probe is the dropped corner plus half
  // a cell, 25. For the first row, 163 + 25 = 188 and 112 + 25 = 137 give column 1, row 0, whose
  // corner is (150, 100); the item's snap offset of 5 makes it (155, 105). In the third row 425
  // would be column 6, so the item is not moved.
  const struct {
    int item, x, y;  // where the corner is dropped
    int endX, endY;  // where it ends
  } cases[] = {
      {0, 163, 112, 155, 105},  // probe (188, 137): cell (1, 0)
      {1, 60, 100, 100, 100},   // probe 15 pixels before the origin: column 0
      {1, 400, 400, 400, 400},  // probe off the grid: stays
      {1, 249, 249, 250, 250},  // probe (274, 274): cell (3, 3)
  };
  // The rows build on each other: they leave items 0 and 1 placed apart, so that only item 2 still
  // holds back the win.
  for (const auto& c : cases) {
    dragItem(c.item, c.x, c.y);
    EXPECT_EQ(at(c.item), Point(static_cast<float>(c.endX), static_cast<float>(c.endY))) << c.x << "," << c.y;
  }
  EXPECT_EQ(pi->getEndState(), 500);
  // The probe (235, 185) falls in cell (2, 1), whose corner is (200, 150).
  dragItem(2, 210, 160);
  EXPECT_EQ(at(2), Point(200, 150));
  EXPECT_EQ(pi->getEndState(), 501);
}

TEST_F(ItemPlacingTest, TheDropIsJudgedWhereTheItemLiesNotOnTheLastFrame) {
  run(std::string(kArea) + "Item ia 400 100\n", false);
  press(405, 105);
  move(205, 105);
  // Lets an update judge the item while it is carried at (200, 100), inside the play area, so that
  // the last known result is a good one.
  frame(kFrameMs);
  EXPECT_FALSE(misplaced(0));
  // Out again and released between two updates.
  pi->onMouseMove(455, 105);
  // The handlers are called directly, so no update runs between the move and the release. A drop
  // that relied on the last update would report a win here, with the item at (450, 100).
  pi->onMouseButtonUp(1, 455, 105);
  EXPECT_FALSE(pi->getSpriteDragger()->isDragging());
  EXPECT_EQ(at(0), Point(450, 100));
  EXPECT_TRUE(misplaced(0));
  EXPECT_EQ(pi->getEndState(), 500);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(ItemPlacingTest, WithoutAPlayAreaNothingIsEverPlaced) {
  run("UseItemPosition true\nItem ia 100 100\n");
  dragItem(0, 200, 200);
  EXPECT_TRUE(misplaced(0));
  EXPECT_EQ(pi->getEndState(), 500);
}

TEST_F(ItemPlacingTest, ThePulseLeavesOtherControllersAlone) {
  run(std::string(kArea) + "Item ia 400 100\nItem ia 100 100\n");
  // Misplaced with a controller of another kind: no pulse added.
  sprite(0)->clearControllers();
  sprite(0)->addController(new SCDelay(100.0f));
  // Placed with two controllers: both kept, tint too.
  sprite(1)->addController(new SCDelay(100.0f));
  sprite(1)->addController(new SCDelay(100.0f));
  sprite(1)->setTint(Color(1, 2, 3, 255));
  // Called directly, so no frame runs the added controllers before they are counted.
  pi->validate();
  EXPECT_EQ(sprite(0)->getControllerCount(), 1);
  // The count alone would not show whether a pulse had taken the place of the delay.
  EXPECT_EQ(sprite(0)->findController<SCDelay>(0) != nullptr, true);
  EXPECT_EQ(sprite(1)->getControllerCount(), 2);
  EXPECT_EQ(sprite(1)->getTint(), Color(1, 2, 3, 255));
}

TEST_F(ItemPlacingTest, ValidAreaBackgroundBoundsTheDrag) {
  run(std::string("Background bg 50 60\n") + kArea + "ValidAreaBackground\nItem ia 100 100\n");
  // The background's place plus its size of 400 x 300: 50 + 400 = 450 and 60 + 300 = 360.
  EXPECT_EQ(pi->getSpriteDragger()->getDragArea(), Rect(50, 60, 450, 360));
}

TEST_F(ItemPlacingTest, AnItemWhileDraggedLiesOnTheDragLayer) {
  run(std::string(kArea) + "Item ia 400 100\nItem ia 400 200\n");
  press(405, 105);
  move(300, 50);
  // Resting layers start at 12, so the drop deals them out again: the dropped item gets the
  // highest, 13, and the other one moves down to 12.
  EXPECT_EQ(sprite(0)->getLayer(), 62);
  release(300, 50);
  // Dropped, it comes to the front.
  EXPECT_EQ(sprite(0)->getLayer(), 13);
  EXPECT_EQ(sprite(1)->getLayer(), 12);
}

TEST_F(ItemPlacingTest, TheEndDisplayWaitingForAClickGetsTheRelease) {
  run(std::string("EndForegroundWaitClick true\nEndForeground bg\n") + kArea + "Item ia 400 100\n");
  dragItem(0, 150, 150);
  EXPECT_EQ(pi->getEndState(), 501);
  // The puzzle is already won, but the report is held back until the click, which may fall
  // anywhere, here away from the item.
  EXPECT_TRUE(target.calls.empty());
  click(700, 500);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ItemPlacingTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"PlayArea 1 2 3\n", "FatalErrorException: bench.txt:2: 'PlayArea' needs 4 arguments, has 3"},
      {"StartArea 1 2 3\n", "FatalErrorException: bench.txt:2: 'StartArea' needs 4 arguments, has 3"},
      {"DragArea 1 2 3\n", "FatalErrorException: bench.txt:2: 'DragArea' needs 4 arguments, has 3"},
      {"UseItemPosition\n", "FatalErrorException: bench.txt:2: 'UseItemPosition' needs 1 argument, has 0"},
      {"Item\n", "FatalErrorException: bench.txt:2: 'Item' needs 1 argument, has 0"},
      {"SFXItemPick\n", "FatalErrorException: bench.txt:2: 'SFXItemPick' needs 1 argument, has 0"},
      {"SFXItemRelease\n", "FatalErrorException: bench.txt:2: 'SFXItemRelease' needs 1 argument, has 0"},
      {"SnapGrid 1 1 10 10 0\n", "FatalErrorException: bench.txt:2: 'SnapGrid' needs 6 arguments, has 5"},
      {"Item ia\nSnapOffset 1\n", "FatalErrorException: bench.txt:3: 'SnapOffset' needs 2 arguments, has 1"},
      {"MaxTransparentAlpha\n", "FatalErrorException: bench.txt:2: 'MaxTransparentAlpha' needs 1 argument, has 0"},
      {"SnapOffset 1 1\nItem ia\n", "FatalErrorException: bench.txt:2: SnapOffset must be applied to an item"},
      {"UseItemPosition perhaps\n", "FatalErrorException: bench.txt:2: Invalid boolean value 'perhaps'"},
      {"ValidAreaBackground\n", "FatalErrorException: bench.txt:2: ItemPlacing : ValidAreaBackground before any Background"},
      {"SnapGrid 1 1 0 10 0 0\n", "FatalErrorException: bench.txt:2: ItemPlacing : bad snap cell size 0 x 10"},
      {"SnapGrid 1 1 10 1e30 0 0\n", "FatalErrorException: bench.txt:2: ItemPlacing : bad snap cell size 10 x 1e+30"},
      {"Item nosuch\n", ""},
  };
  for (const auto& c : cases) {
    // The failure happens inside run, before pi is assigned, so pi must not be used here.
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(ItemPlacingTest, TheRegistryKnowsTheType) {
  // The name is given in lower case to show that the lookup ignores case, while the mode still
  // reports the name in its own spelling.
  PuzzleItemPlacing* p = start<PuzzleItemPlacing>("itemplacing", "Item ia\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("ItemPlacing"));
}

}  // namespace
