// Every delivery of the application (input, application events, the frame
// update) passes over handlers and modes taken out while it runs; an input
// event that opened a mode acts nowhere beneath it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "apptestkit.h"
#include "ui/lightweightmode.h"

using namespace apptest;

namespace {

// Hears every kind of delivery; records its name and runs its hook.
class Probe : public IInputHandler, public IGlobalEventListener, public IUpdateTarget {
 public:
  Probe(const std::string& n, Events* e) : name(n), events(e) {}
  bool onKeyDown(int, int) override { return hear(); }
  bool onKeyUp(int, int) override { return hear(); }
  bool onChar(int) override { return hear(); }
  bool onMouseMove(int, int) override { return hear(); }
  bool onMouseButtonDown(int, int, int) override { return hear(); }
  bool onMouseButtonUp(int, int, int) override { return hear(); }
  bool onQuitRequest() override { return hear(); }
  void onAppActivate() override { hear(); }
  void onAppDeactivate() override { hear(); }
  void onFullscreenChanged() override { hear(); }
  void onUpdate(float) override { hear(); }

  std::string name;
  Events* events;
  std::function<void()> hook;

 private:
  bool hear() {
    events->push_back(name);
    if (hook) {
      std::function<void()> once = hook;
      hook = nullptr;
      once();
    }
    return false;
  }
};

void addEverywhere(InputHandlerHolder& input, GlobalEventListenerHolder& global, UpdateTargetHolder& update,
                   Probe* probe) {
  input.addInputHandler(probe);
  global.addGlobalEventListener(probe);
  update.addUpdateTarget(probe);
}

void removeEverywhere(InputHandlerHolder& input, GlobalEventListenerHolder& global, UpdateTargetHolder& update,
                      Probe* probe) {
  input.removeInputHandler(probe);
  global.removeGlobalEventListener(probe);
  update.removeUpdateTarget(probe);
}

struct Delivery {
  const char* name;
  std::function<void(GameApp*)> deliver;
};

void PrintTo(const Delivery& delivery, std::ostream* out) { *out << delivery.name; }

const Delivery kDeliveries[] = {
    {"keyDown", [](GameApp* a) { a->dispatchKeyDown('a', 0); }},
    {"keyUp", [](GameApp* a) { a->dispatchKeyUp('a', 0); }},
    {"char", [](GameApp* a) { a->dispatchChar('a'); }},
    {"mouseMove", [](GameApp* a) { a->dispatchMouseMove(5, 5, true); }},
    {"buttonDown", [](GameApp* a) { a->dispatchMouseButtonDown(1, 5, 5); }},
    {"buttonUp", [](GameApp* a) { a->dispatchMouseButtonUp(1, 5, 5); }},
    {"quitRequest", [](GameApp* a) { a->requestQuit(); }},
    {"activate", [](GameApp* a) { a->onAppActivate(); }},
    {"deactivate", [](GameApp* a) { a->onAppDeactivate(); }},
    {"fullscreenChanged", [](GameApp* a) { a->onFullscreenChanged(); }},
    {"update", [](GameApp* a) { a->update(0.016f); }},
};

class DispatchWalkTest : public ::testing::TestWithParam<Delivery>, public AppFixture {
 protected:
  void SetUp() override {
    start();
    lower = new RecMode("lower", &events);
    upper = new RecMode("upper", &events);
    app->pushMode(lower);
    app->pushMode(upper);
    // Everything reaches the lower mode too.
    upper->addFlags(GameMode::FLAG_INPUT_THROUGH | GameMode::FLAG_UPDATE_THROUGH);
    app->dispatchMouseButtonDown(1, 0, 0);  // a press, so releases count
    events.clear();
  }
  void TearDown() override {
    removeEverywhere(*app, *app, *app, &killer);
    removeEverywhere(*app, *app, *app, &victim);
    removeEverywhere(*upper, *upper, *upper, &killer);
    removeEverywhere(*upper, *upper, *upper, &victim);
  }

  bool heard(const std::string& name) const {
    for (const std::string& e : events)
      if (e.rfind(name, 0) == 0) return true;
    return false;
  }

  // The killer, called first, takes the victim out of the lists of the
  // owner that both stand in; the victim must not be called.
  template <class Owner>
  void killerTakesTheVictimOut(Owner* owner) {
    addEverywhere(*owner, *owner, *owner, &killer);
    addEverywhere(*owner, *owner, *owner, &victim);
    killer.hook = [this, owner] { removeEverywhere(*owner, *owner, *owner, &victim); };
    GetParam().deliver(app);
    EXPECT_TRUE(heard("killer"));
    EXPECT_FALSE(heard("victim"));
  }

  RecMode* lower = nullptr;
  RecMode* upper = nullptr;
  Probe killer{"killer", &events};
  Probe victim{"victim", &events};
  Probe lowerProbe{"lower probe", &events};
};

TEST_P(DispatchWalkTest, AHandlerTakenOutOfTheApplicationsListIsNotCalled) { killerTakesTheVictimOut(app); }

TEST_P(DispatchWalkTest, AHandlerTakenOutOfItsModesListIsNotCalled) { killerTakesTheVictimOut(upper); }

TEST_P(DispatchWalkTest, AModeTakenOffTheStackIsNotCalled) {
  addEverywhere(*upper, *upper, *upper, &killer);
  addEverywhere(*lower, *lower, *lower, &lowerProbe);
  killer.hook = [&] {
    lower->setState(GameMode::STATE_SUSPENDED);
    app->removeMode(lower);
  };
  GetParam().deliver(app);
  EXPECT_TRUE(heard("killer"));
  EXPECT_FALSE(heard("lower")) << events.back();
  removeEverywhere(*lower, *lower, *lower, &lowerProbe);
  app->pushMode(lower);  // the fixture's application deletes it
}

INSTANTIATE_TEST_SUITE_P(AllDeliveries, DispatchWalkTest, ::testing::ValuesIn(kDeliveries),
                         [](const ::testing::TestParamInfo<Delivery>& info) { return std::string(info.param.name); });

// An overlay inside the top mode that its mode deletes when it loses the top.
class Overlay : public LightweightMode {
 public:
  Overlay(GameMode* parent, Events* e) : LightweightMode(parent), events(e) {}
  bool onMouseButtonUp(int, int, int) override {
    events->push_back("overlay up");
    return true;
  }
  Events* events;
};

class OverlayOwner : public RecMode {
 public:
  using RecMode::RecMode;
  ~OverlayOwner() override { delete overlay; }
  void onLosingTop(GameMode* newTop) override {
    RecMode::onLosingTop(newTop);
    delete overlay;
    overlay = nullptr;
  }
  Overlay* overlay = nullptr;
};

class DispatchOverlayTest : public ::testing::Test, public AppFixture {};

// A bar's handler opens a mode on a release; its owner deletes the overlay
// that stands later in the same handler list. The release ends there.
TEST_F(DispatchOverlayTest, AnOverlayDeletedByAPushInTheSameReleaseIsNeverCalled) {
  start();
  OverlayOwner* scene = new OverlayOwner("scene", &events);
  app->pushMode(scene);
  Probe bar("bar", &events);
  RecMode* tip = new RecMode("tip", &events);
  scene->addInputHandler(&bar);
  scene->overlay = new Overlay(scene, &events);
  app->dispatchMouseButtonDown(1, 60, 748);
  events.clear();
  bar.hook = [&] { app->pushMode(tip); };
  app->dispatchMouseButtonUp(1, 60, 748);
  EXPECT_EQ(scene->overlay, nullptr);
  EXPECT_EQ(events, (Events{"bar", "scene losing tip", "tip begin", "tip top"}));
  EXPECT_EQ(app->getTopMode(), tip);
  scene->removeInputHandler(&bar);
}

// What a press changes on the stack, its release and the later presses of
// the same frame do not act on: they were aimed at what was shown.
class StackChangeTest : public ::testing::Test, public AppFixture {
 protected:
  void SetUp() override {
    start();
    below = new RecMode("below", &events);
    app->pushMode(below);
    belowButton = new RecControl("map", &events, Rect(880, 700, 1000, 760));
    belowButton->handles = true;
    below->addControl(belowButton);
    top = new RecMode("top", &events);
    app->pushMode(top);
    nextButton = new RecControl("next", &events, Rect(880, 700, 1000, 760));
    nextButton->handles = true;
    top->addControl(nextButton);
    frame(16);  // drawn
    events.clear();
  }

  bool heard(const std::string& what) const {
    for (const std::string& e : events)
      if (e == what) return true;
    return false;
  }

  RecMode* below = nullptr;
  RecMode* top = nullptr;
  Qel::SmartPtr<RecControl> belowButton;
  Qel::SmartPtr<RecControl> nextButton;
};

TEST_F(StackChangeTest, AClickThatEndsAModeDoesNotActInTheModeUnderIt) {
  // The second click of a quick double click comes in the same pump.
  nextButton->handles = false;
  top->onDown = [&] { top->endMode(); };
  platform->pushMouseButtonDown(1, 950, 740);
  platform->pushMouseButtonUp(1, 950, 740);
  platform->pushMouseButtonDown(1, 950, 740);
  platform->pushMouseButtonUp(1, 950, 740);
  frame(16);
  EXPECT_TRUE(heard("next ctlDown 1"));
  EXPECT_FALSE(heard("map ctlDown 1"));
  EXPECT_FALSE(heard("map ctlUp 1"));
  EXPECT_FALSE(heard("below down 1"));
  EXPECT_EQ(app->getTopMode(), below);
  // Once drawn, the mode below takes clicks as ever.
  events.clear();
  platform->pushMouseButtonDown(1, 950, 740);
  platform->pushMouseButtonUp(1, 950, 740);
  frame(16);
  EXPECT_TRUE(heard("map ctlDown 1"));
  EXPECT_TRUE(heard("map ctlUp 1"));
}

TEST_F(StackChangeTest, AReleaseWhosePressWentToAnotherStackIsDropped) {
  platform->pushMouseButtonDown(1, 950, 740);
  frame(16);
  // The top mode ends while the button is held; a key press between does
  // not make the release count.
  top->endMode();
  frame(16);
  events.clear();
  platform->pushKeyDown('k', 0);
  platform->pushMouseButtonUp(1, 950, 740);
  frame(16);
  EXPECT_FALSE(heard("map ctlUp 1"));
  EXPECT_FALSE(heard("below up 1"));
}

// The top mode ends in a frame's update. What the player does while the
// first frame without it is drawn was aimed at the ending mode: a click made
// then does not act below, nor does the release of a press the ending mode
// took. A click made once that frame is on show acts at once.
TEST_F(StackChangeTest, InputMadeWhileTheFirstFrameWithoutAnEndedModeIsDrawnDoesNotActBelow) {
  for (const bool pressBefore : {false, true}) {
    SCOPED_TRACE(pressBefore ? "the release of a press before the end" : "a click");
    if (pressBefore) {
      platform->pushMouseButtonDown(1, 950, 740);
      frame(16);
    }
    top->onUpdateHook = [&] { top->endMode(); };
    video->whileRendering = [&] {
      video->whileRendering = nullptr;
      if (!pressBefore) platform->pushMouseButtonDown(1, 950, 740);
      platform->pushMouseButtonUp(1, 950, 740);
    };
    frame(16);
    frame(16);
    ASSERT_EQ(app->getTopMode(), below);
    EXPECT_FALSE(heard("map ctlUp 1"));
    EXPECT_FALSE(heard("below up 1"));
    events.clear();
    platform->pushMouseButtonDown(1, 950, 740);
    platform->pushMouseButtonUp(1, 950, 740);
    frame(16);
    EXPECT_TRUE(heard("map ctlUp 1"));
    // The next case ends a mode over the same one below.
    top = new RecMode("top", &events);
    app->pushMode(top);
    frame(16);
    events.clear();
  }
}

// What the dispatch keeps of the stack is the application's own: another
// application's stack change drops no release here.
TEST(DispatchStateTest, AnotherApplicationsStackChangeDropsNoRelease) {
  GameApp other;
  AppFixture fixture;
  fixture.start();
  RecMode* mode = new RecMode("mode", &fixture.events);
  fixture.app->pushMode(mode);
  Qel::SmartPtr<RecControl> button(new RecControl("button", &fixture.events, Rect(0, 0, 100, 100)));
  button->handles = true;
  mode->addControl(button);
  fixture.frame(16);
  fixture.app->dispatchMouseButtonDown(1, 50, 50);
  other.pushMode(new GameMode());
  fixture.events.clear();
  fixture.app->dispatchMouseButtonUp(1, 50, 50);
  EXPECT_EQ(fixture.events, (Events{"button ctlUp 1"}));
}

// A press acts on the control under its own position, whatever the last
// move said.
class PressPositionTest : public StackChangeTest {
 protected:
  void SetUp() override {
    StackChangeTest::SetUp();
    options = new RecControl("options", &events, Rect(400, 400, 600, 450));
    exitButton = new RecControl("exit", &events, Rect(400, 460, 600, 510));
    options->handles = exitButton->handles = true;
    top->addControl(options);
    top->addControl(exitButton);
    platform->pushMouseMove(512, 420);  // resting on Options
    frame(16);
    events.clear();
  }
  // What the frame's input did, without the updates.
  Events input() const {
    Events out;
    for (const std::string& e : events)
      if (e.find(" update ") == std::string::npos && e.rfind("post ", 0) != 0) out.push_back(e);
    return out;
  }
  Qel::SmartPtr<RecControl> options;
  Qel::SmartPtr<RecControl> exitButton;
};

TEST_F(PressPositionTest, AMoveAndAClickInOnePumpGoToTheControlMovedTo) {
  platform->pushMouseMove(512, 484);
  platform->pushMouseButtonDown(1, 512, 484);
  platform->pushMouseButtonUp(1, 512, 484);
  frame(16);
  EXPECT_EQ(input(), (Events{"options leave", "exit enter", "exit ctlMove 512 484", "top move 512 484",
                            "exit ctlDown 1", "exit ctlUp 1"}));
}

TEST_F(PressPositionTest, AClickWithoutAMoveBeforeItStillHitsTheControlUnderIt) {
  // The pointer came onto Exit without a move reaching the game.
  app->dispatchMouseButtonDown(1, 512, 484);
  app->dispatchMouseButtonUp(1, 512, 484);
  EXPECT_EQ(events, (Events{"options leave", "exit enter", "exit ctlDown 1", "exit ctlUp 1"}));
}

}  // namespace
