// The font base: wrapping, layout in a rectangle (alignment, justification,
// vertical centring, measuring), settings and the factory registry, with a
// fixed-width font that records what it is asked to draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/font.h"
#include "qel2/error.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// One recorded draw: position and exact text. The equality lets whole vectors be compared, so the
// order of the calls counts too.
struct DrawCall {
  int x;
  int y;
  std::string text;
  bool operator==(const DrawCall& o) const { return x == o.x && y == o.y && text == o.text; }
};

// Lets GoogleTest print a readable call when a comparison fails. It has to stay in the namespace
// of DrawCall to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const DrawCall& c) {
  return os << "(" << c.x << ", " << c.y << ", \"" << c.text << "\")";
}

// Every byte is 10 pixels wide; "\n" ends a line in the width measure.
class FixedFont : public Font {
 public:
  // Copies the settings but not the recordings, so a clone starts with empty lists.
  SmartPtr<Font> clone() override {
    SmartPtr<FixedFont> copy(new FixedFont());
    copy->copySettings(this);
    return copy;
  }
  // Leaves the target untouched, which is why the tests can pass a null image.
  void draw(SmartPtr<Image>, int x, int y, const char* text) override { calls.push_back({x, y, text}); }
  // Notes the line, then lets the base class place the words, which arrive in draw. A test can
  // thus tell a justified line from one drawn directly.
  void drawJustified(SmartPtr<Image> target, int x, int y, int width, const char* line) override {
    justified.push_back(line);
    Font::drawJustified(target, x, y, width, line);
  }
  bool hasGlyph(char) override { return true; }
  // Gives the width of the widest line: "ab\ncde" is 30. The final max is needed for the last
  // line, which has no "\n" to close it.
  int getTextWidth(const char* text) override {
    int widest = 0, w = 0;
    for (const char* p = text; *p; ++p) {
      if (*p == '\n') {
        widest = std::max(widest, w);
        w = 0;
      } else {
        w += 10;
      }
    }
    return std::max(widest, w);
  }
  int getLineHeight() override { return 20; }
  int getSize() override { return 20; }
  String getName() override { return "fixed"; }

  std::vector<DrawCall> calls;
  std::vector<std::string> justified;
};

std::vector<std::string> toVector(const List<String>& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size(); ++i) out.push_back(list[i].getChars());
  return out;
}

// The expected lines keep their blanks and line breaks: joined together they give the original
// text again in every case.
struct WrapCase {
  const char* text;
  int width;
  std::vector<std::string> lines;
};

class FontWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(FontWrapTest, WrapsIntoLines) {
  const WrapCase& c = GetParam();
  SmartPtr<FixedFont> font(new FixedFont());
  EXPECT_EQ(toVector(font->wrapText(c.text, c.width)), c.lines);
}

// A blank counts as a piece of its own. In 45 pixels "one " takes 40 and stays together. In 35 the
// blank no longer fits after "one", and with "two" it would need 40, so it gets a line for itself.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontWrapTest,
    ::testing::Values(WrapCase{"one two", 45, {"one ", "two"}},
                      // The blank followed by "two" is 40 wide: it stays alone.
                      WrapCase{"one two", 35, {"one", " ", "two"}},
                      // Exactly the width fits.
                      WrapCase{"one two", 70, {"one two"}},
                      WrapCase{"", 100, {}}, WrapCase{nullptr, 100, {}},
                      WrapCase{"aa bb\ncc", 100, {"aa bb\n", "cc"}},
                      WrapCase{"a\n\nb", 100, {"a\n", "\n", "b"}},
                      // A word wider than the width is never broken and no
                      // empty line is put above it.
                      WrapCase{"abcdefgh ij", 50, {"abcdefgh", " ij"}},
                      WrapCase{"x\nabcdefgh", 50, {"x\n", "abcdefgh"}},
                      WrapCase{"ab cd ef", 50, {"ab cd", " ef"}}));

// covered is the rectangle after the call. Its left and top stay those of rect in every case, even
// for centred text, while right and bottom move to where the text ends.
struct LayoutCase {
  const char* name;
  int align;
  Rect rect;
  const char* text;
  int extra;
  int shadow;  // shadow offset, or -1 for no shadow
  std::vector<DrawCall> calls;
  Rect covered;
};

class FontLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FontLayoutTest, DrawsAndMeasures) {
  const LayoutCase& c = GetParam();
  SmartPtr<FixedFont> font(new FixedFont());
  font->setTextAlign(c.align);
  font->setExtraLineSpacing(c.extra);
  // Set in both directions, because a new font has its shadow switched on with offset 1, which
  // would widen the measured right edge.
  font->setDrawShadow(c.shadow >= 0);
  if (c.shadow >= 0) font->setShadowOffset(c.shadow);
  // The call writes the covered area into its rectangle, so it gets a copy of the case's one.
  Rect r = c.rect;
  font->drawTextAndMeasure(SmartPtr<Image>(), r, c.text);
  EXPECT_EQ(font->calls, c.calls);
  EXPECT_EQ(r.left, c.covered.left);
  EXPECT_EQ(r.top, c.covered.top);
  EXPECT_EQ(r.right, c.covered.right);
  EXPECT_EQ(r.bottom, c.covered.bottom);
}

const Rect kBox(0, 0, 100, 100);

// Centred, "one two" starts at (100 - 70) / 2 = 15 and ends at 85, the covered right edge. Extra
// spacing is counted after the last line too: two lines of 20 + 5 give bottom 50. A shadow adds
// its offset to the right edge but not to the bottom: 50 + 2 = 52, with bottom still 40. An empty
// text centred vertically ends at the middle, 50.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontLayoutTest,
    ::testing::Values(
        LayoutCase{"Left", Font::ALIGN_LEFT, kBox, "one two three", 0, -1,
                   {{0, 0, "one two"}, {0, 20, "three"}}, Rect(0, 0, 70, 40)},
        LayoutCase{"Right", Font::ALIGN_RIGHT, kBox, "one two three", 0, -1,
                   {{30, 0, "one two"}, {50, 20, "three"}}, Rect(0, 0, 100, 40)},
        LayoutCase{"Centre", Font::ALIGN_HCENTER, kBox, "one two three", 0, -1,
                   {{15, 0, "one two"}, {25, 20, "three"}}, Rect(0, 0, 85, 40)},
        // The centre bit wins over the right bit.
        LayoutCase{"CentreOverRight", Font::ALIGN_HCENTER | Font::ALIGN_RIGHT, kBox, "abc", 0, -1,
                   {{35, 0, "abc"}}, Rect(0, 0, 65, 20)},
        LayoutCase{"NoBitIsLeft", Font::ALIGN_TOP, Rect(5, 5, 105, 105), "abc", 0, -1, {{5, 5, "abc"}},
                   Rect(5, 5, 35, 25)},
        LayoutCase{"VerticalCentre", Font::ALIGN_VCENTER, kBox, "one two three", 0, -1,
                   {{0, 30, "one two"}, {0, 50, "three"}}, Rect(0, 0, 70, 70)},
        // Three lines of 20 with 4 between them in 100: top + (100 - 8 - 60) / 2.
        LayoutCase{"VerticalCentreWithSpacing", Font::ALIGN_VCENTER, Rect(0, 10, 40, 110), "aaa bbb ccc", 4, -1,
                   {{0, 26, "aaa"}, {0, 50, "bbb"}, {0, 74, "ccc"}}, Rect(0, 10, 30, 98)},
        LayoutCase{"Middle", Font::ALIGN_MIDDLE, kBox, "abcd", 0, -1, {{30, 40, "abcd"}}, Rect(0, 0, 70, 60)},
        // The last line of a text without a closing "\n" is justified too.
        LayoutCase{"Justify", Font::ALIGN_JUSTIFY, kBox, "a b c", 0, -1,
                   {{0, 0, "a"}, {45, 0, "b"}, {90, 0, "c"}}, Rect(0, 0, 100, 20)},
        LayoutCase{"JustifyWithShadow", Font::ALIGN_JUSTIFY, kBox, "a b c", 0, 2,
                   {{0, 0, "a"}, {45, 0, "b"}, {90, 0, "c"}}, Rect(0, 0, 102, 20)},
        // A line that closes a paragraph is drawn as it is.
        LayoutCase{"JustifyParagraphs", Font::ALIGN_JUSTIFY, kBox, "aa bb\ncc", 0, -1,
                   {{0, 0, "aa bb"}, {0, 20, "cc"}}, Rect(0, 0, 100, 40)},
        LayoutCase{"ShadowWidens", Font::ALIGN_LEFT, kBox, "abc\nabcde", 0, 2,
                   {{0, 0, "abc"}, {0, 20, "abcde"}}, Rect(0, 0, 52, 40)},
        LayoutCase{"ExtraSpacingInBottom", Font::ALIGN_LEFT, kBox, "a\nb", 5, -1,
                   {{0, 0, "a"}, {0, 25, "b"}}, Rect(0, 0, 10, 50)},
        LayoutCase{"Empty", Font::ALIGN_LEFT, kBox, "", 0, -1, {}, Rect(0, 0, 0, 0)},
        LayoutCase{"EmptyCentred", Font::ALIGN_VCENTER, kBox, "", 0, -1, {}, Rect(0, 0, 0, 50)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The text's bounds are where its lines are drawn: from the leftmost line's
// start to the rightmost line's end, shadow included.
TEST(FontLayout, TextBoundsAreWhereTheLinesAreDrawn) {
  const struct {
    const char* name;
    int align;
    const char* text;
    int shadow;  // -1 for no shadow
    Rect bounds;
  } cases[] = {
      {"Left", Font::ALIGN_LEFT, "one two three", -1, Rect(0, 0, 70, 40)},
      {"Centre", Font::ALIGN_HCENTER, "one two three", -1, Rect(15, 0, 85, 40)},
      {"Right", Font::ALIGN_RIGHT, "one two three", -1, Rect(30, 0, 100, 40)},
      {"MiddleWithShadow", Font::ALIGN_MIDDLE, "abcd", 2, Rect(30, 40, 72, 62)},
      {"Justify", Font::ALIGN_JUSTIFY, "a b c", -1, Rect(0, 0, 100, 20)},
      {"Empty", Font::ALIGN_MIDDLE, "", -1, Rect(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmartPtr<FixedFont> font(new FixedFont());
    font->setTextAlign(c.align);
    font->setDrawShadow(c.shadow >= 0);
    if (c.shadow >= 0) font->setShadowOffset(c.shadow);
    // Unlike drawTextAndMeasure, this moves left and top to the text and counts the shadow
    // downwards as well: "abcd" in the middle spans 30..70 by 40..60, and offset 2 makes that 72
    // and 62. An empty text gives zeros even when centred.
    const Rect r = font->getTextBounds(kBox, c.text);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom}));
    EXPECT_TRUE(font->calls.empty());  // measured, not drawn
  }
}

TEST(FontLayout, TrimmedBlankLineIsDrawnEmpty) {
  SmartPtr<FixedFont> font(new FixedFont());
  font->setDrawShadow(false);
  // The text wraps into "one", " " and "two". Trimming empties the middle line but does not remove
  // it, so "two" still starts at 40.
  font->drawText(SmartPtr<Image>(), Rect(0, 0, 35, 100), "one two");
  std::vector<DrawCall> expected{{0, 0, "one"}, {0, 20, ""}, {0, 40, "two"}};
  EXPECT_EQ(font->calls, expected);
}

TEST(FontLayout, UntrimmedLinesKeepTheirBlanks) {
  SmartPtr<FixedFont> font(new FixedFont());
  font->setDrawShadow(false);
  // With trimming on, "one" would be 30 wide and start at 15, just like "two".
  font->setTrimLines(false);
  font->setTextAlign(Font::ALIGN_RIGHT);
  Rect r(0, 0, 45, 100);
  font->drawTextAndMeasure(SmartPtr<Image>(), r, "one two");
  // "one " is 40 wide and ends 5 pixels left of the right edge.
  std::vector<DrawCall> expected{{5, 0, "one "}, {15, 20, "two"}};
  EXPECT_EQ(font->calls, expected);
}

TEST(FontLayout, JustifiedParagraphEndsAreNotSpread) {
  SmartPtr<FixedFont> font(new FixedFont());
  font->setTextAlign(Font::ALIGN_JUSTIFY);
  font->drawText(SmartPtr<Image>(), kBox, "aa bb\ncc");
  // Only the last line goes through drawJustified; its single word is drawn
  // as it is.
  EXPECT_EQ(font->justified, std::vector<std::string>{"cc"});
}

// The gap is the free width divided by the number of gaps, in whole pixels. "a b c" in 100 leaves
// 70 for two gaps of 35, so the words start at 5, 5 + 10 + 35 = 50 and 95. Three words of 30 in 50
// give (50 - 90) / 2 = -20, so each next word starts 30 - 20 = 10 further on.
TEST(FontJustify, SpreadsWordsAndLeavesTheRemainderAtTheEnd) {
  struct Case {
    const char* line;
    int width;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {"a b c", 100, {5, 50, 95}},
      {"a b c", 101, {5, 50, 95}},        // (101 - 30) / 2 = 35
      {"a  b c d", 100, {5, 35, 65, 95}},  // runs of blanks give no empty words
      {"aaa bbb ccc", 50, {5, 15, 25}},    // negative gap: the words overlap
  };
  for (const Case& c : cases) {
    SmartPtr<FixedFont> font(new FixedFont());
    font->drawJustified(SmartPtr<Image>(), 5, 7, c.width, c.line);
    // Must stop the test on a mismatch, as the loop below indexes calls by the expected count.
    ASSERT_EQ(font->calls.size(), c.xs.size()) << c.line;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_EQ(font->calls[i].x, c.xs[i]) << c.line << " word " << i;
      EXPECT_EQ(font->calls[i].y, 7);
    }
  }
}

// One word leaves no gap to divide the free width by, so the line is drawn unchanged, leading
// blanks included.
TEST(FontJustify, OneWordIsDrawnWholeAndNoWordDrawsNothing) {
  SmartPtr<FixedFont> font(new FixedFont());
  font->drawJustified(SmartPtr<Image>(), 3, 4, 100, "  word");
  font->drawJustified(SmartPtr<Image>(), 3, 4, 100, "   ");
  std::vector<DrawCall> expected{{3, 4, "  word"}};
  EXPECT_EQ(font->calls, expected);
}

TEST(FontWrappedRect, HeightOfTheLinesWithinTheRectangle) {
  SmartPtr<FixedFont> font(new FixedFont());
  // Here spacing counts between lines and not after the last one, so the bottom is 10 + 68 = 78.
  // drawTextAndMeasure would add another 4.
  font->setExtraLineSpacing(4);
  // Three lines: 3 * 20 + 2 * 4.
  Rect r = font->getWrappedTextRect(Rect(0, 10, 35, 200), "one two");
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 35);
  EXPECT_EQ(r.bottom, 78);
  // Never below the given bottom.
  EXPECT_EQ(font->getWrappedTextRect(Rect(0, 10, 35, 50), "one two").bottom, 50);
  font->setExtraLineSpacing(0);
  Rect empty = font->getWrappedTextRect(Rect(3, 10, 35, 50), "");
  EXPECT_EQ(empty.top, 10);
  EXPECT_EQ(empty.bottom, 10);
  EXPECT_EQ(empty.right, 35);
}

TEST(FontSettings, DefaultsAndCopySettings) {
  SmartPtr<FixedFont> a(new FixedFont());
  EXPECT_TRUE(a->getTrimLines());
  EXPECT_EQ(a->getTextColor(), Color(255, 255, 255, 255));
  EXPECT_TRUE(a->getDrawShadow());
  EXPECT_EQ(a->getShadowColor(), Color(0, 0, 0, 255));
  EXPECT_EQ(a->getShadowOffset(), 1);
  EXPECT_EQ(a->getTextAlign(), Font::ALIGN_LEFT);
  EXPECT_EQ(a->getExtraLineSpacing(), 0);
  EXPECT_TRUE(a->getSpec().isEmpty());
  EXPECT_TRUE(isNULL(a->getFactory()));

  // Every value differs from its default, so a setting that copySettings forgets shows up in b.
  a->setTrimLines(false);
  a->setTextColor(Color(1, 2, 3, 4));
  a->setDrawShadow(false);
  a->setShadowColor(Color(5, 6, 7, 8));
  a->setShadowOffset(3);
  a->setTextAlign(Font::ALIGN_MIDDLE);
  a->setExtraLineSpacing(9);
  SmartPtr<FixedFont> b(new FixedFont());
  b->copySettings(a.get());
  EXPECT_FALSE(b->getTrimLines());
  EXPECT_EQ(b->getTextColor(), Color(1, 2, 3, 4));
  EXPECT_FALSE(b->getDrawShadow());
  EXPECT_EQ(b->getShadowColor(), Color(5, 6, 7, 8));
  EXPECT_EQ(b->getShadowOffset(), 3);
  EXPECT_EQ(b->getTextAlign(), Font::ALIGN_MIDDLE);
  EXPECT_EQ(b->getExtraLineSpacing(), 9);
}

// Logs its tag for every font it makes, which shows which registered factory a request reached.
class TaggedFactory : public FontFactory {
 public:
  explicit TaggedFactory(const char* tag) : m_tag(tag) {}
  SmartPtr<Font> create(const List<String>& spec) override {
    SmartPtr<FixedFont> font(new FixedFont());
    // Ties the font to its maker and its description; getFactory and getSpec read them back.
    font->setSpec(this, spec);
    created.push_back(m_tag);
    return font;
  }
  std::vector<std::string> created;

 private:
  std::string m_tag;
};

TEST(FontFactories, ClassNamesInAnyCase) {
  SmartPtr<TaggedFactory> first(new TaggedFactory("first"));
  // The registry outlives this test, so the name has to be unregistered at the end or later tests
  // would still find it.
  registerFontFactory("TestFixed", first);
  List<String> spec;
  spec.add("a");
  spec.add("b");
  SmartPtr<Font> f1 = createFont("testfixed", spec);
  SmartPtr<Font> f2 = createFont("TESTFIXED", spec);
  EXPECT_EQ(first->created.size(), 2u);
  EXPECT_EQ(f1->getFactory(), SmartPtr<FontFactory>(first));
  EXPECT_EQ(f1->getSpec().join(","), "a,b");
  EXPECT_NE(f1, f2);

  // A second registration replaces the first.
  SmartPtr<TaggedFactory> second(new TaggedFactory("second"));
  // The new spelling must hit the same entry. The counts below prove it: second makes the next
  // font, and first stays at two.
  registerFontFactory("testFIXED", second);
  createFont("TestFixed", spec);
  EXPECT_EQ(second->created.size(), 1u);
  EXPECT_EQ(first->created.size(), 2u);

  unregisterFontFactory("TESTFixed");
  unregisterFontFactory("TestFixed");  // absent: ignored
  // Names are kept in lower case, so a direct lookup in the map needs that spelling. The error
  // message shows the same form.
  EXPECT_FALSE(getFontFactories().hasKey("testfixed"));
  try {
    createFont("TestFixed", spec);
    FAIL() << "no exception";
  } catch (Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Can't find factory for font class 'testfixed'");
  }
}

// The base class answers for a factory without parameters: false, -1 or an empty text, with the
// spec left as it was.
TEST(FontFactories, BaseParametersAreAbsent) {
  SmartPtr<TaggedFactory> factory(new TaggedFactory("x"));
  List<String> spec;
  spec.add("a");
  EXPECT_FALSE(factory->setParameter(spec, 0, 12));
  EXPECT_FALSE(factory->setTextParameter(spec, 0, "v"));
  EXPECT_EQ(factory->getParameter(spec, 0), -1);
  EXPECT_EQ(factory->getTextParameter(spec, 0), "");
  EXPECT_EQ(spec.join(","), "a");
}

// Fonts whose every byte is `size` pixels wide and whose lines are twice as
// high, made from ["name", size] by a factory with the size as parameter 0.
class SizedFont : public FixedFont {
 public:
  explicit SizedFont(int size) : m_size(size) {}
  // Without this override a copy would be a FixedFont with 10 pixels a byte. Factory and spec are
  // set separately, since fitting works through them.
  SmartPtr<Font> clone() override {
    SmartPtr<SizedFont> copy(new SizedFont(m_size));
    copy->copySettings(this);
    copy->setSpec(getFactory(), getSpec());
    return copy;
  }
  // The base width is a multiple of 10, so dividing first gives the exact byte count of the widest
  // line: "ab cd" at size 7 is 50 / 10 * 7 = 35.
  int getTextWidth(const char* text) override { return FixedFont::getTextWidth(text) / 10 * m_size; }
  int getLineHeight() override { return 2 * m_size; }
  int getSize() override { return m_size; }

 private:
  int m_size;
};

// Logs the size of every font it makes, so a test can see which sizes a search tried and in what
// order.
class SizedFactory : public FontFactory {
 public:
  SmartPtr<Font> create(const List<String>& spec) override {
    SmartPtr<SizedFont> font(new SizedFont(Qel::stringToInt(spec.get(1).getChars())));
    font->setSpec(this, spec);
    sizes.push_back(font->getSize());
    return font;
  }
  // Changes the caller's spec in place, so a caller that wants to keep the original has to pass a
  // copy. Other parameter numbers change nothing.
  bool setParameter(List<String>& spec, int which, int value) override {
    if (which != 0) return false;
    spec.set(1, String::format("%d", value));
    return true;
  }
  int getParameter(const List<String>& spec, int which) override {
    return which == 0 ? Qel::stringToInt(spec.get(1).getChars()) : -1;
  }
  std::vector<int> sizes;
};

class FitFontTest : public ::testing::Test {
 protected:
  // The colour and alignment differ from the defaults, so that tests can see them carried over to
  // the fitted font.
  SmartPtr<Font> themeFont(int size) {
    List<String> spec;
    spec.add("sized");
    spec.add(String::format("%d", size));
    SmartPtr<Font> font = factory->create(spec);
    font->setTextColor(Color(255, 0, 0, 255));
    font->setTextAlign(Font::ALIGN_HCENTER);
    // Forgets the font made here, so the log holds just what the fitting itself creates.
    factory->sizes.clear();
    return font;
  }
  SmartPtr<SizedFactory> factory{new SizedFactory()};
};

TEST_F(FitFontTest, TakesTheLargestSizeThatFits) {
  struct Case {
    const char* text;
    int maxWidth, maxHeight;
    bool countLines;
    int size;
    const char* wrapped;
  };
  // In 30 x 30, size 8 needs two lines of 16 = 32, while size 7 needs 28. In 30 x 12, sizes 10 to
  // 7 are too high even for one line; at 6 the text is exactly 30 wide and 12 high. In the counted
  // case the height 2 means two lines: sizes 12 and 11 fit five bytes across and need three lines,
  // and 10 fits six.
  const Case cases[] = {
      {"ab cd", 50, 100, false, 10, "ab cd"},       // fits at the font's own size
      {"ab cd", 30, 100, false, 10, "ab \ncd"},     // fits wrapped
      {"ab cd", 30, 30, false, 7, "ab \ncd"},       // two lines of 2 * size in 30
      {"ab cd", 30, 12, false, 6, "ab cd"},         // one line at the smallest size
      {"aa bb cc dd", 60, 2, true, 10, "aa bb \ncc dd"},
      {"aa\nbb", 100, 100, false, 10, "aa\nbb"},  // one break per paragraph end
  };
  for (const Case& c : cases) {
    SmartPtr<Font> font = themeFont(c.countLines ? 12 : 10);
    String wrapped = "unchanged";
    SmartPtr<Font> fitted = fitFontToBox(font, c.maxWidth, c.maxHeight, c.text, &wrapped, c.countLines);
    ASSERT_TRUE(notNULL(fitted)) << c.text;
    EXPECT_NE(fitted, font);
    EXPECT_EQ(fitted->getSize(), c.size) << c.text;
    EXPECT_EQ(wrapped, c.wrapped) << c.text;
    EXPECT_EQ(fitted->getTextColor(), Color(255, 0, 0, 255));
    EXPECT_EQ(fitted->getTextAlign(), Font::ALIGN_HCENTER);
    // The search must not write its trial sizes into the given font's spec, which other users of
    // that font still read.
    EXPECT_EQ(font->getSpec().get(1), String::format("%d", font->getSize()));
  }
}

TEST_F(FitFontTest, NoSizeFitsGivesTheFontsOwnCopy) {
  SmartPtr<Font> font = themeFont(12);
  String wrapped = "unchanged";
  // Even at size 6 the word "aa" is 12 wide, more than the 5 allowed, so every try fails.
  SmartPtr<Font> fitted = fitFontToBox(font, 5, 100, "aa bb", &wrapped, false);
  EXPECT_EQ(factory->sizes, (std::vector<int>{12, 11, 10, 9, 8, 7, 6}));  // never below 6
  // The result has the starting size, yet the log shows no creation after the seven tries.
  EXPECT_EQ(fitted->getSize(), 12);
  EXPECT_EQ(fitted->getTextColor(), Color(255, 0, 0, 255));
  // The wrapped text is written on success alone; after a failed search the caller's string keeps
  // its value.
  EXPECT_EQ(wrapped, "unchanged");
  EXPECT_TRUE(notNULL(fitFontToBox(font, 5, 100, "aa bb", nullptr, false)));
}

TEST_F(FitFontTest, FontWithoutFactoryGivesNull) {
  // A plain FixedFont has no factory, so no other size can be made from it, even though this text
  // would fit the box as it is.
  SmartPtr<FixedFont> font(new FixedFont());
  EXPECT_TRUE(isNULL(fitFontToBox(font, 100, 100, "text", nullptr, false)));
}

}  // namespace
