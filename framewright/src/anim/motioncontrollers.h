// Sprite controllers that move a sprite: along a straight line, along a
// vertical or horizontal parabola, back and forth along a sine, or in one
// jump to a position.
#pragma once

#include "anim/spritecontroller.h"
#include "core/point.h"

// A straight path at a given duration or speed. It adds only the change of
// its offset each frame, so motions of other controllers or code add up; an
// absolute path starts at from and ends exactly at to.
class SCLinearPath : public SpriteController {
 public:
  // Kinds of the value.
  static constexpr int BY_DURATION = 0;
  static constexpr int BY_SPEED = 1;

  // Relative: to is the displacement from wherever the sprite is.
  SCLinearPath(const Point& to, float value, int eType);
  SCLinearPath(const Point& from, const Point& to, float value, int eType);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  // Final, so that update can apply without a second virtual call. Kinds
  // that change what a path does override update.
  bool apply(const Qel::SmartPtr<Sprite>& sprite) final;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  // eType 0: value is the duration; 1: a speed (0 gives 100000 s); any
  // other raises FatalErrorException "Unsupported eType".
  virtual void setup(const Point& from, const Point& to, float value, int eType);

 private:
  friend class SpriteController;
  // What apply does at progress p, inlined into update and the sprite's
  // walk; answers done. The offset is kept before the sprite moves: nothing
  // of the path is then live across the call. kBase calls the sprite's
  // operations of the Sprite class itself, for a sprite of exactly that
  // class.
  template <bool kBase = false>
  bool step(Sprite* sprite, float p, bool done) {
    const float dx = (m_fToX - m_fFromX) * p, dy = (m_fToY - m_fFromY) * p;
    const Point at = kBase ? sprite->Sprite::getPosition() : sprite->getPosition();
    const Point to((at.x + dx) - m_fLastX, (at.y + dy) - m_fLastY);
    m_fLastX = dx;
    m_fLastY = dy;
    if (kBase)
      sprite->setPositionOfBaseClass(to);
    else
      sprite->setPosition(to);
    if (done && m_bAbsolute) [[unlikely]]
      sprite->setPosition(Point(m_fToX, m_fToY));
    return done;
  }

  // Plain coordinates: a path is updated for every moving sprite in every
  // frame, and a smaller object costs fewer cache lines.
  float m_fLastX = 0.0f, m_fLastY = 0.0f;
  float m_fFromX = 0.0f, m_fFromY = 0.0f;
  float m_fToX = 0.0f, m_fToY = 0.0f;
  bool m_bAbsolute;
};

// One coordinate moves linearly, the other along a parabola through the
// control value at a third of the way (B is about three times the rise).
class SCParabola : public SpriteController {
 public:
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 protected:
  SCParabola(const Point& from, const Point& to, float control, float duration, bool vertical);

 private:
  Point m_from;
  bool m_bVertical;
  float m_fLinearDelta;
  float m_fB;
  float m_fC;
};

// x moves linearly, y along a parabola through controlY at a third of the way.
class SCVerticalParabola : public SCParabola {
 public:
  SCVerticalParabola(const Point& from, const Point& to, float controlY, float duration);
};

// y moves linearly, x along a parabola through controlX at a third of the way.
class SCHorizontalParabola : public SCParabola {
 public:
  SCHorizontalParabola(const Point& from, const Point& to, float controlX, float duration);
};

// Swings around from between from - (to - from) and to, one swing per
// period; endless when the duration is 0 or less.
class SCSinusoidPath : public SpriteController {
 public:
  SCSinusoidPath(const Point& from, const Point& to, float period, float duration);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Point m_from;
  Point m_delta;
  float m_fPeriod;
  float m_fDuration;
};

// Puts the sprite at the position, then is done.
class SCSetPosition : public SpriteController {
 public:
  explicit SCSetPosition(const Point& position);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Point m_position;
};

// Re-anchors the sprite's image (shared by every sprite showing it) with the
// alignment flags, then puts the sprite at the position.
class SCSetScreenPosition : public SpriteController {
 public:
  SCSetScreenPosition(const Point& position, int alignFlags);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  Point m_position;
  int m_iAlignFlags;
};
