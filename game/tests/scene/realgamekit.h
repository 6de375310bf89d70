// The game over the built packs, run by its own frame loop on the fake
// platform as the program runs it: started from the program's folder,
// played from the title screen through the case map, clicked through the
// platform, quit in order and started again from what is on disk.
#pragma once

#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <functional>
#include <typeinfo>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "hmprofile.h"
#include "hmrealtimecutscene.h"
#include "builtcontentkit.h"
#include "hudcontentkit.h"
#include "mainmenu.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "scenemanager.h"
#include "sceneplayseam.h"
#include "temphome.h"

namespace realgame {

using Qel::SmartPtr;

class RealGameTest : public ::testing::Test {
 protected:
  // The stage of the case map with the six places.
  static constexpr int kPlacesStage = 1;

  void SetUp() override {
    m_old = enterTheProgramsFolder(home);
    registerSceneMode();
    registerHUD();
    registerCutscenePlayers();
  }
  void TearDown() override {
    delete app;
    app = nullptr;
    getScenePlayHooks() = ScenePlayHooks();
    unregisterFontFactory("TrueType");
    TTF_Quit();
    closeLogFile();
    std::filesystem::current_path(m_old);
  }

  // Starts the program over what is on disk, to its title screen; a first
  // start names the player "Ann", who plays without tips from the case's
  // places on.
  void start() {
    app = new gametest::TestHMApp();
    try {
      app->onInitApp();
      m_last = m_next = static_cast<int>(app->getTicks());
      while (app->getTopMode() && !dynamic_cast<MainMenu*>(app->getTopMode()) &&
             !dynamic_cast<CreateProfileDialog*>(app->getTopMode())) {
        app->getTopMode()->endMode();
        frame();
      }
      if (auto* dialog = dynamic_cast<CreateProfileDialog*>(app->getTopMode())) {
        dialog->getEditBox()->setText("Ann");
        dialog->onCallback(CreateProfileDialog::ID_OK, 0);
        HMProfile* ann = getCurrentProfile();
        ASSERT_NE(ann, nullptr);
        ann->setTipsAsked(true);
        ann->setTipsEnabled(false);
        ann->setFirstSceneStarted(true);
        ann->getCases()[1]->setState(Case::STARTED);
        ann->getCases()[1]->setStage(kPlacesStage);
        getProfileStore()->saveProfiles();
      }
    } catch (const Qel::Exception& e) {
      FAIL() << "start: " << e.getMessage();
    }
    ASSERT_NE(dynamic_cast<MainMenu*>(app->getTopMode()), nullptr);
  }
  // Quits in order (the program's exit path), then starts again.
  void quitAndStart() {
    app->onExitApp();
    delete app;
    app = nullptr;
    start();
  }
  // Play, to the case map, or the place it resumes.
  void play() {
    auto* menu = dynamic_cast<MainMenu*>(app->getTopMode());
    ASSERT_NE(menu, nullptr);
    menu->onCallback(MainMenu::ID_PLAY, 0);
    ASSERT_TRUE(until([&] {
      return map() &&
             (app->getTopMode() == static_cast<GameMode*>(map()) || dynamic_cast<SceneMode*>(app->getTopMode()));
    })) << modes();
  }
  // Enters a place from the map, as its picture's click does (the place
  // Play resumed is there already); the place, once it or a close-up of it
  // is top.
  SceneMode* enter(const char* file) {
    if (auto* resumed = dynamic_cast<SceneMode*>(app->getTopMode())) {
      if (resumed->getSceneName() == file) return resumed;
      toMap();
    }
    SceneManager* m = map();
    EXPECT_NE(m, nullptr);
    if (!m) return nullptr;
    SmartPtr<HMStage> stage = m->getStages()[kPlacesStage];
    for (int i = 0; i < stage->lScenes.size(); ++i)
      if (stage->lScenes[i]->file == file) m->startScene(stage->lScenes[i]);
    // A place left with a close-up open opens it again over itself.
    EXPECT_TRUE(until([&] { return scene(file) && dynamic_cast<SceneMode*>(app->getTopMode()); }))
        << file << ": " << modes();
    return scene(file);
  }
  // Leaves the top scene for the map by the HUD's Map button.
  void toMap() {
    auto* top = dynamic_cast<SceneMode*>(app->getTopMode());
    ASSERT_NE(top, nullptr);
    top->onCallback(SceneMode::CB_TO_MAP, 0);
    ASSERT_TRUE(until([&] { return map() && app->getTopMode() == static_cast<GameMode*>(map()); }));
  }
  // A click on a thing of the scene through the platform, then frames.
  void clickItem(SceneMode* s, const char* item, int frames = 40) {
    ASSERT_NE(s, nullptr);
    const Point p = hudcontent::pictureCentre(s->getItem(item)->pSprite);
    app->platform->pushMouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
    app->platform->pushMouseButtonDown(1, static_cast<int>(p.x), static_cast<int>(p.y));
    app->platform->pushMouseButtonUp(1, static_cast<int>(p.x), static_cast<int>(p.y));
    for (int i = 0; i < frames; ++i) frame();
  }
  // One frame of ms milliseconds of play.
  void frame(int ms = 33) {
    app->platform->advanceTicks(static_cast<unsigned int>(ms));
    app->frameStep(m_last, m_next, false);
  }
  // Frames until ready, at most a minute of play.
  bool until(const std::function<bool()>& ready) {
    for (int i = 0; i < 1800 && !ready(); ++i) frame();
    return ready();
  }
  SceneManager* map() {
    for (int i = 0; i < app->getModeCount(); ++i)
      if (auto* m = dynamic_cast<SceneManager*>(app->getMode(i))) return m;
    return nullptr;
  }
  SceneMode* scene(const char* file) {
    for (int i = 0; i < app->getModeCount(); ++i)
      if (auto* s = dynamic_cast<SceneMode*>(app->getMode(i)))
        if (s->getSceneName() == file) return s;
    return nullptr;
  }
  std::string log() { return TempHome::read(home / "test.log"); }
  // The mode stack from the top, for failure messages.
  std::string modes() {
    std::string text;
    for (int i = 0; i < app->getModeCount(); ++i) text += std::string(typeid(*app->getMode(i)).name()) + " ";
    return text;
  }

  TempHome home;
  gametest::TestHMApp* app = nullptr;
  int m_last = 0, m_next = 0;
  std::filesystem::path m_old;
};

}  // namespace realgame
