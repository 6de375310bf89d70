// Tests over the built packs: the application started from the program's
// folder, with a new player "Ann" in case 1 as the current profile.
#pragma once

#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <filesystem>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "hmprofile.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "temphome.h"

// In the program's folder (or a game folder of the test's own), as the
// program starts: the log in home, the configuration's name, the fonts.
// Returns the folder that was current.
inline std::filesystem::path enterTheProgramsFolder(
    const TempHome& home, const std::filesystem::path& folder = std::filesystem::path(HM_GAME_EXE).parent_path()) {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  openLogPath((home / "test.log").c_str());
  setConfigFileName("hm", "Brightwell\\Hollowmere");
  EXPECT_EQ(TTF_Init(), 0);
  registerFontFactory("TrueType", Qel::SmartPtr<FontFactory>(new SDLTTFFactory()));
  return old;
}

// Back to the folder that was current, the fonts and the log let go.
inline void leaveTheProgramsFolder(const std::filesystem::path& old) {
  unregisterFontFactory("TrueType");
  TTF_Quit();
  closeLogFile();
  std::filesystem::current_path(old);
}

class BuiltContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = enterTheProgramsFolder(home);
    app = new gametest::TestHMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    store = gametest::useProfileStore(ownStore);
    profile = newPlayer();
  }
  void TearDown() override {
    gametest::dropOwnStore(ownStore);
    delete app;
    leaveTheProgramsFolder(m_old);
  }
  // "Ann" made anew in case 1 and made current.
  HMProfile* newPlayer() {
    setCurrentProfile(nullptr);
    if (store->hasProfile("Ann")) store->deleteProfile("Ann");
    HMProfile* made = store->createProfile("Ann");
    made->setCurrentCase(made->getCases()[1]);
    setCurrentProfile(made);
    return made;
  }

  TempHome home;
  gametest::TestHMApp* app = nullptr;
  HMProfileManager* store = nullptr;
  HMProfileManager* ownStore = nullptr;
  HMProfile* profile = nullptr;
  std::filesystem::path m_old;
};
