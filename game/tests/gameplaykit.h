// The game started over fixture packs with the title screen's pictures, a
// case map script and a test scene mode in the scene-play seam; the splash
// and loading screens are ended so the main menu is top.
#pragma once

#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gamemode.h"
#include "gametestkit.h"
#include "hmprofile.h"
#include "mainmenu.h"
#include "qel2/error.h"
#include "scenemanager.h"
#include "sceneplayseam.h"

namespace gametest {

// The case map of the fixtures: stage 0 with the first scene, a locked
// scene and a dummy; stage 1 with two scenes and a cinematic; a push stage.
inline const char* fixtureMap() {
  return "Background stagebg0\n"
         "stageset\n"
         "scene ho c01_01a.hos 100 100 First\n"
         "scene ho c01_02.hos 200 100 Second\n"
         "notstarting\n"
         "scene dummy dummy_btn\n"
         "stageset\n"
         "scene ho c01_03.hos 100 200 Third\n"
         "scene cinematic cut1.xml\n"
         "scene ho c01_04.hos 300 200 Fourth loc\n"
         "stagepush\n"
         "scene ho c01_05.hos 100 300 Fifth\n";
}

// Stand-ins for the scene scripts and cutscenes the map names and for the
// further names, where no pack holds them: the map refuses a name that no
// source holds, and the tests' scene modes do not read them.
inline void addStandIns(std::map<std::string, Files>& packs, const std::string& map,
                        const std::vector<std::string>& more = {}) {
  std::vector<std::string> names = more;
  std::istringstream lines(map);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword, kind, file;
    words >> keyword >> kind >> file;
    for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (keyword == "scene" && kind != "dummy" && !file.empty()) names.push_back(file);
  }
  for (const std::string& name : names) {
    bool held = false;
    for (const auto& [pack, files] : packs) held = held || files.count(name);
    if (!held) packs["case1.dat"][name] = "# a stand-in\n";
  }
}

// The packs with the title screen, the map and the profile dialogs' pictures.
inline std::map<std::string, Files> playPacks(const std::string& map = fixtureMap()) {
  std::map<std::string, Files> packs = defaultPacks();
  Files& common = packs["common.dat"];
  for (const char* name : {"back_button_normal", "dummy_btn", "dummy_btn_pressed", "loc", "loc_p", "loc_h", "stagebg0"})
    common[std::string(name) + ".png"] = png(30, 20, 200, 100, 50);
  common["slider_select_player.png"] = png(12, 16, 255, 255, 0);
  // The game's pause menu, quit question and tip.
  for (const char* name : {"popup_menu", "btn_options_normal", "btn_save_exit_normal", "btn_continue_normal",
                           "popup_quit", "btn_yes_normal", "btn_no_normal", "popup_tip", "btn_ok_normal", "arrow"})
    common[std::string(name) + ".png"] = png(40, 30, 90, 60, 120);
  common["help_arrow.anim"] = "seq default fps 10\nload arrow\nadd arrow\nadd arrow\n";
  common["c01_map.txt"] = map;
  addStandIns(packs, map);
  packs["cutscenes.dat"]["messages.txt"] += "MMWelcome Welcome, %s! 100%\n";
  return packs;
}

// A stand-in scene mode: records its file and ends with the code a test
// hands it.
class TestSceneMode : public GameMode {
 public:
  explicit TestSceneMode(const char* f) : file(f) { started().push_back(f); }
  static std::vector<std::string>& started() {
    static std::vector<std::string> files;
    return files;
  }
  // Leaves the code and ends the top scene; false when no scene is top.
  static bool finishRaw(int code) {
    GameMode* top = GameApp::getInstance()->getTopMode();
    if (!dynamic_cast<TestSceneMode*>(top)) return false;
    getCurrentProfile()->setSceneResultCode(code);
    top->endMode();
    return true;
  }
  static void finish(int code) {
    try {
      EXPECT_TRUE(finishRaw(code)) << "no scene on top";
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << "finish: " << e.getMessage();
    }
  }
  std::string file;
  // The name of its place the map gave it.
  std::string name;
};

inline void installTestScenePlay() {
  ScenePlayHooks& hooks = getScenePlayHooks();
  hooks.createSceneMode = [](const char* file, bool) -> GameMode* { return new TestSceneMode(file); };
  hooks.isSceneMode = [](GameMode* mode) { return dynamic_cast<TestSceneMode*>(mode) != nullptr; };
  hooks.namePlace = [](GameMode* mode, const char* name) {
    if (auto* scene = dynamic_cast<TestSceneMode*>(mode)) scene->name = name;
  };
  TestSceneMode::started().clear();
}

inline void removeTestScenePlay() { getScenePlayHooks() = ScenePlayHooks(); }

// The game started and its start-up screens ended.
class PlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_log = home / "test.log";
    openLogPath(m_log.c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    installTestScenePlay();
  }
  void TearDown() override {
    delete app;
    app = nullptr;
    removeTestScenePlay();
    closeLogFile();
  }
  // Starts over the packs; ends the splash and loading screens.
  void start(const std::map<std::string, Files>& packs = playPacks()) {
    folder.writePacks(packs);
    app = new TestHMApp();
    try {
      app->onInitApp();
      for (int i = 0; i < 2; ++i) app->getTopMode()->endMode();
    } catch (const Qel::Exception& e) {
      FAIL() << "start-up: " << e.getMessage();
    }
  }
  // A frame of ms milliseconds on the fake clock.
  void frame(int ms) {
    app->platform->advanceTicks(static_cast<unsigned int>(ms));
    app->frameStep(m_last, m_next, false);
  }
  MainMenu* menu() { return dynamic_cast<MainMenu*>(app->getMode(app->getModeCount() - 1)); }
  template <class T>
  T* top() {
    return dynamic_cast<T*>(app->getTopMode());
  }
  std::string logText() { return TempHome::read(m_log); }

  TempHome home;
  GameFolder folder;
  TestHMApp* app = nullptr;
  std::string m_log;
  int m_last = 0;
  int m_next = 0;
};

}  // namespace gametest

namespace gametest {

// A fixture that has made the first profile "Ann".
class ProfileFixture : public PlayFixture {
 protected:
  void startWithProfile(const std::map<std::string, Files>& packs = playPacks()) {
    start(packs);
    CreateProfileDialog* dialog = top<CreateProfileDialog>();
    ASSERT_NE(dialog, nullptr);
    try {
      dialog->getEditBox()->setText("Ann");
      dialog->onCallback(CreateProfileDialog::ID_OK, 0);
    } catch (const Qel::Exception& e) {
      FAIL() << "first profile: " << e.getMessage();
    }
    ASSERT_NE(getCurrentProfile(), nullptr);
    // The map's tip is a dialog of its own; these tests play without tips.
    getCurrentProfile()->setTipsEnabled(false);
    // Nor the scene's tutorial question.
    getCurrentProfile()->setTipsAsked(true);
  }
  // Frames until transitions are over (a place a step goes to shown on the
  // map first, then the fades).
  void settle(int ms = 5000) {
    for (int t = 0; t < ms; t += 50) frame(50);
  }
  SceneManager* map() {
    for (int i = 0; i < app->getModeCount(); ++i)
      if (SceneManager* m = dynamic_cast<SceneManager*>(app->getMode(i))) return m;
    return nullptr;
  }
  Case* currentCase() { return getCurrentProfile()->getCurrentCase().get(); }
  // Marks the scene's stored record completed, as scene play does.
  void complete(const char* file) {
    Qel::SmartPtr<HMSceneData> data = new HMSceneData();
    data->setCompleted(true);
    currentCase()->getSceneTable().set(file, data);
  }
  // What the configuration file on disk holds for the profile "Ann".
  std::string savedPoint() {
    app->loadConfig();
    HMProfileManager store;
    store.loadProfiles();
    HMProfile* p = store.getProfile("ann");
    if (!p) return "none";
    Qel::SmartPtr<Case> c = p->getCases().get(1);
    return "first=" + std::to_string(p->isFirstSceneStarted()) + " state=" + std::to_string(c->getState()) +
           " stage=" + std::to_string(c->getStage()) + " scene=" + c->getCurrentScene().getChars();
  }
};

}  // namespace gametest
