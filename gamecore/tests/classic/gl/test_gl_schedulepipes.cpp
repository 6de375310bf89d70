// Schedule, Pipes and PictureLogic drawn by the OpenGL driver and read back:
// the half-transparent preview over a slot, a highlighted joined pipe next
// to a reddish one, and an active tile with its edge markers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classic/gl/glclassicbench.h"
#include "classic/pz-piclogic.h"
#include "classic/pz-pipes.h"
#include "classic/pz-schedule.h"

namespace {

class GLPuzzlesTest : public glclassic::GLClassicBench {
 protected:
  int count(int x, int y, int r, Color c) const { return GLClassicBench::count(x, y, r, c, 3); }
};

TEST_F(GLPuzzlesTest, TheSchedulePreviewIsHalfTransparentOverTheSlot) {
  const Color card(250, 250, 20, 255), placed(0, 0, 250, 255);
  solid("card", 40, 30, card, true);
  solid("placed", 100, 40, placed, true);
  PuzzleSchedule* p = start<PuzzleSchedule>(
      "Schedule", "StartArea 0 0 300 200\nSlot 100 40 100 400\nSlot 100 40 200 400\nItem card placed\nItem card placed\n");
  ASSERT_NE(p, nullptr);
  const Rect b = p->getItems()[0]->pLooseDraggable->getSprite()->getBounds();
  press(b.left + 2, b.top + 2);
  for (int i = 1; i <= 4; ++i) move(b.left + 2 + (102 - b.left) * i / 4, b.top + 2 + (402 - b.top) * i / 4);
  render();
  // The card spans 100..140 x 400..430; the rest of the slot shows the
  // placed form at half alpha over the scene (drawn dimmed under the
  // puzzle).
  const Color dimmed(100, 50, 20, 255), half(50, 25, 135, 255);
  EXPECT_EQ(count(120, 415, 10, card), 21 * 21);
  EXPECT_EQ(count(175, 420, 15, half), 31 * 31);
  EXPECT_EQ(count(250, 420, 15, dimmed), 31 * 31);
  release(102, 402);
}

TEST_F(GLPuzzlesTest, AJoinedPipeIsHighlightedNextToAReddishOne) {
  const Color grey(200, 200, 200, 255), cyan(0, 200, 200, 255);
  solid("bg", 800, 600, Color(10, 10, 10, 255), true);
  solid("h", 60, 20, grey, true);
  solid("hh", 60, 20, cyan, true);
  PuzzlePipes* p = start<PuzzlePipes>(
      "Pipes",
      "Background bg 0 0\nStartConnection right 100 300\nEndConnection left 700 300\nObstacle 300 400 360 420\n"
      "Pipe h 300 100\nConnection left 0 10\nConnection right 60 10\nHighlight hh\n"
      "Pipe h 300 200\nConnection left 0 10\nConnection right 60 10\nHighlight hh\n"
      "Pipe h 400 200\nConnection left 0 10\nConnection right 60 10\nHighlight hh\n");
  ASSERT_NE(p, nullptr);
  drag(330, 110, 135, 305);  // piece 0 onto the start
  drag(330, 210, 193, 303);  // piece 1 onto piece 0
  drag(430, 210, 330, 410);  // piece 2 over the obstacle: reddish
  ASSERT_TRUE(p->getPipes()[1]->m_lConnectionPoints[0]->bConnected);
  render();
  EXPECT_EQ(count(130, 300, 8, cyan), 17 * 17);
  EXPECT_EQ(count(190, 300, 8, cyan), 17 * 17);
  const Color reddish(200, 117, 117, 255);
  EXPECT_EQ(count(330, 410, 8, reddish), 17 * 17);
}

TEST_F(GLPuzzlesTest, AnActiveTileShowsItsMarkers) {
  const Color tileC(60, 160, 60, 255), marker(250, 250, 250, 255), active(250, 200, 0, 255), off(90, 0, 90, 255);
  for (const char* n : {"ta", "tb", "tc", "td"}) solid(n, 60, 60, tileC, true);
  shape("mt", 60, 60, marker, Rect(0, 0, 60, 6));
  shape("mb", 60, 60, marker, Rect(0, 54, 60, 60));
  shape("ml", 60, 60, marker, Rect(0, 0, 6, 60));
  shape("mr", 60, 60, marker, Rect(54, 0, 60, 60));
  shape("lamp_active", 60, 60, active, Rect(20, 20, 40, 40));
  shape("lamp_off", 60, 60, off, Rect(20, 20, 40, 40));
  solid("sel", 60, 60, Color(0, 0, 0, 255), true);
  // Solved side by side; D's top differs from B's bottom.
  PuzzlePictureLogic* p = start<PuzzlePictureLogic>(
      "PictureLogic",
      "BoxWidth 2\nGridSpecs 200 200 100 100\nActiveMarker lamp\nHighlight sel\n"
      "Piece ta 0 5 7 1\nPieceMarkers mt mb ml mr\nPiece tb 0 6 1 8\nPieceMarkers mt mb ml mr\n"
      "Piece tc 5 0 0 2\nPieceMarkers mt mb ml mr\nPiece td 9 0 2 0\nPieceMarkers mt mb ml mr\n");
  ASSERT_NE(p, nullptr);
  render();
  // Tile A (centre 200, 200): active, its four markers drawn.
  EXPECT_EQ(count(200, 200, 5, active), 11 * 11);
  EXPECT_EQ(count(200, 173, 1, marker), 9);
  EXPECT_EQ(count(200, 227, 1, marker), 9);
  EXPECT_EQ(count(173, 200, 1, marker), 9);
  EXPECT_EQ(count(227, 200, 1, marker), 9);
  EXPECT_EQ(count(185, 185, 3, tileC), 49);
  // Tile D (centre 300, 300): off, no top marker.
  EXPECT_EQ(count(300, 300, 5, off), 11 * 11);
  EXPECT_EQ(count(300, 273, 1, tileC), 9);
  EXPECT_EQ(count(327, 300, 1, marker), 9);
}

}  // namespace
