// Particles and their emitters. A Particle shows a sprite (a still image or
// a playing animation) in a mode, or carries an emitter of its own; it waits
// out a start delay, ages, moves (speed and acceleration, a polar rule around
// its origin, or a path of Bezier curves) and changes scale, opacity, tint and
// rotation until it dies. A ParticleEmitter makes particles from settings read
// from an ".emitter" file (cached per name for the run) or set in code, and
// drives them every frame as one of its mode's update targets.
#pragma once

#include <cstdint>

#include "anim/animation.h"
#include "anim/animsprite.h"
#include "core/listeners.h"
#include "core/point.h"
#include "core/spriteholder.h"
#include "core/timer.h"
#include "graphics/beziercurve.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/random.h"
#include "qel2/refcount.h"
#include "qel2/tokenfilereader.h"
#include "qel2/str.h"

class ParticleEmitter;

class Particle : public Qel::RefCountedObject {
 public:
  // An AnimSprite playing the animation's "default" sequence, added to mode.
  Particle(ISpriteHolder* mode, int x, int y, Qel::SmartPtr<Animation> animation, int layer);
  // A plain sprite of the image, added to mode.
  Particle(ISpriteHolder* mode, int x, int y, Qel::SmartPtr<Image> image, int layer);
  // No sprite: the particle owns the emitter and moves it to (x, y).
  Particle(ISpriteHolder* mode, int x, int y, ParticleEmitter* own);
  ~Particle() override;
  Particle(const Particle&) = delete;
  Particle& operator=(const Particle&) = delete;

  virtual void update(float dt);

  void setLifetime(float lifetime) { m_fLifetime = lifetime; }
  void setMaxAlpha(float alpha) { m_fMaxAlpha = alpha; }
  void setFade(float fadeInEnd, float fadeOutStart);
  void setScaleRange(float start, float end);
  void setAngleRange(float start, float end);
  void setRotateWithDirection(bool on, float offset);
  void setSpeed(float vx, float vy);
  void setPolarSpeed(float radial, float tangential, float jitter, float radius);
  void setAcceleration(float ax, float ay);
  void setDelay(float delay) { m_fDelay = delay; }
  void setPalette(Qel::SmartPtr<Image> palette) { m_pPalette = palette; }
  void setRemoveSpriteOnDestroy(bool on) { m_bRemoveSpriteOnDestroy = on; }
  void setDieWithAnimation(bool on) { m_bDieWithAnimation = on; }
  // On the sprite and on the own emitter.
  void setBlendingMode(int mode);

  // The particle keeps its place on screen through these.
  void attachToEmitter(ParticleEmitter* emitter);
  void setRelative(bool relative);
  // Absolute, unowned: what an emitter does to the particles it lets go.
  void detachFromEmitter();
  bool makeAbsolute();
  bool makeRelative();

  // The particle owns the curve.
  void addBezierCurve(BezierCurve* curve, float duration);

  Qel::SmartPtr<Sprite> getSprite() const { return m_pSprite; }
  Qel::SmartPtr<AnimSprite> getAnimSprite() const { return m_pAnimSprite; }
  bool isDead() const { return m_bDead; }
  ParticleEmitter* getSubEmitter() const { return m_pOwnEmitter.get(); }
  ParticleEmitter* getOwnerEmitter() const { return m_pOwnerEmitter; }
  bool isRelative() const { return m_bRelative; }
  Point getPosition() const { return Point(m_fX, m_fY); }
  Point getSpeed() const { return Point(m_fSpeedX, m_fSpeedY); }
  Point getAcceleration() const { return Point(m_fAccelX, m_fAccelY); }
  float getLifetime() const { return m_fLifetime; }
  float getAge() const { return m_fAge; }
  float getDelay() const { return m_fDelay; }
  float getMaxAlpha() const { return m_fMaxAlpha; }
  bool isFading() const { return m_bFading; }
  float getFadeInEnd() const { return m_fFadeInEnd; }
  float getFadeOutStart() const { return m_fFadeOutStart; }
  bool isScaling() const { return m_bScaling; }
  float getStartScale() const { return m_fStartScale; }
  float getEndScale() const { return m_fEndScale; }
  float getStartAngle() const { return m_fStartAngle; }
  float getEndAngle() const { return m_fEndAngle; }
  bool getRotateWithDirection() const { return m_bRotateWithDirection; }
  float getRotationOffset() const { return m_fRotationOffset; }
  Qel::SmartPtr<Image> getPalette() const { return m_pPalette; }
  Point getOrigin() const { return m_origin; }
  int getCurveCount() const { return m_lCurves.size(); }
  BezierCurve* getCurve(int index) const { return m_lCurves.get(index); }
  void getPolarSpeed(float& radial, float& tangential, float& jitter, float& radius) const;

 private:
  void init(ISpriteHolder* mode, int x, int y);
  void placeSprite();
  void applyAppearance(const Point& previous);

  bool m_bScaling = false;
  float m_fStartScale = 1.0f;
  float m_fEndScale = 1.0f;
  float m_fStartAngle = 0.0f;
  float m_fEndAngle = 0.0f;
  bool m_bRotateWithDirection = false;
  float m_fRotationOffset = 0.0f;
  bool m_bDieWithAnimation = true;
  float m_fLifetime = 86400.0f;
  float m_fAge = 0.0f;
  float m_fMaxAlpha = 1.0f;
  bool m_bFading = false;
  float m_fFadeInEnd = 0.0f;
  float m_fFadeOutStart = 86400.0f;
  Qel::SmartPtr<Image> m_pPalette;
  ParticleEmitter* m_pOwnerEmitter = nullptr;
  bool m_bRelative = false;
  // Once let go by its emitter the polar rule goes on around the origin.
  bool m_bDetached = false;
  Point m_origin;
  float m_fDelay = -1.0f;
  Qel::SmartPtr<Sprite> m_pSprite;
  Qel::SmartPtr<AnimSprite> m_pAnimSprite;
  Qel::SmartPtr<ParticleEmitter> m_pOwnEmitter;
  bool m_bRemoveSpriteOnDestroy = true;
  ISpriteHolder* m_pMode = nullptr;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fSpeedX = 0.0f;
  float m_fSpeedY = 0.0f;
  float m_fPolarRadial = 0.0f;
  float m_fPolarTangential = 0.0f;
  float m_fPolarJitter = 0.0f;
  float m_fPolarRadius = 0.0f;
  Qel::List<BezierCurve*> m_lCurves;
  Qel::List<float> m_lDurations;
  float m_fSegmentTime = 0.0f;
  int m_iSegment = 0;
  float m_fAccelX = 0.0f;
  float m_fAccelY = 0.0f;
  float m_fMaxSpeedX = 100000.0f;
  float m_fMaxSpeedY = 100000.0f;
  bool m_bDead = false;
};

// What each emission of an emitter creates.
struct ParticleType {
  static constexpr int IMAGE = 0;
  static constexpr int ANIMATION = 1;
  static constexpr int EMITTER = 2;

  int kind = IMAGE;
  int layerOffset = 0;
  Qel::SmartPtr<Animation> animation;
  bool randomFrame = false;
  Qel::SmartPtr<Image> image;
  Qel::String emitterFile;
};

// One segment of a particle path, in the mode's coordinates.
struct BezierSegmentInfo {
  static constexpr int ADJUST_NONE = 0;
  static constexpr int ADJUST_FIRST_POINT = 1;
  static constexpr int ADJUST_ROTATIONAL = 2;

  Point p1, p2, p3, p4;
  float duration = 0.0f;
  float adjustValue = 0.0f;  // radius of the random displacement of p4
  int adjustMode = ADJUST_NONE;
};

class ParticleEmitter : public IUpdateTarget {
 public:
  static constexpr int EMIT_CONTINUOUS = 0;
  static constexpr int EMIT_TIMED = 1;
  static constexpr int TYPE_RADIAL = 0;
  static constexpr int TYPE_RECT = 1;
  static constexpr int KIND_NONE = 0;
  static constexpr int KIND_RANGES = 1;
  static constexpr int KIND_LIFETIMEFIXED = 2;
  static constexpr int SPEED_NONE = 0;
  static constexpr int SPEED_RADIAL = 1;
  static constexpr int SPEED_ABSOLUTE = 2;
  static constexpr int SPEED_POLAR = 3;
  static constexpr int SPEED_BEZIER = 4;

  // owner may be null only for an emitter that never emits.
  explicit ParticleEmitter(ISpriteHolder* owner);
  ~ParticleEmitter() override;
  ParticleEmitter(const ParticleEmitter&) = delete;
  ParticleEmitter& operator=(const ParticleEmitter&) = delete;

  void onUpdate(float dt) override;
  virtual bool isVisible() const { return m_bVisible; }
  virtual void setVisible(bool visible);

  // Settings from the named file through the cache; every setting is
  // replaced, position and layer included.
  void loadEmitter(const char* name);
  // Applies one tokenised line of an emitter file.
  void applyCommand(const Qel::TokenLine& tokens);
  void copySettingsFrom(ParticleEmitter* source);

  // count -1: the maximum particle count; not limited by the maximum.
  void emit(int count);
  // Every live particle made absolute and let go; the emitter keeps none.
  Qel::List<Qel::SmartPtr<Particle>> detachParticles();
  // The frame step of a mode's free particles.
  static void updateParticleList(Qel::List<Qel::SmartPtr<Particle>>& particles, float dt);
  // Deletes the cached settings of every file read so far.
  static void clearCache();
  static bool isCached(const char* name);
  // The generator of every emitter and particle draw; tests seed it.
  static Qel::Random& getRandom();

  ISpriteHolder* getOwner() const { return m_pOwner; }
  Qel::List<Qel::SmartPtr<Particle>>& getParticles() { return m_lParticles; }
  int getParticleCount() const { return m_lParticles.size(); }

  void setPosition(const Point& p);
  void setPositionXY(int x, int y);
  void getPosition(int& x, int& y) const;
  Point getPosition() const;
  void setLayer(int layer) { m_iLayer = layer; }
  int getLayer() const { return m_iLayer; }

  void addImageType(Qel::SmartPtr<Image> image, int layerOffset);
  void addAnimationType(Qel::SmartPtr<Animation> animation, bool randomFrame, int layerOffset);
  void addEmitterType(const char* emitterFile, int layerOffset);
  int getTypeCount() const { return m_lTypes.size(); }
  const ParticleType* getType(int index) const { return m_lTypes.get(index); }

  void addBezierSegment(Point p1, Point p2, Point p3, Point p4, float duration, int adjustMode, float adjustValue);
  void clearBezierSegments();
  int getBezierSegmentCount() const { return m_lSegments.size(); }
  const BezierSegmentInfo* getBezierSegment(int index) const { return m_lSegments.get(index); }
  static int parseAdjustMode(const Qel::String& word);

  void setEmissionRate(float rate);
  float getEmissionRate() const { return m_fEmissionRate; }
  void setEmissionDelay(float min, float max);
  // Whether the emission is timed.
  bool getEmissionDelay(float& min, float& max) const;
  int getEmissionKind() const { return m_iEmissionKind; }
  float getAccumulator() const { return m_fAccumulator; }
  Qel::SmartPtr<Timer> getCountdown() const { return m_pCountdown; }
  void setLifetimeRange(float min, float max);
  void getLifetimeRange(float& min, float& max) const;
  void setMaxAlpha(float alpha) { m_fMaxAlpha = alpha; }
  float getMaxAlpha() const { return m_fMaxAlpha; }
  void setFadeFractions(float fadeIn, float fadeOut);
  // Whether fading is on.
  bool getFadeFractions(float& fadeIn, float& fadeOut) const;
  void setStartScaleRange(float min, float max);
  void getStartScaleRange(float& min, float& max) const;
  void setEndScaleRange(float min, float max);
  void getEndScaleRange(float& min, float& max) const;
  void setScaleKind(const Qel::String& word);
  int getScaleKind() const { return m_iScaleKind; }
  void setMaxParticles(int n) { m_iMaxParticles = n; }
  int getMaxParticles() const { return m_iMaxParticles; }
  void setMinParticles(int n) { m_iMinParticles = n; }
  int getMinParticles() const { return m_iMinParticles; }
  void setRadiusRange(float min, float max);
  void getRadiusRange(float& min, float& max) const;
  void setEmitAngleRange(int minDegrees, int maxDegrees);
  void getEmitAngleRange(int& minDegrees, int& maxDegrees) const;
  void setStartAngleRange(float min, float max);
  void getStartAngleRange(float& min, float& max) const;
  void setEndAngleRange(float min, float max);
  void getEndAngleRange(float& min, float& max) const;
  void setAngleKind(const Qel::String& word);
  int getAngleKind() const { return m_iAngleKind; }
  void setRelativePosition(bool on) { m_bRelativePosition = on; }
  bool getRelativePosition() const { return m_bRelativePosition; }
  void setDelayRange(float min, float max);
  void getDelayRange(float& min, float& max) const;
  void setSpeedType(const Qel::String& word);
  int getSpeedType() const { return m_iSpeedType; }
  void setBlendingMode(const Qel::String& word);
  int getBlendingMode() const { return m_iBlendingMode; }
  void setSpeedRange(float xMin, float xMax, float yMin, float yMax, float jitter, float radius);
  void getSpeedRange(float& xMin, float& xMax, float& yMin, float& yMax, float& jitter, float& radius) const;
  void setAccelerationRange(float xMin, float xMax, float yMin, float yMax);
  void getAccelerationRange(float& xMin, float& xMax, float& yMin, float& yMax) const;
  int getAccelerationKind() const { return m_iAccelKind; }
  void setEffectScale(float scale) { m_fEffectScale = scale; }
  float getEffectScale() const { return m_fEffectScale; }
  void setRotateWithDirection(bool on, float offsetMin, float offsetMax);
  // Whether it is on.
  bool getRotateWithDirection(float& offsetMin, float& offsetMax) const;
  void setType(const Qel::String& word);
  int getType() const { return m_iType; }
  void setPalette(Qel::SmartPtr<Image> palette);
  void setRandomTint(Qel::SmartPtr<Image> palette);
  Qel::SmartPtr<Image> getPalette() const { return m_pPalette; }
  int getPaletteMode() const { return m_iPaletteMode; }

 private:
  void emitOne();
  void buildPath(Particle* particle);
  void clearTypes();

  Qel::List<ParticleType*> m_lTypes;
  ISpriteHolder* m_pOwner;
  Qel::List<Qel::SmartPtr<Particle>> m_lParticles;
  int m_iEmissionKind = EMIT_CONTINUOUS;
  float m_fEmissionRate = 1.0f;
  float m_fBurstDelayMin = 0.0f;
  float m_fBurstDelayMax = 0.0f;
  float m_fAccumulator = 0.0f;
  Qel::SmartPtr<Timer> m_pCountdown;
  int m_iMinParticles = 0;
  int m_iMaxParticles = 100;
  int m_iType = TYPE_RADIAL;
  float m_fMinRadius = 0.0f;
  float m_fMaxRadius = 0.0f;
  int m_iScaleKind = KIND_NONE;
  float m_fScaleStartMin = 1.0f;
  float m_fScaleStartMax = 1.0f;
  float m_fScaleEndMin = 1.0f;
  float m_fScaleEndMax = 1.0f;
  float m_fAngleMin = 0.0f;
  float m_fAngleMax = 6.2831855f;
  int m_iSpeedType = SPEED_NONE;
  float m_fSpeedXMin = 0.0f;
  float m_fSpeedXMax = 0.0f;
  float m_fSpeedYMin = 0.0f;
  float m_fSpeedYMax = 0.0f;
  float m_fPolarJitter = 0.0f;
  float m_fPolarRadius = 0.0f;
  Qel::List<BezierSegmentInfo*> m_lSegments;
  int m_iAccelKind = 0;
  float m_fAccelXMin = 0.0f;
  float m_fAccelXMax = 0.0f;
  float m_fAccelYMin = 0.0f;
  float m_fAccelYMax = 0.0f;
  int m_iAngleKind = KIND_NONE;
  float m_fStartAngleMin = 0.0f;
  float m_fStartAngleMax = 0.0f;
  float m_fEndAngleMin = 0.0f;
  float m_fEndAngleMax = 0.0f;
  bool m_bRotateWithDirection = false;
  float m_fRotationOffsetMin = 0.0f;
  float m_fRotationOffsetMax = 0.0f;
  float m_fMinDelay = 0.0f;
  float m_fMaxDelay = 0.0f;
  int m_iX = 0;
  int m_iY = 0;
  int m_iLayer = 0;
  float m_fLifetimeMin = 10000.0f;
  float m_fLifetimeMax = 10000.0f;
  float m_fMaxAlpha = 1.0f;
  bool m_bFading = false;
  float m_fFadeInFraction = 0.0f;
  float m_fFadeOutFraction = 1.0f;
  bool m_bRelativePosition = false;
  float m_fEffectScale = 1.0f;
  int m_iPaletteMode = 1;
  Qel::SmartPtr<Image> m_pPalette;
  int m_iBlendingMode = 0;
  bool m_bVisible = true;
};
