// The game's tip manager: one per profile. Shows a tip as the game's tip
// pop-up, and only while the current profile has its tips switched on.
#pragma once

#include "qel2/objectstreamer.h"
#include "screens/tipmanager.h"

class HMTipManager : public TipManager {
 public:
  HMTipManager();
  HMTipManager(const HMTipManager& other);
  ~HMTipManager() override;

  // The argument is an HMTipData* or null.
  void showTip(const char* name, void* argument) override;
};

QEL_DECLARE_STREAMED_CLASS(HMTipManager)
