/*
 * Runs the life of one particle, which drives either a sprite placed in the mode or an emitter of
 * its own. An update goes through delay, age, animation and motion in that order, then places the
 * sprite or emitter and derives the sprite's look from the age. A relative particle stores its
 * position as an offset from its owner emitter, so code that draws it or changes its owner first
 * makes the position absolute.
 */
#include "anim/particle.h"

#include <algorithm>
#include <cmath>

#include "core/contentlimits.h"
#include "graphics/geometry.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

namespace {

float clampSpeed(float v, float limit) { return std::min(std::max(v, -limit), limit); }

}  // namespace

Particle::Particle(ISpriteHolder* mode, int x, int y, SmartPtr<Animation> animation, int layer) {
  QTRACE();
  init(mode, x, y);
  // Checked here rather than when the sprite is taken out again.
  QASSERT(m_pMode);
  m_pAnimSprite = SmartPtr<AnimSprite>(new AnimSprite(animation, x, y, layer));
  // Both pointers hold the same object, so the code for plain sprites serves animated ones too.
  m_pSprite = SmartPtr<Sprite>(m_pAnimSprite.get());
  mode->addSprite(m_pSprite);
  m_pAnimSprite->play("default", 0.0f, -1, 0.0f, 0.0f);
}

Particle::Particle(ISpriteHolder* mode, int x, int y, SmartPtr<Image> image, int layer) {
  QTRACE();
  init(mode, x, y);
  QASSERT(m_pMode);
  m_pSprite = SmartPtr<Sprite>(new Sprite(image, x, y, layer));
  mode->addSprite(m_pSprite);
}

Particle::Particle(ISpriteHolder* mode, int x, int y, ParticleEmitter* own) {
  QTRACE();
  init(mode, x, y);
  m_pOwnEmitter = SmartPtr<ParticleEmitter>(own);
  own->setPositionXY(x, y);
}

void Particle::init(ISpriteHolder* mode, int x, int y) {
  m_pMode = mode;
  m_fX = static_cast<float>(x);
  m_fY = static_cast<float>(y);
}

// The mode is a plain pointer used here to take the sprite out, so it must outlive the particle.
Particle::~Particle() {
  QTRACE();
  if (m_bRemoveSpriteOnDestroy && m_pSprite && m_pMode) m_pMode->removeSprite(m_pSprite);
  m_pSprite = SmartPtr<Sprite>();
  m_pAnimSprite = SmartPtr<AnimSprite>();
  m_pOwnEmitter = SmartPtr<ParticleEmitter>();
  m_lDurations.clear();
  m_lCurves.deleteAll();
}

void Particle::setFade(float fadeInEnd, float fadeOutStart) {
  m_bFading = true;
  m_fFadeInEnd = fadeInEnd;
  m_fFadeOutStart = fadeOutStart;
}

void Particle::setScaleRange(float start, float end) {
  m_bScaling = true;
  m_fStartScale = start;
  m_fEndScale = end;
}

void Particle::setAngleRange(float start, float end) {
  m_fStartAngle = start;
  m_fEndAngle = end;
}

void Particle::setRotateWithDirection(bool on, float offset) {
  m_bRotateWithDirection = on;
  m_fRotationOffset = offset;
}

void Particle::setSpeed(float vx, float vy) {
  m_fSpeedX = vx;
  m_fSpeedY = vy;
}

void Particle::setPolarSpeed(float radial, float tangential, float jitter, float radius) {
  m_fPolarRadial = radial;
  m_fPolarTangential = tangential;
  m_fPolarJitter = jitter;
  m_fPolarRadius = radius;
}

void Particle::getPolarSpeed(float& radial, float& tangential, float& jitter, float& radius) const {
  radial = m_fPolarRadial;
  tangential = m_fPolarTangential;
  jitter = m_fPolarJitter;
  radius = m_fPolarRadius;
}

void Particle::setAcceleration(float ax, float ay) {
  m_fAccelX = ax;
  m_fAccelY = ay;
}

void Particle::setBlendingMode(int mode) {
  if (m_pSprite) m_pSprite->setBlendingMode(mode);
  if (m_pOwnEmitter) m_pOwnEmitter->setBlendingMode(mode == 1 ? "additive" : "normal");
}

// Leaves m_bRelative set, so a second call would add the emitter's position twice; the answer
// tells the caller whether makeRelative has to undo the shift. With the emitter at (100, 50), a
// stored (5, 0) becomes (105, 50).
bool Particle::makeAbsolute() {
  if (!m_bRelative || !m_pOwnerEmitter) return false;
  int x, y;
  m_pOwnerEmitter->getPosition(x, y);
  m_fX += static_cast<float>(x);
  m_fY += static_cast<float>(y);
  return true;
}

bool Particle::makeRelative() {
  if (!m_bRelative || !m_pOwnerEmitter) return false;
  int x, y;
  m_pOwnerEmitter->getPosition(x, y);
  m_fX -= static_cast<float>(x);
  m_fY -= static_cast<float>(y);
  return true;
}

void Particle::attachToEmitter(ParticleEmitter* emitter) {
  QTRACE();
  // Uses the old owner, so it must come before the change; makeRelative below then takes off the
  // position of the new one.
  makeAbsolute();
  m_pOwnerEmitter = emitter;
  m_bDetached = false;
  if (emitter) m_origin = emitter->getPosition();
  makeRelative();
}

void Particle::setRelative(bool relative) {
  makeAbsolute();
  m_bRelative = relative;
  makeRelative();
}

void Particle::detachFromEmitter() {
  makeAbsolute();
  m_bRelative = false;
  if (m_pOwnerEmitter) m_bDetached = true;
  m_pOwnerEmitter = nullptr;
}

void Particle::addBezierCurve(BezierCurve* curve, float duration) {
  m_lCurves.add(curve);
  m_lDurations.add(duration);
}

void Particle::update(float dt) {
  QTRACE();
  if (m_bDead) return;
  if (m_fDelay > 0.0f) {
    m_fDelay -= dt;
    if (m_fDelay > 0.0f) return;
    if (m_pSprite) m_pSprite->setVisible(true);
  }

  // A delay that ends within a frame does not split it: with 0.1 left and dt 0.25, the age starts
  // at 0.25.
  m_fAge += dt;
  if (m_fLifetime <= m_fAge) {
    // The frame of death is still drawn, and the capped age gives it the exact end values.
    m_fAge = m_fLifetime;
    m_bDead = true;
  }

  if (m_pAnimSprite) {
    m_pAnimSprite->update(dt);
    if (!m_pAnimSprite->isPlaying() && m_bDieWithAnimation) m_bDead = true;
  }

  if (m_pOwnEmitter) m_pOwnEmitter->onUpdate(dt);

  Point previous(m_fX, m_fY);

  if (!m_lCurves.isEmpty()) {
    m_fSegmentTime += dt;
    // At most one segment is passed per update, and the time left over counts for the next: with
    // durations 0.5 and 1.0, a time of 0.6 becomes 0.1 in the second. Past the last one the
    // particle dies at the end of its curve, since t is limited to 1.
    if (m_fSegmentTime > m_lDurations.get(m_iSegment)) {
      if (m_iSegment > m_lCurves.size() - 2) {
        m_bDead = true;
      } else {
        m_fSegmentTime -= m_lDurations.get(m_iSegment);
        ++m_iSegment;
      }
    }
    if (m_iSegment >= m_lCurves.size()) QTHROW(Qel::FatalErrorException, "Particle:: Bezier segment out of range");
    float duration = m_lDurations.get(m_iSegment);
    float t = duration > 0.0f ? m_fSegmentTime / duration : 1.0f;
    t = std::min(std::max(t, 0.0f), 1.0f);
    Point p = m_lCurves.get(m_iSegment)->pointAt(t);
    m_fX = p.x;
    m_fY = p.y;
  } else if ((m_fPolarRadial != 0.0f || m_fPolarTangential != 0.0f) && (m_pOwnerEmitter || m_bDetached)) {
    // v runs from the origin to the particle, and its angle turns the radial and tangential speeds
    // into x and y. Closer than m_fPolarRadius the radial part is dropped. The speed is rebuilt in
    // each update, so acceleration adds one frame's worth and does not build up.
    Point v = m_bRelative && m_pOwnerEmitter ? Point(m_fX, m_fY) : Point(m_fX, m_fY) - m_origin;
    float r = static_cast<float>(ParticleEmitter::getRandom().getDouble(-m_fPolarJitter, m_fPolarJitter)) +
              m_fPolarTangential;
    Point local = v.length() < m_fPolarRadius ? Point(0.0f, r) : Point(m_fPolarRadial, r);
    Point w = rotatePoint(local, v.angle());
    m_fSpeedX = clampSpeed(w.x + m_fAccelX * dt, m_fMaxSpeedX);
    m_fSpeedY = clampSpeed(w.y + m_fAccelY * dt, m_fMaxSpeedY);
    m_fX += m_fSpeedX * dt;
    m_fY += m_fSpeedY * dt;
  } else {
    m_fSpeedX = clampSpeed(m_fSpeedX + m_fAccelX * dt, m_fMaxSpeedX);
    m_fSpeedY = clampSpeed(m_fSpeedY + m_fAccelY * dt, m_fMaxSpeedY);
    m_fX += m_fSpeedX * dt;
    m_fY += m_fSpeedY * dt;
  }

  // Relative particles are drawn at their place on screen.
  bool madeAbsolute = makeAbsolute();
  // previous needs the same shift, or the direction taken in applyAppearance would include the
  // emitter's position.
  if (madeAbsolute) {
    int x, y;
    m_pOwnerEmitter->getPosition(x, y);
    previous += Point(static_cast<float>(x), static_cast<float>(y));
  }
  placeSprite();
  applyAppearance(previous);
  if (madeAbsolute) makeRelative();
}

void Particle::placeSprite() {
  if (m_pSprite) m_pSprite->setPositionFloats(m_fX, m_fY);
  // The emitter takes whole coordinates; the fraction stays in m_fX and m_fY, so slow motion still
  // adds up.
  if (m_pOwnEmitter) m_pOwnEmitter->setPositionXY(ContentLimits::truncToInt(m_fX), ContentLimits::truncToInt(m_fY));
}

void Particle::applyAppearance(const Point& previous) {
  if (!m_pSprite) return;
  // A lifetime of 0 counts as over at once.
  float f = m_fLifetime > 0.0f ? m_fAge / m_fLifetime : 1.0f;
  if (m_bScaling) m_pSprite->setScale((1.0f - f) * m_fStartScale + f * m_fEndScale);
  // With lifetime 10, fade-in end 2, fade-out start 8 and maximum 0.8, ages 1 and 9 both give 0.4.
  // A fade-in end of 0 never reaches its division, and an age above the fade-out start means the
  // lifetime is above it too.
  if (m_bFading) {
    float alpha = m_fMaxAlpha;
    if (m_fAge < m_fFadeInEnd)
      alpha = m_fMaxAlpha * m_fAge / m_fFadeInEnd;
    else if (m_fAge > m_fFadeOutStart)
      alpha = m_fMaxAlpha * (1.0f - (m_fAge - m_fFadeOutStart) / (m_fLifetime - m_fFadeOutStart));
    m_pSprite->setAlpha(alpha);
  }
  if (m_pPalette) {
    int width = m_pPalette->getWidth();
    if (width > 0) {
      // At the end of life f is 1 and a width of 64 would give column 64, one too many, hence the
      // limit of 63.
      int column = std::min(static_cast<int>(static_cast<float>(width) * f), width - 1);
      m_pSprite->setTint(m_pPalette->getCanvasPixel(std::max(column, 0), 0));
    }
  }
  if (m_bRotateWithDirection)
    m_pSprite->setRotation((Point(m_fX, m_fY) - previous).angle() + m_fRotationOffset);
  else
    m_pSprite->setRotation(m_fStartAngle + (m_fEndAngle - m_fStartAngle) * f);
}
