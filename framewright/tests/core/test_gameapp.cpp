/*
 * Drives a GameApp on a fake platform and compares what it did with what it should have done.
 * start() builds the app, frame() lets time pass and runs one step, and the recording modes,
 * handlers and drivers append a line for each call they get. Tests clear these lists after their
 * setup, so a comparison covers one action and also catches extra calls and a wrong order.
 * Pointers to modes are valid until a frame step deletes the ended ones, and local listeners and
 * targets must be taken off before they go out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "apptestkit.h"
#include "graphics/bitmapfont.h"
#include "ui/dialogmode.h"
#include "graphics/font.h"
#include "qel2/error.h"
#include "graphics/simplefont.h"
#include "ui/theme.h"

using namespace apptest;

namespace {

class GameAppTest : public ::testing::Test, public AppFixture {};

// Finds the part anywhere in the text. A part of several lines must stand in the log without a
// gap, so such checks also fix the order of the lines.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------------------
// Construction, initApp and shutdown

TEST_F(GameAppTest, ConstructionWritesTheStartLines) {
  // With false as second argument, start() leaves initApp() to the test. That is why the log holds
  // the three start lines alone; regex_match() must cover the whole log, so a fourth line would
  // fail the test.
  start(0x20, false);
  EXPECT_EQ(GameApp::getInstance(), app);
  const std::string log = readLog();
  EXPECT_TRUE(std::regex_match(log, std::regex("G: Init Quarrystone Framewright 1\\.5\\.0\n"
                                               "G: OS [^\n]+ [0-9]+\\.[0-9]+ \\[[^\n]*\\]\n"
                                               "G: RAM [0-9]+/[0-9]+\n")))
      << log;
  EXPECT_EQ(app->getRuntimeWarningLevel(), 0x0FFF);
  // These are the values before initApp(): no frame rate, and a limit of 100 seconds that hardly a
  // frame exceeds. initApp() replaces them with 60, 0.05 and the clamp policy, as
  // InitAppLogsAndSetsTiming checks.
  EXPECT_EQ(app->getFrameRate(), 0);
  EXPECT_FLOAT_EQ(app->getMaxFrameTime(), 100.0f);
  EXPECT_EQ(app->getOvertimePolicy(), 0);
}

TEST_F(GameAppTest, VideoDriverIsNullWithoutPlatform) {
  TestApp bare;
  EXPECT_EQ(bare.getVideoDriver(), nullptr);
  EXPECT_FALSE(bare.isFullscreen());
}

TEST_F(GameAppTest, InitAppLogsAndSetsTiming) {
  start(0x20);
  const std::string log = readLog();
  EXPECT_TRUE(contains(log,
                       "G: Init platform : Fake Platform\n"
                       "G: Init video : "))
      << log;
  EXPECT_TRUE(contains(log, "G: Init audio : OK\nG: Init done\n")) << log;
  EXPECT_EQ(platform->getInitCount(), 1);
  EXPECT_TRUE(app->isAudioEnabled());
  EXPECT_EQ(app->getAudioDriver(), platform->audio);
  EXPECT_EQ(app->getFrameRate(), 60);
  // 1000 ms / 60 is 16.67, cut to whole milliseconds.
  EXPECT_EQ(app->getFramePeriod(), 16);
  EXPECT_FLOAT_EQ(app->getMaxFrameTime(), 0.05f);
  EXPECT_EQ(app->getOvertimePolicy(), GameApp::OVERTIME_CLAMP);
  EXPECT_NE(app->getTheme().get(), nullptr);
  EXPECT_EQ(app->getSoundtrackManager(), app->soundtrack);
}

TEST_F(GameAppTest, VideoFlagsFromTheConfiguration) {
  // The expected flags are 0x20 plus what the configuration adds: 0x01 for full screen, 0x04, 0x08
  // or 0x0C for 16, 24 or 32 bits. So "TRUE" with "32" gives 0x20 + 0x01 + 0x0C = 0x2D. Lower-case
  // "true" does not count as full screen (0x28 lacks 0x01), and a depth of 8 adds no bits (0x21).
  struct Case {
    const char* fullscreen;
    const char* bpp;
    int flags;
  } cases[] = {{nullptr, nullptr, 0x20}, {"TRUE", "32", 0x2D}, {"FALSE", "16", 0x24},
               {"true", "24", 0x28},     {"TRUE", "8", 0x21}};
  for (const Case& c : cases) {
    start(0x20, false);
    // A null entry leaves the key unset, which is a different case from setting it to "FALSE".
    if (c.fullscreen) app->setConfig("Fullscreen", c.fullscreen);
    if (c.bpp) app->setConfig("BPP", c.bpp);
    app->initApp(1024, 768, GameApp::FLAGS_FROM_CONFIG, Qel::SmartPtr<Image>());
    EXPECT_EQ(platform->getRecordingVideoDriver()->getModeFlags(), c.flags) << c.fullscreen << " " << c.bpp;
    delete app;
    // The next round builds an app of its own, and a null pointer keeps later code from touching
    // the deleted one.
    app = nullptr;
  }
}

TEST_F(GameAppTest, SilentDriverFallback) {
  // Three ways to end up with the silent driver: the flag bit 0x02 asks for no audio although a
  // driver is there, the platform has no audio, or the driver is there but does not open. Only the
  // last is logged as FAIL.
  struct Case {
    int flags;
    bool hasAudio;
    bool opens;
    const char* state;
  } cases[] = {{0x22, true, true, "DISABLED"}, {0x20, false, true, "DISABLED"}, {0x20, true, false, "FAIL"}};
  for (const Case& c : cases) {
    start(0x20, false);
    // The platform exists after start() but audio is opened in initApp(), so both switches must be
    // set between the two calls.
    platform->hasAudio = c.hasAudio;
    platform->audio->openResult = c.opens;
    app->initApp(1024, 768, c.flags, Qel::SmartPtr<Image>());
    const std::string log = readLog();
    EXPECT_TRUE(contains(log, std::string("G: Init audio : ") + c.state + "\nG: Using dummy audio driver\n")) << log;
    EXPECT_FALSE(app->isAudioEnabled());
    ASSERT_NE(app->getAudioDriver(), nullptr);
    EXPECT_NE(app->getAudioDriver(), platform->audio);
    // Audio calls still work and the silent driver gets no frame updates.
    EXPECT_EQ(app->playSample(Qel::SmartPtr<Sample>(), false, -1), -1);
    frame(200);
    EXPECT_TRUE(platform->audio->updates.empty());
    EXPECT_TRUE(app->soundtrack->updates.empty());
    delete app;
    app = nullptr;
    // Removes the log of this case, so that none of its lines can satisfy the search of the next
    // one.
    std::remove(logPath.c_str());
  }
}

TEST_F(GameAppTest, InitAppWithoutPlatformOrVideoDriverIsFatal) {
  // The same app is used for both failures. The platform is checked before the video driver, and a
  // failed initApp() leaves the app able to try again.
  TestApp bare;
  try {
    bare.initApp(1024, 768, 0x20, Qel::SmartPtr<Image>());
    FAIL();
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "No platform specified");
  }
  bare.setPlatform(new TestPlatform());  // createDrivers not called: no video driver
  try {
    bare.initApp(1024, 768, 0x20, Qel::SmartPtr<Image>());
    FAIL();
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "No video driver specified");
  }
}

TEST_F(GameAppTest, RunWithoutPlatformAsserts) {
  TestApp bare;
  bool initRan = false;
  // run() calls the init hook first and checks for the platform afterwards. The flag proves this
  // order, which lets a program set its platform in the hook.
  bare.onInit = [&] { initRan = true; };
  try {
    bare.run();
    FAIL();
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : getPlatform() != NULL");
  }
  EXPECT_TRUE(initRan);
}

TEST_F(GameAppTest, RunLoopsUntilStopThenClearsToBlack) {
  start(0x20, false);
  int frames = 0;
  RecMode* mode = new RecMode("A", &events);
  mode->onUpdateHook = [&] {
    // Stopping in the third update still finishes that frame, so the frame counter ends at 3. The
    // 7 comes back as the result of run().
    if (++frames == 3) app->stopRunning(7);
  };
  app->onInit = [&] {
    app->initApp(1024, 768, 0x20, Qel::SmartPtr<Image>());
    app->pushMode(mode);
  };
  EXPECT_EQ(app->run(), 7);
  EXPECT_EQ(events.back(), "exitApp");
  EXPECT_EQ(app->getFrameCounter(), 3);
  // The clock moved by whole frame periods only: the loop sleeps, it never spins.
  EXPECT_EQ(platform->getDelayedTotal(), 48u);
  ASSERT_FALSE(video->getClearColors().empty());
  const Color black = video->getClearColors().back();
  EXPECT_EQ(black.r, 0);
  EXPECT_EQ(black.a, 255);
  EXPECT_EQ(video->getPresentCount(), 1);
}

TEST_F(GameAppTest, DestructorDeletesModesAndClearsInstance) {
  start();
  app->pushMode(new RecMode("A", &events));
  app->pushMode(new RecMode("B", &events));
  delete app;
  app = nullptr;
  EXPECT_EQ(GameApp::getInstance(), nullptr);
  // The modes were still on the stack, so their deletion is the work of the destructor, and
  // nothing is recorded after it.
  EXPECT_TRUE(contains(events.back(), "deleted"));
  const std::string log = readLog();
  EXPECT_TRUE(contains(log, "\nG: Shutdown\nG: RAM ")) << log;
  // Searched as one string, so the order of release is part of the test: the modes go first, then
  // the resources, and the platform last.
  EXPECT_TRUE(contains(log, "G: ...modes\nG: ...resources\nG: ...platform\nG: Quit\n")) << log;
}

// ---------------------------------------------------------------------------
// Frame loop

TEST_F(GameAppTest, LongFrameClampsTheUpdateButNotTheAudio) {
  start();
  app->pushMode(new RecMode("A", &events));
  events.clear();
  frame(16);
  // 200 ms is over the limit of 0.05 s, so the mode and the post update get 0.050. The audio
  // driver and the soundtrack get the full 0.2, so that they keep pace with real time.
  frame(200);
  EXPECT_EQ(events, (Events{"A update 0.016", "post 0.016", "A update 0.050", "post 0.050"}));
  ASSERT_EQ(platform->audio->updates.size(), 2u);
  EXPECT_FLOAT_EQ(platform->audio->updates[1], 0.2f);
  ASSERT_EQ(app->soundtrack->updates.size(), 2u);
  EXPECT_FLOAT_EQ(app->soundtrack->updates[1], 0.2f);
  EXPECT_EQ(video->getRenderCount(), 2);
  EXPECT_EQ(platform->getPollCount(), 2);
  EXPECT_EQ(app->getFrameCounter(), 2);
}

TEST_F(GameAppTest, SkipPolicyDropsTheLongFrame) {
  start();
  app->setMaxFrameTime(0.05f, GameApp::OVERTIME_SKIP);
  app->pushMode(new RecMode("A", &events));
  events.clear();
  // The skipped frame runs neither the mode nor the post update, and its time is not made up for:
  // the next frame passes 0.020 and not 0.220.
  frame(200);
  frame(20);
  EXPECT_EQ(events, (Events{"A update 0.020", "post 0.020"}));
}

TEST_F(GameAppTest, EmptyStackStillPollsAndUpdatesSound) {
  start();
  frame(16);
  // With no mode on the stack even the post update is left out, and nothing is rendered. Compare a
  // stack whose modes are all blocked, where the post update still runs.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(video->getRenderCount(), 0);
  EXPECT_EQ(platform->getPollCount(), 1);
  EXPECT_EQ(platform->audio->updates.size(), 1u);
}

TEST_F(GameAppTest, FramePeriodAndSleep) {
  start();
  // Zero and negative rates both give a period of 0, so there is neither a division by zero nor a
  // negative time to sleep.
  app->setFrameRate(0);
  EXPECT_EQ(app->getFramePeriod(), 0);
  app->setFrameRate(-5);
  EXPECT_EQ(app->getFramePeriod(), 0);
  app->setFrameRate(60);
  frame(0);       // first deadline: no sleep, next = now + 16
  frame(5);       // 5 ms in: sleeps the remaining 11
  EXPECT_EQ(platform->getDelayedTotal(), 11u);
}

TEST_F(GameAppTest, UpdateWalkStopsAtModeWithoutUpdateThrough) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  RecMode* c = new RecMode("C", &events);
  app->pushMode(a);
  app->pushMode(b);
  app->pushMode(c);
  c->addFlags(GameMode::FLAG_UPDATE_THROUGH);
  c->clearFlags(GameMode::FLAG_ACTIVE);  // inactive but lets updates through
  events.clear();
  // The walk goes from the top down and ends below the first mode without update-through. C is
  // inactive and passed over, B is updated and ends the walk, and A gets nothing.
  app->update(0.01f);
  EXPECT_EQ(events, (Events{"B update 0.010", "post 0.010"}));
  // An inactive top without update-through blocks everything below it.
  c->clearFlags(GameMode::FLAG_UPDATE_THROUGH);
  events.clear();
  app->update(0.01f);
  // The post update does not depend on any mode having been updated.
  EXPECT_EQ(events, (Events{"post 0.010"}));
}

TEST_F(GameAppTest, ModePushedDuringUpdateIsNotUpdatedTwice) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  app->pushMode(a);
  app->pushMode(b);
  b->addFlags(GameMode::FLAG_UPDATE_THROUGH);
  RecMode* pushed = new RecMode("P", &events);
  bool done = false;
  b->onUpdateHook = [&] {
    if (done) return;
    done = true;
    // P lets updates through as well, so a walk that started again from the new top would go on
    // down and show in the list as a P update and a second B update. As it is, the walk goes on
    // from B to A, and P waits for the next update.
    pushed->addFlags(GameMode::FLAG_UPDATE_THROUGH);
    app->pushMode(pushed);
  };
  events.clear();
  app->update(0.01f);
  EXPECT_EQ(events, (Events{"B update 0.010", "B losing P", "P begin", "P top", "A update 0.010", "post 0.010"}));
}

TEST_F(GameAppTest, UpdateTargetsRunBeforeTheModes) {
  start();
  struct Target : IUpdateTarget {
    Events* e;
    std::string n;
    void onUpdate(float dt) override { e->push_back(n + " " + fmt(dt)); }
  } appTarget, modeTarget;
  appTarget.e = modeTarget.e = &events;
  appTarget.n = "app";
  modeTarget.n = "modeTarget";
  RecMode* a = new RecMode("A", &events);
  app->pushMode(a);
  app->addUpdateTarget(&appTarget);
  a->addUpdateTarget(&modeTarget);
  events.clear();
  app->update(0.02f);
  // The app's own targets come first, then the targets of the mode, then the mode itself, and the
  // post update closes the step.
  EXPECT_EQ(events, (Events{"app 0.020", "modeTarget 0.020", "A update 0.020", "post 0.020"}));
  // Both targets are local variables that were registered by address, so they must be taken off
  // before the test returns.
  app->removeUpdateTarget(&appTarget);
  a->removeUpdateTarget(&modeTarget);
}

// ---------------------------------------------------------------------------
// Mode stack

TEST_F(GameAppTest, PushEndAndDeleteAfterTheFrame) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  app->pushMode(a);
  EXPECT_EQ(a->getState(), GameMode::STATE_ON_STACK);
  app->pushMode(b);
  // The mode ends itself while its own update is still on the call stack. Deleting it at once
  // would pull the object away under the running call, so the deletion has to wait.
  b->onUpdateHook = [&] { b->endMode(); };
  // The old top hears of the newcomer before the newcomer begins, and the top notice comes last.
  // The hook has not run yet, since no frame has passed.
  EXPECT_EQ(events, (Events{"A begin", "A top", "A losing B", "B begin", "B top"}));
  events.clear();
  frame(16);
  // B ended in its update; it is deleted only at the end of the frame step.
  EXPECT_EQ(events, (Events{"B update 0.016", "B end", "A top", "B endDone", "post 0.016", "B deleted"}));
  EXPECT_EQ(app->getTopMode(), a);
  EXPECT_EQ(app->getModeCount(), 1);
  EXPECT_EQ(app->getParkedModeCount(), 0);
}

TEST_F(GameAppTest, EndedModeSurvivesUntilTheFrameEnds) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  app->pushMode(a);
  app->pushMode(b);
  b->endMode();
  // Reading b is allowed here because an ended mode is parked and not yet deleted. After the next
  // frame the pointer is dead, so the end of the test asks the event list and not the object.
  EXPECT_EQ(b->getState(), GameMode::STATE_ENDED);
  EXPECT_EQ(app->getParkedModeCount(), 1);
  EXPECT_NE(events.back(), "B deleted");
  frame(16);
  EXPECT_EQ(app->getParkedModeCount(), 0);
  EXPECT_NE(std::find(events.begin(), events.end(), "B deleted"), events.end());
}

TEST_F(GameAppTest, SuspendKeepsTheModeAndResumesWithoutBegin) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* s = new RecMode("S", &events);
  app->pushMode(a);
  app->pushMode(s);
  events.clear();
  s->suspendMode();
  frame(16);
  // No "S end" and no "S deleted": a suspended mode is neither ended nor parked, so the pointer
  // stays good and the mode can be pushed again.
  EXPECT_EQ(events, (Events{"S suspend", "A top", "A update 0.016", "post 0.016"}));
  EXPECT_EQ(s->getState(), GameMode::STATE_SUSPENDED);
  events.clear();
  app->pushMode(s);
  EXPECT_EQ(events, (Events{"A losing S", "S top"}));
  EXPECT_EQ(s->getState(), GameMode::STATE_ON_STACK);
}

TEST_F(GameAppTest, BeginPushingAnotherModeGivesTopToTheSecond) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  // The inner push happens before A has been told that it is on top. A therefore hears that it
  // loses the top to B without ever having got an "A top", and the outer push sends no late one.
  a->onBegin = [&] { app->pushMode(b); };
  app->pushMode(a);
  EXPECT_EQ(events, (Events{"A begin", "A losing B", "B begin", "B top"}));
  EXPECT_EQ(app->getTopMode(), b);
}

TEST_F(GameAppTest, RemovingFromTheMiddleRenotifiesTheTop) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  RecMode* c = new RecMode("C", &events);
  app->pushMode(a);
  app->pushMode(b);
  app->pushMode(c);
  events.clear();
  b->setState(GameMode::STATE_SUSPENDED);
  // The removed mode itself gets no notice from this call; its state was set by hand just before.
  // C was on top all along and is still told again, so a mode must stand a repeated top notice.
  app->removeMode(b);
  EXPECT_EQ(events, (Events{"C top"}));
  // Removing a mode that is not on the stack is the list's range error.
  try {
    app->removeMode(b);
    FAIL();
  } catch (const Qel::FatalErrorException& e) {
    // The search for b gives -1, and the 2 in the message counts the modes left, A and C.
    EXPECT_STREQ(e.getMessage(), "List index out of range : -1 (have 2)");
  }
  // Off the stack and not parked, b is out of the app's hands, so the test deletes it.
  delete b;
}

TEST_F(GameAppTest, ModeSwitchSuppressesTopNotices) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  app->pushMode(a);
  events.clear();
  // While the flag is set, begin, end and end-done notices still go out, but the top and
  // losing-top notices are held back. They are dropped for good: clearing the flag sends nothing
  // afterwards, as the list below shows.
  app->setModeSwitchInProgress(true);
  app->pushMode(b);
  b->endMode();
  app->setModeSwitchInProgress(false);
  EXPECT_EQ(events, (Events{"B begin", "B end", "B endDone"}));
}

TEST_F(GameAppTest, EndModeBelowTheTopIsFatal) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  app->pushMode(a);
  app->pushMode(b);
  events.clear();
  for (const char* op : {"endMode", "suspendMode"}) {
    try {
      if (std::string(op) == "endMode")
        a->endMode();
      else
        a->suspendMode();
      FAIL();
    } catch (const Qel::FatalErrorException& e) {
      // The message carries the addresses of both modes, in at least eight upper-case hex digits,
      // so the expected text must be built here in the same format.
      const std::string expected = std::string("Only the topmost mode can call ") + op + "() [this = 0x" +
                                   std::string(Qel::String::format("%08lX", (unsigned long)(uintptr_t)a).getChars()) +
                                   ", topmost = 0x" +
                                   Qel::String::format("%08lX", (unsigned long)(uintptr_t)b).getChars() + "]";
      EXPECT_EQ(std::string(e.getMessage()), expected);
    }
  }
  // The check comes before any change: no mode heard a notice, and both are still on the stack.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(app->getModeCount(), 2);
}

TEST_F(GameAppTest, EndUpperModes) {
  start();
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  RecMode* c = new RecMode("C", &events);
  app->pushMode(a);
  app->pushMode(b);
  app->pushMode(c);
  events.clear();
  // Called on the topmost mode there is nothing above it, and the call does nothing.
  c->endUpperModes();
  EXPECT_TRUE(events.empty());
  // Only the topmost mode can end, so C goes first and B after it. No frame has run since, so both
  // are still parked.
  a->endUpperModes();
  EXPECT_EQ(app->getTopMode(), a);
  EXPECT_EQ(app->getParkedModeCount(), 2);
  // On a mode that is not on the stack: everything ends, then the assertion.
  RecMode outside("X", &events);
  try {
    outside.endUpperModes();
    FAIL();
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : this");
  }
  // A mode that is not on the stack gives the loop nothing to stop at, so it takes every mode off
  // before the assertion reports it.
  EXPECT_EQ(app->getModeCount(), 0);
}

// A mode whose end ends it again or sets it aside (a closing animation that
// the end finishes at once, whose finish ends the mode or hands it back to
// its manager): the inner call takes it off the stack, the outer end does
// not try a second time.
TEST_F(GameAppTest, AModeEndedOrSetAsideFromItsOwnEndLeavesTheStackOnce) {
  // With suspend unset the inner call ends the mode a second time, with suspend set it sets the
  // mode aside.
  struct Reentrant : RecMode {
    using RecMode::RecMode;
    void onEndMode() override {
      RecMode::onEndMode();
      if (again) return;
      // Must be set before the inner call, because endMode() leads back into this method and would
      // otherwise call itself without end.
      again = true;
      if (suspend) suspendMode();
      else endMode();
    }
    bool suspend = false, again = false;
  };
  start();
  for (bool suspend : {false, true}) {
    SCOPED_TRACE(suspend);
    RecMode* a = new RecMode("A", &events);
    Reentrant* b = new Reentrant("B", &events);
    b->suspend = suspend;
    app->pushMode(a);
    app->pushMode(b);
    events.clear();
    a->endUpperModes();  // as the application's exit does
    EXPECT_EQ(app->getTopMode(), a);
    EXPECT_EQ(app->getModeCount(), 1);
    // The inner call decides the final state. In the suspend round the outer end must not
    // overwrite it, nor send the end-done notice; in the other round that notice comes once
    // although two calls ended the mode.
    EXPECT_EQ(b->getState(), suspend ? GameMode::STATE_SUSPENDED : GameMode::STATE_ENDED);
    EXPECT_EQ(std::count(events.begin(), events.end(), "B endDone"), suspend ? 0 : 1);
    // Takes the last mode off and lets a frame pass, so that the next round starts from an empty
    // stack.
    a->endMode();
    frame(16);
    if (suspend) delete b;  // set aside: its manager's to delete
  }
}

TEST_F(GameAppTest, LowestDrawnModeIndex) {
  start();
  EXPECT_EQ(app->getTopMode(), nullptr);
  EXPECT_EQ(app->getLowestDrawnModeIndex(), -1);
  RecMode* a = new RecMode("A", &events);
  RecMode* b = new RecMode("B", &events);
  RecMode* c = new RecMode("C", &events);
  app->pushMode(a);
  app->pushMode(b);
  app->pushMode(c);
  // The index counts from the top: 0 is C, 1 is B, 2 is A. Each see-through mode moves the answer
  // one further down. With all three see-through it stays at 2, the bottom mode, and does not run
  // past the end, while an empty stack gives -1.
  EXPECT_EQ(app->getLowestDrawnModeIndex(), 0);
  c->addFlags(GameMode::FLAG_SEE_THROUGH);
  EXPECT_EQ(app->getLowestDrawnModeIndex(), 1);
  b->addFlags(GameMode::FLAG_SEE_THROUGH);
  a->addFlags(GameMode::FLAG_SEE_THROUGH);
  EXPECT_EQ(app->getLowestDrawnModeIndex(), 2);
}

// ---------------------------------------------------------------------------
// Input dispatch

class InputTest : public GameAppTest {
 protected:
  // Puts two modes on the stack, L below U, with one handler on the app and one on U. An event
  // then shows in the list how far down it came.
  void SetUp() override {
    start();
    lower = new RecMode("L", &events);
    upper = new RecMode("U", &events);
    app->pushMode(lower);
    app->pushMode(upper);
    app->addInputHandler(&appHandler);
    upper->addInputHandler(&upperHandler);
    // Pushing a mode makes the app drop releases until the next press. Without this press the
    // tests that send a release first would see nothing.
    app->dispatchMouseButtonDown(1, 0, 0);  // clears ignore-release
    events.clear();
  }
  // The handlers belong to the fixture and are registered by address. upper is used here too, so a
  // test must not end it and then run a frame that deletes it.
  void TearDown() override {
    app->removeInputHandler(&appHandler);
    upper->removeInputHandler(&upperHandler);
  }

  RecMode* lower = nullptr;
  RecMode* upper = nullptr;
  RecHandler appHandler{"app", &events};
  RecHandler upperHandler{"UH", &events};
};

TEST_F(InputTest, KeyDownWalkAndInputThrough) {
  app->dispatchKeyDown('a', 0);
  // 97 is the code of 'a'. The app's handlers come first, then the handlers of the top mode, then
  // the mode itself. U does not let input through, so L hears nothing, and a key that nobody took
  // ends at the unhandled hook.
  EXPECT_EQ(events, (Events{"app keyDown 97", "UH keyDown 97", "U keyDown 97", "unhandledKeyDown 97"}));
  events.clear();
  upper->addFlags(GameMode::FLAG_INPUT_THROUGH);
  app->unhandledKeyDownResult = true;
  // Nobody takes the key here either; the true comes from the unhandled hook, whose answer becomes
  // the result of the dispatch.
  EXPECT_TRUE(app->dispatchKeyDown('a', 0));
  EXPECT_EQ(events, (Events{"app keyDown 97", "UH keyDown 97", "U keyDown 97", "L keyDown 97", "unhandledKeyDown 97"}));
  // A handler that takes the key ends the walk.
  events.clear();
  upperHandler.handles = true;
  EXPECT_TRUE(app->dispatchKeyDown('a', 0));
  EXPECT_EQ(events, (Events{"app keyDown 97", "UH keyDown 97"}));
}

TEST_F(InputTest, AltReturnTogglesFullscreenAndReachesNobody) {
  EXPECT_FALSE(app->isFullscreen());
  // 13 is Return. Either of the modifier values 0x100 and 0x200 turns it into the switch, ahead
  // even of the app's handlers, which otherwise hear a key first. Without a modifier it is an
  // ordinary key.
  EXPECT_TRUE(app->dispatchKeyDown(13, 0x100));
  EXPECT_TRUE(app->isFullscreen());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(app->dispatchKeyDown(13, 0x200));
  EXPECT_FALSE(app->isFullscreen());
  app->dispatchKeyDown(13, 0);
  EXPECT_EQ(events.front(), "app keyDown 13");
}

TEST_F(InputTest, FocusControlTakesKeysFirst) {
  Qel::SmartPtr<RecControl> edit = new RecControl("E", &events, Rect(0, 0, 10, 10));
  upper->addControl(edit);
  upper->setFocusControl(edit);
  // The control takes the key, so the walk ends there and neither UH, U nor the unhandled hook
  // hears it. The app's handlers still come before the focus control.
  edit->handles = true;
  events.clear();
  EXPECT_TRUE(app->dispatchKeyDown('x', 0));
  EXPECT_EQ(events, (Events{"app keyDown 120", "E ctlKeyDown 120"}));
  events.clear();
  app->dispatchChar('x');
  EXPECT_EQ(events, (Events{"app char 120", "E ctlChar 120"}));
  // Setting the same focus control again sends nothing.
  events.clear();
  upper->setFocusControl(edit);
  EXPECT_TRUE(events.empty());
}

TEST_F(InputTest, ReleasesAfterAPushAreDropped) {
  RecMode* pushed = new RecMode("P", &events);
  bool done = false;
  upper->onDown = [&] {
    if (done) return;
    done = true;
    app->pushMode(pushed);
  };
  // U answers this press by pushing P. The release that belongs to it would go to P, which never
  // saw the press, so releases are dropped until a new press arrives; key releases are dropped
  // with them.
  app->dispatchMouseButtonDown(1, 5, 5);
  events.clear();
  app->dispatchMouseButtonUp(1, 5, 5);
  app->dispatchKeyUp('k', 0);
  EXPECT_TRUE(events.empty());  // not even the unhandled key-up hook
  EXPECT_TRUE(app->isIgnoringRelease());
  app->dispatchMouseButtonDown(1, 5, 5);
  EXPECT_FALSE(app->isIgnoringRelease());
  events.clear();
  app->dispatchMouseButtonUp(1, 5, 5);
  EXPECT_EQ(events, (Events{"app up 1", "P up 1"}));
}

TEST_F(InputTest, InactiveTopWithoutInputThroughBlocksEverything) {
  upper->clearFlags(GameMode::FLAG_ACTIVE);
  app->dispatchKeyDown('a', 0);
  app->dispatchChar('a');
  app->dispatchMouseButtonDown(1, 1, 1);
  app->dispatchMouseButtonUp(1, 1, 1);
  app->dispatchMouseMove(3, 4, true);
  // The block concerns the modes only. The app's handlers hear every event, and the untaken key
  // still gets to the unhandled hook.
  EXPECT_EQ(events, (Events{"app keyDown 97", "unhandledKeyDown 97", "app char 97", "app down 1", "app up 1",
                            "app move 3 4"}));
}

TEST_F(InputTest, ButtonDownWithoutHoverClearsFocus) {
  Qel::SmartPtr<RecControl> edit = new RecControl("E", &events, Rect(100, 100, 110, 110));
  upper->addControl(edit);
  upper->setFocusControl(edit);
  events.clear();
  // The point (50, 50) lies outside the control at 100 to 110, so no control is under the mouse
  // and the focus is taken away. This happens after the app's handler and before the handlers of
  // the mode.
  app->dispatchMouseButtonDown(1, 50, 50);
  EXPECT_EQ(events, (Events{"app down 1", "E focusLost", "UH down 1", "U down 1"}));
  EXPECT_EQ(upper->getFocusControl().get(), nullptr);
}

TEST_F(InputTest, HoverTrackingAndControlButtons) {
  Qel::SmartPtr<RecControl> button = new RecControl("B", &events, Rect(10, 10, 20, 20));
  upper->addControl(button);
  events.clear();
  // The point lies inside the control, which does not take the event yet, so the move goes on to
  // UH and U after it.
  app->dispatchMouseMove(15, 15, true);
  EXPECT_EQ(events, (Events{"app move 15 15", "B enter", "B ctlMove 15 15", "UH move 15 15", "U move 15 15"}));
  events.clear();
  // From here the control takes button events, and neither UH nor U sees the press or the release.
  button->handles = true;
  app->dispatchMouseButtonDown(1, 15, 15);
  app->dispatchMouseButtonUp(1, 15, 15);
  EXPECT_EQ(events, (Events{"app down 1", "B ctlDown 1", "app up 1", "B ctlUp 1"}));
  events.clear();
  app->dispatchMouseMove(50, 50, true);
  EXPECT_EQ(events, (Events{"app move 50 50", "B leave", "UH move 50 50", "U move 50 50"}));
}

TEST_F(InputTest, ResendMouseMoveSkipsTheModesHandlers) {
  app->resendMouseMove();
  EXPECT_EQ(events, (Events{"app move 0 0"}));
}

TEST_F(InputTest, PumpEventsReachTheModes) {
  // The third argument adds a character event to the key down. Both inputs only wait in the
  // platform's queue until the frame polls it.
  platform->pushKeyDown('q', 0, 'q');
  platform->pushMouseMove(7, 8);
  frame(16);
  EXPECT_NE(std::find(events.begin(), events.end(), "U char 113"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "U move 7 8"), events.end());
}

// ---------------------------------------------------------------------------
// Quit and application events

TEST_F(InputTest, QuitWithoutConfirmationStopsWithOne) {
  app->requestQuit();
  EXPECT_TRUE(app->isQuitting());
  EXPECT_EQ(app->getExitCode(), 1);
  EXPECT_EQ(app->confirmations, 0);
}

TEST_F(InputTest, ListenerThatTakesTheQuitRequestKeepsRunning) {
  app->setConfirmExit(true);
  // The mode below the top is asked too, and before any confirmation is shown; taking the request
  // ends the matter.
  lower->takesQuit = true;
  app->requestQuit();
  EXPECT_FALSE(app->isQuitting());
  EXPECT_EQ(app->confirmations, 0);
}

TEST_F(InputTest, ConfirmationIsShownOnceUntilReset) {
  app->setConfirmExit(true);
  app->requestQuit();
  // A second request while the first confirmation is still unanswered neither shows another one
  // nor quits.
  app->requestQuit();
  EXPECT_EQ(app->confirmations, 1);
  EXPECT_FALSE(app->isQuitting());
  app->resetExitConfirmation();
  app->requestQuit();
  EXPECT_EQ(app->confirmations, 2);
}

// Records activation and full-screen events.
struct ActivationListener : IGlobalEventListener {
  Events* e = nullptr;
  void onAppActivate() override { e->push_back("activate"); }
  void onAppDeactivate() override { e->push_back("deactivate"); }
  void onFullscreenChanged() override { e->push_back("changed"); }
};

TEST_F(InputTest, DeactivationInFullscreenRestoresItOnActivation) {
  ActivationListener listener;
  listener.e = &events;
  app->addGlobalEventListener(&listener);
  app->setFullscreen(true);
  app->onAppDeactivate();
  EXPECT_FALSE(video->isCustomCursor());
  app->setFullscreen(false);
  // Full screen was on at deactivation and is off now, so activation switches it back on. In the
  // list below, the third "changed" comes from this call, and the listeners hear it before
  // "activate".
  app->onAppActivate();
  EXPECT_TRUE(app->isFullscreen());
  EXPECT_EQ(events, (Events{"changed", "deactivate", "changed", "changed", "activate"}));
  // Deactivation in a window changes nothing at activation.
  app->setFullscreen(false);
  events.clear();
  app->onAppDeactivate();
  app->onAppActivate();
  EXPECT_FALSE(app->isFullscreen());
  EXPECT_EQ(events, (Events{"deactivate", "activate"}));
  app->removeGlobalEventListener(&listener);
}

// Switching to full screen restarts the window, which loses the focus and
// gains it again while full screen is on: nothing switches a second time,
// yet the listeners hear that full screen is on.
TEST_F(InputTest, AFocusLossInFullScreenThatEndsInFullScreenSwitchesNothing) {
  ActivationListener listener;
  listener.e = &events;
  app->addGlobalEventListener(&listener);
  app->setFullscreen(true);
  app->onAppDeactivate();
  // Drops the mode change made by setFullscreen() itself, so that any setVideoMode call found
  // below must come from the activation.
  platform->getRecordingVideoDriver()->clearCalls();
  app->onAppActivate();
  EXPECT_TRUE(app->isFullscreen());
  EXPECT_EQ(events, (Events{"changed", "deactivate", "changed", "activate"}));
  for (const std::string& call : platform->getRecordingVideoDriver()->getCalls())
    EXPECT_EQ(call.rfind("setVideoMode", 0), std::string::npos) << call;
  app->removeGlobalEventListener(&listener);
}

// ---------------------------------------------------------------------------
// Runtime warnings

TEST_F(GameAppTest, WarningIsLoggedButHiddenAtTheDefaultThreshold) {
  start();
  // The threshold starts at 0x0FFF, far above level 0. The warning still goes to the log and the
  // history, but is not queued for the dialog.
  app->runtimeWarning(0, "missing %s", "thing");
  EXPECT_TRUE(contains(readLog(), "G: WARNING: missing thing\n"));
  EXPECT_EQ(app->getPendingWarnings().size(), 0);
  EXPECT_EQ(app->getWarningHistory().size(), 1);
}

TEST_F(GameAppTest, WarningThresholdsAndOnceOnlyMarker) {
  start();
  // The bits 0xF000 mark a warning to be shown once; the lower twelve bits are the level proper,
  // and it is shown when that is at least the threshold. 0xF001 has level 1: it passes a threshold
  // of 1 the first time and never passes a threshold of 2.
  struct Case {
    int threshold;
    int level;
    bool shownFirst;
    bool shownAgain;
  } cases[] = {
      {0, 0xF000, true, false},   // once-only, level proper 0
      {0, 0, true, true},         // shown every time
      {1, 0xF001, true, false},   // once-only with level proper 1
      {2, 0xF001, false, false},  // below the threshold
      {5, 7, true, true},
      {0x0FFF, 0xFFFF, true, false},  // level proper 0x0FFF
  };
  int n = 0;
  for (const Case& c : cases) {
    app->setRuntimeWarningLevel(c.threshold);
    // Each case gets a text of its own, so that a once-only warning of an earlier case cannot
    // count as already shown. Nothing empties the pending list here, which is why its growth is
    // measured and not its size.
    const std::string text = "w" + std::to_string(n++);
    for (bool expected : {c.shownFirst, c.shownAgain}) {
      const int before = app->getPendingWarnings().size();
      app->runtimeWarning(c.level, "%s", text.c_str());
      EXPECT_EQ(app->getPendingWarnings().size() - before, expected ? 1 : 0) << text;
    }
  }
  // The history takes every call, shown or not: two for each case.
  EXPECT_EQ(app->getWarningHistory().size(), 2 * n);
}

TEST_F(GameAppTest, WarningLevelOfNoMessagesAssertsAfterLogging) {
  start();
  try {
    app->runtimeWarning(0x7FFF, "too loud");
    FAIL();
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : nLevel < RWS_NO_MESSAGES");
  }
  EXPECT_TRUE(contains(readLog(), "G: WARNING: too loud\n"));
  // As a threshold the same value is accepted, but it reads back as 0x0FFF.
  app->setRuntimeWarningLevel(0x7FFF);
  EXPECT_EQ(app->getRuntimeWarningLevel(), 0x0FFF);
}

TEST_F(GameAppTest, WarningsOpenANestedModalDialog) {
  start();
  RecMode* a = new RecMode("A", &events);
  app->pushMode(a);
  app->setRuntimeWarningLevel(0);
  int nestedFrames = 0;
  int framesBefore = 0;
  DlgMessage* first = nullptr;
  DlgMessage* second = nullptr;
  struct Closer : IUpdateTarget {
    std::function<void()> f;
    void onUpdate(float) override { f(); }
  } closer;
  // Runs once in every step. In the outer frame no dialog is open yet and it returns. In the first
  // nested step it finds the first dialog and adds a warning, which opens a second dialog above
  // it. The second nested step ends that one, the third ends the first dialog: three nested steps,
  // and four frames with the outer one.
  closer.f = [&] {
    DlgMessage* top = dynamic_cast<DlgMessage*>(app->getTopMode());
    if (!top) return;
    ++nestedFrames;
    if (!first) {
      first = top;
      // A warning collected while the dialog is open opens another above it.
      app->runtimeWarning(0, "second");
    } else if (top != first) {
      second = top;
      top->endMode();
    } else {
      top->endMode();
    }
  };
  app->addUpdateTarget(&closer);
  bool warned = false;
  a->onUpdateHook = [&] {
    // A updates again in the last frame of the test, when the closer is gone. A second warning
    // there would open a dialog that nobody ends.
    if (warned) return;
    warned = true;
    app->runtimeWarning(0, "first %d", 1);
  };
  framesBefore = app->getFrameCounter();
  frame(16);  // collects the warning, then runs the dialog modally
  app->removeUpdateTarget(&closer);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(nestedFrames, 3);
  EXPECT_EQ(app->getFrameCounter() - framesBefore, 4);
  EXPECT_EQ(app->getTopMode(), a);
  // Both dialogs ended inside nested steps: parked until the next outer step.
  EXPECT_EQ(app->getParkedModeCount(), 2);
  frame(16);
  EXPECT_EQ(app->getParkedModeCount(), 0);
}

TEST_F(GameAppTest, WarningDialogTextAndFlags) {
  start();
  app->setRuntimeWarningLevel(0);
  // Both warnings are waiting when the frame comes, so a single dialog lists them in the order
  // they arrived, one to a line.
  app->runtimeWarning(0, "alpha");
  app->runtimeWarning(0, "beta");
  struct Closer : IUpdateTarget {
    std::string text;
    int id = 0;
    int flags = 0;
    void onUpdate(float) override {
      DlgMessage* d = dynamic_cast<DlgMessage*>(GameApp::getInstance()->getTopMode());
      if (!d) return;
      // Copied while the dialog is alive; once ended, it may be deleted before the test reads the
      // values.
      text = d->getText().getChars();
      id = d->getOkId();
      flags = d->getFlags();
      d->endMode();
    }
  } closer;
  app->addUpdateTarget(&closer);
  // The dialog runs inside this call, which returns only after something has ended it, so the
  // closer must be registered first.
  frame(16);
  app->removeUpdateTarget(&closer);
  EXPECT_EQ(closer.text, "RUNTIME WARNINGS\n\nalpha\nbeta\n");
  EXPECT_EQ(closer.id, 1234);
  EXPECT_EQ(closer.flags, 7);
  EXPECT_EQ(app->getPendingWarnings().size(), 0);
}

// ---------------------------------------------------------------------------
// Audio, video and cursor services

TEST_F(GameAppTest, VolumesAndSamples) {
  start();
  platform->audio->calls.clear();
  app->setMusicVolume(128);
  app->setSoundVolume(255);
  EXPECT_EQ(app->getMusicVolume(), 128);
  // Volumes go from 0 to 255 in the app and from 0 to 1 in the driver: 128 / 255 is 0.502, and 255
  // gives 1.000.
  EXPECT_EQ(platform->audio->calls, (Events{"musicVolume 0.502", "soundVolume 1.000"}));
  EXPECT_NEAR(platform->audio->getMusicVolume(), 128.0f / 255.0f, 1e-6);
  platform->audio->calls.clear();
  EXPECT_EQ(app->playSample(Qel::SmartPtr<Sample>(), true, -1), 3);
  // Makes the fake driver find no channel. The app passes the -1 on and makes no pan call for it,
  // while the first play, on channel 3, was followed by one.
  platform->audio->nextChannel = -1;
  EXPECT_EQ(app->playSample(Qel::SmartPtr<Sample>(), false, 2), -1);
  app->stopAllSounds();
  EXPECT_EQ(platform->audio->calls, (Events{"play 1 -1", "pan 3 255 255", "play 0 2", "stop -1 0.000"}));
}

TEST_F(GameAppTest, PlaySoundtrackUsesATemporaryContext) {
  start();
  app->playSoundtrack("m1", false);
  // The name alone decides whether the music is already playing. The different second argument is
  // ignored, and the delays set by the first call stay.
  app->playSoundtrack("m1", true);  // already playing: nothing happens
  // The second argument picks the delays of the temporary context: false gives 2123456768 for
  // both, true gives 0 for both, as the next piece shows.
  EXPECT_EQ(app->soundtrack->calls, (Events{"stop", "define TEMP-CONTEXT", "add m1", "delay 2123456768.000 2123456768.000",
                                            "context TEMP-CONTEXT 0"}));
  EXPECT_STREQ(app->getSoundtrackMusicName().getChars(), "m1");
  app->soundtrack->calls.clear();
  app->playSoundtrack("m2", true);
  EXPECT_EQ(app->soundtrack->calls,
            (Events{"stop", "define TEMP-CONTEXT", "add m2", "delay 0.000 0.000", "context TEMP-CONTEXT 0"}));
  app->soundtrack->calls.clear();
  platform->audio->calls.clear();
  app->stopAllAudio();
  EXPECT_EQ(platform->audio->calls, (Events{"stop -1 0.000"}));
  EXPECT_EQ(app->soundtrack->calls, (Events{"stop"}));
}

TEST_F(GameAppTest, CustomCursorFollowsTheDriver) {
  start();
  app->setCustomCursor(false);
  EXPECT_STREQ(app->getConfig("CustomCursor").getChars(), "NO");
  EXPECT_FALSE(app->isCustomCursorEnabled());
  app->setCustomCursor(true);
  EXPECT_STREQ(app->getConfig("CustomCursor").getChars(), "YES");
  // Hiding turns the cursor off in the driver and leaves the setting at YES, so it is a passing
  // state and not a choice that gets stored.
  app->hideCustomCursor();
  EXPECT_FALSE(video->isCustomCursor());
  EXPECT_STREQ(app->getConfig("CustomCursor").getChars(), "YES");
  app->restoreCustomCursor();
  EXPECT_TRUE(video->isCustomCursor());
}

TEST_F(GameAppTest, FullscreenSwitchReportsChangeOrFailure) {
  start();
  RecMode* a = new RecMode("A", &events);
  app->pushMode(a);
  struct L : IGlobalEventListener {
    Events* e;
    void onFullscreenChanged() override { e->push_back("changed"); }
    void onFullscreenFailed() override { e->push_back("failed"); }
  } listener;
  listener.e = &events;
  // Registered on the mode and not on the app, so this also shows that the notices reach listeners
  // of a mode on the stack.
  a->addGlobalEventListener(&listener);
  events.clear();
  app->setFullscreen(true);
  app->setFullscreen(true);  // already on: still a change notice
  EXPECT_EQ(events, (Events{"changed", "changed"}));
  a->removeGlobalEventListener(&listener);
}

TEST_F(GameAppTest, SetThemeSetsTheCursorImageEveryTime) {
  start();
  Qel::SmartPtr<Theme> theme = app->getTheme();
  video->clearCalls();
  app->setTheme(theme);
  app->setTheme(theme);
  int cursorCalls = 0;
  for (const std::string& c : video->getCalls())
    if (c.rfind("setCursorImage", 0) == 0) ++cursorCalls;
  // Setting the theme that is already in use is not cut short; the cursor image goes to the driver
  // both times.
  EXPECT_EQ(cursorCalls, 2);
  EXPECT_EQ(app->getTheme(), theme);
}

TEST_F(GameAppTest, MouseQueriesGoToThePlatform) {
  start();
  platform->setMousePosition(12, 34);
  int x = 0;
  // A null pointer is accepted for a coordinate the caller does not want.
  app->getMousePosition(&x, nullptr);
  EXPECT_EQ(x, 12);
  EXPECT_FLOAT_EQ(app->getMousePoint().y, 34.0f);
  platform->setMouseButtonDown(3, true);
  EXPECT_TRUE(app->isMouseButtonDown(3));
  EXPECT_EQ(app->getScreenWidth(), 1024);
  EXPECT_EQ(app->getScreenHeight(), 768);
}

}  // namespace

namespace {

TEST_F(GameAppTest, SystemAssetsAreMadeAtInit) {
  start();
  ASSERT_TRUE(app->isImageCached("greyoverlaypatch"));
  Qel::SmartPtr<Image> grey = app->getImage("greyoverlaypatch");
  EXPECT_EQ(grey->getWidth(), 80);
  EXPECT_EQ(grey->getHeight(), 60);
  EXPECT_FALSE(grey->hasAlpha());
  // The image has no alpha of its own for each pixel; 128 of 255 makes it about half transparent
  // as a whole.
  EXPECT_EQ(grey->getSurfaceAlpha(), 128);
  Qel::SmartPtr<Image> empty = app->getImage("empty");
  EXPECT_EQ(empty->getWidth(), 2);
  EXPECT_TRUE(empty->hasAlpha());
  // Kept images survive an unload.
  empty = Qel::SmartPtr<Image>();
  // The test has just let go of its own reference, so the refusal comes from the image being kept
  // and not from its being in use here.
  EXPECT_FALSE(app->unloadImage("empty"));
  // The built-in memory source is searched first.
  ASSERT_GE(app->getResourceSources().size(), 1);
  EXPECT_NE(dynamic_cast<Qel::MemoryResourceProvider*>(app->getResourceSources().get(0)), nullptr);
}

}  // namespace

namespace {

TEST(AppLogTest, LinesAndPaths) {
  // The process id keeps test runs at the same time from writing to one file.
  const std::string path = "/tmp/fw_applog_" + std::to_string(::getpid()) + ".log";
  std::remove(path.c_str());
  openLogPath(path.c_str());
  EXPECT_TRUE(isLogOpen());
  EXPECT_STREQ(getLogFilePath().getChars(), path.c_str());
  logPrintf("A: %d", 1);
  logPrintf(" more\n");  // no line break of its own: continues the line
  // The box leaves its caption and text in the log as one line, which the comparison below
  // expects.
  showMessageBox("Caption", "text");
  // Closed before the file is read, so that everything written has reached it. The path then falls
  // back to the default name.
  closeLogFile();
  EXPECT_STREQ(getLogFilePath().getChars(), "dummy.log");
  logPrintf("dropped\n");  // no log: ignored
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "A: 1 more\nCaption: text\n");
  std::remove(path.c_str());
}

TEST(AppLogDeathTest, FatalExitShutsThePlatformDownAndEndsWithOne) {
  // The block runs in a child process, because fatalExit() ends the process it is called in. The
  // parent checks that the child ended with code 1.
  EXPECT_EXIT(
      {
        openLogPath("/dev/null");
        TestApp app;
        TestPlatform* platform = new TestPlatform();
        app.setPlatform(platform);
        platform->createDrivers();
        fatalExit();
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(GameAppTest, RunReportsAFullscreenSettingItCouldNotApply) {
  start(0x20, false);
  RecMode* a = new RecMode("A", &events);
  struct L : IGlobalEventListener {
    Events* e;
    void onFullscreenFailed() override { e->push_back("failed"); }
  } listener;
  listener.e = &events;
  // Registered before run(), since the notice is sent during the run, once the init hook has
  // pushed the mode.
  a->addGlobalEventListener(&listener);
  app->setConfig("Fullscreen", "TRUE");
  app->onInit = [&] {
    // The explicit flags lack the full-screen bit 0x01 and win over the setting, so the setting
    // says full screen while the window is not. run() finds this difference after the hook and
    // reports it once.
    app->initApp(1024, 768, 0x20, Qel::SmartPtr<Image>());  // windowed after all
    app->pushMode(a);
    app->stopRunning(0);
  };
  app->run();
  EXPECT_EQ(std::count(events.begin(), events.end(), "failed"), 1);
  // The mode is still alive here: run() has ended, but modes left on the stack are deleted with
  // the app.
  a->removeGlobalEventListener(&listener);
}

TEST_F(GameAppTest, ScreenDimmerCoversTheScreen) {
  start();
  RecMode* a = new RecMode("A", &events);
  app->pushMode(a);
  Qel::SmartPtr<Sprite> dimmer = a->addScreenDimmer(0.5f);
  EXPECT_TRUE(a->hasSprite(dimmer));
  EXPECT_EQ(dimmer->getLayer(), -1000);
  EXPECT_FLOAT_EQ(dimmer->getAlpha(), 0.5f);
  // The image is 10 pixels wide, but the scale is taken from 9: 1024 / 9 is about 113.8, which
  // makes the sprite about 1138 wide. It reaches a little past the screen, so no edge stays
  // uncovered.
  EXPECT_FLOAT_EQ(dimmer->getScaleX(), 1024.0f / 9.0f);
  EXPECT_FLOAT_EQ(dimmer->getScaleY(), 768.0f / 9.0f);
  EXPECT_EQ(dimmer->getImage()->getWidth(), 10);
  EXPECT_FALSE(dimmer->getImage()->hasAlpha());
}

TEST_F(GameAppTest, ModeUpdatesItsParticles) {
  start();
  RecMode* a = new RecMode("A", &events);
  app->pushMode(a);
  Qel::SmartPtr<Image> image = a->createImage(2, 2, true);
  // p carries an emitter with one particle and dies at its first step.
  ParticleEmitter* own = new ParticleEmitter(a);
  own->addImageType(image, 0);
  own->emit(1);
  // This reference, like those to p and q, keeps the particle readable after the mode has dropped
  // it from its list.
  Qel::SmartPtr<Particle> child = own->getParticles().get(0);
  child->setLifetime(0.025f);
  Qel::SmartPtr<Particle> p(new Particle(a, 0, 0, own));
  p->setLifetime(0.01f);
  Qel::SmartPtr<Particle> q(new Particle(a, 0, 0, image, 0));
  q->setLifetime(0.02f);
  a->addParticle(p);
  a->addParticle(q);
  // p reaches its lifetime of 0.01 and dies; in the same step its emitter brings the child to
  // 0.01. The child moves to the end of the mode's list, behind q, where the pass reaches it and
  // brings it to 0.02. The next update takes q to 0.02 and the child to 0.03, past their limits of
  // 0.02 and 0.025.
  a->update(0.01f);
  // p dies and hands over its child, which is stepped again in the same pass.
  ASSERT_EQ(a->getParticles().size(), 2);
  EXPECT_EQ(a->getParticles().get(0), q);
  EXPECT_EQ(a->getParticles().get(1), child);
  EXPECT_FLOAT_EQ(child->getAge(), 0.02f);
  // The emitter belonged to p and goes with it, so a child handed over must no longer point to it.
  EXPECT_EQ(child->getOwnerEmitter(), nullptr);
  a->update(0.01f);
  EXPECT_TRUE(a->getParticles().isEmpty());
  EXPECT_TRUE(child->isDead());
  EXPECT_TRUE(q->isDead());
}

}  // namespace

namespace {

TEST_F(GameAppTest, PlayerClosesTheWarningDialog) {
  start();
  app->pushMode(new RecMode("A", &events));
  app->setRuntimeWarningLevel(0);
  app->runtimeWarning(0, "look");
  struct Player : IUpdateTarget {
    TestPlatform* platform;
    int step = 0;
    void onUpdate(float) override {
      // Steps count only while the dialog is open. Input queued here is polled by a later nested
      // frame, so each event has its effect before the next is sent.
      if (!dynamic_cast<DlgMessage*>(GameApp::getInstance()->getTopMode())) return;
      // A release whose press came before the dialog is dropped, a right
      // click is not the "ok" button, Return is.
      if (step == 0) platform->pushMouseButtonUp(1, 5, 5);
      if (step == 1) platform->pushMouseButtonDown(3, 5, 5);
      if (step == 2) platform->pushMouseButtonUp(3, 5, 5);
      if (step == 3) platform->pushKeyDown(13, 0);
      ++step;
    }
  } player;
  player.platform = platform;
  app->addUpdateTarget(&player);
  frame(16);
  app->removeUpdateTarget(&player);
  // Four steps mean that the dialog outlived the release and the right click, and that Return
  // closed it before a fifth.
  EXPECT_EQ(player.step, 4);
  EXPECT_EQ(app->getModeCount(), 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Theme fonts

TEST_F(GameAppTest, TheFirstThemeHoldsTheBuiltInFont) {
  start();
  Qel::SmartPtr<Font> font = getThemeFont("System::DefaultFont");
  BitmapFontBase* sheet = dynamic_cast<BitmapFontBase*>(font.get());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getSpaceWidth(), 4);
  EXPECT_EQ(sheet->getLineHeight(), 16);

  // Every request hands out a copy; an unknown name gets a copy of the
  // default font and is reported through the warning hook.
  EXPECT_NE(getThemeFont("System::DefaultFont").get(), font.get());
  Qel::SmartPtr<Font> fallback = getThemeFont("NoSuchFont");
  ASSERT_NE(dynamic_cast<BitmapFontBase*>(fallback.get()), nullptr);
  EXPECT_NE(fallback.get(), font.get());
  // Exactly one note: the requests for the known name reported nothing.
  EXPECT_EQ(app->notes, (std::vector<std::string>{"[font] NoSuchFont"}));
}

// Remembers its spec in the fonts it makes; has no size parameter.
class SheetFactory : public FontFactory {
 public:
  Qel::SmartPtr<Font> create(const Qel::List<Qel::String>& spec) override {
    Qel::SmartPtr<SimpleFont> font(new SimpleFont());
    font->loadSheet(GameApp::getInstance()->getImage(spec.get(0).getChars()));
    // Stores the factory and the spec in the font. This is what lets findFittingFont() tell such a
    // font from one that cannot be made again.
    font->setSpec(this, spec);
    return font;
  }
};

TEST_F(GameAppTest, FindFittingFontFallsBackAsTheFontAllows) {
  start();
  Qel::SmartPtr<Font> standard = getThemeFont("System::DefaultFont");
  // The odd colour is a mark: copies of the default font made from here on carry it, so the test
  // can tell which font a result was copied from.
  standard->setTextColor(Color(1, 2, 3, 255));
  app->getTheme()->addFont("System::DefaultFont", standard);
  Qel::List<Qel::String> spec;
  spec.add("Framewright::SystemFont");
  // A font that does not remember its factory: a copy of the default font.
  app->getTheme()->addFont("Plain", createFont("SimpleFont", spec));
  Qel::SmartPtr<Font> plain = findFittingFont("Plain", 100, 100, "text", nullptr, false);
  ASSERT_TRUE(notNULL(plain));
  EXPECT_EQ(plain->getTextColor().toKey(), Color(1, 2, 3, 255).toKey());

  // A factory without a size parameter: the theme font's own copy, with its
  // settings, and the wrapped text left alone.
  Qel::SmartPtr<FontFactory> factory(new SheetFactory());
  Qel::SmartPtr<Font> caption = factory->create(spec);
  // A second mark, different from that of the default font. Finding it in the result shows that
  // the settings come from the theme's own font and not from a fresh one or from the default.
  caption->setTextColor(Color(10, 20, 30, 255));
  app->getTheme()->addFont("Caption", caption);
  Qel::String wrapped("unchanged");
  // The box of 40 by 10 is too small for the text on purpose. Without a size to vary, the call
  // still returns a font and does not fail.
  Qel::SmartPtr<Font> fitted = findFittingFont("Caption", 40, 10, "a text too long for the box", &wrapped, false);
  ASSERT_TRUE(notNULL(fitted));
  // A copy and not the theme's object, so a caller may change it without changing the theme.
  EXPECT_NE(fitted.get(), caption.get());
  EXPECT_NE(fitted.get(), standard.get());
  EXPECT_EQ(fitted->getTextColor().toKey(), Color(10, 20, 30, 255).toKey());
  EXPECT_STREQ(wrapped.getChars(), "unchanged");
}
