// Sprite controllers: small objects that change one sprite over time. The
// sprite starts each controller when it is added, updates it once a frame
// and drops it as soon as it answers that it is done. This file holds the
// base, the composites (queue, set, loop) and the controllers that wait,
// call back or remove.
//
// Every operation gets the sprite as a reference held by its caller for the
// length of the call (the sprite's own walk holds one), so the sprite lives
// on while a controller works on it, even when the controller takes it out
// of its mode; no call changes the count.
#pragma once

#include <cstdint>
#include <memory>

#include "anim/controllerarray.h"
#include "core/listeners.h"
#include "qel2/list.h"
#include "qel2/random.h"
#include "qel2/refcount.h"
#include "graphics/sprite.h"
#include "core/timer.h"

class SpriteController {
 public:
  // The timer starts with duration 0 (expired) and no flags.
  SpriteController();
  virtual ~SpriteController();
  SpriteController(const SpriteController&) = delete;
  SpriteController& operator=(const SpriteController&) = delete;

  virtual void onStart(const Qel::SmartPtr<Sprite>& sprite);
  // Applies the current state; answers whether the controller is done.
  virtual bool apply(const Qel::SmartPtr<Sprite>& sprite);
  // Advances the timer by dt, then apply.
  virtual bool update(float dt, const Qel::SmartPtr<Sprite>& sprite);
  // One update with the timer's remaining time.
  virtual bool finish(const Qel::SmartPtr<Sprite>& sprite);

  // The same timer at every call; it may outlive the controller. Until the
  // first call the controller counts on its own clock.
  Qel::SmartPtr<Timer> getTimer() const;

  // One update of c: a set, linear path or linear fade (exactly of that
  // class, a path or fade with its own clock) is run inline, without
  // virtual calls; any other through update. fromChild: the update of a
  // set that has run its children before that index already. Defined in
  // anim/controllerstep.h.
  static inline bool updateOf(SpriteController* c, float dt, const Qel::SmartPtr<Sprite>& sprite, int fromChild = 0);
  // The same for a sprite of exactly the Sprite class, as far as it goes
  // without a guard against changes of the sprite's list: a path, a fade,
  // and a set's children while they are paths and fades. Answers 1 when c
  // is done, 0 when not, and -1 when the rest needs updateOf from the child
  // at index resume (0: c is not a set, or none of its children ran).
  static inline int updateOnBaseSprite(SpriteController* c, float dt, Sprite* sprite, int& resume);

 protected:
  // The counting state, the shared timer's once there is one; changing it
  // through here never fires.
  TimerClock& timer() const { return m_pTimer ? m_pTimer->clock() : m_clock; }
  // Counts dt; a shared timer fires its callback.
  bool advanceTimer(float dt) { return m_pTimer ? m_pTimer->advance(dt) : m_clock.advance(dt); }
  void setTimerFlags(int flags) {
    m_eKind = KIND_UNKNOWN;
    if (m_pTimer)
      m_pTimer->setFlags(flags);
    else
      m_clock.setFlags(flags);
  }
  // Counts dt and answers the progress; done tells whether the time is up.
  // An own clock that only clamps (a path's, a fade's) is counted in one
  // step.
  [[gnu::always_inline]] float advanceProgress(float dt, bool& done) {
    if (!m_pTimer && m_clock.getFlags() == TimerClock::CLAMP) [[likely]]
      return advanceClampedClock(dt, done);
    advanceTimer(dt);
    const TimerClock& clock = timer();
    done = clock.isExpired();
    return clock.getProgress();
  }
  // advanceProgress for an own clock that only clamps. The clamped time is
  // the duration once it is up, so the progress is then 1 (also for a
  // duration of 0 or below).
  [[gnu::always_inline]] float advanceClampedClock(float dt, bool& done) {
    const float duration = m_clock.getDuration();
    float elapsed = m_clock.getElapsed() + dt;
    if (elapsed < 0.0f) elapsed = 0.0f;
    if (elapsed > duration) elapsed = duration;
    m_clock.setElapsed(elapsed);
    done = duration <= elapsed;
    return done ? 1.0f : elapsed / duration;
  }
  // Sets the duration, restarting, and holds the elapsed time within it.
  void setClampedDuration(float duration);
  // updateOf for what a set holds: a path or a fade inline, any other
  // (a nested set too) through its update.
  static inline bool updateChild(SpriteController* c, float dt, const Qel::SmartPtr<Sprite>& sprite);

 private:
  friend class SCLoop;
  // The classes that updateOf runs inline; told from the object's exact
  // class (and, for a path or a fade, an own clock that only clamps) at its
  // first update, and again after its timer was asked for or its flags set.
  enum Kind : uint8_t { KIND_UNKNOWN, KIND_OTHER, KIND_SET, KIND_PATH, KIND_FADE };
  static Kind kindOf(const SpriteController* c);
  // The kind, told at the first call.
  static inline Kind kindFor(SpriteController* c);
  // One update of a path or a fade (kind says which), inline.
  template <bool kBase>
  static inline bool stepLeaf(SpriteController* c, Kind kind, float dt, Sprite* sprite);

  mutable Qel::SmartPtr<Timer> m_pTimer;
  mutable TimerClock m_clock{0.0f, 0};
  mutable Kind m_eKind = KIND_UNKNOWN;
};

// Takes the sprite out of the mode that holds it; nothing when none does.
void removeFromOwnerMode(const Qel::SmartPtr<Sprite>& sprite);

// Children run one after another; only the first is started by the queue.
// Done in the frame after its last child finished.
class SCQueue : public SpriteController {
 public:
  SCQueue();
  explicit SCQueue(const Qel::List<SpriteController*>& children);
  ~SCQueue() override;
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;
  virtual int getControllerCount();
  virtual SpriteController* getController(int index);
  void add(SpriteController* child);

 private:
  ControllerArray m_children;
};

// Children run side by side; done in the frame its last child finished.
class SCSet : public SpriteController {
 public:
  SCSet();
  explicit SCSet(const Qel::List<SpriteController*>& children);
  ~SCSet() override;
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;
  virtual int getControllerCount();
  virtual SpriteController* getController(int index);
  void add(SpriteController* child);

 private:
  friend class SpriteController;
  // What update does, inlined into updateOf; from the child at index from
  // on, the earlier ones having run already.
  inline bool step(float dt, const Qel::SmartPtr<Sprite>& sprite, int from = 0);

  ControllerArray m_children;
};

// Children run one after another for ever; a finished child is restarted
// (timer elapsed 0, onStart) when its turn comes again.
class SCLoop : public SpriteController {
 public:
  SCLoop();
  explicit SCLoop(const Qel::List<SpriteController*>& children);
  ~SCLoop() override;
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;
  void add(SpriteController* child);

 private:
  ControllerArray m_children;
  int m_iCurrent = 0;
};

// Done when its duration has passed.
class SCDelay : public SpriteController {
 public:
  explicit SCDelay(float duration);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
};

// Waits a duration drawn in [min, max) at each start. A seed of 0 seeds
// from the clock.
class SCRandomDelay : public SpriteController {
 public:
  SCRandomDelay(float minDuration, float maxDuration, int seed);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fMin;
  float m_fMax;
  Qel::Random m_random;
};

// Starts its child after a delay; done when the child is done.
class SCDelayController : public SpriteController {
 public:
  SCDelayController(float delay, SpriteController* child);
  ~SCDelayController() override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  float m_fDelay;
  SpriteController* m_pChild;
};

// Calls the target back once, then is done.
class SCCallback : public SpriteController {
 public:
  SCCallback(ICallbackTarget* target, int id, intptr_t value);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  ICallbackTarget* m_pTarget;
  std::weak_ptr<void> m_life;  // the target's: a target destroyed first is not called
  int m_iId;
  intptr_t m_iValue;
};

// Calls the target back once it is the sprite's only controller.
class SCCallbackWhenDone : public SpriteController {
 public:
  SCCallbackWhenDone(ICallbackTarget* target, int id, intptr_t value);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  ICallbackTarget* m_pTarget;
  std::weak_ptr<void> m_life;  // the target's: a target destroyed first is not called
  int m_iId;
  intptr_t m_iValue;
};

// Hands its follow-up to the sprite once it is the sprite's only controller.
class SCWhenDone : public SpriteController {
 public:
  explicit SCWhenDone(SpriteController* next);
  ~SCWhenDone() override;
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  SpriteController* m_pNext;
};

// Removes the sprite from its mode.
class SCRemove : public SpriteController {
 public:
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
};

// Removes the sprite from its mode once it is the sprite's only controller.
class SCRemoveWhenDone : public SpriteController {
 public:
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;
};

// Sets the sprite's blending mode, then is done.
class SCBlendingMode : public SpriteController {
 public:
  explicit SCBlendingMode(int mode);
  bool apply(const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  int m_iMode;
};
