// A scene as the game makes it, its core's fields open to the tests that
// play or read the case's own places.
#pragma once

#include "scene/scenemode.h"

class OpenScene : public SceneMode {
 public:
  explicit OpenScene(const char* file) : SceneMode(file) {}
  using HiddenObjectCore::m_hEmitters;
  using HiddenObjectCore::m_hInventory;
  using HiddenObjectCore::m_hInventoryCounts;
  using HiddenObjectCore::m_lConditions;
  using HiddenObjectCore::m_lGlobalConditions;
  using HiddenObjectCore::m_lGroups;
  using HiddenObjectCore::m_lItems;
  using HiddenObjectCore::m_pBackground;
  using HiddenObjectCore::m_pProcessingItem;
  using SceneMode::m_pCloseButton;
  using SceneMode::m_pFrameSprite;
  using SceneMode::m_pMessageBack;
  using SceneMode::m_pMessageCue;
  using SceneMode::m_pMessageLabel;
  // The timers of a close-up's opening and shrinking away (a close-up the
  // scene opened is a scene of its own).
  static auto opening() { return &OpenScene::m_pPopupOpenTimer; }
  static auto closing() { return &OpenScene::m_pPopupCloseTimer; }
};
