// One life of the game for the player bot and its finisher: the game's
// application object on the fake platform, whose pump also runs what the
// bot hands it (window events) and reports each frame's pumps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gametestkit.h"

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

// The game's map as it reads it: the stage of its locations and their files.
struct CaseMap {
  int locationStage = -1;
  std::vector<std::string> locations;
};
CaseMap readCaseMap();

// The class name of a mode, "(none)" for null.
std::string modeName(GameMode* mode);

// The lines of the game log from a byte offset on; the offset moves past
// the last whole line.
std::vector<std::string> newLogLines(const std::string& path, long& offset);
// A log line that says a saved record was damaged or set aside.
bool saysRecordDamaged(const std::string& line);

}  // namespace playbot
