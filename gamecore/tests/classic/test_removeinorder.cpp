// RemoveInOrder started by its type name: taking objects in a valid order,
// blocked clicks, the hit test through transparent pixels, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-removeinorder.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Three objects on one spot at (100, 100): "under" opaque everywhere,
// "top" only in its left half, "side" only in its right half. Top must go
// before under, under before side.
const char* kPile =
    "Offset 100 100\nSfxCorrect OK\nSfxWrong no\n"
    "OrderItem under 0 gone wrong\nPredecessor 1\n"
    "orderitem top 2\n"
    "ORDERITEM side 1 gone\nPredecessor 0\n";

// Sets up pictures that fit kPile and keeps the running puzzle in ro. item(i) counts OrderItem
// lines from 0, the same numbering that Predecessor lines use. A second run() in one test replaces
// ro, so item pointers must be fetched again.
class RemoveInOrderTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("under", 100, 100, Color(0, 0, 200, 255), true);
    shape("top", 100, 100, Color(200, 0, 0, 255), Rect(0, 0, 50, 100));
    shape("side", 100, 100, Color(0, 200, 0, 255), Rect(50, 0, 100, 100));
    solid("gone", 100, 100, Color(90, 90, 90, 255), true);
    solid("wrong", 100, 100, Color(250, 0, 250, 255), true);
  }
  // With fast left true, the tests see the report right after the click that ends the puzzle. With
  // false the closing sequence runs, and they must wait about 3 s.
  PuzzleRemoveInOrder* run(const std::string& script, bool fast = true) {
    ro = start<PuzzleRemoveInOrder>("RemoveInOrder", script, fast);
    return ro;
  }
  OrderItem* item(int i) { return ro->getItems()[i]; }
  // Flash sprites showing the image.
  int flashes(const char* image) {
    // Compares image pointers, so it relies on app->getImage giving the same object for the same
    // name. An object that has taken on its removed image is counted as well, so "gone" is a fair
    // count of flashes only while under is still in place.
    int n = 0;
    Qel::List<SmartPtr<Sprite>> sprites = ro->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (sprites[i]->getImage().get() == app->getImage(image).get()) ++n;
    return n;
  }
  // The pictures start at (100, 100) and are 100 wide, so kLeft is 25 pixels in, on the opaque
  // half of top, and kRight 75 pixels in, on the opaque half of side. Under is opaque at both.
  static constexpr int kLeft = 125, kRight = 175, kY = 150;
  PuzzleRemoveInOrder* ro = nullptr;
};

TEST_F(RemoveInOrderTest, ThePileIsBuiltFromTheScript) {
  run(kPile);
  ASSERT_EQ(ro->getItems().size(), 3);
  EXPECT_EQ(ro->getModeName(), Qel::String("RemoveInOrder"));
  // The sprite layer is the script's number plus 11: 0, 2 and 1 become 11, 13 and 12.
  EXPECT_EQ(item(0)->pSprite->getLayer(), 11);
  EXPECT_EQ(item(1)->pSprite->getLayer(), 13);
  EXPECT_EQ(item(2)->pSprite->getLayer(), 12);
  EXPECT_EQ(item(0)->pSprite->getPosition(), Point(100, 100));
  EXPECT_EQ(item(0)->lPredecessors.size(), 1);
  EXPECT_EQ(std::string(item(0)->sWrongImage.getChars()), "wrong");
  EXPECT_EQ(std::string(item(2)->sRemovedImage.getChars()), "gone");
  // The script says OK, but the sound's name comes back in lower case.
  EXPECT_EQ(std::string(ro->getSfxCorrect()->getName().getChars()), "ok");
  EXPECT_TRUE(ro->hasSprite(item(1)->pSprite));
}

TEST_F(RemoveInOrderTest, TheHighestLayerTakesTheClickAndTransparentPixelsPassIt) {
  run(kPile);
  // At kLeft the candidates are under on layer 11 and top on layer 13. At kRight top is
  // transparent, so side on layer 12 beats under.
  EXPECT_EQ(ro->findItemAt(Point(kLeft, kY)), item(1));
  EXPECT_EQ(ro->findItemAt(Point(kRight, kY)), item(2));
  EXPECT_EQ(ro->findItemAt(Point(50, 50)), nullptr);
  // Equal layers: the earlier line wins.
  run("OrderItem under 4\nOrderItem gone 4\n");
  EXPECT_EQ(ro->findItemAt(Point(50, 50)), item(0));
}

TEST_F(RemoveInOrderTest, ClicksInAValidOrderSolveIt) {
  run(kPile);
  intptr_t self = reinterpret_cast<intptr_t>(ro);
  Image* top = item(1)->pSprite->getImage().get();
  click(kLeft, kY);  // top, which has no removed image
  EXPECT_TRUE(item(1)->bRemoved);
  // Without a removed image the object keeps its own picture and just fades out.
  EXPECT_EQ(item(1)->pSprite->getImage().get(), top);
  // heard() empties its list as it returns it, so the next call tells only of later sounds.
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  wait(700);
  EXPECT_FLOAT_EQ(item(1)->pSprite->getAlpha(), 0.0f);
  // A taken object stays among the puzzle's sprites at alpha 0, so bRemoved tells whether it is
  // gone, not hasSprite.
  EXPECT_TRUE(ro->hasSprite(item(1)->pSprite));
  click(kLeft, kY);  // under, now that top is gone
  EXPECT_TRUE(item(0)->bRemoved);
  EXPECT_EQ(item(0)->pSprite->getImage().get(), app->getImage("gone").get());
  EXPECT_TRUE(target.calls.empty());
  click(kRight, kY);  // side
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, self}}));
  EXPECT_EQ(app->getTopMode(), base);
}

TEST_F(RemoveInOrderTest, ABlockedClickFlashesOnceAndPlaysTheWrongSound) {
  run(kPile);
  click(kRight, kY);  // side: under is still there; side has no wrong image
  EXPECT_FALSE(item(2)->bRemoved);
  // Side names no wrong image, so its removed image serves for the flash.
  EXPECT_EQ(flashes("gone"), 1);
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  click(kLeft, kY);  // top
  heard();
  wait(900);
  EXPECT_EQ(flashes("gone"), 0);
  EXPECT_FLOAT_EQ(item(2)->pSprite->getAlpha(), 1.0f);
  click(kLeft, kY);  // under
  click(kRight, kY);  // side
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(RemoveInOrderTest, PredecessorsAreCheckedInScriptOrder) {
  // Under lies on layer 9 and is opaque everywhere, so it takes the clicks on both sides and the
  // other two are never reached. It also names itself as a predecessor, so it cannot be taken
  // however often it is clicked.
  run("Offset 100 100\nOrderItem under 9 x wrong\nPredecessor 1\nPredecessor 2\nPredecessor 0\n"
      "OrderItem top 0\nOrderItem side 0\n");
  click(kLeft, kY);
  EXPECT_EQ(flashes("wrong"), 1);
  click(kLeft, kY);
  click(kRight, kY);
  for (int i = 0; i < 3; ++i) click(kLeft, kY);
  EXPECT_FALSE(item(0)->bRemoved);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(RemoveInOrderTest, AnObjectWithoutPicturesForTheFlashFlashesNothing) {
  // Under has neither a removed nor a wrong image. The blocked click on it must therefore add no
  // sprite and start no fade that would leave its alpha changed.
  run("Offset 100 100\nOrderItem under 0\nPredecessor 1\nOrderItem side 5\n");
  const int sprites = ro->getSprites().size();
  click(kLeft, kY);
  EXPECT_EQ(ro->getSprites().size(), sprites);
  EXPECT_FLOAT_EQ(item(0)->pSprite->getAlpha(), 1.0f);
  EXPECT_TRUE(item(0)->pSprite->getControllerCount() == 0);
}

TEST_F(RemoveInOrderTest, OtherButtonsAreHandledAndDoNothing) {
  run(kPile);
  rightClick(kLeft, kY);
  EXPECT_FALSE(item(1)->bRemoved);
  EXPECT_TRUE(ro->onMouseButtonUp(2, kLeft, kY));
  EXPECT_TRUE(ro->onMouseButtonUp(1, 10, 10));
  EXPECT_FALSE(item(1)->bRemoved);
  // The puzzle answers true even for a release over no object, so the mode below sees none of
  // these.
  EXPECT_EQ(bench->ups, 0);
}

TEST_F(RemoveInOrderTest, TheSkipButtonEndsItWithASkip) {
  // Must be set before run(), which starts the puzzle that shows the button.
  skipValue = 1;
  run(kPile, false);
  SmartPtr<Button> skip = customizer->getSkipButton();
  ASSERT_TRUE(skip);
  clickControl(skip.get());
  // The end state changes with the click, while the report follows after the closing sequence.
  EXPECT_EQ(ro->getEndState(), 503);
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{503});
  EXPECT_EQ(customizer->skips, 1);
}

TEST_F(RemoveInOrderTest, TheEndDisplayWaitingForAClickGetsIt) {
  run("EndForegroundWaitClick true\nEndForeground wrong\nOffset 100 100\nOrderItem top 0\n");
  click(kLeft, kY);
  EXPECT_EQ(ro->getEndState(), 501);
  EXPECT_FALSE(ro->isEnded());
  // This click lies off the objects: while the end display waits, the place does not matter.
  click(600, 300);
  // TimeToEnd 0: the release finished it.
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(RemoveInOrderTest, ATakenObjectStaysGoneAfterAWrongFlash) {
  // Under and top share a layer: under, the earlier, takes the left side.
  run("Offset 100 100\nOrderItem under 0 gone wrong\nPredecessor 1\nOrderItem side 2\nOrderItem top 0\n");
  click(kLeft, kY);  // under is blocked: it starts its cross-fade
  click(kRight, kY);  // side
  click(kLeft, kY);  // under, while its cross-fade runs
  EXPECT_TRUE(item(0)->bRemoved);
  wait(1000);
  // The blocked click's cross-fade would end at full alpha. If it outlived the taking, the object
  // would show again.
  EXPECT_FLOAT_EQ(item(0)->pSprite->getAlpha(), 0.0f);
}

TEST_F(RemoveInOrderTest, ScriptErrorsNameTheLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"OrderItem top\n", "FatalErrorException: bench.txt:2: 'OrderItem' needs 2 arguments, has 1"},
      {"SfxWrong\n", "FatalErrorException: bench.txt:2: 'SfxWrong' needs 1 argument, has 0"},
      {"Predecessor 1\n", "FatalErrorException: bench.txt:2: 'Predecessor' must come after an 'OrderItem'"},
      {"OrderItem top 1\nPredecessor\n", "FatalErrorException: bench.txt:3: 'Predecessor' needs 1 argument, has 0"},
      {"OrderItem top 1\nPredecessor 1\n",
       "FatalErrorException: Predecessor 1 of OrderItem 0 is out of range (have 1 objects)"},
      {"OrderItem top 1\nPredecessor -1\n",
       "FatalErrorException: Predecessor -1 of OrderItem 0 is out of range (have 1 objects)"},
      {"OrderItem nosuch 1\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    // A case without a text asks only that some failure happens.
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(RemoveInOrderTest, TheOlderPredecessorSpellingWarns) {
  run("OrderItem top 0\nOrderItem side 0\npredecesor 0\n");
  // The old spelling still adds the predecessor; the warning comes on top.
  EXPECT_EQ(item(1)->lPredecessors.size(), 1);
  EXPECT_NE(readLog().find("PuzzleRemoveInOrder : please change 'Predecesor' to 'Predecessor' in script"),
            std::string::npos);
}

TEST_F(RemoveInOrderTest, TheRegistryKnowsTheType) {
  EXPECT_TRUE(SuspendableModeManager::hasFactory("removeinorder"));
  // Type names match in either letter case, and getName() gives the mode's own name rather than
  // its type.
  PuzzleRemoveInOrder* p = start<PuzzleRemoveInOrder>("REMOVEINORDER", "OrderItem top 0\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getName(), Qel::String("bench"));
}

}  // namespace
