// A count-down callback: fires when the elapsed time reaches the duration,
// once or, with REPEAT, again in every period. It counts only the time that
// its owner delivers through onUpdate or advance.
#pragma once

#include "core/callbacktrigger.h"
#include "core/listeners.h"

// The counting of a timer without its callback: duration, elapsed time and
// flags. An expiry restarts it with REPEAT; there is nothing to call back.
class TimerClock {
 public:
  // On restart, carry the time past the whole periods into the new period.
  static constexpr int KEEP_REMAINDER = 0x01;
  // Hold the elapsed time within 0 .. duration after each update.
  static constexpr int CLAMP = 0x02;
  // Restart by itself after expiring.
  static constexpr int REPEAT = 0x04;

  TimerClock(float duration, int flags) : m_fDuration(duration), m_fElapsed(0.0f), m_iFlags(flags) {}

  // Counts dt, restarts on expiry with REPEAT, then answers isExpired().
  bool advance(float dt) {
    if (count(dt) && (m_iFlags & REPEAT)) restart();
    return isExpired();
  }
  // Adds dt (clamped with CLAMP); true when the clock has just expired.
  bool count(float dt) {
    bool wasExpired = isExpired();
    m_fElapsed += dt;
    if (m_iFlags & CLAMP) {
      if (m_fElapsed < 0.0f) m_fElapsed = 0.0f;
      if (m_fElapsed > m_fDuration) m_fElapsed = m_fDuration;
    }
    return isExpired() && !wasExpired;
  }
  bool isExpired() const { return m_fDuration <= m_fElapsed; }
  // Starts the next period; see KEEP_REMAINDER.
  void restart();
  void setDuration(float duration, bool restartNow);
  float getDuration() const { return m_fDuration; }
  float getElapsed() const { return m_fElapsed; }
  // Negative when overdue.
  float getRemaining() const { return m_fDuration - m_fElapsed; }
  void setElapsed(float t) { m_fElapsed = t; }
  void setRemaining(float t) { m_fElapsed = m_fDuration - t; }
  float getProgress() const {
    if (m_fDuration == 0.0f) return isExpired() ? 1.0f : 0.0f;
    return m_fElapsed / m_fDuration;
  }
  float getRemainingFraction() const;
  int getFlags() const { return m_iFlags; }
  // Stores the flags and applies them at once (an advance of 0).
  void setFlags(int flags) {
    m_iFlags = flags;
    advance(0.0f);
  }
  // Stores the flags only.
  void storeFlags(int flags) { m_iFlags = flags; }

 private:
  float m_fDuration;
  float m_fElapsed;
  int m_iFlags;
};


class Timer : public CallbackTrigger, public IUpdateTarget {
 public:
  static constexpr int KEEP_REMAINDER = TimerClock::KEEP_REMAINDER;
  static constexpr int CLAMP = TimerClock::CLAMP;
  // Restart by itself after firing.
  static constexpr int REPEAT = TimerClock::REPEAT;

  Timer(float duration, int flags);
  ~Timer() override;

  // Counts dt and fires when the timer crosses from running to expired.
  // A timer held by a SmartPtr stays alive until the call returns, even when
  // its callback drops the last outside reference.
  void onUpdate(float dt) override;
  // Counts and fires as onUpdate(dt) does, then answers isExpired(); also
  // keeps a counted timer alive until it returns. Counted inline: only a
  // firing frame leaves the line.
  bool advance(float dt) {
    if (m_clock.count(dt)) return fire();
    return isExpired();
  }
  bool isExpired() const { return m_clock.isExpired(); }
  // Starts the next period; see KEEP_REMAINDER.
  void restart() { m_clock.restart(); }
  void setDuration(float duration, bool restartNow) { m_clock.setDuration(duration, restartNow); }
  float getDuration() const { return m_clock.getDuration(); }
  float getElapsed() const { return m_clock.getElapsed(); }
  // Negative when overdue.
  float getRemaining() const { return m_clock.getRemaining(); }
  // These two never fire.
  void setElapsed(float t) { m_clock.setElapsed(t); }
  void setRemaining(float t) { m_clock.setRemaining(t); }
  float getProgress() const { return m_clock.getProgress(); }
  float getRemainingFraction() const { return m_clock.getRemainingFraction(); }
  int getFlags() const { return m_clock.getFlags(); }
  // Stores the flags and applies them at once (an update of 0).
  void setFlags(int flags);

  // The counting state; changing it through here never fires.
  TimerClock& clock() { return m_clock; }
  const TimerClock& clock() const { return m_clock; }

 private:
  // Calls back and restarts with REPEAT; answers isExpired() afterwards. A
  // counted timer stays alive until it returns, since the callback may drop
  // the last reference.
  bool fire();

  TimerClock m_clock;
};
