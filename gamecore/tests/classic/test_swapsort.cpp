// SwapSort started by its type name: the model read from the script, the
// deal, picking and swapping, the sub-group flags, the win and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-swapsort.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Slot i has its container at y 100 and its item at y 200, both at x 100 * (i + 1). The two kinds
// of lines are paired by their order.
const char* kPlaces =
    "ContLocation 100 100\nContLocation 200 100\nContLocation 300 100\n"
    "ItemLocation 100 200\nItemLocation 200 200\nItemLocation 300 200\n";

// Three items, each with its own box; box A has a lit look.
std::string three(const std::string& head = "", const std::string& places = kPlaces) {
  // The option lines in head go before the first Group, as they hold for the whole puzzle. The
  // order below matters too: an Item needs a Group before it, and an ItemContainer belongs to the
  // Item last named. Only green names a second picture, for its look while out of place.
  return head +
         "SfxPickUp no\nSfxSwap endsfx\nSfxCorrect OK\n"
         "Group\nItemHighlight hl\n"
         "Container box boxA boxlit\nContainer box boxB\nContainer box boxC\n" +
         places + "Item red\nItemContainer boxA\nItem green greenNormal\nItemContainer boxB\nItem blue\nItemContainer boxC\n";
}

// Four items: red and green allocate, blue and white lock without effect.
const char* kFlags =
    "SfxCorrect ok\nGroup\nItemHighlight hl\n"
    "Container box boxA boxlit\nContainer box boxB boxlit\nContainer box boxC\nContainer box boxD\n"
    "ContLocation 100 100\nContLocation 200 100\nContLocation 300 100\nContLocation 400 100\n"
    "ItemLocation 100 200\nItemLocation 200 200\nItemLocation 300 200\nItemLocation 400 200\n"
    "SubGroup Allocate\nItem red\nItemContainer boxA\nItem green\nItemContainer boxB\n"
    "SubGroup lock NOEFFECT other\nSubForeground fg\nItem blue\nItemContainer boxC\nItem white\nItemContainer boxD\n";

// Fixture for the SwapSort tests. run starts a script, deal replaces the random order with a known
// one, and pick, fixSlot and solve play through real clicks. Items are counted in two ways: by
// script order, which stays the same, and by slot in the group's lItems, which changes with each
// swap. Mixing up the two indexes is the easiest mistake to make here.
class SwapSortTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    // The sizes differ on purpose, so that a test can tell by width which picture a sprite got: 60
    // for boxes, 50 for the highlight, 44 for greenNormal and 40 for the items. The last argument
    // centres the picture on its position.
    for (const char* n : {"box", "boxlit", "fg"}) solid(n, 60, 60, Color(120, 80, 40, 255), true);
    solid("red", 40, 40, Color(200, 0, 0, 255), true);
    solid("green", 40, 40, Color(0, 200, 0, 255), true);
    solid("greenNormal", 44, 44, Color(0, 90, 0, 255), true);
    solid("blue", 40, 40, Color(0, 0, 200, 255), true);
    solid("white", 40, 40, Color(250, 250, 250, 255), true);
    solid("hl", 50, 50, Color(250, 250, 0, 255), true);
  }
  PuzzleSwapSort* run(const std::string& script) {
    // The default three seconds to the end keep the solved puzzle open.
    ss = start<PuzzleSwapSort>("SwapSort", script);
    // heard hands over the sounds so far and empties the list, so this drops what the start
    // played.
    heard();
    return ss;
  }
  SwapSortGroup* group(int g = 0) { return ss->getGroups()[g].get(); }
  // The group's items in script order.
  std::vector<SwapSortItem*> scriptOrder(int g = 0) {
    // The order comes from the sub-groups, which a deal or a swap leaves alone, so red is index 0
    // in three() wherever it lies.
    std::vector<SwapSortItem*> out;
    for (int s = 0; s < group(g)->lSubGroups.size(); ++s)
      for (int i = 0; i < group(g)->lSubGroups[s]->lItems.size(); ++i) out.push_back(group(g)->lSubGroups[s]->lItems[i].get());
    return out;
  }
  // Deals the items (script indexes, slot by slot) and re-evaluates.
  void deal(const std::vector<int>& order, int g = 0) {
    // order[i] is the script index of the item for slot i. {1, 2, 0} puts green, blue and red in
    // front of boxes A, B and C, where none is right. An order must name each item once, or one
    // item would lie in two slots.
    std::vector<SwapSortItem*> items = scriptOrder(g);
    for (size_t i = 0; i < order.size(); ++i) {
      // The list entry decides which container the item is held against, the location where it is
      // drawn and clicked. Both must be set, or picks would miss the item.
      group(g)->lItems.set(static_cast<int>(i), SmartPtr<SwapSortItem>(items[order[i]]));
      ss->placeItem(items[order[i]], group(g)->lItemLocations[static_cast<int>(i)]);
    }
    // Moving items does not judge them. refresh works out matches and complete sub-groups again,
    // and the sound of a match it may play is thrown away.
    ss->refresh();
    heard();
  }
  // A swap gives both items their new ptLocation at once, so a pick aims at the target place even
  // while the picture is still gliding.
  void pick(SwapSortItem* item) { click(static_cast<int>(item->ptLocation.x), static_cast<int>(item->ptLocation.y)); }
  // item is an index by slot, not by script. An item may name several containers, and any of them
  // counts as right.
  bool fits(int g, int item, int slot) {
    return group(g)->lItems[item]->lContainerNames.containsValue(group(g)->lContainers[slot]->sName);
  }
  // Puts a right item into slot i by two picks and waits out the swap.
  void fixSlot(int g, int i) {
    for (int j = 0; j < group(g)->lItems.size(); ++j)
      if (j != i && fits(g, j, i)) {
        // The pointers are taken before the first pick because the second pick swaps the list
        // entries at once.
        SwapSortItem* a = group(g)->lItems[i].get();
        SwapSortItem* b = group(g)->lItems[j].get();
        pick(a);
        pick(b);
        // The swap lasts half a second and the group ignores picks until it is over, so a shorter
        // wait would lose the next pick.
        wait(600);
        return;
      }
    // Reached when no other slot holds a fitting item; the test fails here instead of going on
    // with an unsolved board.
    FAIL() << "no item for slot " << i;
  }
  // Picks computed from the dealt order until every slot is right.
  void solve(int g = 0) {
    // One pass from left to right is enough when each item fits one box, as a fixed slot is then
    // not touched again. From {1, 2, 0}, slot 0 trades green for red, which gives red, blue,
    // green; slot 1 trades blue for green, and slot 2 is right by itself.
    for (int i = 0; i < group(g)->lItems.size(); ++i)
      if (!fits(g, i, i)) fixSlot(g, i);
  }
  PuzzleSwapSort* ss = nullptr;
};

TEST_F(SwapSortTest, TheScriptBuildsTheModel) {
  run(three());
  ASSERT_EQ(ss->getGroups().size(), 1);
  SwapSortGroup* g = group();
  ASSERT_EQ(g->lContainers.size(), 3);
  ASSERT_EQ(g->lSubGroups.size(), 1);  // made by the first Item line
  std::vector<SwapSortItem*> items = scriptOrder();
  ASSERT_EQ(items.size(), 3u);
  // The script says "OK" for the match sound, yet the name reads back as "ok": sample names are
  // kept in lower case.
  EXPECT_EQ(std::string(ss->getSfxPickUp()->getName().getChars()), "no");
  EXPECT_EQ(std::string(ss->getSfxCorrect()->getName().getChars()), "ok");
  // Layers by the count of items before each one.
  for (int i = 0; i < 3; ++i) {
    // The two looks of an item share a layer, 103 plus its script index, as just one of them is
    // visible at a time.
    EXPECT_EQ(items[i]->pMatchedSprite->getLayer(), 103 + i);
    EXPECT_EQ(items[i]->pNormalSprite->getLayer(), 103 + i);
    EXPECT_EQ(items[i]->pGroup, g);
    EXPECT_EQ(items[i]->pSubGroup, g->lSubGroups[0].get());
  }
  // Red has no normal picture of its own, so its matched picture, 40 wide, is shown at half
  // strength. Green brings greenNormal, 44 wide, which is shown in full.
  EXPECT_FLOAT_EQ(items[0]->pNormalSprite->getAlpha(), 0.5f);
  EXPECT_EQ(items[0]->pNormalSprite->getImage()->getWidth(), 40);
  EXPECT_FLOAT_EQ(items[1]->pNormalSprite->getAlpha(), 1.0f);
  EXPECT_EQ(items[1]->pNormalSprite->getImage()->getWidth(), 44);
  EXPECT_EQ(g->lContainers[0]->pSprite->getLayer(), 153);
  // Only box A names a lit picture, so the other boxes have no matched sprite, and code that
  // switches looks must allow for that.
  EXPECT_TRUE(g->lContainers[0]->pMatchedSprite);
  EXPECT_FALSE(g->lContainers[1]->pMatchedSprite);
  // One ItemHighlight line makes two separate sprites, one for each item of a swap, so that they
  // can move apart.
  ASSERT_TRUE(g->pHighlight1 && g->pHighlight2);
  EXPECT_NE(g->pHighlight1.get(), g->pHighlight2.get());
  EXPECT_EQ(g->pHighlight1->getLayer(), 102);
  // The line came before any Item, so it went to the group and not to an item.
  EXPECT_FALSE(items[0]->pHighlight);
  // Centred pictures: a sprite's position is the middle of its picture.
  EXPECT_EQ(g->lContainers[2]->pSprite->getPosition(), Point(300, 100));
  EXPECT_EQ(g->lContainers[2]->pSprite->getBounds(), Rect(270, 70, 330, 130));
  EXPECT_TRUE(onScreen(g->lContainers[2]->pSprite));
  // The deal leaves nothing in place, normal looks shown at the places.
  for (int i = 0; i < 3; ++i) {
    // Here the index is the slot: whatever item was dealt to slot i must lie at place i.
    SwapSortItem* item = g->lItems[i].get();
    EXPECT_FALSE(item->bMatched);
    EXPECT_EQ(item->ptLocation, g->lItemLocations[i]);
    EXPECT_TRUE(item->pNormalSprite->isVisible());
    EXPECT_FALSE(item->pMatchedSprite->isVisible());
  }
  EXPECT_FALSE(ss->isSolved());
}

TEST_F(SwapSortTest, ItemHighlightsAndFlagWordsGoWhereTheLinesSay) {
  // The place and container lines are mixed on purpose; only their order within each kind counts.
  // Both ItemHighlight lines follow an Item and so belong to red.
  run("Group\nContainer box a\nContLocation 0 0\nItemLocation 0 0\nItemLocation 50 50\nContLocation 50 50\n"
      "Container box b\nItem red\nItemContainer a\nItemHighlight hl\nItemHighlight box\n"
      "SubGroup lock junk ALLOCATE\nItem blue\nItemContainer b\n");
  SwapSortGroup* g = group();
  // With the highlights given to an item, the group itself has none.
  EXPECT_FALSE(g->pHighlight1);
  std::vector<SwapSortItem*> items = scriptOrder();
  // The later line replaces the earlier.
  ASSERT_TRUE(items[0]->pHighlight);
  // 60 is the width of "box", the second line's picture; "hl" would be 50.
  EXPECT_EQ(items[0]->pHighlight->getImage()->getWidth(), 60);
  EXPECT_FALSE(items[1]->pHighlight);
  ASSERT_EQ(g->lSubGroups.size(), 2);
  // The first Item line made this sub-group on its own, so it has no flags.
  EXPECT_EQ(g->lSubGroups[0]->hFlags.size(), 0);
  EXPECT_TRUE(g->lSubGroups[1]->hasFlag("lock"));
  EXPECT_TRUE(g->lSubGroups[1]->hasFlag("allocate"));
  // "junk" is dropped and not stored, while "ALLOCATE" is found as "allocate": unknown words are
  // passed over and case does not matter.
  EXPECT_EQ(g->lSubGroups[1]->hFlags.size(), 2);
}

TEST_F(SwapSortTest, PicksFromTheDealtOrderSolveItAnd501ComesOnce) {
  run(three());
  // The deal is random here, so the picks are worked out from the order found, not written down.
  solve();
  EXPECT_TRUE(ss->isSolved());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(group()->lItems[i]->bMatched);
  // Box A shows its lit look; box B has none.
  EXPECT_TRUE(onScreen(group()->lContainers[0]->pMatchedSprite));
  EXPECT_FALSE(onScreen(group()->lContainers[0]->pSprite));
  EXPECT_TRUE(onScreen(group()->lContainers[1]->pSprite));
  // The final pop runs on the matched looks, then clicks do nothing.
  EXPECT_GT(group()->lItems[0]->pMatchedSprite->getControllerCount(), 0);
  pick(group()->lItems[0].get());
  EXPECT_FALSE(group()->pSelected1);
  // 1.5 s outlasts the pop but not the three seconds to the end, so 501 must still be missing; the
  // 2 s after that take it past.
  wait(1500);
  // The matched things stay in sight after their pop.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(onScreen(group()->lItems[i]->pMatchedSprite)) << i;
    EXPECT_FLOAT_EQ(group()->lItems[i]->pMatchedSprite->getAlpha(), 1.0f) << i;
  }
  EXPECT_TRUE(reported().empty());
  wait(2000);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(SwapSortTest, SelectingRaisesAndDeselectingDrops) {
  run(three());
  // Nothing is in place after this deal. Slot 0 holds green, script index 1.
  deal({1, 2, 0});
  SwapSortItem* a = group()->lItems[0].get();
  pick(a);
  EXPECT_EQ(group()->pSelected1.get(), a);
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  // The picked item goes to 157 with its highlight right under it at 156, both above the
  // containers at 153.
  EXPECT_EQ(a->pNormalSprite->getLayer(), 157);
  EXPECT_EQ(group()->pHighlight1->getLayer(), 156);
  EXPECT_TRUE(onScreen(group()->pHighlight1));
  EXPECT_EQ(group()->pHighlight1->getPosition(), a->ptLocation);
  // Again: deselected without a sound, down to 103 whatever its layer was.
  pick(a);
  EXPECT_FALSE(group()->pSelected1);
  EXPECT_TRUE(heard().empty());
  // Green began on 104, so this is not a return to its old layer.
  EXPECT_EQ(a->pNormalSprite->getLayer(), 103);
  EXPECT_FALSE(onScreen(group()->pHighlight1));
  EXPECT_EQ(group()->pHighlight1->getLayer(), 102);
}

TEST_F(SwapSortTest, ASwapMovesBothItemsInHalfASecondAndBlocksTheGroup) {
  run(three());
  deal({1, 2, 0});
  SwapSortItem* a = group()->lItems[0].get();
  SwapSortItem* b = group()->lItems[2].get();
  pick(a);
  // The second pick changes the model at once: list entries, locations and bBusy. Only the
  // pictures take half a second to follow, so the checks right below see the new order before
  // anything has moved.
  pick(b);
  EXPECT_EQ(heard(), (std::vector<std::string>{"no", "endsfx"}));
  EXPECT_TRUE(group()->bBusy);
  EXPECT_EQ(group()->lItems[0].get(), b);
  EXPECT_EQ(a->ptLocation, Point(300, 200));
  // The second item flies on 155, under the first one on 157, so the one picked first passes on
  // top.
  EXPECT_EQ(b->pNormalSprite->getLayer(), 155);
  wait(200);
  const Point mid = a->pNormalSprite->getPosition();
  // The swap has run 200 of its 500 ms, so green must be somewhere between slot 0 at x 100 and
  // slot 2 at x 300. The exact point is left open.
  EXPECT_GT(mid.x, 100);
  EXPECT_LT(mid.x, 300);
  // A busy group takes no picks.
  pick(group()->lItems[1].get());
  // pSelected2 may still be the swap's own second item, so only a different item there would mean
  // that the pick was accepted.
  EXPECT_FALSE(group()->pSelected2 && group()->pSelected2.get() != b);
  wait(400);
  EXPECT_FALSE(group()->bBusy);
  EXPECT_FALSE(group()->pSelected1);
  EXPECT_FALSE(group()->pSelected2);
  EXPECT_EQ(a->pNormalSprite->getPosition(), Point(300, 200));
  EXPECT_EQ(b->pNormalSprite->getLayer(), 103);
  // Red now stands in front of box A, green in front of box C.
  EXPECT_TRUE(b->bMatched);
  EXPECT_TRUE(b->pMatchedSprite->isVisible());
  // Green belongs in box B, so its first swap has not made it right.
  EXPECT_FALSE(a->bMatched);
}

TEST_F(SwapSortTest, HighlightBothShowsTheSecondHighlight) {
  run(three("HighlightBoth\n"));
  deal({1, 2, 0});
  SwapSortItem* a = group()->lItems[0].get();
  SwapSortItem* b = group()->lItems[1].get();
  pick(a);
  pick(b);
  EXPECT_TRUE(onScreen(group()->pHighlight2));
  // Right under the second item, which flies on 155.
  EXPECT_EQ(group()->pHighlight2->getLayer(), 154);
  wait(200);
  // The second highlight travels with its item from slot 1 at x 200 to slot 0 at x 100.
  EXPECT_GT(group()->pHighlight2->getPosition().x, 100);
  EXPECT_LT(group()->pHighlight2->getPosition().x, 200);
  wait(400);
  EXPECT_FALSE(onScreen(group()->pHighlight1));
  EXPECT_FALSE(onScreen(group()->pHighlight2));
}

TEST_F(SwapSortTest, AutogeneratedHighlightsAreTintedCopies) {
  run(three("AutogenerateHighlight yes\n"));
  deal({1, 2, 0});
  SwapSortItem* a = group()->lItems[0].get();
  // The highlight now belongs to the item, though the script also has an ItemHighlight line for
  // the group.
  ASSERT_TRUE(a->pHighlight);
  EXPECT_EQ(a->pHighlight->getLayer(), 158);
  // The normal look is dimmed as well, so that the highlight stands out against it.
  EXPECT_EQ(a->pNormalSprite->getTint(), Color(210, 210, 210, 255));
  pick(a);
  EXPECT_EQ(a->pHighlight->getLayer(), 157);
  EXPECT_TRUE(onScreen(a->pHighlight));
  pick(a);
  EXPECT_EQ(a->pHighlight->getLayer(), 158);
  EXPECT_FALSE(onScreen(a->pHighlight));
  solve();
  EXPECT_TRUE(ss->isSolved());
}

TEST_F(SwapSortTest, WithoutAnyHighlightItemsStillSwap) {
  std::string script = three();
  // 17 is the length of the erased line with its line break. HighlightBoth then asks for a second
  // highlight where the group has none at all, and picks and swaps must cope with both being
  // absent.
  script.replace(script.find("ItemHighlight hl\n"), 17, "");
  run("HighlightBoth\n" + script);
  solve();
  EXPECT_TRUE(ss->isSolved());
}

TEST_F(SwapSortTest, IndividualLockPassesMatchedItemsOver) {
  // Slots 0 and 1 share the place (100, 200), so one click there can mean either item.
  const std::string overlap =
      "ContLocation 100 100\nContLocation 200 100\nContLocation 300 100\n"
      "ItemLocation 100 200\nItemLocation 100 200\nItemLocation 300 200\n";
  for (bool lock : {false, true}) {
    run(three(lock ? "IndividualLock\n" : "", overlap));
    // Red right at slot 0; blue under it at slot 1.
    deal({0, 2, 1});
    std::vector<SwapSortItem*> items = scriptOrder();
    click(100, 200);
    // Without the lock the click takes red in slot 0. With it red is in place and is passed over,
    // so the click reaches blue, script index 2, underneath.
    EXPECT_EQ(group()->pSelected1.get(), lock ? items[2] : items[0]) << lock;
    // The case without the lock ends here: red is selected there, and a second pick would move it
    // out of its box.
    if (!lock) continue;
    // Blue and green swap: both right, a new match.
    pick(items[1]);
    wait(600);
    EXPECT_TRUE(ss->isSolved());
    // The sounds come in the order pick, swap, match; the last one plays when the swap has landed
    // and the new matches are found.
    EXPECT_EQ(heard(), (std::vector<std::string>{"no", "endsfx", "ok"}));
  }
}

TEST_F(SwapSortTest, AllocateSwitchesLooksTogether) {
  run(kFlags);
  // Every item starts out of place, so the next deal is judged without leftovers from the random
  // one.
  deal({1, 0, 3, 2});
  std::vector<SwapSortItem*> items = scriptOrder();
  SwapSortGroup* g = group();
  // Red in place alone: matched, but its look and its box stay normal.
  deal({0, 3, 2, 1});
  EXPECT_TRUE(items[0]->bMatched);
  // Allocate holds back the matched look until the whole sub-group is right. Red lies in box A but
  // green is still in slot 3, so bMatched is set while the sprites stay normal.
  EXPECT_FALSE(g->lSubGroups[0]->bComplete);
  EXPECT_EQ(ss->getItemSprite(items[0]).get(), items[0]->pNormalSprite.get());
  EXPECT_FALSE(items[0]->pMatchedSprite->isVisible());
  EXPECT_TRUE(onScreen(g->lContainers[0]->pSprite));
  // Green in slot 3 and white in slot 1 trade places. Now red and green are both right, and their
  // looks and boxes switch together.
  pick(items[1]);
  pick(items[3]);
  wait(600);
  EXPECT_TRUE(g->lSubGroups[0]->bComplete);
  for (int i : {0, 1}) EXPECT_TRUE(items[i]->pMatchedSprite->isVisible()) << i;
  EXPECT_TRUE(onScreen(g->lContainers[0]->pMatchedSprite));
  EXPECT_TRUE(onScreen(g->lContainers[1]->pMatchedSprite));
}

TEST_F(SwapSortTest, LockedSubGroupsStayCompleteAndNoEffectSkipsThePop) {
  run(kFlags);
  std::vector<SwapSortItem*> items = scriptOrder();
  SwapSortGroup* g = group();
  SwapSortSubGroup* locked = g->lSubGroups[1].get();
  // Blue and white lie in boxes C and D while red and green are crossed, so just the locked
  // sub-group is complete.
  deal({1, 0, 2, 3});
  EXPECT_TRUE(locked->bComplete);
  EXPECT_TRUE(onScreen(locked->lForegrounds[0]));
  EXPECT_EQ(locked->lForegrounds[0]->getLayer(), 10010);
  // Played once, when it became complete.
  ss->refresh();
  // deal has already swallowed the first match sound. A refresh that finds the sub-group still
  // complete must not play it again.
  EXPECT_TRUE(heard().empty());
  pick(items[2]);
  // An item of a complete locked sub-group cannot be selected.
  EXPECT_FALSE(g->pSelected1);
  // Stays complete even when its items are moved away.
  deal({1, 0, 3, 2});
  EXPECT_TRUE(locked->bComplete);
  deal({1, 0, 2, 3});
  // The items of the other sub-group can still be picked, and this swap finishes the puzzle.
  pick(items[0]);
  pick(items[1]);
  wait(600);
  EXPECT_TRUE(ss->isSolved());
  EXPECT_GT(items[0]->pMatchedSprite->getControllerCount(), 0);
  // NOEFFECT, again in either case, spares blue and white the final pop that red and green get.
  EXPECT_EQ(items[2]->pMatchedSprite->getControllerCount(), 0);
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(SwapSortTest, ASelectionBelongsToItsGroup) {
  std::string second = three();
  // Cutting at "Group" leaves out the sound lines, so the second part brings only a group.
  second = second.substr(second.find("Group"));
  // Item rows go from y 200 to y 400, but an x of 200 changes too: slot 1 of the second group lies
  // at (400, 400). That does no harm, as places pair up with items by order.
  for (char& c : second)
    if (c == '2') c = '4';  // second group one row lower
  run(three() + second);
  ASSERT_EQ(ss->getGroups().size(), 2);
  pick(group(0)->lItems[0].get());
  // This pick must select in the second group and not count as the second pick of the first, which
  // would start a swap there.
  pick(group(1)->lItems[0].get());
  EXPECT_TRUE(group(0)->pSelected1);
  EXPECT_TRUE(group(1)->pSelected1);
  EXPECT_FALSE(group(0)->bBusy);
  // A second pick of the same item deselects it, so both groups are free again before they are
  // solved.
  pick(group(0)->lItems[0].get());
  pick(group(1)->lItems[0].get());
  EXPECT_FALSE(group(0)->pSelected1);
  EXPECT_FALSE(group(1)->pSelected1);
  solve(0);
  // The puzzle is solved only when the items of both groups are right.
  solve(1);
  EXPECT_TRUE(ss->isSolved());
}

TEST_F(SwapSortTest, SetUpEdgeCases) {
  // A group without items pairs up trivially, zero with zero, and counts as solved. In the first
  // case both items accept both boxes, so no order is wrong and the search for a worse one must
  // come to an end.
  const struct {
    const char* script;
    bool solved;
  } cases[] = {
      // No item can be out of place: the scramble stops and 501 comes at once.
      {"Group\nContainer box a\nContainer box b\nContLocation 0 0\nContLocation 50 0\nItemLocation 0 50\n"
       "ItemLocation 50 50\nItem red\nItemContainer a\nItemContainer b\nItem blue\nItemContainer b\nItemContainer a\n",
       true},
      {"Group\n", true},
      {"Group\nSubGroup\n", true},
  };
  for (const auto& c : cases) {
    run(c.script);
    EXPECT_EQ(ss->isSolved(), c.solved) << c.script;
    wait(3100);
    EXPECT_EQ(reported(), std::vector<int>{501}) << c.script;
    // Each case expects exactly one 501, so the calls of one run must not carry over into the
    // next.
    target.calls.clear();
  }
}

TEST_F(SwapSortTest, TheScrambleKeepsTheOrderWithFewestInPlace) {
  // Only red fits one box alone; the best order leaves nothing in place.
  for (int round = 0; round < 5; ++round) {
    run(three());
    // The count goes by slot, item i against container i. Three items that each fit one box can
    // all be moved out of place, so the least possible is 0; random rounds give a scramble that
    // settles for less a chance to show.
    EXPECT_EQ(PuzzleSwapSort::countInPlace(group()->lItems, group()->lContainers), 0);
  }
}

TEST_F(SwapSortTest, ScriptErrors) {
  // Errors found while a line is read name the file and the line. The check that items, containers
  // and places pair up runs per group once they are known, so it names the group instead, counting
  // from 1; in the second such case the empty first group passes. An empty text means that some
  // error is expected but its wording is left open.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Group\nContainer box\n", "FatalErrorException: bench.txt:2: 'Container' needs 2 arguments, has 1"},
      {"Group\nContLocation 1\n", "FatalErrorException: bench.txt:2: 'ContLocation' needs 2 arguments, has 1"},
      {"Item red\n", "FatalErrorException: bench.txt:1: 'Item' must come after a 'Group'"},
      {"RandomizeContainers\n", "FatalErrorException: bench.txt:1: 'RandomizeContainers' must come after a 'Group'"},
      {"Group\nItemContainer a\n", "FatalErrorException: bench.txt:2: 'ItemContainer' must come after an 'Item'"},
      {"Group\nSubForeground fg\n", "FatalErrorException: bench.txt:2: 'SubForeground' must come after a 'SubGroup'"},
      {"SfxSwap\n", "FatalErrorException: bench.txt:1: 'SfxSwap' needs 1 argument, has 0"},
      {"AutogenerateHighlight\n", "FatalErrorException: bench.txt:1: List index out of range : 1 (have 1)"},
      {"Group\nContainer box a\nContLocation 1 1\nItemLocation 1 1\n",
       "FatalErrorException: SwapSort group 1: 0 items, 1 containers, 1 container places and 1 item places do not "
       "pair up"},
      {"Group\nGroup\nContainer box a\nItem red\nContLocation 1 1\n",
       "FatalErrorException: SwapSort group 2: 1 items, 1 containers, 1 container places and 0 item places do not "
       "pair up"},
      {"Group\nItem nosuch\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    // Tests the first character: an empty string marks the case where any error will do.
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(SwapSortTest, BrokenSelectionOrderRaises) {
  run(three());
  SwapSortItem* a = group()->lItems[0].get();
  // A second item needs a first one, and after a fresh start nothing is selected.
  EXPECT_EQ(uitest::failure([&] { ss->selectSecond(a); }),
            "FatalErrorException: Selecting second item without first");
  // Only the start of the message is compared, since the rest depends on the item that was dealt
  // to slot 0.
  EXPECT_NE(uitest::failure([&] { ss->deselect(a); }).find("Deselecting not selected Item: "), std::string::npos);
  // The type is started as "SwapSort" elsewhere and is found here in lower case.
  EXPECT_TRUE(SuspendableModeManager::hasFactory("swapsort"));
}

}  // namespace
