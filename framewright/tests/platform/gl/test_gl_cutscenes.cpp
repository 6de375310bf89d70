// A frame of a timeline cutscene and of a dialogue scene drawn by the OpenGL
// driver: the sprites sit where the camera and the layout put them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/glvideodriver.h"
#include "qel2/error.h"
#include "screens/cutscenemode.h"
#include "screens/cutsceneplayer.h"
#include "screens/cutscenetestkit.h"
#include "testing/glsuite.h"
#include "videotesthost.h"

namespace {

using Qel::SmartPtr;

class GLCutsceneTest : public cstest::CutsceneTest {
 protected:
  static void SetUpTestSuite() { driver = openCapturingDriver(&host, opened); }
  static void TearDownTestSuite() {
    delete driver;
    driver = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(opened);
    CutsceneTest::SetUp();
  }

  // Draws the mode's sprites alone on a cleared screen and reads them back.
  void render(GameMode* mode) {
    host.modes.clear();
    host.modes.emplace_back();
    host.modes[0].flags |= IVideoHost::MODE_CLEAR;
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) host.modes[0].sprites.push_back(sprites.get(i));
    driver->setCustomCursor(false);
    driver->render();
    host.frame++;
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(frame, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    host.modes.clear();
  }
  std::string pixel(int x, int y) const {
    const uint8_t* p = &frame[(static_cast<size_t>(y) * 1024 + x) * 4];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
  }

  static TestVideoHost host;
  static GLVideoDriver* driver;
  static bool opened;
  std::vector<uint8_t> frame;
};

TestVideoHost GLCutsceneTest::host;
GLVideoDriver* GLCutsceneTest::driver = nullptr;
bool GLCutsceneTest::opened = false;

TEST_F(GLCutsceneTest, ATimelineSpriteSeenThroughTheCamera) {
  solid("red", 40, 20, Color(255, 0, 0, 255));
  addFile("scene.xml",
          "<Scene version=\"1.2.0\" length=\"10\">"
          "<Timeline type=\"CameraTimeline\"><KeyFrame time=\"0\" x=\"100\" y=\"50\" alpha=\"1\" rotation=\"0\" "
          "scalex=\"2\" scaley=\"2\"/></Timeline>"
          "<Timeline type=\"SpriteTimeline\" file=\"pics\\red.png\" insxflag=\"align_left\" insyflag=\"align_top\">"
          "<KeyFrame time=\"0\" x=\"300\" y=\"250\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/>"
          "<KeyFrame time=\"1\" x=\"500\" y=\"250\" alpha=\"1\" rotation=\"0\" scalex=\"1\" scaley=\"1\"/>"
          "</Timeline></Scene>");
  CutscenePlayer* player = new CutscenePlayer("scene.xml");
  app->pushMode(player);
  app->update(0.5f);
  render(player);
  // World (400, 250) is screen (150, 100); the 40 x 20 picture drawn at half size.
  EXPECT_EQ(pixel(151, 101), "255,0,0");
  EXPECT_EQ(pixel(169, 109), "255,0,0");
  EXPECT_EQ(pixel(171, 105), "0,0,0");
  EXPECT_EQ(pixel(148, 105), "0,0,0");
  EXPECT_EQ(pixel(160, 111), "0,0,0");
  EXPECT_EQ(pixel(160, 98), "0,0,0");
}

TEST_F(GLCutsceneTest, ADialogueSceneInTheDefaultLook) {
  addFont("", 10);
  solid("bg", 200, 100, Color(0, 0, 255, 255));
  solid("maid_normal", 40, 80, Color(255, 0, 0, 255));
  addFile("scene.txt", "Background bg\nAddCharacter maid 300 1 100\nSpeak 0 | Bob | l1\n");
  CutsceneMode* mode = new CutsceneMode(nullptr, "scene.txt");
  app->pushMode(mode);
  app->update(0.25f);
  render(mode);
  // The background centred; the maid hangs from the middle of her top edge.
  EXPECT_EQ(pixel(413, 335), "0,0,255");
  EXPECT_EQ(pixel(610, 432), "0,0,255");
  EXPECT_EQ(pixel(411, 335), "0,0,0");
  EXPECT_EQ(pixel(281, 101), "255,0,0");
  EXPECT_EQ(pixel(318, 178), "255,0,0");
  EXPECT_EQ(pixel(278, 140), "0,0,0");
  EXPECT_EQ(pixel(322, 140), "0,0,0");
  EXPECT_EQ(pixel(300, 182), "0,0,0");
  // The grey panel below, the name box at (0, 416).
  EXPECT_EQ(pixel(700, 590), "128,128,128");
  EXPECT_EQ(pixel(60, 440), "64,64,64");
  EXPECT_EQ(pixel(85, 440), "0,0,0");
}

}  // namespace
