// One input of the player bot's fuzz target, played as the target plays it:
// the first byte chooses where the game starts (a new player, every location
// open, all done but the back room, the ending next), the rest are the bot's
// choices, two bytes a choice, for up to 300 steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "playbot.h"

class GameApp;

namespace playbot {

// The target's options for an input whose first byte is start: the packs in
// gameDir, the per-user folder home.
Options fuzzInputOptions(uint8_t start, const std::string& gameDir, const std::string& home);

struct InputResult {
  // "" or the violation's report.
  std::string violation;
  // The bot's totals and what it reached.
  std::string totals;
  std::string reached;
};
InputResult playFuzzInput(const uint8_t* data, size_t size, const std::string& gameDir, const std::string& home);

// The target's run before its inputs: a seeded input from a new player that
// fetches every picture after its first start. "" or the violation's report.
std::string playWarmUp(const std::string& gameDir, const std::string& home);

// Fetches every picture of the packs (with pictures kept, decodes them for
// the run).
void loadEveryPicture(GameApp* app);

}  // namespace playbot
