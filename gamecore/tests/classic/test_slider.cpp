// Sliders started by its type name: start positions away from the goals,
// name substitution, the goal picture and its timing, the tick, the
// solution by moving the sliders, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-slider.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A fixture with one variable of each kind. COLOR has a fixed goal, index 1 of three values. SHAPE
// has no VarGoal, so its goal is drawn and tests must read nGoal instead of assuming it.
// VerticalSliders affects only the Slider lines after it, so COLOR gets a horizontal slider and
// SHAPE a vertical one.
const char* kTwoVars =
    "SfxTick ok\nImage item_COLOR_SHAPE\nImage frame\n"
    "Var COLOR red green blue\nVarGoal green\nSlider 10 500 0 80 track full thumb\n"
    "VerticalSliders\nVar SHAPE star moon\nSlider 300 400 0 60 track full thumb\n"
    "SwitchButton 600 500 System::DefaultButton Goal\n";

class SlidersTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    // Registers all six names that item_COLOR_SHAPE can expand to. They share one colour, so only
    // the image object tells them apart.
    for (const char* c : {"red", "green", "blue"})
      for (const char* s : {"star", "moon"}) solid(("item_" + std::string(c) + "_" + s).c_str(), 40, 40, Color(1, 2, 3, 255));
    solid("frame", 40, 40, Color(4, 5, 6, 255));
    solid("track", 100, 10, Color(9, 9, 9, 255));
    solid("full", 100, 10, Color(9, 9, 90, 255));
    solid("thumb", 10, 10, Color(90, 9, 9, 255));
  }
  // With fast left on, the solved report reaches the target within a frame. Tests that check the
  // delay pass false and wait about three seconds. If the start throws, sl keeps its previous
  // value.
  PuzzleSlider* run(const std::string& script, bool fast = true) {
    sl = start<PuzzleSlider>("Sliders", script, fast);
    return sl;
  }
  SliderVar* var(int k) { return sl->getVars()[k]; }
  // Finds the name behind picture i by comparing image pointers, which relies on getImage
  // returning the same object for the same name. Gives "?" when nothing matches.
  std::string shown(int i) {
    SmartPtr<Sprite> s = sl->getImageSprites()[i];
    for (const char* c : {"red", "green", "blue"})
      for (const char* sh : {"star", "moon"}) {
        std::string n = "item_" + std::string(c) + "_" + sh;
        if (s->getImage().get() == app->getImage(n.c_str()).get()) return n;
      }
    return s->getImage().get() == app->getImage("frame").get() ? "frame" : "?";
  }
  PuzzleSlider* sl = nullptr;
};

TEST_F(SlidersTest, TheScriptBuildsVariablesAndControls) {
  ASSERT_EQ(uitest::failure([&] { run(kTwoVars); }), "");
  ASSERT_EQ(sl->getVars().size(), 2);
  EXPECT_EQ(sl->getModeName(), Qel::String("Sliders"));
  EXPECT_EQ(var(0)->nGoal, 1);
  EXPECT_EQ(var(0)->lValues.size(), 3);
  ASSERT_TRUE(var(0)->pControl);
  EXPECT_NE(dynamic_cast<HSlider*>(var(0)->pControl.get()), nullptr);
  EXPECT_NE(dynamic_cast<VSlider*>(var(1)->pControl.get()), nullptr);
  // Slider callback ids follow the variable order from 602 up; 601 belongs to the switch button.
  EXPECT_EQ(var(0)->pControl->getCallbackId(), 602);
  EXPECT_EQ(var(1)->pControl->getCallbackId(), 603);
  EXPECT_EQ(var(0)->pControl->getPosition(), Point(10, 500));
  EXPECT_EQ(var(0)->pControl->getLayer(), 10070);
  EXPECT_EQ(var(0)->pControl->getRangeEnd(), 80);
  // The control's value is the index of the chosen value, not a position within the 0 to 80 range.
  EXPECT_EQ(var(0)->pControl->getValue(), var(0)->nCurrent);
  EXPECT_TRUE(sl->hasControl(var(1)->pControl));
  ASSERT_TRUE(sl->getSwitchButton());
  EXPECT_EQ(sl->getSwitchButton()->getCallbackId(), 601);
  EXPECT_EQ(std::string(sl->getTickSample().getChars()), "ok");
  EXPECT_EQ(sl->getImageSprites()[1]->getLayer(), 10071);
}

TEST_F(SlidersTest, NoSliderStartsOnItsGoal) {
  // Goal given, goal drawn, and a goal that is not a value.
  for (int round = 0; round < 30; ++round) {
    run("Var A x y\nVarGoal y\nSlider 0 0 0 9 track full thumb\nVar B x y z\nSlider 0 0 0 9 track full thumb\n"
        "Var C x y\nVarGoal nosuch\nSlider 0 0 0 9 track full thumb\n");
    EXPECT_EQ(var(0)->nGoal, 1);
    // With two values and the goal at index 1, index 0 is the only start left.
    EXPECT_EQ(var(0)->nCurrent, 0);
    for (int k = 1; k < 3; ++k) {
      // An unknown goal name must still end up as a real index, as if no goal had been given.
      EXPECT_NE(var(k)->nGoal, -1);
      EXPECT_NE(var(k)->nCurrent, var(k)->nGoal);
    }
  }
}

TEST_F(SlidersTest, NamesAreSubstitutedInVariableOrder) {
  // COLOR and SHAPE have two values and a fixed goal, so their starts are certain: green and moon.
  // LOR has no VarGoal, so its value varies.
  run("Image item_COLOR_SHAPE\nVar COLOR red green\nVarGoal red\nSlider 0 0 0 9 track full thumb\n"
      "Var SHAPE star moon\nVarGoal star\nSlider 0 0 0 9 track full thumb\n"
      "Var LOR x y\nSlider 0 0 0 9 track full thumb\n");
  const struct {
    const char* pattern;
    bool goal;
    const char* name;
  } cases[] = {
      {"item_COLOR_SHAPE", true, "item_red_star"},
      {"item_COLOR_SHAPE", false, "item_green_moon"},
      // COLOR goes first, so LOR finds nothing left in it.
      {"COLOR_LOR", false, "green_"},
      {"SHAPESHAPE", true, "starstar"},
      {"plain", true, "plain"},
  };
  for (const auto& c : cases) {
    std::string got = sl->substitute(c.pattern, c.goal).getChars();
    // COLOR_LOR becomes green_x or green_y depending on the draw, so only the six characters
    // before LOR's value are compared. Were LOR replaced first, the COLOR part would be broken up
    // and "green" would not appear.
    if (std::string(c.pattern) == "COLOR_LOR") got = got.substr(0, 6);
    EXPECT_EQ(got, c.name) << c.pattern;
  }
  EXPECT_EQ(shown(0), "item_green_moon");
}

TEST_F(SlidersTest, MovingTheSlidersToTheGoalsSolvesItOnce) {
  run(kTwoVars, false);
  intptr_t self = reinterpret_cast<intptr_t>(sl);
  // Drops the sounds of the start, so that the next check counts only the tick of the move.
  heard();
  // One variable at its goal is not enough.
  var(0)->pControl->setValue(var(0)->nGoal);
  // No frame has run since setValue: the index, the tick and the picture all change within that
  // call.
  EXPECT_EQ(var(0)->nCurrent, 1);
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  EXPECT_EQ(shown(0), "item_green_" + std::string(var(1)->nCurrent == 0 ? "star" : "moon"));
  frame(kFrameMs);
  EXPECT_TRUE(target.calls.empty());
  var(1)->pControl->setValue(var(1)->nGoal);
  EXPECT_EQ(sl->getEndState(), 501);
  // Once solved, the sliders and the button stop being controls and can't be moved any more, but
  // the sliders stay on screen as sprites.
  EXPECT_FALSE(sl->hasControl(var(0)->pControl));
  EXPECT_FALSE(sl->hasControl(sl->getSwitchButton()));
  EXPECT_TRUE(sl->hasSprite(var(0)->pControl));
  wait(3100);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, self}}));
}

TEST_F(SlidersTest, AResumedPuzzleIsSolvedByItsSliders) {
  run(kTwoVars, true);
  setAsideAndResume();
  EXPECT_EQ(target.calls.size(), 1u);  // the 502
  for (int k = 0; k < 2; ++k) var(k)->pControl->setValue(var(k)->nGoal);
  EXPECT_EQ(sl->getEndState(), 501);
  // One frame is enough here because the puzzle was started fast.
  frame(kFrameMs);
  EXPECT_EQ(reported(), (std::vector<int>{502, 501}));
}

TEST_F(SlidersTest, TheSliderFollowsTheMouse) {
  run("Offset 100 0\nImage frame\nVar A a b c\nVarGoal c\nSlider 0 100 0 90 track full thumb\n", false);
  SmartPtr<SliderBase> c = var(0)->pControl;
  EXPECT_EQ(c->getPosition(), Point(100, 100));
  // The start is drawn between a and b, so the thumb's place has to be read, not assumed.
  const Rect thumb = c->getThumb()->getBounds();
  move((thumb.left + thumb.right) / 2, 105);
  // The track starts at x 100, the thumb can travel 90 and is 10 wide, so its centre at the far
  // end is 100 + 90 + 5 = 195, which selects c, index 2.
  drag((thumb.left + thumb.right) / 2, 105, 195, 105, 6);
  EXPECT_EQ(var(0)->nCurrent, 2);
  EXPECT_EQ(sl->getEndState(), 501);
}

TEST_F(SlidersTest, TheSwitchButtonShowsTheGoalForASecond) {
  run(kTwoVars, false);
  const std::string current = shown(0);
  // Lets the first picture finish fading in, so that later alpha values come from the switch
  // alone.
  wait(600);
  EXPECT_FLOAT_EQ(sl->getImageSprites()[0]->getAlpha(), 1.0f);
  clickControl(sl->getSwitchButton().get());
  SmartPtr<Sprite> goal = sl->getImageSprites()[0];
  const std::string goalName = shown(0);
  // SHAPE's goal is drawn, so only the colour part is compared. COLOR never starts on green, so
  // this prefix can't belong to the current picture.
  EXPECT_EQ(goalName.substr(0, 11), "item_green_");
  EXPECT_FLOAT_EQ(goal->getAlpha(), 1.0f);
  EXPECT_EQ(sl->getImageSprites()[1]->getLayer(), 10071);
  wait(900);
  EXPECT_EQ(sl->getImageSprites()[0], goal);
  wait(200);
  // The callback 600 brought the current picture back, fading in.
  EXPECT_NE(sl->getImageSprites()[0], goal);
  EXPECT_EQ(shown(0), current);
  EXPECT_LT(sl->getImageSprites()[0]->getAlpha(), 1.0f);
  // The goal picture stays beneath the change as a sprite until the new one has faded in, though
  // it has already left the image list.
  EXPECT_TRUE(sl->hasSprite(goal));
  wait(600);
  EXPECT_FALSE(sl->hasSprite(goal));
  EXPECT_FLOAT_EQ(sl->getImageSprites()[0]->getAlpha(), 1.0f);
  // Showing the goal doesn't count as reaching it, and callback 600 stays inside the puzzle.
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(SlidersTest, TheTickIsSilentWithoutItsSample) {
  run("Image frame\nVar A a b c\nSlider 0 0 0 90 track full thumb\n");
  EXPECT_EQ(std::string(sl->getTickSample().getChars()), "sfx_item_snap");
  heard();
  // Picks whichever of 0 and 1 is not current, so the value really changes and silence can't come
  // from a move that did nothing.
  var(0)->pControl->setValue(var(0)->nCurrent == 0 ? 1 : 0);
  EXPECT_TRUE(heard().empty());
  run("SfxTick nosuch\nImage frame\nVar A a b c\nSlider 0 0 0 90 track full thumb\n");
  var(0)->pControl->setValue(var(0)->nCurrent == 0 ? 1 : 0);
  EXPECT_TRUE(heard().empty());
}

TEST_F(SlidersTest, NoVariableSolvesAtOnce) {
  // With no variables, none is off its goal, so the puzzle counts as solved during the start.
  run("Image frame\n", false);
  EXPECT_EQ(sl->getEndState(), 501);
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(SlidersTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Slider 1 2 3 4 track full\n", "FatalErrorException: bench.txt:2: 'Slider' needs 7 arguments, has 6"},
      {"SwitchButton 1 2 big\n", "FatalErrorException: bench.txt:2: 'SwitchButton' needs 4 arguments, has 3"},
      {"Var A\n", "FatalErrorException: bench.txt:2: 'Var' needs 2 arguments, has 1"},
      {"Image\n", "FatalErrorException: bench.txt:2: 'Image' needs 1 argument, has 0"},
      {"VarGoal\n", "FatalErrorException: bench.txt:2: 'VarGoal' needs 1 argument, has 0"},
      {"SfxTick\n", "FatalErrorException: bench.txt:2: 'SfxTick' needs 1 argument, has 0"},
      {"Var A only\n", "FatalErrorException: bench.txt:2: PuzzleSlider : Var A needs at least two values"},
      {"VarGoal x\n", "FatalErrorException: bench.txt:2: PuzzleSlider : VarGoal before any Var"},
      {"Slider 1 2 3 4 track full thumb\n", "FatalErrorException: bench.txt:2: PuzzleSlider : Slider before any Var"},
      {"Var A x y\nVar B x y\nSlider 1 2 3 4 track full thumb\n",
       "FatalErrorException: PuzzleSlider : Var A has no Slider"},
      {"Image nosuch_A\nVar A x y\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    // An empty expected text means that the start must fail, whatever the message.
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

}  // namespace
