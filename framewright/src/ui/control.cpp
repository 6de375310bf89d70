/*
 * Gives widgets their enabled flag and their focus handling. The focus itself is kept by the
 * owning mode, and a control reads and changes it there, so a control without a mode can't hold
 * it.
 */
#include "ui/control.h"

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "qel2/trace.h"

Control::Control(int x, int y, int layer, bool enabled) : Sprite(x, y, layer), m_bEnabled(enabled) {}

Control::~Control() {}

bool Control::onMouseButtonDown(int button) {
  QTRACE();
  if (m_bEnabled && m_bTakeFocus && (button == GameApp::BUTTON_LEFT || button == GameApp::BUTTON_RIGHT)) {
    setFocus();
    // True reports the press as handled; a disabled control, or one that takes no focus, answers
    // false.
    return true;
  }
  return false;
}

void Control::refreshAppearance() { updateAppearance(); }

void Control::setEnabled(bool enabled) {
  QTRACE();
  m_bEnabled = enabled;
  // isFocused is true only with an owner mode, so the pointer needs no check of its own.
  if (!enabled && isFocused()) getOwnerMode()->setFocusControl(Qel::SmartPtr<Sprite>());
}

bool Control::isEnabled() { return m_bEnabled; }

void Control::updateAppearance() {}

void Control::setFocus() {
  QTRACE();
  if (getOwnerMode()) getOwnerMode()->setFocusControl(Qel::SmartPtr<Sprite>(this));
}

void Control::releaseFocus() {
  QTRACE();
  if (getOwnerMode()) getOwnerMode()->setFocusControl(Qel::SmartPtr<Sprite>());
}

bool Control::isFocused() {
  GameMode* mode = getOwnerMode();
  return mode && mode->getFocusControl().get() == this;
}

void Control::setTakesFocus(bool take) {
  m_bTakeFocus = take;
  if (!take) releaseFocus();
}
