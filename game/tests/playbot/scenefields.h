// The scene's own fields the player bot reads: pointers to members, formed
// in a class derived from the scene, applied to the game's scenes.
#pragma once

#include "scene/scenemode.h"

namespace playbot {

struct SceneFields : SceneMode {
  static auto items() { return &SceneFields::m_lItems; }
  static auto known() { return &SceneFields::m_hItems; }
  static auto inventory() { return &SceneFields::m_hInventory; }
  static auto counts() { return &SceneFields::m_hInventoryCounts; }
  static auto conditions() { return &SceneFields::m_lConditions; }
  static auto globalConditions() { return &SceneFields::m_lGlobalConditions; }
  static auto processing() { return &SceneFields::m_pProcessingItem; }
  static auto queue() { return &SceneFields::m_lQueue; }
  static auto queuedAdds() { return &SceneFields::m_lQueuedInvItems; }
  static auto queuedIncrements() { return &SceneFields::m_lQueuedIncItems; }
  static auto pendingFoundEvents() { return &SceneFields::m_nPendingFoundEvents; }
  static auto activeFoundEffects() { return &SceneFields::m_nActiveFoundEffects; }
  static auto sceneItems() { return &SceneFields::m_lSceneItems; }
  static auto hintUsages() { return &SceneFields::m_nHintUsages; }
  static auto objectSet() { return &SceneFields::m_sObjectSet; }
};

}  // namespace playbot
