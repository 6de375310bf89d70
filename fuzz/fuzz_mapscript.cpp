// Case map scripts: the input is a map script ("c01_map.txt") and the files
// it may include or name ("== NAME" lines, enginekit.h). The map reads it
// into stages and locations; script errors are the reader's fatal errors
// and assertions and a missing picture the resource lookup's error. Every
// location button that is made answers to the id of its own stage and
// scene, and every stage's background can be looked up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "hmprofile.h"
#include "qel2/error.h"
#include "scenemanager.h"
#include "ui/button.h"

namespace {

void check(SceneManager& map, HMProfile& profile) {
  Qel::List<Qel::SmartPtr<HMStage>>& stages = map.getStages();
  if (stages.size() > SceneManager::MAX_STAGES) __builtin_trap();
  int lastLayer = 1;
  for (int s = 0; s < stages.size(); ++s) {
    Qel::SmartPtr<HMStage> stage = stages.get(s);
    if (stage->lScenes.size() > SceneManager::MAX_SCENES) __builtin_trap();
    for (int i = 0; i < stage->lScenes.size(); ++i) {
      Qel::SmartPtr<HMScene> scene = stage->lScenes.get(i);
      if (scene->kind < 0 || scene->kind > 3) __builtin_trap();
      if (!scene->button) continue;
      const int id = scene->button->getCallbackId();
      if (id < SceneManager::ID_FIRST_SCENE || id > SceneManager::ID_LAST_SCENE) __builtin_trap();
      if ((id - 8000) / 100 - 1 != s || (id - 8000) % 100 - 1 != i) __builtin_trap();
      if (scene->layer < lastLayer || scene->layer >= map.getLayerCounter()) __builtin_trap();
      lastLayer = scene->layer;
    }
    profile.getCurrentCase()->setStage(s);
    Qel::String name;
    int layer = -1;
    map.getBackground(name, layer);
    if (name.length() == 0 || layer < 0 || layer >= map.getLayerCounter()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::app();
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "c01_map.txt");
  if (!fuzz::useFiles(files)) return 0;
  HMProfile profile;
  profile.setCaseNumber(1);
  profile.setCurrentCase(profile.getCases().get(1));
  setCurrentProfile(&profile);
  {
    Qel::SmartPtr<SceneManager> map = new SceneManager();
    try {
      map->readMap(1);
      check(*map, profile);
    } catch (const Qel::FatalErrorException&) {
    } catch (const Qel::AssertFailException&) {
    } catch (const Qel::Exception&) {
      // The resource lookup's errors (a missing include or picture).
    }
  }
  setCurrentProfile(nullptr);
  return 0;
}
