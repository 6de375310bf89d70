// Shared by the tests of the game's cutscene players: the engine's cutscene
// set-up with a soundtrack that knows a chosen set of contexts and records
// the switches, and a cursor hook that records the contexts.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "hmcutsceneplayer.h"
#include "screens/cutscenetestkit.h"

namespace hmcstest {

class ContextSoundtrack : public SoundtrackManager {
 public:
  bool hasContext(const char* name) override { return contexts.count(Qel::String(name).lower().getChars()) > 0; }
  void setContext(const char* name, int mode) override {
    switches.push_back(std::string(name) + " " + std::to_string(mode));
  }
  std::set<std::string> contexts;  // lower-cased
  std::vector<std::string> switches;
};

class MusicApp : public apptest::TestApp {
 public:
  SoundtrackManager* createSoundtrackManager() override {
    music = new ContextSoundtrack();
    return music;
  }
  ContextSoundtrack* music = nullptr;  // owned by the application
};

inline std::vector<std::string>& cursorContexts() {
  static std::vector<std::string> seen;
  return seen;
}

class GameCutsceneTest : public cstest::CutsceneTest {
 protected:
  void SetUp() override {
    CutsceneTest::SetUp();
    cursorContexts().clear();
    setCutsceneCursorHook([](const char* name, bool on) {
      cursorContexts().push_back(std::string(name) + (on ? " on" : " off"));
    });
  }
  void TearDown() override {
    setCutsceneCursorHook(nullptr);
    CutsceneTest::TearDown();
  }
  apptest::TestApp* makeApp() override { return new MusicApp(); }
  ContextSoundtrack* music() { return static_cast<MusicApp*>(app)->music; }
  std::vector<std::string> takeCursors() {
    std::vector<std::string> seen;
    seen.swap(cursorContexts());
    return seen;
  }
  apptest::Events events;  // of the modes the tests push over the cutscenes

  void steps(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) app->update(dt);
  }
};

}  // namespace hmcstest
