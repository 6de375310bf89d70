// The game's dialogs drawn by the OpenGL driver on a virtual X server: the
// options screen, the pause menu over its veil, a tip with an arrow and a
// three-line dialogue show the fixture pictures at their places.
#include <gtest/gtest.h>

#include <vector>

#include "glapptestkit.h"
#include "hmdialog.h"
#include "hmingamemenu.h"
#include "hmoptionsdialog.h"
#include "hmtipmode.h"

using Qel::SmartPtr;

namespace {

using glapptest::Rgb;

class GLDialogsTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    pixelTolerance = 2;
    ASSERT_NO_FATAL_FAILURE(startGame({}));
    setCurrentProfile(makePlayer());
    // A backdrop of one colour (90, 70, 50) under every dialog.
    pushBase("journal_bg");
  }
  // Draws one frame and reads it back.
  void draw() {
    stillFrame();
    GLAppTest::draw();
  }
};

TEST_F(GLDialogsTest, OptionsScreen) {
  openOptionsDialog();
  draw();
  EXPECT_TRUE(pixelIs(20, 20, {90, 70, 50}));      // the game behind
  EXPECT_TRUE(pixelIs(320, 232, {10, 20, 30}));    // the background, centred
  EXPECT_TRUE(pixelIs(705, 535, {10, 20, 30}));
  EXPECT_TRUE(pixelIs(510, 580, {200, 200, 0}));   // OK at (466, 548)
  EXPECT_TRUE(pixelIs(543, 377, {0, 255, 0}));     // window: on
  EXPECT_TRUE(pixelIs(343, 377, {255, 0, 0}));     // full screen: off
  EXPECT_TRUE(pixelIs(343, 447, {0, 255, 0}));     // casual: on
  EXPECT_TRUE(pixelIs(625, 512, {255, 0, 0}));     // custom cursor off: off
}

TEST_F(GLDialogsTest, PauseMenuOverItsVeil) {
  openInGameMenu(base);
  GameMode* menu = app->getTopMode();
  menu->update(0.3f);
  menu->update(0.3f);
  draw();
  // A quarter of the backdrop shows through the veil.
  EXPECT_TRUE(pixelIs(20, 20, {22, 17, 12}, 3));
  EXPECT_TRUE(pixelIs(370, 252, {40, 40, 90}));    // the menu picture
  EXPECT_TRUE(pixelIs(510, 340, {0, 0, 200}));     // continue at (452, 321)
  EXPECT_TRUE(pixelIs(510, 395, {0, 200, 200}));   // options at (452, 376)
  EXPECT_TRUE(pixelIs(510, 450, {200, 0, 200}));   // save and exit at (452, 432)
}

TEST_F(GLDialogsTest, TipWithAnArrow) {
  HMTipData* data = new HMTipData();
  data->arrows.add(SmartPtr<Arrow>(new Arrow(Point(900, 100), 0.0f)));
  getCurrentProfile()->getTipManager()->showTipOnce(true, "TipArrow", data);
  GameMode* tip = app->getTopMode();
  for (int i = 0; i < 10; ++i) tip->update(0.1f);
  draw();
  // The box, centred on x = 512, as tall as its one line and the OK button.
  EXPECT_TRUE(pixelIs(370, 500, {60, 60, 60}));
  EXPECT_TRUE(pixelIs(655, 500, {60, 60, 60}));
  EXPECT_TRUE(pixelIs(370, 300, {90, 70, 50}));
  EXPECT_TRUE(pixelIs(510, 520, {200, 200, 0}));    // OK at (465, 506), faded in
  EXPECT_TRUE(pixelIs(910, 110, {255, 128, 0}));    // the arrow at (900, 100)
  EXPECT_TRUE(pixelIs(890, 110, {90, 70, 50}));
}

TEST_F(GLDialogsTest, ThreeLineDialogue) {
  SmartPtr<HMDialog> dialog(new HMDialog(base, "ann|One%bob|Two%ann|Three", nullptr, Point(0, 0), nullptr, false));
  for (int i = 0; i < 10; ++i) base->update(0.1f);
  draw();
  EXPECT_TRUE(pixelIs(300, 130, {100, 30, 30}));    // right box at y 80
  EXPECT_TRUE(pixelIs(300, 280, {30, 30, 100}));    // left box at y 230
  EXPECT_TRUE(pixelIs(300, 430, {100, 30, 30}));    // right box at y 380
  EXPECT_TRUE(pixelIs(783, 80, {150, 200, 250}));   // ann's right portrait
  EXPECT_TRUE(pixelIs(241, 230, {50, 200, 50}));    // bob's left portrait
  EXPECT_TRUE(pixelIs(20, 600, {90, 70, 50}));
  dialog->detach();
}

}  // namespace
