// The tree-script jigsaw drawn by the OpenGL driver and read back: its pieces
// scattered over the start area, then dragged into the picture where they
// snap into place side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "puzzles/jigsawmodule.h"
#include "qel2/error.h"
#include "../moduletestkit.h"
#include "testing/glsuite.h"

namespace {

using namespace moduletest;

const Color kScene(30, 60, 200, 255);
const Color kPieces[3] = {Color(220, 40, 40, 255), Color(40, 220, 40, 255), Color(240, 200, 20, 255)};

class GLJigsawModuleTest : public GLSuite<ModuleTest> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GLSuite::SetUp());
    host->addSprite(SmartPtr<Sprite>(new Sprite(solid("scene", 1024, 768, kScene), 0, 0, 0)));
    // Piece i is 60 x 60 and lies 60 * i right of its container.
    for (int i = 0; i < 3; ++i) solid(("g" + std::to_string(i)).c_str(), 60, 60, kPieces[i])->setInsPointXY(-60 * i, 0);
  }

  bool shows(int x, int y, Color c) const {
    const uint8_t* p = pixel(x, y);
    return std::abs(p[0] - c.r) <= 1 && std::abs(p[1] - c.g) <= 1 && std::abs(p[2] - c.b) <= 1;
  }
  // Every pixel of the rectangle shows the colour.
  bool area(const Rect& r, Color c) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (!shows(x, y, c)) return false;
    return true;
  }
};

TEST_F(GLJigsawModuleTest, ScatteredPiecesAndPiecesSnappedIntoThePicture) {
  FixedSeed seed(21);
  std::string pieces;
  for (int i = 0; i < 3; ++i) {
    std::string image = "g" + std::to_string(i);
    pieces += " { states = { default = { image = " + image + ", drag = true }, snappedBG = { image = " + image +
              " } } }\n";
  }
  PzJigsaw* m = open<PzJigsaw>(" mode = { offset = [100, 100] }\n canSnap = [ [1], [0, 2], [1] ]\n"
                               " startArea = [300, 250, 800, 550]\n pieces = [\n" + pieces + " ]");
  List<SmartPtr<PuzzlePiece>> p = m->getPuzzlePieces();
  frame(1000);
  render();
  const Rect start(400, 350, 900, 650);
  for (int i = 0; i < 3; ++i) {
    Rect r = box(p[i])->getContentsRect();
    EXPECT_EQ(r, r.intersect(start)) << i;
    EXPECT_TRUE(area(r, kPieces[i])) << i;
  }
  // The picture's place is empty.
  EXPECT_TRUE(area(Rect(100, 100, 280, 160), kScene));

  // Each piece dragged by its middle to within a few pixels of its place.
  for (int i = 0; i < 3; ++i) {
    Rect r = box(p[i])->getContentsRect();
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    dragNow(x, y, 100 + 60 * i + 30 + 7, 100 + 30 - 5);
    frame(10);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ("snappedBG", stateOf(p[i])) << i;
  frame(10);
  render();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(area(Rect(100 + 60 * i, 100, 160 + 60 * i, 160), kPieces[i])) << i;
  EXPECT_TRUE(area(start, kScene));
  EXPECT_TRUE(m->getPieceState()->isFinished());
}

}  // namespace
