// Movie decoding: the engine's Theora source (packets in, pictures converted
// to RGBA, an image per frame) against the plain libtheora loop (packets in,
// YUV out) on the same 1024 x 768 clip of 30 frames, decoded whole in each
// iteration. Both decode at the post-processing level the source starts with
// (the decoder's maximum), so they do the same decoding work; the source
// gets updates without time until each frame is out. Prints the
// frames per second of each from the medians of the repetitions and their
// ratio; the source should reach at least a third of the plain loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "benchflags.h"
#include "core/gameapp.h"
#include "medianreporter.h"
#include "movietestkit.h"
#include "platform/sdltheoravideo.h"
#include "testing/fakeapp.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const int kFrames = 30;
const int kFps = 32;  // frame times that float sums of 1 / 32 hit exactly

struct Clip {
  Clip() {
    app = startFakeApp("/tmp/bench_theora.log", 1024, 768);
    movietest::ClipSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = kFrames;
    spec.fps = kFps;
    bytes = movietest::makeClipBytes(spec);
    path = "/tmp/bench_theora_" + std::to_string(::getpid()) + ".ogv";
    movietest::writeFile(path, bytes);
    packets = movietest::packetsOf(bytes, true);
  }
  ~Clip() { std::remove(path.c_str()); }

  GameApp* app;
  std::string bytes;
  std::string path;
  movietest::StreamPackets packets;
};

Clip& clip() {
  static Clip c;
  return c;
}

void BM_Source(benchmark::State& state) {
  Clip& c = clip();
  int frames = 0;
  for (auto _ : state) {
    SDLTheoraVideo video;
    if (!video.open(c.path.c_str())) {
      state.SkipWithError("the clip does not open");
      return;
    }
    video.play();
    // An update reads at most 40 KB of the file, less than a large key
    // frame: updates without time are added until each frame is out.
    for (int i = 0; i < kFrames; ++i) {
      Qel::SmartPtr<Image> image = video.update(1.0f / kFps);
      for (int extra = 0; !image && !video.isFinished() && extra < 100; ++extra) image = video.update(0.0f);
      if (image) ++frames;
      benchmark::DoNotOptimize(image.get());
    }
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_PlainLoop(benchmark::State& state) {
  Clip& c = clip();
  int frames = 0;
  for (auto _ : state) {
    th_info ti;
    th_comment tc;
    th_setup_info* setup = nullptr;
    th_info_init(&ti);
    th_comment_init(&tc);
    size_t i = 0;
    for (; i < c.packets.data.size(); ++i) {
      ogg_packet op = movietest::packetAt(c.packets, i);
      if (th_decode_headerin(&ti, &tc, &setup, &op) <= 0) break;
    }
    th_dec_ctx* dec = th_decode_alloc(&ti, setup);
    int pp = 0;
    th_decode_ctl(dec, TH_DECCTL_GET_PPLEVEL_MAX, &pp, sizeof(pp));
    th_decode_ctl(dec, TH_DECCTL_SET_PPLEVEL, &pp, sizeof(pp));
    for (; i < c.packets.data.size(); ++i) {
      ogg_packet op = movietest::packetAt(c.packets, i);
      if (th_decode_packetin(dec, &op, nullptr) < 0) continue;
      th_ycbcr_buffer buf;
      th_decode_ycbcr_out(dec, buf);
      benchmark::DoNotOptimize(buf[0].data);
      ++frames;
    }
    th_decode_free(dec);
    th_setup_free(setup);
    th_comment_clear(&tc);
    th_info_clear(&ti);
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Source)->Name("engine's Theora source")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Name("plain libtheora loop")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 5);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  clip();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  double source = reporter.median("engine's Theora source");
  double plain = reporter.median("plain libtheora loop");
  std::printf("\nmedians of the repetitions, %d x %d, %d frames per clip\n", kWidth, kHeight, kFrames);
  if (source > 0.0) std::printf("source:          %7.1f frames per second\n", kFrames / source);
  if (plain > 0.0) std::printf("plain libtheora: %7.1f frames per second\n", kFrames / plain);
  if (source > 0.0 && plain > 0.0)
    std::printf("source / plain libtheora: %.2f (goal: at least 0.33)\n", plain / source);
  delete clip().app;
  return 0;
}
