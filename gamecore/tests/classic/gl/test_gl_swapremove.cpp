// SwapSort and RemovePairs drawn by the OpenGL driver and read back: a
// selection highlight and a swap half-way, and RemovePairs items in their
// selected and error looks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classic/classicbench.h"
#include "classic/gl/glclassicbench.h"
#include "classic/pz-removepairs.h"
#include "classic/pz-swapsort.h"
#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Plays SwapSort and RemovePairs on the OpenGL bench and checks each stage by counting pixels of
// flat, opaque colours. Each test registers its pictures, starts a puzzle from a script, then
// feeds it clicks and waits, with a render before the screen is read so that the counts see the
// new state. A count of radius r covers a square of 2r + 1 pixels a side, so radius 15 expects 31
// * 31 matches.
const Color kScene(200, 100, 40, 255);
const Color kRed(250, 20, 20, 255);
const Color kBlue(20, 20, 250, 255);
const Color kYellow(250, 250, 20, 255);
const Color kBox(90, 60, 30, 255);

class GLSwapRemoveTest : public glclassic::GLClassicBench {};

TEST_F(GLSwapRemoveTest, ASelectionHighlightAndASwapHalfWay) {
  solid("box", 60, 60, kBox, true);
  solid("red", 40, 40, kRed, true);
  solid("blue", 40, 40, kBlue, true);
  solid("hl", 50, 50, kYellow, true);
  // Two items: the only order with none in place is blue, red.
  PuzzleSwapSort* p = start<PuzzleSwapSort>(
      "SwapSort",
      "Group\nItemHighlight hl\nContainer box a\nContainer box b\nContLocation 100 100\nContLocation 300 100\n"
      "ItemLocation 100 200\nItemLocation 300 200\nItem red red\nItemContainer a\nItem blue blue\nItemContainer b\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(100, 200, 15, kBlue), 31 * 31);
  EXPECT_EQ(count(300, 200, 15, kRed), 31 * 31);
  EXPECT_EQ(count(100, 100, 25, kBox), 51 * 51);
  click(100, 200);
  render();
  // The highlight is a ring around the picked item.
  EXPECT_EQ(count(100, 200, 15, kBlue), 31 * 31);
  // The 50 pixel highlight spans 75..125 and the 40 pixel item 80..120, so x 76..78 falls in the
  // strip between them. The next probe takes the matching strip above the item that was not
  // picked.
  EXPECT_EQ(count(77, 200, 1, kYellow), 9);
  EXPECT_EQ(count(300, 177, 1, kYellow), 0);
  // The press alone starts the swap; the button stays down while the items are caught on their
  // way.
  press(300, 200);
  wait(200);
  render();
  const Point blue = p->getGroups()[0]->lItems[1]->pNormalSprite->getPosition();
  const Point red = p->getGroups()[0]->lItems[0]->pNormalSprite->getPosition();
  // A wide range, so the check does not hang on the exact speed: past 140 the item's left edge is
  // beyond 120, clear of the probe around 100.
  ASSERT_GT(blue.x, 140);
  ASSERT_LT(blue.x, 260);
  EXPECT_EQ(count(static_cast<int>(blue.x), 200, 5, kBlue), 11 * 11);
  EXPECT_EQ(count(static_cast<int>(red.x), 200, 5, kRed), 11 * 11);
  EXPECT_EQ(count(100, 200, 5, kBlue), 0);
  release(300, 200);
  wait(400);
  render();
  EXPECT_EQ(count(100, 200, 15, kRed), 31 * 31);
  EXPECT_EQ(count(300, 200, 15, kBlue), 31 * 31);
}

TEST_F(GLSwapRemoveTest, RemovePairsItemsShowTheirSelectedAndErrorLooks) {
  solid("a1", 40, 40, kBox, true);
  solid("b1", 40, 40, kBox, true);
  solid("b2", 40, 40, kBox, true);
  solid("sel", 40, 40, kYellow, true);
  solid("err", 40, 40, kRed, true);
  PuzzleRemovePairs* p = start<PuzzleRemovePairs>(
      "RemovePairs",
      "Alternatives\nGroup\nOffset 100 100\nItem a1 sel a1 err\nOffset 200 100\nItem a1 sel a1 err\n"
      "Group\nOffset 300 100\nItem b1 sel b1 err\nOffset 400 100\nItem b2 sel b2 err\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(120, 120, 15, kBox), 31 * 31);
  click(120, 120);
  render();
  EXPECT_EQ(count(120, 120, 15, kYellow), 31 * 31);
  EXPECT_EQ(count(220, 120, 15, kBox), 31 * 31);
  // b1 is from the other group and makes no pair with a1, so both turn to the err picture and are
  // back to normal within 600 ms.
  click(320, 120);
  render();
  EXPECT_EQ(count(120, 120, 15, kRed), 31 * 31);
  EXPECT_EQ(count(320, 120, 15, kRed), 31 * 31);
  wait(600);
  render();
  EXPECT_EQ(count(120, 120, 15, kBox), 31 * 31);
  EXPECT_EQ(count(320, 120, 15, kBox), 31 * 31);
}

}  // namespace
