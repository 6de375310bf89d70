// Animation texts: any text read to its end by the animation loader, with
// two small pictures ("a" and "b") and an includable text ("inc.anim") in
// memory. Only the exceptions the format names may come out. A text that
// loads is played sequence by sequence and written back into a pack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/animation.h"
#include "anim/animationrw.h"
#include "anim/animsprite.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/hash.h"
#include "qel2/memstream.h"
#include "qel2/resource.h"
#include "qel2/resourcefile.h"

namespace {

using Qel::SmartPtr;
using Qel::String;

// Encoded once at start-up and added to each input's services under the names "a" and "b".
std::string g_pictureA;
std::string g_pictureB;
const char kInclude[] = "seq inc(0)\nload a\nadd a\nadd b repeat 2\nprop k v\nif == (1) 2\ninspos center 1 a\nendif\n";

// Resources by name in memory; images through a cache of lower-cased names,
// failing like the application's image lookup.
class Services : public ResourceServices {
 public:
  void add(const char* name, const std::string& bytes) {
    Qel::Resource* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
    // The fuzz text can be zero bytes long; then there is nothing to copy.
    if (!bytes.empty()) std::memcpy(r->getData(), bytes.data(), bytes.size());
    m_provider.addResource(name, r);
  }
  bool hasResource(const char* name) override { return m_provider.hasResource(name); }
  SmartPtr<Qel::Resource> getResource(const char* name) override {
    // A missing name goes to the base class, so the outcome is the engine's own and not one made
    // up here.
    if (!m_provider.hasResource(name)) return ResourceServices::getResource(name);
    return SmartPtr<Qel::Resource>(m_provider.getResource(name));
  }
  String findResourceName(const char* name, const char* const* suffixes) override {
    // Without suffixes the name is tried as it stands. With them the first suffix that matches
    // wins, and the bare name is tried only if the list holds an empty suffix. An empty result
    // means nothing was found.
    if (!suffixes) return m_provider.hasResource(name) ? String(name) : String();
    for (int i = 0; suffixes[i]; ++i) {
      String candidate = String(name) + suffixes[i];
      if (m_provider.hasResource(candidate)) return candidate;
    }
    return String();
  }
  SmartPtr<Image> getImage(const char* name) override {
    String key = String(name).lower();
    if (m_cache.hasKey(key)) return m_cache.get(key);
    SmartPtr<Image> image;
    try {
      image = SmartPtr<Image>(getImageFactory()->load(key.getChars()));
    } catch (const Qel::Exception&) {
      // Any load failure becomes one of the kinds expected() accepts, with the name as the caller
      // spelled it. Nothing is cached, so asking again loads again.
      QTHROW(Qel::FatalErrorException, String("[image] ") + name);
    }
    m_cache.set(key, image);
    return image;
  }

 private:
  Qel::MemoryResourceProvider m_provider;
  Qel::Hash<String, SmartPtr<Image>> m_cache;
};

std::string picture(int w, int h, int seed) {
  SmartPtr<Image> image(getResourceServices()->getImageFactory()->create(w, h, true));
  image->lock();
  // Colours stay within a byte for the two calls made: at w = 3, seed = 1 the last column has red
  // 40 + 120 = 160 and alpha 60 + 120 = 180. Larger sizes need new factors.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, Color(seed * 40 + x * 60, y * 90, seed, 60 + 60 * x));
  image->unlock();
  Qel::MemStream out;
  AnimationSaver::encodeImage(image.get(), out);
  return std::string(reinterpret_cast<const char*>(out.getData()), out.size());
}

bool expected(const Qel::Exception& e) {
  static const char* const kKinds[] = {"AnimationParserException", "FatalErrorException", "AssertFailException",
                                       "ResourceException", nullptr};
  // The null entry ends the loop, so a new kind goes before it.
  for (int i = 0; kKinds[i]; ++i)
    if (std::strcmp(e.getClassName(), kKinds[i]) == 0) return true;
  return false;
}

void play(SmartPtr<Animation> anim) {
  Qel::List<String> names = anim->getSequenceNames();
  // The cap bounds the work for one input to 8 sequences x 2 rates x 40 updates = 640 updates.
  for (int i = 0; i < names.size() && i < 8; ++i) {
    SmartPtr<AnimSprite> sprite(new AnimSprite(anim, 0, 0, 0));
    for (float fps : {0.0f, -0.5f}) {
      sprite->play(names[i].getChars(), fps, -1, 0, 0);
      for (int step = 0; step < 40; ++step) {
        // Steps cycle through 0.05, 0.35 and 0.65, about 13.7 in total per rate.
        sprite->update(0.05f + 0.3f * (step % 3));
        // A sprite that reports frames must have a current image after every update.
        if (sprite->getFrameCount(nullptr) > 0 && !sprite->getCurrentImage()) __builtin_trap();
        (void)sprite->getProp("k").length();
      }
    }
  }
}

void save(SmartPtr<Animation> anim) {
  SmartPtr<Qel::MemStream> out(new Qel::MemStream());
  SmartPtr<Qel::ResourceFileCompiler> pack(new Qel::ResourceFileCompiler(SmartPtr<Qel::Stream>(out.get())));
  // The saver writes between begin and finish. The packed bytes are dropped on return; only an
  // unexpected exception counts.
  pack->begin();
  SmartPtr<AnimationSaver> saver(new AnimationSaver());
  saver->save(anim, pack, "saved");
  pack->finish();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  g_pictureA = picture(3, 2, 1);
  g_pictureB = picture(2, 3, 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built anew for each input, so no resource or cached image carries over from the last one.
  Services services;
  setResourceServices(&services);
  services.add("a", g_pictureA);
  services.add("b", g_pictureB);
  services.add("inc.anim", kInclude);
  services.add("fuzz.anim", std::string(reinterpret_cast<const char*>(data), size));
  SmartPtr<Animation> anim;
  try {
    SmartPtr<AnimationLoader> loader(new AnimationLoader());
    loader->setParams(Qel::List<String>(String("left"), String("2")));
    anim = loader->load("fuzz.anim");
    // A load that returns without throwing must have consumed every line.
    if (!loader->isFinished() || loader->getLinesLeft() != 0) __builtin_trap();
    (void)anim->getImages().size();
  } catch (const Qel::Exception& e) {
    if (!expected(e)) __builtin_trap();
    anim = SmartPtr<Animation>();
  }
  if (anim && !anim->isEmpty()) {
    // Playing and saving may still raise the expected kinds; a throw from play skips save.
    try {
      play(anim);
      save(anim);
    } catch (const Qel::Exception& e) {
      if (!expected(e)) __builtin_trap();
    }
  }
  // The services are a local object, so the global pointer must be cleared before they go out of
  // scope.
  setResourceServices(nullptr);
  return 0;
}
