// One drag of a puzzle piece drawn by the OpenGL driver and read back: the
// piece under the mouse while it is dragged, and back at its start after
// the fly-back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "puzzles/puzzledragging.h"
#include "puzzles/spritecontainer.h"
#include "qel2/error.h"
#include "../treepuzzletestkit.h"

namespace {

using namespace treepuzzletest;

const Color kScene(30, 60, 200, 255);
const Color kPiece(220, 40, 40, 255);

class GLPieceDragTest : public TreePuzzleTest {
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
    TreePuzzleTest::SetUp();
    ASSERT_TRUE(opened);
    bridge = new GameAppBridge(app);
    driver->setHost(bridge);
    host->addSprite(SmartPtr<Sprite>(new Sprite(solid("scene", 1024, 768, kScene), 0, 0, 0)));
  }
  void TearDown() override {
    driver->setHost(nullptr);
    delete bridge;
  }

  void render() {
    driver->setCustomCursor(false);
    driver->render();
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(pixels, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }
  bool shows(int x, int y, Color c) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 1024 + x) * 4];
    return std::abs(p[0] - c.r) <= 1 && std::abs(p[1] - c.g) <= 1 && std::abs(p[2] - c.b) <= 1;
  }
  // Every pixel of the 40 x 40 square at (x, y) shows the colour.
  bool square(int x, int y, Color c) const {
    for (int j = y; j < y + 40; ++j)
      for (int i = x; i < x + 40; ++i)
        if (!shows(i, j, c)) return false;
    return true;
  }

  static GLVideoDriver* driver;
  static bool opened;
  GameAppBridge* bridge = nullptr;
  std::vector<uint8_t> pixels;
};

GLVideoDriver* GLPieceDragTest::driver = nullptr;
bool GLPieceDragTest::opened = false;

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
