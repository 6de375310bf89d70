// One frame update of a mode holding 5,000 sprites, each animated by a set of
// a linear path and a linear fade, against a plain loop that computes and
// sets the same positions and opacities on the same kind of sprites. Prints
// microseconds per frame for both (medians of the repetitions) and their
// ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/sprite.h"
#include "medianreporter.h"
#include "platform/sdlplatform.h"

namespace {

constexpr int kSprites = 5000;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no controller ends during a run.
constexpr float kDuration = 100000.0f;

Point startOf(int i) { return Point(static_cast<float>(i % 100) * 10.0f, static_cast<float>(i / 100) * 10.0f); }
Point endOf(int i) { return startOf(i) + Point(300.0f, 200.0f); }

// The application a mode's update reaches (for the mouse position of its
// tooltips), over the SDL platform without a window; its log goes nowhere.
struct App {
  App() {
    openLogPath("/dev/null");
    app = new GameApp();
    app->setPlatform(new SDLPlatform());
  }
  // The application deletes its platform.
  ~App() {
    delete app;
    closeLogFile();
  }
  GameApp* app;
};

App& app() {
  static App instance;
  return instance;
}

// 5,000 sprites of one mode, each holding a set of a path and a fade.
struct ControllerScene {
  ControllerScene() {
    app();
    for (int i = 0; i < kSprites; ++i) {
      Qel::SmartPtr<Sprite> s(new Sprite(0, 0, 0));
      mode.addSprite(s);
      SCSet* set = new SCSet();
      set->add(new SCLinearPath(startOf(i), endOf(i), kDuration, SCLinearPath::BY_DURATION));
      set->add(new SCLinearFade(1.0f, 0.0f, kDuration, true));
      s->addController(set);
      sprites.push_back(s);
    }
  }
  void frame() { mode.update(kFrame); }
  bool running() { return sprites[kSprites - 1]->getControllerCount() == 1; }

  GameMode mode;
  std::vector<Qel::SmartPtr<Sprite>> sprites;
};

// The same sprites, moved and faded by a loop written out by hand.
struct PlainScene {
  struct Item {
    Sprite* sprite;
    Point from;
    Point to;
    float elapsed;
  };
  PlainScene() {
    for (int i = 0; i < kSprites; ++i) {
      Qel::SmartPtr<Sprite> s(new Sprite(0, 0, 0));
      mode.addSprite(s);
      s->setPosition(startOf(i));
      sprites.push_back(s);
      items.push_back(Item{s.get(), startOf(i), endOf(i), 0.0f});
    }
  }
  void frame() {
    for (Item& p : items) {
      p.elapsed = std::min(p.elapsed + kFrame, kDuration);
      float t = p.elapsed / kDuration;
      p.sprite->setPosition(p.from + (p.to - p.from) * t);
      p.sprite->setAlpha(1.0f - t);
    }
  }

  GameMode mode;
  std::vector<Qel::SmartPtr<Sprite>> sprites;
  std::vector<Item> items;
};

// Both scenes are made once, before any timing and in a fixed order: no
// repetition times a scene laid over the memory the last one freed.
ControllerScene& controllerScene() {
  static ControllerScene* scene = new ControllerScene();
  return *scene;
}

PlainScene& plainScene() {
  static PlainScene* scene = new PlainScene();
  return *scene;
}

void BM_Controllers(benchmark::State& state) {
  ControllerScene& scene = controllerScene();
  for (auto _ : state) scene.frame();
  if (!scene.running()) state.SkipWithError("a controller ended");
  benchmark::DoNotOptimize(scene.sprites[0]->getPosition());
}

void BM_PlainLoop(benchmark::State& state) {
  PlainScene& scene = plainScene();
  for (auto _ : state) scene.frame();
  benchmark::DoNotOptimize(scene.sprites[0]->getPosition());
}

BENCHMARK(BM_Controllers)->Name("controllers")->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);
BENCHMARK(BM_PlainLoop)->Name("plain loop")->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  // The two kinds' repetitions take turns, so a load that comes and goes on
  // the machine weighs on both medians alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  controllerScene();
  plainScene();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  double controllers = reporter.median("controllers");
  double plain = reporter.median("plain loop");
  std::printf("\nmedians of the repetitions, %d sprites\n", kSprites);
  std::printf("controllers: %8.1f us per frame\n", controllers * 1e6);
  std::printf("plain loop:  %8.1f us per frame\n", plain * 1e6);
  if (controllers > 0.0 && plain > 0.0) std::printf("controllers / plain loop: %.2f (should stay within 3)\n", controllers / plain);
  return 0;
}
