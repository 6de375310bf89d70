/*
 * Holds the program's single hook table and HUD pointer, both empty until filled from outside.
 */
#include "sceneplayseam.h"

#include "hmcutsceneplayer.h"
#include "hmrealtimecutscene.h"

namespace {

ScenePlayHooks s_hooks;
HUD* s_pHUD = nullptr;

}  // namespace

ScenePlayHooks& getScenePlayHooks() { return s_hooks; }

HUD* getHUD() { return s_pHUD; }

// Only swaps the pointer; the previous HUD is not deleted.
void setHUD(HUD* hud) { s_pHUD = hud; }

void registerCutscenePlayers() {
  ScenePlayHooks& hooks = getScenePlayHooks();
  // A hook set earlier stays, so repeated calls change nothing.
  if (!hooks.createCutscenePlayer)
    hooks.createCutscenePlayer = [](const char* file) -> GameMode* { return new HMCutscenePlayer(file); };
  if (!hooks.createRealtimeCutscene)
    hooks.createRealtimeCutscene = [](ICallbackTarget* owner, const char* file) -> GameMode* {
      // Captures nothing, as the hook is a plain function pointer.
      return new HMRealtimeCutscene(owner, file);
    };
}
