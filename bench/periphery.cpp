// Box blur of a 1024 x 768 picture for kernel sizes 3 to 9: the uniform box
// (running sum, flat across sizes) and a weighted box (one multiply-add per
// tap, for comparison). Hit-shape building over the same picture size,
// reported per pixel, for a picture with a transparent border around an
// opaque disc, a fully opaque one and a fully transparent one.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "graphics/filter.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "graphics/shape.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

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

void BM_BoxBlur(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  float coefficient = state.range(1) ? 1.0f : 0.5f;
  Qel::SmartPtr<Image> image = makePicture(NOISE);
  BoxBlur blur(size, coefficient);
  for (auto _ : state) blur.apply(image);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetLabel(state.range(1) ? "uniform" : "weighted");
}
BENCHMARK(BM_BoxBlur)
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
