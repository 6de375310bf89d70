#include "fuzzinput.h"

#include "core/gameapp.h"
#include "qel2/error.h"

namespace playbot {

Options fuzzInputOptions(uint8_t start, const std::string& gameDir, const std::string& home) {
  Options options;
  options.gameDir = gameDir;
  options.steps = 300;
  // More restarts than in long runs: the fuzzer's runs are short.
  options.restartRate = 20;
  options.home = home;
  options.childKills = false;
  options.finish = false;
  // The same game time in fewer frames: 20 a second, each one update.
  options.minFrameMs = 50;
  // A restart's check enters one open location, not each: the inputs
  // between them reach every one.
  options.checkedLocations = 1;
  // The logos and their movie are seen once an input; restarts skip them.
  options.logosOnce = true;
  switch (start % 4) {
    case 1: options.firstPoint = LaterPoint::AllOpen; break;
    case 2:
      options.firstPoint = LaterPoint::OneLeft;
      options.firstLeft = "c01_puzzles.hos";
      break;
    case 3: options.firstPoint = LaterPoint::EndingNext; break;
    default: break;
  }
  return options;
}

InputResult playFuzzInput(const uint8_t* data, size_t size, const std::string& gameDir, const std::string& home) {
  InputResult result;
  if (size == 0) return result;
  ByteChooser chooser(data + 1, size - 1);
  Bot bot(chooser, fuzzInputOptions(data[0], gameDir, home));
  result.violation = bot.run();
  result.totals = bot.totals();
  result.reached = bot.reached();
  return result;
}

std::string playWarmUp(const std::string& gameDir, const std::string& home) {
  SeededChooser chooser(1);
  Options options = fuzzInputOptions(0, gameDir, home);
  options.afterFirstStart = loadEveryPicture;
  Bot bot(chooser, options);
  return bot.run();
}

void loadEveryPicture(GameApp* app) {
  const Qel::List<Qel::String> names = app->getResourceNames();
  for (int i = 0; i < names.size(); ++i) {
    const std::string name = names[i].lower().getChars();
    const std::string suffix = name.size() > 4 ? name.substr(name.size() - 4) : "";
    const bool picture = suffix == ".jpg" || suffix == ".png" || suffix == ".tga";
    if (!picture || name.find(".alpha.") != std::string::npos) continue;
    try {
      app->getImage(name.c_str());
    } catch (const Qel::Exception&) {
    }
  }
}

}  // namespace playbot
