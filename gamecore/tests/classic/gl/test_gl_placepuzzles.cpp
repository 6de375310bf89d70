// The placing puzzles drawn by the OpenGL driver and read back mid-play: a
// stick showing its wrong picture, a Klotski block held between cells, a
// misplaced item pulsing red and a turned gear.
#include <gtest/gtest.h>

#include <cstdlib>

#include "classic/classicbench.h"
#include "classic/gl/glclassicbench.h"
#include "classic/pz-gear.h"
#include "classic/pz-itemplacing.h"
#include "classic/pz-klotski.h"
#include "classic/pz-matchstick.h"

namespace {

const Color kRed(250, 20, 20, 255);
const Color kBlue(20, 20, 250, 255);
const Color kYellow(250, 250, 20, 255);
const Color kGreen(20, 250, 20, 255);
const Color kWhite(250, 250, 250, 255);

class GLPlacePuzzleTest : public glclassic::GLClassicBench {};

TEST_F(GLPlacePuzzleTest, AWrongStickShowsItsWrongPictureWhileItFades) {
  solid("st", 10, 40, kBlue);
  solid("st_r", 10, 40, kGreen);
  solid("st_w", 10, 40, kYellow);
  // Places 0 and 1 form a figure; a and A share a name.
  PuzzleMatchstick* p = start<PuzzleMatchstick>(
      "Matchsticks",
      "Correct _r\nIncorrect _w\nPlace p 100 100\nPlace p 200 100\nPlace q 300 300\nPlace r 400 100\n"
      "Figure two 0 1\nFigure one 3\nSolution AllDifferent 2 a b\n"
      "Stick a 0 st\nStick A 2 st\nStick c 3 st\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(100, 100, 4, kBlue), 81);
  drag(300, 300, 200, 100);
  wait(200);
  render();
  // Still opaque: the fade starts above 1.
  EXPECT_EQ(count(100, 100, 4, kYellow), 81);
  EXPECT_EQ(count(200, 100, 4, kYellow), 81);
  EXPECT_EQ(count(400, 100, 4, kGreen), 81);
  wait(2000);
  render();
  EXPECT_EQ(count(100, 100, 4, kBlue), 81);
  EXPECT_EQ(count(300, 300, 4, kBlue), 81);
  // Nothing there but what lies behind the puzzle.
  EXPECT_EQ(count(200, 100, 4, at(1000, 700)), 81);
}

TEST_F(GLPlacePuzzleTest, AKlotskiBlockHeldBetweenCells) {
  solid("g", 100, 50, kRed);
  PuzzleKlotski* p = start<PuzzleKlotski>(
      "Klotski", "Board 5 3 50 50 100 100\nRow 1 1 1 1 1\nRow 1 0 0 0 1\nRow 1 1 1 1 1\nPiece g b\nPosition 1 1\nRow 1 1\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(155, 175, 4, kRed), 81);
  press(175, 175);
  move(195, 175);
  render();
  // Twenty pixels on: from 170 to 270.
  EXPECT_EQ(count(160, 175, 4, at(1000, 700)), 81);
  EXPECT_EQ(count(175, 175, 4, kRed), 81);
  EXPECT_EQ(count(264, 175, 4, kRed), 81);
  release(195, 175);
  render();
  EXPECT_EQ(count(155, 175, 4, kRed), 81);
}

TEST_F(GLPlacePuzzleTest, AMisplacedItemPulsesRed) {
  solid("iw", 40, 40, kWhite);
  PuzzleItemPlacing* p = start<PuzzleItemPlacing>(
      "ItemPlacing", "PlayArea 100 100 300 300\nUseItemPosition true\nItem iw 400 100\nItem iw 150 150\n");
  ASSERT_NE(p, nullptr);
  wait(200);
  render();
  const Color pulsing = at(420, 120);
  EXPECT_GE(pulsing.r, 240);
  EXPECT_TRUE(pulsing.g >= 140 && pulsing.g <= 175) << uitest::rgba(pulsing);
  EXPECT_TRUE(pulsing.b >= 140 && pulsing.b <= 175) << uitest::rgba(pulsing);
  EXPECT_EQ(count(170, 170, 10, kWhite), 21 * 21);
}

TEST_F(GLPlacePuzzleTest, ATurnedGear) {
  // Red on the left, blue on the right.
  picture("gr", 60, 60, true, [](int x, int) { return x < 30 ? kRed : kBlue; });
  PuzzleGear* p = start<PuzzleGear>(
      "Gears", "GearImages 0 gr gr\nGrid 1 1 50 50 300 300\nGear 0 90 0 0 objective starter clockwise\nPlacePiece 0 0\n");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->getGears()[0]->pSprite->getPosition(), Point(300, 300));
  render();
  EXPECT_EQ(count(285, 300, 4, kRed), 81);
  EXPECT_EQ(count(315, 300, 4, kBlue), 81);
  wait(980);
  EXPECT_NEAR(p->getGears()[0]->pSprite->getRotation(), 90.0f, 0.5f);
  render();
  // A quarter turn clockwise: red on top.
  EXPECT_EQ(count(300, 285, 4, kRed), 81);
  EXPECT_EQ(count(300, 315, 4, kBlue), 81);
}

}  // namespace
