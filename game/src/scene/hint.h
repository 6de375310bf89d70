// Hint: the moon meter at the left end of the HUD bar. After each hint the
// fill rises behind the moon for the next recharge time of the list (the
// last entry repeats); a full moon can be clicked for a hint, which a swarm
// of bees shows by flying to the target and circling it.
#pragma once

#include <cstdint>

#include "anim/animsprite.h"
#include "anim/motioncontrollers.h"
#include "anim/particle.h"
#include "core/listeners.h"
#include "core/timer.h"
#include "graphics/sprite.h"
#include "qel2/list.h"
#include "ui/custombutton.h"

// A linear path that runs at 0.66 of the time step while the current
// profile plays in expert mode.
class SCSpecialLinearPath : public SCLinearPath {
 public:
  SCSpecialLinearPath(const Point& start, const Point& end, float value, int eType);
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
};

class Hint : public ICallbackTarget, public IUpdateTarget {
 public:
  // Callback ids.
  static constexpr int CB_RECHARGED = 0;
  static constexpr int CB_GLOW_DONE = 1;

  Hint();
  ~Hint() override;

  void onCallback(int id, intptr_t value) override;
  void onUpdate(float dt) override;

  void setEmptySprite(Qel::SmartPtr<Sprite> sprite) { m_pEmptySprite = sprite; }
  void setFillSprite(Qel::SmartPtr<AnimSprite> sprite) { m_pFillSprite = sprite; }
  void setCoverSprite(Qel::SmartPtr<Sprite> sprite) { m_pCoverSprite = sprite; }
  void setGlowSprite(Qel::SmartPtr<Sprite> sprite) { m_pGlowSprite = sprite; }
  void setFullSprite(Qel::SmartPtr<Sprite> sprite) { m_pFullSprite = sprite; }
  void setButton(Qel::SmartPtr<CustomButton> button) { m_pButton = button; }
  // The emitter's scale ranges as loaded are the bees' own size.
  void setEmitter(Qel::SmartPtr<ParticleEmitter> emitter);

  // Starts the recharge run of the current usage count.
  void setup();
  void used();
  void setCharged(bool charged);
  bool isCharged() const { return m_bCharged; }
  // Switched off: the moon greyed at the fill it shows, the button greyed
  // and the hover text saying no hints are given.
  bool isGreyed() const { return !m_bEnabled; }
  // The hover text of the moon and its button: set while switched off,
  // empty (none shown) while on. Tooltips go with their mode: the HUD says
  // it again at each attach.
  void sayWhetherHintsAreUsed();
  static Color greyTint() { return Color(120, 120, 135, 255); }
  // Shown filling up: switched on, not full, its run under way.
  bool isFilling();
  bool containsPoint(const Point& p);
  Qel::SmartPtr<AnimSprite> getFillSprite() const { return m_pFillSprite; }
  Qel::SmartPtr<Sprite> getEmptySprite() const { return m_pEmptySprite; }
  Qel::SmartPtr<Sprite> getFullSprite() const { return m_pFullSprite; }
  Qel::SmartPtr<CustomButton> getButton() const { return m_pButton; }
  Qel::SmartPtr<ParticleEmitter> getEmitter() const { return m_pEmitter; }
  Qel::SmartPtr<Timer> getEmissionTimer() const { return m_pEmissionTimer; }

  void setTimes(const Qel::List<int>& seconds) { m_lTimes = seconds; }
  const Qel::List<int>& getTimes() const { return m_lTimes; }
  // 100 % is a full meter with no recharge run.
  void setHintState(int usages, float percentage);
  float getPercentage();
  int getUsages() const { return m_nUsages; }
  bool isEnabled() const { return m_bEnabled; }
  void setEnabled(bool enabled);
  // A running recharge completes now.
  void reset();
  // The bees fly from the moon to the centre and circle it twice, drawn
  // at the given times their own size.
  void showHintAt(const Point& centre, float radius, float scale = 1.0f);

 private:
  // The recharge run on the fill, null when none runs.
  SCQueue* rechargeRun();
  // Seconds of recharge for the current usage count.
  int rechargeTime() const;
  // How full the moon shows, 0 to 100.
  float shownPercentage();
  // The look of a switched-off meter at that fill, with no run.
  void showOff(float percentage);

  Qel::SmartPtr<Sprite> m_pEmptySprite;
  Qel::SmartPtr<AnimSprite> m_pFillSprite;
  Qel::SmartPtr<Sprite> m_pCoverSprite;
  Qel::SmartPtr<Sprite> m_pGlowSprite;
  Qel::SmartPtr<Sprite> m_pFullSprite;
  Qel::SmartPtr<CustomButton> m_pButton;
  int m_nUsages;
  Qel::List<int> m_lTimes;
  bool m_bEnabled;
  bool m_bCharged;
  Qel::SmartPtr<ParticleEmitter> m_pEmitter;
  float m_fStartScale[2] = {1.0f, 1.0f};
  float m_fEndScale[2] = {1.0f, 1.0f};
  Qel::SmartPtr<Timer> m_pEmissionTimer;
};
