// The scene of the saved-state target and its seeds: the hidden-object
// fixture with an inventory, a "usedwith" action and an emitter file, held
// in memory, and a scene mode that opens what the seeds need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "enginekit.h"
#include "hocore/hiddenobjectcore.h"
#include "qel2/memstream.h"

namespace fuzz {

inline const std::string& hostateFixture() {
  static const std::string text =
      "Background bg\nGroup Keys\nItem KeyA\nItem KeyB\nEndGroup\nGroup Clues\nItem ClueA\nItem ClueB\n"
      "EndGroup\nGroup Tools\nItem Hammer\nEndGroup\nGroup Scenery\nClass sceneitem\nItem Lamp\nAction click\n"
      "Do setcondition lamp_on\nItem Rug\nEndGroup\nGroup Bag\nClass inventory\nItem Coin\nItem Lens\n"
      "SelectedOffset 2 3\nEndGroup\nGroup Rugs\nClass sceneitem\nItem Mat\nAction usedwith:coin\n"
      "Do setcondition mat_paid\nDo wait 2\nDo setcondition mat_done\nEndGroup\n"
      "== bg.png\npicture 128 96\n== keya_f.png\npicture 16 16\n== keyb_f.png\npicture 16 16\n"
      "== cluea_f.png\npicture 16 16\n== clueb_f.png\npicture 16 16\n== hammer_f.png\npicture 16 16\n"
      "== lamp.png\npicture 16 16\n== rug.png\npicture 16 16\n== mat.png\npicture 16 16\n"
      "== coin.png\npicture 8 8\n== lens.png\npicture 8 8\n== dot.png\npicture 2 2\n"
      "== smoke.emitter\nemissionrate 10\nmaxparticles 20\nlifetimerange 1 2\nimage dot\n";
  return text;
}

// Loads the fixture's files into the application (once per run).
inline void useHostateFixture() {
  static bool done = false;
  if (done) return;
  const std::string& text = hostateFixture();
  useFiles(splitFiles(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "scene.txt"));
  done = true;
}

class StateScene : public HiddenObjectCore {
 public:
  Qel::SmartPtr<HOItem> processing() { return m_pProcessingItem; }
  bool waiting() { return m_bProcessingCommand; }
  void seed(uint32_t s) { m_random.seed(s); }
  void addLooping(const char* name) { m_lLoopingSamples.add(Qel::SmartPtr<SoundSample>(new SoundSample(name))); }
  void setCondition(const char* name) { m_lConditions.add(name); }
  void setGlobalCondition(const char* name) { m_lGlobalConditions.add(name); }
};

// The raw bytes of a record's text.
inline std::string recordBytes(const HOSaveData& data) {
  Qel::MemStream* m = Qel::unescapeToMemStream(data.sState.getChars());
  std::string out(reinterpret_cast<const char*>(m->getData()), static_cast<size_t>(m->size()));
  delete m;
  return out;
}

// Scene and global parts saved at several moments of play: at the start,
// after a find with inventory counts, and in the middle of a used item's
// wait with a held item, emitters and a looping sample.
inline std::vector<std::string> hostateMoments() {
  useHostateFixture();
  std::vector<std::string> out;
  Qel::SmartPtr<StateScene> scene(new StateScene());
  scene->loadScene("scene.txt");
  scene->seed(1);
  scene->buildScene();
  scene->processCommands();
  auto save = [&] {
    HOSaveData part;
    scene->saveState(part);
    out.push_back(recordBytes(part));
    scene->storeToSaveData(part);
    out.push_back(recordBytes(part));
  };
  save();
  scene->onItemClicked(scene->getItem("keya"));
  for (int i = 0; i < 4; ++i) scene->update(0.25f);
  scene->cmdIncrementInventory("coin");
  scene->cmdIncrementInventory("coin");
  scene->cmdAddToInventory("lens");
  scene->setCondition("seen");
  scene->setGlobalCondition("case_open");
  save();
  scene->cmdAddParticleEmitter("smoke.emitter", 40, 50, 3, "smoke_emitter", 3);
  scene->cmdAddParticleEmitter("smoke.emitter", 60, 50, 4, "fire_emitter", 0);
  scene->update(1.5f);
  scene->setCurrentItem(scene->getItem("coin"));
  scene->onItemClicked(scene->getItem("mat"));
  scene->addLooping("rain");
  scene->getItem("clueb")->nState = HO_STATE_HIDDEN;
  save();
  return out;
}

}  // namespace fuzz
