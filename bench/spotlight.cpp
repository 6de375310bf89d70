// The spotlight's refresh: four strips around a 200 x 160 hole and 20
// fill-ins cut from a 1024 x 768 cover and put on the mode as sprites,
// against the same 24 cuts made by Image::copyRect alone (pixels shared, as
// the refresh cuts them). Prints microseconds per refresh (medians of the
// repetitions) and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "benchflags.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "medianreporter.h"
#include "scene/spriteholeeffect.h"
#include "testing/fakeapp.h"

namespace {

// Sets up one spotlight effect and times its refresh beside bare image cuts of the same areas. The
// fixture writes the rectangle file, builds cover and frame, moves the mouse once, then records
// where the resulting pieces lie. Both benchmarks share that fixture, so the recorded cuts match
// the refresh only while the hole stays put. The main function runs them and reads both medians
// back by name.
struct Fixture {
  Fixture() {
    app = startFakeApp("/dev/null", 1024, 768);
    // The rectangle file: five steps in each corner of the hole.
    char folder[] = "/tmp/bench_spotlight_XXXXXX";
    // mkdtemp writes the real name over the X's, so folder has to be a writable array.
    if (!mkdtemp(folder)) std::abort();
    {
      // The enclosing block closes the stream, so the rectangles are on disk before the effect is
      // given the file.
      std::ofstream out(std::string(folder) + "/holes.txt");
      for (int i = 0; i < 5; ++i) {
        // Each step is 8 high and 10 narrower than the last: i = 0 gives x -100 to -50, y -80 to
        // -72 at the top left, i = 4 gives -100 to -90, -48 to -40. Four mirrored corners make 20
        // rectangles.
        const int w = 50 - 10 * i, y = 80 - 8 * i;
        out << "Rect -100 -" << y << " -" << (100 - w) << " -" << (y - 8) << "\n";
        out << "Rect " << (100 - w) << " -" << y << " 100 -" << (y - 8) << "\n";
        out << "Rect -100 " << (y - 8) << " -" << (100 - w) << " " << y << "\n";
        out << "Rect " << (100 - w) << " " << (y - 8) << " 100 " << y << "\n";
      }
    }
    app->addResourceFolder(folder, true);
    mode = Qel::SmartPtr<GameMode>(new GameMode());
    Qel::SmartPtr<Image> dark = app->createImage(1024, 768, true);
    dark->fill(Color(0, 0, 0, 230));
    // At 0, 0 the cover's screen and image coordinates agree, so piece positions can later serve
    // as cut positions.
    cover = Qel::SmartPtr<Sprite>(new Sprite(dark, 0, 0, 10012));
    Qel::SmartPtr<Image> frame = app->createImage(200, 160, true);
    frame->fill(Color(200, 200, 200, 255));
    effect = new SpriteHoleEffect(mode.get(), cover, Qel::SmartPtr<Sprite>(new Sprite(frame, 0, 0, 10013)),
                                  "holes.txt");
    effect->onMouseMove(512, 384);
    // The cuts of one refresh, in the cover's canvas.
    const Qel::List<Qel::SmartPtr<Sprite>>& pieces = effect->getPieces();
    for (int i = 0; i < pieces.size(); ++i) {
      Qel::SmartPtr<Sprite> p = pieces[i];
      cuts.push_back(Rect(p->getX(), p->getY(), p->getX() + p->getImage()->getWidth(),
                          p->getY() + p->getImage()->getHeight()));
    }
  }

  GameApp* app;
  Qel::SmartPtr<GameMode> mode;
  Qel::SmartPtr<Sprite> cover;
  SpriteHoleEffect* effect;
  std::vector<Rect> cuts;
};

Fixture& fixture() {
  // Built on the first call, outside the timed loops.
  static Fixture f;
  return f;
}

void BM_Refresh(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // The mouse does not move between refreshes, so the hole keeps its place.
    f.effect->refresh();
    benchmark::DoNotOptimize(f.effect->getPieces().size());
  }
  if (f.effect->getPieces().size() != 24) state.SkipWithError("not 4 strips and 20 fill-ins");
}

void BM_CopyRects(benchmark::State& state) {
  Fixture& f = fixture();
  Image* image = f.cover->getImage().get();
  for (auto _ : state) {
    for (const Rect& r : f.cuts) {
      Qel::SmartPtr<Image> piece = image->copyRect(r, false);
      benchmark::DoNotOptimize(piece.get());
    }
  }
}

BENCHMARK(BM_Refresh)->Name("spotlight refresh")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CopyRects)->Name("copyRect of the same cuts")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 7);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The lookup names repeat those given at registration and must change with them.
  const double refresh = reporter.median("spotlight refresh");
  const double copy = reporter.median("copyRect of the same cuts");
  std::printf("\nmedians of the repetitions, %zu cuts\n", fixture().cuts.size());
  // Medians are in seconds: 0.000025 prints as 25.00 us.
  std::printf("refresh %8.2f us, copyRect alone %8.2f us", refresh * 1e6, copy * 1e6);
  if (refresh > 0.0 && copy > 0.0) std::printf(", refresh / copyRect: %.2f (goal: at most 2)", refresh / copy);
  std::printf("\n");
  return 0;
}
