// SceneMode: the archives' spotlight switched on and off, following the
// mouse, and its two verbs.
#include "core/gameapp.h"
#include "qel2/error.h"
#include "scene/scenemode.h"
#include "scene/spriteholeeffect.h"

using Qel::String;

namespace {

const char* const kSpotlightCondition = "spriteholeeffecton";

}  // namespace

void SceneMode::holeToMouse() {
  if (!m_pSpriteHole) return;
  const Point mouse = GameMode::getApp()->getMousePoint();
  m_pSpriteHole->onMouseMove(static_cast<int>(mouse.x), static_cast<int>(mouse.y));
  m_pSpriteHole->refresh();
}

void SceneMode::setHoleEffect(bool on) {
  QTRACE();
  QASSERT(m_pSpriteHole != nullptr);
  m_pSpriteHole->setEnabled(on);
  m_bHoleEffectOn = on;
  holeToMouse();
  if (on)
    m_lGlobalConditions.add(String(kSpotlightCondition));
  else if (m_lGlobalConditions.containsValue(String(kSpotlightCondition)))
    m_lGlobalConditions.remove(String(kSpotlightCondition));
}

void SceneMode::resumeSpotlight() {
  // Only this scene's light cycle decides: the condition is global, saved,
  // and may come from another scene or an earlier visit.
  if (!m_pSpriteHole || !m_bHoleEffectOn) return;
  m_pSpriteHole->setEnabled(true);
  holeToMouse();
}

void SceneMode::dropStaleSpotlightCondition() {
  const String condition(kSpotlightCondition);
  while (m_lGlobalConditions.containsValue(condition)) m_lGlobalConditions.remove(condition);
  while (m_lConditions.containsValue(condition)) m_lConditions.remove(condition);
}

void SceneMode::doSpotlightVerb(const String& verb, const String& written) {
  QTRACE();
  if (!m_pSpriteHole)
    QTHROWF(Qel::FatalErrorException, "%s: scene %s has no spotlight (Hole)", written.getChars(),
            m_sSceneName.getChars());
  if (verb == "spritehole") {
    // The whole scene goes dark: the hole is parked off screen.
    m_pSpriteHole->setEnabled(true);
    m_pSpriteHole->onMouseMove(-1024, 0);
    m_pSpriteHole->refresh();
  } else {
    m_pSpriteHole->setEnabled(false);
    holeToMouse();
  }
}
