// Sprite controllers that change how a sprite looks: opacity (fades, pulsing,
// blinking), tint (linear, pulse, palette), scale (linear, sinusoidal,
// grow-and-bounce), rotation (linear, constant speed, sinusoidal), and in one
// step its image, insertion point, layer or a saved image-position-opacity
// state. Times are in seconds, angles in degrees, frequencies in cycles per
// second and phases in radians.
#pragma once

#include "anim/spritecontroller.h"
#include "core/color.h"
#include "core/point.h"
#include "graphics/image.h"
#include "qel2/str.h"

// Opacity from fromAlpha to toAlpha. Not absolute, the sprite's current
// opacity is multiplied by the faded value at every update.
class SCLinearFade : public SpriteController {
 public:
  SCLinearFade(float fromAlpha, float toAlpha, float duration, bool absolute);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  // Final, so that update can apply without a second virtual call: a fade
  // runs for every fading sprite in every frame. Kinds that change what a
  // fade does override update.
  bool apply(const Qel::SmartPtr<Sprite>& sprite) final;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  friend class SpriteController;
  // What apply does at progress p, inlined into update and the sprite's
  // walk; answers done. kBase: as the path's.
  template <bool kBase = false>
  bool step(Sprite* sprite, float p, bool done) {
    const float a = m_fFrom + p * (m_fTo - m_fFrom);
    const float alpha = m_bAbsolute ? a : sprite->getAlpha() * a;
    if (kBase)
      sprite->Sprite::setAlpha(alpha);
    else
      sprite->setAlpha(alpha);
    return done;
  }

  float m_fFrom;
  float m_fTo;
  bool m_bAbsolute;
};

// Opacity swinging between minAlpha and maxAlpha; endless until setDuration.
class SCSinusoidAlpha : public SpriteController {
 public:
  SCSinusoidAlpha(float minAlpha, float maxAlpha, float frequency, float phase);
  SCSinusoidAlpha(float frequency, float phase);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
  // With an end time, jumps to it.
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;
  // The end time; 0 or less: endless.
  virtual void setDuration(float duration);

 private:
  float m_fMin;
  float m_fMax;
  float m_fFrequency;
  float m_fPhase;
  float m_fEnd = 0.0f;
};

// Visible for onTime, hidden for offTime, over and over; visible and done
// after the duration, endless when it is 0 or less.
class SCBlink : public SpriteController {
 public:
  SCBlink(float onTime, float offTime, float duration);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
  // With a duration, ends visible.
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fOn;
  float m_fOff;
  float m_fDuration;
};

// Tint from one colour to another; opaque on the way, the exact end colour
// (alpha included) at the end.
class SCLinearTint : public SpriteController {
 public:
  SCLinearTint(Color from, Color to, float duration);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Color m_from;
  Color m_to;
};

// Tint swinging from centre to to and as far beyond centre on the other
// side, at speed radians per second. Channels keep their low 8 bits, so
// centre +- (to - centre) must stay within 0..255. Endless.
class SCPulseColor : public SpriteController {
 public:
  SCPulseColor(Color centre, Color to, float speed);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Color m_centre;
  Color m_to;
  float m_fSpeed;
};

// Tint from the palette's top row, left to right over the duration.
class SCApplyPalette : public SpriteController {
 public:
  SCApplyPalette(Qel::SmartPtr<Image> palette, float duration);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Qel::SmartPtr<Image> m_pPalette;
};

// Scale from one value to another, uniform or per axis.
class SCScale : public SpriteController {
 public:
  SCScale(float fromScale, float toScale, float duration);
  SCScale(float fromX, float toX, float fromY, float toY, float duration);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fFromX;
  float m_fToX;
  float m_fFromY;
  float m_fToY;
  bool m_bUniform;
};

// Uniform scale swinging between minScale and maxScale; endless when the
// duration is 0 or less.
class SCSinusoidScale : public SpriteController {
 public:
  SCSinusoidScale(float minScale, float maxScale, float frequency, float phase, float duration);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fMin;
  float m_fMax;
  float m_fFrequency;
  float m_fPhase;
  float m_fDuration;
};

// Scale along one arch of a sine: from startScale up to peakScale and down
// to endScale. Each axis keeps the sign of the sprite's scale, so a
// mirrored sprite stays mirrored.
class SCGrowBounce : public SpriteController {
 public:
  SCGrowBounce(float startScale, float peakScale, float endScale, float duration);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fPeak;
  float m_fStartPhase;
  float m_fEndPhase;
  float m_fRate;
};

// Rotation from one angle to another the short way, or endless at a speed
// in degrees per second.
class SCRotate : public SpriteController {
 public:
  SCRotate(float fromAngle, float toAngle, float duration);
  explicit SCRotate(float speed);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  // The speed form adds nothing and stays.
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fFrom = 0.0f;
  float m_fTo = 0.0f;
  float m_fSpeed = 0.0f;
  bool m_bBySpeed;
};

// Rotation swinging between minAngle and maxAngle. Endless.
class SCSinusoidRotate : public SpriteController {
 public:
  SCSinusoidRotate(float minAngle, float maxAngle, float frequency);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fMin;
  float m_fMax;
  float m_fFrequency;
};

// Restores an image, a position and an opacity in one step.
class SCSetImage : public SpriteController {
 public:
  SCSetImage(Qel::SmartPtr<Image> image, const Point& position, float alpha);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Qel::SmartPtr<Image> m_pImage;
  Point m_position;
  float m_fAlpha;
};

// Replaces the sprite's image in one step, by image or by name.
class SCReplaceImage : public SpriteController {
 public:
  explicit SCReplaceImage(const char* imageName);
  explicit SCReplaceImage(Qel::SmartPtr<Image> image);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
  // Null for the by-name form.
  virtual Qel::SmartPtr<Image> getImage();

 private:
  Qel::SmartPtr<Image> m_pImage;
  Qel::String m_sImageName;
  bool m_bByName;
};

// Aligns the insertion point of the sprite's image (shared by every sprite
// showing it) in one step.
class SCSetInsPoint : public SpriteController {
 public:
  explicit SCSetInsPoint(int alignFlags);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  int m_iAlignFlags;
};

// Moves the sprite to a layer in one step.
class SCSetZOrder : public SpriteController {
 public:
  explicit SCSetZOrder(int layer);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  int m_iLayer;
};
