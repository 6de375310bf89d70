// The game's name entry for a new profile.
#pragma once

#include <cstdint>

#include "dialogs/selectprofile.h"

class HMCreateProfileDialog : public CreateProfileDialog {
 public:
  HMCreateProfileDialog(ProfileManager* manager, SelectProfileDialog* chooser);
  ~HMCreateProfileDialog() override;

  // OK also checks that the profile exists and saves the profiles.
  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onBecomeTop() override;
};
