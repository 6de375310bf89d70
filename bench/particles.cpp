// One frame of 20 particle emitters with 100 live 32 x 32 additive particles
// each (their update and the OpenGL driver's render), against a plain loop
// that moves as many sprites of the same picture, blending and positions and
// renders them the same way. Prints milliseconds per frame for both (medians
// of the repetitions) and their ratio.
//
// Needs an X display with OpenGL, e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_particles
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "benchflags.h"
#include "anim/particle.h"
#include "benchvideohost.h"
#include "core/spriteholder.h"
#include "graphics/sprite.h"
#include "medianreporter.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kEmitters = 20;
constexpr int kPerEmitter = 100;
constexpr int kSize = 32;
constexpr float kFrame = 1.0f / 60.0f;

using Qel::SmartPtr;

// The sprites of one mode, in the order they were added.
class Holder : public ISpriteHolder {
 public:
  bool hasSprite(SmartPtr<Sprite> s) override { return std::find(sprites.begin(), sprites.end(), s) != sprites.end(); }
  SmartPtr<Sprite> addSprite(SmartPtr<Sprite> s) override {
    sprites.push_back(s);
    return s;
  }
  void removeSprite(SmartPtr<Sprite> s) override {
    auto it = std::find(sprites.begin(), sprites.end(), s);
    if (it != sprites.end()) sprites.erase(it);
  }
  bool hasControl(SmartPtr<Sprite>) override { return false; }
  SmartPtr<Sprite> addControl(SmartPtr<Sprite> s) override { return s; }
  void removeControl(SmartPtr<Sprite>) override {}
  Qel::List<SmartPtr<Sprite>> getSprites() override {
    Qel::List<SmartPtr<Sprite>> out;
    for (const SmartPtr<Sprite>& s : sprites) out.add(s);
    return out;
  }
  std::vector<SmartPtr<Sprite>> sprites;
};

// One mode: the holder of the scene being timed.
class Host : public BenchVideoHost {
 public:
  void getModeSprites(int, std::vector<Sprite*>& out) override {
    if (holder)
      for (const SmartPtr<Sprite>& s : holder->sprites) out.push_back(s.get());
  }
  Holder* holder = nullptr;
};

Host g_host;
GLVideoDriver* g_driver = nullptr;

// A soft disc, opaque in the middle.
SmartPtr<Image> makeDisc() {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, kSize, kSize, 32, 0x000000FF, 0x0000FF00,
                                        0x00FF0000, 0xFF000000);
  for (int y = 0; y < kSize; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < kSize; ++x) {
      float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
      float d = std::sqrt(dx * dx + dy * dy) / 16.0f;
      Uint32 a = d >= 1.0f ? 0 : static_cast<Uint32>((1.0f - d) * 255.0f);
      row[x] = 200u | (120u << 8) | (40u << 16) | (a << 24);
    }
  }
  return SmartPtr<Image>(new SDLImage(s));
}

SmartPtr<Image> disc() {
  static SmartPtr<Image> image = makeDisc();
  return image;
}

// 20 emitters over the screen, each filled to 100 moving particles.
struct ParticleScene {
  ParticleScene() {
    ParticleEmitter::getRandom().seed(7);
    for (int i = 0; i < kEmitters; ++i) {
      SmartPtr<ParticleEmitter> e(new ParticleEmitter(&holder));
      e->addImageType(disc(), 0);
      e->setBlendingMode("additive");
      e->setMaxParticles(kPerEmitter);
      e->setMinParticles(kPerEmitter);
      e->setEmissionRate(0);
      e->setRadiusRange(0, 60);
      e->setSpeedRange(-20, 20, -20, 20, 0, 0);
      e->setPositionXY(100 + (i % 5) * 200, 120 + (i / 5) * 170);
      emitters.push_back(e);
    }
    frame();
  }
  void frame() {
    for (const SmartPtr<ParticleEmitter>& e : emitters) e->onUpdate(kFrame);
  }
  int live() const {
    int n = 0;
    for (const SmartPtr<ParticleEmitter>& e : emitters) n += e->getParticleCount();
    return n;
  }
  Holder holder;
  std::vector<SmartPtr<ParticleEmitter>> emitters;
};

// The same sprites (picture, blending, positions and speeds), moved by hand.
struct PlainScene {
  struct Item {
    Sprite* sprite;
    float x, y, vx, vy;
  };
  explicit PlainScene(ParticleScene& from) {
    for (const SmartPtr<ParticleEmitter>& e : from.emitters) {
      Qel::List<SmartPtr<Particle>>& list = e->getParticles();
      for (int i = 0; i < list.size(); ++i) {
        SmartPtr<Particle> p = list.get(i);
        SmartPtr<Sprite> s(new Sprite(disc(), 0, 0, 0));
        s->setBlendingMode(1);
        holder.addSprite(s);
        items.push_back(Item{s.get(), p->getPosition().x, p->getPosition().y, p->getSpeed().x, p->getSpeed().y});
      }
    }
    frame();
  }
  void frame() {
    for (Item& it : items) {
      it.x += it.vx * kFrame;
      it.y += it.vy * kFrame;
      it.sprite->setPositionFloats(it.x, it.y);
    }
  }
  Holder holder;
  std::vector<Item> items;
};

void render() {
  g_driver->render();
  ++g_host.frame;
}

// The first frames of new sprites set up the driver's data.
template <class Scene>
void warmUp(Scene& scene) {
  g_host.holder = &scene.holder;
  for (int i = 0; i < 5; ++i) {
    scene.frame();
    render();
  }
}

void BM_Particles(benchmark::State& state) {
  ParticleScene scene;
  warmUp(scene);
  for (auto _ : state) {
    scene.frame();
    render();
  }
  if (scene.live() != kEmitters * kPerEmitter) state.SkipWithError("particles died");
  g_host.holder = nullptr;
}

void BM_PlainSprites(benchmark::State& state) {
  ParticleScene source;
  PlainScene scene(source);
  warmUp(scene);
  for (auto _ : state) {
    scene.frame();
    render();
  }
  g_host.holder = nullptr;
}

BENCHMARK(BM_Particles)->Name("20 emitters of 100 particles")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSprites)->Name("as many plain sprites")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 5);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GLVideoDriver driver;
  g_driver = &driver;
  driver.setHost(&g_host);
  try {
    driver.init(SmartPtr<Image>());
    if (!driver.setVideoMode(kWidth, kHeight, 0)) return 1;
  } catch (const Qel::Exception& e) {
    std::fprintf(stderr, "Cannot open the window: %s\n", e.getMessage());
    return 1;
  }
  driver.setCustomCursor(false);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  double particles = reporter.median("20 emitters of 100 particles");
  double plain = reporter.median("as many plain sprites");
  std::printf("\nmedians of the repetitions, %d emitters x %d particles of %d x %d, additive\n", kEmitters,
              kPerEmitter, kSize, kSize);
  std::printf("emitters and their particles: %7.3f ms per frame\n", particles * 1e3);
  std::printf("as many plain sprites:        %7.3f ms per frame\n", plain * 1e3);
  if (particles > 0.0 && plain > 0.0)
    std::printf("particles / plain sprites: %.2f (goal: at most 1.5)\n", particles / plain);
  return 0;
}
