/*
 * Runs mode transitions frame by frame and compares the events the modes record with the expected
 * order. The fixture stacks mode "b" under mode "a"; a test then pushes a fade on top. The first
 * half darkens the screen, the midpoint ends or pushes the target, and a follow-up fade uncovers
 * the result. Frame counts follow from fade speed and step length, so the tests check timing as
 * well as order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "apptestkit.h"
#include "core/modetransition.h"
#include "qel2/error.h"

using apptest::AppFixture;
using apptest::Events;
using apptest::RecMode;
using Qel::SmartPtr;

namespace {

// A fade that records the steps it is given.
class RecFade : public TrnFadeToBlack {
 public:
  RecFade(float speed, std::vector<float>* steps) : TrnFadeToBlack(speed), m_steps(steps) {}
  bool step(float dt) override {
    m_steps->push_back(dt);
    return TrnFadeToBlack::step(dt);
  }
  // Shares the step list, so both halves of a transition end up in one vector. The speed is fixed
  // at 2 and does not follow the first half's.
  ModeTransition* createFollowUp() override { return new RecFade(2.0f, m_steps); }

 private:
  std::vector<float>* m_steps;
};

class TransitionTest : public ::testing::Test, public AppFixture {
 protected:
  void SetUp() override {
    start();
    app->events = nullptr;  // only the modes' events
    below = new RecMode("b", &events);
    ending = new RecMode("a", &events);
    app->pushMode(below);
    app->pushMode(ending);
    // One frame runs and the log is then emptied, so a test sees only what its own transition
    // causes.
    frame(16);
    events.clear();
  }
  // Finds the first occurrence in the whole log, so framesUntil returns 1 at once if the event was
  // logged before it was called.
  int indexOf(const std::string& e) {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
  }
  // Frames of ms until the event appears; -1 when it does not within max.
  int framesUntil(const std::string& e, int ms, int max) {
    for (int i = 1; i <= max; ++i) {
      frame(ms);
      if (indexOf(e) >= 0) return i;
    }
    return -1;
  }

  RecMode* below = nullptr;
  // The app owns both modes. After a transition has ended this one, the pointer dangles.
  RecMode* ending = nullptr;
};

TEST_F(TransitionTest, FullFadeEndsTheModeAndRevealsTheOneBelow) {
  std::vector<float> steps;
  RecFade* fade = new RecFade(2.0f, &steps);
  // The arguments are the direction (true darkens), the target, and whether the target is ended
  // (true) or pushed (false).
  fade->setup(true, ending, true);
  app->pushMode(fade);
  EXPECT_EQ(fade->getFlags(), 0x07);
  EXPECT_EQ(fade->getSprite()->getAlpha(), 0.0f);
  EXPECT_EQ(events, (Events{"a losing ?"}));
  events.clear();

  int mid = framesUntil("a end", 16, 100);
  ASSERT_GT(mid, 0);
  // Alpha grew by 2 x dt each step until it reached 1.
  float total = 0.0f;
  for (float dt : steps) total += dt;
  EXPECT_EQ(static_cast<int>(steps.size()), mid);
  // The last step may overshoot full alpha by less than one step, hence the tolerance. With steps
  // of 0.016 s, 0.5 / 0.016 = 31.25, so the midpoint comes at about frame 32.
  EXPECT_NEAR(total * 2.0f, 1.0f, 2.0f * steps.back());
  EXPECT_NEAR(mid, 0.5f / steps[0], 1.5f);
  // Nothing below the transition was updated or told about the top.
  for (const std::string& e : events) EXPECT_EQ(e.find("update"), std::string::npos) << e;
  // "b top" is still absent: the follow-up fade lies above b until it is done.
  EXPECT_EQ(events, (Events{"a end", "a endDone", "b losing ?", "a deleted"}));

  // Marks where the second half starts in the shared step list.
  size_t fadeOutSteps = steps.size();
  int end = framesUntil("b top", 16, 100);
  ASSERT_GT(end, 0);
  EXPECT_NEAR(end, mid, 2);
  EXPECT_NEAR(static_cast<float>(steps.size() - fadeOutSteps), 0.5f / steps[0], 1.5f);
  EXPECT_EQ(events, (Events{"a end", "a endDone", "b losing ?", "a deleted", "b top"}));
  EXPECT_EQ(app->getTopMode(), below);
  frame(16);
  EXPECT_EQ(app->getModeCount(), 1);
  // Finding the text at position 0 is a prefix test, since the update event carries more text
  // after it.
  EXPECT_EQ(events.back().rfind("b update", 0), 0u);
}

TEST_F(TransitionTest, LongFramesAreLimitedToAThirtiethOfASecond) {
  std::vector<float> steps;
  RecFade* fade = new RecFade(2.0f, &steps);
  fade->setup(true, ending, true);
  app->pushMode(fade);
  int mid = framesUntil("a end", 100, 100);
  // Each step counts as 1/30 s and adds 1/15 of alpha, which makes 15 frames. With the full 100 ms
  // it would be 0.2 per frame and only 5 frames.
  EXPECT_EQ(mid, 15);
  for (float dt : steps) EXPECT_FLOAT_EQ(dt, 0.033333335f);
}

TEST_F(TransitionTest, PushedTargetBecomesTopOnlyAfterTheFadeIn) {
  RecMode* next = new RecMode("n", &events);
  TrnFadeToBlack* fade = new TrnFadeToBlack(0.5f);
  fade->setup(true, next, false);
  app->pushMode(fade);
  // Steps of 1/30 s at 0.5 per second: 60 frames; the fade-in 15.
  int mid = framesUntil("n begin", 50, 200);
  EXPECT_NEAR(mid, 60, 1);
  // Index 1 is the mode directly under the top, where the follow-up fade now sits.
  EXPECT_EQ(app->getMode(1), next);
  // The follow-up fades in at speed 2 whatever the first half's speed was.
  TrnFadeToBlack* followUp = dynamic_cast<TrnFadeToBlack*>(app->getTopMode());
  ASSERT_NE(followUp, nullptr);
  EXPECT_FLOAT_EQ(followUp->getSpeed(), 2.0f);
  EXPECT_FALSE(followUp->getDirection());
  // The second half starts fully black, so there is no jump in brightness at the midpoint.
  EXPECT_EQ(followUp->getSprite()->getAlpha(), 1.0f);
  int end = framesUntil("n top", 50, 200);
  EXPECT_NEAR(end, 15, 1);
  EXPECT_EQ(app->getTopMode(), next);
  // These are b, a and n: pushing a target leaves the modes below it in place.
  EXPECT_EQ(app->getModeCount(), 3);
  EXPECT_LT(indexOf("n losing ?"), indexOf("n top"));
}

TEST_F(TransitionTest, FadeSpriteCoversTheScreen) {
  TrnFadeToBlack* fade = new TrnFadeToBlack(2.0f);
  fade->setup(true, ending, true);
  app->pushMode(fade);
  SmartPtr<Sprite> s = fade->getSprite();
  // The image is 10 wide, so this scale stretches it to 1030.
  EXPECT_EQ(s->getScaleX(), 103.0f);
  EXPECT_EQ(s->getScaleY(), 77.0f);
  EXPECT_EQ(s->getLayer(), 0);
  EXPECT_EQ(s->getImage()->getWidth(), 10);
  EXPECT_FALSE(s->getImage()->hasAlpha());
  EXPECT_EQ(s->getImage()->getCanvasPixel(5, 5), Color(0, 0, 0, 255));
  EXPECT_EQ(fade->getSprites().size(), 1);
  // A step of 0 at the start of a fade ends it at once.
  EXPECT_FALSE(fade->step(0.0f));
  // At speed 2 this step lifts alpha from 0 to 0.2, short of 1, so the fade reports that it goes
  // on.
  EXPECT_TRUE(fade->step(0.1f));
}

TEST_F(TransitionTest, EndingATargetBelowTheTopFailsAtTheMidpoint) {
  RecMode* above = new RecMode("c", &events);
  app->pushMode(above);
  TrnFadeToBlack* fade = new TrnFadeToBlack(2.0f);
  fade->setup(true, ending, true);
  app->pushMode(fade);
  bool raised = false;
  // The midpoint comes after about 32 frames of 16 ms, so 60 are enough, and the bound ends the
  // loop if nothing is raised.
  for (int i = 0; i < 60 && !raised; ++i) {
    try {
      frame(16);
    } catch (Qel::FatalErrorException& e) {
      raised = true;
      EXPECT_EQ(std::string(e.getMessage()).rfind("Only the topmost mode can call endMode()", 0), 0u);
    }
  }
  EXPECT_TRUE(raised);
  // The exception must not leave the app marked as still switching modes.
  EXPECT_FALSE(app->isModeSwitchInProgress());
}

}  // namespace

namespace {

TEST_F(TransitionTest, ATargetNotYetPushedGoesWithItsTransitionOnly) {
  // Dropped before the midpoint: the target goes with it.
  RecMode* lost = new RecMode("l", &events);
  TrnFadeToBlack* dropped = new TrnFadeToBlack(0.5f);
  dropped->setup(true, lost, false);
  delete dropped;
  // Exactly one: the transition owns a target that is not yet pushed, and must delete it once
  // only.
  EXPECT_EQ(std::count(events.begin(), events.end(), "l deleted"), 1);

  // Handed over: the stack owns it once the transitions are gone.
  RecMode* next = new RecMode("n", &events);
  TrnFadeToBlack* fade = new TrnFadeToBlack(2.0f);
  fade->setup(true, next, false);
  app->pushMode(fade);
  ASSERT_GT(framesUntil("n top", 50, 200), 0);
  // Gives the finished transitions a few frames to go away, so that a target deleted along with
  // them would show in the log.
  for (int i = 0; i < 5; ++i) frame(50);
  EXPECT_EQ(app->getTopMode(), next);
  EXPECT_EQ(indexOf("n deleted"), -1);
}

}  // namespace
