// HMGameOptionsDialog: the game's options screen drawn from its own
// pictures: screen mode, difficulty, custom cursor, sound and music volume.
// The radios follow the real state every frame; the profiles are saved when
// the screen closes.
#pragma once

#include <cstdint>

#include "core/gamemode.h"
#include "platform/soundsample.h"
#include "ui/radiobutton.h"
#include "ui/slider.h"

class HMGameOptionsDialog : public GameMode {
 public:
  // Control ids.
  static constexpr int ID_OK = 1;
  static constexpr int ID_FULLSCREEN = 3;
  static constexpr int ID_WINDOW = 4;
  static constexpr int ID_CASUAL = 7;
  static constexpr int ID_EXPERT = 8;
  static constexpr int ID_SOUND = 9;
  static constexpr int ID_MUSIC = 10;
  static constexpr int ID_CURSOR_ON = 11;
  static constexpr int ID_CURSOR_OFF = 12;

  HMGameOptionsDialog();
  ~HMGameOptionsDialog() override;

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onEndMode() override;
  void onUpdate(float dt) override;
  // Restarts a playing click so the newest volume is heard; always handled.
  bool onMouseButtonUp(int button, int x, int y) override;

  // The screen-mode and difficulty radios from the application and profile.
  void refresh();

  RadioGroup& getScreenModeGroup() { return m_screenMode; }
  RadioGroup& getDifficultyGroup() { return m_difficulty; }
  RadioGroup& getCursorGroup() { return m_cursor; }
  Qel::SmartPtr<HSlider> getMusicSlider() const { return m_pMusicSlider; }
  Qel::SmartPtr<HSlider> getSoundSlider() const { return m_pSoundSlider; }
  Qel::SmartPtr<SoundSample> getClickSample() const { return m_pClick; }

 private:
  void addRadio(RadioGroup& group, int id, int x, int y, bool on);
  Qel::SmartPtr<HSlider> addSlider(int id, int value, int x, int y);

  RadioGroup m_screenMode;
  RadioGroup m_difficulty;
  RadioGroup m_cursor;
  Qel::SmartPtr<HSlider> m_pMusicSlider;
  Qel::SmartPtr<HSlider> m_pSoundSlider;
  Qel::SmartPtr<SoundSample> m_pClick;
  bool m_bSoundDrag = false;
};
