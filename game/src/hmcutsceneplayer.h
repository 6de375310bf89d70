// HMCutscenePlayer: the game's timeline cutscene player. A black backdrop
// (but for one scene that plays over the screen below), one picture Skip
// button in the top right corner (where the dialogue cutscenes have theirs),
// no Next button, a plate behind each caption only while the caption shows,
// and while it is on top the menu cursor and the cinematic music.
#pragma once

#include <vector>

#include "screens/cutsceneplayer.h"
#include "ui/textarea.h"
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

  // The image laid behind every caption.
  static constexpr const char* CAPTION_PLATE = "cs_caption_plate";

  void onBeginMode() override;
  void onUpdate(float dt) override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  void setupUI() override;
  void onPauseEvent(bool paused) override;

  // Null for the scene without backdrop.
  Qel::SmartPtr<Sprite> getBackdrop() const { return m_pBackdrop; }

 private:
  // Each caption's plate follows its caption's look.
  void placeCaptionPlates();

  struct CaptionPlate {
    Qel::SmartPtr<TextArea> caption;
    Qel::SmartPtr<Sprite> plate;
  };
  Qel::SmartPtr<Sprite> m_pBackdrop;
  std::vector<CaptionPlate> m_captionPlates;
};
