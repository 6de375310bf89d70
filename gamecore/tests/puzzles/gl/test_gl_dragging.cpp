// One drag of a puzzle piece drawn by the OpenGL driver and read back: the
// piece under the mouse while it is dragged, and back at its start after
// the fly-back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "puzzles/puzzledragging.h"
#include "puzzles/spritecontainer.h"
#include "qel2/error.h"
#include "../treepuzzletestkit.h"
#include "testing/glsuite.h"

namespace {

using namespace treepuzzletest;

const Color kScene(30, 60, 200, 255);
const Color kPiece(220, 40, 40, 255);

class GLPieceDragTest : public GLSuite<TreePuzzleTest> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GLSuite::SetUp());
    host->addSprite(SmartPtr<Sprite>(new Sprite(solid("scene", 1024, 768, kScene), 0, 0, 0)));
  }

  bool shows(int x, int y, Color c) const {
    const uint8_t* p = pixel(x, y);
    return std::abs(p[0] - c.r) <= 1 && std::abs(p[1] - c.g) <= 1 && std::abs(p[2] - c.b) <= 1;
  }
  // Every pixel of the 40 x 40 square at (x, y) shows the colour.
  bool square(int x, int y, Color c) const {
    for (int j = y; j < y + 40; ++j)
      for (int i = x; i < x + 40; ++i)
        if (!shows(i, j, c)) return false;
    return true;
  }
};

TEST_F(GLPieceDragTest, ThePieceFollowsTheMouseAndFliesBack) {
  SmartPtr<PuzzlePieceDragger> dragger(new PuzzlePieceDragger());
  dragger->setDragLayer(100);
  host->addInputHandler(dragger.get());
  SmartPtr<SpriteContainer> piece(new SpriteContainer(SmartPtr<Sprite>(new Sprite(solid("piece", 40, 40, kPiece), 0, 0, 5))));
  host->addSprite(piece->getSprite());
  piece->getSprite()->setProperty("canDrag", nullptr);
  piece->setFlyBackEnabled(true);
  dragger->addDraggable(piece);
  piece->setPosition(Point(100, 100));

  render();
  EXPECT_TRUE(square(100, 100, kPiece));

  // Grabbed at (110, 110) and dragged to (410, 310).
  platform->setMouseButtonDown(1, true);
  platform->pushMouseButtonDown(1, 110, 110);
  frame(10);
  platform->pushMouseMove(410, 310);
  frame(300);
  render();
  EXPECT_TRUE(square(400, 300, kPiece));
  EXPECT_TRUE(square(100, 100, kScene));

  platform->setMouseButtonDown(1, false);
  platform->pushMouseButtonUp(1, 410, 310);
  frame(10);
  EXPECT_TRUE(dragger->isFlyingBack());
  for (int i = 0; i < 60 && dragger->isFlyingBack(); ++i) frame(20);
  EXPECT_FALSE(dragger->isFlyingBack());
  render();
  EXPECT_TRUE(square(100, 100, kPiece));
  EXPECT_TRUE(square(400, 300, kScene));
  host->removeInputHandler(dragger.get());
}

}  // namespace
