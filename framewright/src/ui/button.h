// Button: the push button of the user interface, a control showing a theme
// picture per state (normal, pushed, highlight, disabled), playing the
// theme's hover and click sounds and firing its callback when clicked.
// ToggleButton flips between checked and unchecked on each press.
#pragma once

#include "qel2/str.h"
#include "ui/control.h"

class Image;

class Button : public Control {
 public:
  // Flags.
  static constexpr int FLAG_NO_HIGHLIGHT_SOUND = 0x100;

  Button(const char* text, int id, int x, int y, int layer, int width);
  Button(const char* text, int id);
  ~Button() override;

  void setText(const char* text);
  const Qel::String& getText() const { return m_sText; }
  // Stored lower-cased; "" is the default style.
  void setStyle(const char* name);
  const Qel::String& getStyle() const { return m_sStyleName; }
  void setState(int state);
  int getState() const { return m_iState; }
  void setFlags(int flags) { m_iFlags = flags; }
  int getFlags() const { return m_iFlags; }
  // The wanted width, -1 for one taken from the text.
  int getButtonWidth() const { return m_iWidth; }

  // Stores the width (the height is not used) and redraws.
  void setSizeInts(int w, int h) override;
  // Becoming visible inside a mode re-sends the mouse position; hiding
  // counts as the pointer leaving.
  void setVisible(bool visible) override;
  void onMouseEnter() override;
  void onMouseLeave() override;
  bool onMouseButtonDown(int button) override;
  // A left release over the button clicks it.
  bool onMouseButtonUp(int button) override;
  // A button without callback target reports to its mode.
  void onAddedToMode() override;
  // Forgets its mode as callback target.
  void detach() override;
  // A disabled button leaves its mode's control list.
  void setEnabled(bool enabled) override;
  void updateAppearance() override;
  // The picture of the current state, null without a theme.
  virtual Qel::SmartPtr<Image> getStateImage();

 protected:
  void playHighlightedSound();
  void playClickedSound();

 private:
  Qel::String m_sText;
  int m_iState = 0;
  int m_iWidth;
  Qel::String m_sStyleName;
  int m_iFlags = 0;
};

class ToggleButton : public Button {
 public:
  ToggleButton(const char* text, int id);
  ~ToggleButton() override;

  bool isChecked() const { return m_bChecked; }
  virtual void setChecked(bool checked);

  void onMouseEnter() override;
  void onMouseLeave() override;
  // Acts on the press: flips, plays the click and fires the callback.
  bool onMouseButtonDown(int button) override;
  bool onMouseButtonUp(int button) override;

 private:
  bool m_bChecked = false;
};
