/*
 * Exercises a tree of sprites in which groups hold leaves or further groups, and a change at one
 * node reaches the sprites below it. A leaf's global position is the sum of the positions up its
 * parent chain, and its layer follows from its place in the tree, counted from the root's start
 * layer. Most tests build a small tree of 20 x 20 sprites, change one node and read the result
 * back from the sprites. The drag tests add a dragger and a recording target, and compare what
 * reaches the target and in what order.
 */
#include <gtest/gtest.h>

#include "puzzles/puzzledragging.h"
#include "puzzles/spritecontainer.h"
#include "treepuzzletestkit.h"

namespace {

using namespace treepuzzletest;

using ContainerList = List<SmartPtr<ISpriteContainer>>;

class SpriteContainerTest : public TreePuzzleTest {
 protected:
  // Pass false for inMode to get a sprite outside a mode: findSprite skips it, and its fly-back
  // ends at once instead of travelling.
  SmartPtr<SpriteContainer> leaf(int x, int y, bool inMode = true) {
    return SmartPtr<SpriteContainer>(new SpriteContainer(sprite(x, y, 20, 20, 0, inMode)));
  }
  SmartPtr<SpriteGroup> group(const char* name = "G") { return SmartPtr<SpriteGroup>(new SpriteGroup(name, ContainerList())); }
  static int layerOf(const SmartPtr<SpriteContainer>& c) { return c->getSprite()->getLayer(); }
};

TEST_F(SpriteContainerTest, LayersAreLaidOutFromTheRoot) {
  SmartPtr<SpriteGroup> root = group();
  root->setStartLayer(5);
  SmartPtr<SpriteContainer> a = leaf(0, 0), b = leaf(0, 0), c = leaf(0, 0), d = leaf(0, 0);
  // The flag picks the end of the list: true appends, so a, b, c get 5, 6, 7. With false, d goes
  // to the front and pushes a to 6, b to 7 and c to 8, hence a last layer of 5 + 4 - 1 = 8.
  root->addElement(a, true);
  root->addElement(b, true);
  root->addElement(c, true);
  EXPECT_EQ(5, layerOf(a));
  EXPECT_EQ(6, layerOf(b));
  EXPECT_EQ(7, layerOf(c));
  root->addElement(d, false);
  EXPECT_EQ(5, layerOf(d));
  EXPECT_EQ(6, layerOf(a));
  EXPECT_EQ(8, layerOf(c));
  EXPECT_EQ(8, root->getLastLayer());

  // A nested group takes a band of its own leaves; a change inside it
  // re-lays the whole tree.
  SmartPtr<SpriteGroup> inner = group("inner");
  // Still empty here, so it takes up no layer. Once e and f are in, the order is e, f, d, a, b, c
  // on layers 5 to 10.
  root->addElement(inner, false);
  SmartPtr<SpriteContainer> e = leaf(0, 0), f = leaf(0, 0);
  inner->addElement(e, true);
  inner->addElement(f, true);
  EXPECT_EQ(5, layerOf(e));
  EXPECT_EQ(6, layerOf(f));
  EXPECT_EQ(7, layerOf(d));
  EXPECT_EQ(10, root->getLastLayer());

  // Moving a node to another group takes it out of the first.
  SmartPtr<SpriteGroup> other = group("other");
  other->setStartLayer(100);
  other->addElement(e, true);
  EXPECT_EQ(other.get(), e->getParent());
  EXPECT_EQ(1, inner->getElements().size());
  EXPECT_EQ(100, layerOf(e));
  EXPECT_EQ(5, layerOf(f));
  // Without e the tree has five leaves left, f, d, a, b, c, on layers 5 to 9.
  EXPECT_EQ(9, root->getLastLayer());
}

// A picture stored trimmed to its painted box (a 200 x 100 canvas holding
// 20 x 20 pixels at (150, 60)) covers only that box: it is what is scattered
// and what must stay inside a drag area.
TEST_F(SpriteContainerTest, ATrimmedPictureCoversOnlyItsPaintedBox) {
  SmartPtr<Sprite> s = sprite(10, 5, 20, 20);
  s->getImage()->setCanvas(150, 60, 200, 100);
  SmartPtr<SpriteContainer> c(new SpriteContainer(s));
  // Position plus offset in the canvas: 10 + 150 = 160 and 5 + 60 = 65, then 20 more each way for
  // the right and bottom edges.
  EXPECT_EQ(Rect(160, 65, 180, 85), c->getContentsRect());
  EXPECT_TRUE(c->isPositionValid(Rect(150, 60, 190, 90)));
  // Fails on the right edge alone, since the painted box reaches 180 and the area ends at 175.
  EXPECT_FALSE(c->isPositionValid(Rect(150, 60, 175, 90)));
  // Moved so that the canvas leaves the area but the painted box does not.
  EXPECT_TRUE(c->moveTo(Point(-100, -50), Rect(0, 0, 100, 100)));
  EXPECT_EQ(Rect(50, 10, 70, 30), c->getContentsRect());
  SmartPtr<SpriteGroup> g = group();
  g->addElement(c, true);
  g->addElement(leaf(0, 0), true);
  // The group covers the union of its children: (50, 10, 70, 30) from c and (0, 0, 20, 20) from
  // the new leaf.
  EXPECT_EQ(Rect(0, 0, 70, 30), g->getContentsRect());
}

TEST_F(SpriteContainerTest, EmptyGroup) {
  SmartPtr<SpriteGroup> g = group();
  g->setStartLayer(4);
  // The last layer is start + leaves - 1, so with no leaves it lies one below the start: 4 + 0 - 1
  // = 3.
  EXPECT_EQ(3, g->getLastLayer());
  EXPECT_EQ(0.0f, g->getRotation());
  EXPECT_EQ(nullptr, g->getUserData("x"));
  EXPECT_EQ(Rect(0, 0, 0, 0), g->getContentsRect());
  EXPECT_TRUE(g->isPositionValid(Rect(0, 0, 1, 1)));
  EXPECT_FALSE(g->isUnder(Point(0, 0)));
  EXPECT_FALSE(g->findSprite(Point(0, 0), List<SmartPtr<Sprite>>()));

  // Asked to fly back, it reports its end at once.
  SmartPtr<PuzzlePieceDragger> dragger(new PuzzlePieceDragger());
  RecordingTarget target;
  dragger->setCallbackTarget(&target);
  g->setFlyBackEnabled(true);
  // With a null target the calls go to the dragger's own callback target, set just above. An empty
  // group has no sprite to move, yet it must still send the two closing ids, 2003 and 2004, that
  // also end a real flight.
  g->dragEnd(dragger.get(), nullptr);
  ASSERT_EQ(2u, target.calls.size());
  EXPECT_EQ(2003, target.calls[0].first);
  EXPECT_EQ(2004, target.calls[1].first);
  EXPECT_FALSE(dragger->isFlyingBack());
}

TEST_F(SpriteContainerTest, PositionsFollowTheParentChain) {
  SmartPtr<SpriteGroup> root = group();
  SmartPtr<SpriteGroup> inner = group("inner");
  root->addElement(inner, true);
  SmartPtr<SpriteContainer> a = leaf(0, 0);
  inner->addElement(a, true);
  a->setPosition(Point(5, 6));
  inner->setPosition(Point(10, 20));
  root->setPosition(Point(100, 200));
  // 5 + 10 + 100 = 115 and 6 + 20 + 200 = 226: the sprite itself holds the global sum, while a
  // keeps only its own (5, 6).
  EXPECT_EQ(Point(115, 226), a->getGlobalPosition());
  EXPECT_EQ(Point(115, 226), a->getSprite()->getPosition());
  // The result is relative to the parent, not to a itself: inner stands at (110, 220), so (100,
  // 200) becomes (-10, -20). That is the value setPosition would need to put a at that global
  // point.
  EXPECT_EQ(Point(-10, -20), a->globalToLocal(Point(100, 200)));

  // translate moves the sprites only; the next setPosition puts them back.
  root->translate(Point(3, 4));
  EXPECT_EQ(Point(118, 230), a->getSprite()->getPosition());
  EXPECT_EQ(Point(5, 6), a->getPosition());
  // Sprite positions are worked out anew from the chain, 5 + 10 + 0 = 15 and 6 + 20 + 0 = 26. A
  // leftover of the translation would show up as (18, 30).
  root->setPosition(Point(0, 0));
  EXPECT_EQ(Point(15, 26), a->getSprite()->getPosition());
}

TEST_F(SpriteContainerTest, MoveToRefusesAPositionOutsideTheArea) {
  SmartPtr<SpriteGroup> g = group();
  SmartPtr<SpriteContainer> a = leaf(0, 0), b = leaf(0, 0);
  g->addElement(a, true);
  g->addElement(b, true);
  b->setPosition(Point(30, 0));
  const Rect area(0, 0, 100, 100);
  EXPECT_TRUE(g->moveTo(Point(10, 10), area));
  EXPECT_EQ(Point(40, 10), b->getSprite()->getPosition());
  // b would stick out on the right (60 + 30 + 20 > 100).
  EXPECT_FALSE(g->moveTo(Point(60, 10), area));
  // A refused move is all or nothing. Even a, which would have fitted at (60, 10), must stay where
  // it was, or the group would come apart.
  EXPECT_EQ(Point(10, 10), g->getPosition());
  EXPECT_EQ(Point(40, 10), b->getSprite()->getPosition());
  EXPECT_EQ(Point(10, 10), a->getSprite()->getPosition());
}

TEST_F(SpriteContainerTest, FindSpriteTakesTheLaterElementAndSkipsSpritesOutsideAMode) {
  SmartPtr<SpriteGroup> g = group();
  SmartPtr<SpriteContainer> a = leaf(0, 0), b = leaf(10, 10), loose = leaf(0, 0, false);
  g->addElement(a, true);
  g->addElement(b, true);
  // The point (15, 15) lies in both a (0 to 20) and b (10 to 30), and b wins because it was added
  // later and so has the higher layer. At (5, 5) only a is hit.
  EXPECT_EQ(b->getSprite(), g->findSprite(Point(15, 15), List<SmartPtr<Sprite>>()));
  EXPECT_EQ(a->getSprite(), g->findSprite(Point(5, 5), List<SmartPtr<Sprite>>()));
  List<SmartPtr<Sprite>> exclude;
  exclude.add(b->getSprite());
  EXPECT_EQ(a->getSprite(), g->findSprite(Point(15, 15), exclude));
  // Now loose is the last element and also covers (15, 15), so only its being outside a mode keeps
  // b as the answer.
  g->addElement(loose, true);
  EXPECT_EQ(b->getSprite(), g->findSprite(Point(15, 15), List<SmartPtr<Sprite>>()));
}

TEST_F(SpriteContainerTest, ReplaceOfAMissingElementRaisesTheIndexError) {
  SmartPtr<SpriteGroup> g = group();
  g->addElement(leaf(0, 0), true);
  // The failed search yields -1, which goes on to the list as an index, so the error is the list's
  // own. The text is compared whole, including the element count.
  EXPECT_EQ("FatalErrorException: List index out of range : -1 (have 1)",
            failure([&] { g->replaceElement(leaf(0, 0), leaf(0, 0)); }));
}

TEST_F(SpriteContainerTest, FlyBackWithoutAModeReportsAtOnceAndRestoresTheImage) {
  SmartPtr<PuzzlePieceDragger> dragger(new PuzzlePieceDragger());
  RecordingTarget target;
  SmartPtr<SpriteContainer> a = leaf(0, 0, false);
  SmartPtr<Image> original = a->getSprite()->getImage();
  a->getSprite()->setImage(solid("alt", 5, 5));
  // The property is given a bare pointer. The local smart pointer keeps the image alive after
  // setImage has replaced it on the sprite.
  a->getSprite()->setProperty("dragOriginal", original.get());

  a->dragEnd(dragger.get(), &target);
  EXPECT_TRUE(target.calls.empty());  // fly-back disabled: nothing at all

  a->setFlyBackEnabled(true);
  a->dragEnd(dragger.get(), &target);
  ASSERT_EQ(2u, target.calls.size());
  EXPECT_EQ(std::make_pair(2003, reinterpret_cast<intptr_t>(a->getSprite().get())), target.calls[0]);
  // The cast to ISpriteContainer* has to come before the cast to an integer, because a base class
  // pointer may differ from the object's own address. For a leaf the first call carries the sprite
  // and the second the container; for a group, in the next test, both carry the group.
  EXPECT_EQ(std::make_pair(2004, reinterpret_cast<intptr_t>(static_cast<ISpriteContainer*>(a.get()))), target.calls[1]);
  EXPECT_EQ(original, a->getSprite()->getImage());
}

TEST_F(SpriteContainerTest, FlyBackInAModeTravelsToTheDragStart) {
  SmartPtr<PuzzlePieceDragger> dragger(new PuzzlePieceDragger());
  dragger->setDragLayer(50);
  RecordingTarget target;
  dragger->setCallbackTarget(&target);
  SmartPtr<SpriteGroup> g = group();
  g->setStartLayer(3);
  SmartPtr<SpriteContainer> a = leaf(0, 0), b = leaf(0, 0);
  g->addElement(a, true);
  g->addElement(b, true);
  b->setPosition(Point(30, 0));
  g->setPosition(Point(100, 100));
  dragger->addDraggable(g);
  dragger->getSpriteGroup()->setPosition(Point(0, 0));
  // A drag that started at (100, 100) and ended at (300, 100).
  a->getSprite()->setProperty("canDrag", nullptr);
  platform->setMouseButtonDown(1, true);
  // The press lands inside a, 5 pixels in from its corner at (100, 100). That offset is kept
  // during the drag, so the mouse at (305, 105) puts the sprite at (300, 100).
  ASSERT_TRUE(dragger->onMouseButtonDown(1, 105, 105));
  EXPECT_EQ(50, a->getSprite()->getLayer());
  platform->advanceTicks(300);
  dragger->onMouseMove(305, 105);
  g->setFlyBackEnabled(true);
  ASSERT_TRUE(dragger->onMouseButtonUp(1, 305, 105));
  EXPECT_TRUE(dragger->isFlyingBack());
  EXPECT_EQ(Point(300, 100), a->getSprite()->getPosition());

  // 200 pixels at 500 pixels a second.
  for (int i = 0; i < 30; ++i) frame(20);
  // The flight lasts 200 / 500 = 0.4 seconds, and 30 frames of 20 ms give 0.6, so the loop leaves
  // some slack.
  EXPECT_FALSE(dragger->isFlyingBack());
  EXPECT_EQ(Point(100, 100), a->getSprite()->getPosition());
  // The offset of b inside the group survives the flight: 100 + 30 = 130. The layers checked below
  // have left the drag layer 50 and still put b right above a.
  EXPECT_EQ(Point(130, 100), b->getSprite()->getPosition());
  EXPECT_EQ(Point(100, 100), g->getPosition());
  EXPECT_EQ(11, a->getSprite()->getLayer());
  EXPECT_EQ(12, b->getSprite()->getLayer());
  std::vector<int> ids;
  for (auto& c : target.calls) ids.push_back(c.first);
  EXPECT_EQ((std::vector<int>{2000, 2001, 2002, 2003, 2004}), ids);
  EXPECT_EQ(reinterpret_cast<intptr_t>(static_cast<ISpriteContainer*>(g.get())), target.calls[3].second);
  EXPECT_EQ(reinterpret_cast<intptr_t>(static_cast<ISpriteContainer*>(g.get())), target.calls[4].second);
}

TEST_F(SpriteContainerTest, SeededShuffleMovesTwiceTheCount) {
  // Turns the group's current order into indices into all, so it can be compared with the order
  // worked out by hand.
  auto order = [](const SmartPtr<SpriteGroup>& g, const std::vector<SmartPtr<SpriteContainer>>& all) {
    std::vector<int> out;
    ContainerList e = g->getElements();
    for (int i = 0; i < e.size(); ++i)
      for (size_t j = 0; j < all.size(); ++j)
        if (e[i].get() == all[j].get()) out.push_back(static_cast<int>(j));
    return out;
  };
  SmartPtr<SpriteGroup> g = group();
  std::vector<SmartPtr<SpriteContainer>> all;
  for (int i = 0; i < 4; ++i) {
    all.push_back(leaf(0, 0));
    g->addElement(all.back(), true);
  }
  // The same draws, replayed by hand.
  Qel::Random replay;
  // One step of the shuffle draws an index and moves that element to the end: drawing 1 from {0,
  // 1, 2, 3} leaves {0, 2, 3, 1}. Four elements take 2 * 4 = 8 such steps, and both the number and
  // the range of the draws must match for the replay to agree.
  replay.seed(7);
  std::vector<int> expected = {0, 1, 2, 3};
  for (int i = 0; i < 8; ++i) {
    int k = replay.getInt(0, 3);
    int v = expected[k];
    expected.erase(expected.begin() + k);
    expected.push_back(v);
  }
  // The generator is static, not part of one group, so it is seeded right before the shuffle; a
  // draw in between would shift the whole sequence.
  SpriteGroup::getShuffleRandom().seed(7);
  g->shuffle();
  EXPECT_EQ(expected, order(g, all));
  // Layers are laid out again after the shuffle, from 0 for the first element to 3 for the last.
  EXPECT_EQ(0, all[expected[0]]->getSprite()->getLayer());
  EXPECT_EQ(3, all[expected[3]]->getSprite()->getLayer());

  SmartPtr<SpriteGroup> one = group();
  // This also takes the leaf out of g. A group of one must come through the shuffle with its
  // element still in it.
  one->addElement(all[0], true);
  one->shuffle();
  EXPECT_EQ(1, one->getElements().size());
}

}  // namespace
