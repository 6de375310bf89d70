/*
 * Checks separable image filters, above all the box blur, against hand-worked pixel values and
 * against a slow reference blur. A test usually builds a small picture from a function of x and y,
 * applies a filter in place and reads the pixels back as one row-major vector. The layout test
 * instead fills SDL surfaces of several pixel formats with repeatable noise and compares raw bytes
 * with the reference result. Both passes cut fractions off, rows before columns, so expected
 * numbers depend on that order and on exact float arithmetic.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "graphics/filter.h"
#include "imagetestutil.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"

using Qel::SmartPtr;

namespace {

const Color kWhite(255, 255, 255, 255);
const Color kClear(0, 0, 0, 0);

class FilterTest : public ::testing::Test {
 protected:
  SmartPtr<Image> image(int w, int h, const imagetest::PixelFn& fn, bool alpha = true) {
    return imagetest::makeImage(w, h, alpha, fn);
  }
  // Reads rows from top to bottom, so pixel (x, y) ends up at index y * width + x, which the tests
  // rely on. The image must be locked around getPixel.
  static std::vector<Color> pixels(const SmartPtr<Image>& img) {
    std::vector<Color> out;
    img->lock();
    for (int y = 0; y < img->getDataHeight(); ++y)
      for (int x = 0; x < img->getDataWidth(); ++x) out.push_back(img->getPixel(x, y));
    img->unlock();
    return out;
  }
  // Alpha gets the same value as the colours, so one expected number checks all four channels.
  static Color grey(int v) { return Color(v, v, v, v); }
  imagetest::ScopedResourceServices scope;
};

TEST_F(FilterTest, BoxKernels) {
  BoxBlur box(7, 1.0f);
  ASSERT_EQ(box.getRowSize(), 7);
  ASSERT_EQ(box.getColSize(), 7);
  // EXPECT_EQ on floats allows no tolerance: the taps must be exactly the float nearest to 1 / 7.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(box.getRowData()[i], 0.14285715f);
    EXPECT_EQ(box.getColData()[i], 0.14285715f);
  }
  EXPECT_TRUE(box.isRowUniform());
  EXPECT_TRUE(box.isColUniform());

  BoxBlur weighted(5, 0.5f);
  // Taps 0.5, 0.5, 1, 0.5, 0.5 times 1 / 3.
  const float third = 1.0f / 3;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(weighted.getRowData()[i], i == 2 ? third : 0.5f * third) << i;
  EXPECT_FALSE(weighted.isRowUniform());
  EXPECT_FALSE(weighted.isColUniform());
}

TEST_F(FilterTest, Errors) {
  // NaN compares false with both bounds, so a check written as "below 0 or above 1" would let it
  // through.
  for (float c : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
    try {
      BoxBlur box(5, c);
      ADD_FAILURE() << c;
    } catch (const Qel::FatalErrorException& e) {
      EXPECT_STREQ(e.getMessage(), "BoxBlur: fCoefficient must be in [0..1]");
    }
  }
  // -3 is odd, yet fails as well: in C++ -3 % 2 is -1, not 1. The even sizes 4 and 0 give 0.
  for (int size : {4, 0, -3}) {
    try {
      BoxBlur box(size, 1.0f);
      ADD_FAILURE() << size;
    } catch (const Qel::AssertFailException& e) {
      EXPECT_STREQ(e.getMessage(), "Assertion failed : (nRowSize % 2) == 1");
    }
  }

  // A failed setKernel leaves the filter without kernels.
  BoxBlur box(3, 1.0f);
  const float taps[] = {1, 1, 1, 1};
  try {
    // The row half is valid and just the column size is wrong, so this shows that neither the new
    // row kernel nor the old one survives the failure.
    box.setKernel(3, taps, 1.0f, 4, taps, 1.0f);
    ADD_FAILURE();
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : (nColSize % 2) == 1");
  }
  EXPECT_EQ(box.getRowData(), nullptr);
  EXPECT_EQ(box.getColData(), nullptr);
  SmartPtr<Image> img = image(2, 2, imagetest::solid(kWhite));
  try {
    box.apply(img);
    ADD_FAILURE();
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : m_pRowData");
  }
}

TEST_F(FilterTest, HardEdge) {
  // Opaque white left of column 8, transparent black from it on.
  SmartPtr<Image> img = image(16, 3, [](int x, int) { return x < 8 ? kWhite : kClear; });
  SmartPtr<Filter> blur(new BoxBlur(7, 1.0f));
  blur->apply(img);
  // Each value is 255 times the white taps in the window over 7, cut to a whole number. At x = 5
  // the window 2..8 holds six white pixels: 1530 / 7 = 218.57, so 218. At x = 10 just column 7 is
  // white, which gives 36. The column pass changes nothing, as the three rows are equal.
  const int row[16] = {255, 255, 255, 255, 255, 218, 182, 145, 109, 72, 36, 0, 0, 0, 0, 0};
  std::vector<Color> out = pixels(img);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(out[y * 16 + x], grey(row[x])) << x << ", " << y;
}

TEST_F(FilterTest, SinglePixelSpreads) {
  SmartPtr<Image> img = image(5, 5, [](int x, int y) { return x == 2 && y == 2 ? kWhite : kClear; });
  BoxBlur(3, 1.0f).apply(img);
  std::vector<Color> out = pixels(img);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      bool inBlock = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      // 255 / 3 -> 85 in the row pass, 85 / 3 -> 28 in the column pass.
      EXPECT_EQ(out[y * 5 + x], grey(inBlock ? 28 : 0)) << x << ", " << y;
    }
}

TEST_F(FilterTest, UnchangedPictures) {
  const Color colour(17, 200, 255, 99);
  for (bool alpha : {true, false}) {
    for (int size : {3, 5, 7, 9}) {
      SCOPED_TRACE(size);
      SmartPtr<Image> img = image(12, 10, imagetest::solid(colour), alpha);
      // The reference is read back from the image and not taken from the colour, because a picture
      // without alpha need not keep the 99.
      std::vector<Color> before = pixels(img);
      // Results are cut, not rounded, so a product even slightly below the true value would darken
      // a flat picture by one.
      BoxBlur(size, 1.0f).apply(img);
      EXPECT_EQ(pixels(img), before);
    }
  }
  // One tap, or weight only on the middle tap.
  auto pattern = [](int x, int y) { return Color(x * 20, y * 30, (x * y) % 256, 255 - x - y); };
  // A single tap is scaled to 1 whatever its coefficient, and coefficient 0 leaves the outer taps
  // of five at 0. Both must give back every pixel exactly.
  for (const SmartPtr<Filter>& f :
       {SmartPtr<Filter>(new BoxBlur(1, 0.3f)), SmartPtr<Filter>(new BoxBlur(5, 0.0f))}) {
    SmartPtr<Image> img = image(9, 7, pattern);
    std::vector<Color> before = pixels(img);
    f->apply(img);
    EXPECT_EQ(pixels(img), before);
  }
}

TEST_F(FilterTest, GeneralKernel) {
  // Taps 0.25, 0.5, 0.25 along a line 0, 100, 200 (the column pass of a
  // one-row picture repeats the pixel and gives it back).
  SmartPtr<Image> img = image(3, 1, [](int x, int) { return grey(x * 100); });
  BoxBlur(3, 0.5f).apply(img);
  EXPECT_EQ(pixels(img), (std::vector<Color>{grey(25), grey(100), grey(175)}));

  // Sums are limited to 0..255.
  SeparableFilter sharpen;
  // With the ends repeated the sums are 0 + 0 - 100 = -100, 0 + 300 - 200 = 100 and -100 + 600 -
  // 200 = 300, so the first and last hit the limits.
  const float row[] = {-1, 3, -1};
  const float col[] = {1};
  sharpen.setKernel(3, row, 1.0f, 1, col, 1.0f);
  img = image(3, 1, [](int x, int) { return grey(x * 100); });
  sharpen.apply(img);
  EXPECT_EQ(pixels(img), (std::vector<Color>{grey(0), grey(100), grey(255)}));
}

TEST_F(FilterTest, ImagesSmallerThanKernel) {
  // 0 and 210 with the ends repeated: windows 0 0 0 210 210 and 0 0 210 210 210.
  SmartPtr<Image> wide = image(2, 1, [](int x, int) { return grey(x * 210); });
  BoxBlur(5, 1.0f).apply(wide);
  EXPECT_EQ(pixels(wide), (std::vector<Color>{grey(84), grey(126)}));

  SmartPtr<Image> tall = image(1, 2, [](int, int y) { return grey(y * 210); });
  BoxBlur(5, 1.0f).apply(tall);
  EXPECT_EQ(pixels(tall), (std::vector<Color>{grey(84), grey(126)}));

  // The general path too: 0.25 x 0 + 0.5 x 0 + 0.25 x 210 and the mirror.
  SmartPtr<Image> pair = image(2, 1, [](int x, int) { return grey(x * 210); });
  BoxBlur(3, 0.5f).apply(pair);
  // The exact sums are 52.5 and 157.5; both lose their fraction.
  EXPECT_EQ(pixels(pair), (std::vector<Color>{grey(52), grey(157)}));

  SmartPtr<Image> dot = image(1, 1, imagetest::solid(Color(1, 2, 3, 4)));
  // All nine taps of both passes fall on the one pixel, so it must come back as it was.
  BoxBlur(9, 1.0f).apply(dot);
  EXPECT_EQ(pixels(dot), (std::vector<Color>{Color(1, 2, 3, 4)}));
}

// The blur by its definition: each output of a line made from its whole
// window, the ends repeated (a uniform kernel's window summed, then scaled
// once); rows first into a picture that keeps alpha only when the image
// has it, then columns.
int channelOf(const Color& c, int i) {
  const uint8_t v[4] = {c.r, c.g, c.b, c.a};
  return v[i];
}

// v maps a position along the line to a channel value, so the same code serves rows and columns;
// the caller's lambda knows the stride. n is the line's length and must be at least 1.
template <class Value>
int filteredValue(const SeparableFilter& f, bool rows, int n, int x, Value v) {
  const float* k = rows ? f.getRowData() : f.getColData();
  const int s = rows ? f.getRowSize() : f.getColSize();
  const bool uniform = rows ? f.isRowUniform() : f.isColUniform();
  const int r = s / 2;
  float acc = 0.0f;
  float sum = 0.0f;
  for (int j = 0; j < s; ++j) {
    // Positions outside the line fall on its nearest end: with five taps at x = 0, positions -2
    // and -1 both read pixel 0.
    int i = std::min(std::max(x - r + j, 0), n - 1);
    if (uniform)
      sum += static_cast<float>(v(i));
    else
      acc += k[j] * static_cast<float>(v(i));
  }
  // Sums of whole channel values are exact in a float, so this rounds once. Scaling each tap would
  // round several times and could change the result after the cut.
  if (uniform) acc = k[0] * sum;
  // Written as a negation so that NaN gives 0 as well as negative sums do.
  if (!(acc >= 0.0f)) return 0;
  return acc > 255.0f ? 255 : static_cast<int>(acc);
}

std::vector<Color> blurByDefinition(const std::vector<Color>& px, int w, int h, const SeparableFilter& f,
                                    bool alpha) {
  // The passes need separate buffers: writing into the source would feed blurred pixels into later
  // windows. mid holds whole numbers, so the first pass's cut is part of the result.
  std::vector<Color> mid(px.size()), out(px.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int c[4];
      for (int i = 0; i < 4; ++i)
        c[i] = filteredValue(f, true, w, x, [&](int j) { return channelOf(px[y * w + j], i); });
      mid[y * w + x] = Color(c[0], c[1], c[2], alpha ? c[3] : 255);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int c[4];
      for (int i = 0; i < 4; ++i)
        c[i] = filteredValue(f, false, h, y, [&](int j) { return channelOf(mid[j * w + x], i); });
      out[y * w + x] = Color(c[0], c[1], c[2], c[3]);
    }
  return out;
}

// Advances the caller's state, with unsigned wrap-around, so equal seeds give equal pictures.
Color noise(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return Color(state >> 24, state >> 16, state >> 8, state >> 4);
}

// Channel masks as SDL takes them; an alpha mask of 0 means the layout has no alpha.
struct Format {
  const char* name;
  int bits;
  uint32_t r, g, b, a;
};

// Pixel layouts read and written in place, and two that go through
// getPixel and setPixel.
const Format kFormats[] = {
    {"RGBA 32", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {"BGRA 32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {"ARGB 32", 32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
    {"XRGB 32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"RGB 24", 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {"BGR 24", 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"RGB 565", 16, 0xF800, 0x07E0, 0x001F, 0},
    {"RGBA 4444", 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
};

SmartPtr<Image> imageOfFormat(const Format& f, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.bits, f.r, f.g, f.b, f.a);
  return SmartPtr<Image>(new SDLImage(s));
}

}  // namespace

TEST_F(FilterTest, SameAsTheDefinitionInEveryPixelLayout) {
  const int w = 37, h = 23;
  SeparableFilter sharpen;
  const float row[] = {-0.5f, 2.0f, -0.5f};
  const float col[] = {0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
  sharpen.setKernel(3, row, 1.0f, 5, col, 1.0f);
  BoxBlur box3(3, 1.0f), box7(7, 1.0f), box9(9, 1.0f), weighted(5, 0.5f);
  // Covers uniform and weighted kernels, negative taps and different row and column sizes.
  const SeparableFilter* filters[] = {&box3, &box7, &box9, &weighted, &sharpen};
  for (const Format& format : kFormats) {
    for (const SeparableFilter* filter : filters) {
      SCOPED_TRACE(testing::Message() << format.name << ", " << filter->getRowSize() << " x "
                                      << filter->getColSize() << " taps");
      SmartPtr<Image> img = imageOfFormat(format, w, h);
      // Restarting the noise gives every filter the same input picture.
      uint32_t state = 99;
      img->lock();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->setPixel(x, y, noise(state));
      img->unlock();
      // The expected picture, stored the way the image stores it.
      SmartPtr<Image> want = imageOfFormat(format, w, h);
      // Starts from the stored pixels, as 16-bit layouts keep fewer bits than the noise has, and
      // must run before apply overwrites them.
      std::vector<Color> expected = blurByDefinition(pixels(img), w, h, *filter, img->hasAlpha());
      want->lock();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) want->setPixel(x, y, expected[y * w + x]);
      want->unlock();

      const_cast<SeparableFilter*>(filter)->apply(img);
      SDL_Surface* got = dynamic_cast<SDLImage*>(img.get())->getSurface()->getSDLSurface();
      SDL_Surface* ref = dynamic_cast<SDLImage*>(want.get())->getSurface()->getSDLSurface();
      // Rows are compared one by one over their pixel bytes, since pitch may exceed them: 37
      // pixels of 24 bits take 111 bytes. Padding must not count.
      int bytes = w * got->format->BytesPerPixel;
      for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(got->pixels) + y * got->pitch,
                              static_cast<uint8_t*>(ref->pixels) + y * ref->pitch, bytes),
                  0)
            << "row " << y;
    }
  }
}

TEST_F(FilterTest, SubImageBlursOnlyItsOwnPixels) {
  const int w = 30, h = 20;
  uint32_t state = 7;
  SmartPtr<Image> parent = image(w, h, [&](int, int) { return noise(state); });
  std::vector<Color> before = pixels(parent);
  // Stored pixels (6, 5) .. (22, 16) of the parent's surface.
  SmartPtr<Image> sub = parent->copyRegion(6, 5, 17, 12, false);
  ASSERT_EQ(sub->getDataWidth(), 17);
  // The reference sees the region alone, so its borders repeat the region's own edge pixels. A
  // blur that read the parent's neighbouring pixels would differ there.
  std::vector<Color> expected = blurByDefinition(pixels(sub), 17, 12, BoxBlur(5, 1.0f), true);
  BoxBlur(5, 1.0f).apply(sub);
  std::vector<Color> after = pixels(parent);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The region ends before 6 + 17 = 23 and 5 + 12 = 17. The result is read from the parent, so
      // the sub-image has to write into the parent's pixels, and those outside must stay as they
      // were.
      bool inside = x >= 6 && x < 23 && y >= 5 && y < 17;
      EXPECT_EQ(after[y * w + x], inside ? expected[(y - 5) * 17 + (x - 6)] : before[y * w + x]) << x << ", " << y;
    }
}
