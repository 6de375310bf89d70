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
  // The scene's picture as drawn: the lens shows over it and nothing past it.
  const Rect picture = m_pBackground ? m_pBackground->getDrawnBounds() : Rect();
  bool show = m_pBackground && picture.contains(p) && m_bScopeEffect;
  showScopeEffect(show);
  const Rect room = getScopeRoom();
  for (int i = 0; i < m_lScopeEffects.size(); ++i) {
    ScopeEffect* effect = m_lScopeEffects[i];
    effect->setViewArea(picture);
    effect->setPosition(keepInside(p, effect->getBounds(), room));
    effect->refresh();
  }
}

Rect HiddenObjectCore::getScopeRoom() {
  GameApp* app = GameMode::getApp();
  return Rect(0, 0, app->getScreenWidth(), app->getScreenHeight());
}

Point HiddenObjectCore::keepInside(Point p, const Rect& lens, const Rect& room) {
  // Each way the lens is moved back inside the room when the room is wide
  // enough for it.
  if (room.getWidth() >= lens.getWidth()) {
    if (p.x + lens.left < room.left) p.x = static_cast<float>(room.left - lens.left);
    if (p.x + lens.right > room.right) p.x = static_cast<float>(room.right - lens.right);
  }
  if (room.getHeight() >= lens.getHeight()) {
    if (p.y + lens.top < room.top) p.y = static_cast<float>(room.top - lens.top);
    if (p.y + lens.bottom > room.bottom) p.y = static_cast<float>(room.bottom - lens.bottom);
  }
  return p;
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
