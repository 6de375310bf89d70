// Task list, ghost items and found events under test: scene scripts with
// groups and task lines, the scene's fields open to the tests, and helpers
// that find emitters among a mode's update targets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scene/ghostitem.h"
#include "scene/labelmanager.h"
#include "scenetestkit.h"

namespace tasklisttest {

using namespace scenetest;

// The scene with the task-list, ghost and state fields open to the tests.
class TaskScene : public SceneAccess {
 public:
  explicit TaskScene(const char* file) : SceneAccess(file) {}
  using HiddenObjectCore::m_hEmitters;
  using HiddenObjectCore::m_hSceneItems;
  using HiddenObjectCore::m_lItems;
  using SceneMode::m_bBusy;
  using SceneMode::m_bChaos;
  using SceneMode::m_bWind;
  using SceneMode::m_lGhostItems;
  using SceneMode::m_lQueuedIncItems;
  using SceneMode::m_lQueuedInvItems;
  using SceneMode::m_nActiveFoundEffects;
  using SceneMode::m_pGhostTipTimer;
  using SceneMode::m_pTipTimer;
  using SceneMode::m_pLabelManager;
  using SceneMode::createLabelManager;
  using SceneMode::m_bRestored;
  KLLabelManager* labels() { return m_pLabelManager; }
  // The effect emitters of finds, by file, in the order they were made.
  std::vector<std::pair<std::string, SmartPtr<ParticleEmitter>>> effects;
  SmartPtr<ParticleEmitter> createEffectEmitter(const char* file, const Point& at) override {
    SmartPtr<ParticleEmitter> emitter = SceneAccess::createEffectEmitter(file, at);
    effects.push_back({file, emitter});
    return emitter;
  }
  SmartPtr<KLHOUILabel> label(const char* name) { return m_pLabelManager->findLabel(name); }
};

// Four keys (a plural text with "$N$"), two coins, one lamp; two ghost
// entries; ten task lines.
inline const char* kTaskScene =
    "Background bg\n"
    "Group Keys\nPlural Keys left: $N$\nItem KeyA\nItem KeyB\nItem KeyC\nItem KeyD\nEndGroup\n"
    "Group Coins\nItem Coin\nTag ghostitem\nItem CoinB\nEndGroup\n"
    "Group Lamps\nItem Lamp\nTag ghostitem\nEndGroup\n"
    "Group Hidden\nItem Pic\nTag unlisted\nEndGroup\n"
    "Taskline t1 First task\n"
    "Taskline Keys Not over the group's label\n"
    "Global\nAction Later\nDo addtaskline t2 Second\n";

// A scene of only task lines: n lines "t1" .. "tn".
inline std::string tasklineScene(int n) {
  std::string text = "Background bg\n";
  for (int i = 1; i <= n; ++i) text += "Taskline t" + std::to_string(i) + " Task number " + std::to_string(i) + "\n";
  return text;
}

inline const char* kZoomin =
    "SceneType zoomin\nBackground closeup_bg\n"
    "Group Keys\nItem KeyA\nEndGroup\n";

class TaskListTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    gametest::Files files = {{"c01_06a.hos", kTaskScene},
                             {"c01_06b.hos", tasklineScene(10)},
                             {"c01_06c.hos", kZoomin},
                             {"c01_06d.hos", "SceneType hiddenobjects\nBackground closeup_bg\n"
                                             "Group Keys\nItem KeyA\nItem KeyB\nEndGroup\n"
                                             "Group Bag\nClass inventory\nItem Coin\nEndGroup\n"}};
    for (const auto& [name, text] : extra()) files[name] = text;
    files["strike.png"] = imagetest::makePng(100, 4, 6, imagetest::solid(Color(255, 255, 255, 255)));
    files["bullet.png"] = imagetest::makePng(8, 8, 6, imagetest::solid(Color(255, 255, 0, 255)));
    for (const char* item : {"keyc_f", "keyd_f", "coinb_f", "pic_f", "coin_f", "lamp_f"})
      files[std::string(item) + ".png"] = imagetest::makePng(40, 30, 6, imagetest::solid(Color(30, 180, 30, 255)));
    files["dot.png"] = imagetest::makePng(2, 2, 6, imagetest::solid(Color(255, 255, 255, 255)));
    files["smoke.emitter"] = "emissionrate 10\nmaxparticles 100\nlifetimerange 50 50\nimage dot\n";
    for (const char* sample : {"item_found1", "item_found2", "item_found3", "item_found4", "item_found5", "face_found",
                               "get_object", "get_interactive_item"})
      files[std::string(sample) + ".wav"] = dialogtest::silentWav();
    begin(files);
  }
  virtual gametest::Files extra() { return {}; }
  TaskScene* enterTask(const char* file) {
    auto* mode = new TaskScene(file);
    app->pushMode(mode);
    return mode;
  }
  // Emitters among the mode's update targets.
  static List<ParticleEmitter*> emitters(GameMode* mode) {
    List<ParticleEmitter*> out;
    List<IUpdateTarget*> targets = mode->getUpdateTargets();
    for (int i = 0; i < targets.size(); ++i)
      if (auto* e = dynamic_cast<ParticleEmitter*>(targets[i])) out.add(e);
    return out;
  }
  static bool isTarget(GameMode* mode, IUpdateTarget* target) {
    return mode->getUpdateTargets().containsValue(target);
  }
  void runFor(float seconds, unsigned ms = 20) {
    const int n = static_cast<int>(seconds * 1000.0f / static_cast<float>(ms)) + 1;
    frames(n, ms);
  }
};

}  // namespace tasklisttest
