#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qel2/error.h"
#include "graphics/sprite.h"
#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"

using Qel::SmartPtr;

namespace {

// A controller that logs its calls and is done after a number of updates
// (never when 0).
class Probe : public SpriteController {
 public:
  Probe(std::vector<std::string>& log, const char* name, int updatesToDone)
      : m_log(log), m_name(name), m_iLeft(updatesToDone) {}
  ~Probe() override { m_log.push_back(m_name + " deleted"); }
  void onStart(const SmartPtr<Sprite>&) override { m_log.push_back(m_name + " start"); }
  bool update(float dt, const SmartPtr<Sprite>&) override {
    char buf[64];
    snprintf(buf, sizeof(buf), " update %.2f", dt);
    m_log.push_back(m_name + buf);
    return m_iLeft > 0 && --m_iLeft == 0;
  }
  bool finish(const SmartPtr<Sprite>&) override {
    m_log.push_back(m_name + " finish");
    return true;
  }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
  int m_iLeft;
};

class Target : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t value) override { calls.push_back({id, value}); }
  std::vector<std::pair<int, intptr_t>> calls;
};

class ControllerTest : public ::testing::Test {
 protected:
  // Runs frames of dt until the sprite has no controller; answers the frame
  // (1-based) in which the last one was dropped, or -1 after maxFrames.
  int runUntilEmpty(float dt, int maxFrames) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
      sprite->updateControllers(dt);
      if (sprite->getControllerCount() == 0) return frame;
    }
    return -1;
  }
  // The frame in which the callback target was first called.
  int frameOfCallback(float dt, int maxFrames) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
      sprite->updateControllers(dt);
      if (!target.calls.empty()) return frame;
    }
    return -1;
  }

  // Declared before the sprite: its controllers log while it is destroyed.
  std::vector<std::string> log;
  Target target;
  SmartPtr<Sprite> sprite{new Sprite()};
};

TEST_F(ControllerTest, QueueReportsTheFrameAfterItsLastChild) {
  // Delay done in frame 4, the callback in frame 5, the queue in frame 6.
  SCQueue* q = new SCQueue(Qel::List<SpriteController*>(new SCDelay(1.0f), new SCCallback(&target, 7, 42)));
  sprite->addController(q);
  EXPECT_EQ(frameOfCallback(0.25f, 10), 5);
  EXPECT_EQ(target.calls[0], std::make_pair(7, intptr_t(42)));
  sprite->updateControllers(0.25f);
  EXPECT_EQ(sprite->getControllerCount(), 0);
  EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(ControllerTest, QueueStartsOnlyItsFirstChild) {
  SCQueue* q = new SCQueue();
  q->add(new Probe(log, "a", 1));
  q->add(new Probe(log, "b", 1));
  sprite->addController(q);
  EXPECT_EQ(q->getControllerCount(), 2);
  sprite->updateControllers(0.1f);
  sprite->updateControllers(0.1f);
  sprite->updateControllers(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a update 0.10", "a deleted", "b update 0.10", "b deleted"}));
  EXPECT_EQ(sprite->getControllerCount(), 0);
}

TEST_F(ControllerTest, EmptyCompositesAndLoop) {
  sprite->addController(new SCQueue());
  sprite->addController(new SCSet());
  sprite->addController(new SCLoop(Qel::List<SpriteController*>(new SCDelay(0.1f))));
  sprite->updateControllers(0.05f);
  EXPECT_EQ(sprite->getControllerCount(), 1);
  for (int i = 0; i < 50; ++i) sprite->updateControllers(0.05f);
  EXPECT_EQ(sprite->getControllerCount(), 1);

  SmartPtr<Sprite> other(new Sprite());
  other->addController(new SCLoop());
  try {
    other->updateControllers(0.1f);
    FAIL();
  } catch (Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "List index out of range : 0 (have 0)");
  }
}

TEST_F(ControllerTest, SetIsDoneWithItsLongestChild) {
  SCSet* set = new SCSet(Qel::List<SpriteController*>(new SCDelay(0.5f), new SCDelay(1.0f)));
  sprite->addController(set);
  sprite->updateControllers(0.25f);
  sprite->updateControllers(0.25f);
  EXPECT_EQ(set->getControllerCount(), 1);
  EXPECT_EQ(runUntilEmpty(0.25f, 10), 2);  // frames 3 and 4
}

TEST_F(ControllerTest, LoopRestartsItsChildren) {
  SCLoop* loop = new SCLoop();
  loop->add(new Probe(log, "a", 2));
  sprite->addController(loop);
  for (int i = 0; i < 4; ++i) sprite->updateControllers(0.5f);
  // Only the timer and onStart restart a child: the probe's own count of
  // updates is not reset, so it is never done again.
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a update 0.50", "a update 0.50", "a start", "a update 0.50",
                                           "a update 0.50"}));

  SmartPtr<Sprite> s2(new Sprite());
  SCDelay* d = new SCDelay(1.0f);
  s2->addController(new SCLoop(Qel::List<SpriteController*>(d)));
  s2->updateControllers(0.75f);
  EXPECT_FLOAT_EQ(d->getTimer()->getElapsed(), 0.75f);
  s2->updateControllers(0.75f);  // done, restarted with elapsed 0
  EXPECT_FLOAT_EQ(d->getTimer()->getElapsed(), 0.0f);
  s2->updateControllers(0.5f);
  EXPECT_FLOAT_EQ(d->getTimer()->getElapsed(), 0.5f);
}

TEST_F(ControllerTest, RandomDelayIsStartedOnlyAsFirstChild) {
  SCRandomDelay* first = new SCRandomDelay(2.0f, 3.0f, 1234);
  SCRandomDelay* second = new SCRandomDelay(2.0f, 3.0f, 99);
  SCQueue* q = new SCQueue(Qel::List<SpriteController*>(first, second));
  sprite->addController(q);
  float drawn = first->getTimer()->getDuration();
  EXPECT_GE(drawn, 2.0f);
  EXPECT_LT(drawn, 3.0f);
  EXPECT_EQ(second->getTimer()->getDuration(), 0.0f);
  int frames = runUntilEmpty(0.1f, 100);
  // First done after ceil(drawn / 0.1) frames; the unstarted second at
  // once the frame after; the queue one frame later.
  int firstFrames = static_cast<int>(std::ceil(drawn / 0.1f - 1e-4f));
  EXPECT_NEAR(frames, firstFrames + 2, 1);

  SCRandomDelay* again = new SCRandomDelay(1.0f, 9.0f, 5);
  SmartPtr<Sprite> s2(new Sprite());
  s2->addController(new SCLoop(Qel::List<SpriteController*>(again)));
  float d1 = again->getTimer()->getDuration();
  for (int i = 0; i < 100 && again->getTimer()->getDuration() == d1; ++i) s2->updateControllers(0.25f);
  EXPECT_NE(again->getTimer()->getDuration(), d1);
  EXPECT_EQ(again->getTimer()->getElapsed(), 0.0f);
}

TEST_F(ControllerTest, DelayControllerStartsItsChildWithTheOvershoot) {
  sprite->addController(new SCDelayController(0.5f, new Probe(log, "c", 2)));
  sprite->updateControllers(0.2f);
  sprite->updateControllers(0.2f);
  EXPECT_TRUE(log.empty());
  sprite->updateControllers(0.2f);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "c start");
  EXPECT_EQ(log[1], "c update 0.10");
  sprite->updateControllers(0.2f);
  EXPECT_EQ(sprite->getControllerCount(), 0);  // second update: done
  EXPECT_EQ(log.back(), "c deleted");

  log.clear();
  sprite->addController(new SCDelayController(0.0f, new Probe(log, "z", 1)));
  sprite->updateControllers(0.2f);
  EXPECT_EQ(log, (std::vector<std::string>{"z update 0.20", "z deleted"}));
}

TEST_F(ControllerTest, WhenDoneAndCallbackWhenDone) {
  // Behind two delays the callback fires once the longer one is gone.
  sprite->addController(new SCDelay(0.5f));
  sprite->addController(new SCDelay(1.0f));
  sprite->addController(new SCCallbackWhenDone(&target, 1, 2));
  EXPECT_EQ(frameOfCallback(0.25f, 10), 4);
  EXPECT_EQ(sprite->getControllerCount(), 0);

  // Inside a set that is the only controller it fires at once.
  Target t2;
  sprite->addController(new SCSet(Qel::List<SpriteController*>(new SCDelay(1.0f), new SCCallbackWhenDone(&t2, 3, 4))));
  sprite->updateControllers(0.25f);
  EXPECT_EQ(t2.calls.size(), 1u);
  sprite->clearControllers();

  // The follow-up is handed over and updated in the same walk.
  sprite->addController(new SCDelay(0.5f));
  sprite->addController(new SCWhenDone(new Probe(log, "next", 0)));
  sprite->updateControllers(0.25f);
  EXPECT_TRUE(log.empty());
  sprite->updateControllers(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"next start", "next update 0.25"}));
  EXPECT_EQ(sprite->getControllerCount(), 1);
}

// A target that counts its calls outside itself.
class CountingTarget : public ICallbackTarget {
 public:
  explicit CountingTarget(int& calls) : m_calls(calls) {}
  void onCallback(int, intptr_t) override { ++m_calls; }

 private:
  int& m_calls;
};

TEST_F(ControllerTest, ACallbackWhoseTargetIsGoneIsDropped) {
  // A dialog closed at once while its closing animation still runs: the
  // animation's callback step outlives it and must not call it.
  int calls = 0;
  auto* gone = new CountingTarget(calls);
  sprite->addController(new SCQueue(Qel::List<SpriteController*>(new SCDelay(0.5f), new SCCallback(gone, 1, 0))));
  sprite->addController(new SCCallbackWhenDone(gone, 2, 0));
  delete gone;
  EXPECT_EQ(runUntilEmpty(0.25f, 10), 4);
  EXPECT_EQ(calls, 0);

  // A live target is still called, a copy of it being a target of its own.
  CountingTarget kept(calls);
  auto* copy = new CountingTarget(kept);
  sprite->addController(new SCCallback(&kept, 1, 0));
  sprite->addController(new SCCallback(copy, 1, 0));
  delete copy;
  sprite->updateControllers(0.25f);
  EXPECT_EQ(calls, 1);
}

TEST_F(ControllerTest, FinishRunsEveryControllerToItsEnd) {
  sprite->addController(new Probe(log, "a", 0));
  sprite->addController(new Probe(log, "b", 0));
  sprite->finishControllers();
  EXPECT_EQ(sprite->getControllerCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "b start", "a finish", "a deleted", "b finish", "b deleted"}));

  log.clear();
  sprite->addController(new SCWhenDone(new Probe(log, "f", 0)));
  sprite->finishControllers();
  EXPECT_EQ(log, (std::vector<std::string>{"f start", "f finish", "f deleted"}));
  EXPECT_EQ(sprite->getControllerCount(), 0);

  // A queue finishes children that never started; a callback fires once.
  log.clear();
  sprite->addController(
      new SCQueue(Qel::List<SpriteController*>(new Probe(log, "q1", 0), new SCCallback(&target, 5, 6))));
  sprite->finishControllers();
  EXPECT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(sprite->getControllerCount(), 0);

  // A delay controller starts its child before finishing it.
  log.clear();
  sprite->addController(new SCDelayController(3.0f, new Probe(log, "d", 0)));
  sprite->finishControllers();
  EXPECT_EQ(log, (std::vector<std::string>{"d start", "d finish", "d deleted"}));
}

TEST_F(ControllerTest, PauseRemoveAndRanges) {
  sprite->addController(new Probe(log, "p", 0));
  sprite->pauseControllers();
  sprite->updateControllers(1.0f);
  EXPECT_EQ(log.size(), 1u);
  sprite->resumeControllers();
  sprite->updateControllers(1.0f);
  EXPECT_EQ(log.size(), 2u);
  SpriteController* p = sprite->getController(0);
  sprite->removeController(p);
  EXPECT_EQ(log.back(), "p deleted");
  SCDelay stranger(1.0f);
  sprite->removeController(&stranger);  // not listed: ignored
  try {
    sprite->getController(0);
    FAIL();
  } catch (Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "List index out of range : 0 (have 0)");
  }
  SCQueue q;
  EXPECT_THROW(q.getController(1), Qel::FatalErrorException);

  // Removal controllers on a sprite that sits in no mode are done at once.
  sprite->addController(new SCRemove());
  sprite->addController(new SCRemoveWhenDone());
  sprite->updateControllers(0.1f);
  EXPECT_EQ(sprite->getControllerCount(), 0);
}

// A controller that clears the sprite's controllers while being updated.
class Clearer : public SpriteController {
 public:
  bool update(float, const SmartPtr<Sprite>& sprite) override {
    sprite->clearControllers();
    return true;
  }
};

TEST_F(ControllerTest, ControllerThatClearsTheListDuringTheWalk) {
  sprite->addController(new SCDelay(5.0f));
  sprite->addController(new Clearer());
  sprite->addController(new SCDelay(5.0f));
  sprite->updateControllers(0.1f);
  EXPECT_EQ(sprite->getControllerCount(), 0);
}

// Takes itself off its sprite while it runs, in one of three ways, and
// logs to a list outside itself both its return and its deletion.
std::vector<std::string>* g_walkLog = nullptr;

class SelfTaker : public SpriteController {
 public:
  enum Way { Clear, Remove, Finish };
  explicit SelfTaker(Way way) : m_way(way) {}
  ~SelfTaker() override { g_walkLog->push_back("deleted"); }
  bool update(float, const SmartPtr<Sprite>& sprite) override {
    Way way = m_way;
    if (way == Clear) sprite->clearControllers();
    if (way == Remove) sprite->removeController(this);
    if (way == Finish) sprite->finishControllers();
    g_walkLog->push_back("returned");
    return false;
  }
  bool finish(const SmartPtr<Sprite>&) override { return true; }

 private:
  Way m_way;
};

TEST_F(ControllerTest, ARunningControllerTakenOffIsDeletedOnlyAfterItReturns) {
  g_walkLog = &log;
  for (SelfTaker::Way way : {SelfTaker::Clear, SelfTaker::Remove, SelfTaker::Finish}) {
    SCOPED_TRACE(static_cast<int>(way));
    log.clear();
    sprite->addController(new SelfTaker(way));
    sprite->addController(new Probe(log, "p", 1));
    sprite->updateControllers(0.1f);
    auto returned = std::find(log.begin(), log.end(), std::string("returned"));
    auto deleted = std::find(log.begin(), log.end(), std::string("deleted"));
    ASSERT_NE(returned, log.end());
    EXPECT_LT(returned, deleted);
    EXPECT_EQ(1, std::count(log.begin(), log.end(), std::string("deleted")));
    sprite->clearControllers();
    EXPECT_EQ(0, sprite->getControllerCount());
  }
  g_walkLog = nullptr;
}

// While it is updated, takes another controller of its sprite off (by
// index, counted when it runs) or runs a walk of the sprite inside its own,
// once; logs its update.
class Meddler : public SpriteController {
 public:
  enum Act { RemoveAt, NestedWalk };
  Meddler(std::vector<std::string>& log, Act act, int index) : m_log(log), m_act(act), m_iIndex(index) {}
  bool update(float dt, const SmartPtr<Sprite>& sprite) override {
    m_log.push_back("m update");
    if (m_bDone) return false;
    m_bDone = true;
    if (m_act == RemoveAt) sprite->removeController(sprite->getController(m_iIndex));
    if (m_act == NestedWalk) sprite->updateControllers(dt);
    return false;
  }

 private:
  std::vector<std::string>& m_log;
  Act m_act;
  int m_iIndex;
  bool m_bDone = false;
};

// Whatever leaves the list while the walk runs (before the running
// controller, after it, or in a walk inside it), each controller still on
// the list is reached once, in order, and a controller that does not run is
// deleted at once.
TEST_F(ControllerTest, TheWalkKeepsItsPlaceWhenOthersLeaveTheList) {
  struct Case {
    Meddler::Act act;
    int index;
    std::vector<std::string> frame;
    std::vector<std::string> next;
  } cases[] = {
      {Meddler::RemoveAt, 0, {"a update 0.10", "m update", "a deleted", "c update 0.10"}, {"m update", "c update 0.10"}},
      {Meddler::RemoveAt, 2, {"a update 0.10", "m update", "c deleted"}, {"a update 0.10", "a deleted", "m update"}},
      // a is done in the inner walk, which runs on to c; the outer one then
      // goes on after m.
      {Meddler::NestedWalk,
       0,
       {"a update 0.10", "m update", "a update 0.10", "a deleted", "m update", "c update 0.10", "c update 0.10"},
       {"m update", "c update 0.10"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(&k - cases));
    sprite->addController(new Probe(log, "a", 2));
    sprite->addController(new Meddler(log, k.act, k.index));
    sprite->addController(new Probe(log, "c", 0));
    log.clear();
    sprite->updateControllers(0.1f);
    EXPECT_EQ(log, k.frame);
    log.clear();
    sprite->updateControllers(0.1f);
    EXPECT_EQ(log, k.next);
    sprite->clearControllers();
  }
}

// A sprite that counts its moves and fades, and takes all its controllers
// off at its second fade.
struct WatchedSprite : Sprite {
  void setPosition(const Point& p) override {
    ++moves;
    Sprite::setPosition(p);
  }
  void setAlpha(float alpha) override {
    Sprite::setAlpha(alpha);
    if (++fades == 2) clearControllers();
  }
  int moves = 0;
  int fades = 0;
};

// The inline kinds reach a derived sprite through its own operations, and
// the walk stays safe when those change the list.
TEST_F(ControllerTest, ADerivedSpriteIsReachedThroughItsOwnOperations) {
  SmartPtr<WatchedSprite> w(new WatchedSprite());
  w->addController(new SCSet(Qel::List<SpriteController*>(new SCLinearFade(1.0f, 0.0f, 1.0f, true),
                                                          new SCLinearPath(Point(8.0f, 0.0f), 1.0f, 0))));
  w->addController(new SCLinearPath(Point(0.0f, 4.0f), 1.0f, 0));
  EXPECT_EQ(w->fades, 1);  // the fade's start
  w->updateControllers(0.5f);
  // The set, taken off while it ran, still moved the sprite; the second
  // path was gone before its turn.
  EXPECT_EQ(w->fades, 2);
  EXPECT_EQ(w->moves, 1);
  EXPECT_EQ(w->getPosition(), Point(4.0f, 0.0f));
  EXPECT_EQ(w->getControllerCount(), 0);
}

// Paths and fades before another kind, in a set or on the sprite, each run
// once in the frame, and so does the rest after them.
TEST_F(ControllerTest, PathsAndFadesBeforeOtherKindsRunOnce) {
  for (bool inSet : {true, false}) {
    SCOPED_TRACE(inSet);
    sprite->setPosition(Point(0.0f, 0.0f));
    Qel::List<SpriteController*> list(new SCLinearPath(Point(8.0f, 0.0f), 1.0f, 0), new Probe(log, "p", 0),
                                      new SCLinearFade(1.0f, 0.0f, 1.0f, true));
    if (inSet) {
      sprite->addController(new SCSet(list));
    } else {
      for (int i = 0; i < list.size(); ++i) sprite->addController(list[i]);
    }
    log.clear();
    for (int frame = 0; frame < 2; ++frame) sprite->updateControllers(0.25f);
    EXPECT_EQ(sprite->getPosition(), Point(4.0f, 0.0f));
    EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"p update 0.25", "p update 0.25"}));
    sprite->clearControllers();
  }
}

TEST_F(ControllerTest, BlendingModeControllerActsOnce) {
  sprite->addController(new SCBlendingMode(1));
  sprite->updateControllers(0.0f);
  EXPECT_EQ(sprite->getBlendingMode(), 1);
  EXPECT_EQ(sprite->getControllerCount(), 0);
}

// Children are updated in their order and deleted the moment they are done,
// the others keeping their order and indexes.
TEST_F(ControllerTest, SetOfFiveKeepsUpdateAndDeleteOrder) {
  Probe* a = new Probe(log, "a", 2);
  Probe* c = new Probe(log, "c", 3);
  Probe* e = new Probe(log, "e", 2);
  SCSet* set = new SCSet(Qel::List<SpriteController*>(a, new Probe(log, "b", 1), c, new Probe(log, "d", 1), e));
  sprite->addController(set);
  log.clear();
  sprite->updateControllers(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"a update 0.50", "b update 0.50", "b deleted", "c update 0.50",
                                           "d update 0.50", "d deleted", "e update 0.50"}));
  ASSERT_EQ(set->getControllerCount(), 3);
  EXPECT_EQ(set->getController(0), a);
  EXPECT_EQ(set->getController(1), c);
  EXPECT_EQ(set->getController(2), e);
  log.clear();
  sprite->updateControllers(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"a update 0.50", "a deleted", "c update 0.50", "e update 0.50", "e deleted"}));
  ASSERT_EQ(set->getControllerCount(), 1);
  EXPECT_EQ(set->getController(0), c);
  log.clear();
  sprite->updateControllers(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"c update 0.50", "c deleted"}));
  EXPECT_EQ(sprite->getControllerCount(), 0);
}

TEST_F(ControllerTest, QueueOfFourKeepsUpdateAndDeleteOrder) {
  Probe* b = new Probe(log, "b", 2);
  Probe* c = new Probe(log, "c", 1);
  Probe* d = new Probe(log, "d", 1);
  SCQueue* q = new SCQueue(Qel::List<SpriteController*>(new Probe(log, "a", 1), b, c, d));
  sprite->addController(q);
  sprite->updateControllers(0.25f);
  ASSERT_EQ(q->getControllerCount(), 3);
  EXPECT_EQ(q->getController(0), b);
  EXPECT_EQ(q->getController(2), d);
  EXPECT_EQ(runUntilEmpty(0.25f, 10), 5);  // b twice, c, d, then the queue
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a update 0.25", "a deleted", "b update 0.25", "b update 0.25",
                                           "b deleted", "c update 0.25", "c deleted", "d update 0.25", "d deleted"}));

  // Deleted with children left: they go in their order.
  log.clear();
  delete new SCQueue(Qel::List<SpriteController*>(new Probe(log, "w", 0), new Probe(log, "x", 0),
                                                   new Probe(log, "y", 0), new Probe(log, "z", 0)));
  EXPECT_EQ(log, (std::vector<std::string>{"w deleted", "x deleted", "y deleted", "z deleted"}));
  log.clear();
  SCSet* set = new SCSet();
  for (const char* name : {"p", "q", "r", "s", "t"}) set->add(new Probe(log, name, 0));
  delete set;
  EXPECT_EQ(log, (std::vector<std::string>{"p deleted", "q deleted", "r deleted", "s deleted", "t deleted"}));
}

TEST_F(ControllerTest, IndexLookupsAfterRemovalsAndOutOfRange) {
  SCSet* set = new SCSet();
  for (int i = 0; i < 5; ++i) set->add(new SCDelay(0.25f * static_cast<float>(i + 1)));
  SpriteController* longest = set->getController(4);
  sprite->addController(set);
  sprite->updateControllers(0.5f);  // the first two are done
  struct Case {
    int index;
    const char* message;
  } cases[] = {{3, "List index out of range : 3 (have 3)"},
               {-1, "List index out of range : -1 (have 3)"},
               {100, "List index out of range : 100 (have 3)"}};
  EXPECT_EQ(set->getController(2), longest);
  for (const Case& c : cases) {
    try {
      set->getController(c.index);
      ADD_FAILURE() << c.index;
    } catch (Qel::FatalErrorException& e) {
      EXPECT_STREQ(e.getMessage(), c.message);
    }
  }
  SCQueue q(Qel::List<SpriteController*>(new SCDelay(1.0f), new SCDelay(1.0f)));
  try {
    q.getController(2);
    FAIL();
  } catch (Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "List index out of range : 2 (have 2)");
  }

  // The sprite's own list: a removal in the middle keeps the order.
  SmartPtr<Sprite> other(new Sprite());
  std::vector<SpriteController*> added;
  for (int i = 0; i < 4; ++i) {
    added.push_back(new SCDelay(1.0f));
    other->addController(added.back());
  }
  other->removeController(added[1]);
  ASSERT_EQ(other->getControllerCount(), 3);
  EXPECT_EQ(other->getController(1), added[2]);
  EXPECT_EQ(other->getController(2), added[3]);
  try {
    other->getController(3);
    FAIL();
  } catch (Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "List index out of range : 3 (have 3)");
  }
}

// getTimer answers one timer per controller, composites included, and the
// timer stays usable after the controller is gone.
TEST_F(ControllerTest, TimerIsSharedAndOutlivesItsController) {
  struct Kind {
    const char* name;
    SpriteController* (*make)();
  } kinds[] = {
      {"queue", [] { return static_cast<SpriteController*>(new SCQueue()); }},
      {"set", [] { return static_cast<SpriteController*>(new SCSet()); }},
      {"loop", [] { return static_cast<SpriteController*>(new SCLoop()); }},
      {"delay", [] { return static_cast<SpriteController*>(new SCDelay(1.0f)); }},
  };
  for (const Kind& k : kinds) {
    SpriteController* c = k.make();
    SmartPtr<Timer> timer = c->getTimer();
    ASSERT_TRUE(timer) << k.name;
    EXPECT_EQ(c->getTimer().get(), timer.get()) << k.name;
    timer->setDuration(2.0f, true);
    EXPECT_EQ(c->getTimer()->getDuration(), 2.0f) << k.name;
    delete c;
    EXPECT_EQ(timer->getRefCount(), 1) << k.name;
    EXPECT_FALSE(timer->advance(0.5f)) << k.name;
    EXPECT_FLOAT_EQ(timer->getElapsed(), 0.5f) << k.name;
  }
}

// A controller counts on its own until its timer is asked for; the timer
// then carries on from the controller's time and fires its callback once,
// when the controller's update makes it expire. Also for the kinds a walk
// runs inline, on the sprite or in a set.
TEST_F(ControllerTest, TimerAskedForMidRunCarriesOnAndFires) {
  struct Target : ICallbackTarget {
    void onCallback(int id, intptr_t value) override { calls.push_back({id, value}); }
    std::vector<std::pair<int, intptr_t>> calls;
  };
  struct Kind {
    const char* name;
    SpriteController* (*make)();
    bool inSet;
  } kinds[] = {
      {"delay", [] { return static_cast<SpriteController*>(new SCDelay(1.0f)); }, false},
      {"path", [] { return static_cast<SpriteController*>(new SCLinearPath(Point(4.0f, 0.0f), 1.0f, 0)); }, false},
      {"fade", [] { return static_cast<SpriteController*>(new SCLinearFade(1.0f, 0.0f, 1.0f, true)); }, true},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Target target;
    SpriteController* d = k.make();
    sprite->clearControllers();
    sprite->addController(new SCDelay(5.0f));
    if (k.inSet)
      sprite->addController(new SCSet(Qel::List<SpriteController*>(d, new SCDelay(5.0f))));
    else
      sprite->addController(d);
    sprite->updateControllers(0.25f);
    SmartPtr<Timer> timer = d->getTimer();
    EXPECT_FLOAT_EQ(timer->getElapsed(), 0.25f);
    EXPECT_FLOAT_EQ(timer->getDuration(), 1.0f);
    const intptr_t big = static_cast<intptr_t>(1) << 40;
    timer->setCallback(&target, 7, big);
    sprite->updateControllers(0.5f);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_FLOAT_EQ(timer->getElapsed(), 0.75f);
    sprite->updateControllers(0.5f);  // expires: fires, and the controller is done
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0], (std::pair<int, intptr_t>(7, big)));
    EXPECT_EQ(sprite->getControllerCount(), k.inSet ? 2 : 1);
    EXPECT_EQ(timer->getRefCount(), 1);
  }
}

// The loop restarts a composite child through the child's timer and onStart.
TEST_F(ControllerTest, LoopRestartsACompositeChild) {
  SCDelay* d = new SCDelay(1.0f);
  SCQueue* q = new SCQueue(Qel::List<SpriteController*>(new Probe(log, "p", 1)));
  sprite->addController(new SCLoop(Qel::List<SpriteController*>(d, q)));
  sprite->updateControllers(0.5f);
  EXPECT_TRUE(log.empty());
  sprite->updateControllers(0.5f);  // the delay is done: the queue starts
  EXPECT_EQ(log, (std::vector<std::string>{"p start"}));
  EXPECT_EQ(q->getTimer()->getElapsed(), 0.0f);
  sprite->updateControllers(0.5f);  // the probe is done
  sprite->updateControllers(0.5f);  // the empty queue is done: the delay again
  EXPECT_EQ(log, (std::vector<std::string>{"p start", "p update 0.50", "p deleted"}));
  EXPECT_FLOAT_EQ(d->getTimer()->getElapsed(), 0.0f);
  q->getTimer()->setElapsed(3.0f);
  sprite->updateControllers(0.5f);
  sprite->updateControllers(0.5f);  // the queue again, its timer restarted
  EXPECT_EQ(q->getTimer()->getElapsed(), 0.0f);
  EXPECT_EQ(q->getControllerCount(), 0);
  sprite->updateControllers(0.5f);
  EXPECT_FLOAT_EQ(d->getTimer()->getElapsed(), 0.0f);
  EXPECT_EQ(sprite->getControllerCount(), 1);
}

}  // namespace

namespace {

// Kinds derived from the ones a walk updates inline, each counting its own
// update.
template <class Base>
class Counted : public Base {
 public:
  template <class... Args>
  explicit Counted(int& updates, Args... args) : Base(args...), m_updates(updates) {}
  bool update(float dt, const SmartPtr<Sprite>& sprite) override {
    ++m_updates;
    return Base::update(dt, sprite);
  }

 private:
  int& m_updates;
};

}  // namespace

TEST_F(ControllerTest, DerivedPathFadeAndSetKeepTheirOwnUpdate) {
  int updates = 0;
  auto path = [&] { return new Counted<SCLinearPath>(updates, Point(10.0f, 0.0f), 1.0f, SCLinearPath::BY_DURATION); };
  auto fade = [&] { return new Counted<SCLinearFade>(updates, 1.0f, 0.0f, 1.0f, true); };
  // Directly on the sprite, in a set, in a derived set, in a queue, twice
  // each: the first update of an object and a later one.
  sprite->addController(path());
  sprite->addController(fade());
  SCSet* set = new SCSet();
  set->add(path());
  set->add(fade());
  sprite->addController(set);
  Counted<SCSet>* counted = new Counted<SCSet>(updates);
  counted->add(new SCDelay(5.0f));
  sprite->addController(counted);
  SCQueue* queue = new SCQueue();
  queue->add(path());
  sprite->addController(queue);
  for (int frame = 1; frame <= 2; ++frame) {
    sprite->updateControllers(0.25f);
    EXPECT_EQ(updates, 6 * frame);
  }
  EXPECT_NEAR(sprite->getPosition().x, 15.0f, 1e-4f);
  EXPECT_NEAR(sprite->getAlpha(), 0.5f, 1e-4f);
}
