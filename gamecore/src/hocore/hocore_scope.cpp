// The mode's scope effects: registering scene sprites, showing the views
// while the pointer is over the scene, toggling.
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"
#include "hocore/scopeeffect.h"

using Qel::SmartPtr;

void HiddenObjectCore::updateScopeEffect() {
  QTRACE();
  if (m_lScopeEffects.isEmpty()) return;
  Point p = GameMode::getApp()->getMousePoint();
  bool show = m_pBackground && m_pBackground->hitTestBounds(p) && m_bScopeEffect;
  showScopeEffect(show);
  for (int i = 0; i < m_lScopeEffects.size(); ++i) {
    m_lScopeEffects[i]->setPosition(p);
    m_lScopeEffects[i]->refresh();
  }
}

void HiddenObjectCore::showScopeEffect(bool show) {
  QTRACE();
  if (m_lScopeEffects.isEmpty()) return;
  GameApp* app = GameMode::getApp();
  // A held item keeps the system cursor hidden.
  if (app->getTopMode() == this) app->showCursor(!show && !m_pCurrentItem);
  for (int i = 0; i < m_lScopeEffects.size(); ++i) m_lScopeEffects[i]->setVisible(show);
}

void HiddenObjectCore::addScopeSprite(SmartPtr<Sprite> sprite) { addScopeStandIn(sprite, sprite); }

void HiddenObjectCore::addScopeStandIn(SmartPtr<Sprite> picture, SmartPtr<Sprite> sceneSprite, bool inPlace) {
  QTRACE();
  for (int i = 0; i < m_lScopeEffects.size(); ++i) {
    if (dynamic_cast<MagnifyingGlass*>(m_lScopeEffects[i])) picture->setScale(0.5f);
    m_lScopeEffects[i]->addStandIn(picture, sceneSprite, picture->getLayer() + 2, inPlace);
  }
}

void HiddenObjectCore::removeScopeSprite(SmartPtr<Sprite> sprite) {
  QTRACE();
  for (int i = 0; i < m_lScopeEffects.size(); ++i) m_lScopeEffects[i]->removeSprite(sprite);
}
