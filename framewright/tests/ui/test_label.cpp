// Label: its size rules with and without a background, the automatic
// margin, redraws, private font copies and the mask.
#include "ui/label.h"

#include <string>

#include "widgetkit.h"

using Qel::SmartPtr;
using widgettest::Drawn;
using widgettest::DrawLog;

namespace {

// Checks how a label turns its text, font, margin and background into one image. A theme font with
// 15-pixel characters and 30-pixel lines makes each expected size plain arithmetic. The tests read
// the resulting image and the shared log of drawn texts, which they clear just before the change
// under test, so that the log also proves how often a label was redrawn.
class LabelTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    addFont("Theme::Default", 30);  // line height 30, characters 15 wide
  }
  // Measures the composed image, margins and background included, not the text alone.
  static std::pair<int, int> size(SmartPtr<Label> l) { return {l->getImage()->getWidth(), l->getImage()->getHeight()}; }
};

TEST_F(LabelTest, SizeFollowsTheTextWithAnAutomaticMargin) {
  SmartPtr<Label> empty(new Label(""));
  EXPECT_EQ(empty->getTextOffsetY(), 5);
  // An empty text still takes one line: 5 + 30 + 5 = 40 high, and 10 wide from the two margins.
  EXPECT_EQ(size(empty), std::make_pair(10, 40));

  drawn->clear();
  SmartPtr<Label> l(new Label("abcd", Point(7.9f, -3.7f), 4));
  // Four characters of 15 pixels plus two margins of 5 make 70.
  EXPECT_EQ(size(l), std::make_pair(70, 40));
  EXPECT_EQ(*drawn, (DrawLog{{5, 5, "abcd"}}));
  EXPECT_EQ(l->getX(), 7);
  // Positions are cut towards zero, so -3.7 becomes -3 and not -4.
  EXPECT_EQ(l->getY(), -3);
  EXPECT_EQ(l->getLayer(), 4);
  // This constructor leaves the label disabled, whereas the one with a text width, used below,
  // enables it.
  EXPECT_FALSE(l->isEnabled());
  EXPECT_FALSE(l->takesFocus());
  EXPECT_EQ(l->getHitTestMode(), Sprite::HIT_CONTENT);
  EXPECT_EQ(l->getTextWidth(), 60);
  // The text is drawn in the font's colour.
  l->getImage()->lock();
  EXPECT_EQ(uitest::rgba(l->getImage()->getPixel(5, 5)), "255,255,255,255");
  l->getImage()->unlock();

  l->setTextOffsetY(0);
  EXPECT_EQ(size(l), std::make_pair(60, 30));
  // -1 brings the automatic margin back.
  l->setTextOffsetY(-1);
  EXPECT_EQ(size(l), std::make_pair(70, 40));

  SmartPtr<Label> fixed(new Label("ab", 1, 2, 3, 100, 1));
  EXPECT_TRUE(fixed->isEnabled());
  EXPECT_EQ(fixed->getTextWidth(), 100);
  // The fixed width of 100 counts without the margins, and the 30-pixel text does not shrink it.
  EXPECT_EQ(size(fixed), std::make_pair(110, 40));
}

TEST_F(LabelTest, AnEqualTextDoesNotRedraw) {
  SmartPtr<Label> l(new Label("one", 0, 0, 0));
  drawn->clear();
  l->setText("two");
  // Holding the first image keeps it alive, so an equal pointer afterwards proves that no new
  // image was made.
  SmartPtr<Image> first = l->getImage();
  l->setText("two");
  EXPECT_EQ(l->getImage(), first);
  EXPECT_EQ(*drawn, (DrawLog{{5, 5, "two"}}));
  EXPECT_STREQ(l->getText().getChars(), "two");
}

TEST_F(LabelTest, AFixedWidthWrapsIntoLines) {
  const char* text = "one two three four five six seven";
  SmartPtr<Label> l(new Label(text, 0, 0, 0, 200, 0));
  // A width alone does not wrap: the 33 characters need 495 pixels and stay on one line until the
  // flag is passed to setTextWidth.
  EXPECT_EQ(l->getLineCount(), 1);
  l->setTextWidth(200, true);
  const int lines = l->getFont()->wrapText(text, 200).size();
  ASSERT_GT(lines, 1);
  EXPECT_EQ(l->getLineCount(), lines);
  EXPECT_EQ(size(l), std::make_pair(210, lines * 30 + 10));
  // A width of 0 turns wrapping off even with the flag set.
  l->setTextWidth(0, true);
  EXPECT_EQ(l->getLineCount(), 1);
  l->setLineCount(3);
  EXPECT_EQ(l->getLineCount(), 3);
}

TEST_F(LabelTest, ABackgroundSetsTheMarginAndCapsTheSize) {
  const struct {
    // The expected margin is half the height left over by the 30-pixel line, cut to a whole number
    // and not below 0: 61 gives 31 / 2 = 15, and 20 gives 0. In the last row the 45-pixel text
    // does not widen the 20-pixel background.
    int w, h, offset;
  } cases[] = {{300, 40, 5}, {300, 20, 0}, {300, 30, 0}, {300, 61, 15}, {20, 50, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SmartPtr<Image> back = solid(nullptr, c.w, c.h, Color(0, 0, 255, 255));
    SmartPtr<Label> l(new Label("abc", 0, 0, 0, back, 1));
    EXPECT_EQ(l->getTextOffsetY(), c.offset);
    EXPECT_EQ(size(l), std::make_pair(c.w, c.h));
    EXPECT_NE(l->getImage(), back);  // drawn on a copy
  }
  SmartPtr<Image> back = solid(nullptr, 100, 40, Color(0, 0, 255, 255));
  SmartPtr<Label> l(new Label("a", 0, 0, 0));
  drawn->clear();
  l->setBackground(back);
  EXPECT_EQ(*drawn, (DrawLog{{5, 5, "a"}}));
  back->lock();
  // The caller's image keeps its blue where the label drew its text.
  EXPECT_EQ(uitest::rgba(back->getPixel(5, 5)), "0,0,255,255");
  back->unlock();
}

TEST_F(LabelTest, ABackgroundFrameComesFromTheTheme) {
  SmartPtr<Label> l(new Label("abc", 0, 0, 0));
  l->setBackgroundFrame(120, 50, "System::DefaultFrame", 3, 4);
  ASSERT_TRUE(notNULL(l->getBackground()));
  EXPECT_EQ(l->getBackground()->getInsX(), 3);
  EXPECT_EQ(l->getBackground()->getInsY(), 4);
  EXPECT_EQ(l->getTextOffsetY(), 10);
  EXPECT_EQ(l->getImage()->getWidth(), l->getBackground()->getWidth());
  EXPECT_EQ(l->getImage()->getHeight(), l->getBackground()->getHeight());
}

TEST_F(LabelTest, StylingWorksOnAPrivateFontCopy) {
  SmartPtr<Label> a(new Label("a", 0, 0, 0));
  SmartPtr<Label> b(new Label("b", 0, 0, 0));
  SmartPtr<Font> shared = b->getFont();
  // Both labels now use the same font object, so a style change that reached it would show in the
  // other label too.
  a->setFont(shared);
  a->setTextColor(Color(10, 20, 30, 255));
  a->setShadowColor(Color(1, 2, 3, 255));
  a->setTextAlign(36);
  EXPECT_NE(a->getFont(), shared);
  EXPECT_EQ(a->getFont()->getTextColor(), Color(10, 20, 30, 255));
  EXPECT_TRUE(a->getFont()->getDrawShadow());
  EXPECT_EQ(a->getFont()->getShadowColor(), Color(1, 2, 3, 255));
  EXPECT_EQ(a->getFont()->getTextAlign(), 36);
  EXPECT_EQ(b->getFont(), shared);
  EXPECT_EQ(shared->getTextColor(), Color(255, 255, 255, 255));
  EXPECT_FALSE(shared->getDrawShadow());
  // The theme's own font must stay white as well, or labels created later would inherit the
  // change.
  EXPECT_EQ(getThemeFont("Theme::Default")->getTextColor(), Color(255, 255, 255, 255));
  a->getImage()->lock();
  EXPECT_EQ(uitest::rgba(a->getImage()->getPixel(5, 5)), "10,20,30,255");
  a->getImage()->unlock();

  addFont("Small", 12);
  a->setFont("Small");
  EXPECT_EQ(a->getFont()->getSize(), 12);
  // The automatic margin follows the new font: 2 for size 12, where size 30 gave 5.
  EXPECT_EQ(a->getTextOffsetY(), 2);
}

TEST_F(LabelTest, AMaskStandsForEachUtf8Character) {
  SmartPtr<Label> l(new Label("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", 0, 0, 0));  // a, ä, €, an emoji
  // Ten bytes, but four characters: 4 x 15 = 60.
  EXPECT_EQ(l->getTextWidth(), 60);
  l->setMask("*");
  drawn->clear();
  l->setTextOffsetY(0);
  EXPECT_STREQ(l->getDisplayText().getChars(), "****");
  EXPECT_EQ(*drawn, (DrawLog{{0, 0, "****"}}));
  // The mask changes what is shown and leaves the stored text alone.
  EXPECT_STREQ(l->getText().getChars(), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
