// Scene play drawn by the OpenGL driver on a virtual X server: a close-up
// over its parent (dimmer, frame, close button) and the message line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "glapptestkit.h"
#include "scene/scenemode.h"

using Qel::SmartPtr;

namespace {

using glapptest::Rgb;

gametest::Files sceneFiles() {
  gametest::Files files;
  auto solid = [&](const char* name, int w, int h, Color c) {
    files[std::string(name) + ".png"] = imagetest::makePng(w, h, 6, imagetest::solid(c));
  };
  solid("bg", 1024, 768, Color(20, 40, 60, 255));
  solid("closeup_bg", 600, 400, Color(200, 180, 40, 255));
  solid("door", 40, 30, Color(10, 200, 10, 255));
  solid("keya_f", 4, 4, Color(255, 255, 255, 255));
  for (const char* b : {"interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                        "interface_zoomin_close_highlight"})
    solid(b, 30, 30, Color(250, 0, 0, 255));
  // A frame whose 40-pixel border is grey and whose inside is clear.
  files["interface_zoomin_frame.png"] = imagetest::makePng(1044, 786, 6, [](int x, int y) {
    bool border = x < 40 || y < 40 || x >= 1004 || y >= 746;
    return border ? Color(90, 90, 90, 255) : Color(0, 0, 0, 0);
  });
  // The scene plays it when it starts (the held item is cleared).
  files["get_interactive_item.wav"] = dialogtest::silentWav();
  files["parent.hos"] =
      "Background bg\nGroup S\nClass sceneitem\nItem Door\nAction click\nDo OpenScene zoom.hos\nEndGroup\n";
  files["zoom.hos"] = "SceneType hiddenobjects\nFadeDark no\nBackground closeup_bg\nGroup Keys\nItem KeyA\nEndGroup\n";
  return files;
}

class GLSceneTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startGame(sceneFiles()));
    HMProfile* profile = makePlayer();
    profile->setCurrentCase(profile->getCases()[1]);
    setCurrentProfile(profile);
    pushBase();
    parent = new SceneMode("parent.hos");
    app->pushMode(parent);
  }

  SceneMode* parent = nullptr;
};

TEST_F(GLSceneTest, CloseUpOverItsParent) {
  frame();
  draw();
  EXPECT_TRUE(pixelIs(800, 600, {20, 40, 60}));
  parent->queueItemAction(parent->getItem("door"), "click", SmartPtr<HOItem>());
  parent->processCommands();
  ASSERT_NE(app->getTopMode(), parent);
  for (int i = 0; i < 100; ++i) frame();
  draw();
  EXPECT_TRUE(pixelIs(800, 600, {10, 20, 30}));   // the parent under the half dimmer
  EXPECT_TRUE(pixelIs(100, 100, {200, 180, 40}));  // the close-up's background
  EXPECT_TRUE(pixelIs(5, 500, {90, 90, 90}));      // the frame
  EXPECT_TRUE(pixelIs(890, 41, {250, 0, 0}));      // the close button
}

// The message shows on the dialogue's speech box, where a dialogue's first
// box stands, then goes.
TEST_F(GLSceneTest, MessageLineShowsItsBox) {
  frame();
  draw();
  EXPECT_TRUE(pixelIs(300, 30, {20, 40, 60}));
  parent->showMessage("Hello");
  for (int i = 0; i < 30; ++i) frame();
  draw();
  EXPECT_TRUE(pixelIs(300, 30, {100, 30, 30}));
  // Shown long enough to be read, then faded.
  for (int i = 0; i < 200; ++i) frame();
  draw();
  EXPECT_TRUE(pixelIs(300, 30, {20, 40, 60}));
}

}  // namespace
