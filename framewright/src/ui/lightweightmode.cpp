/*
 * Groups sprites and controls into an overlay that can be attached to a parent mode, detached and
 * attached again. While attached, additions and removals are passed on to the parent as well as
 * kept in the overlay's own lists. detach() records which sprites are controls, enabled or visible
 * and where their callbacks go, and attach() restores this from the same lists. The overlay is
 * registered with the parent for input, updates and global events between the two calls.
 */
#include "ui/lightweightmode.h"

#include "core/applog.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "ui/control.h"

using Qel::List;
using Qel::SmartPtr;

LightweightMode::LightweightMode(GameMode* parent) : m_pParent(nullptr), m_bSetupDone(false) {
  QTRACE();
  if (parent) attach(parent);
}

// Does not go through detach(), which would refill the lists and call onDetached(); from a
// destructor, that call no longer reaches a derived class.
LightweightMode::~LightweightMode() {
  QTRACE();
  // The parent must not call into a released overlay.
  if (m_pParent) unregisterFromParent();
  removeAllSprites();
  m_lSprites.clear();
  m_lControls.clear();
  m_lSelfTriggers.clear();
  m_lParentTriggers.clear();
  m_lEnabledControls.clear();
  m_lVisibleSprites.clear();
}

bool LightweightMode::onKeyDown(int, int) { return false; }
bool LightweightMode::onKeyUp(int, int) { return false; }
bool LightweightMode::onChar(int) { return false; }
bool LightweightMode::onMouseMove(int, int) { return false; }
bool LightweightMode::onMouseButtonUp(int, int, int) { return false; }
bool LightweightMode::onMouseButtonDown(int, int, int) { return false; }

void LightweightMode::setupUI() {}
void LightweightMode::onAttached() {}
void LightweightMode::onDetached() {}
void LightweightMode::onCallback(int, intptr_t) {}
void LightweightMode::onUpdate(float) {}
bool LightweightMode::onQuitRequest() { return false; }

void LightweightMode::onExitApp() {
  QTRACE();
  detach();
}

void LightweightMode::unregisterFromParent() {
  m_pParent->removeUpdateTarget(this);
  m_pParent->removeInputHandler(this);
  m_pParent->removeGlobalEventListener(this);
}

void LightweightMode::attach(GameMode* parent) {
  QTRACE();
  if (!parent) QTHROW(Qel::FatalErrorException, "attach() called with NULL parent mode");
  // Leaves the former parent first, which also brings the recorded state up to date. Without a
  // parent it does nothing.
  detach();
  m_pParent = parent;

  for (int i = 0; i < m_lSprites.size(); ++i) parent->addSprite(m_lSprites.get(i));
  for (int i = 0; i < m_lControls.size(); ++i) parent->addControl(m_lControls.get(i));

  for (int i = 0; i < m_lSelfTriggers.size(); ++i) m_lSelfTriggers.get(i)->setCallbackTarget(this);
  // Triggers that reported to the former parent now report to the new one.
  for (int i = 0; i < m_lParentTriggers.size(); ++i) m_lParentTriggers.get(i)->setCallbackTarget(parent);

  const List<SmartPtr<Sprite>> sprites = m_lSprites;
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites.get(i);
    Control* control = dynamic_cast<Control*>(sprite.get());
    if (!control) continue;
    const bool enabled = m_lEnabledControls.containsValue(sprite);
    // Both calls, so the control redraws whatever its state was.
    control->setEnabled(!enabled);
    control->setEnabled(enabled);
    // Only detach() fills the visible list, so a control shown or added while detached is not in
    // it: it is logged and then hidden. Sprites that are not controls keep their visibility.
    const bool recorded = m_lVisibleSprites.containsValue(sprite);
    if (control->isVisible() && !recorded) {
      SmartPtr<Image> image = control->getImage();
      logPrintf("WARNING: Behavior change in LightweightMode, Image = '%s'\n",
                image ? image->getName().getChars() : "");
    }
    control->setVisible(recorded);
  }

  // Runs on the first attach only, as later ones reuse the sprites kept by detach(). m_pParent is
  // already set, so what setupUI() adds goes to the parent at once.
  if (!m_bSetupDone) {
    setupUI();
    m_bSetupDone = true;
  }

  // Registered after the setup, so that events find the overlay's sprites in place.
  parent->addGlobalEventListener(this);
  parent->addInputHandler(this);
  parent->addUpdateTarget(this);
  onAttached();
}

void LightweightMode::detach() {
  QTRACE();
  if (!m_pParent) return;
  GameMode* parent = m_pParent;
  unregisterFromParent();

  // The lists are emptied and rebuilt from the present state, so the loop needs a copy to run
  // over.
  const List<SmartPtr<Sprite>> sprites = m_lSprites;
  m_lSprites.clear();
  m_lControls.clear();
  m_lSelfTriggers.clear();
  m_lParentTriggers.clear();
  m_lEnabledControls.clear();
  m_lVisibleSprites.clear();

  ICallbackTarget* parentTarget = parent;
  ICallbackTarget* selfTarget = this;
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites.get(i);
    // A sprite its owner moved elsewhere is no longer part of the overlay.
    if (sprite->getOwnerMode() != parent) continue;
    m_lSprites.add(sprite);
    if (parent->hasControl(sprite)) m_lControls.add(sprite);
    // A trigger aimed at neither the parent nor the overlay goes into no list and keeps its target
    // through the next attach.
    if (CallbackTrigger* trigger = dynamic_cast<CallbackTrigger*>(sprite.get())) {
      if (trigger->getCallbackTarget() == parentTarget)
        m_lParentTriggers.add(trigger);
      else if (trigger->getCallbackTarget() == selfTarget)
        m_lSelfTriggers.add(trigger);
    }
    if (Control* control = dynamic_cast<Control*>(sprite.get()))
      if (control->isEnabled()) m_lEnabledControls.add(sprite);
    if (sprite->isVisible()) m_lVisibleSprites.add(sprite);
    // Comes last for each sprite: the checks above ask about it while the parent still holds it.
    parent->removeSprite(sprite);
  }

  // Cleared before the hook, so that onDetached() already finds the overlay without a parent.
  m_pParent = nullptr;
  onDetached();
}

bool LightweightMode::hasSprite(SmartPtr<Sprite> sprite) { return m_lSprites.containsValue(sprite); }

SmartPtr<Sprite> LightweightMode::addSprite(SmartPtr<Sprite> sprite) {
  QTRACE();
  if (m_pParent) m_pParent->addSprite(sprite);
  if (!m_lSprites.containsValue(sprite)) m_lSprites.add(sprite);
  return sprite;
}

void LightweightMode::removeSprite(SmartPtr<Sprite> sprite) {
  QTRACE();
  // A sprite that has since moved to another mode is left there and only forgotten here.
  if (m_pParent && sprite->getOwnerMode() == m_pParent) m_pParent->removeSprite(sprite);
  m_lSprites.remove(sprite);
  m_lControls.remove(sprite);
}

bool LightweightMode::hasControl(SmartPtr<Sprite> sprite) {
  // The parent also has controls of its own, so the sprite must belong to the overlay too.
  if (m_pParent) return hasSprite(sprite) && m_pParent->hasControl(sprite);
  return m_lControls.containsValue(sprite);
}

SmartPtr<Sprite> LightweightMode::addControl(SmartPtr<Sprite> sprite) {
  QTRACE();
  if (m_pParent) m_pParent->addControl(sprite);
  if (!m_lSprites.containsValue(sprite)) m_lSprites.add(sprite);
  if (!m_lControls.containsValue(sprite)) m_lControls.add(sprite);
  // A trigger aimed at the parent, as EditBox does in onAddedToMode(), is redirected so that its
  // callback arrives at the overlay.
  if (CallbackTrigger* trigger = dynamic_cast<CallbackTrigger*>(sprite.get())) {
    // Null while detached: a button without target then reports to the overlay.
    if (trigger->getCallbackTarget() == static_cast<ICallbackTarget*>(m_pParent)) trigger->setCallbackTarget(this);
  }
  // Without this record, the next attach() would disable a control added while detached.
  if (Control* control = dynamic_cast<Control*>(sprite.get()))
    if (control->isEnabled()) m_lEnabledControls.add(sprite);
  return sprite;
}

void LightweightMode::removeControl(SmartPtr<Sprite> sprite) {
  QTRACE();
  if (m_pParent) m_pParent->removeControl(sprite);
  // The sprite stays in m_lSprites; removeSprite() takes it out of both lists.
  m_lControls.remove(sprite);
}

List<SmartPtr<Sprite>> LightweightMode::getSprites() { return m_lSprites; }
