/*
 * Each controller places its sprite from the time of its timer and answers true once it has
 * finished. The linear path moves by differences, taking back the offset of the frame before,
 * while the parabolas and the sine compute the whole position anew and so overwrite moves made
 * elsewhere. The position setters need no time and finish in their first call.
 */
#include "anim/motioncontrollers.h"

#include <cmath>

#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

namespace {

// One third in single precision: B comes out about three times the rise.
constexpr float kThird = 0.33333334f;
// Two pi as the sinusoid path has it, in double precision.
constexpr double kTwoPi = 6.28;
// The duration of a path with speed 0.
constexpr float kEndless = 100000.0f;

}  // namespace

// Linear path.

SCLinearPath::SCLinearPath(const Point& to, float value, int eType) : m_bAbsolute(false) {
  SCLinearPath::setup(Point(0.0f, 0.0f), to, value, eType);
}

SCLinearPath::SCLinearPath(const Point& from, const Point& to, float value, int eType) : m_bAbsolute(true) {
  SCLinearPath::setup(from, to, value, eType);
}

// By speed, the duration is distance over speed: 300 units at 100 per second take 3 seconds. An
// unsupported kind throws with the coordinates already stored but the duration not yet set.
void SCLinearPath::setup(const Point& from, const Point& to, float value, int eType) {
  QTRACE();
  m_fFromX = from.x;
  m_fFromY = from.y;
  m_fToX = to.x;
  m_fToY = to.y;
  float duration = value;
  if (eType == BY_SPEED)
    duration = value == 0.0f ? kEndless : (to - from).length() / value;
  else if (eType != BY_DURATION)
    QTHROW(Qel::FatalErrorException, "Unsupported eType");
  setClampedDuration(duration);
}

void SCLinearPath::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (m_bAbsolute) sprite->setPosition(Point(m_fFromX, m_fFromY));
  // The offset at progress 0 is zero; one left from an earlier run would be taken off in the first
  // step and throw the sprite back.
  m_fLastX = m_fLastY = 0.0f;
}

bool SCLinearPath::apply(const SmartPtr<Sprite>& sprite) {
  const TimerClock& clock = timer();
  return step(sprite.get(), clock.getProgress(), clock.isExpired());
}

bool SCLinearPath::update(float dt, const SmartPtr<Sprite>& sprite) {
  bool done;
  const float p = advanceProgress(dt, done);
  return step(sprite.get(), p, done);
}

// Parabolas.

SCParabola::SCParabola(const Point& from, const Point& to, float control, float duration, bool vertical)
    : m_from(from), m_bVertical(vertical) {
  const float start = vertical ? from.y : from.x;
  m_fLinearDelta = vertical ? to.x - from.x : to.y - from.y;
  // B and C add up to the full rise, so the curve ends at to. Start 0, control 30 and end 0 give B
  // = 90 and C = -90: an offset of 22.5 halfway and 0 at the end.
  m_fB = (control - start) / kThird;
  m_fC = ((vertical ? to.y : to.x) - start) - m_fB;
  setClampedDuration(duration);
}

bool SCParabola::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  float p = timer().getProgress();
  float linear = m_fLinearDelta * p;
  float curved = m_fB * p + m_fC * p * p;
  if (m_bVertical)
    sprite->setPositionFloats(m_from.x + linear, m_from.y + curved);
  else
    sprite->setPositionFloats(m_from.x + curved, m_from.y + linear);
  return timer().isExpired();
}

SCVerticalParabola::SCVerticalParabola(const Point& from, const Point& to, float controlY, float duration)
    : SCParabola(from, to, controlY, duration, true) {}

SCHorizontalParabola::SCHorizontalParabola(const Point& from, const Point& to, float controlX, float duration)
    : SCParabola(from, to, controlX, duration, false) {}

// Sinusoid path.

SCSinusoidPath::SCSinusoidPath(const Point& from, const Point& to, float period, float duration)
    : m_from(from), m_delta(to - from), m_fPeriod(period), m_fDuration(duration) {
  timer().setElapsed(0.0f);
  if (duration > 0.0f) setClampedDuration(duration);
}

void SCSinusoidPath::onStart(const SmartPtr<Sprite>& sprite) { apply(sprite); }

bool SCSinusoidPath::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  double t = timer().getElapsed();
  // With a period of 2 the sine is about 1 after 0.5 seconds, which puts the sprite at to, and
  // about -1 after 1.5.
  float s = static_cast<float>(std::sin(t * kTwoPi / m_fPeriod));
  sprite->setPosition(m_from + m_delta * s);
  return m_fDuration > 0.0f && timer().isExpired();
}

// One-step positions.

SCSetPosition::SCSetPosition(const Point& position) : m_position(position) {}

bool SCSetPosition::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  sprite->setPosition(m_position);
  return true;
}

SCSetScreenPosition::SCSetScreenPosition(const Point& position, int alignFlags)
    : m_position(position), m_iAlignFlags(alignFlags) {}

bool SCSetScreenPosition::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  SmartPtr<Image> image = sprite->getImage();
  // A sprite without an image is still moved.
  if (image) image->alignInsPoint(m_iAlignFlags);
  sprite->setPosition(m_position);
  return true;
}
