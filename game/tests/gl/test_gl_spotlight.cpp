// The archives' spotlight drawn by the OpenGL driver on a virtual X server:
// dark outside the hole, the scene inside, the frame on the hole, and the
// hole's corners rounded by fill-ins.
#include <gtest/gtest.h>

#include <cstdlib>

#include "glapptestkit.h"
#include "platform/iplatform.h"
#include "scene/scenemode.h"
#include "hmprofile.h"

namespace {

using glapptest::Rgb;

const Rgb kScene{20, 40, 60};
const Rgb kDark{0, 0, 0};
const Rgb kFrame{200, 200, 200};

gametest::Files spotlightFiles() {
  gametest::Files files;
  files["bg.png"] = imagetest::makePng(1024, 768, 6, imagetest::solid(Color(20, 40, 60, 255)));
  files["dark.png"] = imagetest::makePng(1024, 768, 6, imagetest::solid(Color(0, 0, 0, 255)));
  // A 100 x 80 frame with a 4-pixel border and a clear inside.
  files["frame.png"] = imagetest::makePng(100, 80, 6, [](int x, int y) {
    const bool border = x < 4 || y < 4 || x >= 96 || y >= 76;
    return border ? Color(200, 200, 200, 255) : Color(0, 0, 0, 0);
  });
  // 10-pixel squares fill in the four inner corners of the hole.
  files["holes.txt"] = "Rect -50 -40 -40 -30\nRect 40 -40 50 -30\nRect -50 30 -40 40\nRect 40 30 50 40\n";
  // The scene's entry drops the held item with a click.
  files["get_interactive_item.wav"] = dialogtest::silentWav();
  files["arch.hos"] = "SceneType archives\nBackground bg\nOverlay dark\nHole frame holes.txt\n";
  return files;
}

class GLSpotlightTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startGame(spotlightFiles()));
    makeQuietPlayer();
    pushBase();
    scene = new SceneMode("arch.hos");
    app->pushMode(scene);
  }
  void pointerAt(int x, int y) {
    app->getPlatform()->setMousePosition(x, y);
    frame();
    draw();
  }

  SceneMode* scene = nullptr;
};

TEST_F(GLSpotlightTest, TheHoleFollowsThePointer) {
  // Switched off, the scene is lit.
  pointerAt(300, 200);
  EXPECT_TRUE(pixelIs(800, 600, kScene));
  scene->setHoleEffect(true);
  pointerAt(300, 200);
  // Dark outside, the scene inside, the frame on the hole's edges.
  EXPECT_TRUE(pixelIs(800, 600, kDark));
  EXPECT_TRUE(pixelIs(10, 10, kDark));
  EXPECT_TRUE(pixelIs(245, 200, kDark));
  EXPECT_TRUE(pixelIs(300, 200, kScene));
  EXPECT_TRUE(pixelIs(300, 165, kScene));
  EXPECT_TRUE(pixelIs(251, 200, kFrame));
  EXPECT_TRUE(pixelIs(300, 161, kFrame));
  EXPECT_TRUE(pixelIs(348, 200, kFrame));
  EXPECT_TRUE(pixelIs(300, 238, kFrame));
  // Moved: the hole goes with it.
  pointerAt(700, 500);
  EXPECT_TRUE(pixelIs(300, 200, kDark));
  EXPECT_TRUE(pixelIs(700, 500, kScene));
  EXPECT_TRUE(pixelIs(651, 500, kFrame));
  // Off again: all lit.
  scene->setHoleEffect(false);
  pointerAt(700, 500);
  EXPECT_TRUE(pixelIs(300, 200, kScene));
  EXPECT_TRUE(pixelIs(651, 500, kScene));
}

TEST_F(GLSpotlightTest, FillInsRoundTheHolesCorners) {
  scene->setHoleEffect(true);
  pointerAt(500, 400);
  // Inside the frame, each inner corner is dark; the middle of each edge is
  // not.
  for (const auto& [x, y] : {std::pair{456, 366}, {544, 366}, {456, 434}, {544, 434}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(pixelIs(x, y, kDark));
  }
  for (const auto& [x, y] : {std::pair{500, 366}, {456, 400}, {544, 400}, {500, 434}, {500, 400}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(pixelIs(x, y, kScene));
  }
}

// Every frame drawn from the entry through the light cycle: the lights fail
// in a flicker, the dark goes straight to the spotlight and back to the
// lights, and no state shows for less than a flicker's step (no frame drawn
// lit between the dark and the spotlight).
TEST_F(GLSpotlightTest, EveryFrameFromTheEntryIsLitDarkOrSpotlit) {
  getCurrentProfile()->setDialogueD04Played(true);
  getCurrentProfile()->setDialogueD05Played(true);
  app->getPlatform()->setMousePosition(300, 200);
  std::vector<std::pair<char, int>> runs;
  for (int i = 0; i < 1600; ++i) {
    frame();
    draw();
    // Lit, all dark, or dark round a lit hole at the pointer.
    const char state = pixelIs(800, 600, kScene) ? 'L' : !pixelIs(800, 600, kDark) ? '?'
                       : pixelIs(300, 200, kScene)  ? 'S'
                                                    : 'D';
    if (runs.empty() || runs.back().first != state)
      runs.emplace_back(state, 1);
    else
      ++runs.back().second;
  }
  std::string seen;
  for (const auto& [state, count] : runs) seen += std::string(1, state) + std::to_string(count) + " ";
  SCOPED_TRACE(seen);
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs.front().first, 'L');
  int spotlit = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_NE(runs[i].first, '?');
    if (i + 1 < runs.size()) EXPECT_GE(runs[i].second, 5);
    if (runs[i].first != 'S') continue;
    ++spotlit;
    EXPECT_EQ(runs[i - 1].first, 'D');
    if (i + 1 < runs.size()) EXPECT_EQ(runs[i + 1].first, 'L');
  }
  EXPECT_EQ(spotlit, 1);
}

}  // namespace
