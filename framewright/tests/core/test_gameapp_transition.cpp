/*
 * Checks how the app runs a mode change through a transition, both when a mode is pushed with one
 * and when a mode ends with one. The recording transition writes its setup arguments into the
 * event list that the fixture's modes also write to, so one log shows who was told what. In both
 * cases the transition itself becomes the top mode.
 */
#include <gtest/gtest.h>

#include "apptestkit.h"
#include "core/modetransition.h"
#include "qel2/error.h"

using namespace apptest;

namespace {

// Records how it was set up instead of running a transition.
class RecTransition : public ModeTransition {
 public:
  explicit RecTransition(Events* e) : events(e) {}
  void setup(bool direction, GameMode* target, bool endTarget) override {
    // The cast gives null for a target that is not a RecMode, and for a null target, so both are
    // logged as "?".
    RecMode* m = dynamic_cast<RecMode*>(target);
    events->push_back(std::string("setup ") + (direction ? "1 " : "0 ") + (m ? m->name : "?") + (endTarget ? " 1" : " 0"));
  }
  ModeTransition* createFollowUp() override { return new RecTransition(events); }
  bool step(float) override { return true; }
  Events* events;
};

class PushTransitionTest : public ::testing::Test, public AppFixture {};

TEST_F(PushTransitionTest, TransitionsAreSetUpAndPushed) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  app->pushMode(a);
  RecTransition* t1 = new RecTransition(&events);
  app->pushTransition(b, t1);
  EXPECT_EQ(events.back(), "A losing ?");
  EXPECT_NE(std::find(events.begin(), events.end(), "setup 1 B 0"), events.end());
  EXPECT_EQ(app->getTopMode(), t1);
  RecTransition* t2 = new RecTransition(&events);
  a->endWithTransition(t2);
  EXPECT_NE(std::find(events.begin(), events.end(), "setup 1 A 1"), events.end());
  EXPECT_EQ(app->getTopMode(), t2);
  delete b;  // never pushed
}

TEST_F(PushTransitionTest, NullTransitionAsserts) {
  start();
  RecMode* a = new RecMode("A", &events);
  app->pushMode(a);
  for (int i = 0; i < 2; ++i) {
    try {
      if (i == 0)
        app->pushTransition(a, nullptr);
      else
        a->endWithTransition(nullptr);
      // FAIL() returns from the test, so the second round runs only if the first call threw.
      FAIL();
    } catch (const Qel::AssertFailException& e) {
      EXPECT_STREQ(e.getMessage(), "Assertion failed : pTransition");
    }
  }
}

}  // namespace
