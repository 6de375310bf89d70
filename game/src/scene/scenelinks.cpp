// The game's answers to the scene links: the current HUD and the scene's
// ghost items.
#include "scene/scenelinks.h"

#include "scene/ghostitem.h"
#include "scene/houilabel.h"
#include "scene/hud.h"
#include "scene/scenemode.h"

using Qel::List;
using Qel::SmartPtr;

// Without a current HUD no point is covered, so the answer is false.
bool currentHudContainsPoint(int x, int y) {
  return HUD::current && HUD::current->containsPoint(Point(static_cast<float>(x), static_cast<float>(y)));
}

// Does nothing without a current HUD; the lock is not remembered for a later one.
void currentHudSetLock(bool lock, int state) {
  if (HUD::current) HUD::current->setLock(lock, state);
}

// Prefers the first running ghost item, else the last waiting one. Returns false and leaves out
// untouched when neither exists or the chosen one has no label.
bool sceneGhostTipPoint(SceneMode* scene, Point& out) {
  if (!scene) return false;
  const List<SmartPtr<GhostItem>>& ghosts = scene->getGhostItems();
  GhostItem* chosen = nullptr;
  for (int i = 0; i < ghosts.size() && !chosen; ++i)
    if (ghosts[i]->getState() == GhostItem::STATE_RUNNING) chosen = ghosts[i].get();
  for (int i = ghosts.size() - 1; i >= 0 && !chosen; --i)
    if (ghosts[i]->getState() == GhostItem::STATE_WAITING) chosen = ghosts[i].get();
  if (!chosen || !chosen->getLabel()) return false;
  out = chosen->getLabel()->getPosition();
  return true;
}
