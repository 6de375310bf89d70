// Sprite controllers that tie a sprite to other moving parts: a particle
// emitter riding on the sprite, a prepared particle released into a mode, an
// animated sprite played with the sounds of its frames; and the grow-and-
// bounce effect for a whole group of sprites.
#pragma once

#include "anim/particle.h"
#include "anim/spritecontroller.h"
#include "core/point.h"
#include "qel2/list.h"

class GameMode;

// Keeps an emitter on the sprite's position (anchor 0) or on the centre of
// its screen bounds (anchor 100), on the layer above the given one. With a
// duration above 0 the live particles go to the mode when it runs out;
// otherwise it runs until removed and its particles go with it.
class SCAttachEmitter : public SpriteController {
 public:
  SCAttachEmitter(const char* emitterFile, float duration, GameMode* mode, int layer, int anchor);
  SCAttachEmitter(Qel::SmartPtr<ParticleEmitter> emitter, float duration, GameMode* mode, int layer, int anchor);
  ~SCAttachEmitter() override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  // Null once the particles were handed over.
  Qel::SmartPtr<ParticleEmitter> getEmitter() const { return m_pEmitter; }

 private:
  void init(float duration, int layer);

  Qel::SmartPtr<ParticleEmitter> m_pEmitter;
  GameMode* m_pMode;
  bool m_bTimed = false;
  int m_iAnchor;
};

// Shows the particle's sprite and hands the particle to the mode at once.
class SCAttachParticle : public SpriteController {
 public:
  SCAttachParticle(Qel::SmartPtr<Particle> particle, GameMode* mode);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Qel::SmartPtr<Particle> m_pParticle;
  GameMode* m_pMode;
};

// Advances an animated sprite and plays the "sound" of every frame it
// passes; done when the playback has stopped.
class SCPlayAnimation : public SpriteController {
 public:
  SCPlayAnimation(bool removeWhenDone, bool restart);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  virtual void setSpeed(float speed) { m_fSpeed = speed; }
  virtual float getSpeed() { return m_fSpeed; }

 private:
  bool m_bRemoveWhenDone;
  bool m_bRestart;
  float m_fSpeed = 1.0f;
};

// Each sprite with an image gets a copy of it anchored at the pivot and an
// SCGrowBounce.
void growBounceSprites(Qel::List<Qel::SmartPtr<Sprite>>& sprites, const Point& pivot, float startScale,
                       float peakScale, float endScale, float duration);
// Each unscaled, visible sprite of a mode with an image grows and bounces to
// its normal size while fading in from fadeFrom, then gets its image,
// position and opacity back.
void growBounceSpritesWithFade(Qel::List<Qel::SmartPtr<Sprite>>& sprites, const Point& pivot, float startScale,
                               float peakScale, float fadeFrom, float alphaFactor, float duration);
void growBounceContainerSprites(GameMode* mode, const Point& pivot, float startScale, float peakScale,
                                float endScale, float duration);
void growBounceContainerSpritesWithFade(GameMode* mode, const Point& pivot, float startScale, float peakScale,
                                        float fadeFrom, float alphaFactor, float duration);
