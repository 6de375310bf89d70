// One frame update of a mode holding 5,000 sprites, each animated by a set of
// a linear path and a linear fade, against a loop written by hand that does
// what the two controllers must on the same kind of sprites: it moves each
// sprite by the change of its offset along the path since the last frame
// (so that other motions of the sprite add up, as a path's do), sets the
// opacity, and ends an animation whose time is up. Prints microseconds per frame for both (medians of the
// repetitions; 9 by default, interleaved at random) and their ratio, with
// the goal: the controllers within 1.8 times the hand-written loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/sprite.h"
#include "benchflags.h"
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
    Point last;  // the offset from the start applied so far
    float elapsed;
  };
  PlainScene() {
    for (int i = 0; i < kSprites; ++i) {
      Qel::SmartPtr<Sprite> s(new Sprite(0, 0, 0));
      mode.addSprite(s);
      s->setPosition(startOf(i));
      sprites.push_back(s);
      items.push_back(Item{s.get(), startOf(i), endOf(i), Point(), 0.0f});
    }
  }
  void frame() {
    for (size_t i = 0; i < items.size();) {
      Item& p = items[i];
      p.elapsed = std::min(p.elapsed + kFrame, kDuration);
      const float t = p.elapsed / kDuration;
      const Point offset = (p.to - p.from) * t;
      p.sprite->setPosition(p.sprite->getPosition() + offset - p.last);
      p.last = offset;
      p.sprite->setAlpha(1.0f - t);
      if (p.elapsed < kDuration) [[likely]] {
        ++i;
        continue;
      }
      p.sprite->setPosition(p.to);
      p = items.back();
      items.pop_back();
    }
  }
  bool running() const { return items.size() == static_cast<size_t>(kSprites); }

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
  if (!scene.running()) state.SkipWithError("an animation ended");
  benchmark::DoNotOptimize(scene.sprites[0]->getPosition());
}

BENCHMARK(BM_Controllers)->Name("5000 sprites, controllers")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Name("5000 sprites, hand-written loop")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 9);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  controllerScene();
  plainScene();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  double controllers = reporter.median("5000 sprites, controllers");
  double plain = reporter.median("5000 sprites, hand-written loop");
  std::printf("\nmedians of the repetitions, one frame of %d sprites each moved and faded\n", kSprites);
  std::printf("by a set of a linear path and a linear fade: %8.1f us\n", controllers * 1e6);
  std::printf("by a loop written by hand:                   %8.1f us\n", plain * 1e6);
  if (controllers > 0.0 && plain > 0.0)
    std::printf("controllers / hand-written loop: %.2f (goal: at most 1.8)\n", controllers / plain);
  return 0;
}
