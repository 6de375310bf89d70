// Inputs the fuzz targets (fuzz/) found faults with, kept as tests once the
// faults were fixed.
#include <gtest/gtest.h>

#include <climits>
#include <tuple>

#include "graphics/image.h"
#include "graphics/rect.h"
#include "imagetestutil.h"

namespace {

// Sub-image regions whose edges lie beyond the range of int hold no pixels;
// their canvas is the size the side file asks for.
TEST(ImageFuzzRegression, SubImageRegionsFarOffHaveNoPixels) {
  imagetest::ScopedResourceServices scope;
  imagetest::MemoryResourceServices& res = scope.services;
  res.add("sheet.png", imagetest::makePng(6, 4, 6, imagetest::solid(Color(9, 9, 9, 255))));
  res.add("right.subimage", "sheet 2147483647 0 4 3");
  res.add("top.subimage", "sheet 2 -2147483648 0 0");
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"right", 4, 3}, {"top", 0, 0}};
  for (const Case& c : cases) {
    Qel::SmartPtr<Image> image = res.getImage(c.name);
    EXPECT_EQ(image->getWidth(), c.width) << c.name;
    EXPECT_EQ(image->getHeight(), c.height) << c.name;
    EXPECT_EQ(image->getDataWidth(), 0) << c.name;
    EXPECT_EQ(image->getDataHeight(), 0) << c.name;
  }
}

// A canvas as tall as int: points anywhere on it are looked up, and it is
// blitted, without overflowing (the sanitizer build tells).
TEST(ImageFuzzRegression, CanvasPointsAndBlitsOfAHugeCanvas) {
  imagetest::ScopedResourceServices scope;
  imagetest::MemoryResourceServices& res = scope.services;
  res.add("sheet.png", imagetest::makePng(6, 4, 6, imagetest::solid(Color(9, 9, 9, 255))));
  res.add("tall.subimage", "sheet 10 10 4 2147483647");
  Qel::SmartPtr<Image> image = res.getImage("tall");
  ASSERT_EQ(image->getHeight(), INT_MAX);
  for (int y : {0, INT_MAX / 2, INT_MAX - 1, INT_MIN}) {
    EXPECT_EQ(image->getCanvasPixel(3, y), Color(0, 0, 0, 255)) << y;
    EXPECT_TRUE(image->isTransparentAtXY(3, y, 0)) << y;
    image->setCanvasPixel(3, y, Color(1, 2, 3, 4));
  }
  Qel::SmartPtr<Image> target = imagetest::makeImage(24, 24, true, imagetest::solid(Color(0, 0, 0, 0)));
  target->blit(image.get(), 3, 4);
  target->blit(image.get(), -5, INT_MIN);
  EXPECT_EQ(target->getCanvasPixel(3, 4), Color(0, 0, 0, 0));
}

// Insertion points and rectangle offsets from content numbers at the ends of
// the int range stop there instead of overflowing (a tracing puzzle's cursor
// offset, a jigsaw's start area moved by the puzzle's offset).
TEST(ImageFuzzRegression, HugeInsertionPointsAndOffsetsStopAtTheIntRange) {
  Qel::SmartPtr<Image> image = imagetest::makeImage(4, 4, true, imagetest::solid(Color(0, 0, 0, 0)));
  const struct {
    float x, y;
    int insX, insY;
  } points[] = {{2.2e10f, -2.2e10f, INT_MAX, INT_MIN}, {12.7f, -3.5f, 12, -3}};
  for (const auto& p : points) {
    image->setInsPoint(Point(p.x, p.y));
    EXPECT_EQ(image->getInsX(), p.insX) << p.x;
    EXPECT_EQ(image->getInsY(), p.insY) << p.y;
  }
  Rect r(INT_MAX - 10, INT_MIN + 10, INT_MAX, INT_MIN + 20, false);
  r.offset(100, -100);
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom), std::make_tuple(INT_MAX, INT_MIN, INT_MAX, INT_MIN));
  r.offset(-5, 5);
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
            std::make_tuple(INT_MAX - 5, INT_MIN + 5, INT_MAX - 5, INT_MIN + 5));
}

}  // namespace
