// The game's framework puzzles drawn by the OpenGL driver on a virtual X
// server: the route finder's strip with its arrows after two scrolls, and a
// remove-pairs selection with its selected look, then a wrong pair fallen
// back and a correct pair gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "glapptestkit.h"
#include "imagetestutil.h"
#include "hmpuzzles/pz2-gps.h"
#include "hmpuzzles/pz2-rmvpairs.h"

using Qel::SmartPtr;

namespace {

using glapptest::Rgb;

const Rgb kBackdrop{90, 70, 50};
const Rgb kSamples[] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}, {0, 250, 250}, {250, 0, 250}};
const Rgb kArrow1{255, 128, 0};
const Rgb kArrow2{128, 0, 255};
const Rgb kTile{160, 160, 160};
const Rgb kSelected{250, 250, 40};

std::string png(int w, int h, Rgb c) {
  return imagetest::makePng(w, h, 6, imagetest::solid(Color(c.r, c.g, c.b, 255)));
}

// An opaque 50 x 50 patch at (x, 0) of a transparent 1024 x 60 canvas.
std::string arrowCanvas(int x, Rgb c) {
  return imagetest::makePng(1024, 60, 6, [=](int px, int py) {
    return px >= x && px < x + 50 && py < 50 ? Color(c.r, c.g, c.b, 255) : Color(0, 0, 0, 0);
  });
}

// One pattern and six samples; three visible spots 100 pixels apart at
// y = 400, every other spot far off the screen.
std::string gpsTree() {
  std::string pieces = "{ id = pattern, solution = { states = [ solved ] }, states = { default = { image = tile } } }\n";
  for (int i = 0; i < 6; ++i)
    pieces += "{ id = s" + std::to_string(i) + ", states = { default = { image = sample" + std::to_string(i) + " } } }\n";
  std::string spots = "{ point = [ 20, 100 ] }";
  for (int i = 0; i < 3; ++i) spots += ", { point = [ " + std::to_string(100 + 100 * i) + ", 400 ] }";
  for (int i = 0; i < 6; ++i) spots += ", { point = [ 3000, 3000 ] }";
  return "puzzle = {\n patterns = 1\n fixedSpots = 3\n spots = [ " + spots + " ]\n pieces = [\n" + pieces + " ]\n}\n";
}

std::string pairsTree() {
  std::string pieces;
  const char* ids[] = {"a1", "a2", "b1", "b2"};
  for (int i = 0; i < 4; ++i)
    pieces += std::string("{ id = ") + ids[i] + ", set = " + (i < 2 ? "A" : "B") + ", position = [ " +
              std::to_string(100 + 100 * i) +
              ", 300 ], states = {\n default = { image = tile, actions = { onClick = { commands = [ { type = stateChange, "
              "state = selected } ] } } }\n selected = { image = sel }, wrong = { image = tile }, correct = { image = tile }, "
              "empty = { image = tile } } }\n";
  return "puzzle = {\n sets = [ { id = A }, { id = B } ]\n pieces = [\n" + pieces + " ]\n}\n";
}

gametest::Files puzzleFiles() {
  gametest::Files files;
  files["backdrop.png"] = png(1024, 768, kBackdrop);
  files["tile.png"] = png(40, 40, kTile);
  files["sel.png"] = png(40, 40, kSelected);
  for (int i = 0; i < 6; ++i) files["sample" + std::to_string(i) + ".png"] = png(40, 40, kSamples[i]);
  files["pz_gps_arrow_1_normal.png"] = arrowCanvas(900, kArrow1);
  files["pz_gps_arrow_2_normal.png"] = arrowCanvas(960, kArrow2);
  files["gps.tree"] = gpsTree();
  files["pairs.tree"] = pairsTree();
  return files;
}

class GLGamePuzzlesTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    pixelTolerance = 2;
    ASSERT_NO_FATAL_FAILURE(startGame(puzzleFiles()));
    setCurrentProfile(makePlayer());
    pushBase("backdrop");
  }
  template <class Module>
  Module* open(const char* tree) {
    puzzle = new Puzzle(tree);
    Module* module = new Module(puzzle);
    puzzle->adoptListener(module);
    app->pushMode(puzzle);
    draw();
    draw();
    return module;
  }
  void click(int x, int y) {
    app->dispatchMouseMove(x, y, true);
    app->dispatchMouseButtonDown(1, x, y);
    app->dispatchMouseButtonUp(1, x, y);
  }
  // Draws one frame and reads it back.
  void draw() {
    stillFrame();
    GLAppTest::draw();
  }

  Puzzle* puzzle = nullptr;
};

TEST_F(GLGamePuzzlesTest, RouteFinderStripWithItsArrows) {
  PuzzleGPS* gps = open<PuzzleGPS>("gps.tree");
  // The start placement: samples 0 to 2 in the window.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(pixelIs(120 + 100 * k, 420, kSamples[k])) << k;
  EXPECT_TRUE(pixelIs(925, 25, kArrow1));
  EXPECT_TRUE(pixelIs(985, 25, kArrow2));
  EXPECT_TRUE(pixelIs(955, 25, kBackdrop));  // between the arrows
  click(925, 25);
  click(925, 25);
  draw();
  ASSERT_EQ(2, gps->getOffset());
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(pixelIs(120 + 100 * k, 420, kSamples[k + 2])) << k;
  EXPECT_TRUE(pixelIs(40, 120, kTile));          // the pattern stays
  EXPECT_TRUE(pixelIs(420, 420, kBackdrop));     // nothing past the window
  // One step back.
  click(985, 25);
  draw();
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(pixelIs(120 + 100 * k, 420, kSamples[k + 1])) << k;
}

TEST_F(GLGamePuzzlesTest, RemovePairsSelection) {
  open<PzRemovePairs>("pairs.tree");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(pixelIs(120 + 100 * i, 320, kTile)) << i;
  click(120, 320);
  draw();
  EXPECT_TRUE(pixelIs(120, 320, kSelected));
  EXPECT_TRUE(pixelIs(220, 320, kTile));
  // A piece of the other pair: both fall back.
  click(320, 320);
  draw();
  EXPECT_TRUE(pixelIs(120, 320, kTile));
  EXPECT_TRUE(pixelIs(320, 320, kTile));
  // The whole pair B goes.
  click(320, 320);
  draw();
  EXPECT_TRUE(pixelIs(320, 320, kSelected));
  click(420, 320);
  draw();
  EXPECT_TRUE(pixelIs(320, 320, kBackdrop));
  EXPECT_TRUE(pixelIs(420, 320, kBackdrop));
  EXPECT_TRUE(pixelIs(120, 320, kTile));
}

}  // namespace
