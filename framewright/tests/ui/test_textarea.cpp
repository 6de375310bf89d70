// TextArea: the font fitted into the box, the image of the box size and
// the insertion point from the alignment flags.
#include "ui/textarea.h"

#include <utility>

#include "widgetkit.h"

using Qel::SmartPtr;
using widgettest::DrawLog;

namespace {

class TextAreaTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    SmartPtr<Font> caption = addFont("Caption", 20);  // lines 20 high, characters 10 wide
    // The two fonts get different colours, so a test can tell which of them a fitted font was made
    // from.
    caption->setTextColor(Color(10, 20, 30, 255));
    addFont("Hint", 12)->setTextColor(Color(1, 2, 3, 255));
  }
  static std::pair<int, int> imageSize(SmartPtr<TextArea> t) {
    return {t->getImage()->getWidth(), t->getImage()->getHeight()};
  }
};

TEST_F(TextAreaTest, TheLargestSizeThatFitsTheBox) {
  // At size 20 "aaaa bbbb" is 9 * 10 = 90 pixels wide: it fits a box of 100 in one line but must
  // wrap in one of 60, where the height of 30 then allows two lines of 15.
  const struct {
    const char* text;
    int w, h, size;
  } cases[] = {
      {"hi", 200, 100, 20},          // short: the theme size
      {"aaaa bbbb", 60, 30, 15},     // two lines of 15 fit 30 pixels, of 16 do not
      {"aaaa bbbb", 100, 30, 20},    // one line
      {"abcdefghij", 20, 100, 20},   // fits at no size: the theme size, cut
      {"", 50, 40, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SmartPtr<TextArea> t(new TextArea("Caption", c.text, c.w, c.h));
    EXPECT_EQ(t->getFontSize(), c.size);
    // Fitting leaves the theme size alone, so a later fit can start from it again.
    EXPECT_EQ(t->getThemeFontSize(), 20);
    EXPECT_EQ(t->getWidth(), c.w);
    EXPECT_EQ(t->getHeight(), c.h);
    EXPECT_EQ(imageSize(t), std::make_pair(c.w, c.h));
    EXPECT_EQ(t->getFont()->getTextColor(), Color(10, 20, 30, 255));
  }
}

TEST_F(TextAreaTest, AGrownBoxBringsTheLargerSizeBack) {
  SmartPtr<TextArea> t(new TextArea("Caption", "aaaa bbbb", 60, 30));
  EXPECT_EQ(t->getFontSize(), 15);
  EXPECT_FALSE(t->isEnabled());
  EXPECT_FALSE(t->takesFocus());
  // The fit starts from the theme size of 20 and not from the 15 in use, or the text could not
  // grow back.
  t->setSize(100, 30);
  EXPECT_EQ(t->getFontSize(), 20);
  EXPECT_EQ(imageSize(t), std::make_pair(100, 30));
  EXPECT_EQ(t->getImage()->getCanvasPixel(5, 5).a, 255);  // drawn from the top-left
  EXPECT_EQ(uitest::rgba(t->getImage()->getCanvasPixel(5, 5)), "10,20,30,255");
}

TEST_F(TextAreaTest, AnEqualTextChangesNothing) {
  SmartPtr<TextArea> t(new TextArea("Caption", "one", 100, 50));
  SmartPtr<Image> first = t->getImage();
  // Forgets what the constructor drew, so that the log shows the setText calls alone.
  drawn->clear();
  t->setText("one");
  // The same image object means that nothing was redrawn.
  EXPECT_EQ(t->getImage(), first);
  EXPECT_TRUE(drawn->empty());
  t->setText("two");
  EXPECT_EQ(*drawn, (DrawLog{{0, 0, "two"}}));
  EXPECT_STREQ(t->getText().getChars(), "two");
}

TEST_F(TextAreaTest, AlignmentPlacesTheInsertionPointWithoutRefitting) {
  SmartPtr<TextArea> t(new TextArea("Caption", "text", 100, 50));
  EXPECT_EQ(t->getAlignment(), 9);
  EXPECT_EQ(std::make_pair(t->getImage()->getInsX(), t->getImage()->getInsY()), std::make_pair(0, 0));
  SmartPtr<Font> fitted = t->getFont();
  // The flags combine one horizontal and one vertical choice: 9 is left with top, 36 is 0x24, both
  // centres, which gives 100 / 2 and 50 / 2.
  t->setAlignment(36);
  EXPECT_EQ(std::make_pair(t->getImage()->getInsX(), t->getImage()->getInsY()), std::make_pair(50, 25));
  // The same font object is still in use, so moving the insertion point did not start a new fit.
  EXPECT_EQ(t->getFont(), fitted);
  t->setAlignment(0x12);  // right, bottom
  EXPECT_EQ(std::make_pair(t->getImage()->getInsX(), t->getImage()->getInsY()), std::make_pair(99, 49));  // the last pixel
}

TEST_F(TextAreaTest, AnotherThemeFontBringsItsColour) {
  SmartPtr<TextArea> t(new TextArea("Caption", "text", 100, 50));
  t->setFont("Hint");
  EXPECT_EQ(t->getFontSize(), 12);
  EXPECT_EQ(t->getFont()->getTextColor(), Color(1, 2, 3, 255));
  // The area colours a font of its own; the theme's font keeps its colour when the area moves on
  // to another.
  EXPECT_EQ(getThemeFont("Caption")->getTextColor(), Color(10, 20, 30, 255));
}

}  // namespace
