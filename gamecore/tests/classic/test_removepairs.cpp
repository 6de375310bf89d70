// RemovePairs started by its type name: steps, the three presentation
// modes, judging, the grid deal, waiting for effects and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-removepairs.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Three different names, so that heard() tells a selection (endsfx), a match (ok) and an error
// (no) apart.
const char* kSounds = "SfxSelect endsfx\nSfxMatch ok\nSfxError no\n";

// A group of the named items, each placed by an Offset line at x, 100 + y.
std::string group(const std::vector<std::string>& names, int x, int y = 0) {
  // With x 100 and y 0, two names land at (100, 100) and (200, 100). The last Offset stays in
  // force after the group, which matters to settings that add the offset, such as Grid.
  std::string s = "Group\n";
  for (const std::string& n : names) {
    s += "Offset " + std::to_string(x) + " " + std::to_string(100 + y) + "\nItem " + n + " sel mat err\n";
    x += 100;
  }
  return s;
}

// Two groups in the first step, one in the second.
std::string twoSteps(const std::string& mode) {
  // The mode line stands in front of the first step only. The tiles of that step lie at x 100,
  // 200, 300 and 400, and those of the second at y 300, so no tile covers another.
  return mode + kSounds + group({"a1", "a2"}, 100) + group({"b1", "b2"}, 300) + "Step\n" + kSounds +
         group({"c1", "c2"}, 100, 200);
}

// Holds 40 by 40 tiles and the three looks sel, mat and err that group() gives to its items.
// item(g, i) counts groups and items from 0 in script order and looks them up in the current step,
// so the same call means another tile once the step has changed.
class RemovePairsTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (const char* n : {"a1", "a2", "b1", "b2", "b3", "c1", "c2", "c3", "d1"})
      solid(n, 40, 40, Color(200, 100, 0, 255), true);
    solid("sel", 40, 40, Color(250, 250, 0, 255), true);
    solid("mat", 40, 40, Color(0, 250, 0, 255), true);
    solid("err", 40, 40, Color(250, 0, 0, 255), true);
    solid("bg", 800, 600, Color(20, 20, 20, 255), true);
  }
  PuzzleRemovePairs* run(const std::string& script) {
    rp = start<PuzzleRemovePairs>("RemovePairs", script);
    // Drops the sounds of the start, so that a test hears just what its own clicks cause.
    heard();
    return rp;
  }
  PRPStep* step() { return rp->getCurrentStep(); }
  PRPItem* item(int g, int i) { return step()->m_lGroups[g]->getItems()[i]; }
  // Clicks the centre of the present bounds, so it also finds a tile that has moved to a selected
  // position. A tile lying above it there would take the click instead.
  void hit(PRPItem* it) {
    const Point c = it->pSprite->getBounds().getCenter();
    click(static_cast<int>(c.x), static_cast<int>(c.y));
  }
  PuzzleRemovePairs* rp = nullptr;
};

TEST_F(RemovePairsTest, TheScriptBuildsStepsGroupsAndLayers) {
  // Settings take effect for the groups that follow them. The first group comes before
  // Alternatives and stays plain, the group with c1 gets RemoveOnEnd false, and the one with d1
  // comes after Highlights. Step opens a new step, which gets the group size 3 while the first
  // keeps 2.
  run("Group\nItem a1 sel mat err\nItem a2 sel mat err\nAlternatives\nRemoveOnEnd false\n"
      "Pair b1 sel b2 sel b3\nGroup\nItem c1 sel mat err\nHighlights\nGroup\nItem d1 sel mat err\nStep\nGroupSize 3\n");
  ASSERT_EQ(rp->getSteps().size(), 2);
  EXPECT_EQ(rp->getStepNumber(), 1);
  PRPStep* s = step();
  ASSERT_EQ(s->m_lGroups.size(), 4);
  EXPECT_EQ(s->m_nGroupSize, 2);
  EXPECT_EQ(rp->getSteps()[1]->m_nGroupSize, 3);
  // Item layers: 2 x groups + 22; Pair: groups before it + 22.
  EXPECT_EQ(item(0, 0)->pSprite->getLayer(), 24);
  // The groups are counted with the item's own: 2 x 1 + 22 is 24 for a1 and 2 x 3 + 22 is 28 for
  // c1. The pair has one group before it, so 1 + 22 is 23.
  EXPECT_EQ(item(1, 0)->pSprite->getLayer(), 23);
  EXPECT_EQ(item(2, 0)->pSprite->getLayer(), 28);
  // Alternatives pairs: two items, the odd fifth name dropped.
  PRPGroup* pair = s->m_lGroups[1];
  ASSERT_EQ(pair->getItems().size(), 2);
  EXPECT_EQ(pair->getMode(), PRPGroup::MODE_ALTERNATIVES);
  // The pair is removed at the end although RemoveOnEnd false stands above it.
  EXPECT_TRUE(pair->getRemoveOnEnd());
  EXPECT_EQ(pair->getItems()[0]->pSelectedImage->getWidth(), 40);
  // A Pair line names just a normal and a selected image for an item, so the normal one is used
  // for the matched look.
  EXPECT_EQ(pair->getItems()[0]->pMatchedImage.get(), pair->getItems()[0]->pNormalImage.get());
  EXPECT_EQ(s->m_lGroups[0]->getMode(), PRPGroup::MODE_PLAIN);
  EXPECT_FALSE(s->m_lGroups[2]->getRemoveOnEnd());
  EXPECT_EQ(s->m_lGroups[3]->getMode(), PRPGroup::MODE_HIGHLIGHTS);
  ASSERT_TRUE(item(3, 0)->pHighlightSprite);
  // d1 is in the fourth group and lies on 2 x 4 + 22 = 30; its highlight goes one higher. It is on
  // the screen from the start but hidden until it is needed.
  EXPECT_EQ(item(3, 0)->pHighlightSprite->getLayer(), 31);
  EXPECT_TRUE(onScreen(item(3, 0)->pHighlightSprite));
  EXPECT_FALSE(item(3, 0)->pHighlightSprite->isVisible());
  EXPECT_EQ(s->m_lRemaining.size(), 4);
  EXPECT_EQ(rp->getState(), 0);
}

TEST_F(RemovePairsTest, EachModeSolvesTwoStepsWithAnErrorOnTheWay) {
  // errorWait is the time in ms until a wrong tile can be used again. Plain tiles need none: they
  // may be clicked while still in state 3.
  const struct {
    const char* mode;
    int errorWait;
  } cases[] = {{"", 0}, {"Alternatives\n", 600}, {"GlobalHighlights sel mat err\n", 1300}};
  for (const auto& c : cases) {
    run(twoSteps(c.mode));
    // The first board says its round of the two as it shows.
    EXPECT_EQ("Round 1 of 2", std::string(puzzlesign::shown(rp->getRoundSign()).getChars())) << c.mode;
    // The round before left its 501 here, which would spoil the later check that nothing has been
    // reported yet.
    target.calls.clear();
    hit(item(0, 0));
    // The states as the clicks below show them: 0 is at rest, 1 selected, 2 matched and 3 wrong.
    EXPECT_EQ(item(0, 0)->nState, 1) << c.mode;
    hit(item(1, 0));
    EXPECT_EQ(item(0, 0)->nState, 3) << c.mode;
    EXPECT_EQ(item(1, 0)->nState, 3) << c.mode;
    EXPECT_EQ(heard(), (std::vector<std::string>{"endsfx", "no"})) << c.mode;
    wait(c.errorWait);
    if (c.errorWait) {
      EXPECT_EQ(item(0, 0)->nState, 0) << c.mode;
    }
    hit(item(0, 0));
    hit(item(0, 1));
    EXPECT_EQ(item(0, 1)->nState, 2) << c.mode;
    // A matched group leaves the remaining list with the second click, before its effect has run.
    EXPECT_EQ(step()->m_lRemaining.size(), 1) << c.mode;
    hit(item(1, 0));
    hit(item(1, 1));
    EXPECT_EQ(heard(), (std::vector<std::string>{"endsfx", "ok", "endsfx", "ok"})) << c.mode;
    // The last match is made, but the step changes only when the effects are over, so the sign
    // must not run ahead.
    EXPECT_NE("Round 2 of 2", std::string(puzzlesign::shown(rp->getRoundSign()).getChars())) << c.mode;
    wait(1300);
    ASSERT_EQ(rp->getStepNumber(), 2) << c.mode;
    // The new board says its round.
    EXPECT_EQ("Round 2 of 2", std::string(puzzlesign::shown(rp->getRoundSign()).getChars())) << c.mode;
    EXPECT_FALSE(onScreen(rp->getSteps()[0]->m_lGroups[0]->getItems()[0]->pSprite)) << c.mode;
    EXPECT_TRUE(onScreen(item(0, 0)->pSprite)) << c.mode;
    // The second item goes first this time: the order within a group does not matter.
    hit(item(0, 1));
    hit(item(0, 0));
    wait(1300);
    // State 2 comes with the last step solved, and the report of 501 follows after the closing
    // sequence.
    EXPECT_EQ(rp->getState(), 2) << c.mode;
    EXPECT_TRUE(reported().empty());
    wait(3000);
    EXPECT_EQ(reported(), std::vector<int>{501}) << c.mode;
  }
}

// A new round's board comes whole: no highlight of the last board stays,
// and the round's sign stands clear of the new tiles.
TEST_F(RemovePairsTest, ANewRoundShowsOnlyItsTilesWithItsSignClearOfThem) {
  run(std::string("GlobalHighlights sel mat err\n") + kSounds + group({"a1", "a2"}, 100) + "Step\n" +
      group({"c1", "c2"}, 400, 270));
  // Kept because step() gives the second step after the change, while the old highlights are
  // checked through the first.
  PRPStep* first = step();
  hit(item(0, 0));
  hit(item(0, 1));
  wait(1300);
  ASSERT_EQ(rp->getStepNumber(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(onScreen(first->m_lGroups[0]->getItems()[i]->pHighlightSprite)) << i;
  const SmartPtr<Sprite> plate = rp->getRoundSign().plate;
  ASSERT_TRUE(plate);
  const Rect sign = plate->getBounds();
  for (int i = 0; i < 2; ++i) {
    const Rect tile = item(0, i)->pSprite->getDrawnBounds();
    // Two rectangles overlap when, on both axes, each begins before the other ends. The
    // comparisons are strict, so a sign that just touches a tile passes.
    EXPECT_FALSE(sign.left < tile.right && tile.left < sign.right && sign.top < tile.bottom && tile.top < sign.bottom)
        << i;
  }
}

TEST_F(RemovePairsTest, PlainSelectionPulsesAndAClickAgainDeselects) {
  run(twoSteps(""));
  hit(item(0, 0));
  wait(200);
  // The pulse changes the scale, so any value but 1 shows that it runs. After the deselection the
  // scale has to come back to exactly 1.
  EXPECT_NE(item(0, 0)->pSprite->getScaleX(), 1.0f);
  hit(item(0, 0));
  EXPECT_EQ(item(0, 0)->nState, 0);
  EXPECT_TRUE(step()->m_lSelectedGroups.isEmpty());
  wait(300);
  EXPECT_FLOAT_EQ(item(0, 0)->pSprite->getScaleX(), 1.0f);
  // A matched pair fades; the group is done at alpha 0.1.
  hit(item(0, 0));
  hit(item(0, 1));
  wait(600);
  // The fade is still above alpha 0.1 after 600 ms and has passed it after 1200 ms.
  EXPECT_FALSE(step()->m_lGroups[0]->isDone());
  wait(600);
  EXPECT_TRUE(step()->m_lGroups[0]->isDone());
}

TEST_F(RemovePairsTest, AlternativesShowTheirImagesAndErrorsReturnToNormal) {
  run("Alternatives\n" + group({"a1", "a2"}, 100) + group({"b1", "b2"}, 300));
  PRPItem* a = item(0, 0);
  const Point before = a->pSprite->getPosition();
  hit(a);
  EXPECT_EQ(a->pSprite->getImage()->getWidth(), 40);
  // The selected look has the same width as the normal one, so the pointer is what shows the
  // change.
  EXPECT_NE(a->pSprite->getImage().get(), a->pNormalImage.get());
  // The copy keeps the insertion point, so the picture stays put.
  EXPECT_EQ(a->pSprite->getPosition(), before);
  EXPECT_EQ(a->pSprite->getBounds().getCenter(), Point(120, 120));
  hit(item(1, 0));
  EXPECT_EQ(a->nState, 3);
  // The wrong look lasts between 300 and 600 ms; the two waits close in on it from both sides.
  wait(300);
  EXPECT_EQ(a->nState, 3);
  wait(300);
  EXPECT_EQ(a->nState, 0);
}

TEST_F(RemovePairsTest, RemoveInOrderTakesTheLastGroupFirst) {
  run(std::string(kSounds) + "RemoveInOrder\n" + group({"a1", "a2"}, 100) + group({"b1", "b2"}, 300) +
      group({"c1", "c2"}, 500));
  // a1 and a2 belong together, but groups b and c come later in the script and are still there, so
  // the match is judged an error. The order that works is c, b, a.
  hit(item(0, 0));
  hit(item(0, 1));
  EXPECT_EQ(item(0, 0)->nState, 3);
  hit(item(2, 0));
  hit(item(2, 1));
  EXPECT_EQ(item(2, 0)->nState, 2);
  hit(item(1, 0));
  hit(item(1, 1));
  EXPECT_EQ(item(1, 0)->nState, 2);
  hit(item(0, 0));
  hit(item(0, 1));
  EXPECT_EQ(item(0, 0)->nState, 2);
  EXPECT_TRUE(step()->m_lRemaining.isEmpty());
}

TEST_F(RemovePairsTest, GroupSizesOneAndThree) {
  // Size 1: every click is judged; a single-item group is done from the start.
  run("GroupSize 1\n" + group({"a1", "a2"}, 100) + group({"b1"}, 300));
  EXPECT_TRUE(step()->m_lGroups[1]->isDone());
  // A group that is done from the start does not end the step: it still counts as remaining until
  // its item is clicked.
  EXPECT_EQ(rp->getState(), 0);
  hit(item(1, 0));
  EXPECT_EQ(item(1, 0)->nState, 2);
  EXPECT_EQ(step()->m_lRemaining.size(), 1);
  // Size 3: two of one group and one of another are all errors.
  run("GroupSize 3\n" + group({"a1", "a2", "b3"}, 100) + group({"b1", "b2", "c3"}, 400, 100));
  hit(item(0, 0));
  hit(item(0, 1));
  // Holds one entry for each selected item, not for each different group, so two items of one
  // group make 2. The third click brings it to the group size and sets off the judging.
  EXPECT_EQ(step()->m_lSelectedGroups.size(), 2);
  hit(item(1, 0));
  for (int i : {0, 1}) EXPECT_EQ(item(0, i)->nState, 3);
  EXPECT_EQ(item(1, 0)->nState, 3);
  EXPECT_TRUE(step()->m_lSelectedGroups.isEmpty());
  for (int i : {0, 1, 2}) hit(item(0, i));
  for (int i : {0, 1, 2}) EXPECT_EQ(item(0, i)->nState, 2);
}

TEST_F(RemovePairsTest, TheHighestLayerTakesTheClick) {
  // Both groups on one spot: the later group has the higher layer.
  run("Offset 100 100\nGroup\nItem a1 sel mat err\nItem a2 sel mat err\nGroup\nItem b1 sel mat err\n");
  // The items of both groups lie at (100, 100), so the centre (120, 120) is over them all. The
  // first group is on layer 24, the second on 26.
  click(120, 120);
  EXPECT_EQ(item(1, 0)->nState, 1);
  EXPECT_EQ(item(0, 0)->nState, 0);
}

TEST_F(RemovePairsTest, WaitModeBlocksUntilTheEffectEnds) {
  run("WaitMode\nGlobalHighlights sel mat err\n" + group({"a1", "a2"}, 100) + group({"b1", "b2"}, 300));
  hit(item(0, 0));
  hit(item(0, 1));
  EXPECT_EQ(rp->getState(), 1);
  // In state 1 the click is dropped, not stored: b1 stays at rest and has to be clicked again
  // later.
  hit(item(1, 0));
  EXPECT_EQ(item(1, 0)->nState, 0);
  wait(1300);
  EXPECT_EQ(rp->getState(), 0);
  hit(item(1, 0));
  EXPECT_EQ(item(1, 0)->nState, 1);
  // A plain error starts no effect: the board is free at once.
  run("WaitMode\n" + group({"a1", "a2"}, 100) + group({"b1", "b2"}, 300));
  hit(item(0, 0));
  hit(item(1, 0));
  EXPECT_EQ(item(0, 0)->nState, 3);
  EXPECT_EQ(rp->getState(), 0);
  hit(item(0, 0));
  EXPECT_EQ(item(0, 0)->nState, 1);
}

TEST_F(RemovePairsTest, HighlightsShowAndFadeTheHighlightSprite) {
  run("GlobalHighlightsPosition 5 6 77\nGlobalHighlights sel mat err\n" + group({"a1", "a2"}, 100) +
      group({"b1", "b2"}, 300));
  PRPItem* a = item(0, 0);
  // The third number of GlobalHighlightsPosition is the layer and replaces the usual one above the
  // item.
  EXPECT_EQ(a->pHighlightSprite->getLayer(), 77);
  hit(a);
  EXPECT_TRUE(a->pHighlightSprite->isVisible());
  hit(item(1, 0));
  EXPECT_EQ(a->nState, 3);
  wait(600);
  // The highlight is fading after 600 ms; by 1300 ms it is hidden and the item can be selected
  // again.
  EXPECT_LT(a->pHighlightSprite->getAlpha(), 1.0f);
  wait(700);
  EXPECT_EQ(a->nState, 0);
  EXPECT_FALSE(a->pHighlightSprite->isVisible());
  // RemoveOnEnd false keeps matched items and their matched look.
  run("RemoveOnEnd false\nGlobalHighlights sel mat err\n" + group({"a1", "a2"}, 100) + group({"b1"}, 300));
  hit(item(0, 0));
  hit(item(0, 1));
  wait(1300);
  EXPECT_FLOAT_EQ(item(0, 0)->pSprite->getAlpha(), 1.0f);
  EXPECT_TRUE(step()->m_lGroups[0]->isDone());
  // The lone b1 can never make up a pair of two, and it does not hold up the end: matching a1 and
  // a2 is enough.
  EXPECT_EQ(rp->getState(), 2);
}

TEST_F(RemovePairsTest, SelectedPositionsCentreTheItemsAndFlyoutArcs) {
  run("Alternatives\nRemoveItemEffect FlyOut\nGlobalSelectedPosition 400 400 500 400\n" + group({"a1", "a2"}, 100) +
      group({"b1", "b2"}, 300));
  PRPItem* a = item(0, 0);
  PRPItem* b = item(0, 1);
  hit(a);
  // Selected positions are centres, not corners. The 40 by 40 tile moves its centre from (120,
  // 120) to (400, 400), and a second click takes it back.
  EXPECT_EQ(a->pSprite->getBounds().getCenter(), Point(400, 400));
  hit(a);
  EXPECT_EQ(a->pSprite->getBounds().getCenter(), Point(120, 120));
  hit(a);
  hit(b);
  EXPECT_EQ(b->pSprite->getBounds().getCenter(), Point(500, 400));
  // The matched tile is lifted far above the board's layers so that it flies over the other tiles.
  EXPECT_EQ(b->pSprite->getLayer(), 2000);
  wait(1100);
  EXPECT_EQ(b->pSprite->getPosition(), Point(50, 300));
  EXPECT_LE(b->pSprite->getAlpha(), 0.1f);
}

TEST_F(RemovePairsTest, AGridDealsItemsIntoCellsWithTilts) {
  // The last Offset line, (100, 100), counts too.
  run("Grid 2 2 100 80 50 60\n" + group({"a1", "a2"}, 0) + group({"b1", "b2"}, 0));
  std::vector<Point> cells;
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 2; ++i) {
      Sprite* s = item(g, i)->pSprite.get();
      EXPECT_GE(s->getRotation(), -30.0f);
      EXPECT_LE(s->getRotation(), 30.0f);
      const Point p = s->getPosition();
      // Works the cell back from the place. The grid starts at (50, 60) plus the offset (100,
      // 100), which is (150, 160), and cells are 100 by 80, so (250, 240) is column 1, row 1. The
      // division drops a remainder, which is why the place is then built up again and compared.
      const int c = static_cast<int>(p.x - 150) / 100, r = static_cast<int>(p.y - 160) / 80;
      EXPECT_EQ(p, Point(150 + 100 * c, 160 + 80 * r));
      EXPECT_TRUE(c >= 0 && c < 2 && r >= 0 && r < 2);
      // Gives 26 and 24 for the upper row and 28 and 26 for the lower. A tile lies above its right
      // neighbour and above the one over it, so tilted tiles overlap in a fixed order.
      EXPECT_EQ(s->getLayer(), 22 + 2 * (r * (2 - r) + 2 - c));
      for (const Point& q : cells) EXPECT_NE(q, p);
      cells.push_back(p);
    }
}

TEST_F(RemovePairsTest, EmptyStepsPassAndTheLastSolvesOnce) {
  // The first and the third step have no groups. The start passes straight on to step 2, and after
  // its match step 3 is solved as it is entered, with a single report.
  run("Step\n" + group({"a1", "a2"}, 100) + "Step\n");
  EXPECT_EQ(rp->getStepNumber(), 2);
  hit(item(0, 0));
  hit(item(0, 1));
  wait(1300);
  EXPECT_EQ(rp->getStepNumber(), 3);
  EXPECT_EQ(rp->getState(), 2);
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(RemovePairsTest, ScriptErrors) {
  // Errors found while reading name the line. Those that need the whole step, such as grid cells
  // against items, name the step instead. Grid 100000 100000 makes 10000000000 cells, more than 32
  // bits hold, so the product must be formed in a wider type for the text to be right.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Item a1 sel mat err\n", "FatalErrorException: bench.txt:1: Item line before any Group or Pair line"},
      {"Group\nItem a1 sel mat\n", "FatalErrorException: bench.txt:2: 'Item' needs 4 arguments, has 3"},
      {"Group\nItem\n", "FatalErrorException: bench.txt:2: 'Item' needs 1 argument, has 0"},
      {"Grid 2 2 10 10 0\n", "FatalErrorException: bench.txt:1: 'Grid' needs 6 arguments, has 5"},
      {"GlobalHighlights sel mat\n", "FatalErrorException: bench.txt:1: 'GlobalHighlights' needs 3 arguments, has 2"},
      {"GlobalSelectedPosition 1\n", "FatalErrorException: bench.txt:1: 'GlobalSelectedPosition' needs 2 arguments, has 1"},
      {"GroupSize\n", "FatalErrorException: bench.txt:1: 'GroupSize' needs 1 argument, has 0"},
      {"RemoveItemEffect spin\n", "FatalErrorException: bench.txt:1: Unkown effect"},
      {"GlobalSelectedPosition 1 2 3\n", "FatalErrorException: bench.txt:1: 'GlobalSelectedPosition' needs 4 arguments, has 3"},
      {"Grid 3 1 10 10 0 0\nGroup\nItem a1 sel mat err\nItem a2 sel mat err\n",
       "FatalErrorException: RemovePairs step 1: the grid has 3 cells for 2 items"},
      {"Grid 100000 100000 1 1 0 0\n", "FatalErrorException: RemovePairs step 1: the grid has 10000000000 cells for 0 items"},
      {"Alternatives\nGlobalSelectedPosition 1 2\nGroup\nItem a1 sel mat err\nItem a2 sel mat err\n",
       "FatalErrorException: RemovePairs step 1: 1 selected positions for groups of 2"},
      {"Group\nItem nosuch sel mat err\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
  // Plain groups ignore the positions.
  EXPECT_EQ(uitest::failure([&] { run("GlobalSelectedPosition 1 2\n" + group({"a1", "a2"}, 100)); }), "");
}

}  // namespace
