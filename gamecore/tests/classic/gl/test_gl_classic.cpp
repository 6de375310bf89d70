// Classic puzzles drawn by the OpenGL driver and read back: a dragged piece
// at the mouse and again at home after its flight, and a RemoveInOrder pile
// after its top object was taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classic/classicbench.h"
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

class GLClassicTest : public ClassicBench {
 protected:
  static void SetUpTestSuite() {
    driver = new GLVideoDriver();
    try {
      driver->init(SmartPtr<Image>());
      opened = driver->setVideoMode(1024, 768, 0);
      driver->setFrameCapture(true);
    } catch (const Qel::Exception& e) {
      std::fprintf(stderr, "%s\n", e.getMessage());
    }
  }
  static void TearDownTestSuite() {
    delete driver;
    driver = nullptr;
  }
  void SetUp() override {
    ClassicBench::SetUp();
    ASSERT_TRUE(opened);
    bridge = new GameAppBridge(app);
    driver->setHost(bridge);
    base->addSprite(new Sprite(solid(nullptr, 1024, 768, kScene), 0, 0, 0));
  }
  void TearDown() override {
    driver->setHost(nullptr);
    delete bridge;
    ClassicBench::TearDown();
  }

  void render() {
    driver->setCustomCursor(false);
    driver->render();
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(pixels, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }
  Color at(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 1024 + x) * 4];
    return Color(p[0], p[1], p[2], 255);
  }
  // Pixels of the square of side 2 * r + 1 around (x, y) in the colour.
  int count(int x, int y, int r, Color c) const {
    int n = 0;
    for (int v = y - r; v <= y + r; ++v)
      for (int u = x - r; u <= x + r; ++u) {
        const Color p = at(u, v);
        if (std::abs(p.r - c.r) <= 2 && std::abs(p.g - c.g) <= 2 && std::abs(p.b - c.b) <= 2) ++n;
      }
    return n;
  }

  static GLVideoDriver* driver;
  static bool opened;
  GameAppBridge* bridge = nullptr;
  std::vector<uint8_t> pixels;
};

GLVideoDriver* GLClassicTest::driver = nullptr;
bool GLClassicTest::opened = false;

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
