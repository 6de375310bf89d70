// Glyph-sheet fonts: the sheet loader on synthetic sheets, measuring and
// drawing, the coloured SimpleFont and the built-in sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmapfont.h"
#include "graphics/glyphsheetrows.h"
#include "imagetestutil.h"
#include "qel2/error.h"
#include "graphics/simplefont.h"
#include "graphics/systemfontsheet.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// A synthetic sheet: each row is a pair of markers in column 0 around a strip
// of glyph blocks. Glyph i of row r is 2 + (r + i) % 3 columns wide and as
// high as the strip, except that the leading "A" of a row leaves `blankTop`
// transparent rows above it.
struct RowSpec {
  // Rows of the strip itself; the two marker rows around it are not counted.
  int height = 6;
  int count = -1;  // glyphs drawn; -1 for the whole row
  // Transparent columns between neighbouring glyphs.
  int gap = 2;
  int blankTop = 0;
};

// Widths cycle through 2, 3 and 4, so neighbouring glyphs differ and a glyph cut at the wrong
// place shows in its width.
int glyphWidth(int row, int i) { return 2 + (row + i) % 3; }

struct SheetSpec {
  std::vector<RowSpec> rows = std::vector<RowSpec>(kGlyphSheetRowCount);
  int width = -1;  // -1: one column past the widest row
};

struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;
  std::vector<int> stripTop;

  // The returned function refers to this sheet, so the sheet must outlive it. All pixels are
  // black; only the alpha tells glyph from background.
  imagetest::PixelFn pixels() const {
    return [this](int x, int y) { return Color(0, 0, 0, alpha[static_cast<size_t>(y * width + x)]); };
  }
};

// Works in two passes: the first measures the sheet, the second paints it. Each row takes its
// strip height plus two marker rows, so a strip of 6 uses 8, and one blank row lies on top of the
// sheet.
Sheet makeSheet(const SheetSpec& spec) {
  Sheet s;
  int rows = static_cast<int>(spec.rows.size());
  int extent = 1;
  s.height = 1;
  for (int r = 0; r < rows; ++r) {
    const RowSpec& row = spec.rows[static_cast<size_t>(r)];
    int count = row.count < 0 ? static_cast<int>(std::strlen(kGlyphSheetRows[r])) : row.count;
    int x = 3;
    // Glyphs start in column 3, clear of the marker column, and the gap is added only between
    // glyphs. Three glyphs of row 0 with gap 2 end at 3 + 2 + 2 + 3 + 2 + 4 = 16, the first column
    // after the last glyph.
    for (int i = 0; i < count; ++i) x += glyphWidth(r, i) + (i + 1 < count ? row.gap : 0);
    extent = std::max(extent, x);
    s.height += row.height + 2;
  }
  s.width = spec.width < 0 ? extent + 1 : spec.width;
  s.alpha.assign(static_cast<size_t>(s.width * s.height), 0);
  int y = 1;
  for (int r = 0; r < rows; ++r) {
    const RowSpec& row = spec.rows[static_cast<size_t>(r)];
    int count = row.count < 0 ? static_cast<int>(std::strlen(kGlyphSheetRows[r])) : row.count;
    // The two markers sit in column 0, directly above and directly below the strip.
    s.alpha[static_cast<size_t>(y * s.width)] = 255;
    s.alpha[static_cast<size_t>((y + row.height + 1) * s.width)] = 255;
    s.stripTop.push_back(y + 1);
    int x = 3;
    for (int i = 0; i < count; ++i) {
      // Columns past the sheet's width are skipped, so a test can ask for a sheet narrower than
      // its glyphs. Only the first glyph of a row gets the blank rows on top.
      for (int gx = 0; gx < glyphWidth(r, i); ++gx)
        for (int gy = (i == 0 ? row.blankTop : 0); gy < row.height; ++gy)
          if (x + gx < s.width) s.alpha[static_cast<size_t>((y + 1 + gy) * s.width + x + gx)] = 255;
      x += glyphWidth(r, i) + row.gap;
    }
    y += row.height + 2;
  }
  return s;
}

class GlyphSheetTest : public ::testing::Test {
 protected:
  SmartPtr<Image> sheetImage(const Sheet& sheet) {
    return imagetest::makeImage(sheet.width, sheet.height, true, sheet.pixels());
  }
  SmartPtr<BitmapFont> loadFont(const Sheet& sheet) {
    SmartPtr<BitmapFont> font(new BitmapFont());
    font->loadSheet(sheetImage(sheet));
    return font;
  }
  // Fully transparent, so an opaque pixel found later must come from drawing.
  SmartPtr<Image> blankTarget(int w, int h) {
    return imagetest::makeImage(w, h, true, imagetest::solid(Color(0, 0, 0, 0)));
  }

  imagetest::ScopedResourceServices services;
};

TEST_F(GlyphSheetTest, FullSheetLoadsEveryRow) {
  SheetSpec spec;
  spec.rows[0].gap = 3;  // 31 gaps of 3 and 98 of 2: 289 / 129 = 2 (truncated)
  spec.rows[6].height = 9;
  Sheet sheet = makeSheet(spec);
  testing::internal::CaptureStderr();
  SmartPtr<BitmapFont> font = loadFont(sheet);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  for (int r = 0; r < kGlyphSheetRowCount; ++r)
    for (const char* p = kGlyphSheetRows[r]; *p; ++p) EXPECT_TRUE(font->hasGlyph(*p)) << "row " << r << " " << *p;
  EXPECT_FALSE(font->hasGlyph(' '));
  EXPECT_FALSE(font->hasGlyph('\n'));
  EXPECT_EQ(font->getSpacing(), 1);
  // The space width is the average gap over the whole sheet, rounded down.
  EXPECT_EQ(font->getSpaceWidth(), 2);
  // The line height is the height of the last row's strip plus 5. The other rows are 6 high and
  // would give 11.
  EXPECT_EQ(font->getLineHeight(), 9 + 5);
  EXPECT_EQ(font->getSize(), 9 + 5);
  // Glyphs are cut at their block width and take the strip height; bytes
  // above 127 index by their unsigned value.
  SmartPtr<Image>* glyphs = font->getGlyphs();
  // Glyph 2 of row 0 is 2 + 2 % 3 = 4 columns wide. In the same way glyph 31 of that row is 3
  // wide, and glyph 8 of row 6 is 4 wide.
  EXPECT_EQ(glyphs[static_cast<unsigned char>('C')]->getWidth(), glyphWidth(0, 2));
  EXPECT_EQ(glyphs[static_cast<unsigned char>('C')]->getHeight(), 6);
  EXPECT_EQ(glyphs[0xDA]->getWidth(), glyphWidth(0, 31));
  EXPECT_EQ(glyphs[0xBA]->getWidth(), glyphWidth(6, 8));
  EXPECT_EQ(glyphs[static_cast<unsigned char>('A')]->getHeight(), 9);  // row 7's A is stored last
}

TEST_F(GlyphSheetTest, RowWithMissingGlyphsLoadsWhatItShows) {
  SheetSpec spec;
  spec.rows[2].count = 11;  // "A" and the ten digits
  Sheet sheet = makeSheet(spec);
  testing::internal::CaptureStderr();
  SmartPtr<BitmapFont> font = loadFont(sheet);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (const char* p = "0123456789"; *p; ++p) EXPECT_TRUE(font->hasGlyph(*p));
  // Skips "A" and the digits. Characters are matched to glyphs from left to right, so a short row
  // lacks the end of its string.
  const char* accents = kGlyphSheetRows[2] + 11;
  for (const char* p = accents; *p; ++p) EXPECT_FALSE(font->hasGlyph(*p)) << static_cast<int>(*p & 0xFF);
  EXPECT_TRUE(font->hasGlyph(','));  // later rows still load
  EXPECT_EQ(font->getSpaceWidth(), 2);
}

TEST_F(GlyphSheetTest, SheetWithoutGapsHasSpaceWidthSix) {
  SheetSpec spec;
  // With one glyph per row there is no gap to average, so the loader falls back to a fixed width.
  for (RowSpec& row : spec.rows) row.count = 1;
  spec.rows[6].height = 11;
  // The tall first row must not count: the line height comes from the last row, 11 + 5 = 16, not
  // 25.
  spec.rows[0].height = 20;
  Sheet sheet = makeSheet(spec);
  SmartPtr<BitmapFont> font = loadFont(sheet);
  EXPECT_EQ(font->getSpaceWidth(), 6);
  EXPECT_EQ(font->getLineHeight(), 16);
  EXPECT_TRUE(font->hasGlyph('A'));
  EXPECT_FALSE(font->hasGlyph('B'));
}

TEST_F(GlyphSheetTest, GlyphAtTheRightEdgeIsNotLoaded) {
  SheetSpec spec;
  for (RowSpec& row : spec.rows) row.count = 2;
  spec.rows[3].count = -1;
  Sheet full = makeSheet(spec);
  // A glyph is complete only when an empty column follows it. Row index 3 is the widest, so one
  // column less removes the blank column after its last glyph without cutting the glyph itself.
  spec.width = full.width - 1;  // row 4's last glyph now touches the edge
  Sheet sheet = makeSheet(spec);
  testing::internal::CaptureStderr();
  SmartPtr<BitmapFont> font = loadFont(sheet);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(font->hasGlyph('\''));
  EXPECT_FALSE(font->hasGlyph('"'));
}

TEST_F(GlyphSheetTest, MissingMarkerPairsFailInsteadOfScanningForever) {
  SheetSpec spec;
  // One marker pair too few: the search for the last row reaches the bottom of the sheet and has
  // to give up with an exception.
  spec.rows.resize(6);
  Sheet sheet = makeSheet(spec);
  EXPECT_THROW(loadFont(sheet), Qel::BadStreamFormatException);
  Sheet empty;
  empty.width = 20;
  empty.height = 20;
  empty.alpha.assign(400, 0);
  EXPECT_THROW(loadFont(empty), Qel::BadStreamFormatException);
}

TEST_F(GlyphSheetTest, TextWidthCountsSpacingAndTakesTheWidestLine) {
  Sheet sheet = makeSheet(SheetSpec());
  SmartPtr<BitmapFont> font = loadFont(sheet);
  // The advance of a glyph is its width plus the spacing.
  auto w = [&](unsigned char c) { return font->getGlyphs()[c]->getWidth() + font->getSpacing(); };
  const int space = font->getSpaceWidth();
  EXPECT_EQ(font->getTextWidth("AB"), w('A') + w('B'));
  // A space advances by the space width alone, with no spacing added.
  EXPECT_EQ(font->getTextWidth("A B"), w('A') + space + w('B'));
  // The byte above 127 is looked up by its unsigned value, and a character without a glyph
  // advances like a space.
  EXPECT_EQ(font->getTextWidth("\xE1\x01"), w(0xE1) + space);
  EXPECT_EQ(font->getTextWidth(""), 0);
  int l1 = font->getTextWidth("ABCD"), l2 = font->getTextWidth("AB"), l3 = font->getTextWidth("ABC");
  EXPECT_EQ(font->getTextWidth("AB\nABCD\nABC"), l1);
  // "\r" breaks a line as well: counted as one line, "AB\rABC" would be wider than "ABCD". The
  // line after the last newline is empty and adds nothing.
  EXPECT_EQ(font->getTextWidth("ABCD\nAB\rABC\n"), l1);
  EXPECT_EQ(font->getTextWidth("AB\n"), l2);
  EXPECT_GT(l1, l3);
}

// Column span and top row of the non-transparent pixels in a column range.
int firstOpaqueRow(Image* image, int x0, int x1) {
  // Pixels are read only between lock and unlock.
  image->lock();
  int found = -1;
  // The search runs from the top down, so the first hit is the top row. The inner break leaves one
  // row only; the test on `found` ends the outer loop.
  for (int y = 0; y < image->getHeight() && found < 0; ++y)
    for (int x = x0; x < x1; ++x)
      if (image->getPixel(x, y).a > 0) {
        found = y;
        break;
      }
  image->unlock();
  return found;
}

TEST_F(GlyphSheetTest, DrawAlignsRowsAtTheTopOfTheirA) {
  SheetSpec spec;
  // The font keeps the "A" of the last row, so this offset belongs to the drawn "A", while the
  // next line sets the one for the row of "b".
  spec.rows[6].blankTop = 2;
  spec.rows[1].blankTop = 1;
  Sheet sheet = makeSheet(spec);
  SmartPtr<BitmapFont> font = loadFont(sheet);
  SmartPtr<Image> target = blankTarget(60, 50);
  font->draw(target, 10, 20, "Ab");
  const int wA = font->getGlyphs()[static_cast<unsigned char>('A')]->getWidth();
  const int wb = font->getGlyphs()[static_cast<unsigned char>('b')]->getWidth();
  // The given y is where the visible part of "A" starts. With two blank rows on top its strip is
  // placed at 18, and the ink begins at 20.
  EXPECT_EQ(firstOpaqueRow(target.get(), 10, 10 + wA), 20);
  // "b" fills its strip; its row's A starts one row lower.
  const int bx = 10 + wA + 1;
  EXPECT_EQ(firstOpaqueRow(target.get(), bx, bx + wb), 19);
  EXPECT_EQ(firstOpaqueRow(target.get(), 10 + wA, bx), -1);  // the spacing column
}

TEST_F(GlyphSheetTest, NewlineIsDrawnAsAnEmptyAdvance) {
  Sheet sheet = makeSheet(SheetSpec());
  SmartPtr<BitmapFont> font = loadFont(sheet);
  SmartPtr<Image> target = blankTarget(60, 30);
  font->draw(target, 0, 10, "A\nA");
  const int wA = font->getGlyphs()[static_cast<unsigned char>('A')]->getWidth();
  // Drawing does not break lines. The newline has no glyph and moves on like a space, so the
  // second "A" starts at 2 + 1 + 2 = 5 in the same row.
  const int second = wA + 1 + font->getSpaceWidth();
  EXPECT_EQ(firstOpaqueRow(target.get(), wA, second), -1);
  EXPECT_EQ(firstOpaqueRow(target.get(), second, second + wA), 10);
}

TEST_F(GlyphSheetTest, FactoryLoadsTheNamedSheetAndClonesShareGlyphs) {
  Sheet sheet = makeSheet(SheetSpec());
  // Stored with the extension, while the font spec below names the sheet without it.
  services.services.add("fonts/sheet.png", imagetest::makePng(sheet.width, sheet.height, 6, sheet.pixels()));
  registerBitmapFontFactory();
  List<String> spec;
  spec.add("fonts/sheet");
  spec.add("ignored");
  // The name differs in case from the "BitmapFont" used further down; the lookup ignores case.
  SmartPtr<Font> font = createFont("bitmapfont", spec);
  ASSERT_TRUE(notNULL(font));
  EXPECT_TRUE(font->hasGlyph('Z'));
  EXPECT_TRUE(font->getSpec().isEmpty());
  EXPECT_TRUE(isNULL(font->getFactory()));
  font->setTextColor(Color(1, 2, 3, 255));
  SmartPtr<Font> copy = font->clone();
  BitmapFont* a = dynamic_cast<BitmapFont*>(font.get());
  BitmapFont* b = dynamic_cast<BitmapFont*>(copy.get());
  ASSERT_TRUE(a && b);
  // The same table, not an equal one: a clone shares the glyphs, while its text colour is only
  // copied.
  EXPECT_EQ(a->getGlyphs(), b->getGlyphs());
  EXPECT_EQ(b->getName(), a->getName());
  EXPECT_EQ(b->getLineHeight(), a->getLineHeight());
  EXPECT_EQ(b->getSpaceWidth(), a->getSpaceWidth());
  EXPECT_EQ(b->getTextColor(), Color(1, 2, 3, 255));

  try {
    // The factory reads the sheet name from entry 0 of the list, so an empty list fails with the
    // index error.
    createFont("BitmapFont", List<String>());
    FAIL() << "no exception";
  } catch (Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "List index out of range : 0 (have 0)");
  }
  // Registration outlasts the test, so it has to be undone for the tests that follow.
  unregisterFontFactory("BitmapFont");
}

// --- SimpleFont ---

class SimpleFontTest : public GlyphSheetTest {
 protected:
  SmartPtr<SimpleFont> loadSimple(const Sheet& sheet) {
    SmartPtr<SimpleFont> font(new SimpleFont());
    font->loadSheet(sheetImage(sheet));
    return font;
  }
  static Color pixel(Image* image, int x, int y) {
    image->lock();
    Color c = image->getPixel(x, y);
    image->unlock();
    return c;
  }
};

TEST_F(SimpleFontTest, OneColourTablePerColourKeptForTheCore) {
  SmartPtr<SimpleFont> font = loadSimple(makeSheet(SheetSpec()));
  SmartPtr<Image> target = blankTarget(60, 30);
  // The shadow needs a colour table of its own, so it stays off while the tables of the text
  // colours are counted.
  font->setDrawShadow(false);
  font->setTextColor(Color(255, 0, 0, 255));
  font->draw(target, 0, 5, "AB");
  font->draw(target, 0, 5, "C");
  EXPECT_EQ(font->getCore()->getColourSets().size(), 1);
  // Only the glyphs drawn are recoloured.
  SmartPtr<Image>* red = font->getCore()->getColourSets().get(Color(255, 0, 0, 255));
  for (unsigned char c : {'A', 'B', 'C'}) EXPECT_TRUE(notNULL(red[c])) << c;
  // Glyphs are recoloured when first drawn; until then their entry in the table stays null.
  EXPECT_TRUE(isNULL(red[static_cast<unsigned char>('D')]));
  font->setTextColor(Color(0, 255, 0, 255));
  font->draw(target, 0, 5, "A");
  EXPECT_EQ(font->getCore()->getColourSets().size(), 2);
  font->setDrawShadow(true);
  font->draw(target, 0, 5, "A");  // the shadow's black makes a third
  EXPECT_EQ(font->getCore()->getColourSets().size(), 3);
}

TEST_F(SimpleFontTest, GlyphsTakeTheTextColourAndTheSheetAlpha) {
  SmartPtr<SimpleFont> font = loadSimple(makeSheet(SheetSpec()));
  font->setDrawShadow(false);
  font->setTextColor(Color(200, 100, 50, 255));
  SmartPtr<Image> target = blankTarget(40, 30);
  font->draw(target, 5, 10, "A");
  // The top left pixel of "A", which has no blank rows on this sheet.
  Color c = pixel(target.get(), 5, 10);
  EXPECT_EQ(c.r, 200);
  EXPECT_EQ(c.g, 100);
  EXPECT_EQ(c.b, 50);
  EXPECT_EQ(c.a, 255);
  EXPECT_EQ(pixel(target.get(), 5, 9).a, 0);

  // The colour's own alpha is replaced by the glyph's.
  SmartPtr<Image> half = blankTarget(40, 30);
  font->setTextColor(Color(200, 100, 50, 128));
  font->draw(half, 5, 10, "A");
  // Same pixel as with the opaque colour, alpha 255 included.
  EXPECT_EQ(pixel(half.get(), 5, 10), c);
}

TEST_F(SimpleFontTest, ShadowIsDrawnUnderEachGlyphBeforeIt) {
  SmartPtr<SimpleFont> font = loadSimple(makeSheet(SheetSpec()));
  const Color text(255, 255, 255, 255), shadow(0, 0, 255, 255);
  font->setTextColor(text);
  font->setShadowColor(shadow);

  // Offset 0: the text covers its own shadow.
  font->setShadowOffset(0);
  SmartPtr<Image> target = blankTarget(40, 30);
  font->draw(target, 5, 10, "A");
  EXPECT_EQ(pixel(target.get(), 5, 10), text);

  // Offset 2: the shadow shows below and to the right.
  font->setShadowOffset(2);
  target = blankTarget(40, 30);
  font->draw(target, 5, 10, "A");
  const int wA = font->getGlyphs()[static_cast<unsigned char>('A')]->getWidth();
  // The "A" is 2 columns wide and covers x 5 to 6, its shadow x 7 to 8 from row 12 on. Column 5 +
  // 2 + 1 = 8 therefore shows shadow only.
  EXPECT_EQ(pixel(target.get(), 5 + wA + 1, 12), shadow);
  EXPECT_EQ(pixel(target.get(), 5, 10), text);

  // A negative offset puts the next glyph's shadow over the right edge of
  // the text glyph before it.
  font->setShadowOffset(-2);
  target = blankTarget(40, 30);
  font->draw(target, 5, 10, "AA");
  // The second "A" starts at x 8 and its shadow at x 6, the last column of the first "A". The
  // shadow wins there because it is drawn after the first glyph; drawing all shadows first would
  // leave text.
  EXPECT_EQ(pixel(target.get(), 5 + wA - 1, 12), shadow);
  EXPECT_EQ(pixel(target.get(), 5, 12), text);
}

TEST_F(SimpleFontTest, ClonesShareTheCoreButKeepTheirOwnColour) {
  SmartPtr<SimpleFont> font = loadSimple(makeSheet(SheetSpec()));
  font->setDrawShadow(false);
  font->setTextColor(Color(255, 0, 0, 255));
  SmartPtr<Font> copy = font->clone();
  SimpleFont* clone = dynamic_cast<SimpleFont*>(copy.get());
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->getCore(), font->getCore());
  EXPECT_EQ(clone->getLineHeight(), font->getLineHeight());
  EXPECT_EQ(clone->getSpaceWidth(), font->getSpaceWidth());
  clone->setTextColor(Color(0, 255, 0, 255));
  SmartPtr<Image> target = blankTarget(40, 30);
  clone->draw(target, 5, 10, "A");
  // The clone's drawing filled the shared core: this font has drawn nothing yet and already sees
  // one colour table.
  EXPECT_EQ(font->getCore()->getColourSets().size(), 1);
  font->draw(target, 20, 10, "A");
  EXPECT_EQ(font->getCore()->getColourSets().size(), 2);
  EXPECT_EQ(pixel(target.get(), 5, 10), Color(0, 255, 0, 255));
  EXPECT_EQ(pixel(target.get(), 20, 10), Color(255, 0, 0, 255));
}

TEST_F(SimpleFontTest, ACoreOfTheSameSheetTakesTheGlyphsCutBefore) {
  SmartPtr<Image> image = sheetImage(makeSheet(SheetSpec()));
  SmartPtr<SimpleFont> first(new SimpleFont());
  first->loadSheet(image);
  first->setDrawShadow(false);
  first->setTextColor(Color(255, 0, 0, 255));
  SmartPtr<Image> target = blankTarget(40, 30);
  first->draw(target, 0, 5, "A");

  SmartPtr<SimpleFont> second(new SimpleFont());
  // Passing an earlier core lets the new one take over its glyph images, as long as both were
  // loaded from the same image object.
  second->loadSheet(image, first->getCore());
  EXPECT_NE(second->getCore(), first->getCore());
  // Compares pointers, so the glyph images must be shared and not just look alike.
  for (unsigned char c : {'A', 'z', '9', '>'}) EXPECT_EQ(second->getGlyphs()[c].get(), first->getGlyphs()[c].get()) << c;
  EXPECT_EQ(second->getLineHeight(), first->getLineHeight());
  EXPECT_EQ(second->getSpaceWidth(), first->getSpaceWidth());
  EXPECT_EQ(second->getSpacing(), first->getSpacing());
  // The colours drawn stay each core's own.
  EXPECT_EQ(second->getCore()->getColourSets().size(), 0);

  // Another sheet is cut anew.
  SmartPtr<SimpleFont> other(new SimpleFont());
  // The pixels are the same but the image object is new, and it is the object that decides whether
  // glyphs are reused.
  other->loadSheet(sheetImage(makeSheet(SheetSpec())), first->getCore());
  EXPECT_TRUE(notNULL(other->getGlyphs()[static_cast<unsigned char>('A')]));
  EXPECT_NE(other->getGlyphs()[static_cast<unsigned char>('A')].get(),
            first->getGlyphs()[static_cast<unsigned char>('A')].get());
}

TEST_F(SimpleFontTest, FactoryMakesALoadedFont) {
  Sheet sheet = makeSheet(SheetSpec());
  services.services.add("simple.png", imagetest::makePng(sheet.width, sheet.height, 6, sheet.pixels()));
  registerSimpleFontFactory();
  List<String> spec;
  spec.add("simple");
  SmartPtr<Font> font = createFont("SIMPLEFONT", spec);
  SimpleFont* simple = dynamic_cast<SimpleFont*>(font.get());
  ASSERT_TRUE(simple);
  EXPECT_TRUE(simple->hasGlyph('q'));
  EXPECT_TRUE(isNULL(font->getFactory()));
  unregisterFontFactory("SimpleFont");
}

// --- the built-in sheet ---

TEST_F(SimpleFontTest, BuiltInSheetMetrics) {
  std::string png(reinterpret_cast<const char*>(getSystemFontSheetData()),
                  static_cast<size_t>(getSystemFontSheetSize()));
  // The sheet's bytes are added under the resource name first, because the load below asks for the
  // image by name.
  services.services.add(kSystemFontSheetResource, png);
  SmartPtr<Image> sheet(getResourceServices()->getImageFactory()->load(kSystemFontSheetImage));
  EXPECT_EQ(sheet->getWidth(), 377);
  EXPECT_EQ(sheet->getHeight(), 108);
  EXPECT_TRUE(sheet->hasAlpha());

  testing::internal::CaptureStderr();
  SmartPtr<SimpleFont> font(new SimpleFont());
  font->loadSheet(sheet);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(font->getSpacing(), 1);
  EXPECT_EQ(font->getSpaceWidth(), 4);
  // Again the last strip plus 5: 11 + 5 = 16.
  EXPECT_EQ(font->getLineHeight(), 16);
  EXPECT_EQ(font->getTextWidth(" "), 4);
  EXPECT_EQ(font->getTextWidth("\xE4"), 4);  // "ä" has no glyph
  EXPECT_FALSE(font->hasGlyph('\xE4'));

  // Every row is complete except the third, which shows "A" and the digits.
  for (int r = 0; r < kGlyphSheetRowCount; ++r) {
    const char* chars = kGlyphSheetRows[r];
    for (int i = 0; chars[i]; ++i)
      EXPECT_EQ(font->hasGlyph(chars[i]), r != 2 || i < 11) << "row " << r << " char " << i;
  }
  // Strip heights: glyphs of a row are as high as its strip.
  const int strips[kGlyphSheetRowCount] = {15, 13, 9, 12, 12, 13, 11};
  for (int r = 0; r < kGlyphSheetRowCount; ++r) {
    // Takes the second character because each row starts with "A", and the font keeps only the "A"
    // stored last, whose height is that of the last strip.
    unsigned char c = static_cast<unsigned char>(kGlyphSheetRows[r][1]);
    EXPECT_EQ(font->getGlyphs()[c]->getHeight(), strips[r]) << "row " << r;
  }

  // Drawn in white, the text shows its colour.
  font->setDrawShadow(false);
  SmartPtr<Image> target = blankTarget(60, 30);
  font->draw(target, 2, 4, "Hi");
  int lit = 0;
  target->lock();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      Color c = target->getPixel(x, y);
      // Leaves out the faint edge pixels and checks the colour only where the glyph is mostly
      // opaque.
      if (c.a > 128) {
        ++lit;
        EXPECT_EQ(c.r, 255);
      }
    }
  target->unlock();
  // Without this, a font that draws nothing would pass, since the colour check would never run.
  EXPECT_GT(lit, 10);
}

}  // namespace
