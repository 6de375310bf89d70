#include <gtest/gtest.h>

#include "imagetestutil.h"
#include "qel2/error.h"
#include "graphics/shape.h"
#include "graphics/sprite.h"

using Qel::SmartPtr;

namespace {

const Color kOpaque(255, 255, 255, 255);
const Color kClear(0, 0, 0, 0);

class ShapeTest : public ::testing::Test {
 protected:
  SmartPtr<Image> image(int w, int h, bool alpha, const imagetest::PixelFn& fn) {
    return imagetest::makeImage(w, h, alpha, fn);
  }
  // A sprite showing the image with its insertion point at the centre.
  SmartPtr<Sprite> centred(SmartPtr<Image> img, float x, float y) {
    img->setInsPointXY(img->getWidth() / 2, img->getHeight() / 2);
    return SmartPtr<Sprite>(new Sprite(img, Point(x, y), 0));
  }
  imagetest::ScopedResourceServices scope;
};

TEST_F(ShapeTest, LevelTableAndChildren) {
  const int first[] = {0, 1, 5, 21, 85, 341, 1365};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Shape::firstNodeOf(i), first[i]) << i;

  Shape shape(image(10, 10, true, imagetest::solid(kOpaque)), 4, 0.0f, 0.5f);
  EXPECT_EQ(shape.firstChild(0, 1), 1);
  EXPECT_EQ(shape.firstChild(1, 2), 5);
  EXPECT_EQ(shape.firstChild(4, 2), 17);
  EXPECT_EQ(shape.firstChild(5, 3), 21);
  // Node rectangles are cut at the stored pixels.
  EXPECT_EQ(shape.nodeRect(0, 0, 1), Rect(0, 0, 10, 10));
  EXPECT_EQ(shape.nodeRect(0, 0, 2), Rect(0, 0, 8, 8));
  EXPECT_EQ(shape.nodeRect(2, 0, 2), Rect(8, 0, 10, 8));
  EXPECT_EQ(shape.nodeRect(2, 2, 3), Rect(8, 8, 10, 10));
}

struct BuildCase {
  const char* name;
  int w, h;
  bool alpha;
  int opaqueCount;  // pixels opaque in reading order; -1: all of them
  int alphaValue;   // alpha of the opaque pixels
  int cellSize;
  float threshold, fill;
  int levels, fillLimit, alphaThreshold, rootState;
};

TEST_F(ShapeTest, BuildTable) {
  const BuildCase cases[] = {
      // Cells starting at column or row 8 hold at most 8 pixels: not more than the limit.
      {"10x10 cell 4", 10, 10, true, -1, 255, 4, 0.0f, 0.5f, 3, 8, 0, Shape::PARTIAL},
      {"16x16 cell 4", 16, 16, true, -1, 255, 4, 0.0f, 0.5f, 3, 8, 0, Shape::SOLID},
      {"cell as large as image", 8, 8, true, -1, 255, 8, 0.0f, 0.5f, 1, 32, 0, Shape::SOLID},
      {"cell larger than image", 8, 8, true, -1, 255, 16, 0.0f, 0.5f, 1, 128, 0, Shape::EMPTY},
      {"transparent", 16, 16, true, 0, 255, 4, 0.0f, 0.5f, 3, 8, 0, Shape::EMPTY},
      {"no alpha channel", 16, 16, false, 0, 255, 4, 0.0f, 0.5f, 3, 8, 0, Shape::SOLID},
      {"alpha at threshold", 8, 8, true, -1, 127, 8, 0.5f, 0.5f, 1, 32, 127, Shape::EMPTY},
      {"alpha above threshold", 8, 8, true, -1, 128, 8, 0.5f, 0.5f, 1, 32, 127, Shape::SOLID},
      {"exactly the fill limit", 8, 8, true, 32, 255, 8, 0.0f, 0.5f, 1, 32, 0, Shape::EMPTY},
      {"one over the fill limit", 8, 8, true, 33, 255, 8, 0.0f, 0.5f, 1, 32, 0, Shape::SOLID},
      {"wide strip", 100, 1, true, -1, 255, 1, 0.0f, 0.5f, 8, 0, 0, Shape::PARTIAL},
      {"fill fraction 0.25", 16, 16, true, -1, 255, 3, 0.0f, 0.25f, 4, 2, 0, Shape::PARTIAL},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    int w = c.w;
    int count = c.opaqueCount;
    int a = c.alphaValue;
    SmartPtr<Image> img = image(c.w, c.h, c.alpha, [=](int x, int y) {
      return (count < 0 || y * w + x < count) ? Color(255, 255, 255, a) : kClear;
    });
    Shape shape(img, c.cellSize, c.threshold, c.fill);
    EXPECT_EQ(shape.getLevels(), c.levels);
    EXPECT_EQ(shape.getFillLimit(), c.fillLimit);
    EXPECT_EQ(shape.getAlphaThreshold(), c.alphaThreshold);
    EXPECT_EQ(shape.getWidth(), c.w);
    EXPECT_EQ(shape.getHeight(), c.h);
    EXPECT_EQ(shape.nodeState(0), c.rootState);
    // The shape keeps no reference to the image.
    EXPECT_EQ(img->getRefCount(), 1);
  }
}

TEST_F(ShapeTest, NoStoredPixels) {
  SmartPtr<Image> opaque = image(16, 16, true, imagetest::solid(kOpaque));
  SmartPtr<Shape> full(new Shape(opaque, 4, 0.0f, 0.5f));
  for (Image* raw : {getResourceServices()->getImageFactory()->createEmpty(),
                     getResourceServices()->getImageFactory()->create(0, 0, true)}) {
    SmartPtr<Image> empty(raw);
    SmartPtr<Shape> shape(new Shape(empty, 4, 0.0f, 0.5f));
    EXPECT_EQ(shape->getLevels(), 1);
    EXPECT_EQ(shape->nodeState(0), Shape::EMPTY);
    SmartPtr<Sprite> a = centred(opaque, 100, 100);
    SmartPtr<Sprite> b(new Sprite(empty, Point(100, 100), 0));
    EXPECT_FALSE(shape->collides(b, full.get(), a));
    EXPECT_FALSE(full->collides(a, shape.get(), b));
  }
}

TEST_F(ShapeTest, TenByTenNodes) {
  Shape shape(image(10, 10, true, imagetest::solid(kOpaque)), 4, 0.0f, 0.5f);
  // Level 2: only the top-left quadrant (cells 0..1) is solid; the others
  // hold empty edge cells or lie outside the pixels.
  EXPECT_EQ(shape.nodeState(1), Shape::SOLID);
  EXPECT_EQ(shape.nodeState(2), Shape::EMPTY);
  EXPECT_EQ(shape.nodeState(3), Shape::EMPTY);
  EXPECT_EQ(shape.nodeState(4), Shape::EMPTY);
  // Leaves of the top-left quadrant.
  for (int n = 5; n < 9; ++n) EXPECT_EQ(shape.nodeState(n), Shape::SOLID) << n;
  // Top-right quadrant: cell (2, 0) holds 2 x 4 pixels.
  EXPECT_EQ(shape.nodeState(9), Shape::EMPTY);
}

TEST_F(ShapeTest, BadCellSize) {
  SmartPtr<Image> img = image(4, 4, true, imagetest::solid(kOpaque));
  EXPECT_THROW(Shape(img, 0, 0.0f, 0.5f), Qel::BadParmException);
  EXPECT_THROW(Shape(img, -4, 0.0f, 0.5f), Qel::BadParmException);
}

enum Kind { OPAQUE, RIGHT_HALF, CLEAR };

struct CollisionCase {
  const char* name;
  Kind kind;
  float x, y, rotation, scaleX, scaleY;
  bool expected;
};

// A: a 16 x 16 opaque block centred on (100, 100), so it covers x and y in
// [92, 108]. B: a 16 x 16 picture centred on its sprite position.
TEST_F(ShapeTest, CollisionTable) {
  const CollisionCase cases[] = {
      {"adjacent right", OPAQUE, 116, 100, 0, 1, 1, true},
      {"one pixel apart", OPAQUE, 117, 100, 0, 1, 1, false},
      {"adjacent below", OPAQUE, 100, 116, 0, 1, 1, true},
      {"one pixel apart below", OPAQUE, 100, 117, 0, 1, 1, false},
      {"overlapping", OPAQUE, 105, 103, 0, 1, 1, true},
      // Turned by 45 degrees the corner reaches 8 * sqrt(2) = 11.31 to the left.
      {"45 degrees reaches across the gap", OPAQUE, 117, 100, 45, 1, 1, true},
      {"45 degrees still short", OPAQUE, 120, 100, 45, 1, 1, false},
      {"scaled 2 touching", OPAQUE, 124, 100, 0, 2, 2, true},
      {"scaled 2 one pixel apart", OPAQUE, 125, 100, 0, 2, 2, false},
      {"mirrored adjacent", OPAQUE, 116, 100, 0, -1, 1, true},
      // B's left half is transparent: only its right half can collide.
      {"transparent half overlaps", RIGHT_HALF, 110, 100, 0, 1, 1, false},
      {"solid half touches", RIGHT_HALF, 108, 100, 0, 1, 1, true},
      {"solid half overlaps", RIGHT_HALF, 101, 100, 0, 1, 1, true},
      // Scaled by 2 the solid half spans [x, x + 16]: the block centres scale too.
      {"scaled solid half touches", RIGHT_HALF, 108, 100, 0, 2, 2, true},
      {"scaled solid half apart", RIGHT_HALF, 110, 100, 0, 2, 2, false},
      {"fully transparent", CLEAR, 100, 100, 0, 1, 1, false},
  };
  for (const CollisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SmartPtr<Image> imgA = image(16, 16, true, imagetest::solid(kOpaque));
    Kind kind = c.kind;
    SmartPtr<Image> imgB = image(16, 16, true, [kind](int x, int) {
      return kind == OPAQUE || (kind == RIGHT_HALF && x >= 8) ? kOpaque : kClear;
    });
    SmartPtr<Sprite> a = centred(imgA, 100, 100);
    SmartPtr<Sprite> b = centred(imgB, c.x, c.y);
    b->setRotation(c.rotation);
    b->setScaleXY(c.scaleX, c.scaleY);
    SmartPtr<Shape> shapeA(new Shape(imgA, 4, 0.0f, 0.5f));
    SmartPtr<Shape> shapeB(new Shape(imgB, 4, 0.0f, 0.5f));
    EXPECT_EQ(shapeA->collides(a, shapeB.get(), b), c.expected);
    EXPECT_EQ(shapeB->collides(b, shapeA.get(), a), c.expected);
    // The sprites are held only during the test.
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
  }
}

TEST_F(ShapeTest, OneImageOnBothSides) {
  SmartPtr<Image> img = image(16, 16, true, [](int x, int) { return x < 8 ? kOpaque : kClear; });
  SmartPtr<Shape> shape(new Shape(img, 4, 0.0f, 0.5f));
  SmartPtr<Sprite> a = centred(img, 100, 100);
  // Solid halves: [92, 100] for a, [x - 8, x] for b.
  SmartPtr<Sprite> b = centred(img, 108, 100);
  EXPECT_TRUE(shape->collides(a, shape.get(), b));
  b->setPosition(Point(109, 100));
  EXPECT_FALSE(shape->collides(a, shape.get(), b));
  EXPECT_FALSE(shape->collides(b, shape.get(), a));
}

TEST_F(ShapeTest, ThroughSpritesAndImageCache) {
  SmartPtr<Image> img = image(16, 16, true, [](int, int y) { return Color(255, 255, 255, y < 8 ? 200 : 100); });
  SmartPtr<Sprite> a = centred(img, 100, 100);
  SmartPtr<Sprite> b = centred(img, 116, 100);
  EXPECT_TRUE(a->collidesWith(b, 0, 4));
  b->setPosition(Point(117, 100));
  EXPECT_FALSE(a->collidesWith(b, 0, 4));
  // Alpha 100 is transparent at threshold 150: only the top halves remain.
  b->setPosition(Point(100, 109));
  EXPECT_TRUE(a->collidesWith(b, 99, 4));
  EXPECT_FALSE(a->collidesWith(b, 150, 4));
}

TEST_F(ShapeTest, StoredPixelsOffsetInCanvas) {
  // B's stored pixels are an 8 x 8 block at (8, 0) of a 16 x 16 canvas.
  SmartPtr<Image> imgA = image(16, 16, true, imagetest::solid(kOpaque));
  SmartPtr<Image> imgB = image(16, 16, true, [](int x, int y) { return x >= 8 && y < 8 ? kOpaque : kClear; });
  imgB->trim();
  ASSERT_EQ(imgB->getDataWidth(), 8);
  ASSERT_EQ(imgB->getDataOffset(), Point(8, 0));
  SmartPtr<Sprite> a = centred(imgA, 100, 100);
  SmartPtr<Shape> shapeA(new Shape(imgA, 4, 0.0f, 0.5f));
  SmartPtr<Shape> shapeB(new Shape(imgB, 4, 0.0f, 0.5f));
  // B's solid block spans [x, x + 8] around a sprite at x.
  SmartPtr<Sprite> touching = centred(imgB, 108, 100);
  EXPECT_TRUE(shapeA->collides(a, shapeB.get(), touching));
  SmartPtr<Sprite> apart = centred(imgB, 109, 100);
  EXPECT_FALSE(shapeA->collides(a, shapeB.get(), apart));
}

}  // namespace
