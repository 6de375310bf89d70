// HMCutscenePlayer: the game's timeline cutscene player. A black backdrop
// (but for one scene that plays over the screen below), one picture Skip
// button in the top right corner (the one of the dialogue cutscenes too), no Next button, and while it is on top the
// menu cursor and the cinematic music.
#pragma once

#include "screens/cutsceneplayer.h"
#include "ui/custombutton.h"

// Switches a named cursor context on or off; the game's start-up installs
// its cursor manager here. Without one the cutscenes leave the cursor be.
using HMCursorContextHook = void (*)(const char* name, bool on);
void setCutsceneCursorHook(HMCursorContextHook hook);
HMCursorContextHook getCutsceneCursorHook();
// Calls the hook when there is one.
void setCutsceneCursorContext(const char* name, bool on);

// Both kinds of cutscene have this Skip: the picture button with the id on
// the layer, added to the mode, its visible pixels ending 29 pixels from the
// screen's right edge and starting 5 pixels from its top.
Qel::SmartPtr<CustomButton> addSkipButton(GameMode* mode, int id, int layer);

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
