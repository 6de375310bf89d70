/*
 * Computes what each controller sets on its sprite. The apply methods read the controller's clock
 * without moving it, turn elapsed time or progress into a value, set it and answer whether the
 * controller is done. Most values depend on the clock alone, so uneven updates do not add up to an
 * error; the relative fade and the constant-speed rotation instead build on what the sprite
 * already has. Where onStart calls apply, it only puts the starting value in place and drops the
 * answer.
 */
#include "anim/appearancecontrollers.h"

#include <cmath>

#include "graphics/geometry.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

namespace {

// Two pi as the sinusoid kinds have it, in single precision.
constexpr float kTwoPi = 6.28f;
constexpr float kPi = 3.14159f;

// a / b brought into the domain of asin; 0 / 0 counts as 0.
float asinArgument(float a, float b) {
  // Asin gives NaN outside -1..1. A start of 2 with a peak of 1 becomes 1, and a non-zero value
  // over 0 is infinite and is clamped the same way.
  float r = a / b;
  // NaN fails both comparisons below and would pass through them, so it is caught first.
  if (std::isnan(r)) return 0.0f;
  return r < -1.0f ? -1.0f : (r > 1.0f ? 1.0f : r);
}

int lerpChannel(int from, int to, float p) {
  float f = static_cast<float>(from) / 255.0f;
  float t = static_cast<float>(to) / 255.0f;
  // The cast cuts toward zero: from 0 to 255 at p = 0.5 gives 127.5, hence 127.
  return static_cast<int>((f + p * (t - f)) * 255.0f);
}

// centre + (to - centre) x s, cut toward zero; Color keeps the low 8 bits.
int pulseChannel(int centre, int to, float s) {
  // Centre 100 and to 150 swing between 50 and 150. With to 250 and s = -1 the result is -50,
  // whose low 8 bits are 206.
  return static_cast<int>(static_cast<float>(centre) + static_cast<float>(to - centre) * s);
}

}  // namespace

// Linear fade.

SCLinearFade::SCLinearFade(float fromAlpha, float toAlpha, float duration, bool absolute)
    : m_fFrom(fromAlpha), m_fTo(toAlpha), m_bAbsolute(absolute) {
  setClampedDuration(duration);
}

void SCLinearFade::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // The relative form compounds. A sprite at opacity 1 fading from 1 to 0 gets 0.5 at progress
  // 0.5, and an update at 0.75 then multiplies that by 0.25, giving 0.125.
  sprite->setAlpha(m_bAbsolute ? m_fFrom : sprite->getAlpha() * m_fFrom);
}

bool SCLinearFade::apply(const SmartPtr<Sprite>& sprite) {
  const TimerClock& clock = timer();
  return step(sprite.get(), clock.getProgress(), clock.isExpired());
}

bool SCLinearFade::update(float dt, const SmartPtr<Sprite>& sprite) {
  bool done;
  // Moves the clock on and fills in done, so it must run before step.
  const float p = advanceProgress(dt, done);
  return step(sprite.get(), p, done);
}

// Sinusoid opacity.

SCSinusoidAlpha::SCSinusoidAlpha(float minAlpha, float maxAlpha, float frequency, float phase)
    : m_fMin(minAlpha), m_fMax(maxAlpha), m_fFrequency(frequency), m_fPhase(phase) {}

SCSinusoidAlpha::SCSinusoidAlpha(float frequency, float phase) : SCSinusoidAlpha(0.0f, 1.0f, frequency, phase) {}

// Kept apart from the clock's own duration: apply compares elapsed time with m_fEnd and does not
// ask whether the clock has expired.
void SCSinusoidAlpha::setDuration(float duration) { m_fEnd = duration; }

void SCSinusoidAlpha::onStart(const SmartPtr<Sprite>& sprite) { apply(sprite); }

bool SCSinusoidAlpha::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  float t = timer().getElapsed();
  bool done = m_fEnd > 0.0f && t >= m_fEnd;
  // Holding the time at the end makes the final opacity the same however late the last update
  // comes.
  float time = done ? m_fEnd : t;
  float s = std::sin(time * kTwoPi * m_fFrequency + m_fPhase);
  // (s + 1) / 2 maps the sine from -1..1 to 0..1, so limits of 0.2 and 0.8 give 0.5 when s is 0.
  sprite->setAlpha(m_fMin + (m_fMax - m_fMin) * (s + 1.0f) * 0.5f);
  return done;
}

bool SCSinusoidAlpha::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (m_fEnd <= 0.0f) return SpriteController::finish(sprite);
  // With the clock at the end time, apply sets the final opacity and answers true.
  timer().setElapsed(m_fEnd);
  return apply(sprite);
}

// Blinking.

SCBlink::SCBlink(float onTime, float offTime, float duration) : m_fOn(onTime), m_fOff(offTime), m_fDuration(duration) {}

bool SCBlink::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  float t = timer().getElapsed();
  if (m_fDuration > 0.0f && t > m_fDuration) {
    // The end may fall in a hidden stretch, so visibility is set outright.
    sprite->setVisible(true);
    return true;
  }
  // The place in the current period; each period starts visible.
  float phase = std::fmod(t, m_fOn + m_fOff);
  // With 0.3 s on and 0.2 s off, 0.9 s lies 0.4 s into its period and hides the sprite, while 1.1
  // s lies 0.1 s in and shows it. If both times are 0, fmod gives NaN, the comparison fails and
  // the sprite is hidden.
  sprite->setVisible(phase < m_fOn);
  return false;
}

bool SCBlink::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (m_fDuration <= 0.0f) return SpriteController::finish(sprite);
  sprite->setVisible(true);
  return true;
}

// Linear tint.

SCLinearTint::SCLinearTint(Color from, Color to, float duration) : m_from(from), m_to(to) {
  setClampedDuration(duration);
}

void SCLinearTint::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  sprite->setTint(m_from);
}

bool SCLinearTint::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (timer().isExpired()) {
    // Set directly, because interpolation forces alpha to 255 and its cut toward zero could miss a
    // channel by one.
    sprite->setTint(m_to);
    return true;
  }
  float p = timer().getProgress();
  sprite->setTint(Color(lerpChannel(m_from.r, m_to.r, p), lerpChannel(m_from.g, m_to.g, p),
                        lerpChannel(m_from.b, m_to.b, p), 255));
  return false;
}

// Colour pulse.

SCPulseColor::SCPulseColor(Color centre, Color to, float speed) : m_centre(centre), m_to(to), m_fSpeed(speed) {}

bool SCPulseColor::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // Starts at the centre colour, as the sine of 0 is 0. A speed of 2 takes about 3.14 s for a full
  // swing.
  float s = std::sin(timer().getElapsed() * m_fSpeed);
  sprite->setTint(Color(pulseChannel(m_centre.r, m_to.r, s), pulseChannel(m_centre.g, m_to.g, s),
                        pulseChannel(m_centre.b, m_to.b, s), 255));
  return false;
}

// Palette.

SCApplyPalette::SCApplyPalette(SmartPtr<Image> palette, float duration) : m_pPalette(palette) {
  setClampedDuration(duration);
}

bool SCApplyPalette::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // Scaling by width - 1 keeps progress 1 on the last column: a palette 256 wide reads column 127
  // at 0.5 and 255 at the end. The palette must not be null.
  int x = static_cast<int>(timer().getProgress() * static_cast<float>(m_pPalette->getWidth() - 1));
  sprite->setTint(m_pPalette->getCanvasPixel(x, 0));
  return timer().isExpired();
}

// Linear scale.

SCScale::SCScale(float fromScale, float toScale, float duration)
    : m_fFromX(fromScale), m_fToX(toScale), m_fFromY(fromScale), m_fToY(toScale), m_bUniform(true) {
  setClampedDuration(duration);
}

SCScale::SCScale(float fromX, float toX, float fromY, float toY, float duration)
    : m_fFromX(fromX), m_fToX(toX), m_fFromY(fromY), m_fToY(toY), m_bUniform(false) {
  setClampedDuration(duration);
}

void SCScale::onStart(const SmartPtr<Sprite>& sprite) { apply(sprite); }

bool SCScale::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (timer().isExpired()) {
    // The exact targets, free of the rounding of the interpolation.
    sprite->setScaleXY(m_fToX, m_fToY);
    return true;
  }
  float p = timer().getProgress();
  float x = m_fFromX + p * (m_fToX - m_fFromX);
  float y = m_bUniform ? x : m_fFromY + p * (m_fToY - m_fFromY);
  sprite->setScaleXY(x, y);
  return false;
}

// Sinusoid scale.

SCSinusoidScale::SCSinusoidScale(float minScale, float maxScale, float frequency, float phase, float duration)
    : m_fMin(minScale), m_fMax(maxScale), m_fFrequency(frequency), m_fPhase(phase), m_fDuration(duration) {
  timer().setElapsed(0.0f);
  // An endless swing gives the clock no duration; apply checks m_fDuration first, so the clock's
  // expiry cannot end it.
  if (duration > 0.0f) setClampedDuration(duration);
}

void SCSinusoidScale::onStart(const SmartPtr<Sprite>& sprite) { apply(sprite); }

bool SCSinusoidScale::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  float s = std::sin(timer().getElapsed() * kTwoPi * m_fFrequency + m_fPhase);
  sprite->setScale(m_fMin + (m_fMax - m_fMin) * (s + 1.0f) * 0.5f);
  return m_fDuration > 0.0f && timer().isExpired();
}

// Grow and bounce.

SCGrowBounce::SCGrowBounce(float startScale, float peakScale, float endScale, float duration)
    : m_fPeak(peakScale),
      m_fStartPhase(std::asin(asinArgument(startScale, peakScale))),
      m_fEndPhase(kPi - std::asin(asinArgument(endScale, peakScale))),
      m_fRate((m_fEndPhase - m_fStartPhase) / duration) {
  // The phases are where peak x sin(phase) equals the start and end scales; pi - asin puts the end
  // on the falling half. Start 0, peak 2, end 1 and 0.5 s give phases 0 and about 2.62 and a rate
  // of about 5.24 radians per second. The rate is computed from both phases, so they must stay
  // declared before it in the class.
  setClampedDuration(duration);
}

void SCGrowBounce::onStart(const SmartPtr<Sprite>& sprite) { apply(sprite); }

bool SCGrowBounce::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  bool done = timer().isExpired();
  // The end phase itself once expired (also for a duration of 0).
  float phase = done ? m_fEndPhase : timer().getElapsed() * m_fRate + m_fStartPhase;
  float v = std::sin(phase) * m_fPeak;
  // A scale of -0 still counts as mirrored: a bounce from 0 keeps it.
  float sx = std::signbit(sprite->getScaleX()) ? -1.0f : 1.0f;
  float sy = std::signbit(sprite->getScaleY()) ? -1.0f : 1.0f;
  // For a sprite mirrored in x, a v of 1.5 becomes -1.5 on that axis only.
  sprite->setScaleXY(v * sx, v * sy);
  return done;
}

// Rotation.

SCRotate::SCRotate(float fromAngle, float toAngle, float duration)
    : m_fFrom(fromAngle), m_fTo(toAngle), m_bBySpeed(false) {
  setClampedDuration(duration);
}

SCRotate::SCRotate(float speed) : m_fSpeed(speed), m_bBySpeed(true) {}

void SCRotate::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // The speed form turns on from whatever angle the sprite has.
  if (!m_bBySpeed) sprite->setRotation(m_fFrom);
}

bool SCRotate::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (!m_bBySpeed) return SpriteController::update(dt, sprite);
  // Needs dt rather than the clock, hence the override of update: 90 degrees per second over 0.5 s
  // adds 45. Other changes to the rotation are kept.
  sprite->setRotation(sprite->getRotation() + m_fSpeed * dt);
  return false;
}

bool SCRotate::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // Without a dt there is nothing to add.
  if (m_bBySpeed) return false;
  sprite->setRotation(lerpAngle(m_fFrom, m_fTo, timer().getProgress()));
  return timer().isExpired();
}

bool SCRotate::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // An endless turn has no final angle to jump to.
  if (m_bBySpeed) return false;
  return SpriteController::finish(sprite);
}

SCSinusoidRotate::SCSinusoidRotate(float minAngle, float maxAngle, float frequency)
    : m_fMin(minAngle), m_fMax(maxAngle), m_fFrequency(frequency) {}

void SCSinusoidRotate::onStart(const SmartPtr<Sprite>& sprite) { apply(sprite); }

bool SCSinusoidRotate::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  float s = std::sin(timer().getElapsed() * kTwoPi * m_fFrequency);
  // The midpoint plus or minus half the range: -10 and 30 give 10 +- 20. With no phase, the swing
  // starts at the midpoint.
  sprite->setRotation((s * (m_fMax - m_fMin) + (m_fMax + m_fMin)) * 0.5f);
  return false;
}

// One-step kinds.

SCSetImage::SCSetImage(SmartPtr<Image> image, const Point& position, float alpha)
    : m_pImage(image), m_position(position), m_fAlpha(alpha) {}

bool SCSetImage::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  sprite->setImage(m_pImage);
  sprite->setPosition(m_position);
  sprite->setAlpha(m_fAlpha);
  return true;
}

SCReplaceImage::SCReplaceImage(const char* imageName) : m_sImageName(imageName), m_bByName(true) {}

SCReplaceImage::SCReplaceImage(SmartPtr<Image> image) : m_pImage(image), m_bByName(false) {}

bool SCReplaceImage::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // The name is handed to the sprite when the controller is applied, not when it is made.
  if (m_bByName)
    sprite->setImageByName(m_sImageName.getChars());
  else
    sprite->setImage(m_pImage);
  return true;
}

SmartPtr<Image> SCReplaceImage::getImage() { return m_pImage; }

SCSetInsPoint::SCSetInsPoint(int alignFlags) : m_iAlignFlags(alignFlags) {}

bool SCSetInsPoint::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  SmartPtr<Image> image = sprite->getImage();
  // A sprite without an image is left alone, and the step still counts as done.
  if (image) image->alignInsPoint(m_iAlignFlags);
  return true;
}

SCSetZOrder::SCSetZOrder(int layer) : m_iLayer(layer) {}

bool SCSetZOrder::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  sprite->setLayer(m_iLayer);
  return true;
}
