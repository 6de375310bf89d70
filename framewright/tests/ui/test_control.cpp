// Control: enabled state, focus on a press, and the redraw on a theme change.
#include <string>
#include <vector>

#include "ui/control.h"
#include "uitestkit.h"

using Qel::SmartPtr;
using uitest::UiTest;

namespace {

// Counts its redraws and records its focus events.
class CountingControl : public Control {
 public:
  // Controls of one test write to one borrowed list, so the name tells them apart and the list
  // keeps the order of events between them.
  CountingControl(const std::string& n, apptest::Events* e) : Control(0, 0, 0, true), name(n), events(e) {}
  void updateAppearance() override { ++redraws; }
  void onFocusGained() override { events->push_back(name + " gained"); }
  void onFocusLost() override { events->push_back(name + " lost"); }
  std::string name;
  apptest::Events* events;
  int redraws = 0;
};

class ControlTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    mode = new apptest::RecMode("m", &events);
    app->pushMode(mode);
    a = new CountingControl("a", &focus);
    b = new CountingControl("b", &focus);
    mode->addControl(a);
    mode->addControl(b);
  }
  apptest::RecMode* mode = nullptr;
  apptest::Events focus;
  SmartPtr<CountingControl> a, b;
};

TEST_F(ControlTest, APressFocusesOnlyAControlThatTakesTheFocus) {
  EXPECT_FALSE(a->takesFocus());
  // The return value says whether the press was taken: a control that does not take the focus lets
  // it pass.
  EXPECT_FALSE(a->onMouseButtonDown(GameApp::BUTTON_LEFT));
  EXPECT_TRUE(isNULL(mode->getFocusControl()));

  a->setTakesFocus(true);
  const struct {
    int button;
    bool focuses;
  } cases[] = {{GameApp::BUTTON_LEFT, true},        {GameApp::BUTTON_RIGHT, true},
               {GameApp::BUTTON_MIDDLE, false},     {GameApp::BUTTON_WHEEL_UP, false},
               {GameApp::BUTTON_WHEEL_DOWN, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Without this the focus won in the right-button row would still be there in the middle-button
    // row, which expects none.
    mode->setFocusControl(SmartPtr<Sprite>());
    EXPECT_EQ(a->onMouseButtonDown(c.button), c.focuses);
    EXPECT_EQ(a->isFocused(), c.focuses);
  }
  // The control is still set to take the focus, so it is being disabled that makes it refuse the
  // press.
  a->setEnabled(false);
  EXPECT_FALSE(a->onMouseButtonDown(GameApp::BUTTON_LEFT));
  EXPECT_FALSE(a->isFocused());
}

TEST_F(ControlTest, DisablingTheFocusControlClearsTheFocus) {
  // Setting the focus directly works although takesFocus is off; that setting governs presses.
  a->setFocus();
  // Drops what setting the focus logged, so that the list compared at the end holds just the loss.
  focus.clear();
  b->setEnabled(false);
  EXPECT_TRUE(a->isFocused());
  EXPECT_FALSE(b->isEnabled());
  a->setEnabled(false);
  EXPECT_TRUE(isNULL(mode->getFocusControl()));
  EXPECT_EQ(focus, (apptest::Events{"a lost"}));
}

TEST_F(ControlTest, ReleasingAndRefusingFocus) {
  a->setFocus();
  // It is a that holds the focus: a release from any control of the mode clears it, whoever has
  // it.
  b->releaseFocus();
  EXPECT_TRUE(isNULL(mode->getFocusControl()));
  a->setTakesFocus(true);
  a->setFocus();
  // Turning the setting off gives up a focus already held, at once.
  a->setTakesFocus(false);
  EXPECT_FALSE(a->isFocused());
  SmartPtr<CountingControl> loose(new CountingControl("c", &focus));
  EXPECT_FALSE(loose->isFocused());
  // This control is in no mode, so there is no focus to clear; the call only has to return.
  loose->releaseFocus();
}

TEST_F(ControlTest, ARefreshRedraws) {
  a->refreshAppearance();
  // One, not two: adding the control to its mode in SetUp did not redraw it.
  EXPECT_EQ(a->redraws, 1);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_EQ(a->getCallbackTarget(), nullptr);
}

TEST_F(ControlTest, ChangingTheThemeRedrawsEveryControlOfEveryMode) {
  auto* upper = new apptest::RecMode("u", &events);
  app->pushMode(upper);
  SmartPtr<CountingControl> c(new CountingControl("c", &focus));
  upper->addSprite(c);  // a control need not take input to be redrawn
  addFile("next.theme", "buttonstyle fresh\n");
  app->changeTheme("next.theme");
  ASSERT_TRUE(app->getTheme()->hasButtonStyle("fresh"));
  EXPECT_STREQ(app->getTheme()->getFileName().getChars(), "next.theme");
  // Exactly one redraw each, in the covered mode as well as in the top one.
  EXPECT_EQ(std::vector<int>({a->redraws, b->redraws, c->redraws}), std::vector<int>({1, 1, 1}));
}

}  // namespace
