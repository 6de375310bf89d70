// Control: the base of every interactive widget. A sprite that can be
// enabled or disabled, can take the focus of its mode on a press, reports
// through its callback trigger and rebuilds its picture when asked (for
// instance after a theme change).
#pragma once

#include "core/callbacktrigger.h"
#include "graphics/sprite.h"

class Control : public Sprite, public CallbackTrigger {
 public:
  Control(int x, int y, int layer, bool enabled);
  ~Control() override;

  // A left or right press focuses an enabled control that takes the focus.
  bool onMouseButtonDown(int button) override;

  // Calls updateAppearance.
  virtual void refreshAppearance();
  // Disabling the focus control clears its mode's focus.
  virtual void setEnabled(bool enabled);
  virtual bool isEnabled();
  // Subclasses rebuild their picture here.
  virtual void updateAppearance();

  void setFocus();
  // Clears the focus of the control's mode, whichever control holds it.
  void releaseFocus();
  bool isFocused();
  bool takesFocus() const { return m_bTakeFocus; }
  // false also releases the focus.
  void setTakesFocus(bool take);

 private:
  bool m_bEnabled;
  bool m_bTakeFocus = false;
};
