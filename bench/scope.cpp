// The scope effect's refresh: a view of radius 100 (no border, so one-pixel
// strips) over 30 overlapping scene sprites, against copying the same
// looked-at areas once per sprite (Image::copyRect with pixels of its own).
// Zoom 1 and zoom 2. Prints microseconds per refresh (medians of the
// repetitions) and the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "benchflags.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"
#include "hocore/scopeeffect.h"
#include "medianreporter.h"
#include "testing/fakeapp.h"

namespace {

constexpr int kSprites = 30;
constexpr int kRadius = 100;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Fixture {
  Fixture() {
    app = startFakeApp("/dev/null", 1024, 768);
    scene = Qel::SmartPtr<HiddenObjectCore>(new HiddenObjectCore());
    // Scene-sized canvases with 300 x 300 stored pixels, all over the
    // middle of the screen.
    for (int i = 0; i < kSprites; ++i) {
      Qel::SmartPtr<Image> image = app->createImage(300, 300, true);
      image->fill(Color(40 + i, 80, 120, 255));
      image->setCanvas(250 + (i % 6) * 10, 150 + (i / 6) * 10, kWidth, kHeight);
      Qel::SmartPtr<Sprite> sprite(new Sprite(image, 0, 0, 10 + i));
      scene->addSprite(sprite);
      sprites.push_back(sprite);
    }
  }
  // A scope of the zoom over every sprite, looking at the middle.
  ScopeEffect* makeScope(float zoom) {
    auto* scope = new ScopeEffect(scene.get(), 100);
    scope->setRadius(kRadius, 0);
    scope->setZoom(zoom);
    for (const Qel::SmartPtr<Sprite>& s : sprites) scope->addSprite(s, s->getLayer());
    return scope;
  }
  // The area the view's pieces are cut from, around the point.
  static Rect lookedAt(Point p, float zoom) {
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    int lo = static_cast<int>(std::floor(-kRadius / zoom));
    int hi = static_cast<int>(std::ceil((kRadius + 1) / zoom)) - 1;
    return Rect(x + lo, y + lo, x + hi, y + hi);
  }

  GameApp* app;
  Qel::SmartPtr<HiddenObjectCore> scene;
  std::vector<Qel::SmartPtr<Sprite>> sprites;
  const Point points[2] = {Point(400, 300), Point(401, 301)};
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Refresh(benchmark::State& state) {
  Fixture& f = fixture();
  float zoom = static_cast<float>(state.range(0));
  ScopeEffect* scope = f.makeScope(zoom);
  int k = 0;
  for (auto _ : state) {
    scope->setPosition(f.points[k ^= 1]);
    benchmark::DoNotOptimize(scope->getViewSprites().size());
  }
  if (scope->getViewSprites().size() < kSprites) state.SkipWithError("too few views");
  delete scope;
}

void BM_CopyAreas(benchmark::State& state) {
  Fixture& f = fixture();
  float zoom = static_cast<float>(state.range(0));
  int k = 0;
  for (auto _ : state) {
    Point p = f.points[k ^= 1];
    for (const Qel::SmartPtr<Sprite>& s : f.sprites) {
      Qel::SmartPtr<Image> piece = s->getImage()->copyRect(Fixture::lookedAt(p, zoom), true);
      benchmark::DoNotOptimize(piece.get());
    }
  }
}

// Side by side, zoom by zoom.
BENCHMARK(BM_Refresh)->Name("scope refresh, zoom 1")->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CopyAreas)->Name("copyRect of the same areas, zoom 1")->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Refresh)->Name("scope refresh, zoom 2")->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CopyAreas)->Name("copyRect of the same areas, zoom 2")->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 7);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nmedians of the repetitions, radius %d, %d sprites\n", kRadius, kSprites);
  for (int zoom : {1, 2}) {
    std::string z = std::to_string(zoom);
    double refresh = reporter.median(("scope refresh, zoom " + z).c_str());
    double copy = reporter.median(("copyRect of the same areas, zoom " + z).c_str());
    std::printf("zoom %d: refresh %8.1f us, copy areas %8.1f us", zoom, refresh * 1e6, copy * 1e6);
    if (refresh > 0.0 && copy > 0.0) std::printf(", refresh / copy areas: %.2f (goal: at most 2)", refresh / copy);
    std::printf("\n");
  }
  return 0;
}
