// Classic puzzles drawn by the OpenGL driver and read back: an Outline
// stroke being drawn over its mask, an OddOneOut grid after its fade-in,
// and a GraphWalking node reached with the arcs of the left node closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classic/classicbench.h"
#include "classic/gl/glclassicbench.h"
#include "classic/pz-graphwalking.h"
#include "classic/pz-oddoneout.h"
#include "classic/pz-outline.h"
#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

const Color kScene(200, 100, 40, 255);
const Color kBand(20, 20, 250, 255);
const Color kBrush(250, 250, 250, 255);
const Color kItem(250, 20, 20, 255);
const Color kBox(20, 200, 20, 255);
const Color kNormal(250, 250, 20, 255);
const Color kReach(250, 20, 250, 255);
const Color kArcClosed(20, 250, 250, 255);

class GLTraceWalkTest : public glclassic::GLClassicBench {};

TEST_F(GLTraceWalkTest, AnOutlineStrokeIsDrawnAlongTheBand) {
  // A horizontal band 20 pixels high at y 100..120 of the screen.
  shape("band", 300, 200, kBand, Rect(0, 0, 300, 20));
  solid("brush", 9, 9, kBrush, true);
  solid("pointer", 4, 4, Color(0, 0, 0, 255), true);
  PuzzleOutline* p = start<PuzzleOutline>(
      "Outline", "Offset 100 100\nLine brush\nCursor pointer\nOutlineMask band\nSections 3\n");
  ASSERT_NE(p, nullptr);
  render();
  // The mask lies under the customizer's half-dark overlay on layer 0.
  const Color band = at(200, 110);
  EXPECT_GT(band.b, 100);
  EXPECT_LT(band.r, 30);
  EXPECT_EQ(count(200, 110, 4, band), 81);
  press(130, 110);
  for (int x = 140; x <= 250; x += 10) move(x, 110);
  render();
  ASSERT_TRUE(p->isTracing());
  // The stroke covers the band from 130 to 250; beyond it the band shows.
  EXPECT_EQ(count(190, 110, 4, kBrush), 81);
  EXPECT_EQ(count(300, 110, 4, band), 81);
  // Let go before the band's end: the stroke turns red and fades away.
  release(250, 110);
  render();
  EXPECT_GT(at(190, 110).r, 200);
  EXPECT_LT(at(190, 110).g, 120);
  wait(1000);
  render();
  EXPECT_EQ(count(190, 110, 4, band), 81);
}

TEST_F(GLTraceWalkTest, AnOddOneOutGridIsDrawnAfterItsFadeIn) {
  solid("cup", 40, 40, kItem, true);
  solid("cupa", 40, 40, kItem, true);
  solid("box", 80, 80, kBox, true);
  PuzzleOddOneOut* p = start<PuzzleOddOneOut>(
      "OddOneOut",
      "GridRows 2\nGridColumns 2\nGridWidth 100\nGridHeight 100\nGridOffset 200 200\n"
      "ContainerNormal box\nItem cup\nVariant cupa\nSteps 4\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(200, 200, 10, kItem), 0);
  wait(1600);
  render();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const int x = 200 + 100 * c, y = 200 + 100 * r;
      EXPECT_EQ(count(x, y, 15, kItem), 31 * 31) << x << " " << y;
      // The container frames the object.
      EXPECT_EQ(count(x + 30, y, 5, kBox), 11 * 11) << x << " " << y;
    }
}

TEST_F(GLTraceWalkTest, AGraphWalkShowsTheReachedNodeAndClosedArcs) {
  solid("nreach", 30, 30, kReach, true);
  solid("nnorm", 30, 30, kNormal, true);
  solid("nrem", 30, 30, kScene, true);
  solid("aopen", 6, 20, kBrush, true);
  solid("aidle", 6, 20, kBand, true);
  solid("aclosed", 6, 20, kArcClosed, true);
  solid("awrong", 6, 20, kItem, true);
  PuzzleGraphWalking* p = start<PuzzleGraphWalking>(
      "GraphWalking",
      "NodeStates nreach nnorm nrem\nArcStates aopen aidle aclosed awrong\n"
      "Node a 200 300\nNode b 400 300\nNode c 600 300\nArc a b\nArc b c\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(200, 300, 10, kNormal), 21 * 21);
  EXPECT_EQ(count(300, 300, 2, kBand), 25);
  click(200, 300);
  click(400, 300);
  wait(600);
  render();
  // a is left and gone; b is faded out; c is reachable.
  EXPECT_EQ(count(200, 300, 10, kNormal), 0);
  EXPECT_EQ(count(600, 300, 10, kReach), 21 * 21);
  EXPECT_EQ(count(300, 300, 2, kArcClosed), 25);
  EXPECT_EQ(count(500, 300, 2, kBrush), 25);
}

}  // namespace
