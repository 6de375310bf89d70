// One life of the game for the player bot and its finisher: the game's
// application object on the fake platform, whose pump also runs what the
// bot hands it (window events) and reports each frame's pumps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gametestkit.h"

class SceneMode;

namespace playbot {

// The fake platform of the tests; its pump first delivers the window's
// events the bot queued (focus, close request), then the scripted input.
class BotPlatform : public apptest::TestPlatform {
 public:
  // Before the pump's events: counts a modal loop's frames and answers it.
  std::function<void()> onPoll;
  // After the pump's events, before the frame is drawn.
  std::function<void()> afterPoll;
  std::vector<std::function<void()>> windowEvents;

  void pollEvents() override {
    if (onPoll) onPoll();
    std::vector<std::function<void()>> events;
    events.swap(windowEvents);
    for (const auto& event : events) event();
    FakePlatform::pollEvents();
    if (afterPoll) afterPoll();
  }
};

class BotApp : public gametest::TestHMApp {
 public:
  BotPlatform* botPlatform = nullptr;

 protected:
  IPlatform* createPlatform() override {
    botPlatform = new BotPlatform();
    platform = botPlatform;
    platform->setSink(&sink);
    return platform;
  }
};

// The game's surroundings while a bot plays: the per-user folder (home, or
// a fresh temporary one when empty), the game's folder as the working
// folder, the game log (logPath, or a file in the per-user folder), the
// configuration file's name, the fonts, the scene play's hooks and the seed
// of the game's random generators. All undone when the object goes.
class Session {
 public:
  Session(const std::string& gameDir, const std::string& home, const std::string& logPath, uint32_t seed);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& logPath() const { return m_logPath; }
  const std::string& configPath() const { return m_configPath; }
  // The per-user folder.
  const TempHome& home() const { return *m_home; }

 private:
  std::unique_ptr<TempHome> m_home;
  std::filesystem::path m_oldFolder;
  std::string m_logPath;
  std::string m_configPath;
};

// Every new random generator of the game takes this seed.
void useGameSeed(uint32_t seed);

// The game's map as it reads it: the stage of its locations and their files.
struct CaseMap {
  int locationStage = -1;
  std::vector<std::string> locations;
};
CaseMap readCaseMap();

// The highest scene on the stack, or null.
SceneMode* highestScene(GameApp* app);
// The scene has a thing's action, a found event or effect under way.
bool sceneBusy(SceneMode* scene);
// Adds to reached the facts of progress the game shows now: the player's
// case state and stage, places completed, and in every scene on the stack
// the things found, its conditions, the shared flags and the bag's things.
void addReached(GameApp* app, std::set<std::string>& reached);

// The class name of a mode, "(none)" for null.
std::string modeName(GameMode* mode);

// The lines of the game log from a byte offset on; the offset moves past
// the last whole line.
std::vector<std::string> newLogLines(const std::string& path, long& offset);
// The last lines of the game log (at most count, about).
std::string logTail(const std::string& path, int count);
// A log line that says a saved record was damaged or set aside.
bool saysRecordDamaged(const std::string& line);

}  // namespace playbot
