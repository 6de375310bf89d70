#include "botgame.h"

#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "hmstage.h"
#include "scenemanager.h"
#include "sceneplayseam.h"

using Qel::SmartPtr;

namespace playbot {

namespace {

// While the bot reads the map with a map of its own, beside the game's: the
// game's one HUD is neither replaced nor taken away.
class KeepGameHud {
 public:
  KeepGameHud() : m_game(getScenePlayHooks()), m_hud(getHUD()) {
    getScenePlayHooks().createHUD = nullptr;
    getScenePlayHooks().deleteHUD = nullptr;
  }
  ~KeepGameHud() {
    getScenePlayHooks() = m_game;
    setHUD(m_hud);
  }

 private:
  const ScenePlayHooks m_game;
  HUD* const m_hud;
};

}  // namespace

std::string modeName(GameMode* mode) {
  if (!mode) return "(none)";
  const std::type_info& type = typeid(*mode);
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  return text;
}

CaseMap readCaseMap() {
  CaseMap out;
  KeepGameHud keep;
  std::unique_ptr<SceneManager> map(new SceneManager());
  map->readMap(1);
  for (int s = 0; s < map->getStages().size() && out.locationStage < 0; ++s) {
    SmartPtr<HMStage> stage = map->getStages().get(s);
    if (stage->push != 0) continue;
    for (int i = 0; i < stage->lScenes.size(); ++i)
      if (stage->lScenes.get(i)->kind == HMScene::KIND_HO) out.locations.push_back(stage->lScenes.get(i)->file.getChars());
    if (!out.locations.empty()) out.locationStage = s;
  }
  return out;
}

std::vector<std::string> newLogLines(const std::string& path, long& offset) {
  std::vector<std::string> lines;
  // Mostly nothing new: the file's size says so without opening it.
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || info.st_size == offset) return lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) return lines;
  in.seekg(0, std::ios::end);
  const long size = static_cast<long>(in.tellg());
  // A log begun anew is read from its start.
  if (size < offset) offset = 0;
  if (size == offset) return lines;
  in.seekg(offset);
  std::string text(static_cast<size_t>(size - offset), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  offset += static_cast<long>(start);
  return lines;
}

bool saysRecordDamaged(const std::string& line) {
  std::string text = line;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* words : {"damaged", "set aside", "bad config", "bad profile data", "unreadable profile data"})
    if (text.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace playbot
