// Custom buttons: the state images found from a base name, and the button
// behaviour with explicit pictures.
#include "ui/custombutton.h"

#include <string>
#include <vector>

#include "buttontestkit.h"

using buttontest::ButtonTest;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Checks that a custom button finds a picture for each state and swaps them as input or direct
// calls change that state. The first test only creates images and compares the names the search
// returns. The others build buttons from a base name, from four names or from images, and compare
// the pointer from getImage with the one solid returned, so the button must show that very object
// and not a copy. The theme and its sounds come from ButtonTest.
class CustomButtonTest : public ButtonTest {};

TEST_F(CustomButtonTest, StateImageNamesFromABaseName) {
  // A state with no image of its own takes the normal state's name: "a" has nothing for disabled
  // and gets "a_up". With several matches the search order decides, not the order here: "c" has
  // both "c_normal" and "cnormal" and takes the latter. A normal state with no match still gets a
  // name, as "d_" in the fourth row, though no such image exists.
  const struct {
    const char* base;
    std::vector<const char*> images;
    std::vector<std::string> names;  // normal, pushed, highlight, disabled
  } cases[] = {
      {"a", {"a_up", "a_dn", "a_o"}, {"a_up", "a_dn", "a_o", "a_up"}},
      {"b", {"b"}, {"b", "b", "b", "b"}},
      {"c", {"c_normal", "cnormal", "c_up"}, {"cnormal", "cnormal", "cnormal", "cnormal"}},
      // Suffixes before separators: "_pushed" beats "pressed".
      {"d", {"dpressed", "d_pushed", "d_hl", "do", "d_grey", "dgray"}, {"d_", "d_pushed", "do", "dgray"}},
      {"e", {"e_highlighted", "ehigh", "e_disabled", "edown", "e_dn"}, {"e_", "edown", "e_highlighted", "e_disabled"}},
      {"f", {"fup", "f_"}, {"fup", "fup", "fup", "fup"}},
      // Nothing at all: the last candidate of the normal state.
      {"g", {}, {"g_", "g_", "g_", "g_"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // The images stay for the later rows, so each row needs a base name of its own.
    for (const char* image : c.images) solid(image, 4, 4, Color(1, 2, 3, 255));
    String names[BUTTON_STATE_COUNT];
    CustomButton::findStateImageNames(c.base, names);
    std::vector<std::string> got;
    for (const String& n : names) got.push_back(n.getChars());
    EXPECT_EQ(got, c.names);
  }
}

TEST_F(CustomButtonTest, TheBaseNameConstructorTakesTheFoundImages) {
  SmartPtr<Image> up = solid("k_up", 40, 20, buttontest::kStateColor[BUTTON_NORMAL]);
  SmartPtr<Image> dn = solid("k_dn", 40, 20, buttontest::kStateColor[BUTTON_PUSHED]);
  SmartPtr<Image> o = solid("k_o", 40, 20, buttontest::kStateColor[BUTTON_HIGHLIGHT]);
  SmartPtr<CustomButton> b(new CustomButton(5, "k"));
  EXPECT_EQ(b->getImage().get(), up.get());
  b->setPositionInts(100, 100);
  mode->addControl(b);
  input("move", 110, 110);
  EXPECT_EQ(b->getImage().get(), o.get());
  input("down", 110, 110);
  EXPECT_EQ(b->getImage().get(), dn.get());
  // Discards the hover sound and earlier events, so that the checks below see the release alone.
  heard();
  reported();
  // Clicked like a text button, with the default style's sounds.
  input("up", 110, 110);
  EXPECT_EQ(heard(), "click");
  EXPECT_EQ(reported(), "cb 5 0");
  b->setEnabled(false);
  // There is no disabled image for "k", so the normal one stands in, as in the first row of the
  // name table.
  EXPECT_EQ(b->getImage().get(), up.get());
  EXPECT_EQ(std::string(b->getText().getChars()), "");
  EXPECT_EQ(std::string(b->getStyle().getChars()), "");
}

TEST_F(CustomButtonTest, NamedImagesAndAMissingOne) {
  SmartPtr<Image> n = solid("n1", 40, 20, buttontest::kStateColor[0]);
  SmartPtr<Image> p = solid("p1", 40, 20, buttontest::kStateColor[1]);
  SmartPtr<Image> h = solid("h1", 40, 20, buttontest::kStateColor[2]);
  // A missing image is answered as the application answers any: an error
  // at a strict warning level, else a placeholder.
  app->setRuntimeWarningLevel(6);
  // Compares only the start of the message: rfind with position 0 can match nowhere else, and the
  // rest of the text is left open.
  EXPECT_EQ(uitest::failure([&] { CustomButton(6, "n1", "p1", "h1", "nothere"); }).rfind("FatalErrorException: [image] nothere", 0), 0u);
  app->setRuntimeWarningLevel(0);
  SmartPtr<CustomButton> b(new CustomButton(6, "n1", "p1", "h1", "nothere"));
  b->setPositionInts(100, 100);
  mode->addControl(b);
  EXPECT_EQ(b->getImage().get(), n.get());
  // The state is set directly here, so the pictures are checked without any mouse input.
  b->setState(BUTTON_PUSHED);
  EXPECT_EQ(b->getImage().get(), p.get());
  b->setState(BUTTON_HIGHLIGHT);
  EXPECT_EQ(b->getImage().get(), h.get());
  b->setState(BUTTON_DISABLED);
  // Asking the application again for the missing name gives the same placeholder object that the
  // button already holds.
  EXPECT_EQ(b->getImage().get(), app->getImage("nothere").get());
  EXPECT_TRUE(notNULL(b->getImage()));
}

TEST_F(CustomButtonTest, ACustomToggleShowsItsPushedImageWhileChecked) {
  SmartPtr<Image> imgs[4];
  // These images have no name and are handed to the button as objects, so no lookup takes part.
  for (int s = 0; s < 4; ++s) imgs[s] = solid(nullptr, 40, 20, buttontest::kStateColor[s]);
  SmartPtr<CustomToggleButton> t(new CustomToggleButton(8, imgs[0], imgs[1], imgs[2], imgs[3]));
  t->setPositionInts(100, 100);
  mode->addControl(t);
  input("move", 110, 110);
  EXPECT_EQ(t->getImage().get(), imgs[2].get());
  heard();
  reported();
  input("down", 110, 110);
  // Checked on the press already, with the sound and callback below; no release is sent.
  EXPECT_TRUE(t->isChecked());
  EXPECT_EQ(t->getImage().get(), imgs[1].get());
  EXPECT_EQ(heard(), "click");
  EXPECT_EQ(reported(), "cb 8 0");
  // The toggle is checked and shows its pushed picture. New images must replace the one on view at
  // once, without waiting for a change of state.
  t->setImages(imgs[3], imgs[3], imgs[3], imgs[3]);
  EXPECT_EQ(t->getImage().get(), imgs[3].get());
}

}  // namespace
