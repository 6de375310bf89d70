// Processor time of the game's logic idling at its main menu, drawing
// stubbed out: the application over the sample case's packs runs its own
// frame loop (frameStep) for 30 s with real updates and real sleeps on a
// wall clock; the drawing goes to the recording video driver (no OpenGL, no
// pixels), the sound to the silent driver. Prints the
// process's processor time over wall time (medians of the repetitions), the
// frames per second and the share of the time spent asleep, with the goal:
// below 5% of one core. bench/exe_idle_cpu.sh measures the real program
// under software OpenGL beside it.
#include <benchmark/benchmark.h>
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

#include "benchflags.h"
#include "core/applog.h"
#include "core/configfile.h"
#include "gamemain.h"
#include "graphics/font.h"
#include "hmapp.h"
#include "hmcreateprofiledialog.h"
#include "mainmenu.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "screens/splashscreen.h"
#include "testing/fakeplatform.h"
#include "wallclockplatform.h"
#include "ui/editbox.h"

namespace {

constexpr double kIdleSeconds = 30.0;

double processSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class AppSink : public FakePlatformSink {
 public:
  bool dispatchKeyDown(int key, int mods) override { return GameApp::getInstance()->dispatchKeyDown(key, mods); }
  void dispatchKeyUp(int key, int mods) override { GameApp::getInstance()->dispatchKeyUp(key, mods); }
  void dispatchChar(int c) override { GameApp::getInstance()->dispatchChar(c); }
  void dispatchMouseMove(int x, int y, bool pump) override { GameApp::getInstance()->dispatchMouseMove(x, y, pump); }
  void dispatchMouseButtonDown(int b, int x, int y) override {
    GameApp::getInstance()->dispatchMouseButtonDown(b, x, y);
  }
  void dispatchMouseButtonUp(int b, int x, int y) override { GameApp::getInstance()->dispatchMouseButtonUp(b, x, y); }
};

class IdleApp : public HMApp {
 public:
  WallClockPlatform* platform = nullptr;
  AppSink sink;

 protected:
  IPlatform* createPlatform() override {
    platform = new WallClockPlatform();
    platform->setSink(&sink);
    return platform;
  }
};

// The application at its main menu: logos skipped with Space as they show,
// a new player named at the first run's question.
struct Fixture {
  Fixture() {
    app = new IdleApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      error = e.getMessage();
      return;
    }
    last = static_cast<int>(app->getTicks());
    next = last;
    const SSLogoInfo* skipped = nullptr;
    for (int frame = 0; frame < 3600; ++frame) {
      app->frameStep(last, next, false);
      GameMode* top = app->getTopMode();
      if (auto* splash = dynamic_cast<SplashScreen*>(top)) {
        if (splash->getCurrentEntry() && splash->getCurrentEntry() != skipped) {
          skipped = splash->getCurrentEntry();
          app->platform->pushKeyDown(32, 0);
          app->platform->pushKeyUp(32, 0);
        }
      } else if (auto* dialog = dynamic_cast<HMCreateProfileDialog*>(top)) {
        dialog->getEditBox()->setText("Ann");
        dialog->onCallback(CreateProfileDialog::ID_OK, 0);
      } else if (dynamic_cast<MainMenu*>(top)) {
        return;
      }
    }
    error = "no main menu after 3600 frames";
  }

  IdleApp* app = nullptr;
  std::string error;
  int last = 0, next = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::vector<double> g_cpuShares, g_sleepShares, g_fps;

void BM_MainMenuIdle(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (auto _ : state) {
    const int frames = f.app->getFrameCounter();
    const double slept = f.app->platform->slept;
    const double cpu = processSeconds(), wall = wallSeconds();
    while (wallSeconds() - wall < kIdleSeconds) f.app->frameStep(f.last, f.next, false);
    const double spent = wallSeconds() - wall;
    const double share = (processSeconds() - cpu) / spent;
    g_cpuShares.push_back(share);
    g_sleepShares.push_back((f.app->platform->slept - slept) / spent);
    g_fps.push_back((f.app->getFrameCounter() - frames) / spent);
    state.counters["cpu_percent"] = share * 100.0;
    state.counters["fps"] = g_fps.back();
    if (!dynamic_cast<MainMenu*>(f.app->getTopMode())) state.SkipWithError("the main menu left the top");
  }
}
BENCHMARK(BM_MainMenuIdle)->Name("main menu idle, game logic only, drawing stubbed")->Iterations(1)->UseRealTime()->Unit(
    benchmark::kSecond);

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 3);
  // The game's folder: the packs beside the program.
  if (chdir(HM_GAME_DIR) != 0 || !std::filesystem::exists("common.dat")) {
    std::fprintf(stderr, "No content packs in %s (build hm_content_packs).\n", HM_GAME_DIR);
    return 1;
  }
  char home[] = "/tmp/bench_menuidle_XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
  setConfigFileName(kGameShortName, kGameUserFolder);
  openLogFile(kGameShortName, kGameUserFolder);
  // The TrueType fonts that the SDL platform registers.
  TTF_Init();
  registerFontFactory("TrueType", Qel::SmartPtr<FontFactory>(new SDLTTFFactory()));

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_cpuShares.empty())
    std::printf("\nmain menu idle over %.0f s, the game's logic only (drawing goes to the recording driver, no OpenGL): "
                "%.2f%% of one core (goal: below 5%%), %.1f frames/s, asleep %.1f%% "
                "of the time (medians of %zu runs)\n",
                kIdleSeconds, median(g_cpuShares) * 100.0, median(g_fps), median(g_sleepShares) * 100.0,
                g_cpuShares.size());

  delete fixture().app;
  unregisterFontFactory("TrueType");
  TTF_Quit();
  closeLogFile();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return g_cpuShares.empty() ? 1 : 0;
}
