// Jigsaw started by its type name: a 200 x 200 picture at (100, 100) cut
// into four quarters, solved by drags, quarter turns, linked sets, build
// groups and from the strip; the rules' edge cases and the script keywords.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "classic/pz-jigsaw.h"
#include "puzzles/startclear.h"
#include "ui/label.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Piece k is quarter (kQx[k], kQy[k]) of the picture.
const int kQx[4] = {0, 100, 0, 100};
const int kQy[4] = {0, 0, 100, 100};
// Start places (piece centres, before the offset) that keep every canvas on
// the screen and no two pieces over each other.
const char* kStarts = "StartPosition 350 -50\nStartPosition 450 150\nStartPosition -50 450\nStartPosition 650 450\n";
const char* kFour = "ItemPiece p0\nItemPiece p1\nItemPiece p2\nItemPiece p3\n";

class JigsawTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (int k = 0; k < 4; ++k) {
      const std::string name = "p" + std::to_string(k);
      SmartPtr<Image> img = shape(name.c_str(), 200, 200, Color(60 * k + 40, 90, 160, 255),
                                  Rect(kQx[k], kQy[k], kQx[k] + 100, kQy[k] + 100));
      img->trim();
      solid(("inv" + std::to_string(k)).c_str(), 40, 40, Color(20, 200, 20, 255), true);
      solid(("p" + std::to_string(k) + "_h").c_str(), 200, 200, Color(250, 250, 0, 255), true);
    }
    solid("board", 200, 200, Color(30, 30, 30, 255));
    solid("endpic", 200, 200, Color(200, 200, 200, 255));
    solid("ov0", 200, 200, Color(255, 0, 0, 128), true);
    solid("ov1a", 200, 200, Color(0, 255, 0, 128), true);
    solid("ov1b", 200, 200, Color(0, 0, 255, 128), true);
    addFile("sel", "x");
    addFile("rot", "x");
  }
  PuzzleJigsaw* run(const std::string& script, bool fast = true) {
    jz = start<PuzzleJigsaw>("Jigsaw", "Offset 100 100\nSfxSnap ok\nSfxRelease no\n" + script, fast);
    return jz;
  }
  SmartPtr<ItemPiece> piece(int k) { return jz->getPiece(k); }
  // Where piece k's centre lies when the piece is at its place.
  static int homeX(int k) { return 150 + kQx[k]; }
  static int homeY(int k) { return 150 + kQy[k]; }
  int cx(int k) { return static_cast<int>(piece(k)->getSprite()->getPosition().x); }
  int cy(int k) { return static_cast<int>(piece(k)->getSprite()->getPosition().y); }
  // Drags piece k by its centre so that the centre ends at (x, y).
  void dragPiece(int k, int x, int y) { drag(cx(k), cy(k), x, y); }
  void dragHome(int k) { dragPiece(k, homeX(k), homeY(k)); }
  // Sounds by name since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const Sample* p : platform->audio->played) {
      std::string n = "?";
      for (const char* name : {"win", "ok", "no", "endsfx", "sel", "rot"})
        if (app->getSample(name).get() == p) n = name;
      out.push_back(n);
    }
    platform->audio->played.clear();
    return out;
  }
  static bool has(const std::vector<std::string>& v, const char* s) {
    for (const auto& x : v)
      if (x == s) return true;
    return false;
  }
  void wheel(int sdlButton, int x, int y) {
    platform->pushMouseButtonDown(sdlButton, x, y);
    frame(kFrameMs);
    platform->pushMouseButtonUp(sdlButton, x, y);
    frame(kFrameMs);
  }
  PuzzleJigsaw* jz = nullptr;
};

TEST_F(JigsawTest, PiecesAreBuiltAndLaidOutFromTheScript) {
  run(std::string(kStarts) + "SnapToBackground\n" + kFour);
  ASSERT_EQ(jz->getPieces().size(), 4);
  EXPECT_EQ(jz->getModeName(), Qel::String("Jigsaw"));
  EXPECT_EQ(std::string(jz->getScriptName().getChars()), "bench.txt");
  // The image's insertion point is the centre of its stored pixels.
  EXPECT_EQ(piece(1)->m_pImage->getInsPoint(), Point(150, 50));
  EXPECT_EQ(piece(1)->getSprite()->getPosition(), Point(550, 250));
  EXPECT_EQ(PuzzleJigsaw::canvasOrigin(piece(1)), Point(400, 200));
  EXPECT_EQ(piece(2)->getSprite()->getLayer(), 1012);
  EXPECT_EQ(piece(2)->m_nPlacedLayer, 2);
  // The dim highlight tints every piece at the start.
  EXPECT_EQ(piece(0)->getSprite()->getTint(), Color(192, 192, 192, 255));
  EXPECT_TRUE(jz->hasSprite(piece(3)->getSprite()));
  EXPECT_TRUE(jz->getSpriteDragger()->hasDraggable(SmartPtr<Draggable>(piece(3).get())));
  EXPECT_FALSE(jz->isSolved());
}

TEST_F(JigsawTest, FourPiecesSolvedByDrags) {
  run(std::string(kStarts) + "SnapToBackground\n" + kFour, false);
  dragPiece(0, 300, 300);  // nowhere
  EXPECT_EQ(sounds(), std::vector<std::string>{"no"});
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_FREE);
  for (int k = 0; k < 4; ++k) {
    dragHome(k);
    EXPECT_EQ(piece(k)->m_nState, ItemPiece::STATE_PLACED) << k;
    EXPECT_EQ(piece(k)->getSprite()->getLayer(), 10 + k);
    EXPECT_EQ(PuzzleJigsaw::canvasOrigin(piece(k)), Point(100, 100));
    EXPECT_EQ(piece(k)->getSprite()->getTint(), Color(255, 255, 255, 255));
    EXPECT_FALSE(jz->getSpriteDragger()->hasDraggable(SmartPtr<Draggable>(piece(k).get())));
    EXPECT_TRUE(has(sounds(), "ok"));
  }
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_SOLVED);
  EXPECT_EQ(jz->getEndState(), 501);
  // Input is refused once solved.
  EXPECT_FALSE(jz->onMouseButtonUp(GameApp::BUTTON_LEFT, 150, 150));
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(JigsawTest, TwoPiecesLinkedThenPlacedAsASet) {
  // 0 and 1 link; 2 and 3 are placed alone.
  run(std::string(kStarts) + "SnapToBackground\n" +
      "ItemPiece p0\nCanSnap 1\nItemPiece p1\nCanSnap 0\nItemPiece p2\nItemPiece p3\n");
  // Piece 1 put beside piece 0, 3 pixels off.
  dragPiece(1, cx(0) + 100 + 3, cy(0));
  ASSERT_TRUE(piece(0)->m_pLink);
  EXPECT_EQ(piece(0)->m_pLink.get(), piece(1)->m_pLink.get());
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_LINKED);
  EXPECT_EQ(PuzzleJigsaw::canvasOrigin(piece(1)), PuzzleJigsaw::canvasOrigin(piece(0)));
  SpriteDragger* d = jz->getSpriteDragger();
  EXPECT_TRUE(d->hasDraggable(SmartPtr<Draggable>(piece(0)->m_pLink.get())));
  EXPECT_FALSE(d->hasDraggable(SmartPtr<Draggable>(piece(0).get())));
  EXPECT_TRUE(has(sounds(), "ok"));
  // The set moves as one: carried by piece 1 to its place.
  dragPiece(1, homeX(1) + 5, homeY(1) - 4);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(piece(k)->m_nState, ItemPiece::STATE_PLACED);
    EXPECT_EQ(piece(k)->getSprite()->getLayer(), 10);
    EXPECT_FALSE(piece(k)->m_pLink);
    EXPECT_EQ(PuzzleJigsaw::canvasOrigin(piece(k)), Point(100, 100));
  }
  EXPECT_TRUE(reported().empty());
  dragHome(2);
  dragHome(3);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(JigsawTest, RotatablePiecesSolvedWithRightClicksTheWheelAndTurnsIntoPlace) {
  run(std::string(kStarts) + "SnapToBackground\nRotatableJigsaw\nSfxRotate rot\n" + kFour);
  const float start[4] = {270, 90, 270, 90};
  for (int k = 0; k < 4; ++k) piece(k)->getSprite()->setRotation(start[k]);
  // Not at rotation 0: no placing.
  dragHome(0);
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_FREE);
  sounds();
  // A right click turns +90 about the clicked point: 360 at its place.
  rightClick(homeX(0) + 10, homeY(0) + 20);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_ROTATING);
  EXPECT_TRUE(has(sounds(), "rot"));
  // During the turn the board refuses the mouse.
  EXPECT_FALSE(jz->onMouseButtonUp(GameApp::BUTTON_RIGHT, homeX(0), homeY(0)));
  wait(300);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_PLAYING);
  EXPECT_FALSE(jz->hasPendingRotation());
  // The insertion point is back and the turned piece was dropped in place.
  EXPECT_EQ(piece(0)->getSprite()->getImage()->getInsPoint(), Point(50, 50));
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_PLACED);
  // Wheel down turns -90, wheel up +90.
  wheel(5, cx(1), cy(1));
  wait(300);
  EXPECT_FLOAT_EQ(piece(1)->getSprite()->getRotation(), 0.0f);
  wheel(4, cx(2), cy(2));
  wait(300);
  EXPECT_FLOAT_EQ(piece(2)->getSprite()->getRotation(), 360.0f);
  rightClick(cx(3), cy(3));
  wait(300);
  rightClick(cx(3), cy(3));
  wait(300);
  rightClick(cx(3), cy(3));
  wait(300);
  EXPECT_FLOAT_EQ(piece(3)->getSprite()->getRotation(), 360.0f);
  EXPECT_EQ(piece(3)->getSprite()->getImage()->getInsPoint(), Point(150, 150));
  for (int k = 1; k < 4; ++k) dragHome(k);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(JigsawTest, DoubleClickTurnsTheCarriedPieceAndRightTurnsBack) {
  run(std::string(kStarts) + "SnapToBackground\nDoubleClickRotate\n" + kFour);
  EXPECT_TRUE(jz->isRotatable());
  for (int k = 0; k < 4; ++k) piece(k)->getSprite()->setRotation(0);
  piece(0)->getSprite()->setRotation(270);
  // With the double click a right click turns -90.
  rightClick(cx(1), cy(1));
  wait(300);
  EXPECT_FLOAT_EQ(piece(1)->getSprite()->getRotation(), -90.0f);
  // Two quick clicks: the first picks the piece up, the second drops it and
  // turns it.
  wait(400);
  click(cx(0), cy(0));
  EXPECT_TRUE(jz->getSpriteDragger()->isDragging());
  click(cx(0), cy(0));
  EXPECT_FALSE(jz->getSpriteDragger()->isDragging());
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_ROTATING);
  wait(300);
  EXPECT_FLOAT_EQ(piece(0)->getSprite()->getRotation(), 360.0f);
  // Releases 300 ms apart are no double click: an ordinary pick and drop.
  wait(400);
  press(cx(2), cy(2));
  release(cx(2), cy(2));
  EXPECT_TRUE(jz->getSpriteDragger()->isDragging());
  wait(300);
  platform->pushMouseButtonUp(1, cx(2), cy(2));
  frame(kFrameMs);
  EXPECT_FALSE(jz->getSpriteDragger()->isDragging());
  EXPECT_NE(jz->getPhase(), PuzzleJigsaw::PHASE_ROTATING);
  EXPECT_FLOAT_EQ(piece(2)->getSprite()->getRotation(), 0.0f);
}

TEST_F(JigsawTest, TurnsThatWouldLeaveTheBackgroundOrHitNoFreePieceDoNotStart) {
  // A bar of 200 x 40 at the top of the board: turned upright it would
  // stick out of the board.
  shape("bar", 200, 200, Color(200, 0, 0, 255), Rect(0, 0, 200, 40))->trim();
  run("Background board\nRotatableJigsaw\nSfxRotate rot\nItemPiece bar\nStartPosition 100 20\n"
      "ItemPiece p3\nStartPosition 150 150\n");
  piece(0)->getSprite()->setRotation(0);
  piece(1)->getSprite()->setRotation(0);
  sounds();
  rightClick(200, 120);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_PLAYING);
  EXPECT_FALSE(has(sounds(), "rot"));
  EXPECT_FALSE(jz->hasPendingRotation());
  EXPECT_FLOAT_EQ(piece(0)->getSprite()->getRotation(), 0.0f);
  // Nothing under the point.
  rightClick(700, 500);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_PLAYING);
  // A placed piece is not turned; a free one is.
  piece(1)->setState(ItemPiece::STATE_PLACED);
  rightClick(250, 250);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_PLAYING);
  piece(1)->setState(ItemPiece::STATE_FREE);
  rightClick(250, 250);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_ROTATING);
  EXPECT_TRUE(has(sounds(), "rot"));
}

// A turn goes about the clicked point, so a click near a corner of a piece
// by the screen's edge would carry it off the screen, where no pointer can
// reach it: such a turn does not start; the same turn about the middle does.
TEST_F(JigsawTest, ATurnAboutTheClickedPointKeepsThePieceOnTheScreen) {
  run("RotatableJigsaw\nSnapToBackground\nItemPiece p0\nStartPosition -40 200\n");
  const Rect screen(0, 0, app->getScreenWidth(), app->getScreenHeight());
  const int corners[4][2] = {{15, 255}, {105, 255}, {15, 345}, {105, 345}};
  int refused = 0;
  for (const auto& at : corners) {
    SmartPtr<Sprite> s = piece(0)->getSprite();
    s->setRotation(0);
    s->setPosition(Point(60, 300));
    rightClick(at[0], at[1]);
    if (jz->getPhase() == PuzzleJigsaw::PHASE_PLAYING) {
      ++refused;
      // As it was: picture, pivot and angle.
      EXPECT_EQ(s->getPosition(), Point(60, 300));
      EXPECT_EQ(s->getImage()->getInsPoint(), Point(50, 50));
      EXPECT_FLOAT_EQ(s->getRotation(), 0.0f);
    }
    wait(300);
    EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_PLAYING);
    const Rect content = s->getContentBounds();
    EXPECT_EQ(content.intersect(screen), content) << at[0] << "," << at[1];
  }
  // Whichever way a positive turn goes, one corner's turn leads off the left.
  EXPECT_EQ(refused, 1);
  piece(0)->getSprite()->setRotation(0);
  piece(0)->getSprite()->setPosition(Point(60, 300));
  rightClick(60, 300);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_ROTATING);
  wait(300);
  EXPECT_EQ(piece(0)->getSprite()->getPosition(), Point(60, 300));
}

// Scattered loose pieces start apart; a turn of one, about its middle,
// leaves it where it lies and moves no other piece.
TEST_F(JigsawTest, ATurnMovesNoOtherPiece) {
  run("RotatableJigsaw\nSnapToBackground\nStartArea -100 220 800 560\n" + std::string(kFour));
  const auto drawn = [&](int k) { return piece(k)->getSprite()->getDrawnBounds(); };
  for (int k = 0; k < 4; ++k)
    for (int o = 0; o < k; ++o) ASSERT_FALSE(drawn(k).intersects(drawn(o))) << k << " " << o;
  for (int k = 0; k < 4; ++k) {
    Rect before[4];
    for (int i = 0; i < 4; ++i) before[i] = drawn(i);
    const Point middle = before[k].getCenter();
    const float angle = piece(k)->getSprite()->getRotation();
    rightClick(static_cast<int>(middle.x), static_cast<int>(middle.y));
    wait(300);
    EXPECT_FLOAT_EQ(angle + 90.0f, piece(k)->getSprite()->getRotation()) << k;
    // The turned piece turns about its middle, which may lie between two
    // pixels: each edge of its drawn square may round one pixel either way.
    for (int i = 0; i < 4; ++i) {
      const Rect now = drawn(i);
      const int slack = i == k ? 1 : 0;
      const int edges[4][2] = {{before[i].getLeft(), now.getLeft()},
                               {before[i].getTop(), now.getTop()},
                               {before[i].getRight(), now.getRight()},
                               {before[i].getBottom(), now.getBottom()}};
      for (const auto& e : edges) EXPECT_LE(std::abs(e[0] - e[1]), slack) << "turned " << k << ", piece " << i;
    }
  }
}

TEST_F(JigsawTest, TheRecordIsReleasedWhenTheModeEndsDuringATurn) {
  run(std::string(kStarts) + "RotatableJigsaw\n" + kFour);
  piece(0)->getSprite()->setRotation(0);
  rightClick(cx(0), cy(0));
  EXPECT_TRUE(jz->hasPendingRotation());
  // The bench ends the mode with the turn running; the sanitizer build
  // checks the record does not leak.
}

TEST_F(JigsawTest, SequentialBuildPlacesNextToPlacedPiecesOnly) {
  run(std::string(kStarts) +
      "SequentialBuild\nItemPiece p0\nSnapToBackground\nItemPiece p1\nCanSnap 0\nCanSnap 2\nItemPiece p2\n"
      "CanSnap 1\nItemPiece p3\n");
  // 1 beside the free piece 2: nothing.
  dragPiece(1, cx(2) + 100, cy(2) - 100);
  EXPECT_EQ(piece(1)->m_nState, ItemPiece::STATE_FREE);
  EXPECT_FALSE(piece(1)->m_pLink);
  dragHome(0);
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_PLACED);
  // Within the radius of the placed piece 0: placed on the picture.
  dragPiece(1, homeX(1) + 20, homeY(1) + 10);
  EXPECT_EQ(piece(1)->m_nState, ItemPiece::STATE_PLACED);
  EXPECT_EQ(PuzzleJigsaw::canvasOrigin(piece(1)), Point(100, 100));
}

TEST_F(JigsawTest, BuildGroupsCompleteInOrderWithTheirOverlays) {
  run(std::string(kStarts) +
      "SfxSetComplete endsfx\nSnapToBackground\nItemPiece p0\nItemPieceGroup 0\nItemPiece p1\nItemPieceGroup 0\n"
      "ItemPiece p2\nItemPieceGroup 1\nItemPiece p3\nItemPieceGroup 1\n"
      "GroupOverlay 0 ov0\nGroupOverlay 1 ov1a ov1b\n",
      false);
  JigsawGroupOverlay* o0 = jz->getGroupOverlay(0);
  JigsawGroupOverlay* o1 = jz->getGroupOverlay(1);
  ASSERT_TRUE(o0 && o1);
  EXPECT_TRUE(o0->pSprite->isVisible());
  EXPECT_EQ(o0->pSprite->getControllerCount(), 0);
  EXPECT_FALSE(o1->pSprite->isVisible());
  EXPECT_EQ(o0->pSprite->getLayer(), 2009);
  EXPECT_EQ(o1->pSecondSprite->getLayer(), 2008);
  // Group 1 lies two groups ahead: refused even with both pieces home.
  dragHome(3);
  dragHome(2);
  EXPECT_EQ(piece(2)->m_nState, ItemPiece::STATE_FREE);
  EXPECT_EQ(piece(3)->m_nState, ItemPiece::STATE_FREE);
  EXPECT_EQ(jz->highestCompletedGroup(), -1);
  // Group 0 waits for its second piece, then both are placed together.
  dragHome(0);
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_FREE);
  sounds();
  dragHome(1);
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_PLACED);
  EXPECT_EQ(piece(1)->m_nState, ItemPiece::STATE_PLACED);
  EXPECT_EQ(jz->highestCompletedGroup(), 0);
  EXPECT_TRUE(has(sounds(), "endsfx"));
  EXPECT_FALSE(o0->pSprite->isVisible());
  EXPECT_TRUE(o1->pSprite->isVisible());
  EXPECT_TRUE(o1->pSecondSprite->isVisible());
  // A shown overlay keeps its one pulse over further releases.
  click(700, 100);
  click(700, 100);
  EXPECT_EQ(o1->pSprite->getControllerCount(), 1);
  EXPECT_EQ(o1->pSecondSprite->getControllerCount(), 1);
  // Group 1 is ready once piece 3 is back home: both are placed.
  dragPiece(3, 600, 450);
  EXPECT_EQ(piece(2)->m_nState, ItemPiece::STATE_FREE);
  dragHome(3);
  EXPECT_EQ(piece(2)->m_nState, ItemPiece::STATE_PLACED);
  EXPECT_FALSE(o1->pSprite->isVisible());
  EXPECT_EQ(jz->getEndState(), 501);
}

TEST_F(JigsawTest, AStripScrolledByItsButtonsGivesPieces) {
  run("Inventory 2 100 400 300 480\nPrevButton 0 400 System::DefaultButton\nNextButton 150 400 System::DefaultButton Next\nSnapToBackground\n"
      "ItemPiece p0\nItemPieceInv INV0\nItemPiece p1\nItemPieceInv inv1\nItemPiece p2\nItemPieceInv inv2\n"
      "ItemPiece p3\nItemPieceInv inv3\n",
      false);
  Inventory* strip = jz->getInventory();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(jz->getNextButton());
  EXPECT_EQ(jz->getNextButton()->getLayer(), 10070);
  EXPECT_EQ(std::string(jz->getNextButton()->getText().getChars()), "next");
  EXPECT_EQ(strip->getItems().size(), 4);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(piece(k)->getSprite()->getImage().get(), piece(k)->m_pInventoryImage.get()) << k;
  jz->onCallback(PuzzleJigsaw::ID_NEXT, 0);
  EXPECT_EQ(strip->getFirstVisible(), 1);
  jz->onCallback(PuzzleJigsaw::ID_NEXT, 0);
  jz->onCallback(PuzzleJigsaw::ID_NEXT, 0);
  EXPECT_EQ(strip->getFirstVisible(), 2);
  jz->onCallback(PuzzleJigsaw::ID_PREVIOUS, 0);
  EXPECT_EQ(strip->getFirstVisible(), 1);
  // Take every piece from the first visible slot until the strip is empty.
  for (int n = 0; n < 4; ++n) {
    const int first = strip->getFirstVisible();
    ASSERT_LT(first, strip->getItems().size());
    SmartPtr<ItemPiece> p(dynamic_cast<ItemPiece*>(strip->getItems()[first].get()));
    const int k = jz->getPieces().indexOf(p);
    const int sx = cx(k), sy = cy(k);
    press(sx, sy);
    // Picked from the strip: the piece shows its own image.
    EXPECT_EQ(p->getSprite()->getImage().get(), p->m_pImage.get());
    for (int i = 1; i <= 4; ++i) move(sx + (homeX(k) - sx) * i / 4, sy + (homeY(k) - sy) * i / 4);
    release(homeX(k), homeY(k));
    EXPECT_EQ(p->m_nState, ItemPiece::STATE_PLACED) << k;
    EXPECT_FALSE(strip->getItems().containsValue(SmartPtr<Draggable>(p.get())));
  }
  EXPECT_EQ(jz->getEndState(), 501);
}

TEST_F(JigsawTest, AStripPieceDroppedAwayFromItsPlaceGoesBackToItsSlot) {
  run("Inventory 2 100 400 300 480\nSnapToBackground\nItemPiece p0\nItemPieceInv inv0\nItemPiece p1\nItemPieceInv inv1\n",
      false);
  Inventory* strip = jz->getInventory();
  ASSERT_NE(strip, nullptr);
  SmartPtr<ItemPiece> p(dynamic_cast<ItemPiece*>(strip->getItems()[0].get()));
  const int k = jz->getPieces().indexOf(p);
  const int sx = cx(k), sy = cy(k);
  // Into the picture, on the other quarter's place, held off its middle.
  const int other = 1 - k;
  drag(sx + 12, sy + 9, homeX(other) + 12, homeY(other) + 9);
  EXPECT_EQ(p->m_nState, ItemPiece::STATE_FREE);
  EXPECT_TRUE(strip->getItems().containsValue(SmartPtr<Draggable>(p.get())));
  EXPECT_EQ(p->getSprite()->getImage().get(), p->m_pInventoryImage.get());
  // It is seen going back: first still near where it was let go, then
  // gliding into its slot, where it stands exactly.
  EXPECT_LT(std::abs(cx(k) - homeX(other)) + std::abs(cy(k) - homeY(other)), 40);
  wait(static_cast<int>(PuzzleJigsaw::STRIP_RETURN_SECONDS * 1000) + 2 * kFrameMs);
  EXPECT_EQ(cx(k), sx);
  EXPECT_EQ(cy(k), sy);
  // It can still be taken from there and placed.
  drag(sx, sy, homeX(k), homeY(k));
  EXPECT_EQ(p->m_nState, ItemPiece::STATE_PLACED);
}

TEST_F(JigsawTest, AnEndImageDelaysTheWinByFourSeconds) {
  run(std::string(kStarts) + "SnapToBackground\nEndimage endpic\n" + kFour);
  SmartPtr<Sprite> end = jz->getEndImage();
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->isVisible());
  EXPECT_EQ(end->getLayer(), 2011);
  for (int k = 0; k < 4; ++k) dragHome(k);
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_END_IMAGE);
  EXPECT_TRUE(end->isVisible());
  EXPECT_EQ(end->getPosition(), Point(100, 100));
  EXPECT_FALSE(jz->onMouseButtonDown(GameApp::BUTTON_LEFT, 150, 150));
  wait(3900);
  EXPECT_TRUE(reported().empty());
  EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_END_IMAGE);
  wait(200);
  // TimeToEnd 0: the win finished the mode at once.
  EXPECT_EQ(reported(), std::vector<int>{501});
}

// A piece not upright let go square on its place does not snap and is
// left a little aside, so it does not look placed; turned upright there,
// it snaps in.
TEST_F(JigsawTest, APieceNotUprightLetGoOnItsPlaceIsLeftAsideUntilTurned) {
  run(std::string(kStarts) + "SnapToBackground\nRotatableJigsaw\n" + kFour);
  for (int k = 0; k < 4; ++k) piece(k)->getSprite()->setRotation(k == 0 ? 270.0f : 0.0f);
  dragHome(0);
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_FREE);
  const Point aside = PuzzleJigsaw::canvasOrigin(piece(0)) - Point(100, 100);
  EXPECT_GE(aside.x, 10.0f);
  EXPECT_GE(aside.y, 10.0f);
  EXPECT_LT(aside.length(), jz->getGoalRadius());
  rightClick(cx(0), cy(0));
  wait(300);
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_PLACED);
}

TEST_F(JigsawTest, TheGoalRadiusAndTheRotationTest) {
  run("SnapToBackground\nItemPiece p0\n");
  const struct {
    float dx;
    float rotation;
    bool snaps;
  } cases[] = {{39.9f, 0, true}, {40.0f, 0, false}, {0, 360, true}, {39.9f, 90, false}, {0, -360, true},
               {0, 270, false}, {0, -90, false},  {0, 359.9f, false}, {0, 360.5f, true}};
  for (const auto& c : cases) {
    piece(0)->getSprite()->setPosition(Point(150.0f + c.dx, 150.0f));
    piece(0)->getSprite()->setRotation(c.rotation);
    EXPECT_EQ(jz->canSnapToBackground(piece(0)), c.snaps) << c.dx << " " << c.rotation;
  }
}

TEST_F(JigsawTest, CanSnapCountsInOneDirection) {
  run("ItemPiece p0\nCanSnap 1\nItemPiece p1\nItemPiece p2\n");
  for (int k = 0; k < 3; ++k) piece(k)->getSprite()->setPosition(Point(300, 300) + piece(k)->m_pImage->getInsPoint());
  EXPECT_TRUE(jz->canLink(piece(0), piece(1)));
  EXPECT_FALSE(jz->canLink(piece(1), piece(0)));
  EXPECT_FALSE(jz->canLink(piece(0), piece(2)));
  EXPECT_FALSE(jz->canLink(piece(0), piece(0)));
  piece(1)->getSprite()->moveBy(Point(40, 0));
  EXPECT_FALSE(jz->canLink(piece(0), piece(1)));
  // A real piece without SnapToBackground and CanSnap lines lets it be
  // solved wherever it lies; 0 is not linked with 1 yet.
  EXPECT_FALSE(jz->isSolved());
  piece(1)->getSprite()->moveBy(Point(-40, 0));
  Qel::List<int> one;
  one.add(0);
  EXPECT_TRUE(jz->linkPieces(one, false));
  EXPECT_TRUE(jz->isSolved());
  EXPECT_TRUE(jz->isSetComplete(piece(0)));
  EXPECT_FALSE(jz->isSetComplete(piece(2)));
}

TEST_F(JigsawTest, HighestCompletedGroupTakesTheHighestCompleteOne) {
  run("ItemPiece p0\nItemPieceGroup 0\nItemPiece p1\nItemPieceGroup 1\nItemPiece p2\nItemPieceGroup 2\n"
      "ItemPiece p3\n");
  EXPECT_EQ(jz->highestCompletedGroup(), -1);
  piece(0)->setState(ItemPiece::STATE_PLACED);
  piece(2)->setState(ItemPiece::STATE_PLACED);
  EXPECT_EQ(jz->highestCompletedGroup(), 2);
  EXPECT_TRUE(jz->isGroupReady(-1));
  EXPECT_EQ(jz->groupMemberIndices(piece(3)).size(), 1);
}

TEST_F(JigsawTest, KeywordsSetTheirFields) {
  run("itempiece p0\nFlyback true\nFlybackSpeed 90\nPieceArea Contents\nITEMPIECE p1 5\nSnapToBackground\n"
      "ItemPiece p2 5 2\nDummyPiece\nHighlightSnapped false\nGoalRadius 12.5\nRotationTime 0.5\n"
      "DoubleClickRotate 450\nStartArea 0 0 300 200\nOffset 10 20\nStartArea 0 0 300 200\nGroupSnapOnlyBackground\n"
      "SnapIndividualPieces\nHighlight False\nStartPosition 1 2\nStartPosition 3 4\n"
      "StartPosition 5 6\nPossibleStartPosition 7 8\n");
  EXPECT_EQ(piece(1)->getSprite()->getLayer(), 1015);
  EXPECT_EQ(piece(1)->m_nPlacedLayer, 5);
  EXPECT_EQ(piece(2)->m_nPlacedLayer, 2);
  EXPECT_FALSE(piece(0)->getFlyBack());
  EXPECT_TRUE(piece(1)->getFlyBack());
  EXPECT_EQ(piece(1)->getFlyBackSpeed(), 90);
  EXPECT_EQ(piece(0)->getSprite()->getHitTestMode(), 0);
  EXPECT_EQ(piece(1)->getSprite()->getHitTestMode(), 1);
  EXPECT_TRUE(piece(1)->m_bSnapToBackground);
  EXPECT_FALSE(piece(2)->m_bSnapToBackground);
  EXPECT_FALSE(piece(2)->m_bReal);
  EXPECT_FALSE(jz->getHighlightSnapped());
  EXPECT_FLOAT_EQ(jz->getGoalRadius(), 12.5f);
  EXPECT_FLOAT_EQ(jz->getRotationTime(), 0.5f);
  EXPECT_TRUE(jz->isDoubleClickRotate());
  EXPECT_EQ(jz->getDoubleClickTime(), 450);
  // Moved by the offset in force when the line was read.
  EXPECT_EQ(jz->getStartArea(), Rect(10, 20, 310, 220));
  EXPECT_TRUE(jz->getGroupSnapOnlyBackground());
  EXPECT_TRUE(jz->getSnapIndividualPieces());
  EXPECT_EQ(jz->getHighlightMode(), 2);
  EXPECT_NE(readLog().find("PuzzleJigsaw : please change 'Highlight True' to 'HighlightMode Custom' in script"),
            std::string::npos);
  // Possible places win: every piece on the one possible place.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(piece(k)->getSprite()->getPosition(), Point(17, 28)) << k;

  run("SnapToBackground\nItemPiece p0\nItemPiece p1\nNoHighlight\nHighlightSnapped\nDoubleClickRotate\n"
      "RandomStartZOrder\n");
  EXPECT_TRUE(jz->getRandomStartZOrder());
  EXPECT_TRUE(piece(0)->m_bSnapToBackground && piece(1)->m_bSnapToBackground);
  EXPECT_EQ(jz->getHighlightMode(), 0);
  EXPECT_TRUE(jz->getHighlightSnapped());
  EXPECT_EQ(jz->getDoubleClickTime(), 300);
  EXPECT_NE(readLog().find("PuzzleJigsaw : please change 'NoHighlight' to 'HighlightMode Off' in script"),
            std::string::npos);
  EXPECT_EQ(piece(0)->getSprite()->getTint(), Color(255, 255, 255, 255));
}

TEST_F(JigsawTest, StartPlacesAreUsedInOrderThenTheRestIsScattered) {
  run("StartArea 400 300 600 480\nStartPosition 0 0\nStartPosition 10 10\n" + std::string(kFour));
  EXPECT_EQ(piece(0)->getSprite()->getPosition(), Point(100, 100));
  EXPECT_EQ(piece(1)->getSprite()->getPosition(), Point(110, 110));
  const Rect area = jz->getStartArea();
  // What the pieces show lies in the area.
  for (int k = 2; k < 4; ++k) {
    const Rect b = piece(k)->getSprite()->getDrawnBounds();
    EXPECT_GE(b.left, area.left) << k;
    EXPECT_GE(b.top, area.top) << k;
    EXPECT_LE(b.right, area.right) << k;
    EXPECT_LE(b.bottom, area.bottom) << k;
  }
}

// Scattered pieces start off the board (the picture's 200 x 200 at the
// offset, with the frame's margin round it), off the words shown (a rule
// across the start area), on the screen (the start area reaches past its
// right edge) and off each other, over many deals.
TEST_F(JigsawTest, ScatteredPiecesStartOffTheBoardTheWordsAndEachOtherOnTheScreen) {
  app->getStringTable().set("RULE", "Right-click a piece to turn it.");
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
  };
  const int m = PuzzleJigsaw::BOARD_MARGIN;
  const Rect board(100 - m, 100 - m, 300 + m, 300 + m);
  const Rect screen(0, 0, app->getScreenWidth(), app->getScreenHeight());
  for (int deal = 0; deal < 20; ++deal) {
    run("RotatableJigsaw\nStartArea -100 -100 1000 600\nAddLabel rule -100 350 5 1000 default 2\n" +
        std::string(kFour));
    Rect words;
    const Qel::List<SmartPtr<Sprite>> sprites = jz->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (dynamic_cast<Label*>(sprites[i].get())) words = startclear::wordsOf(sprites[i].get());
    ASSERT_FALSE(words.isEmpty());
    for (int k = 0; k < 4; ++k) {
      const Rect b = piece(k)->getSprite()->getDrawnBounds();
      EXPECT_FALSE(overlap(b, board)) << "deal " << deal << ", piece " << k;
      EXPECT_FALSE(overlap(b, words)) << "deal " << deal << ", piece " << k << " " << b.toString().getChars();
      EXPECT_EQ(b, b.intersect(screen)) << "deal " << deal << ", piece " << k;
      for (int j = 0; j < k; ++j)
        EXPECT_FALSE(overlap(b, piece(j)->getSprite()->getDrawnBounds())) << "deal " << deal << ", pieces " << j << k;
    }
  }
}

TEST_F(JigsawTest, CustomHighlightShowsTheHImage) {
  run("HighlightMode custom\nSnapToBackground\nItemPiece p0\nStartPosition 300 300\n", false);
  dragHome(0);
  EXPECT_EQ(piece(0)->getSprite()->getImage().get(), app->getImage("p0_h").get());
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_PLACED);
}

TEST_F(JigsawTest, AModeOnTopDropsTheCarriedPiece) {
  run(std::string(kStarts) + "SnapToBackground\n" + kFour);
  press(cx(0), cy(0));
  move(homeX(0) - 20, homeY(0));
  move(homeX(0), homeY(0));
  ASSERT_TRUE(jz->getSpriteDragger()->isDragging());
  jz->onLosingTop(nullptr);
  EXPECT_FALSE(jz->getSpriteDragger()->isDragging());
  EXPECT_EQ(piece(0)->m_nState, ItemPiece::STATE_PLACED);
}

TEST_F(JigsawTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"ItemPiece\n", "FatalErrorException: bench.txt:5: 'ItemPiece' needs 1 argument, has 0"},
      {"Inventory 2 0 0 10\n", "FatalErrorException: bench.txt:5: 'Inventory' needs 5 arguments, has 4"},
      {"StartArea 1 2 3\n", "FatalErrorException: bench.txt:5: 'StartArea' needs 4 arguments, has 3"},
      {"PrevButton 1 2\n", "FatalErrorException: bench.txt:5: 'PrevButton' needs 3 arguments, has 2"},
      {"CanSnap 1\n", "FatalErrorException: bench.txt:5: 'CanSnap' must come after an 'ItemPiece'"},
      {"DummyPiece\n", "FatalErrorException: bench.txt:5: 'DummyPiece' must come after an 'ItemPiece'"},
      {"ItemPieceGroup 1\n", "FatalErrorException: bench.txt:5: 'ItemPieceGroup' must come after an 'ItemPiece'"},
      {"ItemPieceInv inv0\n", "FatalErrorException: bench.txt:5: 'ItemPieceInv' must come after an 'ItemPiece'"},
      {"HighlightMode bright\n", "FatalErrorException: bench.txt:5: Unknown Highlight type 'bright'"},
      {"PieceArea Edge\n", "FatalErrorException: bench.txt:5: Unknown PieceArea type edge, expected Contents/Opaque/Image"},
      {"GroupOverlay 1 ov0\nGroupOverlay 1 ov1a\n", "FatalErrorException: bench.txt:6: GroupOverlay already set for group 1"},
      {"Flyback maybe\n", "FatalErrorException: bench.txt:5: Invalid boolean value 'maybe'"},
      {"Inventory 0 0 0 10 10\n", "FatalErrorException: bench.txt:5: Inventory needs at least one slot (have 0)"},
      {"Inventory 1 0 0 10 10\nInventory 2 0 0 10 10\n", "FatalErrorException: bench.txt:6: PuzzleJigsaw : a second Inventory line"},
      {"ValidAreaBackground\n",
       "FatalErrorException: bench.txt:5: PuzzleJigsaw : ValidAreaBackground needs a Background line before it"},
      {"ItemPiece p0\nStartPosition 0 0\nStartPosition 1 1\n", "FatalErrorException: List index out of range : 0 (have 0)"},
      {"ItemPiece p0\nCanSnap 3\n", "FatalErrorException: CanSnap 3 of ItemPiece 0 names no piece (have 1 pieces)"},
      {"ItemPiece nosuch\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(JigsawTest, TheRegistryKnowsTheType) {
  EXPECT_TRUE(SuspendableModeManager::hasFactory("jigsaw"));
  Qel::List<Qel::String> none;
  EXPECT_EQ(uitest::failure([&] { delete PuzzleJigsaw::create(none); }),
            "FatalErrorException: List index out of range : 0 (have 0)");
}

}  // namespace
