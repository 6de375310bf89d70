// TrueType fonts over SDL_ttf with DejaVu Sans: opening, measuring, drawing,
// the factory's cache of opened fonts and SDL_ttf's lifetime.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "imagetestutil.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Creates fonts through SDLTTFFactory from lists of words and checks what comes back: shared font
// data, independent settings, measured widths and drawn pixels. The font file is read from disk
// once per test and served as an in-memory resource. The factory caches opened data and hands out
// clones, and SDL_ttf stays initialised as long as some font or cache still holds data. The hit,
// miss and use counts are static, so they outlive a single test: hits and misses are measured from
// a starting value, and the use count must be back at 0 when a test ends.
std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The words are the resource name, the size and then optional style words, in that order.
List<String> makeSpec(std::initializer_list<const char*> tokens) {
  List<String> spec;
  for (const char* t : tokens) spec.add(t);
  return spec;
}

// Gives null for a font of another kind, which the tests use as a type check.
SDLTrueTypeFont* asTrueType(const SmartPtr<Font>& font) { return dynamic_cast<SDLTrueTypeFont*>(font.get()); }

class TrueTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes = readFile(FW_TEST_DEJAVU_SANS);
    // A fatal failure here skips the test body but not TearDown, which copes with a factory that
    // is still null.
    ASSERT_FALSE(bytes.empty()) << FW_TEST_DEJAVU_SANS;
    services.services.add("fonts/DejaVuSans.ttf", bytes);
    services.services.add("fonts/broken.ttf", "this is no font file");
    hits = SDLTTFFactory::s_nFontCacheHits;
    misses = SDLTTFFactory::s_nFontCacheMisses;
    factory = new SDLTTFFactory();
  }
  void TearDown() override {
    // The cache holds opened data, so the factory has to go before the counts are checked. Fonts
    // local to the test body are already destroyed by then.
    factory = nullptr;
    EXPECT_EQ(SDLTTFData::s_nTTFUseCount, 0);
    EXPECT_EQ(TTF_WasInit(), 0);
  }
  int newHits() const { return SDLTTFFactory::s_nFontCacheHits - hits; }
  int newMisses() const { return SDLTTFFactory::s_nFontCacheMisses - misses; }
  SmartPtr<Font> create(std::initializer_list<const char*> tokens) { return factory->create(makeSpec(tokens)); }

  imagetest::ScopedResourceServices services;
  SmartPtr<SDLTTFFactory> factory;
  int hits = 0;
  int misses = 0;
};

TEST_F(TrueTypeTest, SameSpecOpensOnceAndHandsOutClones) {
  SmartPtr<Font> a = create({"fonts/DejaVuSans.ttf", "24"});
  SmartPtr<Font> b = create({"fonts/DejaVuSans.ttf", "24"});
  EXPECT_EQ(newMisses(), 1);
  EXPECT_EQ(newHits(), 1);
  ASSERT_TRUE(asTrueType(a) && asTrueType(b));
  EXPECT_NE(a, b);
  EXPECT_EQ(asTrueType(a)->getData(), asTrueType(b)->getData());
  // Counts opened font data and not font objects: two clones and the cached font share one.
  EXPECT_EQ(SDLTTFData::s_nTTFUseCount, 1);
  EXPECT_EQ(a->getSize(), 24);
  EXPECT_EQ(a->getName(), "fonts/DejaVuSans.ttf");
  EXPECT_EQ(b->getFactory(), SmartPtr<FontFactory>(factory));
  EXPECT_EQ(b->getSpec().join(" "), "fonts/DejaVuSans.ttf 24");
  // Even a control character is reported as having a glyph.
  EXPECT_TRUE(a->hasGlyph('\x01'));
  // Clones of handed-out fonts keep the factory and spec.
  SmartPtr<Font> c = b->clone();
  EXPECT_EQ(c->getFactory(), SmartPtr<FontFactory>(factory));
  EXPECT_EQ(c->getSpec().join(" "), "fonts/DejaVuSans.ttf 24");
}

TEST_F(TrueTypeTest, CacheKeyIgnoresCaseButNotUnknownWords) {
  SmartPtr<Font> a = create({"fonts/DejaVuSans.ttf", "20", "bold"});
  SmartPtr<Font> b = create({"fonts/DejaVuSans.ttf", "20", "BOLD"});
  EXPECT_EQ(newMisses(), 1);
  EXPECT_EQ(newHits(), 1);
  EXPECT_EQ(asTrueType(a)->getStyle(), SDLTrueTypeFont::STYLE_BOLD);
  // An unknown word sets no style but is still part of the key, so the same file and size are
  // opened a second time.
  SmartPtr<Font> c = create({"fonts/DejaVuSans.ttf", "20", "fancy"});
  EXPECT_EQ(newMisses(), 2);
  EXPECT_NE(asTrueType(c)->getData(), asTrueType(a)->getData());
  EXPECT_EQ(asTrueType(c)->getStyle(), 0);
  SmartPtr<Font> d = create({"fonts/DejaVuSans.ttf", "20", "Italic", "underline", "bold"});
  // The three style words combine into 7, whatever their order or case.
  EXPECT_EQ(asTrueType(d)->getStyle(), 7);
  // Bold text is wider than regular text.
  EXPECT_GT(a->getTextWidth("Wide text"), c->getTextWidth("Wide text"));
}

TEST_F(TrueTypeTest, SixteenthFontEvictsTheLeastRecentlyUsed) {
  SmartPtr<Font> first = create({"fonts/DejaVuSans.ttf", "10"});
  for (int size = 11; size <= 25; ++size) create({"fonts/DejaVuSans.ttf", String::format("%d", size).getChars()});
  // Sizes 10 to 25 are 16 different keys for a cache of 15, so the last one pushes out size 10 and
  // leaves 11 at the front.
  EXPECT_EQ(newMisses(), 16);
  EXPECT_EQ(factory->getRecent().size(), 15);
  EXPECT_EQ(factory->getRecent().get(0), "fonts/dejavusans.ttf::11");
  // The evicted font's clone keeps its data open.
  EXPECT_GT(first->getTextWidth("still open"), 0);

  // Size 10 was evicted and has to be opened anew, which in turn pushes out 11. The list then runs
  // 12 to 25 and 10; the hit on 12 below moves it to the end and leaves 13 in front.
  SmartPtr<Font> again = create({"fonts/DejaVuSans.ttf", "10"});
  EXPECT_EQ(newMisses(), 17);
  EXPECT_EQ(newHits(), 0);
  EXPECT_NE(asTrueType(again)->getData(), asTrueType(first)->getData());
  // A hit moves its key to the end.
  create({"fonts/DejaVuSans.ttf", "12"});
  EXPECT_EQ(newHits(), 1);
  EXPECT_EQ(factory->getRecent().get(14), "fonts/dejavusans.ttf::12");
  EXPECT_EQ(factory->getRecent().get(0), "fonts/dejavusans.ttf::13");
}

TEST_F(TrueTypeTest, ClonesAreIndependent) {
  SmartPtr<Font> a = create({"fonts/DejaVuSans.ttf", "16"});
  a->setTextColor(Color(255, 0, 0, 255));
  a->setShadowOffset(4);
  // Comes from the cache with the default white text and shadow offset of 1, because the changes
  // above touched only a clone. Cloning the changed font, on the other hand, carries its colour
  // along.
  SmartPtr<Font> b = create({"fonts/DejaVuSans.ttf", "16"});
  EXPECT_EQ(b->getTextColor(), Color(255, 255, 255, 255));
  EXPECT_EQ(b->getShadowOffset(), 1);
  SmartPtr<Font> c = a->clone();
  EXPECT_EQ(c->getTextColor(), Color(255, 0, 0, 255));
  EXPECT_EQ(c->getSize(), 16);
  EXPECT_EQ(asTrueType(c)->getData(), asTrueType(a)->getData());
}

TEST_F(TrueTypeTest, WidthIsThatOfTheWidestLine) {
  SmartPtr<Font> font = create({"fonts/DejaVuSans.ttf", "18"});
  int wide = font->getTextWidth("a much longer line");
  int narrow = font->getTextWidth("short");
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(font->getTextWidth("short\na much longer line\nmid line"), wide);
  // A trailing line break or an empty line in the middle adds a line of width 0 and so never
  // changes the maximum.
  EXPECT_EQ(font->getTextWidth("a much longer line\n"), wide);
  EXPECT_EQ(font->getTextWidth("short\n\nshort"), narrow);
  EXPECT_EQ(font->getTextWidth(""), 0);
  EXPECT_GT(font->getLineHeight(), 18);
}

struct Ink {
  // The minimums start above any coordinate of the 120x60 test images and the maximums below 0, so
  // the first drawn pixel sets all four. With nothing drawn, maxX stays below minX.
  int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
  int red = 0, blue = 0;
};

// Bounds of the drawn pixels, and the pixels clearly red or blue.
Ink inkOf(Image* image) {
  Ink ink;
  image->lock();
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < image->getWidth(); ++x) {
      Color c = image->getPixel(x, y);
      if (c.a == 0) continue;
      ink.minX = std::min(ink.minX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxX = std::max(ink.maxX, x);
      ink.maxY = std::max(ink.maxY, y);
      // Only nearly opaque and nearly pure colours count, which leaves out the blended pixels at
      // glyph edges.
      if (c.a > 200 && c.r > 200 && c.b < 50) ++ink.red;
      if (c.a > 200 && c.b > 200 && c.r < 50) ++ink.blue;
    }
  image->unlock();
  return ink;
}

TEST_F(TrueTypeTest, DrawRendersTextAndShadow) {
  SmartPtr<Font> font = create({"fonts/DejaVuSans.ttf", "20"});
  font->setTextColor(Color(255, 0, 0, 255));
  font->setShadowColor(Color(0, 0, 255, 255));
  font->setShadowOffset(3);
  const int x = 10, y = 8;
  const int w = font->getTextWidth("Hello"), h = font->getLineHeight();

  font->setDrawShadow(false);
  SmartPtr<Image> plain = imagetest::makeImage(120, 60, true, imagetest::solid(Color(0, 0, 0, 0)));
  font->draw(plain, x, y, "Hello");
  // An empty string must draw nothing; ink this far down would show in maxY.
  font->draw(plain, x, 45, "");
  Ink text = inkOf(plain.get());
  EXPECT_GT(text.red, 20);
  EXPECT_EQ(text.blue, 0);
  EXPECT_GE(text.minX, x);
  EXPECT_GE(text.minY, y);
  EXPECT_LT(text.maxX, x + w);
  EXPECT_LT(text.maxY, y + h);

  font->setDrawShadow(true);
  SmartPtr<Image> shadowed = imagetest::makeImage(120, 60, true, imagetest::solid(Color(0, 0, 0, 0)));
  font->draw(shadowed, x, y, "Hello");
  Ink both = inkOf(shadowed.get());
  // The limit is lower than for red because the text is drawn over most of its shadow.
  EXPECT_GT(both.blue, 5);
  EXPECT_GT(both.red, 20);
  // The text stays in place and the shadow lies 3 pixels to the right and below, so only the far
  // edges of the bounds move.
  EXPECT_EQ(both.minX, text.minX);
  EXPECT_EQ(both.minY, text.minY);
  EXPECT_EQ(both.maxX, text.maxX + 3);
  EXPECT_EQ(both.maxY, text.maxY + 3);
}

TEST_F(TrueTypeTest, SizeParameterMakesTheSameFontAtAnotherSize) {
  SmartPtr<Font> font = create({"fonts/DejaVuSans.ttf", "12", "bold"});
  List<String> spec = font->getSpec();
  SmartPtr<FontFactory> f = font->getFactory();
  ASSERT_TRUE(notNULL(f));
  // Parameter 0 is the size, the second word of the spec. Any other index tried here gives -1 when
  // read and false when set, and leaves the spec as it was.
  EXPECT_EQ(f->getParameter(spec, 0), 12);
  EXPECT_EQ(f->getParameter(spec, 1), -1);
  EXPECT_TRUE(f->setParameter(spec, 0, 18));
  EXPECT_FALSE(f->setParameter(spec, 1, 18));
  EXPECT_EQ(spec.join(" "), "fonts/DejaVuSans.ttf 18 bold");
  SmartPtr<Font> bigger = f->create(spec);
  EXPECT_EQ(bigger->getSize(), 18);
  EXPECT_EQ(asTrueType(bigger)->getStyle(), SDLTrueTypeFont::STYLE_BOLD);
  EXPECT_GT(bigger->getTextWidth("Size"), font->getTextWidth("Size"));
}

TEST_F(TrueTypeTest, LastDataShutsSdlTtfDownAndTheNextStartsItAgain) {
  {
    SmartPtr<Font> font = create({"fonts/DejaVuSans.ttf", "14"});
    EXPECT_NE(TTF_WasInit(), 0);
    factory = new SDLTTFFactory();  // the old cache goes; the clone still holds the data
    EXPECT_EQ(SDLTTFData::s_nTTFUseCount, 1);
  }
  // Leaving the block destroyed the last font holding the data, and the new factory's cache is
  // still empty, so SDL_ttf has been shut down.
  EXPECT_EQ(SDLTTFData::s_nTTFUseCount, 0);
  EXPECT_EQ(TTF_WasInit(), 0);
  SmartPtr<Font> again = create({"fonts/DejaVuSans.ttf", "14"});
  EXPECT_NE(TTF_WasInit(), 0);
  EXPECT_GT(again->getTextWidth("x"), 0);
}

TEST_F(TrueTypeTest, FailuresAreReported) {
  EXPECT_THROW(create({"fonts/missing.ttf", "12"}), Qel::ResourceException);
  try {
    create({"fonts/broken.ttf", "12"});
    FAIL() << "no exception";
  } catch (Qel::ResourceException& e) {
    // Only the start of the message is compared, because the rest is the library's own error text.
    // rfind with position 0 matches at the beginning or not at all.
    EXPECT_EQ(std::string(e.getMessage()).rfind("Can't open font 'fonts/broken.ttf' : ", 0), 0u) << e.getMessage();
  }
  try {
    create({"fonts/DejaVuSans.ttf"});
    FAIL() << "no exception";
  } catch (Qel::FatalErrorException& e) {
    // The size is read from index 1 of a list that holds only the name.
    EXPECT_STREQ(e.getMessage(), "List index out of range : 1 (have 1)");
  }
  // Nothing failed stays open or cached.
  EXPECT_EQ(SDLTTFData::s_nTTFUseCount, 0);
  EXPECT_EQ(factory->getRecent().size(), 0);
}

TEST_F(TrueTypeTest, RegisteredUnderItsClassName) {
  registerFontFactory("TrueType", factory);
  SmartPtr<Font> font = createFont("truetype", makeSpec({"fonts/DejaVuSans.ttf", "12"}));
  EXPECT_TRUE(asTrueType(font));
  // Names are matched without regard to case. A registry still holding the factory would keep its
  // cached data open, and TearDown expects a use count of 0.
  unregisterFontFactory("TRUETYPE");
  EXPECT_FALSE(getFontFactories().hasKey("truetype"));
}

TEST(FontCacheStats, ShutdownLogLine) {
  // The percentage is hits over all requests: 3 of 4 is 75.0 and 1 of 3 is 33.3. With no requests
  // it is given as 0.0, so there is no division by zero.
  EXPECT_EQ(formatFontCacheStats(3, 1), "S: Font cache : 3 hits (75.0%), 1 misses\n");
  EXPECT_EQ(formatFontCacheStats(1, 2), "S: Font cache : 1 hits (33.3%), 2 misses\n");
  EXPECT_EQ(formatFontCacheStats(0, 0), "S: Font cache : 0 hits (0.0%), 0 misses\n");
  EXPECT_EQ(getFontCacheStatsLine(),
            formatFontCacheStats(SDLTTFFactory::s_nFontCacheHits, SDLTTFFactory::s_nFontCacheMisses));
}

}  // namespace
