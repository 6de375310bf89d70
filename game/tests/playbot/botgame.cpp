/*
 * Prepares and undoes the process-wide state that one run of the game needs, and reads facts out
 * of a running game without changing its play. Session sets the folders, log, configuration name,
 * fonts, hooks and random seed in its constructor and takes them down in its destructor, so it has
 * to outlive the application that uses them. The helpers after it look at the mode stack, the
 * player's profile and the log file. They reach a scene's inner state through the member pointers
 * that SceneFields hands out.
 */
#include "botgame.h"

#include <SDL_ttf.h>
#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "core/applog.h"
#include "core/configfile.h"
#include "gamemain.h"
#include "graphics/font.h"
#include "hmprofile.h"
#include "hmstage.h"
#include "platform/sdlttffont.h"
#include "qel2/random.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "scenefields.h"
#include "scenemanager.h"
#include "sceneplayseam.h"

using Qel::SmartPtr;

namespace playbot {

namespace {

// While the bot reads the map with a map of its own, beside the game's: the
// game's one HUD is neither replaced nor taken away.
class KeepGameHud {
 public:
  // The hooks are copied by value before they are nulled, because getScenePlayHooks() gives access
  // to the shared object itself and the destructor needs the old contents.
  KeepGameHud() : m_game(getScenePlayHooks()), m_hud(getHUD()) {
    getScenePlayHooks().createHUD = nullptr;
    getScenePlayHooks().deleteHUD = nullptr;
  }
  // Puts back the HUD pointer as well as the hooks, so whatever the temporary map set in between
  // does not stay.
  ~KeepGameHud() {
    getScenePlayHooks() = m_game;
    setHUD(m_hud);
  }

 private:
  const ScenePlayHooks m_game;
  HUD* const m_hud;
};

// The seed source is a plain function without arguments, so the seed it returns has to live
// outside any Session.
uint32_t s_gameSeed = 1;
uint32_t gameSeed() { return s_gameSeed; }

}  // namespace

void useGameSeed(uint32_t seed) {
  s_gameSeed = seed;
  Qel::Random::setSeedSource(&gameSeed);
}

// The old working folder is noted before the body changes it. A relative logPath is therefore
// resolved inside gameDir. A log named by the caller is deleted before it is opened, so no lines
// of an earlier run remain in it.
Session::Session(const std::string& gameDir, const std::string& home, const std::string& logPath, uint32_t seed)
    : m_home(home.empty() ? new TempHome() : new TempHome(home)), m_oldFolder(std::filesystem::current_path()) {
  useGameSeed(seed);
  std::filesystem::current_path(gameDir);
  m_logPath = logPath.empty() ? *m_home / "hm.log" : logPath;
  if (!logPath.empty()) std::filesystem::remove(m_logPath);
  openLogPath(m_logPath.c_str());
  setConfigFileName(kGameShortName, kGameUserFolder);
  m_configPath = getConfigFileName().getChars();
  TTF_Init();
  registerFontFactory("TrueType", SmartPtr<FontFactory>(new SDLTTFFactory()));
  registerSceneMode();
  registerHUD();
  registerCutscenePlayers();
}

// The font factory goes before the library it draws on is shut down, and the log is closed before
// m_home is destroyed, which happens after this body. The error_code form keeps a vanished old
// folder from throwing out of a destructor.
Session::~Session() {
  getScenePlayHooks() = ScenePlayHooks();
  unregisterFontFactory("TrueType");
  TTF_Quit();
  closeLogFile();
  Qel::Random::setSeedSource(nullptr);
  std::error_code ec;
  std::filesystem::current_path(m_oldFolder, ec);
}

// Index 0 is the top of the stack, so the first scene met is the highest.
SceneMode* highestScene(GameApp* app) {
  for (int i = 0; i < app->getModeCount(); ++i)
    if (auto* scene = dynamic_cast<SceneMode*>(app->getMode(i))) return scene;
  return nullptr;
}

bool sceneBusy(SceneMode* scene) {
  return scene->*SceneFields::processing() || !(scene->*SceneFields::queue()).isEmpty() ||
         scene->*SceneFields::pendingFoundEvents() > 0 || scene->*SceneFields::activeFoundEffects() > 0;
}

// Facts are put in as text, for example "c01_01a.hos found boat", so repeats collapse in the set.
// Nothing is taken out: a thing that has left the bag still counts as reached.
void addReached(GameApp* app, std::set<std::string>& reached) {
  const auto add = [&](const std::string& fact) { reached.insert(fact); };
  if (HMProfile* profile = getCurrentProfile()) {
    if (profile->getCases().size() > 1 && profile->getCases().get(1)) {
      Case* c = profile->getCases().get(1).get();
      add("state " + std::to_string(c->getState()));
      add("stage " + std::to_string(c->getStage()));
      const Qel::List<Qel::String> names = c->getSceneTable().getKeys();
      for (int i = 0; i < names.size(); ++i)
        if (c->getSceneTable().get(names[i])->isCompleted()) add(std::string("completed ") + names[i].getChars());
    }
  }
  for (int m = 0; m < app->getModeCount(); ++m) {
    auto* scene = dynamic_cast<SceneMode*>(app->getMode(m));
    if (!scene) continue;
    const std::string name = scene->getSceneName().lower().getChars();
    const auto& items = scene->*SceneFields::items();
    for (int i = 0; i < items.size(); ++i)
      if (items[i]->nState == HO_STATE_FOUND) add(name + " found " + items[i]->sName.getChars());
    const auto& conditions = scene->*SceneFields::conditions();
    for (int i = 0; i < conditions.size(); ++i) add(name + " " + conditions[i].getChars());
    const auto& shared = scene->*SceneFields::globalConditions();
    for (int i = 0; i < shared.size(); ++i) add(std::string("shared ") + shared[i].getChars());
    const Qel::List<Qel::String> bag = (scene->*SceneFields::inventory()).getKeys();
    for (int i = 0; i < bag.size(); ++i) add(std::string("bag ") + bag[i].getChars());
  }
}

// The demangled name is allocated with malloc and must go through free, which accepts null. If
// demangling fails, the raw type name is returned.
std::string modeName(GameMode* mode) {
  if (!mode) return "(none)";
  const std::type_info& type = typeid(*mode);
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  return text;
}

// keep is declared before map and so destroyed after it: the hooks stay null through both the
// making and the deletion of the SceneManager.
CaseMap readCaseMap() {
  CaseMap out;
  KeepGameHud keep;
  std::unique_ptr<SceneManager> map(new SceneManager());
  map->readMap(1);
  for (int s = 0; s < map->getStages().size() && out.locationStage < 0; ++s) {
    SmartPtr<HMStage> stage = map->getStages().get(s);
    // Takes the first stage with push 0 that has a KIND_HO scene; locationStage stays -1 if there
    // is none.
    if (stage->push != 0) continue;
    for (int i = 0; i < stage->lScenes.size(); ++i)
      if (stage->lScenes.get(i)->kind == HMScene::KIND_HO) out.locations.push_back(stage->lScenes.get(i)->file.getChars());
    if (!out.locations.empty()) out.locationStage = s;
  }
  return out;
}

// A line still being written is left for the next call. With offset 0 and the text "ab\ncd" it
// returns "ab" and sets the offset to 3, so "cd" is read again once its line end has arrived.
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

// Steps back one line end at a time; a closing line end uses up the first step. With count 2,
// "a\nb\nc\n" gives "b\nc\n", while the same text without its last line end gives all three lines.
std::string logTail(const std::string& path, int count) {
  const std::string log = TempHome::read(path);
  size_t from = log.size();
  for (int lines = 0; lines <= count && from != std::string::npos && from > 0; ++lines) from = log.rfind('\n', from - 1);
  return log.substr(from == std::string::npos ? 0 : from + 1);
}

// The line is lowered first, so the phrases below must be in lower case. The unsigned char
// parameter keeps tolower defined for bytes above 127.
bool saysRecordDamaged(const std::string& line) {
  std::string text = line;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* words : {"damaged", "set aside", "bad config", "bad profile data", "unreadable profile data"})
    if (text.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace playbot
