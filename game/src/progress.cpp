/*
 * Gathers any number of noteProgress() calls into one flag, which saveNotedProgress() turns into
 * at most one write, after the modes in play have stored their state.
 */
#include "progress.h"

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "hmprofile.h"
#include "qel2/trace.h"

namespace {
bool s_noted = false;
int s_saves = 0;
}  // namespace

void noteProgress() { s_noted = true; }

bool isProgressNoted() { return s_noted; }

int getProgressSaveCount() { return s_saves; }

bool saveNotedProgress() {
  QTRACE();
  if (!s_noted) return false;
  s_noted = false;
  HMProfile* profile = getCurrentProfile();
  HMProfileManager* store = getProfileStore();
  GameApp* app = GameApp::getInstance();
  if (!profile || !store || !app) return false;
  // Outside a case (a tip used in the options over the title) only the
  // profiles are written.
  bool topmost = true;
  for (int i = 0; profile->getCurrentCase() && i < app->getModeCount(); ++i) {
    GameMode* mode = app->getMode(i);
    auto* holder = dynamic_cast<IProgressHolder*>(mode);
    // A skipped mode does not use up topmost, so the shared state comes from the first holder that
    // is really on the stack.
    if (!holder || mode->getState() != GameMode::STATE_ON_STACK) continue;
    holder->storeProgress(topmost);
    topmost = false;
  }
  if (!store->saveProfiles(false)) return false;
  ++s_saves;
  return true;
}
