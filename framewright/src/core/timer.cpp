#include "core/timer.h"

#include <cmath>

#include "qel2/trace.h"

Timer::Timer(float duration, int flags) : m_clock(duration, flags) {}

Timer::~Timer() {}

void Timer::onUpdate(float dt) {
  QTRACE();
  if (m_clock.count(dt)) fire();
}

bool Timer::fire() {
  QTRACE();
  // A timer embedded in another object has no count and is not protected.
  Qel::SmartPtr<Timer> keepAlive;
  if (getRefCount() > 0) keepAlive = this;
  triggerCallback();
  if (getFlags() & REPEAT) restart();
  return isExpired();
}

void TimerClock::restart() {
  QTRACE();
  if (m_fDuration <= 0.0f || !std::isfinite(m_fElapsed)) {
    m_fElapsed = 0.0f;
    return;
  }
  // Drops every whole period at once; the remainder is exact and a huge
  // elapsed time cannot make this loop.
  if (m_fDuration <= m_fElapsed) m_fElapsed = std::fmod(m_fElapsed, m_fDuration);
  if (!(m_iFlags & KEEP_REMAINDER)) m_fElapsed = 0.0f;
}

void TimerClock::setDuration(float duration, bool restartNow) {
  QTRACE();
  m_fDuration = duration;
  if (restartNow) restart();
}

float TimerClock::getRemainingFraction() const {
  QTRACE();
  if (m_fDuration == 0.0f) return 0.0f;
  return getRemaining() / m_fDuration;
}

void Timer::setFlags(int flags) {
  QTRACE();
  m_clock.storeFlags(flags);
  onUpdate(0.0f);
}
