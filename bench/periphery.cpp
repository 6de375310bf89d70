// Box blur of a 1024 x 768 picture for kernel sizes 3 to 9: the uniform box
// (running sum, flat across sizes) and a weighted box (one multiply-add per
// tap), each next to a plain loop of the same kernel over a plain RGBA
// buffer, which must give the same picture. Hit-shape building over the same
// picture size, reported per pixel, for a picture with a transparent border
// around an opaque disc, a fully opaque one and a fully transparent one.
// The ratios after the table come from the median times
// (--benchmark_repetitions=N, 5 by default).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/filter.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "graphics/shape.h"
#include "medians.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kMaxTaps = 9;

struct SdlVideo {
  SdlVideo() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  ~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};
SdlVideo g_video;

enum Fill { NOISE, DISC, OPAQUE, CLEAR };

Qel::SmartPtr<Image> makePicture(Fill fill) {
  Qel::SmartPtr<Image> image(getResourceServices()->getImageFactory()->create(kWidth, kHeight, true));
  uint32_t state = 12345;
  image->lock();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      int dx = x - kWidth / 2;
      int dy = y - kHeight / 2;
      int alpha = 0;
      switch (fill) {
        case NOISE: alpha = static_cast<int>(state >> 24); break;
        case DISC: alpha = dx * dx + dy * dy < 300 * 300 ? 255 : 0; break;
        case OPAQUE: alpha = 255; break;
        case CLEAR: alpha = 0; break;
      }
      image->setPixel(x, y, Color(state >> 8, state >> 16, x ^ y, alpha));
    }
  image->unlock();
  return image;
}

// The picture's pixels as red, green, blue, alpha bytes, row after row.
std::vector<uint8_t> bytesOf(const Qel::SmartPtr<Image>& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(kWidth) * kHeight * 4);
  image->lock();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Color c = image->getPixel(x, y);
      bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    }
  image->unlock();
  return bytes;
}

inline uint8_t toChannel(float v) {
  if (!(v >= 0.0f)) return 0;
  if (v > 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// The reference: the same kernel over a plain RGBA buffer, ends repeated,
// rows into a temporary buffer, then columns back, both row after row.
void plainBlur(std::vector<uint8_t>& px, int w, int h, const float* k, int s, bool uniform) {
  const int r = s / 2;
  const int stride = w * 4;
  std::vector<uint8_t> tmp(px.size());
  auto clampIndex = [](int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); };
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = &px[static_cast<size_t>(y) * stride];
    uint8_t* out = &tmp[static_cast<size_t>(y) * stride];
    if (uniform) {
      float sum[4] = {0, 0, 0, 0};
      for (int i = -r; i < r; ++i)
        for (int c = 0; c < 4; ++c) sum[c] += in[clampIndex(i, w) * 4 + c];
      for (int x = 0; x < w; ++x) {
        const uint8_t* add = &in[clampIndex(x + r, w) * 4];
        const uint8_t* sub = &in[clampIndex(x - r, w) * 4];
        for (int c = 0; c < 4; ++c) {
          sum[c] += add[c];
          out[x * 4 + c] = toChannel(k[0] * sum[c]);
          sum[c] -= sub[c];
        }
      }
    } else {
      for (int x = 0; x < w; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (int j = 0; j < s; ++j)
          for (int c = 0; c < 4; ++c) acc[c] += k[j] * in[clampIndex(x - r + j, w) * 4 + c];
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = toChannel(acc[c]);
      }
    }
  }
  // One running sum per column and channel.
  std::vector<float> sums(static_cast<size_t>(stride), 0.0f);
  auto row = [&](int y) { return &tmp[static_cast<size_t>(clampIndex(y, h)) * stride]; };
  if (uniform)
    for (int i = -r; i < r; ++i)
      for (int j = 0; j < stride; ++j) sums[j] += row(i)[j];
  for (int y = 0; y < h; ++y) {
    uint8_t* out = &px[static_cast<size_t>(y) * stride];
    if (uniform) {
      const uint8_t* add = row(y + r);
      const uint8_t* sub = row(y - r);
      for (int j = 0; j < stride; ++j) {
        sums[j] += add[j];
        out[j] = toChannel(k[0] * sums[j]);
        sums[j] -= sub[j];
      }
    } else {
      const uint8_t* window[kMaxTaps];
      for (int t = 0; t < s; ++t) window[t] = row(y - r + t);
      for (int j = 0; j < stride; ++j) {
        float acc = 0;
        for (int t = 0; t < s; ++t) acc += k[t] * window[t][j];
        out[j] = toChannel(acc);
      }
    }
  }
}

void BM_BoxBlur(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  float coefficient = state.range(1) ? 1.0f : 0.5f;
  BoxBlur blur(size, coefficient);
  {
    // Both must make the same picture.
    Qel::SmartPtr<Image> image = makePicture(NOISE);
    std::vector<uint8_t> expected = bytesOf(image);
    plainBlur(expected, kWidth, kHeight, blur.getRowData(), size, blur.isRowUniform());
    blur.apply(image);
    if (bytesOf(image) != expected) {
      state.SkipWithError("the picture differs from the plain loop's");
      return;
    }
  }
  Qel::SmartPtr<Image> image = makePicture(NOISE);
  for (auto _ : state) blur.apply(image);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetLabel(state.range(1) ? "uniform" : "weighted");
}
BENCHMARK(BM_BoxBlur)
    ->ArgsProduct({{3, 5, 7, 9}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_PlainBoxBlur(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  BoxBlur blur(size, state.range(1) ? 1.0f : 0.5f);
  std::vector<uint8_t> pixels = bytesOf(makePicture(NOISE));
  for (auto _ : state) plainBlur(pixels, kWidth, kHeight, blur.getRowData(), size, blur.isRowUniform());
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetLabel(state.range(1) ? "uniform" : "weighted");
}
BENCHMARK(BM_PlainBoxBlur)
    ->ArgsProduct({{3, 5, 7, 9}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_ShapeBuild(benchmark::State& state) {
  Fill fill = static_cast<Fill>(state.range(0));
  int cellSize = static_cast<int>(state.range(1));
  Qel::SmartPtr<Image> image = makePicture(fill);
  for (auto _ : state) {
    Qel::SmartPtr<Shape> shape(new Shape(image, cellSize, 0.0f, 0.5f));
    benchmark::DoNotOptimize(shape->nodeState(0));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  static const char* const names[] = {"noise", "disc", "opaque", "transparent"};
  state.SetLabel(names[fill]);
}
BENCHMARK(BM_ShapeBuild)
    ->ArgsProduct({{DISC, OPAQUE, CLEAR}, {4, 8, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 5);
  bench::MedianReporter reporter;
  if (!bench::runWithMedians(argc, argv, reporter)) return 1;
  std::printf("\nRatios of median times, BoxBlur / plain loop:\n");
  for (int uniform : {1, 0})
    for (int size : {3, 5, 7, 9}) {
      char args[32], label[32];
      std::snprintf(args, sizeof args, "/%d/%d", size, uniform);
      std::snprintf(label, sizeof label, "%s size %d", uniform ? "uniform" : "weighted", size);
      reporter.printRatio(label, std::string("BM_BoxBlur") + args, std::string("BM_PlainBoxBlur") + args);
    }
  return 0;
}
