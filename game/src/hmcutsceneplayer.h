// HMCutscenePlayer: the game's timeline cutscene player. A black backdrop
// (but for one scene that plays over the screen below), one picture Skip
// button in the top right corner, no Next button, and while it is on top the
// menu cursor and the cinematic music.
#pragma once

#include "screens/cutsceneplayer.h"

// Switches a named cursor context on or off; the game's start-up installs
// its cursor manager here. Without one the cutscenes leave the cursor be.
using HMCursorContextHook = void (*)(const char* name, bool on);
void setCutsceneCursorHook(HMCursorContextHook hook);
HMCursorContextHook getCutsceneCursorHook();
// Calls the hook when there is one.
void setCutsceneCursorContext(const char* name, bool on);

class HMCutscenePlayer : public CutscenePlayer {
 public:
  // The scene that gets no backdrop.
  static constexpr const char* SCENE_WITHOUT_BACKDROP = "cs01_03a.mcs";

  explicit HMCutscenePlayer(const char* sceneFile);
  ~HMCutscenePlayer() override;

  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  void setupUI() override;
  void onPauseEvent(bool paused) override;

  // Null for the scene without backdrop.
  Qel::SmartPtr<Sprite> getBackdrop() const { return m_pBackdrop; }

 private:
  Qel::SmartPtr<Sprite> m_pBackdrop;
};
