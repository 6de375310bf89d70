// HMRealtimeCutscene: the game's dialogue scene, drawn over the running
// game. The painted panel, a name plate on the side the speaker faces, text
// fonts that shrink until the line fits, picture Skip and Next buttons, the
// game's cursor and music, and the cloud effect of the painter's ghost. Only
// the player moves a dialogue line on.
#pragma once

#include "anim/particle.h"
#include "screens/cutscenemode.h"
#include "ui/custombutton.h"
#include "ui/textarea.h"

class HMRealtimeCutscene : public CutsceneMode {
 public:
  // The character that brings the clouds.
  static constexpr const char* AURA_CHARACTER = "painter_ghost_aura";

  HMRealtimeCutscene(ICallbackTarget* owner, const char* scriptName);
  ~HMRealtimeCutscene() override;

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;

  void setupUI() override;
  void placeNameTag(CSCharacter* character) override;
  void calcSpeechEndTime() override;
  float calcSpeechTimerDuration() override;
  Qel::List<Qel::SmartPtr<Sprite>> getTextFadeSprites(bool out) override;
  void speak(const char* spec) override;
  void characterSpeak(const char* spec) override;
  void setSpeakerName(const char* text) override;

  void onUpdate(float dt) override;
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& lTokens,
                   Qel::TokenFileReader* reader) override;

  Qel::SmartPtr<CustomButton> getNextButton() const { return m_pNextButton; }
  Qel::SmartPtr<TextArea> getNameText() const { return m_pNameText; }
  Qel::SmartPtr<ParticleEmitter> getAura() const { return m_pAura; }

 private:
  // The reading time of the text label's text.
  float readingTime();
  // The text label's font: the theme font shrunk until the text fits.
  void fitText(const char* textKey, int width, int height);

  Qel::SmartPtr<CustomButton> m_pNextButton;
  Qel::SmartPtr<TextArea> m_pNameText;
  Qel::SmartPtr<ParticleEmitter> m_pAura;
};
