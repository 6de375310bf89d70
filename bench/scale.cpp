// How the game's costs grow with the size of a case. Beside the sample case
// (the packs built beside the program) the benchmark makes a case about
// twenty times its size from the sample's own files: the six places with
// their close-ups, scripts, pictures and sounds nineteen times more under
// names of their own (each copy a stage of the map: 120 places), the back
// room's puzzles with them (about 700 puzzles' scripts and trees), the
// journal pages those places add, and a string table of 10,000 strings. For each case it writes a profile that has
// played it all: every place entered and left (its saved state kept), all
// complete but the busiest place (the one whose frames cost most), the map
// at the last stage of places.
//
// Each repetition runs the game in a process of its own for each case (the
// two take turns, which goes first alternating), over the fake platform
// with drawing sent to the recording video driver and sound to the silent
// driver, and times:
//   start-up   the application's start to the title screen (each logo
//              skipped as it shows), the loading screen's work included;
//   map        Play on the title to the case map built and on top;
//   enter      the busiest place chosen on the map to its scene on top, the
//              2 s fade included (the same frames in both cases);
//   frame      one frame in that place (median of 120);
//   save       the profile store's save of all profiles into the
//              configuration file (median of 9);
//   load       reading the configuration file and the profiles in it
//              (median of 9);
//   peak       the process's peak resident memory at the end;
//   check      casecheck over the case's language folder and packs, in a
//              process of its own (its processor time): a fault it finds
//              in either case fails the benchmark.
// The table gives each step's medians for the sample and the large case,
// their ratio, and the ratio of the work that grows with the case (what the
// step reads or builds); a step whose time grows faster than its work is
// flagged. Times are processor time of the game's thread, which a busy
// machine disturbs less than wall time; wall times are printed beside them.
//
// Options: --benchmark_repetitions=N (default 5), --keep=DIR (make the cases
// in DIR, or use them when DIR already holds them, and keep them).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "apptestkit.h"
#include "core/applog.h"
#include "core/configfile.h"
#include "core/modetransition.h"
#include "core/profilemanager.h"
#include "gamemain.h"
#include "graphics/font.h"
#include "hmapp.h"
#include "hmcreateprofiledialog.h"
#include "hmprofile.h"
#include "hmstage.h"
#include "mainmenu.h"
#include "packtool.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "scenemanager.h"
#include "sceneplayseam.h"
#include "screens/splashscreen.h"
#include "testing/fakeplatform.h"
#include "ui/editbox.h"

namespace fs = std::filesystem;
using Qel::SmartPtr;

namespace {

// The sample's places this many times in the large case.
constexpr int kCopies = 20;
constexpr int kLargeStrings = 10000;
constexpr const char* kPlayer = "Scale";
constexpr int kFrames = 120;
constexpr int kSaves = 9;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out.flush());
}

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---------------------------------------------------------------------------
// The large case

// Copy k's name of a sample name: "c01_", "pz_" and "pz2_" at the start of a
// word get "k<k>_" after them, so every name of a place or puzzle and what it
// refers to by name has a copy of its own.
std::string renameForCopy(const std::string& text, int k) {
  static const std::regex prefix("\\b(c01|pz2|pz)_", std::regex::icase);
  char tag[16];
  std::snprintf(tag, sizeof tag, "$1_k%02d_", k);
  return std::regex_replace(text, prefix, tag);
}

bool copiedName(const std::string& name) {
  static const std::regex prefix("^(c01|pz2|pz)_", std::regex::icase);
  return std::regex_search(name, prefix) && name != "c01_map.txt";
}

bool isText(const std::string& name) {
  for (const char* ext : {".txt", ".hos", ".xml", ".anim", ".emitter", ".spec", ".subimage", ".theme"})
    if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::strlen(ext), ext) == 0)
      return true;
  return false;
}

// The index of the map's first stage of places.
int placeStage(const std::string& map) {
  std::istringstream in(map);
  int stages = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("stageset", 0) == 0) return stages;
    if (line.rfind("stage", 0) == 0) ++stages;
  }
  return -1;
}

// The places of the map, in its order.
std::vector<std::string> placesOf(const std::string& map) {
  std::vector<std::string> places;
  std::istringstream in(map);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string scene, kind, file;
    if (words >> scene >> kind >> file && scene == "scene" && kind == "ho") places.push_back(file);
  }
  return places;
}

// The map: the sample's stage of places nineteen times renamed, then the
// sample's own, between the sample's opening and its ending. Returns the
// index of the last stage of places.
int largeMap(const std::string& sample, std::string& out) {
  std::istringstream in(sample);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t first = lines.size(), end = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("stageset", 0) == 0 && first == lines.size()) first = i;
    else if (first != lines.size() && i > first && lines[i].rfind("stage", 0) == 0 && end == lines.size()) end = i;
  }
  if (first == lines.size()) return -1;
  // Comments just above the next stage belong to it.
  while (end > first + 1 && lines[end - 1].rfind("#", 0) == 0) --end;
  int stages = 0;
  auto add = [&](size_t from, size_t to, int copy) {
    for (size_t i = from; i < to; ++i) {
      if (lines[i].rfind("stage", 0) == 0) ++stages;
      out += (copy > 0 ? renameForCopy(lines[i], copy) : lines[i]) + "\n";
    }
  };
  add(0, first, 0);
  for (int k = 1; k < kCopies; ++k) add(first, end, k);
  add(first, end, 0);
  const int last = stages - 1;
  add(end, lines.size(), 0);
  return last;
}

// The sample's string table with the copies' own strings and more lines of
// text up to kLargeStrings.
std::string largeStrings(const std::string& sample) {
  std::istringstream in(sample);
  std::vector<std::string> copied;
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line[0] == ' ' || line[0] == '\t') continue;
    ++count;
    if (copiedName(line)) copied.push_back(line);
  }
  std::string out = sample;
  if (!out.empty() && out.back() != '\n') out += "\n";
  for (int k = 1; k < kCopies; ++k)
    for (const std::string& line : copied) {
      out += renameForCopy(line, k) + "\n";
      ++count;
    }
  for (int i = 0; count < kLargeStrings; ++i, ++count) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "c01_k%02d_line_%04d none|Line %d of the case: someone walks by the river and says a few words.\n",
                  i % kCopies, i, i);
    out += line;
  }
  return out;
}

// The sample's journal with each copy's pages after it: a copy's places add
// pages of their own names, drawn from the sample's pictures.
std::string largeJournal(const std::string& sample) {
  std::istringstream in(sample);
  std::string pages;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') pages += line + "\n";
  std::string out = sample;
  if (!out.empty() && out.back() != '\n') out += "\n";
  for (int k = 1; k < kCopies; ++k) out += renameForCopy(pages, k);
  return out;
}

// What one case holds, counted as it is made.
struct CaseSize {
  int strings = 0;
  int entries = 0;  // resources in the packs' indexes
  int places = 0;   // places on the map
  long profileBytes = 0;  // the configuration file, compressed
  long profileData = 0;   // the profiles' stored text in it
};

// Packs a folder of files (name -> bytes) into the pack.
void writePack(const std::string& pack, const std::map<std::string, std::string>& files) {
  const std::string stage = pack + ".stage";
  fs::remove_all(stage);
  for (const auto& [name, bytes] : files) writeFile(stage + "/" + name, bytes);
  std::ostringstream err;
  if (QarPack::createPack(pack, stage, QarPack::CreateOptions(), err) < 0) throw std::runtime_error(err.str());
  fs::remove_all(stage);
}

std::map<std::string, std::string> readPack(const std::string& pack, const std::string& scratch) {
  fs::remove_all(scratch);
  std::ostringstream err;
  if (QarPack::extractPack(pack, scratch, {}, err) != 0) throw std::runtime_error(err.str());
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(scratch))
    if (e.is_regular_file()) files[fs::relative(e.path(), scratch).generic_string()] = readFile(e.path());
  fs::remove_all(scratch);
  return files;
}

// The sample folder links the built game's files; the large one links them
// too, but for the packs it makes.
void makeFolders(const std::string& root, std::string& sampleMap) {
  const std::string sample = root + "/sample", large = root + "/large";
  fs::create_directories(sample);
  fs::create_directories(large);
  std::vector<std::string> packs;
  for (const auto& e : fs::directory_iterator(HM_GAME_DIR)) {
    const std::string name = e.path().filename();
    const bool pack = name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0;
    if (!pack && name != "lang" && name.find(".ogv") == std::string::npos) continue;
    fs::create_symlink(fs::absolute(e.path()), sample + "/" + name);
    if (pack) packs.push_back(name);
    else fs::create_symlink(fs::absolute(e.path()), large + "/" + name);
  }
  int lastStage = -1;
  for (const std::string& name : packs) {
    std::map<std::string, std::string> files = readPack(std::string(HM_GAME_DIR) + "/" + name, root + "/scratch");
    bool changed = false;
    std::map<std::string, std::string> more;
    for (const auto& [entry, bytes] : files) {
      if (!copiedName(entry)) continue;
      for (int k = 1; k < kCopies; ++k) more[renameForCopy(entry, k)] = isText(entry) ? renameForCopy(bytes, k) : bytes;
      changed = true;
    }
    if (files.count("c01_map.txt")) {
      sampleMap = files["c01_map.txt"];
      std::string map;
      lastStage = largeMap(files["c01_map.txt"], map);
      files["c01_map.txt"] = map;
      changed = true;
    }
    if (files.count("journal.txt")) {
      files["journal.txt"] = largeJournal(files["journal.txt"]);
      changed = true;
    }
    if (files.count("messages.txt")) {
      files["messages.txt"] = largeStrings(files["messages.txt"]);
      changed = true;
    }
    files.insert(more.begin(), more.end());
    if (changed)
      writePack(large + "/" + name, files);
    else
      fs::create_symlink(fs::absolute(fs::path(HM_GAME_DIR) / name), large + "/" + name);
  }
  if (lastStage < 0) throw std::runtime_error("the sample's map has no stage of places");
  writeFile(large + "/last-stage.txt", std::to_string(lastStage));
}

// ---------------------------------------------------------------------------
// The game in process

// The game over the fake platform: its clock moves by the frames' own
// waits, so frames cost only their work.
class BenchApp : public HMApp {
 public:
  FakePlatform* platform = nullptr;
  apptest::AppSink sink;

 protected:
  IPlatform* createPlatform() override {
    platform = new FakePlatform();
    platform->setSink(&sink);
    return platform;
  }
};

// One run of the game in a folder of packs, in a fresh per-user folder.
class Game {
 public:
  explicit Game(const std::string& folder) {
    char home[] = "/tmp/bench_scale_home_XXXXXX";
    if (!mkdtemp(home)) throw std::runtime_error("no temporary folder");
    m_home = home;
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_home + "/data").c_str(), 1);
    fs::current_path(folder);
    setConfigFileName(kGameShortName, kGameUserFolder);
    openLogPath((m_home + "/hm.log").c_str());
    TTF_Init();
    registerFontFactory("TrueType", SmartPtr<FontFactory>(new SDLTTFFactory()));
    registerSceneMode();
    registerHUD();
    registerCutscenePlayers();
  }
  ~Game() {
    delete app;
    getScenePlayHooks() = ScenePlayHooks();
    unregisterFontFactory("TrueType");
    TTF_Quit();
    closeLogFile();
    std::error_code ec;
    fs::remove_all(m_home, ec);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  std::string configPath() const { return getConfigFileName().getChars(); }
  std::string logTail() const {
    const std::string log = readFile(m_home + "/hm.log");
    return log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  }

  void start() {
    app = new BenchApp();
    app->onInitApp();
    last = next = static_cast<int>(app->getTicks());
  }
  void frame() { app->frameStep(last, next, false); }
  // Frames until done() holds; false after the limit.
  bool framesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) frame();
    return done();
  }
  template <class T>
  T* top() {
    return dynamic_cast<T*>(app->getTopMode());
  }
  // The splash logos skipped as they show, a new player named when asked.
  bool toTitle(const char* newPlayer) {
    const SSLogoInfo* skipped = nullptr;
    return framesUntil(
        [&] {
          GameMode* mode = app->getTopMode();
          if (auto* splash = dynamic_cast<SplashScreen*>(mode)) {
            if (splash->getCurrentEntry() && splash->getCurrentEntry() != skipped) {
              skipped = splash->getCurrentEntry();
              app->platform->pushKeyDown(32, 0);
              app->platform->pushKeyUp(32, 0);
            }
          } else if (auto* dialog = dynamic_cast<HMCreateProfileDialog*>(mode)) {
            dialog->getEditBox()->setText(newPlayer);
            dialog->onCallback(CreateProfileDialog::ID_OK, 0);
          }
          return dynamic_cast<MainMenu*>(app->getTopMode()) != nullptr;
        },
        5000);
  }
  bool toMap() {
    top<MainMenu>()->onCallback(MainMenu::ID_PLAY, 0);
    return framesUntil([&] { return top<SceneManager>() != nullptr; }, 2000);
  }
  SmartPtr<HMScene> findPlace(SceneManager* map, const std::string& file) {
    for (int s = 0; s < map->getStages().size(); ++s) {
      SmartPtr<HMStage> stage = map->getStages().get(s);
      for (int i = 0; i < stage->lScenes.size(); ++i)
        if (stage->lScenes.get(i)->file == file.c_str()) return stage->lScenes.get(i);
    }
    return SmartPtr<HMScene>();
  }
  // From the map into the place, until it is on top with no fade over it.
  bool enter(const std::string& file) {
    SceneManager* map = top<SceneManager>();
    SmartPtr<HMScene> place = map ? findPlace(map, file) : SmartPtr<HMScene>();
    if (!place) return false;
    map->startScene(place);
    return framesUntil([&] { return top<SceneMode>() != nullptr; }, 2000);
  }
  // The place being played, under whatever it shows over itself.
  SceneMode* place() {
    SceneMode* found = nullptr;
    for (int i = 0; i < app->getModeCount() && !dynamic_cast<SceneManager*>(app->getMode(i)); ++i)
      if (auto* s = dynamic_cast<SceneMode*>(app->getMode(i))) found = s;
    return found;
  }
  bool leaveToMap() {
    SceneMode* scene = place();
    if (!scene) return false;
    scene->onCallback(SceneMode::CB_TO_MAP, 0);
    return framesUntil([&] { return top<SceneManager>() != nullptr; }, 2000);
  }

  BenchApp* app = nullptr;
  int last = 0, next = 0;

 private:
  std::string m_home;
};

// ---------------------------------------------------------------------------
// The profiles that have played it all

// In the sample: a player at the stage of places, every place entered and
// left so that its scene is saved, then all marked complete but the mill.
// The large case's profile adds the copies' places with the same saved
// states, complete, and stands at the last stage of places.
void makeProfiles(const std::string& root, const std::string& sampleMap) {
  const std::string sample = root + "/sample", large = root + "/large";
  const int lastStage = std::atoi(readFile(large + "/last-stage.txt").c_str());
  Game game(sample);
  game.start();
  if (!game.toTitle(kPlayer)) throw std::runtime_error("no title screen: " + game.logTail());
  HMProfile* player = getCurrentProfile();
  player->setFirstSceneStarted(true);
  player->setTipsAsked(true);
  player->setTipsEnabled(false);
  SmartPtr<Case> c = player->getCases().get(1);
  c->setState(Case::STARTED);
  c->setStage(placeStage(sampleMap));
  player->setCaseNumber(1);
  const std::vector<std::string> places = placesOf(sampleMap);
  for (const std::string& file : places) c->getSceneFlags().set(file.c_str(), true);
  if (!game.toMap()) throw std::runtime_error("no map: " + game.logTail());
  // The busiest place (the dearest frame) is the one the runs enter.
  std::string busiest;
  double dearest = -1.0;
  for (const std::string& file : places) {
    if (!game.enter(file)) throw std::runtime_error("place " + file + " not entered: " + game.logTail());
    std::vector<double> cpu;
    for (int i = 0; i < 60; ++i) {
      const double t = cpuSeconds();
      game.frame();
      cpu.push_back(cpuSeconds() - t);
    }
    if (median(cpu) > dearest) {
      dearest = median(cpu);
      busiest = file;
    }
    if (!game.leaveToMap()) throw std::runtime_error("place " + file + " not left: " + game.logTail());
  }
  writeFile(root + "/place.txt", busiest);
  Qel::Hash<Qel::String, SmartPtr<HMSceneData>>& scenes = c->getSceneTable();
  const Qel::List<Qel::String> saved = scenes.getKeys();
  for (int i = 0; i < saved.size(); ++i) scenes.get(saved[i])->setCompleted(saved[i] != busiest.c_str());
  for (const std::string& file : places) c->getSceneFlags().set(file.c_str(), true);
  c->setCurrentScene("");
  HMProfileManager* store = getProfileStore();
  if (!store->saveProfiles()) throw std::runtime_error("the sample's profile was not saved");
  writeFile(sample + "/profile.dat", readFile(game.configPath()));

  for (int k = 1; k < kCopies; ++k)
    for (int i = 0; i < saved.size(); ++i) {
      SmartPtr<HMSceneData> from = scenes.get(saved[i]);
      SmartPtr<HMSceneData> copy(new HMSceneData());
      copy->setStored(from->isStored());
      copy->setState(from->getState().getChars());
      copy->setCompleted(true);
      scenes.set(renameForCopy(saved[i].getChars(), k).c_str(), copy);
    }
  c->setStage(lastStage);
  if (!store->saveProfiles()) throw std::runtime_error("the large case's profile was not saved");
  writeFile(large + "/profile.dat", readFile(game.configPath()));
}

// ---------------------------------------------------------------------------
// One measured run

struct Figures {
  double wall[6] = {}, cpu[6] = {};
  double peakMb = 0;
  int strings = 0;
  long profileBytes = 0;  // the configuration file, compressed
  long profileData = 0;   // the profiles' stored text in it
};
enum Step { STARTUP, MAP, ENTER, FRAME, SAVE, LOAD };
const char* const kStepNames[] = {"start-up to title", "Play to the map", "enter a place", "a frame in the place",
                                  "save the profile", "load the profile"};

struct Stopwatch {
  double wall = wallSeconds(), cpu = cpuSeconds();
  void into(Figures& f, Step s) const {
    f.wall[s] = wallSeconds() - wall;
    f.cpu[s] = cpuSeconds() - cpu;
  }
};

// Runs the steps in the case folder and prints one line of figures.
int measure(const std::string& folder, const std::string& place) {
  Figures f;
  Game game(folder);
  writeFile(game.configPath(), readFile(folder + "/profile.dat"));
  try {
    Stopwatch t;
    game.start();
    if (!game.toTitle(kPlayer)) throw std::runtime_error("no title screen");
    t.into(f, STARTUP);
    f.strings = game.app->getStringTable().size();

    t = Stopwatch();
    if (!game.toMap()) throw std::runtime_error("no map");
    t.into(f, MAP);

    t = Stopwatch();
    if (!game.enter(place)) throw std::runtime_error("no " + place);
    t.into(f, ENTER);

    std::vector<double> wall, cpu;
    for (int i = 0; i < kFrames; ++i) {
      Stopwatch frame;
      game.frame();
      wall.push_back(wallSeconds() - frame.wall);
      cpu.push_back(cpuSeconds() - frame.cpu);
    }
    if (!game.place()) throw std::runtime_error("the place ended");
    f.wall[FRAME] = median(wall);
    f.cpu[FRAME] = median(cpu);

    HMProfileManager* store = getProfileStore();
    wall.clear();
    cpu.clear();
    for (int i = 0; i < kSaves; ++i) {
      Stopwatch save;
      if (!store->saveProfiles()) throw std::runtime_error("the profile was not saved");
      wall.push_back(wallSeconds() - save.wall);
      cpu.push_back(cpuSeconds() - save.cpu);
    }
    f.wall[SAVE] = median(wall);
    f.cpu[SAVE] = median(cpu);
    f.profileBytes = static_cast<long>(fs::file_size(game.configPath()));
    f.profileData = static_cast<long>(game.app->getConfig(ProfileManager::CONFIG_KEY).length());

    wall.clear();
    cpu.clear();
    for (int i = 0; i < kSaves; ++i) {
      Stopwatch load;
      Qel::Hash<Qel::String, Qel::String> config;
      if (readConfigMap(game.configPath().c_str(), config) != CONFIG_READ) throw std::runtime_error("unreadable");
      game.app->setConfig(ProfileManager::CONFIG_KEY, config.get(ProfileManager::CONFIG_KEY).getChars());
      HMProfileManager* loaded = new HMProfileManager();
      loaded->loadProfiles();
      if (!loaded->hasProfile(kPlayer)) throw std::runtime_error("the profile did not load");
      wall.push_back(wallSeconds() - load.wall);
      cpu.push_back(cpuSeconds() - load.cpu);
      delete loaded;
    }
    f.wall[LOAD] = median(wall);
    f.cpu[LOAD] = median(cpu);
  } catch (const Qel::Exception& e) {
    std::fprintf(stderr, "%s: %s\n%s\n", folder.c_str(), e.getMessage(), game.logTail().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n%s\n", folder.c_str(), e.what(), game.logTail().c_str());
    return 1;
  }
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  f.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::printf("RESULT");
  for (int s = 0; s < 6; ++s) std::printf(" %.9f %.9f", f.wall[s], f.cpu[s]);
  std::printf(" %.3f %d %ld %ld\n", f.peakMb, f.strings, f.profileBytes, f.profileData);
  return 0;
}

// Runs this program on a case folder in a process of its own.
bool runChild(const char* self, const std::string& folder, Figures& f) {
  int out[2];
  if (pipe(out) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    const std::string arg = "--measure=" + folder;
    execl(self, self, arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const size_t at = text.find("RESULT");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return false;
  std::istringstream in(text.substr(at + 6));
  for (int s = 0; s < 6; ++s) in >> f.wall[s] >> f.cpu[s];
  in >> f.peakMb >> f.strings >> f.profileBytes >> f.profileData;
  return static_cast<bool>(in);
}

// The case check over a case folder: its language folder, then its packs.
// Wall and processor time of the check's process and the files it read;
// false when it did not pass (its output in report).
struct CheckFigures {
  double wall = 0, cpu = 0;
  int files = 0;
};
bool runCaseCheck(const std::string& folder, CheckFigures& f, std::string& report) {
  std::vector<std::string> args = {HM_CASECHECK_EXE, folder + "/lang"};
  std::vector<std::string> packs;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0 && name != "profile.dat")
      packs.push_back(folder + "/" + name);
  }
  std::sort(packs.begin(), packs.end());
  args.insert(args.end(), packs.begin(), packs.end());
  int out[2];
  if (pipe(out) != 0) return false;
  const double begun = wallSeconds();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  report.clear();
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  rusage usage;
  wait4(pid, &status, 0, &usage);
  f.wall = wallSeconds() - begun;
  f.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  // "casecheck: case 1: N files read, ..."
  const size_t at = report.find(" files read");
  const size_t from = report.rfind(' ', at == std::string::npos ? 0 : at - 1);
  f.files = at == std::string::npos ? 0 : std::atoi(report.c_str() + from + 1);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && f.files > 0;
}

// Makes the cases in root, in a process of its own (the game's globals stay
// there); false on failure.
bool makeCases(const std::string& root) {
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      std::string sampleMap;
      makeFolders(root, sampleMap);
      makeProfiles(root, sampleMap);
    } catch (const Qel::Exception& e) {
      std::fprintf(stderr, "Making the cases failed: %s\n", e.getMessage());
      _exit(1);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Making the cases failed: %s\n", e.what());
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

CaseSize countCase(const std::string& folder, const std::vector<Figures>& runs) {
  CaseSize size;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0 && name != "profile.dat")
      size.entries += static_cast<int>(QarPack::listPack(e.path()).size());
  }
  size.places = static_cast<int>(placesOf(readPack(folder + "/case1.dat", folder + "/../scratch")["c01_map.txt"]).size());
  if (!runs.empty()) {
    size.strings = runs[0].strings;
    size.profileBytes = runs[0].profileBytes;
    size.profileData = runs[0].profileData;
  }
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 5;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--measure=", 0) == 0) {
      const std::string folder = arg.substr(10);
      return measure(folder, readFile(fs::path(folder).parent_path() / "place.txt"));
    }
    if (arg.rfind("--benchmark_repetitions=", 0) == 0)
      repetitions = std::max(1, std::atoi(arg.c_str() + 24));
    else if (arg.rfind("--keep=", 0) == 0)
      keep = arg.substr(7);
    else {
      std::fprintf(stderr, "Usage: %s [--benchmark_repetitions=N] [--keep=DIR]\n", argv[0]);
      return 2;
    }
  }
  if (!fs::exists(std::string(HM_GAME_DIR) + "/common.dat")) {
    std::fprintf(stderr, "No content packs in %s (build hm_content_packs).\n", HM_GAME_DIR);
    return 1;
  }
  std::string root = keep;
  if (root.empty()) {
    char made[] = "/tmp/bench_scale_XXXXXX";
    if (!mkdtemp(made)) return 1;
    root = made;
  }
  root = fs::absolute(root);
  if (!fs::exists(root + "/large/profile.dat")) {
    const double t = wallSeconds();
    std::printf("Making the cases in %s ...\n", root.c_str());
    std::fflush(stdout);
    if (!makeCases(root)) return 1;
    std::printf("made in %.1f s\n", wallSeconds() - t);
  }

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  std::vector<Figures> sample, large;
  std::vector<CheckFigures> sampleChecks, largeChecks;
  double load[3] = {};
  for (int r = 0; r < repetitions; ++r) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool isLarge = (r + turn) % 2 == 1;
      Figures f;
      if (!runChild(self, root + (isLarge ? "/large" : "/sample"), f)) {
        std::fprintf(stderr, "The %s case's run failed.\n", isLarge ? "large" : "sample");
        return 1;
      }
      (isLarge ? large : sample).push_back(f);
      CheckFigures check;
      std::string report;
      if (!runCaseCheck(root + (isLarge ? "/large" : "/sample"), check, report)) {
        std::fprintf(stderr, "The case check of the %s case did not pass:\n%s", isLarge ? "large" : "sample",
                     report.c_str());
        return 1;
      }
      (isLarge ? largeChecks : sampleChecks).push_back(check);
    }
    std::printf("repetition %d of %d done\n", r + 1, repetitions);
    std::fflush(stdout);
  }
  getloadavg(load, 3);

  const CaseSize s = countCase(root + "/sample", sample), l = countCase(root + "/large", large);
  std::printf("\nthe place entered: %s\n", readFile(root + "/place.txt").c_str());
  std::printf("sample: %d places, %d strings, %d resources, profiles' data %ld bytes (file %ld bytes compressed)\n",
              s.places, s.strings, s.entries, s.profileData, s.profileBytes);
  std::printf("large:  %d places, %d strings, %d resources, profiles' data %ld bytes (file %ld bytes compressed)\n",
              l.places, l.strings, l.entries, l.profileData, l.profileBytes);
  // The work of each step that grows with the case.
  const double work[6] = {
      static_cast<double>(l.strings + l.entries) / (s.strings + s.entries),  // tables read at start-up
      static_cast<double>(l.places) / s.places,                              // the map's places
      1.0,                                                                   // the same place
      1.0,                                                                   // the same place
      // The profiles' data written and read: the copies' saved places repeat
      // the sample's, so the compressed file grows less than what is done.
      static_cast<double>(l.profileData) / s.profileData,
      static_cast<double>(l.profileData) / s.profileData,
  };
  const char* const workNames[6] = {"strings + resources", "places on the map", "same place", "same place",
                                    "profiles' data", "profiles' data"};
  std::printf("\nmedians of %d runs of each case (processor time of the game's thread; wall time in brackets)\n",
              repetitions);
  std::printf("%-22s %22s %22s %7s %7s  %s\n", "step", "sample", "large", "ratio", "work", "(work measured by)");
  bool allLinear = true;
  for (int st = 0; st < 6; ++st) {
    std::vector<double> sc, lc, sw, lw;
    for (const Figures& f : sample) sc.push_back(f.cpu[st]), sw.push_back(f.wall[st]);
    for (const Figures& f : large) lc.push_back(f.cpu[st]), lw.push_back(f.wall[st]);
    const double a = median(sc), b = median(lc);
    const double scale = std::max(a, b) >= 0.1 ? 1.0 : 1e3;
    const char* unit = scale == 1.0 ? "s" : "ms";
    const double ratio = a > 0 ? b / a : 0;
    // Within the noise of a busy machine: a quarter above the work.
    const bool linear = ratio <= work[st] * 1.25;
    allLinear = allLinear && linear;
    char sampleText[40], largeText[40];
    std::snprintf(sampleText, sizeof sampleText, "%.2f %s (%.2f)", a * scale, unit, median(sw) * scale);
    std::snprintf(largeText, sizeof largeText, "%.2f %s (%.2f)", b * scale, unit, median(lw) * scale);
    std::printf("%-22s %22s %22s %6.2fx %6.1fx  (%s)%s\n", kStepNames[st], sampleText, largeText, ratio, work[st],
                workNames[st], linear ? "" : "  GROWS FASTER THAN ITS WORK");
  }
  {
    std::vector<double> sc, lc, sw, lw;
    for (const CheckFigures& c : sampleChecks) sc.push_back(c.cpu), sw.push_back(c.wall);
    for (const CheckFigures& c : largeChecks) lc.push_back(c.cpu), lw.push_back(c.wall);
    const double a = median(sc), b = median(lc);
    const double ratio = a > 0 ? b / a : 0;
    const double files = static_cast<double>(largeChecks[0].files) / sampleChecks[0].files;
    const bool linear = ratio <= files * 1.25;
    allLinear = allLinear && linear;
    char sampleText[40], largeText[40];
    std::snprintf(sampleText, sizeof sampleText, "%.2f s (%.2f)", a, median(sw));
    std::snprintf(largeText, sizeof largeText, "%.2f s (%.2f)", b, median(lw));
    std::printf("%-22s %22s %22s %6.2fx %6.1fx  (%s)%s\n", "case check", sampleText, largeText, ratio, files,
                "files read", linear ? "" : "  GROWS FASTER THAN ITS WORK");
  }
  std::vector<double> sp, lp;
  for (const Figures& f : sample) sp.push_back(f.peakMb);
  for (const Figures& f : large) lp.push_back(f.peakMb);
  std::printf("%-22s %19.1f MB %19.1f MB %6.2fx\n", "peak memory", median(sp), median(lp),
              median(sp) > 0 ? median(lp) / median(sp) : 0.0);
  std::printf("load average at the end: %.1f %.1f %.1f\n", load[0], load[1], load[2]);
  std::printf(allLinear ? "No step grows faster than its work.\n" : "Some step grows faster than its work.\n");

  if (keep.empty()) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return allLinear ? 0 : 1;
}
