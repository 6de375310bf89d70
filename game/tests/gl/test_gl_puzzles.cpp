// A decorated tree puzzle drawn by the OpenGL driver on a virtual X server:
// the frame, the introduction, the close and skip buttons, the closing
// shrink half-way, and a solved puzzle closing under its plate.
#include <gtest/gtest.h>

#include <cstdlib>

#include "glapptestkit.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "hmpuzzles/solvedplate.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

using glapptest::Rgb;

const Color kBack(200, 160, 40, 255);

gametest::Files puzzleFiles() {
  gametest::Files files;
  auto solid = [&](const char* name, int w, int h, Color c) {
    files[std::string(name) + ".png"] = imagetest::makePng(w, h, 6, imagetest::solid(c));
  };
  solid("pz_back", 800, 600, kBack);
  solid("room", 1024, 768, Color(200, 200, 200, 255));
  solid("spot", 40, 40, Color(10, 200, 10, 255));
  solid("pz_solved", 400, 120, Color(240, 220, 130, 255));
  for (const char* b : {"interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                        "interface_zoomin_close_highlight"})
    solid(b, 30, 30, Color(250, 0, 0, 255));
  for (const char* b : {"cs_btn_skip_normal", "cs_btn_skip_pressed", "cs_btn_skip_high"})
    solid(b, 90, 58, Color(0, 120, 250, 255));
  solid("cs_btn_skip_disabled", 90, 58, Color(120, 120, 120, 255));
  files["interface_zoomin_frame.png"] = imagetest::makePng(1044, 786, 6, [](int x, int y) {
    bool border = x < 40 || y < 40 || x >= 1004 || y >= 746;
    return border ? Color(90, 90, 90, 255) : Color(0, 0, 0, 0);
  });
  files["pz_gl.tree"] =
      "puzzle = {\n mode = { offset = [112, 50], backgrounds = [pz_back] }\n pieces = [\n"
      "  { id = a, position = [300, 300], startstate = s, states = { s = { image = spot, actions = { onClick = { "
      "commands = [ { type = stateChange, target = a, state = t } ] } } }, t = { image = spot } }, solution = { "
      "states = [t] } }\n ]\n}\n";
  return files;
}

class Owner : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t) override { ids.push_back(id); }
  std::vector<int> ids;
};

class GLPuzzleTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startGame(puzzleFiles()));
    app->getStringTable().set("PZ_GL.TREE_HINT0", "Find the odd one");
    pushBase();
    host = new HMSMM(&owner);
    puzzle = dynamic_cast<Puzzle*>(host->activateSuspendableMode("Puzzle", "finishpainting",
                                                                 List<String>(String("pz_gl.tree"))));
    ASSERT_NE(puzzle, nullptr);
    decorator = dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(puzzle));
  }
  void TearDown() override {
    delete host;
    GLAppTest::TearDown();
  }
  // Pixels of the band that are neither the puzzle back nor black.
  int inkIn(int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const uint8_t* p = at(x, y);
        bool back = std::abs(p[0] - kBack.r) < 8 && std::abs(p[1] - kBack.g) < 8 && std::abs(p[2] - kBack.b) < 8;
        bool black = p[0] < 8 && p[1] < 8 && p[2] < 8;
        if (!back && !black) ++n;
      }
    return n;
  }

  Owner owner;
  HMSMM* host = nullptr;
  Puzzle* puzzle = nullptr;
  HMPuzzleDecorator* decorator = nullptr;
};

TEST_F(GLPuzzleTest, TheDecoratedPuzzleShowsFrameIntroductionCloseAndSkip) {
  frames(40);
  draw();
  EXPECT_TRUE(pixelIs(512, 325, {200, 160, 40}));  // the puzzle's back
  EXPECT_TRUE(pixelIs(5, 500, {90, 90, 90}));      // the frame
  EXPECT_TRUE(pixelIs(890, 41, {250, 0, 0}));      // the close button
  EXPECT_TRUE(pixelIs(190, 60, {120, 120, 120}));  // the skip button, disabled
  EXPECT_GT(inkIn(147, 685, 877, 755), 20);        // the introduction's letters
}

// Round a puzzle whose picture leaves the scene showing, the scene is
// dimmed as under a close-up, and comes back lit once the puzzle is closed.
TEST_F(GLPuzzleTest, TheSceneRoundThePuzzleIsDimmed) {
  base->addSprite(SmartPtr<Sprite>(new Sprite("room", 0, 0, 0)));
  frames(40);
  draw();
  EXPECT_TRUE(pixelIs(512, 325, {200, 160, 40}));
  EXPECT_TRUE(pixelIs(70, 400, {100, 100, 100}, 4));  // between the frame and the picture
  EXPECT_TRUE(pixelIs(512, 660, {100, 100, 100}, 4));
  decorator->onCallback(HMPuzzleDecorator::ID_CLOSE, 0);
  frames(40);
  draw();
  EXPECT_TRUE(pixelIs(70, 400, {200, 200, 200}));
}

TEST_F(GLPuzzleTest, TheClosingShrinksAboutTheCentreHalfWay) {
  frames(40);
  draw();
  EXPECT_TRUE(pixelIs(150, 325, {200, 160, 40}));
  decorator->onCallback(HMPuzzleDecorator::ID_CLOSE, 0);
  frames(13);  // 0.26 s of the 0.5 s
  draw();
  // Scaled to about 0.78 about (512, 325) and faded part of the way.
  EXPECT_TRUE(pixelIs(150, 325, {0, 0, 0}));
  EXPECT_TRUE(pixelIs(5, 500, {0, 0, 0}));
  const uint8_t* c = at(512, 325);
  EXPECT_GT(c[0], 200 * 0.4);
  EXPECT_LT(c[0], 200 * 0.9);
  EXPECT_TRUE(pixelIs(300, 325, {c[0], c[1], c[2]}, 6)) << "inside the shrunk back";
  frames(20);
  draw();
  EXPECT_TRUE(pixelIs(150, 325, {200, 160, 40})) << "the originals are back after the 502";
  EXPECT_EQ(std::vector<int>{502}, owner.ids);
}

// A solved puzzle shrinks away as one picture under its plate: its
// backdrop still hides the room, the plate, clear of the piece, shows its
// face evenly, and the veil still lies evenly over the whole panel.
TEST_F(GLPuzzleTest, ASolvedPuzzleClosesAsOnePictureUnderItsPlate) {
  base->addSprite(SmartPtr<Sprite>(new Sprite("room", 0, 0, 0)));
  frames(40);
  // The piece at (412, 350) solves the puzzle; the plate will cover it.
  app->dispatchMouseMove(432, 370, true);
  app->dispatchMouseButtonDown(1, 432, 370);
  app->dispatchMouseButtonUp(1, 432, 370);
  frames(static_cast<int>(solvedplate::HOLD_SECONDS * 50) - 10);
  // Where the plate stands: clear of the piece, which it would hide.
  Rect at;
  const Qel::List<SmartPtr<Sprite>> shown = app->getTopMode()->getSprites();
  for (int i = 0; i < shown.size(); ++i)
    if (shown[i]->getLayer() == solvedplate::LAYER) at = shown[i]->getBounds();
  ASSERT_GT(at.getWidth(), 0);
  EXPECT_FALSE(at.contains(Point(432, 370)));
  draw();
  const glapptest::Rgb veiledFrame = rgbAt(5, 500);
  ASSERT_GT(veiledFrame.r, 20) << "not closing yet";
  // The closing begins when the frame starts to shrink.
  int waited = 0;
  for (; waited < 100; ++waited) {
    frame();
    draw();
    if (!pixelIs(5, 500, veiledFrame)) break;
  }
  ASSERT_LT(waited, 100);
  frames(12);  // 0.26 s of the 0.5 s: scaled to about 0.78 about (512, 325)
  draw();
  keep("puzzle_solved_closing");
  auto shrunk = [](int x, int y) {
    return std::make_pair(static_cast<int>(512 + 0.78f * (x - 512)), static_cast<int>(325 + 0.78f * (y - 325)));
  };
  // The backdrop, veiled and shaded evenly, with none of the room's blue.
  std::vector<glapptest::Rgb> back;
  for (const auto& [x, y] : {shrunk(250, 200), shrunk(512, 200), shrunk(780, 200), shrunk(250, 560),
                             shrunk(512, 300), shrunk(780, 560)})
    back.push_back(rgbAt(x, y));
  EXPECT_GT(back[0].r, 10);
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_TRUE(pixelIs(shrunk(250, 200).first, shrunk(250, 200).second, back[i], 4)) << i;
    EXPECT_LE(back[i].b * 4, back[i].r) << "the room shows through, " << i;
  }
  // The plate's face even as it shrinks, left and right of its word, where
  // its shrinking copy is drawn.
  Rect drawn;
  const Qel::List<SmartPtr<Sprite>> closing = app->getTopMode()->getSprites();
  for (int i = 0; i < closing.size(); ++i) {
    SmartPtr<Image> image = closing[i]->getImage();
    float sx = 1.0f, sy = 1.0f;
    closing[i]->getScaleXY(sx, sy);
    if (image && sx < 1.0f && image->getWidth() == at.getWidth() && image->getHeight() == at.getHeight())
      drawn = closing[i]->getDrawnBounds();
  }
  ASSERT_GT(drawn.getWidth(), 0);
  const int faceY = drawn.top + drawn.getHeight() / 2, inset = drawn.getWidth() / 8;
  const glapptest::Rgb plate = rgbAt(drawn.right - inset, faceY);
  EXPECT_GT(plate.r, 60);
  EXPECT_TRUE(pixelIs(drawn.left + inset, faceY, plate, 4));
}

}  // namespace
