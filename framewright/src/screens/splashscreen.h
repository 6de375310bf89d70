// SplashScreen: the start-up logos. Still images fade in, stay and fade out
// over a black backdrop; logo movies (Theora or Flash) play to their end. A
// click, Enter, Escape or Space skips the logo on screen. When the queue is
// empty the mode ends and the application starts asking before it quits.
#pragma once

#include "core/gamemode.h"
#include "qel2/list.h"
#include "qel2/str.h"

class FlashSprite;
class VideoSprite;

// One queued logo.
struct SSLogoInfo {
  static constexpr unsigned int KIND_IMAGE = 0;
  static constexpr unsigned int KIND_FLASH = 1;
  static constexpr unsigned int KIND_VIDEO = 2;

  Qel::String name;
  unsigned int kind = KIND_IMAGE;
  float fadeInRate = 0.0f;   // alpha units per second
  float holdTime = 0.0f;     // seconds at full alpha
  float fadeOutRate = 0.0f;  // alpha units per second
  Qel::String music;         // "" for none
};

class SplashScreen : public GameMode {
 public:
  // Phases.
  static constexpr int PHASE_FADE_IN = 0;
  static constexpr int PHASE_HOLD = 1;
  static constexpr int PHASE_FADE_OUT = 2;
  static constexpr int PHASE_FLASH = 3;
  static constexpr int PHASE_VIDEO = 4;

  SplashScreen();
  ~SplashScreen() override;
  SplashScreen(const SplashScreen&) = delete;
  SplashScreen& operator=(const SplashScreen&) = delete;

  // A still logo with 0.5 s fades; music may be null.
  void addImage(const char* name, float seconds, const char* music);
  // Fade times below 0.0001 s are raised to 0.0001 s.
  void addImageWithFades(const char* name, float fadeIn, float seconds, float fadeOut, const char* music);
  // A logo movie by its ending (case-sensitive): ".ogv" Theora, ".flv" Flash;
  // any other raises FatalErrorException "Unsupported file extension: %s\n".
  void addLogo(const char* fileName);
  // Takes the logo on screen off; the next frame shows the next one.
  void finishLogo();

  void onBeginMode() override;
  void onBecomeTop() override;
  void onEndMode() override;
  void onUpdate(float dt) override;
  bool onKeyUp(int key, int modifiers) override;
  bool onMouseButtonUp(int button, int x, int y) override;

  // State for the tests.
  int getPhase() const { return m_iPhase; }
  float getAlpha() const { return m_fAlpha; }
  float getHoldTimer() const { return m_fHoldTimer; }
  Qel::SmartPtr<Sprite> getCurrentSprite() const { return m_pCurrentSprite; }
  const SSLogoInfo* getCurrentEntry() const { return m_pCurrentEntry; }
  const Qel::List<SSLogoInfo*>& getQueue() const { return m_lQueue; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getTiles() const { return m_lTiles; }

 private:
  void startEntry();

  Qel::List<SSLogoInfo*> m_lQueue;  // owned
  SSLogoInfo* m_pCurrentEntry = nullptr;
  Qel::SmartPtr<Sprite> m_pCurrentSprite;
  Qel::SmartPtr<FlashSprite> m_pFlashSprite;
  Qel::SmartPtr<VideoSprite> m_pVideoSprite;
  Qel::List<Qel::SmartPtr<Sprite>> m_lTiles;
  int m_iPhase = PHASE_FADE_IN;
  float m_fHoldTimer = 0.0f;
  float m_fAlpha = 0.0f;
};
