// Emitter texts: any text loaded as an emitter file by an application on the
// fake platform, with a small picture ("dot"), an animation ("small.anim")
// and a nested emitter file ("sub.emitter") in memory. Only the exceptions
// the emitter file and its resources name may come out. An emitter that
// loads fires bursts and runs a few frames; its particles are then handed to
// a list of free particles that runs on without it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/animationrw.h"
#include "anim/particle.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/resource.h"
#include "testing/fakeplatform.h"

namespace {

using Qel::SmartPtr;
using Qel::String;

GameApp* g_app = nullptr;
GameMode* g_mode = nullptr;
Qel::MemoryResourceProvider* g_resources = nullptr;  // owned by the app

void add(const char* name, const std::string& bytes) {
  Qel::Resource* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
  if (!bytes.empty()) std::memcpy(r->getData(), bytes.data(), bytes.size());
  g_resources->addResource(name, r);
}

std::string picture(int w, int h) {
  SmartPtr<Image> image = g_app->createImage(w, h, true);
  image->lock();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, Color(40 + x * 60, y * 90, 200, 60 + 60 * x));
  image->unlock();
  Qel::MemStream out;
  AnimationSaver::encodeImage(image.get(), out);
  return std::string(reinterpret_cast<const char*>(out.getData()), out.size());
}

bool expected(const Qel::Exception& e) {
  static const char* const kKinds[] = {"FatalErrorException", "AssertFailException", "ResourceException",
                                       "AnimationParserException", nullptr};
  for (int i = 0; kKinds[i]; ++i)
    if (std::strcmp(e.getClassName(), kKinds[i]) == 0) return true;
  return false;
}

// Settings whose frames would only measure the machine: huge populations,
// many types per emission, or the file carrying itself.
bool worthRunning(ParticleEmitter* e) {
  if (e->getMaxParticles() > 200 || e->getMinParticles() > 200 || e->getTypeCount() > 16) return false;
  for (int i = 0; i < e->getTypeCount(); ++i) {
    const ParticleType* t = e->getType(i);
    if (t->kind == ParticleType::EMITTER && t->emitterFile.lower() == "fuzz.emitter") return false;
  }
  return true;
}

void run(ParticleEmitter* e) {
  e->setPositionXY(100, 80);
  e->setLayer(3);
  e->emit(3);
  for (int i = 0; i < 6; ++i) e->onUpdate(0.05f + 0.2f * (i % 3));
  e->setVisible(false);
  Qel::List<SmartPtr<Particle>> free = e->detachParticles();
  for (int i = 0; i < 4; ++i) ParticleEmitter::updateParticleList(free, 0.3f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  openLogPath("/dev/null");
  g_app = new GameApp();
  FakePlatform* platform = new FakePlatform();
  platform->createDrivers();
  g_app->setPlatform(platform);
  g_resources = new Qel::MemoryResourceProvider();
  g_app->addResourceProvider(g_resources, false);
  g_app->initApp(800, 600, 0, SmartPtr<Image>());
  g_mode = new GameMode();
  g_app->pushMode(g_mode);
  add("dot", picture(2, 2));
  add("pal", picture(4, 1));
  add("small.anim", "seq default fps 10\nload dot\nadd dot\nadd dot\n");
  add("sub.emitter", "image dot\nminparticles 2\nlifetimerange 0.2 0.4\nspeedrange 1 2 1 2\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParticleEmitter::clearCache();
  ParticleEmitter::getRandom().seed(1);
  add("fuzz.emitter", std::string(reinterpret_cast<const char*>(data), size));
  try {
    SmartPtr<ParticleEmitter> e(new ParticleEmitter(g_mode));
    e->loadEmitter("fuzz.emitter");
    if (worthRunning(e.get())) run(e.get());
  } catch (const Qel::Exception& e) {
    if (!expected(e)) __builtin_trap();
  }
  // Nothing may stay behind in the mode.
  if (!g_mode->getSprites().isEmpty()) __builtin_trap();
  return 0;
}
