// Shared by the particle and effect controller tests: a started application
// with a mode on the stack, pictures, animations and emitter files in memory,
// and the particle module's generator seeded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "anim/particle.h"
#include "apptestkit.h"
#include "imagetestutil.h"
#include "qel2/resource.h"

namespace particletest {

inline std::string errorText(const Qel::Exception& e) { return std::string(e.getClassName()) + ": " + e.getMessage(); }

// Palette colours, column by column.
inline Color paletteColor(int column) { return Color(10 + 60 * column, 20, 30, 255); }

class ParticleFixture : public ::testing::Test, public apptest::AppFixture {
 protected:
  void SetUp() override {
    start();
    resources = new Qel::MemoryResourceProvider();
    app->addResourceProvider(resources, false);
    addBytes("dot", imagetest::makePng(2, 2, 6, imagetest::solid(Color(255, 255, 255, 255))));
    addBytes("pal", imagetest::makePng(4, 1, 6, [](int x, int) { return paletteColor(x); }));
    addText("spark.anim", "seq default fps 10\nload dot\nadd dot\nload pal\nadd pal\n");
    mode = new apptest::RecMode("M", &events);
    app->pushMode(mode);
    ParticleEmitter::getRandom().seed(1);
  }
  void TearDown() override { ParticleEmitter::clearCache(); }

  void addBytes(const char* name, const std::string& bytes) {
    Qel::Resource* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(r->getData()));
    resources->addResource(name, r);
  }
  void addText(const char* name, const std::string& text) { addBytes(name, text); }

  // A new emitter of the mode loaded from the text under the name.
  Qel::SmartPtr<ParticleEmitter> load(const char* name, const std::string& text) {
    addText(name, text);
    Qel::SmartPtr<ParticleEmitter> e(new ParticleEmitter(mode));
    e->loadEmitter(name);
    return e;
  }

  // Steps of 1/16 s, exact in binary.
  static void run(ParticleEmitter* e, int frames) {
    for (int i = 0; i < frames; ++i) e->onUpdate(1.0f / 16.0f);
  }

  Qel::MemoryResourceProvider* resources = nullptr;  // owned by the app
  apptest::RecMode* mode = nullptr;
};

}  // namespace particletest
