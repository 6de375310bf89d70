// The hit test of a hidden-object scene: one click over 200 placed hidden
// objects (20 x 10 small pictures on scene-sized canvases, as scene pictures
// are stored), against a plain loop that tests the click against each
// item's stored-pixel rectangle on screen. A tighter reference, the same
// loop over rectangles worked out beforehand, is printed beside them.
// Prints microseconds per click (medians of the repetitions) and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchflags.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"
#include "medianreporter.h"
#include "qel2/resource.h"
#include "qel2/resourcefile.h"
#include "testing/fakeapp.h"

namespace {

// The blocks lie on a 40-pixel grid: 20 columns take 800 pixels, the whole canvas width, and 10
// rows take 400 of its 600.
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kItems = kColumns * kRows;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Smaller than the grid step of 40, so a 10-pixel gap parts neighbours and no point lies in two
// blocks.
constexpr int kBlock = 30;

// Opens the scene's own item list to the fixture, by reference, so the plain loops run over the
// very items that the hit test searches.
class BenchScene : public HiddenObjectCore {
 public:
  const Qel::List<Qel::SmartPtr<HOItem>>& placed() { return m_lSceneItems; }
};

struct Fixture {
  Fixture() {
    app = startFakeApp("/dev/null", 1024, 768);
    auto* files = new Qel::MemoryResourceProvider();
    std::string script = "Background bg\nGroup G\n";
    for (int i = 0; i < kItems; ++i) {
      std::string name = "i" + std::to_string(i);
      script += "Item " + name + "\n";
      Qel::SmartPtr<Image> block = app->createImage(kBlock, kBlock, true);
      block->fill(Color(200, 80, 40, 255));
      // Item 105 gets column 105 % 20 = 5 and row 105 / 20 = 5, so its block starts at (200, 200)
      // and ends at (229, 229) on the canvas.
      block->setCanvas((i % kColumns) * 40, (i / kColumns) * 40, kWidth, kHeight);
      app->registerImage((name + "_f").c_str(), block, true);
    }
    auto* r = new Qel::Resource(static_cast<int>(script.size()), nullptr, true);
    // Fills the buffer to exactly the size asked for above; no terminating zero is added.
    std::copy(script.begin(), script.end(), reinterpret_cast<char*>(r->getData()));
    files->addResource("scene.txt", r);
    app->addResourceProvider(files, false);
    Qel::SmartPtr<Image> bg = app->createImage(kWidth, kHeight, false);
    bg->fill(Color(0, 0, 0, 255));
    app->registerImage("bg", bg, true);
    scene = Qel::SmartPtr<BenchScene>(new BenchScene());
    scene->loadScene("scene.txt");
    scene->buildScene();
    scene->processCommands();
    // The loops report an index into this vector, so their check for 105 holds only while the
    // scene lists its items in script order. The pointers are plain ones: the scene must keep its
    // items alive.
    for (int i = 0; i < scene->placed().size(); ++i) sprites.push_back(scene->placed()[i]->pSprite.get());
    // Taken once, so these hold only as long as no sprite moves.
    for (Sprite* s : sprites) rects.push_back(s->getContentBounds());
  }

  GameApp* app;
  Qel::SmartPtr<BenchScene> scene;
  std::vector<Sprite*> sprites;
  std::vector<Rect> rects;
  // Inside item 105 (column 5, row 5).
  const Point click{5 * 40 + 15, 5 * 40 + 15};
  const Qel::List<int> states{0, 1, 3};
};

Fixture& fixture() {
  // Built at the first call, which each benchmark makes before its timed loop, and then shared by
  // all repetitions.
  static Fixture f;
  return f;
}

void BM_HitTest(benchmark::State& state) {
  Fixture& f = fixture();
  Qel::SmartPtr<HOItem> hit;
  for (auto _ : state) {
    hit = f.scene->hitTest(f.click, f.states);
    benchmark::DoNotOptimize(hit.get());
  }
  // Checked once after the loop, on the last result, so that the check adds nothing to the timing.
  if (!hit || hit->sName != "i105") state.SkipWithError("the click missed");
}

void BM_PlainLoop(benchmark::State& state) {
  Fixture& f = fixture();
  int found = -1;
  for (auto _ : state) {
    found = -1;
    // There is no early exit, but after a hit the test on found skips the rectangle work: with
    // item 105 hit, 106 rectangles are fetched and tested, and the other 94 passes only compare
    // found.
    for (int i = 0; i < static_cast<int>(f.sprites.size()); ++i)
      if (found < 0 && f.sprites[i]->getContentBounds().contains(f.click)) found = i;
    benchmark::DoNotOptimize(found);
  }
  if (found != 105) state.SkipWithError("the loop missed");
}

void BM_PrecomputedRects(benchmark::State& state) {
  Fixture& f = fixture();
  int found = -1;
  for (auto _ : state) {
    found = -1;
    for (int i = 0; i < static_cast<int>(f.rects.size()); ++i)
      if (found < 0 && f.rects[i].contains(f.click)) found = i;
    benchmark::DoNotOptimize(found);
  }
  if (found != 105) state.SkipWithError("the loop missed");
}

// Real time adds a "/real_time" suffix to the reported name; the reporter cuts names at the first
// slash, so the lookups in main use the bare name.
BENCHMARK(BM_HitTest)->Name("scene hit test, 200 items")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Name("hand-written loop over item rects")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PrecomputedRects)->Name("hand-written loop over precomputed rects")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Must come before Initialize, which reads the flags added here, and must outlive it, since argv
  // then points into this object.
  bench::DefaultFlags defaults(argc, argv, 7);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // These strings must match the registered names exactly. A benchmark left out by a filter gives
  // 0, which prints as 0.00 and drops its ratio below.
  double hit = reporter.median("scene hit test, 200 items");
  double plain = reporter.median("hand-written loop over item rects");
  double rects = reporter.median("hand-written loop over precomputed rects");
  std::printf("\nmedians of the repetitions, %d placed items\n", kItems);
  std::printf("scene hit test:                           %8.2f us per click\n", hit * 1e6);
  std::printf("hand-written loop over item rects:        %8.2f us per click\n", plain * 1e6);
  std::printf("hand-written loop over precomputed rects: %8.2f us per click\n", rects * 1e6);
  if (hit > 0.0 && plain > 0.0) std::printf("scene hit test / loop over item rects: %.2f (goal: at most 3)\n", hit / plain);
  if (hit > 0.0 && rects > 0.0) std::printf("scene hit test / loop over precomputed rects: %.2f\n", hit / rects);
  return 0;
}
