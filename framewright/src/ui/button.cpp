/*
 * Draws a button with the picture the theme makes for its text, state, width and style, and turns
 * mouse events into state changes, sounds and a callback. The mouse handlers go through setState,
 * whose redraw fetches the picture from the virtual getStateImage, so a subclass can supply its
 * own pictures. ToggleButton shares the drawing but acts on the press and shows the pushed picture
 * while checked.
 */
#include "ui/button.h"

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;

namespace {

SmartPtr<Theme> currentTheme() {
  GameApp* app = GameApp::getInstance();
  return app ? app->getTheme() : SmartPtr<Theme>();
}

}  // namespace

Button::Button(const char* text, int id, int x, int y, int layer, int width)
    : Control(x, y, layer, true), m_sText(text ? text : ""), m_iWidth(width) {
  // The null target is replaced by the owning mode in onAddedToMode, unless a target has been set
  // by then.
  setCallback(nullptr, id, 0);
}

Button::Button(const char* text, int id) : Button(text, id, 0, 0, 0, -1) {}

Button::~Button() {}

void Button::setText(const char* text) {
  m_sText = text ? text : "";
  updateAppearance();
}

void Button::setStyle(const char* name) {
  m_sStyleName = Qel::String(name ? name : "").lower();
  if (isVisible()) updateAppearance();
}

void Button::setState(int state) {
  m_iState = state;
  // A hidden button only records the state; setVisible redraws it when it is shown again inside a
  // mode.
  if (isVisible()) updateAppearance();
}

void Button::setSizeInts(int w, int h) {
  Sprite::setSizeInts(w, h);
  m_iWidth = w;
  updateAppearance();
}

void Button::setVisible(bool visible) {
  QTRACE();
  const bool was = isVisible();
  Sprite::setVisible(visible);
  // Only the step from hidden to visible counts. The pointer may already rest on the button
  // without having moved, hence the repeated mouse move; the redraw then catches up with changes
  // made while hidden.
  if (visible && !was && getOwnerMode()) {
    GameApp::getInstance()->resendMouseMove();
    updateAppearance();
  } else if (!visible) {
    onMouseLeave();
  }
}

void Button::playHighlightedSound() {
  SmartPtr<Theme> theme = currentTheme();
  if (theme) theme->playHighlightedSound(m_sStyleName.getChars());
}

void Button::playClickedSound() {
  SmartPtr<Theme> theme = currentTheme();
  if (theme) theme->playClickedSound(m_sStyleName.getChars());
}

void Button::onMouseEnter() {
  QTRACE();
  if (!isEnabled()) return;
  // Coming back with the mouse button held shows the pushed picture and plays no hover sound.
  if (GameApp::getInstance()->isMouseButtonDown(1)) {
    setState(BUTTON_PUSHED);
    return;
  }
  if (!(m_iFlags & FLAG_NO_HIGHLIGHT_SOUND)) playHighlightedSound();
  setState(BUTTON_HIGHLIGHT);
}

void Button::onMouseLeave() {
  if (isEnabled()) setState(BUTTON_NORMAL);
}

bool Button::onMouseButtonDown(int button) {
  QTRACE();
  if (button != GameApp::BUTTON_LEFT || !isEnabled()) return false;
  setState(BUTTON_PUSHED);
  return true;
}

bool Button::onMouseButtonUp(int button) {
  QTRACE();
  if (button != GameApp::BUTTON_LEFT || !isEnabled()) return false;
  // The pointer is still over the button after a click, so it returns to highlight and not to
  // normal.
  setState(BUTTON_HIGHLIGHT);
  playClickedSound();
  triggerCallback();
  return true;
}

void Button::onAddedToMode() {
  QTRACE();
  setState(BUTTON_NORMAL);
  if (!getCallbackTarget()) setCallbackTarget(getOwnerMode());
}

void Button::detach() {
  QTRACE();
  GameMode* mode = getOwnerMode();
  // A target chosen by the caller is kept. Only the mode is dropped, so that onAddedToMode can put
  // the next mode in its place.
  if (mode && getCallbackTarget() == static_cast<ICallbackTarget*>(mode)) setCallbackTarget(nullptr);
  Sprite::detach();
}

void Button::setEnabled(bool enabled) {
  QTRACE();
  if (GameMode* mode = getOwnerMode()) {
    SmartPtr<Sprite> self(this);
    // The hasControl tests prevent a second entry in the list and a removal of something that
    // isn't there.
    if (enabled && !mode->hasControl(self)) mode->addControl(self);
    if (!enabled && mode->hasControl(self)) mode->removeControl(self);
  }
  Control::setEnabled(enabled);
  // Set directly because setState redraws only a visible button, while here the picture is rebuilt
  // in any case.
  m_iState = enabled ? BUTTON_NORMAL : BUTTON_DISABLED;
  updateAppearance();
}

void Button::updateAppearance() {
  QTRACE();
  setImage(getStateImage());
}

SmartPtr<Image> Button::getStateImage() {
  SmartPtr<Theme> theme = currentTheme();
  if (!theme) return SmartPtr<Image>();
  return theme->createButtonImage(m_sText.getChars(), m_iState, m_iWidth, m_sStyleName.getChars());
}

// ---------------------------------------------------------------------------

ToggleButton::ToggleButton(const char* text, int id) : Button(text, id) {}

ToggleButton::~ToggleButton() {}

void ToggleButton::setChecked(bool checked) {
  m_bChecked = checked;
  // A disabled button records the new value but keeps its disabled picture.
  if (!isEnabled())
    setState(BUTTON_DISABLED);
  else
    setState(checked ? BUTTON_PUSHED : BUTTON_NORMAL);
}

void ToggleButton::onMouseEnter() {
  // While checked, the pushed picture must stay, so the pointer coming and going changes nothing.
  if (m_bChecked) return;
  if (!(getFlags() & FLAG_NO_HIGHLIGHT_SOUND)) playHighlightedSound();
  setState(BUTTON_HIGHLIGHT);
}

void ToggleButton::onMouseLeave() {
  if (!m_bChecked) setState(BUTTON_NORMAL);
}

bool ToggleButton::onMouseButtonDown(int button) {
  QTRACE();
  if (button != GameApp::BUTTON_LEFT) return false;
  // Flipped before the callback, so a target that asks isChecked gets the new value.
  setChecked(!m_bChecked);
  playClickedSound();
  if (getOwnerMode()) triggerCallback();
  return true;
}

// The press has done all the work; Button's version would click and fire the callback a second
// time.
bool ToggleButton::onMouseButtonUp(int) { return true; }
