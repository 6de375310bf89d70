// The sample case's scenes with the HUD, drawn by the OpenGL driver and read
// back: a message over a solved puzzle's tick, the bag's bar rising over the
// task list, and the archives fading out with the spotlight on. Each screen
// is kept in the build's smoke folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/modetransition.h"
#include "glapptestkit.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"

namespace {

class GLHudLooksTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startOverContent());
    HMProfile* profile = makePlayer();
    profile->setCurrentCase(profile->getCases()[1]);
    profile->setTipsEnabled(false);
    profile->setTipsAsked(true);
    setCurrentProfile(profile);
    pushBase();
    hud = new HUD();
    HUD::current = hud;
  }
  void TearDown() override {
    delete hud;
    HUD::current = nullptr;
    GLAppTest::TearDown();
  }
  SceneMode* enter(const char* file) {
    SceneMode* scene = nullptr;
    try {
      scene = new SceneMode(file);
      app->pushMode(scene);
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << file << ": " << e.getMessage();
    }
    app->getPlatform()->setMousePosition(512, 300);
    frames(20);
    return scene;
  }
  // The brightest pixel's channel sum inside the rectangle.
  int brightest(const Rect& r) const {
    int most = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const glapptest::Rgb p = rgbAt(x, y);
        most = std::max(most, p.r + p.g + p.b);
      }
    return most;
  }

  HUD* hud = nullptr;
};

// The message box covers a tick put on the back room's high emitter layer
// under it: no green of the badge shows through the box.
TEST_F(GLHudLooksTest, TheBackRoomsMessageIsDrawnOverItsTicks) {
  SceneMode* room = enter("c01_puzzles.hos");
  ASSERT_NE(room, nullptr);
  room->cmdAddParticleEmitter("puzzle_done.emitter", 512, 100, 900, "look_emitter", 0);
  room->showMessage("The door opens: the back room's puzzles are done.");
  frames(30);
  draw();
  keep("hudlooks_message_over_tick");
  int green = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 490; x < 540; ++x) {
      const glapptest::Rgb p = rgbAt(x, y);
      green += p.g > p.r + 40 && p.g > p.b + 40;
    }
  EXPECT_EQ(green, 0);
  // The box says it takes a click.
  room->showMessage("You take the rope from the boat: it is in your bag.");
  frames(30);
  draw();
  keep("hudlooks_message_cue");
}

// Frames of the bag's bar rising over the bridge's task list, kept to be
// looked at; at the top the whole list has given way.
TEST_F(GLHudLooksTest, TheBagsBarRisesOverTheTaskList) {
  SceneMode* bridge = enter("c01_01a.hos");
  ASSERT_NE(bridge, nullptr);
  bridge->cmdIncrementInventory("nail");
  bridge->cmdIncrementInventory("nail");
  bridge->cmdAddToInventory("oilcan");
  for (int i = 0; i < 500 && hud->getBarState() != HUD::BAR_HIDDEN; ++i) frame();
  ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  frames(60);
  draw();
  keep("hudlooks_bar_0_down");
  const Qel::List<Qel::SmartPtr<KLHOUILabel>>& labels = bridge->getLabelManager()->getShownLabels();
  ASSERT_GT(labels.size(), 0);
  hud->moveInventory(1, false);
  for (int k = 1; k <= 3; ++k) {
    frames(6);
    draw();
    keep("hudlooks_bar_" + std::to_string(k) + "_rising");
    // A line drawn lies wholly above the bar.
    const int top = hud->getInventoryFrame()->getDrawnBounds().top;
    for (int i = 0; i < labels.size(); ++i) {
      TextArea* text = labels[i]->getTextArea().get();
      if (text->getDisplayImage()) EXPECT_LE(text->getDrawnBounds().bottom, top) << k << " " << i;
    }
  }
  for (int i = 0; i < 100 && hud->getBarState() != HUD::BAR_SHOWN; ++i) frame();
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  draw();
  keep("hudlooks_bar_4_up");
}

// The archives lit by the spotlight fade out to black: under the fade the
// whole scene is as dark as its cover, no bright spot is left at the mouse.
TEST_F(GLHudLooksTest, TheArchivesFadeOutWithoutTheirSpotlight) {
  SceneMode* archives = enter("c01_04c.hos");
  ASSERT_NE(archives, nullptr);
  archives->setHoleEffect(true);
  app->getPlatform()->setMousePosition(520, 120);
  app->dispatchMouseMove(520, 120, true);
  frames(5);
  draw();
  keep("hudlooks_archives_lit");
  const Rect around(470, 70, 570, 170);
  const int lit = brightest(around);
  archives->endWithTransition(new TrnFadeToBlack(0.5f));
  frames(20);
  draw();
  keep("hudlooks_archives_fading");
  EXPECT_LT(brightest(around), lit / 3);
}

}  // namespace
