// A location entered from the case map plays as a SceneMode: entered, left
// with "save and exit", and completed so that the map advances.
#include <gtest/gtest.h>

#include "gameplaykit.h"
#include "hudtestkit.h"
#include "hmpuzzles/puzzlehud.h"
#include "scene/hud.h"
#include "scene/scenemode.h"

using gametest::ProfileFixture;

namespace {

class SceneFromMapTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    gametest::removeTestScenePlay();
    registerSceneMode();
  }
  void play(const std::string& firstScene, const gametest::Files& more = {}) {
    auto packs = gametest::playPacks();
    packs["common.dat"]["c01_01a.hos"] = firstScene;
    for (const auto& [name, bytes] : more) packs["common.dat"][name] = bytes;
    startWithProfile(packs);
    try {
      menu()->onCallback(MainMenu::ID_PLAY, 0);
      settle();
    } catch (const Qel::Exception& e) {
      FAIL() << "play: " << e.getMessage();
    }
  }
};

TEST_F(SceneFromMapTest, TheFirstLocationPlaysAndIsLeftWithSaveAndExit) {
  play("Background stagebg0\nGlobal\nAction Start\nDo setcondition started\n");
  SceneMode* scene = top<SceneMode>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(std::string(scene->getSceneName().getChars()), "c01_01a.hos");
  EXPECT_NE(logText().find("Enter Scene: c01_01a.hos"), std::string::npos);
  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  settle(500);
  EXPECT_EQ(top<SceneMode>(), nullptr);
  ASSERT_TRUE(currentCase()->getSceneTable().hasKey("c01_01a.hos"));
  EXPECT_TRUE(currentCase()->getSceneTable().get("c01_01a.hos")->isStored());
}

TEST_F(SceneFromMapTest, ACompletedLocationFadesBackToTheMap) {
  play("Background stagebg0\nGlobal\nAction Start\nDo SceneCompleted\n");
  settle(3000);
  EXPECT_EQ(top<SceneMode>(), nullptr);
  ASSERT_NE(map(), nullptr);
  EXPECT_TRUE(currentCase()->getSceneTable().get("c01_01a.hos")->isCompleted());
  EXPECT_EQ(currentCase()->getCurrentScene(), Qel::String(""));
}

// A mode over the map that the HUD is put over, as a puzzle's is; records
// whether the HUD was still over it when it was deleted.
class HudHolder : public GameMode {
 public:
  ~HudHolder() override { stillUnderHud() = HUD::current && HUD::current->getParentMode() == this; }
  static bool& stillUnderHud() {
    static bool under = false;
    return under;
  }
};

TEST_F(SceneFromMapTest, TheApplicationsEndTakesTheHudOffTheModeItIsOverBeforeTheModesGo) {
  registerHUD();
  play("Background stagebg0\nGlobal\nAction Start\nDo setcondition started\n", hudtest::hudPictures());
  SceneMode* scene = top<SceneMode>();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(HUD::current, nullptr);
  auto* holder = new HudHolder();
  try {
    app->pushMode(holder);
    puzzlehud::attach(holder);
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  ASSERT_EQ(HUD::current->getParentMode(), static_cast<GameMode*>(holder));
  HudHolder::stillUnderHud() = true;
  // The application goes without its exit path, as at a kill or a crash's end.
  delete app;
  app = nullptr;
  EXPECT_FALSE(HudHolder::stillUnderHud());
}

}  // namespace
