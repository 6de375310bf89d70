// Classification started by its type name: items dragged into containers
// that accept them, capacity and overlapping containers, the pulse, the pop
// at the end, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-classification.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A box for two items at the left, a bin without a limit at the right; the
// items start in a row at the bottom.
const char* kBoxes = "Container box 300 300 100 100 2\nContainer bin 400 100 600 300\n";
const char* kItems =
    "Offset 0 400\nItem ca\nItemContainer box\n"
    "Offset 100 400\nItem ca\nItemContainer box\nItemContainer bin\n"
    "Offset 200 400\nItem cb\nItemContainer bin\nOffset 0 0\n";

class ClassificationTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("ca", 40, 40, Color(200, 0, 0, 255), true);
    solid("cb", 40, 40, Color(0, 0, 200, 255), true);
  }
  PuzzleClassification* run(const std::string& script, bool fast = true) {
    pc = start<PuzzleClassification>("Classification", script, fast);
    return pc;
  }
  ClassificationItem* item(int i) { return pc->getItems()[i]; }
  ClassificationContainer* container(int i) { return pc->getContainers()[i]; }
  SmartPtr<Sprite> sprite(int i) { return item(i)->pSprite; }
  bool pulsing(int i) { return sprite(i)->getControllerCount() == 1; }
  // Drags item i by its centre so that the centre ends at (x, y).
  void dragItem(int i, int x, int y) {
    const Point c = sprite(i)->getBounds().getCenter();
    drag(static_cast<int>(c.x), static_cast<int>(c.y), x, y);
  }
  PuzzleClassification* pc = nullptr;
};

TEST_F(ClassificationTest, TheScriptBuildsContainersAndItems) {
  run(std::string("Offset 10 20\n") + kBoxes + kItems);
  ASSERT_EQ(pc->getContainers().size(), 2);
  EXPECT_EQ(container(0)->sName, Qel::String("box"));
  EXPECT_EQ(container(0)->rcArea, Rect(110, 120, 310, 320));
  EXPECT_EQ(container(0)->nCapacity, 2);
  EXPECT_EQ(container(1)->nCapacity, -1);
  ASSERT_EQ(pc->getItems().size(), 3);
  EXPECT_EQ(item(1)->lContainers.size(), 2);
  EXPECT_EQ(sprite(1)->getPosition(), Point(100, 400));
  EXPECT_EQ(sprite(0)->getLayer(), 102);
  EXPECT_EQ(sprite(2)->getLayer(), 104);
  EXPECT_NE(sprite(0)->getImage(), app->getImage("ca"));
  EXPECT_TRUE(onScreen(sprite(2)));
  const auto& draggables = pc->getSpriteDragger()->getDraggables();
  ASSERT_EQ(draggables.size(), 3);
  EXPECT_EQ(draggables[0]->getDragLayer(), 152);
  EXPECT_FALSE(draggables[0]->getFlyBack());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(item(i)->bCorrect) << i;
    EXPECT_TRUE(pulsing(i)) << i;
  }
}

TEST_F(ClassificationTest, SortingEveryItemPopsThemAndSolves) {
  run(std::string(kBoxes) + "SFXItemPick ok\nSFXItemRelease no\n" + kItems, false);
  heard();
  dragItem(0, 150, 150);
  EXPECT_TRUE(item(0)->bCorrect);
  EXPECT_FALSE(pulsing(0));
  EXPECT_EQ(sprite(0)->getTint(), Color(255, 255, 255, 255));
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no"}));
  dragItem(1, 450, 150);  // the bin also takes it
  EXPECT_TRUE(item(1)->bCorrect);
  EXPECT_EQ(pc->getEndState(), 500);
  dragItem(2, 250, 250);  // the box does not take it
  EXPECT_FALSE(item(2)->bCorrect);
  EXPECT_TRUE(pulsing(2));
  EXPECT_EQ(pc->getEndState(), 500);
  dragItem(2, 550, 250);
  EXPECT_EQ(pc->getEndState(), 501);
  // Each item pops about its centre and fades.
  EXPECT_EQ(sprite(0)->getBounds().getCenter(), Point(150, 150));
  wait(160);
  EXPECT_GT(sprite(0)->getScaleX(), 1.6f);
  EXPECT_EQ(sprite(0)->getBounds().getCenter(), Point(150, 150));
  wait(800);
  EXPECT_FLOAT_EQ(sprite(2)->getScaleX(), 1.0f);
  EXPECT_LT(sprite(2)->getAlpha(), 0.5f);
  wait(2200);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ClassificationTest, AnOverfullContainerMakesEveryItemInItWrong) {
  run(std::string(kBoxes) + "Offset 300 400\nItem ca\nItemContainer box\nOffset 0 0\n" + kItems);
  dragItem(0, 150, 150);
  dragItem(1, 200, 200);
  EXPECT_TRUE(item(0)->bCorrect && item(1)->bCorrect);
  EXPECT_EQ(container(0)->nCount, 2);
  dragItem(3, 250, 250);  // a third, not even one it takes: none is right
  EXPECT_EQ(container(0)->nCount, 3);
  for (int i : {0, 1, 3}) {
    EXPECT_FALSE(item(i)->bCorrect) << i;
    EXPECT_TRUE(pulsing(i)) << i;
  }
  dragItem(3, 500, 200);  // out again, into the bin
  EXPECT_TRUE(item(0)->bCorrect);
  EXPECT_TRUE(item(1)->bCorrect);
  EXPECT_TRUE(item(3)->bCorrect);
  EXPECT_EQ(container(0)->nCount, 2);
  // The bin has no limit and counts nothing.
  EXPECT_EQ(container(1)->nCount, 0);
}

TEST_F(ClassificationTest, OverlappingContainersJudgeByTheFirstThatIsOverfullOrAccepts) {
  // "shelf" overlaps the box's right half; it holds one item.
  run(std::string("Container shelf 200 100 300 200 1\n") + kBoxes + kItems);
  dragItem(0, 250, 150);  // in shelf and box: shelf does not take it, box does
  EXPECT_TRUE(item(0)->bCorrect);
  dragItem(1, 260, 180);  // now shelf is overfull: both wrong
  EXPECT_FALSE(item(0)->bCorrect);
  EXPECT_FALSE(item(1)->bCorrect);
  dragItem(1, 150, 250);
  EXPECT_TRUE(item(0)->bCorrect);
  EXPECT_TRUE(item(1)->bCorrect);
}

TEST_F(ClassificationTest, NamesMatchExactlyAndTheAreaExcludesItsRightAndBottom) {
  run(std::string(kBoxes) + "Item ca\nItemContainer Box\n");
  dragItem(0, 150, 150);
  EXPECT_FALSE(item(0)->bCorrect);
  const ClassificationContainer* box = container(0);
  const struct {
    int x, y;
    bool in;
  } cases[] = {{100, 100, true}, {299, 299, true}, {300, 200, false}, {200, 300, false}, {99, 200, false}};
  for (const auto& c : cases)
    EXPECT_EQ(PuzzleClassification::holds(box, Point(static_cast<float>(c.x), static_cast<float>(c.y))), c.in)
        << c.x << "," << c.y;
}

TEST_F(ClassificationTest, AnItemWithoutContainersIsNeverRight) {
  run(std::string(kBoxes) + "Item ca\nItemContainer nowhere\n");
  dragItem(0, 500, 200);
  EXPECT_FALSE(item(0)->bCorrect);
  EXPECT_EQ(pc->getEndState(), 500);
}

TEST_F(ClassificationTest, TheEndDisplayWaitingForAClickGetsTheRelease) {
  run(std::string("EndForegroundWaitClick true\nEndForeground ca\n") + kBoxes + "Item ca\nItemContainer bin\n");
  dragItem(0, 500, 200);
  EXPECT_EQ(pc->getEndState(), 501);
  EXPECT_TRUE(target.calls.empty());
  click(700, 500);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(ClassificationTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Container a 1 2 3\n", "FatalErrorException: bench.txt:2: 'Container' needs 5 arguments, has 4"},
      {"Item\n", "FatalErrorException: bench.txt:2: 'Item' needs 1 argument, has 0"},
      {"Item ca\nItemContainer\n", "FatalErrorException: bench.txt:3: 'ItemContainer' needs 1 argument, has 0"},
      {"SFXItemPick\n", "FatalErrorException: bench.txt:2: 'SFXItemPick' needs 1 argument, has 0"},
      {"SFXItemRelease\n", "FatalErrorException: bench.txt:2: 'SFXItemRelease' needs 1 argument, has 0"},
      {"ItemContainer box\n", "FatalErrorException: bench.txt:2: 'ItemContainer' must come after an 'Item'"},
      {"Item nosuch\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(ClassificationTest, TheRegistryKnowsTheType) {
  PuzzleClassification* p = start<PuzzleClassification>("classification", "Item ca\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("Classification"));
}

}  // namespace
