// Scene play drawn by the OpenGL driver on a virtual X server: a close-up
// over its parent (dimmer, frame, close button) and the message line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dialogtestkit.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"
#include "scene/scenemode.h"

using Qel::SmartPtr;

namespace {

struct Rgb {
  int r, g, b;
};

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

class GLSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writePacks(dialogtest::dialogPacks(sceneFiles()));
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    app = new HMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    app->setFullscreen(false);
    // The title screen made the store; one of our own only without it.
    store = getProfileStore();
    if (!store) {
      store = ownStore = new HMProfileManager();
      setProfileStore(store);
    }
    HMProfile* profile = store->createProfile("Ann");
    profile->setCurrentCase(profile->getCases()[1]);
    setCurrentProfile(profile);
    video = dynamic_cast<GLVideoDriver*>(app->getVideoDriver());
    ASSERT_NE(video, nullptr);
    base = new GameMode();
    base->addFlags(GameMode::FLAG_CLEAR);
    app->pushMode(base);
    parent = new SceneMode("parent.hos");
    app->pushMode(parent);
  }
  void TearDown() override {
    // The title screen's store goes with the title screen.
    if (ownStore) {
      setCurrentProfile(nullptr);
      setProfileStore(nullptr);
      delete ownStore;
    }
    delete app;
    closeLogFile();
  }
  void frame() {
    // A step of 20 ms of play, whatever the real clock did.
    int next = static_cast<int>(app->getTicks());
    int last = next - 20;
    app->frameStep(last, next, false);
  }
  void draw() {
    int width = 0, height = 0;
    ASSERT_TRUE(video->readFrame(rgba, width, height));
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
  }
  ::testing::AssertionResult pixelIs(int x, int y, Rgb want, int tolerance = 3) {
    const uint8_t* p = &rgba[(y * 1024 + x) * 4];
    if (std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance &&
        std::abs(p[2] - want.b) <= tolerance)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", "
                                         << int(p[1]) << ", " << int(p[2]) << "), not (" << want.r << ", " << want.g
                                         << ", " << want.b << ")";
  }

  TempHome home;
  gametest::GameFolder folder;
  HMApp* app = nullptr;
  HMProfileManager* store = nullptr;
  HMProfileManager* ownStore = nullptr;
  GLVideoDriver* video = nullptr;
  GameMode* base = nullptr;
  SceneMode* parent = nullptr;
  std::vector<uint8_t> rgba;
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

TEST_F(GLSceneTest, MessageLineShowsItsBack) {
  frame();
  draw();
  EXPECT_TRUE(pixelIs(1000, 2, {20, 40, 60}));
  parent->showMessage("Hello");
  for (int i = 0; i < 30; ++i) frame();
  draw();
  EXPECT_TRUE(pixelIs(1000, 2, {0, 0, 0}));
  for (int i = 0; i < 100; ++i) frame();
  draw();
  EXPECT_TRUE(pixelIs(1000, 2, {20, 40, 60}));
}

}  // namespace
