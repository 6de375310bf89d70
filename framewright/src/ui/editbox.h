// EditBox: the one-line text input. A label that takes the keyboard focus,
// edits its text at a caret counted in UTF-8 characters, refuses what
// breaks its limits (maximum length, allowed and forbidden characters, the
// fixed pixel width), shows the caret as "_" while focused and reports every
// edit through its callback.
#pragma once

#include "graphics/image.h"
#include "qel2/str.h"
#include "ui/label.h"

class EditBox : public Label {
 public:
  // Key codes of the platform.
  static constexpr int KEY_TAB = 9;
  static constexpr int KEY_BACKSPACE = 8;
  static constexpr int KEY_RETURN = 13;
  static constexpr int KEY_ESCAPE = 27;
  static constexpr int KEY_DELETE = 127;
  static constexpr int KEY_RIGHT = 275;
  static constexpr int KEY_LEFT = 276;
  static constexpr int KEY_HOME = 278;
  static constexpr int KEY_END = 279;
  // Num lock, caps lock, the mode key and a reserved bit: not modifiers here.
  static constexpr int LOCK_BITS = 0xF000;

  EditBox();
  EditBox(int x, int y, int layer, int width, int enabled);
  EditBox(int x, int y, int layer, Qel::SmartPtr<Image> background, int enabled);
  ~EditBox() override;

  void onFocusGained() override;
  void onFocusLost() override;
  bool onKeyDown(int key, int modifiers) override;
  bool onChar(int character) override;
  // The mode becomes the callback target.
  void onAddedToMode() override;
  void updateAppearance() override;
  // Pulls the caret back to the new end when needed.
  void setText(const char* text) override;
  // Focused, wider by "__" to leave room for the caret.
  int getTextWidth() override;

  // Limits for characters typed afterwards; -1 is no maximum.
  void setMaxLength(int length) { m_nMaxLength = length; }
  int getMaxLength() const { return m_nMaxLength; }
  void setAllowedChars(const char* chars) { m_sAllowedChars = chars; }
  void setForbiddenChars(const char* chars) { m_sForbiddenChars = chars; }
  // Clamped to the text's character count.
  void setCaret(int position);
  int getCaret() const { return m_nCaret; }

 private:
  void init();
  // Removes the character at the position.
  void removeChar(int position);
  void report();

  int m_nCaret = 0;
  int m_nMaxLength = -1;
  Qel::String m_sAllowedChars;
  Qel::String m_sForbiddenChars;
};
