// GraphWalking started by its type name: a walk along a path, hover images
// and sound, a dead end resetting the drawing, the arc layout, the end
// picture, and script errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "classic/pz-graphwalking.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A(100,100) - B(200,100) - C(300,100), C - D(200,200), B - D. Paths through
// all: A B C D, A B D C; starting at B and going to A is a dead end.
const char* kGraph =
    "NodeStates nreach nnorm nrem\nArcStates aopen aidle aclosed awrong\n"
    "SfxSelect ok\nSfxWrong no\nSfxOverNode endsfx\nSfxEnd win\n"
    "Offset 0 0\nNode A 100 100\nNode b 200 100\nNode C 300 100\nRemovedNodeOffset 2 3\nNode D 200 200\n"
    "Arc a B\nArc B c\nArc C D\nArc B D\n";

class GraphWalkingTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (const char* n : {"nreach", "nnorm", "nrem", "own0", "own1", "own2"}) solid(n, 30, 30, Color(0, 0, 200, 255));
    for (const char* n : {"aopen", "aidle", "aclosed", "awrong"}) solid(n, 10, 20, Color(200, 0, 0, 255));
    solid("endpic", 100, 100, Color(0, 200, 0, 255));
  }
  PuzzleGraphWalking* run(const std::string& script, bool fast = true) {
    gw = start<PuzzleGraphWalking>("GraphWalking", std::string(kGraph) + script, fast);
    return gw;
  }
  PGWNode* node(int i) { return gw->getNodes()[i]; }
  void step(int i) {
    const Point p = node(i)->pSprite->getPosition();
    click(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // The name under which the sprite's image was registered.
  std::string imageOf(const SmartPtr<Sprite>& s) {
    for (const char* n : {"nreach", "nnorm", "nrem", "own0", "own1", "own2", "aopen", "aidle", "aclosed", "awrong"})
      if (app->getImage(n).get() == s->getImage().get()) return n;
    return "?";
  }
  std::vector<std::string> arcImages() {
    std::vector<std::string> out;
    for (int i = 0; i < gw->getArcs().size(); ++i) out.push_back(imageOf(gw->getArcs()[i]->pSprite));
    return out;
  }
  PuzzleGraphWalking* gw = nullptr;
};

TEST_F(GraphWalkingTest, TheDrawingStartsWithEveryNodeReachable) {
  run("");
  ASSERT_EQ(gw->getNodes().size(), 4);
  EXPECT_EQ(std::string(node(1)->sName.getChars()), "b");
  EXPECT_EQ(gw->getReachableNodes().size(), 4);
  EXPECT_EQ(node(0)->pSprite->getLayer(), 12);
  EXPECT_EQ(node(0)->pRemovedSprite->getLayer(), 11);
  EXPECT_EQ(node(0)->pRemovedSprite->getPosition(), Point(100, 100));
  EXPECT_EQ(node(3)->pRemovedSprite->getPosition(), Point(202, 203));
  EXPECT_EQ(node(0)->pSprite->getProperty("item"), static_cast<void*>(node(0)));
  EXPECT_EQ(imageOf(node(0)->pSprite), "nnorm");
  EXPECT_EQ(arcImages(), std::vector<std::string>(4, "aidle"));
  EXPECT_EQ(node(1)->lArcs.size(), 3);
}

TEST_F(GraphWalkingTest, ArcsAreLaidOutBetweenTheirNodes) {
  run("");
  // A to B: D = (-100, 0), angle 180; scale (100 - 15) / 20.
  SmartPtr<Sprite> ab = gw->getArcs()[0]->pSprite;
  EXPECT_EQ(ab->getPosition(), Point(150, 100));
  EXPECT_FLOAT_EQ(ab->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(ab->getScaleY(), 85.0f / 20.0f);
  EXPECT_FLOAT_EQ(ab->getRotation(), 90.0f);
  // C to D: D = (100, -100), angle 315.
  SmartPtr<Sprite> cd = gw->getArcs()[2]->pSprite;
  EXPECT_EQ(cd->getPosition(), Point(250, 150));
  EXPECT_FLOAT_EQ(cd->getRotation(), 225.0f);
  EXPECT_NEAR(cd->getScaleY(), (std::sqrt(20000.0f) - 15.0f) / 20.0f, 1e-4);
  EXPECT_EQ(ab->getLayer(), 10);
}

TEST_F(GraphWalkingTest, AWalkThroughEveryNodeSolvesIt) {
  run("");
  heard();
  step(0);
  EXPECT_EQ(gw->getCurrentNode(), node(0));
  EXPECT_EQ(node(0)->nState, 3);
  ASSERT_EQ(gw->getReachableNodes().size(), 1);
  EXPECT_EQ(gw->getReachableNodes()[0], node(1));
  EXPECT_EQ(imageOf(node(1)->pSprite), "nreach");
  EXPECT_EQ(imageOf(node(2)->pSprite), "nnorm");
  EXPECT_EQ(arcImages()[0], "aopen");
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  wait(600);
  // Unreachable nodes ignore clicks.
  step(2);
  EXPECT_EQ(gw->getCurrentNode(), node(0));
  step(1);
  EXPECT_EQ(node(0)->nState, 2);
  EXPECT_EQ(arcImages(), (std::vector<std::string>{"aclosed", "aopen", "aidle", "aopen"}));
  EXPECT_EQ(gw->getReachableNodes().size(), 2);
  step(3);
  EXPECT_EQ(arcImages(), (std::vector<std::string>{"aclosed", "aclosed", "aopen", "aclosed"}));
  EXPECT_TRUE(target.calls.empty());
  heard();
  // The mode is gone after the last step: keep the walker's sprite.
  SmartPtr<Sprite> last = node(2)->pSprite;
  step(2);
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "win"}));
  EXPECT_EQ(imageOf(last), "nrem");
  EXPECT_EQ(reported(), std::vector<int>{501});
}

// A stepped node shows its stepped picture, the one it stands on and those
// left behind, where an unstepped node shows its own; a walk started again
// clears them.
TEST_F(GraphWalkingTest, SteppedNodesShowItUntilTheWalkStartsAgain) {
  run("");
  auto stepOver = [&](int i) {
    const Point p = node(i)->pSprite->getPosition();
    move(static_cast<int>(p.x), static_cast<int>(p.y));
    step(i);
  };
  // B then A is a dead end: the walk starts again, no node stepped.
  stepOver(1);
  wait(400);
  EXPECT_EQ(imageOf(node(1)->pSprite), "nrem");
  stepOver(0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(imageOf(node(i)->pSprite), "nnorm") << i;
    EXPECT_FLOAT_EQ(node(i)->pSprite->getAlpha(), 1.0f) << i;
  }
  // A then B, the pointer moved off: both show it, C and D do not.
  stepOver(0);
  stepOver(1);
  move(0, 0);
  wait(400);
  for (int i : {0, 1}) {
    EXPECT_EQ(imageOf(node(i)->pSprite), "nrem") << i;
    EXPECT_FLOAT_EQ(node(i)->pSprite->getAlpha(), 1.0f) << i;
    EXPECT_TRUE(onScreen(node(i)->pSprite)) << i;
  }
  for (int i : {2, 3}) {
    EXPECT_NE(imageOf(node(i)->pSprite), "nrem") << i;
    EXPECT_FLOAT_EQ(node(i)->pSprite->getAlpha(), 1.0f) << i;
  }
}

TEST_F(GraphWalkingTest, ADeadEndResetsAndFlashesTheArcs) {
  run("");
  step(1);
  EXPECT_EQ(gw->getReachableNodes().size(), 3);
  heard();
  step(0);
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no"}));
  EXPECT_EQ(gw->getCurrentNode(), nullptr);
  EXPECT_EQ(gw->getReachableNodes().size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(node(i)->nState, 1);
    EXPECT_FLOAT_EQ(node(i)->pSprite->getAlpha(), 1.0f);
    EXPECT_EQ(imageOf(node(i)->pSprite), "nnorm");
  }
  EXPECT_EQ(arcImages(), std::vector<std::string>(4, "awrong"));
  wait(200);
  EXPECT_EQ(arcImages(), std::vector<std::string>(4, "awrong"));
  wait(100);
  EXPECT_EQ(arcImages(), std::vector<std::string>(4, "aidle"));
  // The walk can start again and finish.
  for (int i : {0, 1, 2, 3}) step(i);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(GraphWalkingTest, HoverShowsTheOtherImageAndSoundsOnce) {
  run("");
  heard();
  move(100, 100);
  EXPECT_EQ(imageOf(node(0)->pSprite), "nreach");
  move(102, 101);
  EXPECT_EQ(heard(), std::vector<std::string>{"endsfx"});
  move(20, 20);
  EXPECT_EQ(imageOf(node(0)->pSprite), "nnorm");
  step(0);
  move(200, 100);
  EXPECT_EQ(imageOf(node(1)->pSprite), "nnorm");
  move(20, 20);
  EXPECT_EQ(imageOf(node(1)->pSprite), "nreach");
  // Not reachable: no hover.
  move(300, 100);
  EXPECT_EQ(imageOf(node(2)->pSprite), "nnorm");
  EXPECT_TRUE(gw->onMouseMove(5, 5));
}

TEST_F(GraphWalkingTest, TheEndPictureFadesInBeforeTheSolvedReport) {
  run("EndSprite ENDPIC\n");
  for (int i : {0, 1, 2}) step(i);
  // The right button walks too.
  platform->pushMouseButtonDown(3, 200, 200);
  frame(kFrameMs);
  ASSERT_TRUE(onScreen(gw->getEndSprite()));
  EXPECT_EQ(gw->getEndSprite()->getLayer(), 13);
  EXPECT_TRUE(target.calls.empty());
  wait(800);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(GraphWalkingTest, ASingleNodeIsSolvedByTheFirstClick) {
  gw = start<PuzzleGraphWalking>("GraphWalking", "Node solo 50 50 own0 own1 own2\n", true);
  SmartPtr<Sprite> solo = node(0)->pSprite;
  click(50, 50);
  EXPECT_EQ(imageOf(solo), "own2");
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(GraphWalkingTest, ScriptErrorsStopTheRead) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Node\n", "FatalErrorException: bench.txt:2: 'Node' needs 1 argument, has 0"},
      {"NodeStates a b\n", "FatalErrorException: bench.txt:2: 'NodeStates' needs 3 arguments, has 2"},
      {"ArcStates a b c\n", "FatalErrorException: bench.txt:2: 'ArcStates' needs 4 arguments, has 3"},
      {"Node x 1 1\n", "FatalErrorException: bench.txt:2: GraphWalking : Node 'x' has no images (NodeStates must come first)"},
      {"Node x 1 1 own0 own1 own2\nNode y 5 5 own0 own1 own2\nArc x y\n",
       "FatalErrorException: bench.txt:4: GraphWalking : Arc before NodeStates and ArcStates"},
      {"NodeStates nreach nnorm nrem\nArcStates aopen aidle aclosed awrong\nNode x 1 1\nArc x nowhere\n",
       "FatalErrorException: bench.txt:5: GraphWalking : Arc to node 'nowhere' is not defined"},
      {"NodeStates nreach nnorm nrem\nArcStates aopen aidle aclosed awrong\nNode x 1 1\nArc elsewhere x\n",
       "FatalErrorException: bench.txt:5: GraphWalking : Arc from node 'elsewhere' is not defined"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uitest::failure([&] { gw = start<PuzzleGraphWalking>("GraphWalking", c.script, true); }), c.error)
        << c.script;
  }
}

}  // namespace
