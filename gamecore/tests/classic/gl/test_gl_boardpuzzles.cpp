// The board and click puzzles drawn by the OpenGL driver and read back mid-play: a
// found hidden object gone, an open Memory card, a locked GridRotate row, a
// Lock reel frame and the markers of a found difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classic/classicbench.h"
#include "classic/gl/glclassicbench.h"
#include "classic/pz-differences.h"
#include "classic/pz-gridrotate.h"
#include "classic/pz-hocore.h"
#include "classic/pz-lock.h"
#include "classic/pz-memory.h"
#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

const Color kScene(200, 100, 40, 255);
// Any two of these four colours differ by 230 in at least one channel, far beyond the tolerance of
// 2 in count(), so a pixel can match only one of them.
const Color kRed(250, 20, 20, 255);
const Color kBlue(20, 20, 250, 255);
const Color kYellow(250, 250, 20, 255);
const Color kGreen(20, 250, 20, 255);

class GLBoardPuzzleTest : public glclassic::GLClassicBench {};

TEST_F(GLBoardPuzzleTest, AFoundHiddenObjectLeavesTheScene) {
  solid("bg", 1024, 768, kBlue);
  // Each key picture is as large as the scene and opaque only in a 40 x 40 square, so the square's
  // place in the picture is its place on screen.
  shape("keya_f", 1024, 768, kRed, Rect(100, 100, 140, 140));
  shape("keyb_f", 1024, 768, kYellow, Rect(300, 100, 340, 140));
  PzHoCore* p = start<PzHoCore>("HiddenObjects", "Background bg\nGroup Keys\nItem KeyA\nItem KeyB\nEndGroup\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(120, 120, 10, kRed), 21 * 21);
  click(120, 120);
  wait(2000);
  render();
  EXPECT_EQ(count(120, 120, 10, kRed), 0);
  // No red alone would also hold if something else covered the spot; the full count of blue proves
  // that the background shows again.
  EXPECT_EQ(count(120, 120, 10, kBlue), 21 * 21);
  EXPECT_EQ(count(320, 120, 10, kYellow), 21 * 21);
}

TEST_F(GLBoardPuzzleTest, AnOpenMemoryCardShowsItsPicture) {
  solid("cover", 40, 40, kBlue);
  solid("a", 40, 40, kRed);
  solid("c", 40, 40, kYellow);
  // Three cards fill the one row: two of the pair and the last one. With offset 100 and separation
  // 50 they start at x = 100, 150 and 200, so the first two have their middles at 120 and 170.
  PuzzleMemory* p = start<PuzzleMemory>(
      "Memory", "GridWidth 3\nPiecesOffset 100 100\nPiecesSeparation 50 50\nCover cover\nPair a\nLast c\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(120, 120, 15, kBlue), 31 * 31);
  press(120, 120);
  release(120, 120);
  render();
  // Which card lies first is not fixed by the test, so the expected colour comes from the piece's
  // name.
  const Color shown = p->getPieces()[0]->sName == Qel::String("a") ? kRed : kYellow;
  EXPECT_EQ(count(120, 120, 15, shown), 31 * 31);
  EXPECT_EQ(count(170, 120, 15, kBlue), 31 * 31);
}

TEST_F(GLBoardPuzzleTest, ALockedGridRotateRowShowsItsDoneTiles) {
  solid("t", 40, 40, kRed);
  solid("done", 40, 40, kGreen);
  PuzzleGridRotate* p =
      start<PuzzleGridRotate>("GridRotate", "Grid 2 2 50 50 120 120\nItem done t\nItem done t\nItem done t\nItem done t\n");
  ASSERT_NE(p, nullptr);
  // The angles are set here: no line of the deal stays locked.
  for (int i = 0; i < p->getItems().size(); ++i) {
    // A line locked by the deal would ignore the angles set below, so every tile is first made
    // playable and given its play picture.
    p->getItems()[i]->bUnlocked = true;
    p->getItems()[i]->pSprite->setImage(p->getItems()[i]->pPlayImage);
  }
  // The top row lacks one quarter turn: the click takes the second tile from 270 to 0. The bottom
  // tiles stay at 90, so neither their row nor a column can lock and they keep the red picture.
  p->getItems()[0]->pSprite->setRotation(0);
  p->getItems()[1]->pSprite->setRotation(270);
  p->getItems()[2]->pSprite->setRotation(90);
  p->getItems()[3]->pSprite->setRotation(90);
  click(170, 120);
  render();
  EXPECT_EQ(count(120, 120, 12, kGreen), 25 * 25);
  EXPECT_EQ(count(170, 120, 12, kGreen), 25 * 25);
  EXPECT_EQ(count(120, 170, 12, kRed), 25 * 25);
}

TEST_F(GLBoardPuzzleTest, ALockReelShowsItsFrame) {
  solid("r1p1", 40, 40, kRed);
  solid("r1p2", 40, 40, kYellow);
  // Both transition pictures are green, so the check after the click does not depend on which of
  // them is shown.
  solid("t1p1", 40, 40, kGreen);
  solid("t1p2", 40, 40, kGreen);
  PzLock* p = start<PzLock>("Lock",
                            "Offset 200 200\nReelNumber 1\nPositionNumber 2\nSlotImagesFormat r%dp%d\n"
                            "TransitionImages t%dp%d\nSolution 1\n");
  ASSERT_NE(p, nullptr);
  render();
  // The solution is position 1, and the reel is expected to start on the other one, r1p2.
  EXPECT_EQ(count(220, 220, 15, kYellow), 31 * 31);
  click(220, 220);
  // Drawn right after the two frames of the click, while the transition picture is still up.
  render();
  EXPECT_EQ(count(220, 220, 15, kGreen), 31 * 31);
}

TEST_F(GLBoardPuzzleTest, AFoundDifferenceIsMarkedOnBothSides) {
  solid("bg", 400, 100, kBlue);
  solid("spot", 20, 20, kRed);
  solid("mark", 10, 10, kYellow);
  solid("ui", 8, 8, kGreen);
  PuzzleDifferences* p =
      start<PuzzleDifferences>("Differences", "Background bg\nMarker mark\nDiff ui spot spot\nDiff ui spot\n");
  ASSERT_NE(p, nullptr);
  // The spots are 20 x 20, so these corners put the middles at (60, 30), (260, 30) and (110, 70),
  // the points clicked and counted below.
  p->getDiffs()[0]->lSprites[0]->setPositionInts(50, 20);
  p->getDiffs()[0]->lSprites[1]->setPositionInts(250, 20);
  p->getDiffs()[1]->lSprites[0]->setPositionInts(100, 60);
  click(60, 30);
  wait(2100);
  render();
  // Markers 10 x 10 shrunk to 0.6 over the centres of both pictures.
  EXPECT_EQ(count(60, 30, 2, kYellow), 25);
  // A shrunk marker is 6 pixels wide, 257 to 263 here, so the 5 x 5 square counted fits inside it.
  EXPECT_EQ(count(260, 30, 2, kYellow), 25);
  EXPECT_EQ(count(110, 70, 2, kYellow), 0);
  EXPECT_EQ(count(3, 3, 2, kGreen), 25);
}

}  // namespace
