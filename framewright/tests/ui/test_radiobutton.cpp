// Radio buttons: the mirrored box and label, clicks through the dispatch,
// the label from an image, the string table or the key, and RadioGroup.
#include "ui/radiobutton.h"

#include <string>
#include <vector>

#include "buttontestkit.h"
#include "core/gamemode.h"
#include "ui/label.h"

using buttontest::ButtonTest;
using Qel::SmartPtr;

namespace {

// Tests radio buttons built from a box and a label button that share one checked state, and the
// group that selects among them by id. The fixture supplies two pictures, one for each state, so a
// test can tell the state from the image the box shows. Options are created in the fixture's mode,
// which takes the clicks sent through the dispatch and records the callbacks. The last tests cover
// where the label picture comes from and the size the whole button keeps.
class RadioTest : public ButtonTest {
 protected:
  SmartPtr<RadioButton> radio(const char* key, int id) {
    return SmartPtr<RadioButton>(new RadioButton(mode, unchecked, checked, key, id));
  }
  // The pictures have to exist before the first call of radio, which hands them to each button it
  // makes.
  void SetUp() override {
    ButtonTest::SetUp();
    unchecked = solid(nullptr, 20, 20, buttontest::kStateColor[BUTTON_NORMAL]);
    checked = solid(nullptr, 20, 20, buttontest::kStateColor[BUTTON_PUSHED]);
  }
  SmartPtr<Image> unchecked, checked;
};

TEST_F(RadioTest, SelectChecksExactlyTheOptionsWithThatId) {
  RadioGroup group;
  group.add(radio("one", 1));
  group.add(radio("two", 2));
  group.add(radio("also two", 2));
  // Reads the state of each option and checks on the way that its label button agrees.
  auto states = [&] {
    std::vector<bool> s;
    for (int i = 0; i < group.size(); ++i) {
      s.push_back(group.get(i)->isChecked());
      EXPECT_EQ(group.get(i)->getLabelButton()->isChecked(), group.get(i)->isChecked());
    }
    return s;
  };
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  // Both options with the id 2 get checked, since select does not stop at the first match.
  EXPECT_TRUE(group.select(2));
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(group.select(1));
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
  // An unknown id returns false and still unchecks everything, so a failed select does not keep
  // the old choice.
  EXPECT_FALSE(group.select(99));
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  // The new value becomes the callback id of the label button, and select finds the option under
  // it from then on.
  group.get(0)->setValue(99);
  EXPECT_EQ(group.get(0)->getLabelButton()->getCallbackId(), 99);
  EXPECT_TRUE(group.select(99));
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
}

TEST_F(RadioTest, BoxAndLabelMirrorEachOther) {
  SmartPtr<RadioButton> r = radio("opt", 4);
  SmartPtr<RadioCustomButton> box = r->getBox(), label = r->getLabelButton();
  EXPECT_TRUE(mode->hasControl(box));
  EXPECT_TRUE(mode->hasControl(label));
  EXPECT_EQ(box->getFlags(), 0x100);
  EXPECT_EQ(label->getFlags(), 0x100);
  EXPECT_EQ(box->getHitTestMode(), Sprite::HIT_CONTENT);
  EXPECT_EQ(std::string(r->getName().getChars()), "Radio::opt");
  r->setChecked(true);
  EXPECT_TRUE(label->isChecked());
  // Compares pointers: the box shows the very image passed to the constructor, not a copy.
  EXPECT_EQ(box->getImage().get(), checked.get());
  // The label's pictures are all the same: only the box changes its look.
  EXPECT_EQ(label->getImage().get(), label->getStateImage().get());
  // The mirroring works from the label's side too: unchecking it also unchecks the radio button
  // and its box.
  label->setChecked(false);
  EXPECT_FALSE(r->isChecked());
  EXPECT_EQ(box->getImage().get(), unchecked.get());
}

TEST_F(RadioTest, AClickOnBoxOrLabelTogglesAndReports) {
  SmartPtr<RadioButton> r = radio("opt", 4);
  r->relayout();
  r->setPositionInts(100, 100);
  // Lays the button out again after the move, before the positions of the box and the label are
  // read for the clicks.
  r->relayout();
  SmartPtr<RadioCustomButton> box = r->getBox(), label = r->getLabelButton();
  int bx, by, lx, ly;
  box->getPositionInts(bx, by);
  label->getPositionInts(lx, ly);
  ASSERT_GT(label->getWidth(), 0);
  // The results are dropped on purpose: reading empties both logs, so the checks below see just
  // what the input causes.
  heard();
  reported();
  input("move", bx + 5, by + 5);
  EXPECT_EQ(heard(), "");  // no highlight sound
  input("down", bx + 5, by + 5);
  // The state changes on the press, before any release.
  EXPECT_TRUE(r->isChecked());
  EXPECT_TRUE(label->isChecked());
  EXPECT_EQ(heard(), "click");
  EXPECT_EQ(reported(), "cb 4 0");
  input("up", bx + 5, by + 5);
  // One pixel inside the left edge and at half height, which is why the label's width was asserted
  // first.
  input("move", lx + 1, ly + label->getHeight() / 2);
  input("down", lx + 1, ly + label->getHeight() / 2);
  // The second press unchecks the option: a radio button alone toggles, and selecting one of
  // several is left to the group. The callback is the same "cb 4 0" both times, so it does not
  // tell the new state.
  EXPECT_FALSE(r->isChecked());
  EXPECT_EQ(reported(), "cb 4 0");
}

TEST_F(RadioTest, TheLabelComesFromAnImageTheStringTableOrTheKey) {
  SmartPtr<Image> pic = solid("pic_key", 30, 12, Color(5, 5, 5, 255));
  // The same key names an image and a string. The image wins, and the button's text stays empty.
  app->getStringTable().set("pic_key", "never used");
  app->getStringTable().set("STR_KEY", "Translated");
  SmartPtr<RadioButton> byImage = radio("pic_key", 1);
  EXPECT_EQ(byImage->getLabelButton()->getImage().get(), pic.get());
  EXPECT_EQ(std::string(byImage->getText().getChars()), "");

  SmartPtr<Font> font = app->getTheme()->getFont("Theme::Default");
  SmartPtr<RadioButton> byString = radio("STR_KEY", 2);
  EXPECT_EQ(std::string(byString->getText().getChars()), "Translated");
  // The label picture is a Label's: the text with the label's margin.
  auto labelSize = [](const char* text) {
    // The temporary label is gone after this statement; the smart pointer keeps its image for
    // measuring.
    SmartPtr<Image> image = SmartPtr<Label>(new Label(text))->getImage();
    return std::make_pair(image->getWidth(), image->getHeight());
  };
  auto size = [](const SmartPtr<RadioButton>& r) {
    SmartPtr<Image> image = r->getLabelButton()->getImage();
    return std::make_pair(image->getWidth(), image->getHeight());
  };
  EXPECT_EQ(size(byString), labelSize("Translated"));
  // The picture is wider than the bare text by the label's margins.
  EXPECT_GT(size(byString).first, font->getTextWidth("Translated"));

  SmartPtr<RadioButton> byKey = radio("Plain key", 3);
  EXPECT_EQ(std::string(byKey->getText().getChars()), "Plain key");
  EXPECT_EQ(size(byKey), labelSize("Plain key"));
  // A new text rebuilds the label picture, so its size follows at once.
  byKey->setText("Longer label text");
  EXPECT_EQ(size(byKey), labelSize("Longer label text"));
  byKey->setFont(font);
  EXPECT_EQ(std::string(byKey->getText().getChars()), "Longer label text");
}

TEST_F(RadioTest, TheThemesBlankBoxesAndAFixedSize) {
  SmartPtr<RadioButton> r(new RadioButton(mode, "x", 1));
  EXPECT_EQ(r->getBox()->getImage()->getWidth(), 25);
  r->setChecked(true);
  // The theme's two boxes differ in width, 25 unchecked and 35 checked, which shows that the
  // picture was swapped.
  EXPECT_EQ(r->getBox()->getImage()->getWidth(), 35);
  // Laid out after the check, so the size noted here belongs to the wider box.
  r->relayout();
  int w, h;
  r->getSizeInts(w, h);
  // Sized by a table around it: nothing changes.
  Table outer(mode);
  outer.addCell(1);
  outer.addItem(r, 0);
  // The outer table offers far more room than needed, and the direct call below far less; neither
  // may change the size.
  outer.setSizeInts(w + 300, h + 200);
  outer.relayout();
  r->setSizeInts(1, 1);
  r->relayout();
  int w2, h2;
  r->getSizeInts(w2, h2);
  EXPECT_EQ(w2, w);
  EXPECT_EQ(h2, h);
  // The size covers the label as well, so it has to exceed the 35 pixels of the box.
  EXPECT_GT(w, 35);
}

}  // namespace
