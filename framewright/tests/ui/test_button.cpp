// Button and ToggleButton driven through the application's input dispatch:
// states, pictures, sounds and callbacks.
#include "ui/button.h"

#include <functional>

#include "buttontestkit.h"

using buttontest::ButtonTest;
using Qel::SmartPtr;

namespace {

// Drives a button through tables of input steps and compares, after each one, its state, the
// colour of its picture, the sounds and what reached the mode. A Step is one input at a point with
// the results expected from it. The rows of a table build on each other, since the button and the
// pointer stay as the row before left them. heard and reported hand over what has gathered since
// their last call and clear it, so a row lists only its own effects, and anything earlier has to
// be drained first, as add does.
struct Step {
  const char* what;
  int x, y;
  int state;
  const char* heard;
  const char* reported;
};

class ButtonEventTest : public ButtonTest {
 protected:
  // Runs the steps against the button at (100, 100), 40 x 20.
  void run(Button* button, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      // Names the row in a failure, since all tables fail from the same few lines: "1: down
      // 110,110" is the second step.
      SCOPED_TRACE(std::to_string(i) + ": " + s.what + " " + std::to_string(s.x) + "," + std::to_string(s.y));
      input(s.what, s.x, s.y);
      EXPECT_EQ(button->getState(), s.state);
      // Checked apart from the state: shownState gives the index of the matching colour, and the
      // colours stand in the order of the state numbers. A state change that did not update the
      // picture fails here.
      EXPECT_EQ(shownState(button), s.state);
      EXPECT_EQ(heard(), s.heard);
      EXPECT_EQ(reported(), s.reported);
    }
  }
  // The pointer may already be held by another SmartPtr, as in the toggle tests that pass t.get().
  // The two calls before the return discard the sounds and events of adding, so that the first
  // step starts from nothing.
  SmartPtr<Button> add(Button* b) {
    SmartPtr<Button> button(b);
    mode->addControl(button);
    heard();
    reported();
    return button;
  }
};

constexpr int N = BUTTON_NORMAL, P = BUTTON_PUSHED, H = BUTTON_HIGHLIGHT;

TEST_F(ButtonEventTest, PressAndReleaseSequences) {
  SmartPtr<Button> b = add(new Button("", 7, 100, 100, 5, -1));
  // A value other than 0 shows that it travels with the id: the rows expect "cb 7 42", while
  // buttons without a set value report 0.
  b->setCallbackValue(42);
  EXPECT_EQ(b->getState(), N);
  // A press that the button takes is not seen by the mode, but its release elsewhere is, hence an
  // "m up 1" with no "m down 1" before it. Entering with the button held gives the pushed state
  // without a sound, and the release then counts as a click. The right button goes into the pump
  // as 3 and is reported as 4.
  run(b.get(), {
                   // A click: the release over the button fires, last.
                   {"move", 110, 110, H, "hover", ""},
                   {"down", 110, 110, P, "", ""},
                   {"up", 110, 110, H, "click", "cb 7 42"},
                   // Pressed on the button, released elsewhere.
                   {"down", 110, 110, P, "", ""},
                   {"move", 10, 10, N, "", ""},
                   {"up", 10, 10, N, "", "m up 1"},
                   // Pressed elsewhere, entering with the button held.
                   {"down", 10, 10, N, "", "m down 1"},
                   {"move", 120, 105, P, "", ""},
                   {"up", 120, 105, H, "click", "cb 7 42"},
                   // Right clicks pass on to the mode.
                   {"rdown", 120, 105, H, "", "m down 4"},
                   {"rup", 120, 105, H, "", "m up 4"},
                   {"move", 300, 300, N, "", ""},
               });
}

TEST_F(ButtonEventTest, TheCallbackComesAfterTheClickSound) {
  struct Order : buttontest::CallbackMode {
    using CallbackMode::CallbackMode;
    apptest::TestPlatform* platform = nullptr;
    Button* button = nullptr;
    // Writes down the button's state and the number of sounds so far at the moment of the call, so
    // that one string proves the order.
    void onCallback(int id, intptr_t) override {
      events->push_back("cb " + std::to_string(id) + " state " + std::to_string(button->getState()) + " sounds " +
                        std::to_string(platform->audio->played.size()));
    }
  };
  auto* top = new Order("o", &events);
  top->platform = platform;
  app->pushMode(top);
  SmartPtr<Button> b(new Button("", 3, 100, 100, 5, -1));
  top->button = b.get();
  top->addControl(b);
  frame(10);
  // Empties the list of played sounds; the count in the callback therefore starts from here, and
  // heard must not be called again before the release.
  heard();
  input("move", 110, 110);
  input("down", 110, 110);
  events.clear();
  input("up", 110, 110);
  // State 2 is highlight, so the button has already left the pushed state when it calls. The two
  // sounds are the hover of the move and the click of the release.
  EXPECT_EQ(reported(), "cb 3 state 2 sounds 2");
}

TEST_F(ButtonEventTest, NoHighlightSoundFlag) {
  SmartPtr<Button> b = add(new Button("", 7, 100, 100, 5, -1));
  b->setFlags(Button::FLAG_NO_HIGHLIGHT_SOUND);
  // The flag silences only the hover sound; the click is still heard.
  run(b.get(), {{"move", 110, 110, H, "", ""}, {"down", 110, 110, P, "", ""}, {"up", 110, 110, H, "click", "cb 7 0"}});
}

TEST_F(ButtonEventTest, ToggleActsOnThePress) {
  SmartPtr<ToggleButton> t(new ToggleButton("", 9));
  t->setPositionInts(100, 100);
  add(t.get());
  // The press flips the toggle, sounds and calls back; the release does nothing. While checked it
  // stays pushed wherever the pointer goes. The second press leaves it normal even under the
  // pointer, and it lights up again only after the pointer has left and come back.
  run(t.get(), {
                   {"move", 110, 110, H, "hover", ""},
                   {"down", 110, 110, P, "click", "cb 9 0"},
                   {"up", 110, 110, P, "", ""},
                   {"move", 10, 10, P, "", ""},
                   {"move", 110, 110, P, "", ""},
                   {"down", 110, 110, N, "click", "cb 9 0"},
                   {"up", 110, 110, N, "", ""},
                   {"move", 10, 10, N, "", ""},
                   {"move", 110, 110, H, "hover", ""},
                   // The release of a right click is taken; its press is passed on.
                   {"rdown", 110, 110, H, "", "m down 4"},
                   {"rup", 110, 110, H, "", ""},
               });
  // Two left presses cancel each other out, and the right click at the end has not flipped it.
  EXPECT_FALSE(t->isChecked());
}

TEST_F(ButtonEventTest, ToggleSetCheckedAndDisabled) {
  SmartPtr<ToggleButton> t(new ToggleButton("", 9));
  add(t.get());
  t->setChecked(true);
  EXPECT_EQ(shownState(t.get()), P);
  t->setEnabled(false);
  // Unchecking while disabled must not bring back the normal picture; the disabled one stays until
  // the button is enabled.
  t->setChecked(false);
  EXPECT_EQ(shownState(t.get()), BUTTON_DISABLED);
  t->setChecked(true);
  t->setEnabled(true);  // normal until checked again
  EXPECT_EQ(shownState(t.get()), N);
  // The toggle is still checked although it looks normal: enabling resets the state but not the
  // check, so the picture alone does not tell whether it is checked.
  EXPECT_TRUE(t->isChecked());
  // Outside a mode a press fires nothing.
  SmartPtr<ToggleButton> loose(new ToggleButton("", 4));
  EXPECT_TRUE(loose->onMouseButtonDown(GameApp::BUTTON_LEFT));
  EXPECT_TRUE(loose->isChecked());
  EXPECT_EQ(reported(), "");
}

TEST_F(ButtonEventTest, ADisabledButtonLeavesTheControlList) {
  SmartPtr<Button> b = add(new Button("", 7, 100, 100, 5, -1));
  input("move", 110, 110);
  heard();
  b->setEnabled(false);
  // Disabling takes the button out of the controls but leaves it among the sprites. That is why
  // the presses below reach the mode as "m down 1" and "m up 1".
  EXPECT_FALSE(mode->hasControl(b));
  EXPECT_TRUE(mode->hasSprite(b));
  EXPECT_EQ(shownState(b.get()), BUTTON_DISABLED);
  run(b.get(), {{"move", 112, 112, BUTTON_DISABLED, "", ""},
                {"down", 112, 112, BUTTON_DISABLED, "", "m down 1"},
                {"up", 112, 112, BUTTON_DISABLED, "", "m up 1"}});
  b->setEnabled(true);
  EXPECT_TRUE(mode->hasControl(b));
  EXPECT_EQ(b->getState(), N);
  EXPECT_EQ(shownState(b.get()), N);
  // Enabling an enabled button must not enter it in the control list a second time.
  b->setEnabled(true);
  EXPECT_EQ(mode->getControls().size(), 1);
}

TEST_F(ButtonEventTest, AButtonWithoutTargetReportsToItsMode) {
  SmartPtr<Button> b = add(new Button("", 7, 100, 100, 5, -1));
  EXPECT_EQ(b->getCallbackTarget(), static_cast<ICallbackTarget*>(mode));
  // The mode was only a stand-by target, found through the button's owner, so it goes when the
  // button is removed. A target set by hand, as for c below, stays.
  mode->removeSprite(b);
  EXPECT_EQ(b->getCallbackTarget(), nullptr);
  EXPECT_EQ(b->getOwnerMode(), nullptr);

  // Never pushed onto the application; it serves only as a target. It is declared before c and so
  // outlives that pointer.
  buttontest::CallbackMode other("x", &events);
  SmartPtr<Button> c(new Button("", 8, 100, 100, 5, -1));
  c->setCallbackTarget(&other);
  mode->addControl(c);
  EXPECT_EQ(c->getCallbackTarget(), static_cast<ICallbackTarget*>(&other));
  mode->removeSprite(c);
  EXPECT_EQ(c->getCallbackTarget(), static_cast<ICallbackTarget*>(&other));
}

TEST_F(ButtonEventTest, ShowingAButtonResendsThePointer) {
  SmartPtr<Button> b = add(new Button("", 7, 300, 300, 5, -1));
  input("move", 310, 310);
  EXPECT_EQ(b->getState(), H);
  b->setVisible(false);
  EXPECT_EQ(b->getState(), N);
  input("move", 110, 110);
  heard();
  // Moved under the pointer while hidden: showing it finds the pointer.
  b->setPositionInts(100, 100);
  // The pointer has rested at (110, 110) since the last input, inside the 40 x 20 button now at
  // (100, 100). The state is checked with no frame in between, so showing the button must look for
  // the pointer at once.
  b->setVisible(true);
  EXPECT_EQ(b->getState(), H);
  EXPECT_EQ(shownState(b.get()), H);
  EXPECT_EQ(heard(), "hover");
}

// A lit button goes back to normal once the pointer can no longer reach
// it: under a mode that keeps input from it, in a mode made inactive, or
// with the pointer out of the window; it stays so when the pointer comes
// back elsewhere.
TEST_F(ButtonEventTest, ALitButtonDoesNotStayLitWhereThePointerCannotReachIt) {
  // Set by the first case's cut and used by its restore; the lambdas capture it by reference, so
  // it has to outlive the table.
  GameMode* dialog = nullptr;
  const struct {
    const char* name;
    std::function<void()> cut, restore;
  } cases[] = {
      {"a dialogue over its mode",
       [&] {
         dialog = new apptest::RecMode("d", &events);
         app->pushMode(dialog);
       },
       [&] { dialog->endMode(); }},
      {"its mode made inactive",
       [&] {
         mode->setFlags(mode->getFlags() & ~GameMode::FLAG_ACTIVE);
         input("move", 112, 112);
       },
       [&] { mode->addFlags(GameMode::FLAG_ACTIVE); }},
      {"the pointer out of the window", [&] { app->onPointerLeftWindow(); }, [] {}},
  };
  SmartPtr<Button> b = add(new Button("", 7, 100, 100, 5, -1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    input("move", 110, 110);
    ASSERT_EQ(b->getState(), H);
    c.cut();
    // A cut need not run a frame itself, so one is run here before the state is checked.
    frame(10);
    EXPECT_EQ(b->getState(), N);
    EXPECT_EQ(shownState(b.get()), N);
    // The pointer leaves the button while the button is cut off, so no ordinary move can tell it
    // that the pointer has gone. The move after the restore would show a button that had stayed
    // lit.
    input("move", 400, 300);
    c.restore();
    input("move", 410, 300);
    EXPECT_EQ(b->getState(), N);
    EXPECT_EQ(shownState(b.get()), N);
  }
}

TEST_F(ButtonEventTest, NoPictureBeforeAMode) {
  SmartPtr<Button> b(new Button("", 1));
  EXPECT_TRUE(isNULL(b->getImage()));
  EXPECT_EQ(b->getButtonWidth(), -1);
  b->setSizeInts(80, 5);
  EXPECT_EQ(b->getButtonWidth(), 80);
  EXPECT_EQ(uitest::failure([&] { b->setStyle("NoSuch"); }), "FatalErrorException: Unknown button style 'nosuch'");
  // The name is kept, in lower case, even though setting it raised the error.
  EXPECT_EQ(std::string(b->getStyle().getChars()), "nosuch");
}

}  // namespace
