// Stand-ins used until the game's own dialogs define these two.
#include "dialoghooks.h"

#include "core/applog.h"
#include "core/gameapp.h"
#include "dialogs/ingamemenu.h"

__attribute__((weak)) void openOptionsDialog() { logPrintf("P: No options dialog\n"); }

__attribute__((weak)) void openInGameMenu(GameMode* owner) {
  GameApp::getInstance()->pushMode(new InGameMenu(owner, nullptr, 4096));
}
