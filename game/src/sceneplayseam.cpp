#include "sceneplayseam.h"

namespace {

ScenePlayHooks s_hooks;
HUD* s_pHUD = nullptr;

}  // namespace

ScenePlayHooks& getScenePlayHooks() { return s_hooks; }

HUD* getHUD() { return s_pHUD; }

void setHUD(HUD* hud) { s_pHUD = hud; }
