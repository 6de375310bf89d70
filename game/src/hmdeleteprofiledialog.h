// The game's question before a profile is deleted.
#pragma once

#include "dialogs/selectprofile.h"

class HMDeleteProfileDialog : public DeleteProfileDialog {
 public:
  HMDeleteProfileDialog(SelectProfileDialog* chooser, const char* name);
  ~HMDeleteProfileDialog() override;

  void onBeginMode() override;
};
