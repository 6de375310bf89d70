/*
 * Edits one line of text at a caret that counts UTF-8 characters, not bytes. onKeyDown() moves the
 * caret or removes a character, and onChar() checks a typed one against the limits before
 * inserting it. Both change the text through setText(), which redraws through the virtual
 * updateAppearance(), so the caret must hold its new value before setText() runs.
 */
#include "ui/editbox.h"

#include "core/gamemode.h"
#include "qel2/trace.h"

using Qel::SmartPtr;
using Qel::String;

EditBox::EditBox() : Label(String(""), 0, 0, 0, 0, 1) { init(); }

EditBox::EditBox(int x, int y, int layer, int width, int enabled) : Label(String(""), x, y, layer, width, enabled) {
  init();
}

EditBox::EditBox(int x, int y, int layer, SmartPtr<Image> background, int enabled)
    : Label(String(""), x, y, layer, background, enabled) {
  init();
}

EditBox::~EditBox() {}

void EditBox::init() {
  m_nCaret = 0;
  setTakesFocus(true);
  m_nMaxLength = -1;
  // Id -1 keeps report() silent until a callback id is set.
  setCallback(nullptr, -1, 0);
}

void EditBox::setCaret(int position) {
  const int count = getText().charCount();
  m_nCaret = position < 0 ? 0 : (position > count ? count : position);
  updateAppearance();
}

void EditBox::setText(const char* text) {
  // This call already redraws, but updateAppearance() clamps the caret only while the box is
  // focused; the clamp below covers an unfocused one.
  Label::setText(text);
  const int count = getText().charCount();
  if (m_nCaret > count) m_nCaret = count;
}

void EditBox::onAddedToMode() {
  if (GameMode* mode = getOwnerMode()) setCallbackTarget(mode);
}

void EditBox::onFocusGained() { setCaret(getText().length()); }

void EditBox::onFocusLost() { updateAppearance(); }

int EditBox::getTextWidth() {
  int width = Label::getTextWidth();
  // Label sizes its image from this width, so a change of focus needs a redraw.
  if (isFocused()) width += getFont()->getTextWidth("__");
  return width;
}

void EditBox::report() {
  if (getCallbackId() != -1) triggerCallback();
}

void EditBox::removeChar(int position) {
  String text = getText();
  setText((text.leftChars(position) + text.midChars(position + 1)).getChars());
}

bool EditBox::onKeyDown(int key, int modifiers) {
  QTRACE();
  const bool plain = (modifiers & ~LOCK_BITS) == 0;
  const int count = getText().charCount();
  switch (key) {
    case KEY_BACKSPACE:
      if (m_nCaret > 0) {
        // Moved first, because setText() clamps the caret: in "abc" at 3 it goes to 2, and
        // removing character 2 leaves "ab" with the caret at its end. Moving it afterwards would
        // end at 1.
        --m_nCaret;
        removeChar(m_nCaret);
      }
      // Reported even when nothing was removed, as with Backspace at caret 0.
      report();
      return true;
    case KEY_DELETE:
      if (m_nCaret < count) removeChar(m_nCaret);
      report();
      return true;
    default:
      break;
  }
  if (!plain) return false;
  switch (key) {
    case KEY_LEFT:
      if (m_nCaret > 0) --m_nCaret;
      break;
    case KEY_RIGHT:
      if (m_nCaret < count) ++m_nCaret;
      break;
    case KEY_HOME:
      m_nCaret = 0;
      break;
    case KEY_END:
      m_nCaret = count;
      break;
    case KEY_RETURN:
    case KEY_ESCAPE:
    case KEY_TAB:
      // The mode's own handler, not the focus control again.
      if (GameMode* mode = getOwnerMode()) static_cast<IInputHandler*>(mode)->onKeyDown(key, modifiers);
      return true;
    default:
      return false;
  }
  updateAppearance();
  return true;
}

bool EditBox::onChar(int character) {
  QTRACE();
  if (character == 0) return false;
  const String text = getText();
  // A full box consumes the character by returning true, while the character filters below return
  // false.
  if (m_nMaxLength != -1 && text.charCount() >= m_nMaxLength) return true;
  const String typed = String::fromCodepoint(static_cast<unsigned>(character));
  if (m_sAllowedChars.length() > 0 && m_sAllowedChars.find(typed.getChars()) < 0) return false;
  if (m_sForbiddenChars.length() > 0 && m_sForbiddenChars.find(typed.getChars()) >= 0) return false;
  String edited = text.leftChars(m_nCaret);
  edited += typed;
  edited += text.midChars(m_nCaret);
  const int limit = getFixedTextWidth();
  if (limit >= 1 && getFont()->getTextWidth(edited.getChars()) > limit) return true;
  ++m_nCaret;
  setText(edited.getChars());
  report();
  return true;
}

void EditBox::updateAppearance() {
  QTRACE();
  Label::updateAppearance();
  SmartPtr<Image> image = getImage();
  if (!isFocused() || isNULL(image)) return;
  const int o = getTextOffsetY();
  const int count = getText().charCount();
  if (m_nCaret > count) m_nCaret = count;
  // Measured in the displayed text, so that the caret also lines up with masked characters.
  const int x = o + getFont()->getTextWidth(getDisplayText().leftChars(m_nCaret).getChars());
  getFont()->draw(image, x, o, "_");
  setImage(image);
}
