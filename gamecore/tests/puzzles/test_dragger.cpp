/*
 * Drives a piece dragger directly with mouse events and checks where its pieces end up, which
 * state it is in and what it reports. The fixture sets the fake platform's button state before
 * each event, because the dragger also reads that state while moving. A press grabs a piece and
 * moves carry it. The release then drops it, sends it flying back, or leaves it carried until
 * another release. Listeners log events by name and the callback target logs ids, so both the
 * order and the number of reports are checked.
 */
#include <gtest/gtest.h>

#include "puzzles/puzzledragging.h"
#include "puzzles/spritecontainer.h"
#include "treepuzzletestkit.h"

namespace {

using namespace treepuzzletest;

// Records the drag events; may take the drop.
class RecordingListener : public DragListener {
 public:
  RecordingListener(PuzzlePieceDragger* d, std::vector<std::string>* e, const char* n) : dragger(d), events(e), name(n) {}
  void onDragStart(SmartPtr<ISpriteContainer> c) override { events->push_back(name + " start" + tag(c)); }
  void onDragMove(SmartPtr<ISpriteContainer> c) override { events->push_back(name + " move" + tag(c)); }
  void onDragEnd(SmartPtr<ISpriteContainer> c) override {
    events->push_back(name + " end" + tag(c));
    // Clearing the draggable inside the callback is how a listener claims the piece; listeners
    // called after this one then receive null.
    if (takesDrop) dragger->clearDraggable();
  }
  void onItemReturnStart(intptr_t) override { events->push_back(name + " returnStart"); }
  void onItemReturnEnd(intptr_t) override { events->push_back(name + " returnEnd"); }
  // Marks only a missing container, so an ordinary event reads "L end" and one whose piece was
  // already taken reads "L end null".
  static std::string tag(const SmartPtr<ISpriteContainer>& c) { return c ? "" : " null"; }

  PuzzlePieceDragger* dragger;
  std::vector<std::string>* events;
  std::string name;
  bool takesDrop = false;
};

// Two draggable pieces, a at (100, 100) and b at (300, 100), added in that order. The tests rely
// on the order, since a later piece wins where two overlap.
class PieceDraggerTest : public TreePuzzleTest {
 protected:
  void SetUp() override {
    TreePuzzleTest::SetUp();
    dragger = new PuzzlePieceDragger();
    dragger->setCallbackTarget(&target);
    dragger->setDragLayer(70);
    a = piece(100, 100);
    b = piece(300, 100);
  }
  SmartPtr<SpriteContainer> piece(int x, int y) {
    SmartPtr<SpriteContainer> c(new SpriteContainer(sprite(0, 0)));
    // The presence of the property makes the sprite draggable, not its value, so null is enough.
    c->getSprite()->setProperty("canDrag", nullptr);
    c->setPosition(Point(static_cast<float>(x), static_cast<float>(y)));
    dragger->addDraggable(c);
    return c;
  }
  // The platform state has to change along with the event: a move that finds the button up ends
  // the drag.
  bool press(int x, int y) {
    platform->setMouseButtonDown(1, true);
    return dragger->onMouseButtonDown(1, x, y);
  }
  bool release(int x, int y) {
    platform->setMouseButtonDown(1, false);
    return dragger->onMouseButtonUp(1, x, y);
  }
  bool move(int x, int y) { return dragger->onMouseMove(x, y); }
  // Drops the callback values and keeps the ids: 2000 start, 2001 move, 2002 end, 2003 return
  // start, 2004 return end.
  std::vector<int> ids() {
    std::vector<int> out;
    for (auto& c : target.calls) out.push_back(c.first);
    return out;
  }

  RecordingTarget target;
  SmartPtr<PuzzlePieceDragger> dragger;
  SmartPtr<SpriteContainer> a, b;
};

TEST_F(PieceDraggerTest, QuickClickCarriesUntilTheNextRelease) {
  ASSERT_TRUE(press(110, 110));
  EXPECT_EQ(70, a->getSprite()->getLayer());
  platform->advanceTicks(100);
  EXPECT_TRUE(release(110, 110));
  EXPECT_EQ(PuzzlePieceDragger::STATE_CARRIED, dragger->getState());
  EXPECT_TRUE(move(200, 150));  // no button needed
  // The grab point is kept: pressed 10 pixels in from the corner on both axes, so the mouse at
  // (200, 150) puts the piece at (190, 140).
  EXPECT_EQ(Point(190, 140), a->getPosition());
  // A press while carrying is not handled; the release that follows it makes the drop.
  EXPECT_FALSE(dragger->onMouseButtonDown(1, 200, 150));
  EXPECT_TRUE(release(200, 150));
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, dragger->getState());
  EXPECT_EQ(Point(190, 140), a->getPosition());
  // The drag end is the mouse point, not the piece's position.
  EXPECT_EQ(Point(200, 150), dragger->getDragEnd());
  EXPECT_EQ((std::vector<int>{2000, 2001, 2002}), ids());
}

// Both limits are inclusive: 5 pixels and 200 ms still carry, while 6 pixels or 201 ms alone is
// enough to make the release a drop.
TEST_F(PieceDraggerTest, ReleaseCarriesWithinFivePixelsAnd200Ms) {
  struct Case {
    int dx;
    unsigned int ms;
    int state;
  } cases[] = {
      {4, 100, PuzzlePieceDragger::STATE_CARRIED}, {0, 200, PuzzlePieceDragger::STATE_CARRIED},
      {6, 100, PuzzlePieceDragger::STATE_IDLE},    {0, 201, PuzzlePieceDragger::STATE_IDLE},
      {5, 200, PuzzlePieceDragger::STATE_CARRIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + " px " + std::to_string(c.ms) + " ms");
    ASSERT_TRUE(press(110, 110));
    move(110 + c.dx, 110);
    platform->advanceTicks(c.ms);
    EXPECT_TRUE(release(110 + c.dx, 110));
    EXPECT_EQ(c.state, dragger->getState());
    // A carried piece needs a second release, otherwise the next case would not start from idle.
    if (dragger->getState() == PuzzlePieceDragger::STATE_CARRIED) release(110 + c.dx, 110);
    a->setPosition(Point(100, 100));
  }
}

TEST_F(PieceDraggerTest, TheAreaEdgeStopsTheDragOrEndsIt) {
  dragger->setDragArea(Rect(0, 0, 200, 200));
  ASSERT_TRUE(press(110, 110));
  EXPECT_TRUE(move(170, 110));
  EXPECT_EQ(Point(160, 100), a->getPosition());
  // Neither the mouse at 195 nor the piece's left edge at 185 is past the area's 200, yet the move
  // is refused and the piece keeps its last accepted place.
  EXPECT_TRUE(move(195, 110));  // refused, still a move
  EXPECT_EQ(Point(160, 100), a->getPosition());
  EXPECT_EQ(PuzzlePieceDragger::STATE_DRAGGING, dragger->getState());

  dragger->setEndDragOnLeave(true);
  // The same refused move now ends the drag and returns false. The drag end takes the mouse point
  // although the piece stays at (160, 100).
  EXPECT_FALSE(move(195, 110));
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, dragger->getState());
  EXPECT_EQ(Point(195, 110), dragger->getDragEnd());
  EXPECT_EQ(Point(160, 100), a->getPosition());
}

TEST_F(PieceDraggerTest, AButtonLostOutsideTheWindowEndsTheDragOnTheNextMove) {
  ASSERT_TRUE(press(110, 110));
  platform->advanceTicks(300);
  move(150, 110);
  // Only the platform state changes and no release event arrives, as when the button is let go
  // elsewhere. The next move notices it and does not shift the piece, which stays at 150.
  platform->setMouseButtonDown(1, false);
  EXPECT_FALSE(move(160, 110));
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, dragger->getState());
  EXPECT_EQ(Point(150, 100), a->getPosition());

  // Lost right after the press: the release is a quick click.
  ASSERT_TRUE(press(160, 110));
  platform->setMouseButtonDown(1, false);
  // No time has passed and the mouse moved one pixel, so the missed release falls within the click
  // limits and the piece is carried.
  EXPECT_FALSE(move(161, 110));
  EXPECT_EQ(PuzzlePieceDragger::STATE_CARRIED, dragger->getState());
}

TEST_F(PieceDraggerTest, TheLaterOfTwoOverlappingDraggablesIsGrabbed) {
  SmartPtr<SpriteContainer> c = piece(105, 105);
  ASSERT_TRUE(press(110, 110));
  EXPECT_EQ(c.get(), dragger->getDraggable().get());
  // A sprite without "canDrag" is skipped.
  release(110, 110);
  // The first release comes at once and only turns the drag into carrying; the second one drops
  // the piece.
  release(110, 110);
  SmartPtr<SpriteContainer> plain(new SpriteContainer(sprite(0, 0)));
  plain->setPosition(Point(100, 100));
  dragger->addDraggable(plain);
  platform->advanceTicks(1000);
  // (101, 101) lies left of and above c at (105, 105), so only a and the plain sprite compete. The
  // plain one was added last but is passed over.
  ASSERT_TRUE(press(101, 101));
  EXPECT_EQ(a.get(), dragger->getDraggable().get());
  EXPECT_FALSE(dragger->onMouseButtonDown(1, 5, 5));
}

TEST_F(PieceDraggerTest, TheDragImageIsShownAndRestoredAfterTheFlyBack) {
  SmartPtr<Image> original = a->getSprite()->getImage();
  SmartPtr<Image> alternative = solid("dragged", 20, 20);
  a->getSprite()->setProperty("dragAlternative", alternative.get());
  a->setFlyBackEnabled(true);
  std::vector<std::string> events;
  RecordingListener l(dragger.get(), &events, "L");
  dragger->addDragListener(&l);
  ASSERT_TRUE(press(110, 110));
  EXPECT_EQ(alternative, a->getSprite()->getImage());
  // Waiting past the 200 ms limit makes the release a real drop, which the fly-back needs.
  platform->advanceTicks(300);
  move(160, 110);
  release(160, 110);
  EXPECT_TRUE(dragger->isFlyingBack());
  // The drag image stays through the flight; the original returns only when the flight is over.
  EXPECT_EQ(alternative, a->getSprite()->getImage());
  // No input while flying.
  EXPECT_FALSE(press(160, 110));
  EXPECT_FALSE(release(160, 110));
  for (int i = 0; i < 10; ++i) frame(20);
  EXPECT_FALSE(dragger->isFlyingBack());
  EXPECT_EQ(original, a->getSprite()->getImage());
  EXPECT_EQ(Point(100, 100), a->getSprite()->getPosition());
  EXPECT_EQ(a->getStartLayer(), a->getSprite()->getLayer());
  EXPECT_EQ((std::vector<std::string>{"L start", "L move", "L end", "L returnStart", "L returnEnd"}), events);
  EXPECT_EQ((std::vector<int>{2000, 2001, 2002, 2003, 2004}), ids());
}

TEST_F(PieceDraggerTest, AListenerThatTakesTheDropStopsTheFlyBack) {
  SmartPtr<Image> original = a->getSprite()->getImage();
  a->getSprite()->setProperty("dragAlternative", solid("dragged", 20, 20).get());
  a->setFlyBackEnabled(true);
  std::vector<std::string> events;
  RecordingListener first(dragger.get(), &events, "first"), second(dragger.get(), &events, "second");
  first.takesDrop = true;
  dragger->addDragListener(&first);
  dragger->addDragListener(&second);
  ASSERT_TRUE(press(110, 110));
  platform->advanceTicks(300);
  move(160, 110);
  release(160, 110);
  // Listeners are called in the order they were added. The second still hears of the end, but with
  // null, as the first has cleared the draggable.
  EXPECT_EQ((std::vector<std::string>{"first start", "second start", "first move", "second move", "first end",
                                      "second end null"}),
            events);
  EXPECT_EQ((std::vector<int>{2000, 2001, 2002}), ids());
  // The third call is the end callback, and its value is 0 because the piece was already taken.
  EXPECT_EQ(0, target.calls[2].second);
  EXPECT_FALSE(dragger->isFlyingBack());
  // Image and layer are restored even without a fly-back, while the position stays where the piece
  // was dropped.
  EXPECT_EQ(original, a->getSprite()->getImage());
  EXPECT_EQ(Point(150, 100), a->getSprite()->getPosition());
  EXPECT_EQ(a->getStartLayer(), a->getSprite()->getLayer());
}

TEST_F(PieceDraggerTest, MoveToTopOnEndPutsTheDropLast) {
  dragger->setMoveToTopOnEnd(true);
  ASSERT_TRUE(press(110, 110));
  platform->advanceTicks(300);
  // A release without a move still counts as a drop once the click time has passed.
  release(110, 110);
  List<SmartPtr<ISpriteContainer>> e = dragger->getSpriteGroup()->getElements();
  // a was added before b, so it is last here only because the drop moved it, and its layer rises
  // above b's with it.
  EXPECT_EQ(a.get(), e[e.size() - 1].get());
  EXPECT_EQ(12, a->getSprite()->getLayer());
  EXPECT_EQ(11, b->getSprite()->getLayer());
}

// After a drop the press takes the piece drawn on top: a dropped on b,
// then a drag of a third piece over both, then a press where all overlap.
TEST_F(PieceDraggerTest, APressTakesThePieceDrawnOnTop) {
  // Keeps the last sprite hit in the host's order, which stands for the one drawn on top.
  const auto drawnOnTop = [&](const Point& p) {
    SmartPtr<Sprite> top;
    List<SmartPtr<Sprite>> drawn = host->getSprites();
    for (int i = 0; i < drawn.size(); ++i)
      if (drawn[i]->hitTest(p)) top = drawn[i];
    return top;
  };
  const auto dragTo = [&](int fx, int fy, int tx, int ty) {
    ASSERT_TRUE(press(fx, fy));
    platform->advanceTicks(300);
    move(tx, ty);
    release(tx, ty);
  };
  for (bool toTop : {false, true}) {
    const int y = toTop ? 450 : 250;  // clear of the fixture's pieces
    // Removes the earlier pieces so that the search can only find those of this round.
    dragger->removeAllDraggables();
    dragger->setMoveToTopOnEnd(toTop);
    a = piece(100, y);
    b = piece(300, y);
    SmartPtr<SpriteContainer> c = piece(500, y);
    // Grabbed 10 pixels in, a lands at (295, y - 5), so the point (312, y + 12) falls on both a
    // and b.
    dragTo(110, y + 10, 305, y + 5);  // a over b
    const Point p(312, static_cast<float>(y + 12));
    ASSERT_EQ(drawnOnTop(p), dragger->findDraggable(p)->getSprites()[0]) << toTop;
    // Without the move to top, b stays above a as the later addition; with it, the dropped a wins.
    EXPECT_EQ(toTop ? a.get() : b.get(), dragger->findDraggable(p).get()) << toTop;
    dragTo(510, y + 10, 308, y + 8);  // c over both
    EXPECT_EQ(drawnOnTop(p), dragger->findDraggable(p)->getSprites()[0]) << toTop;
    EXPECT_EQ(c.get(), dragger->findDraggable(p).get()) << toTop;
  }
}

TEST_F(PieceDraggerTest, PreconditionsOfStartAndEnd) {
  // Calling startDrag on an idle dragger fails, because it expects the dragging state to be set
  // already; endDrag needs a held piece.
  EXPECT_EQ("AssertFailException: Assertion failed : isDragging()", failure([&] { dragger->startDrag(a, Point(0, 0)); }));
  EXPECT_EQ("AssertFailException: Assertion failed : notNULL(m_pDragging)", failure([&] { dragger->endDrag(); }));
  EXPECT_EQ(b.get(), dragger->getDraggableParent(b.get()));
  EXPECT_EQ(nullptr, dragger->getDraggableParent(nullptr));
}

}  // namespace
