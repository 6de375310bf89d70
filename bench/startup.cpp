// Start-up of the game on the sample case, in process on the SDL platform
// with the OpenGL driver: from a new application object to its main menu on
// top (the window, the packs built beside the program, the logos, the
// loading screen's preloading). Each logo is skipped as it shows, with a
// Space key put into SDL's event queue. The per-user folder holds one player
// (made by an untimed first run), so the main menu stays on top. Prints the
// median time with the goal (under 0.5 s) and where the time went: the
// stages (init, logos, loading) and the engine's phases (reading the packs,
// decoding and converting pictures, the video mode, textures, drawing, ...,
// and what is left), each the median over the runs.
//
// HM_BENCH_PACKS=<folder> times it over the packs in that folder instead
// (another build's); bench/startup_side_by_side.sh runs two builds'
// bench_startup in turns.
//
// Needs an X display with OpenGL and the content packs (target
// hm_content_packs), e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1024x768x24" ./bench_startup
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "gamemain.h"
#include "hmapp.h"
#include "hmcreateprofiledialog.h"
#include "mainmenu.h"
#include "benchflags.h"
#include "medianreporter.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "sceneplayseam.h"
#include "screens/loadingscreen.h"
#include "screens/splashscreen.h"
#include "ui/editbox.h"

// Xlib's two calls, declared here: its header's names clash with the
// engine's (Font).
extern "C" {
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name);
int XCloseDisplay(_XDisplay* display);
}

namespace {

// More frames than a start-up takes at 60 frames a second (a minute).
constexpr int kMaxFrames = 3600;

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void pushKey(SDLKey key, Uint8 type) {
  SDL_Event event = {};
  event.type = type;
  event.key.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

// Milliseconds from the new application object to the end of each stage,
// and the engine's phases over the whole start-up.
struct Phases {
  double init = 0;     // onInitApp: packs, window, theme, start-up modes
  double logos = 0;    // the splash screen ended
  double loading = 0;  // the loading screen ended, the main menu on top
  std::vector<std::pair<std::string, double>> parts;
};

// One start-up to the main menu; a first run names a new player. Returns
// an error message, "" after a start-up that reached the main menu.
std::string startToMenu(Phases& phases, bool makePlayer) {
  setConfigFileName(kGameShortName, kGameUserFolder);
  openLogFile(kGameShortName, kGameUserFolder);
  std::string error;
  Qel::PhaseTimer::reset();
  const double start = nowMs();
  HMApp* app = new HMApp();
  try {
    app->onInitApp();
    phases.init = nowMs() - start;
    int last = static_cast<int>(app->getTicks()), next = last;
    const SSLogoInfo* skipped = nullptr;
    bool splashDone = false;
    int frame = 0;
    for (; frame < kMaxFrames; ++frame) {
      app->frameStep(last, next, false);
      GameMode* top = app->getTopMode();
      if (auto* splash = dynamic_cast<SplashScreen*>(top)) {
        // The logo was drawn this frame: skip it.
        const SSLogoInfo* shown = splash->getCurrentEntry();
        if (shown && shown != skipped) {
          skipped = shown;
          pushKey(SDLK_SPACE, SDL_KEYDOWN);
          pushKey(SDLK_SPACE, SDL_KEYUP);
        }
        continue;
      }
      if (!splashDone) {
        splashDone = true;
        phases.logos = nowMs() - start;
      }
      if (dynamic_cast<MainMenu*>(top)) break;
      if (auto* dialog = dynamic_cast<HMCreateProfileDialog*>(top)) {
        if (!makePlayer) {
          error = "the main menu asks for a player";
          break;
        }
        dialog->getEditBox()->setText("Ann");
        dialog->onCallback(CreateProfileDialog::ID_OK, 0);
        makePlayer = false;
      }
    }
    phases.loading = nowMs() - start;
    phases.parts = Qel::PhaseTimer::totals();
    if (frame == kMaxFrames) error = "no main menu after a minute";
    if (makePlayer) error = "no new player";
    // Keeps the player for the timed runs.
    if (error.empty()) app->onExitApp();
  } catch (const Qel::Exception& e) {
    error = e.getMessage();
  }
  delete app;
  closeLogFile();
  return error;
}

// Every timed run's milliseconds by stage and phase, in the order met.
std::vector<std::pair<std::string, std::vector<double>>> g_runs;

void record(const std::string& name, double ms) {
  for (auto& [known, times] : g_runs)
    if (known == name) {
      times.push_back(ms);
      return;
    }
  g_runs.push_back({name, {ms}});
}

double median(std::vector<double> t) {
  if (t.empty()) return 0.0;
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void BM_StartUpToMainMenu(benchmark::State& state) {
  Phases phases;
  for (auto _ : state) {
    const std::string error = startToMenu(phases, false);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    // Up to the main menu; the application's end is not counted.
    state.SetIterationTime(phases.loading / 1000.0);
  }
  record("stage: init", phases.init);
  record("stage: logos", phases.logos - phases.init);
  record("stage: loading", phases.loading - phases.logos);
  double timed = 0.0;
  for (const auto& [name, ms] : phases.parts) {
    record("phase: " + name, ms);
    timed += ms;
  }
  record("phase: other", phases.loading - timed);
  state.counters["init_ms"] = phases.init;
  state.counters["logos_ms"] = phases.logos - phases.init;
  state.counters["loading_ms"] = phases.loading - phases.logos;
}
BENCHMARK(BM_StartUpToMainMenu)->Name("start-up to the main menu, OpenGL")->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 7);
  // One X connection for the whole run, so the server does not reset while
  // the windows close and reopen.
  _XDisplay* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "No X display.\n");
    return 1;
  }
  // The game's folder: the packs beside the program, or those of another
  // build named by HM_BENCH_PACKS (to time this program over older packs).
  const char* packs = std::getenv("HM_BENCH_PACKS");
  if (!packs || !*packs) packs = HM_GAME_DIR;
  if (chdir(packs) != 0 || !std::filesystem::exists("common.dat")) {
    std::fprintf(stderr, "No content packs in %s (build hm_content_packs).\n", packs);
    return 1;
  }
  char home[] = "/tmp/bench_startup_XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
  registerSceneMode();
  registerHUD();
  registerCutscenePlayers();

  int status = 0;
  Phases first;
  const std::string error = startToMenu(first, true);
  if (!error.empty()) {
    std::fprintf(stderr, "First start-up: %s\n", error.c_str());
    status = 1;
  } else {
    std::printf("first run (new player): %.0f ms (init %.0f, logos %.0f, loading %.0f)\n", first.loading, first.init,
                first.logos - first.init, first.loading - first.logos);
    std::map<std::string, double> t;
    if (!runWithMedians(argc, argv, t)) status = 1;
    const char* key = "start-up to the main menu, OpenGL";
    if (t.count(key)) {
      std::printf("\nwhere the time went (medians of the runs, ms):\n");
      for (const auto& [name, times] : g_runs) std::printf("  %-22s %7.1f\n", name.c_str(), median(times));
      std::printf("\nstart-up to the main menu: median %.0f ms (goal: under 500 ms)\n", t[key] * 1e3);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  XCloseDisplay(display);
  return status;
}
