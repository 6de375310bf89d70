// Dialogs over a coloured scene drawn by the OpenGL driver and read back: the
// scene at half brightness under the dimmer, the frame's corners where the
// centred table puts them, and a hovered button showing its highlight
// picture while the others show the normal one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "dialogs/ingamemenu.h"
#include "dialogs/selectprofile.h"
#include "qel2/error.h"
#include "ui/dialogmode.h"
#include "../profiletestkit.h"
#include "testing/glsuite.h"

namespace {

using dialogtest::kButtonColor;
using dialogtest::kFrameColor;
using profiletest::ProfileTest;
using Qel::SmartPtr;

const Color kScene(200, 100, 40, 255);

class GLDialogTest : public GLSuite<ProfileTest> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GLSuite::SetUp());
    // The scene: one colour over the whole screen.
    base->addSprite(new Sprite(solid(nullptr, 1024, 768, kScene), 0, 0, 0));
  }

  Color at(int x, int y) const {
    const uint8_t* p = pixel(x, y);
    return Color(p[0], p[1], p[2], 255);
  }
  static bool near(Color a, Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }
  // Pixels of the sprite's screen rectangle that show the colour exactly.
  int count(Sprite* s, Color c) const {
    const Rect r = s->getBounds();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (near(at(x, y), c, 0)) ++n;
    return n;
  }

  // The scene dimmed to half outside the frame; the frame's corners just
  // outside the table (border 8), and the scene dimmed right beyond them.
  void expectDimmedAndFramed(DialogMode* dialog) {
    int x = 0, y = 0, w = 0, h = 0;
    dialog->getTable()->getPositionInts(x, y);
    dialog->getTable()->getSizeInts(w, h);
    EXPECT_EQ(x, (1024 - w) / 2);
    EXPECT_EQ(y, (768 - h) / 2);
    const Color dim(kScene.r / 2, kScene.g / 2, kScene.b / 2, 255);
    for (const auto& p : {std::pair<int, int>{2, 2}, {1020, 765}, {x - 9, y - 9}, {x + w + 8, y + h + 8}})
      EXPECT_TRUE(near(at(p.first, p.second), dim, 2)) << p.first << "," << p.second << " " << uitest::rgba(at(p.first, p.second));
    for (const auto& p : {std::pair<int, int>{x - 8, y - 8}, {x - 1, y - 1}, {x + w + 7, y - 8}, {x - 8, y + h + 7},
                          {x + w + 7, y + h + 7}, {x + w, y + h}})
      EXPECT_TRUE(near(at(p.first, p.second), kFrameColor, 0)) << p.first << "," << p.second << " " << uitest::rgba(at(p.first, p.second));
  }
  // The hovered button shows the highlight picture, the other the normal one.
  void expectHover(Button* hovered, Button* other) {
    moveTo(hovered);
    render();
    EXPECT_GT(count(hovered, kButtonColor[2]), 100);
    EXPECT_EQ(count(hovered, kButtonColor[0]), 0);
    EXPECT_GT(count(other, kButtonColor[0]), 100);
    EXPECT_EQ(count(other, kButtonColor[2]), 0);
  }
};

TEST_F(GLDialogTest, YesNoDialog) {
  dialogtest::RecordingTarget target;
  DlgYesNo* d = new DlgYesNo(&target, "Leave the house?", 1, 2);
  app->pushMode(d);
  frame(10);
  render();
  expectDimmedAndFramed(d);
  expectHover(findButton(d, "yes"), findButton(d, "no"));
  expectHover(findButton(d, "no"), findButton(d, "yes"));
}

TEST_F(GLDialogTest, InGameMenu) {
  dialogtest::RecordingTarget owner;
  InGameMenu* menu = new InGameMenu(&owner, nullptr, 0x04);
  app->pushMode(menu);
  frame(10);
  render();
  expectDimmedAndFramed(menu);
  expectHover(findButton(menu, "IGM_Quit"), findButton(menu, "IGM_Continue"));
}

TEST_F(GLDialogTest, ProfileChooser) {
  addProfiles({"Anna", "Bob"});
  app->setConfig("CurrentPlayerName", "bob");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  app->pushMode(chooser);
  frame(10);
  render();
  expectDimmedAndFramed(chooser);
  // The current player's name is checked: the pushed picture.
  Button* bob = findButton(chooser, "Bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_GT(count(bob, kButtonColor[1]), 100);
  expectHover(findButton(chooser, "SPD_Select"), findButton(chooser, "SPD_Cancel"));
  expectHover(findButton(chooser, "Anna"), findButton(chooser, "SPD_Delete"));
}

}  // namespace
