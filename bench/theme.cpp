// Button pictures: the first composition of a picture (a new text each
// time, drawn with the built-in font over a tiled, capped background)
// against the cached lookup of a picture composed before. Prints the median
// time of each and the ratio; the cached lookup should be at least 20 times
// faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "benchflags.h"
#include "medianreporter.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "qel2/resource.h"
#include "testing/fakeapp.h"
#include "ui/theme.h"

namespace {

// The name bg must match the one the fixture registers its 60 x 24 picture under, so change the
// two together.
const char* const kTheme = "buttonimage normal bg\nbuttoncap 10 10\nresizebuttons true\ntilecenter true\n";

// Setup shared by both benchmarks. The order matters: the theme text and the bg picture are in
// place before the theme loads.
struct Fixture {
  Fixture() {
    app = startFakeApp("/tmp/bench_theme.log", 1024, 768);
    auto* files = new Qel::MemoryResourceProvider();
    const std::string text(kTheme);
    // Sized to the text alone, without a terminating null; the copy below fills exactly that many
    // bytes.
    auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
    std::copy(text.begin(), text.end(), reinterpret_cast<char*>(r->getData()));
    files->addResource("bench.theme", r);
    app->addResourceProvider(files, false);
    Qel::SmartPtr<Image> bg = app->createImage(60, 24, true);
    bg->fill(Color(90, 120, 200, 255));
    app->registerImage("bg", bg, true);
    theme = new Theme();
    theme->load("bench.theme");
    app->setTheme(theme);
    // Taken after setup and before a button is composed, so unloading all but these names drops
    // the composed buttons and keeps bg.
    keep = app->getCachedImageNames();
  }

  GameApp* app;
  Qel::SmartPtr<Theme> theme;
  Qel::List<Qel::String> keep;
};

Fixture& fixture() {
  // Built on the first call, inside a benchmark but ahead of its timed loop, then reused by later
  // calls.
  static Fixture f;
  return f;
}

void BM_FirstComposition(benchmark::State& state) {
  Fixture& f = fixture();
  int n = 0;
  for (auto _ : state) {
    const std::string text = "Button " + std::to_string(n++);
    Qel::SmartPtr<Image> image = f.theme->createButtonImage(text.c_str(), 0, -1, "");
    benchmark::DoNotOptimize(image.get());
    // n is already incremented here, so the first cleanup follows "Button 1999". It keeps the
    // cache from growing without limit, and the paused timer leaves its cost out of the result.
    if (n % 2000 == 0) {
      state.PauseTiming();
      image.release();
      f.app->unloadImagesExcept(f.keep);
      state.ResumeTiming();
    }
  }
}

void BM_CachedLookup(benchmark::State& state) {
  Fixture& f = fixture();
  // Composes the picture before timing starts, so even the first timed call is a lookup. Both
  // calls need the same arguments.
  f.theme->createButtonImage("Cached button", 0, -1, "");
  for (auto _ : state) {
    Qel::SmartPtr<Image> image = f.theme->createButtonImage("Cached button", 0, -1, "");
    benchmark::DoNotOptimize(image.get());
  }
}

BENCHMARK(BM_FirstComposition)->Name("first composition")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CachedLookup)->Name("cached lookup")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 5);
  std::map<std::string, double> t;
  if (!runWithMedians(argc, argv, t)) return 1;

  std::printf("\nmedians of the repetitions\n");
  // These names must equal the registered ones. The count check skips a benchmark that did not
  // run; times are in seconds, so 0.0005 prints as 500.000 us.
  for (const char* name : {"first composition", "cached lookup"})
    if (t.count(name)) std::printf("%-18s %10.3f us\n", name, t[name] * 1e6);
  if (t.count("first composition") && t.count("cached lookup") && t["cached lookup"] > 0)
    std::printf("first composition / cached lookup: %.1f (target: at least 20)\n",
                t["first composition"] / t["cached lookup"]);
  return 0;
}
