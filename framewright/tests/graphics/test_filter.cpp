#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "graphics/filter.h"
#include "imagetestutil.h"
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
  static std::vector<Color> pixels(const SmartPtr<Image>& img) {
    std::vector<Color> out;
    img->lock();
    for (int y = 0; y < img->getDataHeight(); ++y)
      for (int x = 0; x < img->getDataWidth(); ++x) out.push_back(img->getPixel(x, y));
    img->unlock();
    return out;
  }
  static Color grey(int v) { return Color(v, v, v, v); }
  imagetest::ScopedResourceServices scope;
};

TEST_F(FilterTest, BoxKernels) {
  BoxBlur box(7, 1.0f);
  ASSERT_EQ(box.getRowSize(), 7);
  ASSERT_EQ(box.getColSize(), 7);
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
  for (float c : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
    try {
      BoxBlur box(5, c);
      ADD_FAILURE() << c;
    } catch (const Qel::FatalErrorException& e) {
      EXPECT_STREQ(e.getMessage(), "BoxBlur: fCoefficient must be in [0..1]");
    }
  }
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
      std::vector<Color> before = pixels(img);
      BoxBlur(size, 1.0f).apply(img);
      EXPECT_EQ(pixels(img), before);
    }
  }
  // One tap, or weight only on the middle tap.
  auto pattern = [](int x, int y) { return Color(x * 20, y * 30, (x * y) % 256, 255 - x - y); };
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
  EXPECT_EQ(pixels(pair), (std::vector<Color>{grey(52), grey(157)}));

  SmartPtr<Image> dot = image(1, 1, imagetest::solid(Color(1, 2, 3, 4)));
  BoxBlur(9, 1.0f).apply(dot);
  EXPECT_EQ(pixels(dot), (std::vector<Color>{Color(1, 2, 3, 4)}));
}

}  // namespace
