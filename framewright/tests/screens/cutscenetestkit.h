// Shared by the cutscene tests: a started application over the fake platform
// with an audio driver whose sounds play until they are stopped or told to
// end, files and pictures in memory, block fonts in the theme and a callback
// target that records what it hears.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "failurekit.h"
#include "anim/particle.h"
#include "apptestkit.h"
#include "audiotestapp.h"
#include "imagetestutil.h"
#include "core/listeners.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "qel2/resource.h"
#include "ui/theme.h"
#include "ui/widgetkit.h"

namespace cstest {

using failurekit::failure;

class ScriptedPlatform : public FakePlatform {
 public:
  IAudioDriver* getAudioDriver() override { return &driver; }
  audiotest::ScriptedAudioDriver driver;
};

class RecTarget : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t value) override { calls.push_back({id, value}); }
  std::vector<std::pair<int, intptr_t>> calls;
};

class CutsceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath = ::testing::TempDir() + "cutscene_tests_" + std::to_string(::getpid()) + ".log";
    std::remove(logPath.c_str());
    openLogPath(logPath.c_str());
    app = makeApp();
    platform = new ScriptedPlatform();
    platform->setSink(&sink);
    platform->createDrivers();
    app->setPlatform(platform);
    files = new Qel::MemoryResourceProvider();
    app->addResourceProvider(files, false);
    app->initApp(screenWidth, 768, 0x20, Qel::SmartPtr<Image>());
    app->setSoundVolume(255);
    const char* states[4] = {"btn_n", "btn_p", "btn_h", "btn_d"};
    for (int i = 0; i < 4; ++i) solid(states[i], 60, 20, Color(10 * (i + 1), 10, 10, 255));
    addFile("t.theme",
            "buttonimage normal btn_n\nbuttonimage pushed btn_p\nbuttonimage highlight btn_h\n"
            "buttonimage disabled btn_d\n");
    Qel::SmartPtr<Theme> theme(new Theme());
    theme->load("t.theme");
    app->setTheme(theme);
    factory = new widgettest::BlockFactory(drawn);
    ParticleEmitter::getRandom().seed(1);
  }
  void TearDown() override {
    delete app;
    ParticleEmitter::clearCache();
    closeLogFile();
    std::remove(logPath.c_str());
  }

  // The application object; tests with a soundtrack of their own make a
  // subclass here.
  virtual apptest::TestApp* makeApp() { return new apptest::TestApp(); }

  audiotest::ScriptedAudioDriver& audio() { return platform->driver; }

  void addFile(const char* name, const std::string& text) {
    auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
    if (!text.empty()) std::memcpy(r->getData(), text.data(), text.size());
    files->addResource(name, r);
  }

  // A picture file of one colour under the name (the loaded picture keeps
  // its name, as pictures of the game's packs do).
  void solid(const char* name, int w, int h, Color c) {
    addFile((std::string(name) + ".png").c_str(), imagetest::makePng(w, h, 6, imagetest::solid(c)));
  }

  // A block font of that size in the theme under the name.
  Qel::SmartPtr<Font> addFont(const char* name, int size) {
    Qel::List<Qel::String> spec;
    spec.add("block");
    spec.add(Qel::String::format("%d", size));
    Qel::SmartPtr<Font> font = factory->create(spec);
    font->setDrawShadow(false);
    app->getTheme()->addFont(name, font);
    return font;
  }

  std::string readLog() const {
    std::string text;
    FILE* f = std::fopen(logPath.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  }

  std::string logPath;
  int screenWidth = 1024;  // set before SetUp
  apptest::TestApp* app = nullptr;
  ScriptedPlatform* platform = nullptr;  // owned by the app
  apptest::AppSink sink;
  Qel::MemoryResourceProvider* files = nullptr;  // owned by the app
  std::shared_ptr<widgettest::DrawLog> drawn = std::make_shared<widgettest::DrawLog>();
  Qel::SmartPtr<widgettest::BlockFactory> factory;
};

}  // namespace cstest
