// Mode transitions: a mode pushed on top of the stack that covers the
// screen step by step, hands over to its target at the midpoint and pushes a
// follow-up that uncovers the screen again. TrnFadeToBlack fades a black
// full-screen sprite in and out.
#pragma once

#include "core/gamemode.h"
#include "qel2/refcount.h"
#include "graphics/sprite.h"

class ModeTransition : public GameMode {
 public:
  // A step never advances the transition by more than this (1/30 s).
  static constexpr float MAX_STEP = 1.0f / 30.0f;

  // Adds the see-through flag.
  ModeTransition();
  ~ModeTransition() override;

  // direction true covers (the first half), false uncovers (the follow-up).
  // With a target, endTarget ends it at the midpoint, else it is pushed.
  // A target to push is owned until then (deleted with a transition that
  // never got there).
  virtual void setup(bool direction, GameMode* target, bool endTarget);
  virtual ModeTransition* createFollowUp() = 0;
  // Advances by dt; false when the transition is complete.
  virtual bool step(float dt) = 0;

  void onUpdate(float dt) override;

  bool getDirection() const { return m_bDirection; }
  GameMode* getTarget() const { return m_pTarget; }
  bool isEndTarget() const { return m_bEndTarget; }

 private:
  void finishTransition();

  GameMode* m_pTarget = nullptr;  // owned only while a push is pending
  bool m_bEndTarget = false;
  bool m_bHandedOver = false;
  bool m_bDirection = true;
};

class TrnFadeToBlack : public ModeTransition {
 public:
  // Alpha units per second.
  explicit TrnFadeToBlack(float speed);
  ~TrnFadeToBlack() override;

  void onBeginMode() override;
  ModeTransition* createFollowUp() override;
  bool step(float dt) override;

  Qel::SmartPtr<Sprite> getSprite() const { return m_pSprite; }
  float getAlpha() const { return m_fAlpha; }
  float getSpeed() const { return m_fSpeed; }

 private:
  Qel::SmartPtr<Sprite> m_pSprite;
  float m_fAlpha = 0.0f;
  float m_fSpeed;
};
