// The scene of the scene-state target and its seeds: a game scene with a
// task list, task lines and two ghost entries, held in memory; the core's
// part of its state written once, so that an input is read as the game's
// part that follows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "qel2/memstream.h"
#include "scene/ghostitem.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"
#include "ui/theme.h"

namespace fuzz {

inline const std::string& sceneStateFixture() {
  static const std::string text =
      "Background bg\nGroup Keys\nItem KeyA\nItem KeyB\nEndGroup\nGroup Coins\nItem Coin\nTag ghostitem\n"
      "EndGroup\nGroup Lamps\nItem Lamp\nTag ghostitem\nEndGroup\nTaskline t1 First task\n"
      "Taskline t2 Second task\n"
      "== bg.png\npicture 128 96\n== keya_f.png\npicture 16 16\n== keyb_f.png\npicture 16 16\n"
      "== coin_f.png\npicture 16 16\n== lamp_f.png\npicture 16 16\n== strike.png\npicture 20 2\n"
      "== bullet.png\npicture 4 4\n";
  return text;
}

// The fixture's files, a theme for the labels' fonts (once per run).
inline void useSceneStateFixture() {
  static bool done = false;
  if (done) return;
  app()->setTheme(Qel::SmartPtr<Theme>(new Theme()));
  const std::string& text = sceneStateFixture();
  useFiles(splitFiles(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "scene.txt"));
  done = true;
}

class StateSceneMode : public SceneMode {
 public:
  StateSceneMode() : SceneMode("scene.txt") {}
  // Loaded and given its task list, as a restored scene is before reading.
  void prepare() {
    loadScene("scene.txt");
    m_bRestored = true;
    createLabelManager();
  }
  // Entered: labels of the groups and task lines, ghosts made.
  void enter() {
    loadScene("scene.txt");
    createLabelManager();
    buildScene();
    m_pLabelManager->setGroups(createStackList());
    m_pLabelManager->createGroupLabels();
    for (int i = 0; i < m_lTasklines.size(); ++i)
      m_pLabelManager->createTaskline(m_lTasklines[i][0], m_lTasklines[i][1], Qel::String());
    m_pLabelManager->showLabels();
    setupGhostItems(false);
    startGhostItem();
  }
  // After reading: the labels shown and the ghosts bound, as a restored
  // scene does when it begins; then a few steps of the ghosts.
  void resume() {
    m_pLabelManager->setGroups(createStackList());
    m_pLabelManager->showLabels();
    m_pLabelManager->refreshLabels(true);
    setupGhostItems(true);
    startGhostItem();
    for (int step = 0; step < 3; ++step) {
      for (int i = 0; i < m_lGhostItems.size(); ++i) m_lGhostItems[i]->onUpdate(0.5f);
    }
    for (int i = 0; i < m_lGhostItems.size(); ++i) m_lGhostItems[i]->finish();
  }
  void setSwitches() {
    m_lObjectSets.add("day");
    m_lObjectSets.add("night");
    m_sObjectSet = "night";
    m_bWind = true;
    m_bQueueAddedInvItems = true;
    m_lQueuedInvItems.add("coin");
    m_lQueuedIncItems.add("key");
    m_bCloseBlocked = true;
  }
  using SceneMode::m_lGhostItems;
  using SceneMode::m_pLabelManager;
};

// Bytes written by body on a new stream, its header included.
template <class F>
std::string streamBytes(F body) {
  auto* bytes = new Qel::MemStream();
  Qel::ObjectStreamer out(bytes, true);
  body(out);
  return std::string(reinterpret_cast<const char*>(bytes->getData()), static_cast<size_t>(bytes->size()));
}

// The stream header and the core's part of a freshly loaded fixture scene.
inline const std::string& sceneStatePrefix() {
  static const std::string prefix = [] {
    useSceneStateFixture();
    StateSceneMode* scene = new StateSceneMode();
    scene->prepare();
    std::string bytes = streamBytes([&](Qel::ObjectStreamer& s) { scene->HiddenObjectCore::persistTo(s); });
    delete scene;
    return bytes;
  }();
  return prefix;
}

// The game's parts written at moments of play: entered, a label struck
// and one mid-strike with a ghost released, every ghost ended.
inline std::vector<std::string> sceneStateMoments() {
  useSceneStateFixture();
  std::vector<std::string> out;
  StateSceneMode* scene = new StateSceneMode();
  scene->enter();
  auto save = [&] {
    const std::string core = streamBytes([&](Qel::ObjectStreamer& s) { scene->HiddenObjectCore::persistTo(s); });
    const std::string all = streamBytes([&](Qel::ObjectStreamer& s) { scene->persistTo(s); });
    out.push_back(all.substr(core.size()));
  };
  save();
  scene->m_pLabelManager->scratchTask("t1");
  scene->m_pLabelManager->onCallback(KLLabelManager::CB_FOUND_EFFECT_DONE,
                                     reinterpret_cast<intptr_t>(scene->m_pLabelManager->findLabel("t1").get()));
  scene->m_pLabelManager->scratchTask("t2");
  scene->m_pLabelManager->insertPluralTaskline("gems", "A gem", "$N$ gems", 3);
  if (!scene->m_lGhostItems.isEmpty()) scene->m_lGhostItems[0]->release();
  scene->setSwitches();
  save();
  for (int i = 0; i < scene->m_lGhostItems.size(); ++i) scene->m_lGhostItems[i]->finish();
  save();
  delete scene;
  return out;
}

}  // namespace fuzz
