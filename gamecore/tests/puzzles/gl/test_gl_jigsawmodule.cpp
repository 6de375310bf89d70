// The tree-script jigsaw drawn by the OpenGL driver and read back: its pieces
// scattered over the start area, then dragged into the picture where they
// snap into place side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "puzzles/jigsawmodule.h"
#include "qel2/error.h"
#include "../moduletestkit.h"

namespace {

using namespace moduletest;

const Color kScene(30, 60, 200, 255);
const Color kPieces[3] = {Color(220, 40, 40, 255), Color(40, 220, 40, 255), Color(240, 200, 20, 255)};

class GLJigsawModuleTest : public ModuleTest {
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
    ModuleTest::SetUp();
    ASSERT_TRUE(opened);
    bridge = new GameAppBridge(app);
    driver->setHost(bridge);
    host->addSprite(SmartPtr<Sprite>(new Sprite(solid("scene", 1024, 768, kScene), 0, 0, 0)));
    // Piece i is 60 x 60 and lies 60 * i right of its container.
    for (int i = 0; i < 3; ++i) solid(("g" + std::to_string(i)).c_str(), 60, 60, kPieces[i])->setInsPointXY(-60 * i, 0);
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
  // Every pixel of the rectangle shows the colour.
  bool area(const Rect& r, Color c) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (!shows(x, y, c)) return false;
    return true;
  }

  static GLVideoDriver* driver;
  static bool opened;
  GameAppBridge* bridge = nullptr;
  std::vector<uint8_t> pixels;
};

GLVideoDriver* GLJigsawModuleTest::driver = nullptr;
bool GLJigsawModuleTest::opened = false;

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
