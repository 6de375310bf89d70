// Classic puzzles drawn by the OpenGL driver and read back: a dragged piece
// at the mouse and again at home after its flight, and a RemoveInOrder pile
// after its top object was taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classic/classicbench.h"
#include "classic/gl/glclassicbench.h"
#include "classic/pz-removeinorder.h"
#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"

namespace {

using classicbench::ClassicBench;
using classicbench::ClassicTestPuzzle;
using Qel::SmartPtr;

const Color kScene(200, 100, 40, 255);
const Color kPiece(250, 20, 20, 255);
const Color kUnder(20, 20, 250, 255);
const Color kTop(250, 250, 20, 255);

class GLClassicTest : public glclassic::GLClassicBench {};

TEST_F(GLClassicTest, ADraggedPieceIsDrawnAtTheMouseAndThenAtHome) {
  ClassicTestPuzzle* p = start<ClassicTestPuzzle>(ClassicTestPuzzle::TYPE_NAME, "DragStyle dragdrop\n");
  SmartPtr<Sprite> s(new Sprite(solid("piece", 40, 40, kPiece), 100, 100, 5));
  p->addSprite(s);
  p->getSpriteDragger()->addDraggable(new Draggable(s, 10000, true));
  render();
  EXPECT_EQ(count(120, 120, 15, kPiece), 31 * 31);

  press(110, 110);
  for (int i = 1; i <= 4; ++i) move(110 + 50 * i, 110 + 50 * i);
  render();
  // The grab point stays under the mouse: the piece spans 300..340.
  EXPECT_EQ(count(320, 320, 15, kPiece), 31 * 31);
  EXPECT_EQ(count(120, 120, 15, kPiece), 0);

  release(310, 310);
  wait(1000);
  render();
  EXPECT_EQ(count(120, 120, 15, kPiece), 31 * 31);
  EXPECT_EQ(count(320, 320, 15, kPiece), 0);
}

TEST_F(GLClassicTest, RemoveInOrderShowsWhatLiesBelowATakenObject) {
  solid("under", 100, 100, kUnder, true);
  shape("top", 100, 100, kTop, Rect(0, 0, 50, 100));
  PuzzleRemoveInOrder* p =
      start<PuzzleRemoveInOrder>("RemoveInOrder", "Offset 100 100\nOrderItem under 0\nPredecessor 1\nOrderItem top 2\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(125, 150, 10, kTop), 21 * 21);
  EXPECT_EQ(count(175, 150, 10, kUnder), 21 * 21);

  click(175, 150);  // under is blocked: it stays
  wait(1000);
  render();
  EXPECT_EQ(count(175, 150, 10, kUnder), 21 * 21);

  click(125, 150);  // top goes
  wait(700);
  render();
  EXPECT_EQ(count(125, 150, 10, kUnder), 21 * 21);
  EXPECT_EQ(count(125, 150, 10, kTop), 0);
  EXPECT_TRUE(target.calls.empty());
}

}  // namespace
