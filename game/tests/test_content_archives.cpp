// The sample case's archives, wind and strongbox close-up: the scenes of the
// built packs played by SceneMode.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "scene/builtcontentkit.h"
#include "gametestkit.h"
#include "graphics/font.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "platform/sdlttffont.h"
#include "scene/scenemode.h"
#include "scene/spriteholeeffect.h"
#include "temphome.h"

namespace {

namespace fs = std::filesystem;
using Qel::SmartPtr;

class PlayedScene : public SceneMode {
 public:
  explicit PlayedScene(const char* file) : SceneMode(file) {}
  using HiddenObjectCore::m_lGlobalConditions;
  using SceneMode::m_bWind;
  using SceneMode::m_pMessageLabel;
  using SceneMode::m_pSpriteHole;
  using SceneMode::m_pWindEmitter;
  using SceneMode::m_pWindTimer;
  using SceneMode::m_sObjectSet;
};

class ContentScenesTest : public BuiltContentTest {
 protected:
  void SetUp() override {
    BuiltContentTest::SetUp();
    if (HasFatalFailure()) return;
    profile->setTipsAsked(true);
  }
  PlayedScene* play(const char* file) {
    auto* scene = new PlayedScene(file);
    try {
      app->pushMode(scene);
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << file << ": " << e.getMessage();
    }
    return scene;
  }
  void seconds(float s) {
    for (float t = 0.0f; t < s; t += 0.05f) app->update(0.05f);
  }

};

TEST_F(ContentScenesTest, TheArchivesGoDarkWithTheSpotlightAndChangeTheirSet) {
  PlayedScene* scene = play("c01_04c.hos");
  ASSERT_NE(scene->m_pSpriteHole, nullptr);
  // The frame's own soft edge rounds the light: no fill-ins.
  EXPECT_EQ(scene->m_pSpriteHole->getRects().size(), 0);
  EXPECT_EQ(scene->m_pSpriteHole->getHoleWidth(), 280);
  EXPECT_EQ(std::string(scene->m_sObjectSet.getChars()), "a");
  EXPECT_TRUE(app->hasString("c01_04c_d04"));
  EXPECT_TRUE(app->hasString("c01_04c_d05"));
  // The light cycle: the spotlight comes on and the first dialogue opens.
  app->getPlatform()->setMousePosition(500, 400);
  seconds(SceneMode::ARCHIVES_FIRST_DARK + 1.0f + 5.0f + 2.5f);
  EXPECT_TRUE(scene->m_pSpriteHole->isEnabled());
  EXPECT_TRUE(scene->m_lGlobalConditions.containsValue("spriteholeeffecton"));
  EXPECT_GE(scene->m_pSpriteHole->getPieces().size(), 4);
  EXPECT_NE(scene->getDialog(), nullptr);
  EXPECT_TRUE(profile->isDialogueD04Played());
  // The other set's pictures are in the packs.
  scene->m_sObjectSet = "b";
  EXPECT_NO_THROW(scene->updateObjectSet());
}

// When the lights come back by themselves, what was said of the dark goes
// and the message line says so.
TEST_F(ContentScenesTest, WhenTheLightsComeBackTheDarkMessageGoesAndTheyAreSaidToBeBack) {
  PlayedScene* scene = play("c01_04c.hos");
  app->getPlatform()->setMousePosition(500, 400);
  seconds(SceneMode::ARCHIVES_FIRST_DARK + 1.0f + 5.0f + 2.5f);
  ASSERT_TRUE(scene->m_pSpriteHole->isEnabled());
  ASSERT_NE(scene->getDialog(), nullptr);
  seconds(20.0f);
  ASSERT_FALSE(scene->m_pSpriteHole->isEnabled());
  EXPECT_EQ(scene->getDialog(), nullptr);
  EXPECT_EQ(std::string(scene->m_pMessageLabel->getText().getChars()), app->getString("c01_04c_lights_back"));
  EXPECT_FLOAT_EQ(scene->m_pMessageLabel->getAlpha(), 1.0f);
}

// Left in the dark phase, the archives come back lit: the spotlight's
// condition saved with the case switches nothing on, neither on the return
// nor when a mode over the scene closes; the light cycle darkens them again.
TEST_F(ContentScenesTest, LeftInTheDarkTheArchivesComeBackLitUntilTheirCycleDarkensThem) {
  app->pushMode(new GameMode());
  PlayedScene* scene = play("c01_04c.hos");
  app->getPlatform()->setMousePosition(500, 400);
  seconds(SceneMode::ARCHIVES_FIRST_DARK + 1.0f + 5.0f + 2.5f);
  ASSERT_TRUE(scene->m_pSpriteHole->isEnabled());
  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  seconds(0.2f);
  ASSERT_NE(app->getTopMode(), static_cast<GameMode*>(scene));

  PlayedScene* again = play("c01_04c.hos");
  ASSERT_TRUE(again->isRestored());
  EXPECT_FALSE(again->m_pSpriteHole->isEnabled());
  EXPECT_FALSE(again->m_lGlobalConditions.containsValue("spriteholeeffecton"));
  auto* over = new GameMode();
  app->pushMode(over);
  app->removeMode(over);
  delete over;
  again->onCallback(501, 0);
  EXPECT_FALSE(again->m_pSpriteHole->isEnabled());
  seconds(10.0f + 1.0f + 5.0f + 2.5f);
  EXPECT_TRUE(again->m_pSpriteHole->isEnabled());
}

// No leaves fall inside the mill.
TEST_F(ContentScenesTest, NoLeavesFallInsideTheMill) {
  PlayedScene* mill = play("c01_02a.hos");
  EXPECT_FALSE(mill->m_bWind);
  EXPECT_FALSE(mill->m_pWindTimer);
}

TEST_F(ContentScenesTest, TheStrongboxCloseUpShowsItsFirstTip) {
  PlayedScene* scene = play("c01_01a_hos.hos");
  EXPECT_EQ(scene->getSceneType(), SceneMode::TYPE_HIDDENOBJECTS);
  seconds(16.0f);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipFirstHO"));
}

}  // namespace
