// Jigsaw pieces drawn by the OpenGL driver and read back: dimmed free
// pieces beside a bright placed one, and a linked set carried as one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classic/gl/glclassicbench.h"
#include "classic/pz-jigsaw.h"

namespace {

const Color kPiece(250, 0, 0, 255);
// The dim highlight's tint of 192 over the piece colour.
const Color kDim(188, 0, 0, 255);
const Color kOther(0, 0, 250, 255);
const Color kOtherDim(0, 0, 188, 255);

class GLJigsawTest : public glclassic::GLClassicBench {
 protected:
  // Quarter k of a 200 x 200 picture; pieces 0 and 1 the left and right of
  // the top half.
  void pieces() {
    for (int k = 0; k < 2; ++k) {
      const std::string name = "q" + std::to_string(k);
      shape(name.c_str(), 200, 200, k == 0 ? kPiece : kOther, Rect(100 * k, 0, 100 * k + 100, 100))->trim();
    }
  }
  // Near the colour, allowing for the tint's rounding.
  int near(int x, int y, int r, Color c) const { return count(x, y, r, c, 6); }
};

TEST_F(GLJigsawTest, DimmedPiecesBesideABrightPlacedOne) {
  pieces();
  PuzzleJigsaw* jz = start<PuzzleJigsaw>("Jigsaw",
                                         "Offset 100 100\nSnapToBackground\nItemPiece q0\nStartPosition 400 300\n"
                                         "ItemPiece q1\nStartPosition 650 300\n");
  ASSERT_NE(jz, nullptr);
  render();
  // Piece 0's centre at (500, 400), piece 1's at (750, 400): both dimmed.
  EXPECT_EQ(near(500, 400, 20, kDim), 41 * 41);
  EXPECT_EQ(near(750, 400, 20, kOtherDim), 41 * 41);
  drag(500, 400, 150, 150);
  render();
  // Placed at its place, bright; the other stays dimmed.
  EXPECT_EQ(count(150, 150, 20, kPiece), 41 * 41);
  EXPECT_EQ(near(500, 400, 20, kDim), 0);
  EXPECT_EQ(near(750, 400, 20, kOtherDim), 41 * 41);
}

TEST_F(GLJigsawTest, ALinkedSetIsCarriedAsOne) {
  pieces();
  PuzzleJigsaw* jz = start<PuzzleJigsaw>("Jigsaw",
                                         "Offset 100 100\nHighlightMode off\nSnapToBackground\nItemPiece q0\n"
                                         "StartPosition 400 300\nItemPiece q1\nCanSnap 0\nStartPosition 650 300\n");
  ASSERT_NE(jz, nullptr);
  // Piece 1 beside piece 0: linked.
  drag(750, 400, 603, 402);
  ASSERT_TRUE(jz->getPiece(0)->m_pLink);
  render();
  EXPECT_EQ(count(500, 400, 20, kPiece), 41 * 41);
  EXPECT_EQ(count(600, 400, 20, kOther), 41 * 41);
  // Carried by piece 0: both move 200 down.
  press(500, 400);
  for (int i = 1; i <= 4; ++i) move(500, 400 + 50 * i);
  render();
  EXPECT_EQ(count(500, 600, 20, kPiece), 41 * 41);
  EXPECT_EQ(count(600, 600, 20, kOther), 41 * 41);
  EXPECT_EQ(count(500, 400, 20, kPiece), 0);
  EXPECT_EQ(count(600, 400, 20, kOther), 0);
  release(500, 600);
}

}  // namespace
