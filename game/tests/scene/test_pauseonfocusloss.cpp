// A location paused by its menu and the options over it, driven by clicks
// and keys over the built packs: the display switch restarts the window,
// which loses the focus and gets it back; the options and the menu are
// left as before, and no focus loss stacks a second menu.
#include <gtest/gtest.h>

#include <string>

#include "hmingamemenu.h"
#include "hmoptionsdialog.h"
#include "hmtipmode.h"
#include "hudcontentkit.h"

using namespace hudcontent;

namespace {

class PauseTest : public HudContentTest {
 protected:
  int menus() {
    int n = 0;
    for (int i = 0; i < app->getModeCount(); ++i) n += dynamic_cast<HMInGameMenu*>(app->getMode(i)) ? 1 : 0;
    return n;
  }
  std::string stack() {
    std::string names;
    for (int i = 0; i < app->getModeCount(); ++i) names += std::string(typeid(*app->getMode(i)).name()) + " ";
    return names;
  }
  void key(int code) {
    app->dispatchKeyDown(code, 0);
    app->dispatchKeyUp(code, 0);
    steps(0.1f, 2);
  }
  void clickAt(int x, int y) {
    click(Point(static_cast<float>(x), static_cast<float>(y)));
    steps(0.1f, 2);
  }
  // The window's restart under a window manager.
  void focusLostAndBack() {
    app->onAppDeactivate();
    steps(0.1f, 2);
    app->onAppActivate();
    steps(0.1f, 2);
  }
  // A location with its menu (Escape) and the options (its button) open.
  HMGameOptionsDialog* optionsOverTheMenu(SceneMode* scene) {
    key(27);
    auto* menu = dynamic_cast<HMInGameMenu*>(app->getTopMode());
    EXPECT_NE(menu, nullptr) << stack();
    if (!menu) return nullptr;
    steps(0.1f, 6);
    clickAt(512, 410);
    auto* options = dynamic_cast<HMGameOptionsDialog*>(app->getTopMode());
    EXPECT_NE(options, nullptr) << stack();
    EXPECT_EQ(app->getMode(2), static_cast<GameMode*>(scene));
    return options;
  }
};

// The player's road: the display switched from the options, OK; the
// options again, OK; Escape leaves the menu.
TEST_F(PauseTest, TheDisplaySwitchFromTheOptionsLeavesThemAndTheMenuWorking) {
  SceneMode* scene = enter("c01_01a.hos");
  HMGameOptionsDialog* options = optionsOverTheMenu(scene);
  ASSERT_NE(options, nullptr);
  const bool full = app->isFullscreen();
  clickAt(full ? 547 : 345, 380);  // the other display mode
  EXPECT_NE(app->isFullscreen(), full);
  focusLostAndBack();
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(options)) << stack();
  EXPECT_EQ(menus(), 1) << stack();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    clickAt(520, 568);  // OK
    ASSERT_NE(dynamic_cast<HMInGameMenu*>(app->getTopMode()), nullptr) << stack();
    if (round == 0) {
      clickAt(512, 410);  // Options again
      ASSERT_NE(dynamic_cast<HMGameOptionsDialog*>(app->getTopMode()), nullptr) << stack();
    }
  }
  key(27);
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(scene)) << stack();
}

// Whatever stands over the pause (a tip over the options, the quit
// question over the menu), a focus loss finds the game paused already.
TEST_F(PauseTest, AFocusLossUnderAModeOverThePauseStacksNoSecondMenu) {
  const struct {
    const char* over;
    bool withOptions;
  } cases[] = {{"a tip over the options", true}, {"the quit question over the menu", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.over);
    SceneMode* scene = enter("c01_01a.hos");
    ASSERT_NE(optionsOverTheMenu(scene), nullptr);
    if (c.withOptions) {
      app->pushMode(new HMTipMode("TipCasualExpertMode", nullptr));
    } else {
      clickAt(520, 568);  // OK
      app->pushMode(new HMExitConfirmMode());
    }
    steps(0.1f, 2);
    focusLostAndBack();
    EXPECT_EQ(menus(), 1) << stack();
    while (app->getTopMode() != static_cast<GameMode*>(scene)) {
      app->getTopMode()->endMode();
      steps(0.1f, 1);
    }
    scene->endMode();
    steps(0.1f, 2);
  }
}

}  // namespace
