// The message of a program that stops on an error: a title, the message
// wrapped at 600 pixels, and OK, in the theme's dialog frame.
#pragma once

#include "qel2/str.h"
#include "ui/dialogmode.h"

class DlgStopped : public CommonDialog {
 public:
  DlgStopped(const char* title, const char* text);
  ~DlgStopped() override;
  void onBeginMode() override;

 private:
  Qel::String m_sTitle;
  Qel::String m_sText;
};
