// The sample case with the HUD: its art from the built packs, an item that
// flies into the bar, is picked from it and used in the scene, a hint from
// the moon, and the mill's cupboard close-up whose finds are handed out
// together.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "hudcontentkit.h"
#include "platform/sdlttffont.h"
#include "ui/theme.h"

using Qel::SmartPtr;
using namespace hudcontent;

namespace {

namespace fs = std::filesystem;

TEST_F(HudContentTest, TheBridgesRopeIsPickedFromTheBarAndUsedOnThePost) {
  SceneMode* scene = enter("c01_01a.hos");
  ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(scene));
  // The art: the bar's frame is under the mouse at the bottom, not above.
  EXPECT_TRUE(hud->containsPoint(Point(500.0f, 720.0f)));
  EXPECT_FALSE(hud->containsPoint(Point(500.0f, 300.0f)));
  EXPECT_FALSE(hud->getInventoryFrame()->hitTestContent(Point(500.0f, 300.0f)));

  click(itemAt(scene, "boat"));
  steps(0.1f, 15);
  ASSERT_NE(hud->findItem("rope"), nullptr);
  EXPECT_EQ(hud->findItem("rope")->m_pSprite->getPosition(), Point(232.0f, 722.0f));

  click(slotOf("rope"));
  ASSERT_TRUE(scene->getCurrentItem());
  EXPECT_EQ(scene->getCurrentItem()->sName, Qel::String("rope"));
  click(itemAt(scene, "post"));
  steps(0.1f, 3);
  EXPECT_FALSE(scene->getCurrentItem());
  EXPECT_EQ(hud->findItem("rope"), nullptr);
  steps(0.1f, 15);
  EXPECT_TRUE(hud->getItems().isEmpty());
}

TEST_F(HudContentTest, AHintFromTheMoon) {
  SceneMode* scene = enter("c01_01a.hos");
  (void)scene;
  EXPECT_FALSE(hud->getHint()->isCharged());
  hud->resetHint();
  steps(0.1f, 1);
  ASSERT_TRUE(hud->getHint()->isCharged());
  click(Point(60.0f, 670.0f));
  EXPECT_EQ(hud->getHintUsages(), 1);
  EXPECT_FALSE(hud->getHint()->isCharged());
  ASSERT_TRUE(hud->getHint()->getEmitter());
  EXPECT_EQ(hud->getHint()->getEmitter()->getBezierSegmentCount(), 5);
  steps(0.1f, 10);
  EXPECT_GT(scene->getParticles().size() + hud->getHint()->getEmitter()->getParticleCount(), 0);
}

// A new player with tips on clicks the uncharged Hint while the key's found
// dialogue shows: the tip opens, which closes the pop-up inside the click.
TEST_F(HudContentTest, HintOverAFoundPopUpClosesItAndShowsTheTip) {
  profile->setTipsEnabled(true);
  SceneMode* scene = enter("c01_01a.hos");
  // The scene's first tip read and closed.
  for (int i = 0; i < 3 && dynamic_cast<HMTipMode*>(app->getTopMode()); ++i) {
    app->getTopMode()->endMode();
    steps(0.1f, 2);
  }
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  scene->queueItemAction(scene->getItem("key"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  for (int i = 0; i < 200 && !(scene->getDialog() && scene->getDialog()->isReady()); ++i) steps(0.05f, 1);
  ASSERT_NE(scene->getDialog(), nullptr);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  ASSERT_FALSE(hud->getHint()->isCharged());
  EXPECT_EQ(failure([&] { click(Point(60.0f, 748.0f)); }), "");
  EXPECT_EQ(scene->getDialog(), nullptr);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipHintRecharging"));
}

TEST_F(HudContentTest, TheCupboardsFindsArriveTogetherAndTheOilFreesTheWheel) {
  SceneMode* mill = enter("c01_02a.hos");
  EXPECT_EQ(failure([&] { click(itemAt(mill, "cupboard")); }), "");
  steps(0.1f, 8);
  auto* cupboard = dynamic_cast<SceneMode*>(app->getTopMode());
  ASSERT_NE(cupboard, nullptr);
  ASSERT_NE(cupboard, mill);
  EXPECT_EQ(hud->getParentMode(), static_cast<GameMode*>(cupboard));
  // The finds are queued: nothing reaches the bar before the collection.
  click(itemAt(cupboard, "rag"));
  steps(0.1f, 20);
  EXPECT_TRUE(hud->getItems().isEmpty());
  click(itemAt(cupboard, "jar"));
  for (int i = 0; i < 60 && !cupboard->getDialog(); ++i) steps(0.1f, 1);
  ASSERT_TRUE(cupboard->getDialog());
  EXPECT_EQ(std::string(cupboard->getDialog()->getText().getChars()), "none|2 new things are in your bag.");
  EXPECT_TRUE(hud->isLocked());
  ASSERT_NE(hud->findItem("nail"), nullptr);
  EXPECT_EQ(std::string(hud->findItem("nail")->m_pLabel->getText().getChars()), "x2");
  for (int i = 0; i < 100 && cupboard->getDialog(); ++i) {
    if (cupboard->getDialog()->isReady()) click(Point(500.0f, 400.0f));
    steps(0.1f, 1);
  }
  EXPECT_FALSE(hud->isLocked());
  steps(0.1f, 20);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(mill));
  EXPECT_EQ(hud->getParentMode(), static_cast<GameMode*>(mill));
  ASSERT_NE(hud->findItem("oilcan"), nullptr);
  hud->moveInventory(1, true);
  steps(0.1f, 1);
  click(slotOf("oilcan"));
  ASSERT_TRUE(mill->getCurrentItem());
  click(itemAt(mill, "wheel"));
  steps(0.1f, 3);
  EXPECT_FALSE(mill->getCurrentItem());
  EXPECT_EQ(hud->findItem("oilcan"), nullptr);
  EXPECT_NE(hud->findItem("nail"), nullptr);
}

}  // namespace
