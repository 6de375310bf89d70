#include "hmtipmanager.h"

#include "core/gameapp.h"
#include "hmprofile.h"
#include "hmtipmode.h"
#include "platform/soundsample.h"
#include "progress.h"
#include "qel2/trace.h"

HMTipManager::HMTipManager() {}

HMTipManager::HMTipManager(const HMTipManager& other) : TipManager() { m_lShownTips = other.m_lShownTips; }

HMTipManager::~HMTipManager() {}

void HMTipManager::showTip(const char* name, void* argument) {
  QTRACE();
  // The tip is used up: on disk at the end of this frame, so that a kill
  // meanwhile does not show it again.
  noteProgress();
  HMProfile* profile = getCurrentProfile();
  if (!profile || !profile->areTipsEnabled()) return;
  GameApp* app = GameApp::getInstance();
  const char* text = app->hasString(name) ? app->getString(name) : name;
  playSampleByName("pop_up_open", false, -1);
  app->pushMode(new HMTipMode(text, static_cast<HMTipData*>(argument)));
}

QEL_DEFINE_STREAMED_CLASS(HMTipManager)
