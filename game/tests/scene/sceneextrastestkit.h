// The spotlight, wind and chaos, object sets and tips under test: the scene
// with their fields open, pictures of known colours, and a seed source that
// gives every new generator a seed of its own.
#pragma once

#include "scene/scenelinks.h"
#include "scene/spriteholeeffect.h"
#include "scenetestkit.h"

namespace scenetest {

class ExtrasAccess : public SceneAccess {
 public:
  explicit ExtrasAccess(const char* file) : SceneAccess(file) {}
  using HiddenObjectCore::m_hItems;
  using HiddenObjectCore::m_lGroups;
  using HiddenObjectCore::m_lItems;
  using HiddenObjectCore::m_pCurrentItem;
  using SceneMode::m_bActedSinceTip;
  using SceneMode::m_bChaos;
  using SceneMode::m_bWind;
  using SceneMode::m_lChaosEmitters;
  using SceneMode::m_pChaosSound;
  using SceneMode::m_pArchivesTimer;
  using SceneMode::m_pChaosTimer;
  using SceneMode::m_pGhostTipTimer;
  using SceneMode::m_pHoleSprite;
  using SceneMode::m_pInactivityTimer;
  using SceneMode::m_pSpriteHole;
  using SceneMode::m_pTipTimer;
  using SceneMode::m_pWindEmitter;
  using SceneMode::m_pWindTimer;
};

inline std::string png(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return imagetest::makePng(w, h, 6, imagetest::solid(Color(r, g, b, a)));
}

// New generators are seeded 1, 2, 3, ... while it lives.
class CountingSeeds {
 public:
  CountingSeeds() {
    s_next = 1;
    Qel::Random::setSeedSource([] { return s_next++; });
  }
  ~CountingSeeds() { Qel::Random::setSeedSource(nullptr); }

 private:
  static inline uint32_t s_next = 1;
};

// Clears the links a test filled.
struct LinksReset {
  ~LinksReset() { getSceneLinks() = SceneLinks(); }
};

class ExtrasTest : public SceneTest {
 protected:
  ExtrasAccess* enterExtras(const char* file) {
    auto* mode = new ExtrasAccess(file);
    app->pushMode(mode);
    return mode;
  }
  LinksReset linksReset;
};

}  // namespace scenetest
