// The saves of progress in play: the game over the sample case's packs, a
// player who has been everywhere (every place and close-up of the case
// entered and left, so that each has its record, the bag full), standing in
// the back room. Times one progress save as the frame's end makes it (the
// scenes' state into the case, the profiles into the configuration's latest
// file, not waited for on the disk), beside the flushed save of the case
// map's save points; then the game's own frame loop in the back room on the
// wall clock, frames with a save at their end and frames without, in
// alternate runs. Prints the medians with the goals: a progress save under
// 2 ms, frames with saves within 5% of frames without.
#include <benchmark/benchmark.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "gamemain.h"
#include "graphics/font.h"
#include "hmapp.h"
#include "hmcreateprofiledialog.h"
#include "hmprofile.h"
#include "mainmenu.h"
#include "platform/sdlttffont.h"
#include "progress.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "scenemanager.h"
#include "sceneplayseam.h"
#include "testing/fakeplatform.h"
#include "wallclockplatform.h"
#include "ui/editbox.h"

namespace {

class SavesApp : public HMApp {
 public:
  WallClockPlatform* platform = nullptr;

 protected:
  IPlatform* createPlatform() override {
    platform = new WallClockPlatform();
    return platform;
  }
};

// Every scene of the sample case: the places and their close-ups.
const char* const kScenes[] = {"c01_01a.hos", "c01_02a.hos",       "c01_02b.hos",     "c01_03a.hos",
                               "c01_03a_niche.hos", "c01_03b.hos", "c01_01a_hos.hos", "c01_04c.hos",
                               "c01_puzzles_notes.hos", "c01_puzzles.hos"};

struct Fixture {
  Fixture() {
    try {
      build();
    } catch (const Qel::Exception& e) {
      error = e.getMessage();
    }
  }
  void frame() { app->frameStep(last, next, false); }
  template <class F>
  bool until(F ready) {
    for (int i = 0; i < 3600 && !ready(); ++i) frame();
    return ready();
  }
  void build() {
    app = new SavesApp();
    app->onInitApp();
    last = next = static_cast<int>(app->getTicks());
    while (app->getTopMode() && !dynamic_cast<HMCreateProfileDialog*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      frame();
    }
    auto* dialog = dynamic_cast<HMCreateProfileDialog*>(app->getTopMode());
    if (!dialog) QTHROW(Qel::FatalErrorException, "no new player's question");
    dialog->getEditBox()->setText("Ann");
    dialog->onCallback(CreateProfileDialog::ID_OK, 0);
    HMProfile* ann = getCurrentProfile();
    ann->setTipsAsked(true);
    ann->setTipsEnabled(false);
    ann->setFirstSceneStarted(true);
    ann->getCases()[1]->setState(Case::STARTED);
    ann->getCases()[1]->setStage(1);
    for (const char* page : {"c01_page1", "c01_page2"}) ann->getCases()[1]->getJournalPages().add(page);
    dynamic_cast<MainMenu*>(app->getTopMode())->onCallback(MainMenu::ID_PLAY, 0);
    if (!until([&] { return dynamic_cast<SceneManager*>(app->getTopMode()) != nullptr; }))
      QTHROW(Qel::FatalErrorException, "no case map");
    // Each scene entered over the map and left by the Map button.
    for (const char* file : kScenes) {
      auto* s = new SceneMode(file);
      app->pushMode(s);
      for (int i = 0; i < 10; ++i) frame();
      if (std::string(file) == "c01_puzzles.hos") {
        scene = s;
        break;
      }
      s->onCallback(SceneMode::CB_TO_MAP, 0);
      if (!until([&] { return dynamic_cast<SceneManager*>(app->getTopMode()) != nullptr; }))
        QTHROW(Qel::FatalErrorException, "not back on the map");
    }
    for (const char* thing : {"rope", "oilcan"}) scene->cmdAddToInventory(thing);
    for (int i = 0; i < 3; ++i) scene->cmdIncrementInventory("nail");
    scene->noteSceneProgress();
    saveNotedProgress();
    const std::string config = getConfigFileName().getChars();
    fileBytes = static_cast<long>(std::filesystem::file_size(latestConfigFileOf(config.c_str()).getChars()));
    profileBytes = static_cast<long>(app->getConfig(ProfileManager::CONFIG_KEY).length());
  }

  SavesApp* app = nullptr;
  SceneMode* scene = nullptr;
  std::string error;
  int last = 0, next = 0;
  long fileBytes = 0, profileBytes = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One save as the frame's end makes it.
void BM_ProgressSave(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const int before = getProgressSaveCount();
  for (auto _ : state) {
    f.scene->noteSceneProgress();
    if (!saveNotedProgress()) state.SkipWithError("no progress saved");
  }
  state.counters["saves"] = getProgressSaveCount() - before;
  state.counters["file_bytes"] = static_cast<double>(f.fileBytes);
  state.counters["profile_bytes"] = static_cast<double>(f.profileBytes);
}
BENCHMARK(BM_ProgressSave)->Name("progress save")->UseRealTime()->Unit(benchmark::kMillisecond);

// The same profiles written by the flushed save of the case map.
void BM_FlushedSave(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (auto _ : state) {
    f.scene->saveSceneState(false);
    if (!getProfileStore()->saveProfiles()) state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_FlushedSave)->Name("flushed save")->UseRealTime()->Unit(benchmark::kMillisecond);

// The frame loop in the back room, alternate runs with and without a save
// at every frame's end: frame time (wall time per frame) and work time (the
// frame without its sleep until the next frame).
constexpr int kFramesPerRun = 120;
constexpr int kRuns = 15;

struct FrameTimes {
  std::vector<double> frame, work;
};

void runFrames(Fixture& f, bool saves, FrameTimes& times) {
  for (int i = 0; i < kFramesPerRun; ++i) {
    if (saves) f.scene->noteSceneProgress();
    const double slept = f.app->platform->slept;
    const double start = wallSeconds();
    f.frame();
    const double spent = wallSeconds() - start;
    times.frame.push_back(spent);
    times.work.push_back(spent - (f.app->platform->slept - slept));
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double mean(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x;
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Single saves timed one by one: the time of one save, not the mean of a
// run (a busy disk gives a few saves a long wait).
constexpr int kSingleSaves = 400;

void timeSingleSaves(Fixture& f, bool flushed, std::vector<double>& wall, std::vector<double>& cpu) {
  for (int i = 0; i < (flushed ? kSingleSaves / 4 : kSingleSaves); ++i) {
    const double start = wallSeconds(), startCpu = threadSeconds();
    if (flushed) {
      f.scene->saveSceneState(false);
      getProfileStore()->saveProfiles();
    } else {
      f.scene->noteSceneProgress();
      saveNotedProgress();
    }
    wall.push_back(wallSeconds() - start);
    cpu.push_back(threadSeconds() - startCpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (chdir(HM_GAME_DIR) != 0 || !std::filesystem::exists("common.dat")) {
    std::fprintf(stderr, "No content packs in %s (build hm_content_packs).\n", HM_GAME_DIR);
    return 1;
  }
  // The per-user folder on the disk the player's would be on (not /tmp,
  // which may be in memory).
  const char* base = std::getenv("HM_BENCH_HOME_BASE");
  std::string pattern = std::string(base ? base : "/var/tmp") + "/bench_saves_XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  const std::string home = pattern;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setConfigFileName(kGameShortName, kGameUserFolder);
  openLogFile(kGameShortName, kGameUserFolder);
  TTF_Init();
  registerFontFactory("TrueType", Qel::SmartPtr<FontFactory>(new SDLTTFFactory()));
  registerSceneMode();
  registerHUD();
  registerCutscenePlayers();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  Fixture& f = fixture();
  int status = f.error.empty() ? 0 : 1;
  if (f.error.empty()) {
    std::vector<double> wall, cpu, flushedWall, flushedCpu;
    timeSingleSaves(f, false, wall, cpu);
    timeSingleSaves(f, true, flushedWall, flushedCpu);
    std::printf("\none progress save, %zu timed one by one: median %.3f ms (goal: under 2 ms), mean %.3f ms, "
                "90th percentile %.3f ms; processor time median %.3f ms\n",
                wall.size(), median(wall) * 1e3, mean(wall) * 1e3, percentile(wall, 0.9) * 1e3, median(cpu) * 1e3);
    std::printf("one flushed save (the case map's), %zu timed: median %.3f ms, mean %.3f ms, 90th percentile "
                "%.3f ms; processor time median %.3f ms\n",
                flushedWall.size(), median(flushedWall) * 1e3, mean(flushedWall) * 1e3,
                percentile(flushedWall, 0.9) * 1e3, median(flushedCpu) * 1e3);
    FrameTimes with, without;
    for (int run = 0; run < kRuns; ++run) {
      runFrames(f, run % 2 == 0, run % 2 == 0 ? with : without);
      runFrames(f, run % 2 != 0, run % 2 != 0 ? with : without);
    }
    const double fw = median(with.frame), fo = median(without.frame);
    std::printf("frames in the back room, %d runs of %d frames each way, alternating:\n", kRuns, kFramesPerRun);
    std::printf("  frame time  with a save every frame %7.3f ms, without %7.3f ms: %+.1f%% (goal: within 5%%); "
                "means %.3f / %.3f ms\n",
                fw * 1e3, fo * 1e3, (fw / fo - 1.0) * 100.0, mean(with.frame) * 1e3, mean(without.frame) * 1e3);
    std::printf("  work time   with a save every frame %7.3f ms, without %7.3f ms (the frame without its sleep)\n",
                median(with.work) * 1e3, median(without.work) * 1e3);
    std::printf("  progress saves written: %d; the latest file %ld bytes, the profiles %ld bytes of text\n",
                getProgressSaveCount(), f.fileBytes, f.profileBytes);
  } else {
    std::fprintf(stderr, "set-up failed: %s\n", f.error.c_str());
  }
  delete f.app;
  unregisterFontFactory("TrueType");
  TTF_Quit();
  closeLogFile();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return status;
}
