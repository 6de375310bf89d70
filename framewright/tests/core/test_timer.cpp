/*
 * Checks Timer and CallbackTrigger by logging each callback and comparing the log with the elapsed
 * time after known steps. A table of scenarios drives onUpdate through the flag combinations. The
 * tests after it change elapsed time, flags and duration directly, then feed extreme steps. The
 * last ones let a callback drop its own timer in the middle of an update, and compare advance with
 * onUpdate step by step.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <vector>

#include "core/listenerholders.h"
#include "core/timer.h"

namespace {

struct CallbackLog : ICallbackTarget {
  struct Call {
    int id;
    intptr_t value;
  };
  std::vector<Call> calls;
  void onCallback(int id, intptr_t value) override { calls.push_back({id, value}); }
};

TEST(CallbackTriggerTest, FiresTargetWithIdAndPointerSizedValue) {
  // The value has to carry a whole pointer, so the round trip below depends on both types having
  // the same size.
  static_assert(sizeof(intptr_t) == sizeof(void*));
  CallbackLog log;
  CallbackTrigger trigger;
  // An object's address survives the trip unchanged.
  auto* object = new int(5);
  intptr_t value = reinterpret_cast<intptr_t>(object);
  trigger.setCallback(&log, 42, value);

  // The starting values differ from the expected ones, so the checks pass only if getCallback
  // writes all three references.
  ICallbackTarget* target = nullptr;
  int id = 0;
  intptr_t got = 0;
  trigger.getCallback(target, id, got);
  EXPECT_EQ(target, &log);
  EXPECT_EQ(id, 42);
  EXPECT_EQ(got, value);

  EXPECT_TRUE(trigger.triggerCallback());
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].id, 42);
  EXPECT_EQ(reinterpret_cast<int*>(log.calls[0].value), object);
  delete object;
}

TEST(CallbackTriggerTest, WithoutTargetFiresNothing) {
  CallbackTrigger trigger;
  EXPECT_FALSE(trigger.triggerCallback());
  CallbackLog log;
  trigger.setCallback(&log, 1, 2);
  // The callback was fully set before, so a null target alone is enough to silence the trigger.
  trigger.setCallbackTarget(nullptr);
  EXPECT_FALSE(trigger.triggerCallback());
  EXPECT_TRUE(log.calls.empty());
}

struct TimerCase {
  const char* name;
  float duration;
  int flags;
  std::vector<float> updates;
  // Needs at least as many entries as updates, because the test indexes it with the update number.
  std::vector<int> firesAfter;  // total fires after each update
  float elapsed;                // at the end
};

// Test names show the case name, not the bytes of the record.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerScenarioTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerScenarioTest, FiresAndCounts) {
  const TimerCase& c = GetParam();
  CallbackLog log;
  Timer timer(c.duration, c.flags);
  timer.setCallback(&log, 9, 0);
  for (size_t i = 0; i < c.updates.size(); ++i) {
    timer.onUpdate(c.updates[i]);
    EXPECT_EQ(static_cast<int>(log.calls.size()), c.firesAfter[i]) << "after update " << i;
  }
  // Compared with a tolerance because sums such as 0.6f + 0.6f + 0.6f are not exact in float.
  EXPECT_NEAR(timer.getElapsed(), c.elapsed, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Timer, TimerScenarioTest,
    ::testing::Values(
        // Duration 0 is expired from the start, so it never crosses.
        TimerCase{"ZeroDuration", 0.0f, 0, {0.5f}, {0}, 0.5f},
        TimerCase{"OnceFiresOnCrossingOnly", 1.0f, 0, {0.6f, 0.6f, 0.6f}, {0, 1, 1}, 1.8f},
        TimerCase{"RepeatDropsRemainder", 1.0f, Timer::REPEAT, {0.6f, 0.6f}, {0, 1}, 0.0f},
        TimerCase{"RepeatKeepsRemainder", 1.0f, Timer::REPEAT | Timer::KEEP_REMAINDER, {0.6f, 0.6f}, {0, 1}, 0.2f},
        TimerCase{"RepeatKeepsRate", 1.0f, Timer::REPEAT | Timer::KEEP_REMAINDER, {0.6f, 0.6f, 0.6f, 0.6f},
                  {0, 1, 1, 2}, 0.4f},
        // Several periods in one update fire once.
        TimerCase{"LongFrameKeepRemainder", 1.0f, Timer::REPEAT | Timer::KEEP_REMAINDER, {3.5f}, {1}, 0.5f},
        TimerCase{"LongFrameDropRemainder", 1.0f, Timer::REPEAT, {3.5f}, {1}, 0.0f},
        TimerCase{"ClampHoldsAtZeroAndDuration", 1.0f, Timer::CLAMP, {-0.5f, 5.0f, 5.0f}, {0, 1, 1}, 1.0f},
        TimerCase{"ClampWithRepeat", 1.0f, Timer::CLAMP | Timer::REPEAT, {1.5f, 0.5f}, {1, 1}, 0.5f},
        // Without clamp, negative time just counts back.
        TimerCase{"NegativeUpdate", 1.0f, 0, {-0.5f, 1.4f}, {0, 0}, 0.9f}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(TimerTest, ProgressAndRemaining) {
  Timer zero(0.0f, 0);
  EXPECT_TRUE(zero.isExpired());
  EXPECT_EQ(zero.getProgress(), 1.0f);
  EXPECT_EQ(zero.getRemainingFraction(), 0.0f);
  // With a duration of 0 there is no ratio to take: progress is 1 once expired and 0 while the
  // elapsed time is still negative.
  zero.setElapsed(-1.0f);
  EXPECT_EQ(zero.getProgress(), 0.0f);

  Timer t(2.0f, 0);
  t.onUpdate(0.5f);
  EXPECT_FLOAT_EQ(t.getProgress(), 0.25f);
  EXPECT_FLOAT_EQ(t.getRemaining(), 1.5f);
  EXPECT_FLOAT_EQ(t.getRemainingFraction(), 0.75f);
  t.onUpdate(2.0f);
  EXPECT_FLOAT_EQ(t.getRemaining(), -0.5f);  // overdue
  // Remaining time is stored as elapsed time: 2.0 - 0.5 gives 1.5.
  t.setRemaining(0.5f);
  EXPECT_FLOAT_EQ(t.getElapsed(), 1.5f);
}

TEST(TimerTest, SetElapsedNeverFiresAndExpiredStaysSilent) {
  CallbackLog log;
  Timer t(1.0f, 0);
  t.setCallback(&log, 1, 0);
  t.setElapsed(2.0f);  // set past the end: no fire now or on the next update
  t.onUpdate(0.1f);
  EXPECT_TRUE(log.calls.empty());
  // Set back, it fires on the next crossing.
  t.setRemaining(0.5f);
  // Half a second remains of one. The steps reach 0.75 and then exactly 1.0, both exact in float,
  // so arriving at the duration already counts as crossing it.
  EXPECT_FALSE(t.advance(0.25f));
  EXPECT_TRUE(t.advance(0.25f));
  EXPECT_EQ(log.calls.size(), 1u);
  // A one-shot timer fires again only after a restart.
  t.onUpdate(1.0f);
  EXPECT_EQ(log.calls.size(), 1u);
  // The elapsed time is 2.0 here; without KEEP_REMAINDER the restart drops all of it.
  t.restart();
  EXPECT_EQ(t.getElapsed(), 0.0f);
  t.onUpdate(1.0f);
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST(TimerTest, SetFlagsAppliesAtOnce) {
  CallbackLog log;
  Timer expired(1.0f, 0);
  expired.setCallback(&log, 1, 0);
  expired.setElapsed(1.0f);
  expired.setFlags(Timer::REPEAT);  // the expiry happened before: nothing fires
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(expired.getFlags(), Timer::REPEAT);

  Timer running(1.0f, 0);
  running.setCallback(&log, 2, 0);
  running.setElapsed(-3.0f);
  // The clamp applies to the time already stored, so -3 becomes 0 without waiting for an update.
  running.setFlags(Timer::CLAMP);
  EXPECT_EQ(running.getElapsed(), 0.0f);
  EXPECT_TRUE(log.calls.empty());
}

TEST(TimerTest, SetDurationRestartsOnRequest) {
  Timer t(1.0f, Timer::KEEP_REMAINDER);
  t.setElapsed(2.5f);
  t.setDuration(2.0f, false);
  EXPECT_EQ(t.getElapsed(), 2.5f);
  // With KEEP_REMAINDER a restart keeps what exceeds the new duration: 2.5 against 2.0 leaves 0.5.
  t.setDuration(2.0f, true);
  EXPECT_FLOAT_EQ(t.getElapsed(), 0.5f);
  // A duration of 0 has no remainder, so the restart has to give plain 0.
  t.setDuration(0.0f, true);
  EXPECT_EQ(t.getElapsed(), 0.0f);
}

// Restarting after a frame of huge or endless length must end at once.
TEST(TimerTest, RestartAfterHugeOrInfiniteTimeEnds) {
  // Subtracting the duration in a loop would not end for these values. Floats near 1e9 are 64
  // apart, so taking away 0.001 changes nothing, and infinity stays infinity.
  struct Case {
    float dt;
  } cases[] = {{1e9f}, {std::numeric_limits<float>::max()}, {std::numeric_limits<float>::infinity()}};
  for (const Case& c : cases) {
    CallbackLog log;
    Timer t(1e-3f, Timer::REPEAT | Timer::KEEP_REMAINDER);
    t.setCallback(&log, 1, 0);
    t.onUpdate(c.dt);
    EXPECT_EQ(log.calls.size(), 1u) << c.dt;
    // NaN fails both this comparison and the next, so they also rule out a remainder computed from
    // infinity as NaN.
    EXPECT_GE(t.getElapsed(), 0.0f) << c.dt;
    EXPECT_LT(t.getElapsed(), t.getDuration()) << c.dt;
  }
}

// A timer that notes its own destruction.
struct TrackedTimer : Timer {
  TrackedTimer(float duration, int flags, bool* destroyed) : Timer(duration, flags), m_destroyed(destroyed) {}
  // Writes through the pointer, so the flag must outlive the timer. The tests declare it first,
  // which makes it the last local to go.
  ~TrackedTimer() override { *m_destroyed = true; }
  bool* m_destroyed;
};

// Removes its timer from the holder and drops the last reference to it.
struct SelfReleaser : ICallbackTarget {
  UpdateTargetHolder* holder = nullptr;
  Qel::SmartPtr<Timer> timer;
  bool* destroyed = nullptr;
  bool aliveDuringCallback = false;
  void onCallback(int, intptr_t) override {
    // The pointer is taken from `timer` before the release, while it still refers to the timer.
    holder->removeUpdateTarget(timer.get());
    timer.release();
    // Read right after the last outside reference is gone: it is true only if the running update
    // itself keeps the timer alive until the callback returns.
    aliveDuringCallback = !*destroyed;
  }
};

TEST(TimerTest, CallbackReleasingItsTimerDuringUpdate) {
  for (int flags : {0, Timer::REPEAT, Timer::REPEAT | Timer::KEEP_REMAINDER | Timer::CLAMP}) {
    bool destroyed = false;
    UpdateTargetHolder holder;
    SelfReleaser releaser;
    releaser.holder = &holder;
    releaser.destroyed = &destroyed;
    releaser.timer = new TrackedTimer(1.0f, flags, &destroyed);
    releaser.timer->setCallback(&releaser, 1, 0);
    holder.addUpdateTarget(releaser.timer.get());

    Qel::List<IUpdateTarget*> targets = holder.getUpdateTargets();
    // A step of 1.5 crosses the duration of 1.0 under each flag set, so the callback runs on this
    // first update.
    for (int i = 0; i < targets.size(); ++i) targets[i]->onUpdate(1.5f);

    EXPECT_TRUE(releaser.aliveDuringCallback) << flags;
    // Keeping the timer alive must end with the update, or the timer would leak.
    EXPECT_TRUE(destroyed) << flags;
    EXPECT_EQ(holder.getUpdateTargets().size(), 0);
  }
}

TEST(TimerTest, CallbackReleasingItsTimerDuringAdvance) {
  bool destroyed = false;
  // The timer is never added here, so the callback also removes a target the holder does not have.
  UpdateTargetHolder holder;
  SelfReleaser releaser;
  releaser.holder = &holder;
  releaser.destroyed = &destroyed;
  Timer* raw = new TrackedTimer(1.0f, 0, &destroyed);
  releaser.timer = raw;
  raw->setCallback(&releaser, 1, 0);
  // The timer is gone when advance returns, yet its answer must still be right: a one-shot timer
  // at 1.0 is expired. `raw` must not be used after this line.
  EXPECT_TRUE(raw->advance(1.0f));
  EXPECT_TRUE(releaser.aliveDuringCallback);
  EXPECT_TRUE(destroyed);
}

// An uncounted timer (a member of another object) is simply updated.
TEST(TimerTest, EmbeddedTimerIsNotCounted) {
  struct Owner : ICallbackTarget {
    Timer timer{0.5f, Timer::REPEAT};
    int fired = 0;
    void onCallback(int, intptr_t) override { ++fired; }
  } owner;
  owner.timer.setCallback(&owner, 1, 0);
  EXPECT_FALSE(owner.timer.advance(0.5f));  // fired and restarted
  EXPECT_EQ(owner.fired, 1);
  // The count must still be 0 after a fire. Counting up and back down to 0 would destroy a timer
  // that is a member of a stack object.
  EXPECT_EQ(owner.timer.getRefCount(), 0);
}

// advance counts exactly as onUpdate does and answers isExpired afterwards.
TEST(TimerTest, AdvanceMatchesOnUpdate) {
  // Mixes crossings, a step back and an empty step. With REPEAT alone the time runs 0.3, 0.7, 1.2
  // (fires, back to 0), -0.2, 1.5 (fires), 0, 0.25, 2.75 (fires).
  const float steps[] = {0.3f, 0.4f, 0.5f, -0.2f, 1.7f, 0.0f, 0.25f, 2.5f};
  for (int flags : {0, Timer::CLAMP, Timer::REPEAT, Timer::REPEAT | Timer::KEEP_REMAINDER, Timer::CLAMP | Timer::REPEAT}) {
    CallbackLog byUpdate, byAdvance;
    Timer a(1.0f, flags), b(1.0f, flags);
    a.setCallback(&byUpdate, 1, 0);
    b.setCallback(&byAdvance, 1, 0);
    for (float dt : steps) {
      a.onUpdate(dt);
      EXPECT_EQ(b.advance(dt), a.isExpired()) << flags << " " << dt;
      EXPECT_FLOAT_EQ(b.getElapsed(), a.getElapsed()) << flags << " " << dt;
      EXPECT_EQ(byAdvance.calls.size(), byUpdate.calls.size()) << flags << " " << dt;
    }
    // Two timers that never fire would agree as well, so each flag set must have fired at least
    // once.
    EXPECT_FALSE(byUpdate.calls.empty()) << flags;
  }
}

}  // namespace
