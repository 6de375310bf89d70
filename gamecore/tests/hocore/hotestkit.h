// Shared set-up of the hidden-object tests: an application over the fake
// platform, scripts and pictures held in memory, a scene mode that records
// what it hands to the operations of the held item, inventory, emitters and
// scope, and a mode manager that records what it is asked.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "failurekit.h"
#include "apptestkit.h"
#include "hocore/hiddenobjectcore.h"
#include "puzzles/suspendablemode.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "qel2/resourcefile.h"

namespace hotest {

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

inline std::string join(const List<String>& tokens) { return tokens.join(" ").getChars(); }

using failurekit::failure;

class RecordingModeManager : public SuspendableModeManager {
 public:
  SuspendableMode* activateSuspendableMode(const char* type, const char* instance,
                                           const List<String>& args) override {
    calls.push_back(std::string("activate ") + type + " " + instance + " [" + join(args) + "]");
    return nullptr;
  }
  void suspendMode(SuspendableMode* mode) override {
    calls.push_back("suspend " + std::string(mode->getName().getChars()));
  }
  std::vector<std::string> calls;
};

// The core's own operations, with its state open to the tests and the
// commands it runs recorded.
class CoreAccess : public HiddenObjectCore {
 public:
  CoreAccess() { addFlags(FLAG_ACTIVE | FLAG_VISIBLE); }

  using HiddenObjectCore::fetchNextCommands;
  using HiddenObjectCore::m_bEnded;
  using HiddenObjectCore::m_bGroupPool;
  using HiddenObjectCore::m_bProcessingCommand;
  using HiddenObjectCore::m_bScopeEffect;
  using HiddenObjectCore::m_hActions;
  using HiddenObjectCore::m_hInventory;
  using HiddenObjectCore::m_hInventoryCounts;
  using HiddenObjectCore::m_hItems;
  using HiddenObjectCore::m_hSceneItems;
  using HiddenObjectCore::m_lActiveGroups;
  using HiddenObjectCore::m_lAnimations;
  using HiddenObjectCore::m_lConditions;
  using HiddenObjectCore::m_lFixedGroups;
  using HiddenObjectCore::m_lGlobalConditions;
  using HiddenObjectCore::m_lGroups;
  using HiddenObjectCore::m_lInventory;
  using HiddenObjectCore::m_lItems;
  using HiddenObjectCore::m_lLoopingSamples;
  using HiddenObjectCore::m_lQueue;
  using HiddenObjectCore::m_lRandomGroups;
  using HiddenObjectCore::m_lSamples;
  using HiddenObjectCore::m_lSceneItems;
  using HiddenObjectCore::m_nBusy;
  using HiddenObjectCore::m_nFoundCount;
  using HiddenObjectCore::m_nPoolSize;
  using HiddenObjectCore::m_pBackground;
  using HiddenObjectCore::m_pCurrentItem;
  using HiddenObjectCore::m_pGlobalItem;
  using HiddenObjectCore::m_pProcessingItem;
  using HiddenObjectCore::m_pScopeTimer;
  using HiddenObjectCore::m_pWaitSample;
  using HiddenObjectCore::m_pWaitTimer;
  using HiddenObjectCore::m_random;
  using HiddenObjectCore::m_hEmitters;
  using HiddenObjectCore::m_lClickTimes;
  using HiddenObjectCore::m_pCursorSprite;

  // What the scene's commands did, in order.
  std::vector<std::string> calls;

  void doCommand(SmartPtr<HOItem> item, List<String> tokens) override {
    calls.push_back("do " + join(tokens));
    HiddenObjectCore::doCommand(item, tokens);
  }
  void finishCommand(SmartPtr<HOItem> item, List<String> tokens) override {
    calls.push_back("finish " + join(tokens));
    HiddenObjectCore::finishCommand(item, tokens);
  }
  SmartPtr<HOItem> item(const char* name) { return getItem(name); }
  // The calls recorded since the last look, then forgotten.
  std::vector<std::string> takeCalls() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
};

// The core as it is: the operations of the held item, inventory, emitters
// and scope are its own. Penalties are counted.
class PlayCore : public CoreAccess {
 public:
  int penalties = 0;
  void doPenalty() override {
    ++penalties;
    HiddenObjectCore::doPenalty();
  }
};

// Records what is handed to the operations of the held item, inventory,
// emitters and scope instead of running them.
class TestCore : public CoreAccess {
 public:
  int clickTimes = 0;
  bool addClickTime() override {
    ++clickTimes;
    return false;
  }
  // The held item is used on what is clicked.
  bool useWith(SmartPtr<HOItem> item) override {
    queueItemAction(item, "usedwith", m_pCurrentItem);
    return true;
  }
  void setCurrentItem(SmartPtr<HOItem> item) override {
    calls.push_back("select " + std::string(item ? item->sName.getChars() : "-"));
    HiddenObjectCore::setCurrentItem(item);
  }
  void updateScopeEffect() override { calls.push_back(std::string("scope ") + (m_bScopeEffect ? "on" : "off")); }
  void addItem(SmartPtr<HOItem> item, const char* effect) override {
    calls.push_back("addItem " + std::string(item->sName.getChars()) + " '" + effect + "'");
  }
  void removeItem(SmartPtr<HOItem> item, const char* effect) override {
    calls.push_back("removeItem " + std::string(item->sName.getChars()) + " '" + effect + "'");
  }
  void cmdAddToInventory(const char* name) override { calls.push_back(std::string("addToInventory ") + name); }
  void cmdIncrementInventory(const char* name) override {
    calls.push_back(std::string("incrementInventory ") + name);
  }
  void cmdRemoveFromInventory(const char* name) override {
    calls.push_back(std::string("removeFromInventory ") + name);
  }
  void cmdAddParticleEmitter(const char* file, int x, int y, int layer, const char* name, int delay) override {
    calls.push_back(std::string("addEmitter ") + file + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(layer) + " " + name + " " + std::to_string(delay));
  }
  void cmdRemoveParticleEmitter(const char* name, bool keep) override {
    calls.push_back(std::string("removeEmitter ") + name + (keep ? " keep" : " drop"));
  }
  void cmdEmitterOnce(const char* file, int x, int y, int layer, int count) override {
    calls.push_back(std::string("emitterOnce ") + file + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(layer) + " " + std::to_string(count));
  }
};

// Picture size of every item: the background's, so that a picture's own
// coordinates are the screen's.
constexpr int W = 200;
constexpr int H = 150;

// The fixture's script: Keys and Clues of two hidden objects, Tools of one,
// Scenery scene items with and without a Click action.
inline const char* kFixtureScript =
    "Background bg\n"
    "Pool 3\n"
    "Group Keys\n"
    "Item KeyA\n"
    "Item KeyB\n"
    "EndGroup\n"
    "Group Clues\n"
    "Item ClueA\n"
    "Item ClueB\n"
    "EndGroup\n"
    "Group Tools\n"
    "Item Hammer\n"
    "EndGroup\n"
    "Group Scenery\n"
    "Class sceneitem\n"
    "Item Lamp\n"
    "Action click\n"
    "Do setcondition lamp_on\n"
    "Item Rug\n"
    "EndGroup\n";

class HOTest : public ::testing::Test, public apptest::AppFixture {
 protected:
  void SetUp() override {
    start();
    files = new Qel::MemoryResourceProvider();
    app->addResourceProvider(files, false);
    solid("bg", W, H, 0);
    block("keya_f", 10, 10, 30, 30);
    block("keyb_f", 40, 10, 60, 30);
    block("cluea_f", 70, 10, 90, 30);
    block("clueb_f", 100, 10, 120, 30);
    block("hammer_f", 130, 10, 150, 30);
    block("lamp", 10, 100, 30, 120);
    block("rug", 40, 100, 60, 120);
  }

  void addFile(const char* name, const std::string& text) {
    auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
    if (!text.empty()) std::memcpy(r->getData(), text.data(), text.size());
    files->addResource(name, r);
  }

  // A W x H picture, transparent but for the block [x0, x1) x [y0, y1).
  SmartPtr<Image> block(const char* name, int x0, int y0, int x1, int y1, int alpha = 255) {
    SmartPtr<Image> image = app->createImage(W, H, true);
    image->lock();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        image->setPixel(x, y, x >= x0 && x < x1 && y >= y0 && y < y1 ? Color(200, 50, 50, alpha) : Color(0, 0, 0, 0));
    image->unlock();
    app->registerImage(name, image, true);
    return image;
  }
  SmartPtr<Image> solid(const char* name, int w, int h, int grey) {
    SmartPtr<Image> image = app->createImage(w, h, false);
    image->fill(Color(grey, grey, grey, 255));
    app->registerImage(name, image, true);
    return image;
  }

  // A new scene mode on the stack (the application deletes it) that has
  // read the script.
  TestCore* load(const std::string& script, const char* name = "scene.txt") {
    core = loadAs<TestCore>(script, name);
    return core;
  }
  template <class C>
  C* loadAs(const std::string& script, const char* name = "scene.txt") {
    addFile(name, script);
    C* mode = new C();
    app->pushMode(mode);
    mode->loadScene(name);
    return mode;
  }
  // The core as it is, loaded, built with a seeded draw and its queue run.
  PlayCore* playLive(const std::string& script, uint32_t seed = 1) {
    PlayCore* mode = loadAs<PlayCore>(script);
    mode->m_random.seed(seed);
    mode->buildScene();
    mode->processCommands();
    mode->takeCalls();
    return mode;
  }
  // Loaded, built with a seeded draw and its queue run.
  TestCore* play(const std::string& script, uint32_t seed = 1) {
    load(script);
    core->m_random.seed(seed);
    core->buildScene();
    core->processCommands();
    core->takeCalls();
    return core;
  }

  void click(int x, int y, int button = 1) {
    platform->pushMouseButtonDown(button, x, y);
    platform->pushMouseButtonUp(button, x, y);
    frame(10);
  }

  std::vector<std::string> names(const List<SmartPtr<HOItem>>& items) {
    std::vector<std::string> out;
    for (int i = 0; i < items.size(); ++i) out.push_back(items[i]->sName.getChars());
    return out;
  }

  Qel::MemoryResourceProvider* files = nullptr;  // owned by the app
  TestCore* core = nullptr;                      // owned by the app
};

}  // namespace hotest
