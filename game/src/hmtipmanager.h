// The game's tip manager: one per profile. Until the game's own tip pop-up
// exists it shows tips as the engine's manager does.
#pragma once

#include "qel2/objectstreamer.h"
#include "screens/tipmanager.h"

class HMTipManager : public TipManager {
 public:
  HMTipManager();
  HMTipManager(const HMTipManager& other);
  ~HMTipManager() override;
};

QEL_DECLARE_STREAMED_CLASS(HMTipManager)
