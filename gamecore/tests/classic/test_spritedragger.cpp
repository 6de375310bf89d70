// The drag layer: styles, picks, drops, the drag area, the lost button,
// fly-back, layer order and linked groups, driven through the platform's
// mouse on a puzzle that hands its mouse to its dragger.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using classicbench::ClassicTestPuzzle;
using Qel::SmartPtr;

// Fixture for the drag tests. setUpPieces starts a puzzle and fills p, dragger and pieces; the
// tests then send mouse events and read the result through heardDrags and pos. A piece is named by
// its index in pieces, which is the order it was added in, so the places and layers passed in must
// have the same length.
class SpriteDraggerTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    // A 40x40 piece whose right half is transparent.
    shape("piece", 40, 40, Color(200, 0, 0, 255), Rect(0, 0, 20, 40));
  }
  // A puzzle with the style and pieces at the places, on the layers.
  ClassicTestPuzzle* setUpPieces(const char* style, const std::vector<Point>& places, const std::vector<int>& layers,
                                 bool flyBack = false) {
    // The style reaches the dragger as a script line, so the words in it are the ones a DragStyle
    // line takes.
    p = start<ClassicTestPuzzle>(ClassicTestPuzzle::TYPE_NAME, std::string("DragStyle ") + style + "\n");
    dragger = p->getSpriteDragger();
    for (size_t i = 0; i < places.size(); ++i) {
      // A position is the picture's top left corner: a piece at (100, 100) covers x 100 to 140, of
      // which x 100 to 120 is opaque and can be hit.
      SmartPtr<Sprite> s(new Sprite("piece", places[i], layers[i]));
      p->addSprite(s);
      // 10000 is the layer the sprite is lifted to while it is held; its own layer, layers[i],
      // comes back when it lands.
      SmartPtr<Draggable> d(new Draggable(s, 10000, flyBack));
      dragger->addDraggable(d);
      // The list only grows here. A test that sets up more than once must clear it first, or index
      // 0 would still name a piece of the puzzle before.
      pieces.push_back(d);
    }
    return p;
  }
  // The drag callbacks so far as "id:piece" (piece index, s for a sprite).
  std::string heardDrags() {
    std::string out;
    for (const auto& d : p->drags) {
      std::string who = "?";
      for (size_t i = 0; i < pieces.size(); ++i) {
        // The callback data is a pointer cast to an integer. The drag callbacks 2000 to 2002 carry
        // the Draggable, the flight callbacks 2003 and 2004 its Sprite, so both are compared; data
        // that matches neither stays "?".
        if (d.second == reinterpret_cast<intptr_t>(pieces[i].get())) who = std::to_string(i);
        if (d.second == reinterpret_cast<intptr_t>(pieces[i]->getSprite().get())) who = "s" + std::to_string(i);
      }
      out += (out.empty() ? "" : " ") + std::to_string(d.first) + ":" + who;
    }
    // Emptying the log makes each call report only what came since the last one, so expectations
    // in a test do not pile up.
    p->drags.clear();
    return out;
  }
  std::string pos(int i) {
    Point q = pieces[i]->getPosition();
    return std::to_string(static_cast<int>(q.x)) + "," + std::to_string(static_cast<int>(q.y));
  }

  ClassicTestPuzzle* p = nullptr;
  SpriteDragger* dragger = nullptr;
  std::vector<SmartPtr<Draggable>> pieces;
};

TEST_F(SpriteDraggerTest, QuickClickPicksAndTheNextClickDrops) {
  setUpPieces("dragdrop pickdrop", {Point(100, 100)}, {5});
  // The grip is 10 pixels in from the piece's corner on both axes and is kept while it follows the
  // mouse: a move to (150, 130) puts the piece at (140, 120).
  click(110, 110);
  EXPECT_EQ(dragger->getState(), SpriteDragger::STATE_PICKED);
  EXPECT_EQ(heardDrags(), "2000:0");
  EXPECT_EQ(pieces[0]->getSprite()->getLayer(), 10000);
  move(150, 130);  // no button: the piece follows
  EXPECT_EQ(pos(0), "140,120");
  EXPECT_EQ(heardDrags(), "2001:0");
  click(150, 130);
  EXPECT_EQ(dragger->getState(), SpriteDragger::STATE_IDLE);
  EXPECT_EQ(heardDrags(), "2002:0");
  EXPECT_EQ(pos(0), "140,120");
  EXPECT_EQ(pieces[0]->getSprite()->getLayer(), 5);
}

TEST_F(SpriteDraggerTest, ReleaseEndsOrPicksByDistanceAndTime) {
  // With both styles on, a release either drops the piece or leaves it picked. A move of 6 pixels
  // or a hold of 300 ms counts as a drag and drops it, while 5 pixels at once still counts as a
  // click. With one style alone, distance and time do not matter in the rows given here.
  const struct {
    const char* style;
    int dx;
    int holdMs;
    int state;
    const char* drags;
  } cases[] = {
      {"dragdrop pickdrop", 6, 0, SpriteDragger::STATE_IDLE, "2000:0 2001:0 2002:0"},
      {"dragdrop pickdrop", 5, 0, SpriteDragger::STATE_PICKED, "2000:0 2001:0"},
      {"dragdrop pickdrop", 0, 300, SpriteDragger::STATE_IDLE, "2000:0 2002:0"},
      {"dragdrop", 0, 0, SpriteDragger::STATE_IDLE, "2000:0 2002:0"},
      {"pickdrop", 0, 0, SpriteDragger::STATE_PICKED, "2000:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " dx " + std::to_string(c.dx) + " hold " + std::to_string(c.holdMs));
    // setUpPieces appends, so without this pos(0) and heardDrags would look at the first case's
    // piece.
    pieces.clear();
    setUpPieces(c.style, {Point(100, 100)}, {5});
    press(110, 110);
    // With dx 0 no move is sent, which is why those rows expect no 2001.
    if (c.dx) move(110 + c.dx, 110);
    wait(c.holdMs);
    release(110 + c.dx, 110);
    EXPECT_EQ(dragger->getState(), c.state);
    EXPECT_EQ(heardDrags(), c.drags);
    EXPECT_EQ(pos(0), std::to_string(100 + c.dx) + ",100");
  }
}

TEST_F(SpriteDraggerTest, PickDropNeedsPressAndReleaseOnTheSamePiece) {
  setUpPieces("pickdrop", {Point(100, 100), Point(300, 100)}, {5, 6});
  press(110, 110);
  // x 310 is in the opaque half of the second piece, so the release does hit something, just not
  // the piece that was pressed. In this style the start callback waits for the release, so nothing
  // is heard at all.
  release(310, 110);
  EXPECT_EQ(dragger->getState(), SpriteDragger::STATE_IDLE);
  EXPECT_EQ(heardDrags(), "");
  // Transparent pixels are not the piece.
  press(130, 110);
  // x 130 is 30 pixels into the piece at x 100, past its 20 opaque columns.
  release(130, 110);
  EXPECT_EQ(heardDrags(), "");
}

TEST_F(SpriteDraggerTest, TheTopmostPieceIsTakenAndADropBringsItToFront) {
  // Both pieces cover (110, 110), 10 pixels into the first and 5 into the second, so the layer
  // decides: 7 beats 5.
  setUpPieces("dragdrop", {Point(100, 100), Point(105, 100)}, {5, 7});
  drag(110, 110, 200, 200);
  // Only the first entry, six characters long, is compared; the moves that drag sends on the way
  // are of no interest here.
  EXPECT_EQ(heardDrags().substr(0, 6), "2000:1");
  EXPECT_EQ(pieces[0]->getLayer(), 5);
  EXPECT_EQ(pieces[1]->getLayer(), 7);
  // The second piece has gone by (90, 90) to (195, 190), so (105, 105) now hits the first piece
  // alone.
  drag(105, 105, 300, 300);
  EXPECT_EQ(heardDrags().substr(0, 6), "2000:0");
  // Coming to the front deals out the layers already in use again: the dropped piece gets 7 and
  // the other one 5, with no new number made up.
  EXPECT_EQ(pieces[0]->getLayer(), 7);
  EXPECT_EQ(pieces[1]->getLayer(), 5);
  EXPECT_EQ(pieces[0]->getSprite()->getLayer(), 7);
  // The reverse move, which again swaps 5 and 7 between the two.
  dragger->sendToBack(pieces[0]);
  EXPECT_EQ(pieces[0]->getLayer(), 5);
  EXPECT_EQ(pieces[1]->getLayer(), 7);
}

// A puzzle may restack a piece's picture itself (the jigsaw lays a set
// joined by a turn under the loose pieces): a press takes what is drawn on
// top, a loose piece or a set.
TEST_F(SpriteDraggerTest, APressTakesThePieceDrawnOnTop) {
  setUpPieces("dragdrop", {Point(100, 100), Point(105, 100), Point(300, 100)}, {5, 7, 9});
  Qel::List<SmartPtr<Draggable>> members;
  members.add(pieces[2]);
  SmartPtr<LinkedDraggable> set(new LinkedDraggable(members));
  // The third piece leaves the dragger as a single and comes back as the only member of a set, so
  // a press there can find it just through the set.
  dragger->removeDraggable(pieces[2]);
  dragger->addDraggable(set);
  // An independent answer to compare the dragger with: the puzzle's sprites are walked in list
  // order and the last hit wins, which takes the list to run from bottom to top.
  const auto drawnOnTop = [&](const Point& at) {
    SmartPtr<Sprite> top;
    Qel::List<SmartPtr<Sprite>> drawn = p->getSprites();
    for (int i = 0; i < drawn.size(); ++i)
      if (drawn[i]->hitTest(at)) top = drawn[i];
    return top;
  };
  // The sprite's layer is changed behind the dragger's back, from 7 to 3 and so below the first
  // piece's 5. A lookup that went by the dragger's own order would still find the second piece.
  pieces[1]->getSprite()->setLayer(3);
  EXPECT_EQ(pieces[0].get(), dragger->findDraggableAt(Point(110, 110)).get());
  EXPECT_EQ(drawnOnTop(Point(110, 110)), pieces[0]->getSprite());
  // The set's picture put under a loose piece dealt over it.
  pieces[0]->getSprite()->setPosition(Point(295, 100));
  // Point (305, 110) is 10 pixels into the loose piece now at x 295 and 5 into the set's at x 300.
  // Both are opaque there, and layer 5 lies over layer 2.
  pieces[2]->getSprite()->setLayer(2);
  EXPECT_EQ(drawnOnTop(Point(305, 110)), pieces[0]->getSprite());
  EXPECT_EQ(pieces[0].get(), dragger->findDraggableAt(Point(305, 110)).get());
}

TEST_F(SpriteDraggerTest, TheDragAreaHoldsThePieceOrEndsTheDrag) {
  for (bool dropOutside : {false, true}) {
    SCOPED_TRACE(dropOutside);
    pieces.clear();
    setUpPieces("dragdrop", {Point(100, 100)}, {5});
    // The corners are left, top, right, bottom, so the right edge is x 200. At x 120 the piece
    // ends at 160 and fits; at x 180 it would end at 220.
    dragger->setDragArea(Rect(50, 50, 200, 200));
    dragger->setDropOutsideArea(dropOutside);
    press(110, 110);
    move(130, 110);
    move(190, 110);  // the piece would reach x 220
    // The move that would leave the area is refused whole: the piece stays at x 120 and does not
    // slide on to the edge at x 160.
    EXPECT_EQ(pos(0), "120,100");
    if (dropOutside) {
      // The refused move ends the drag with 2002 in place of a second 2001.
      EXPECT_EQ(heardDrags(), "2000:0 2001:0 2002:0");
      EXPECT_EQ(dragger->getState(), SpriteDragger::STATE_IDLE);
    } else {
      // A held piece still reports the refused move, so a 2001 does not prove that the piece went
      // anywhere.
      EXPECT_EQ(heardDrags(), "2000:0 2001:0 2001:0");
      EXPECT_EQ(dragger->getState(), SpriteDragger::STATE_DRAGGING);
    }
  }
}

TEST_F(SpriteDraggerTest, ALostReleaseEndsTheDragAtTheNextMove) {
  setUpPieces("dragdrop pickdrop", {Point(100, 100)}, {5});
  press(110, 110);
  wait(300);
  // The platform's button state changes without a release event, so the dragger can learn of it
  // only when the next move arrives. The 300 ms before rule out a pick.
  platform->setMouseButtonDown(1, false);
  move(150, 150);
  // The late drop sends 2002 and no 2001, though the piece has gone along to (140, 140).
  EXPECT_EQ(heardDrags(), "2000:0 2002:0");
  EXPECT_EQ(dragger->getState(), SpriteDragger::STATE_IDLE);
  EXPECT_EQ(pos(0), "140,140");
}

TEST_F(SpriteDraggerTest, ADroppedPieceFliesHomeAtItsSpeed) {
  setUpPieces("dragdrop", {Point(100, 100)}, {5}, true);
  press(110, 110);
  move(160, 110);
  move(210, 110);
  release(210, 110);
  // The flight starts right after the drop callback, and its own callback carries the sprite.
  EXPECT_EQ(heardDrags(), "2000:0 2001:0 2001:0 2002:0 2003:s0");
  EXPECT_TRUE(dragger->isFlyingBack());
  EXPECT_EQ(pieces[0]->getSprite()->getLayer(), 10000);
  // No press takes a piece during the flight.
  press(200, 110);
  // The click falls where the piece was let go, so a dragger that accepted presses in flight would
  // report a new drag.
  release(200, 110);
  EXPECT_EQ(heardDrags(), "");
  // 100 pixels at 500 per second: 0.2 s.
  wait(100);
  // Half of the 200 ms flight is over, so the piece is still on its way; the next 300 ms take it
  // past the end.
  EXPECT_TRUE(dragger->isFlyingBack());
  wait(200);
  EXPECT_EQ(heardDrags(), "2004:s0");
  EXPECT_EQ(dragger->getState(), SpriteDragger::STATE_IDLE);
  EXPECT_EQ(pos(0), "100,100");
  EXPECT_EQ(pieces[0]->getSprite()->getLayer(), 5);
}

TEST_F(SpriteDraggerTest, APieceTakenOverAtTheDropNeitherLandsNorFlies) {
  setUpPieces("dragdrop", {Point(100, 100)}, {5}, true);
  // The test puzzle now takes the piece over when it hears of the drop. After that the dragger
  // must leave it alone, even with fly-back on.
  p->takeDropped = true;
  drag(110, 110, 210, 110);
  EXPECT_EQ(heardDrags(), "2000:0 2001:0 2001:0 2001:0 2001:0 2002:0");
  EXPECT_FALSE(dragger->isFlyingBack());
  // Still on the drag layer: the landing that would restore layer 5 did not take place.
  EXPECT_EQ(pieces[0]->getSprite()->getLayer(), 10000);
}

TEST_F(SpriteDraggerTest, MisuseRaisesTheNamedErrors) {
  setUpPieces("dragdrop", {Point(100, 100)}, {5});
  // beginDrag expects the dragger to be in its dragging state already, endDrag needs a piece in
  // hand, and the start callback must bring the dragger as its data.
  EXPECT_EQ(uitest::failure([&] { dragger->beginDrag(pieces[0], Point(0, 0)); }),
            "AssertFailException: Assertion failed : isDragging()");
  EXPECT_EQ(uitest::failure([&] { dragger->endDrag(); }),
            "AssertFailException: Assertion failed : notNULL(m_pDraggable)");
  EXPECT_EQ(uitest::failure([&] { pieces[0]->onCallback(2000, 0); }),
            "FatalErrorException: CB_SD_DRAG_START needs pDragger as pData");
  // A piece that was never added has index -1 in the dragger's list of one, and that index is what
  // the error names.
  SmartPtr<Draggable> stranger(new Draggable());
  EXPECT_EQ(uitest::failure([&] { dragger->removeDraggable(stranger); }),
            "FatalErrorException: List index out of range : -1 (have 1)");
}

TEST_F(SpriteDraggerTest, ALinkedGroupMovesAsOneAndIsPushedBackInside) {
  setUpPieces("dragdrop", {Point(100, 100), Point(160, 100)}, {5, 8});
  Qel::List<SmartPtr<Draggable>> members;
  members.add(pieces[0]);
  members.add(pieces[1]);
  // The members must leave the dragger before the group goes in, or a press could find a single
  // piece instead of the group.
  dragger->removeAllDraggables();
  SmartPtr<LinkedDraggable> group(new LinkedDraggable(members));
  // Linking puts the members on one layer: the second piece goes from 8 to 5.
  EXPECT_EQ(pieces[1]->getLayer(), 5);
  dragger->addDraggable(group);
  dragger->setDragArea(Rect(0, 0, 300, 300));
  press(165, 110);
  // The group remembers which member was pressed; x 165 lies in the second piece, which starts at
  // x 160.
  EXPECT_EQ(group->getHitMember().get(), pieces[1].get());
  move(185, 130);
  EXPECT_EQ(pos(0), "120,120");
  EXPECT_EQ(pos(1), "180,120");
  move(285, 130);  // the second member would end at x 320
  // Unlike a single piece, a group is pushed back to the edge. The second member would cover x 280
  // to 320 in an area that ends at 300, so both members go back by 20 and keep their distance of
  // 60.
  EXPECT_EQ(pos(1), "260,120");
  EXPECT_EQ(pos(0), "200,120");
  // The bounds enclose both members, the gap between them included.
  EXPECT_EQ(group->getScreenBounds(), Rect(200, 120, 300, 160));
}

}  // namespace

namespace {

TEST_F(SpriteDraggerTest, ShuffledLayersKeepTheSetAndTheDraggedOnTop) {
  // The shuffle is random, so it is run five times. What must hold each time is that the layers
  // stay the same set of numbers, that the piece set as the current one gets the highest, and that
  // the sprites follow their draggables.
  setUpPieces("dragdrop", {Point(0, 0), Point(100, 0), Point(200, 0), Point(300, 0)}, {1, 2, 3, 4});
  for (int round = 0; round < 5; ++round) {
    dragger->setDraggable(pieces[round % 4], false);
    dragger->shuffleLayers();
    EXPECT_EQ(pieces[round % 4]->getLayer(), 4);
    std::vector<int> layers;
    for (const auto& d : pieces) layers.push_back(d->getLayer());
    // Sorted, the layers can be compared as a set: a lost or doubled number would show.
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, (std::vector<int>{1, 2, 3, 4}));
    for (const auto& d : pieces) EXPECT_EQ(d->getSprite()->getLayer(), d->getLayer());
  }
}

}  // namespace
