/*
 * Checks sprites that belong to no mode: where they land on screen, how they are clipped and hit,
 * what a clone carries over and when two collide. The geometry rests on one relation: the
 * insertion point of the image's canvas is drawn at the sprite's position, and scale and rotation
 * work around it. Several tests are sequences in which an earlier scale, position or clip
 * rectangle feeds the later expectations, so their steps cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "imagetestutil.h"
#include "qel2/error.h"
#include "graphics/sprite.h"
#include "anim/spritecontroller.h"

using imagetest::makeImage;
using imagetest::solid;
using Qel::SmartPtr;

namespace {

class SpriteTest : public ::testing::Test {
 protected:
  // A 100 x 50 canvas with insertion point (50, 25).
  SmartPtr<Image> canvas100x50() {
    // Makes an image per call rather than sharing one, because setAnchorPosition() can change the
    // insertion point stored in the image.
    SmartPtr<Image> image = makeImage(100, 50, false, [](int x, int y) { return Color(x, y, 0, 255); });
    image->setInsPointXY(50, 25);
    return image;
  }

  // As a fixture member this is built before a test body starts and outlives the sprites and
  // images local to that body.
  imagetest::ScopedResourceServices scope;
};

TEST_F(SpriteTest, BoundsAndAnchorsOfAScaledSprite) {
  SmartPtr<Sprite> s(new Sprite(canvas100x50(), 200, 100, 3));
  s->setScale(2.0f);
  // The insertion point lies 50 * 2 right of and 25 * 2 below the top-left corner, so the bounds
  // start at (200 - 100, 100 - 50) and span 200 x 100.
  EXPECT_EQ(s->getBounds(), Rect(100, 50, 300, 150));
  EXPECT_EQ(s->getContentBounds(), Rect(100, 50, 300, 150));
  // Flags 0 return the position itself. 0x10 alone gives the bottom edge and falls back to the
  // left edge for x; adding 0x02 moves x to the right edge. When 0x01 and 0x02 are both set x is
  // the left edge, and 0x08 likewise wins over 0x10 for y.
  struct Case {
    int flags;
    Point expected;
  } cases[] = {{0, Point(200, 100)},          {0x02 | 0x10, Point(300, 150)}, {0x04 | 0x20, Point(200, 100)},
               {0x01 | 0x02, Point(100, 50)}, {0x08 | 0x10, Point(100, 50)},  {0x10, Point(100, 150)}};
  for (const Case& c : cases) EXPECT_EQ(s->getAnchorPosition(c.flags), c.expected) << c.flags;
  EXPECT_EQ(s->getWidth(), 100);  // unscaled canvas size
  EXPECT_EQ(s->getLayer(), 3);
}

TEST_F(SpriteTest, ContentBoundsFollowTheStoredPixels) {
  SmartPtr<Image> image = makeImage(10, 6, false, solid(Color(1, 1, 1, 255)));
  image->setCanvas(4, 2, 20, 10);
  SmartPtr<Sprite> s(new Sprite(image, 100, 100, 0));
  EXPECT_EQ(s->getBounds(), Rect(100, 100, 120, 110));
  EXPECT_EQ(s->getContentBounds(), Rect(104, 102, 114, 108));
  // With 0x40 the anchor comes from the content bounds: x is their right edge, 114 instead of the
  // canvas' 120, and y is the middle of 102 and 108.
  EXPECT_EQ(s->getAnchorPosition(0x40 | 0x02 | 0x20), Point(114, 105));
  s->setVisible(false);
  EXPECT_EQ(s->getBounds(), Rect(0, 0, 0, 0));
  EXPECT_EQ(s->getWidth(), 0);
}

TEST_F(SpriteTest, TransformRoundTrip) {
  SmartPtr<Sprite> s(new Sprite(canvas100x50(), 200, 100, 0));
  EXPECT_EQ(s->localToScreen(Point(50, 25)), Point(200, 100));
  const float angles[] = {0.0f, 30.0f, -75.0f, 90.0f, 181.0f};
  // Unequal and negative scales matter here. A uniform scale commutes with rotation, so an inverse
  // that undid the two in the wrong order would still pass.
  const Point scales[] = {Point(1, 1), Point(2, 0.5f), Point(-1.5f, 3)};
  const Point points[] = {Point(0, 0), Point(99, 49), Point(12.5f, -7)};
  for (float a : angles)
    for (const Point& sc : scales) {
      s->setRotation(a);
      s->setScale(sc);
      for (const Point& p : points) {
        Point back = s->screenToLocal(s->localToScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-3) << a;
        EXPECT_NEAR(back.y, p.y, 1e-3) << a;
      }
    }
  // A quarter turn clockwise: the canvas' right edge points down.
  s->setScale(1.0f);
  s->setRotation(90.0f);
  Point right = s->localToScreen(Point(100, 25));
  EXPECT_NEAR(right.x, 200, 1e-3);
  EXPECT_NEAR(right.y, 150, 1e-3);
  Rect b = s->getBounds();
  EXPECT_NEAR(b.left, 175, 1);
  EXPECT_NEAR(b.right, 225, 1);
  EXPECT_NEAR(b.top, 50, 1);
  EXPECT_NEAR(b.bottom, 150, 1);
}

TEST_F(SpriteTest, MirroredAndTurnedSpriteHasBounds) {
  SmartPtr<Sprite> s(new Sprite(canvas100x50(), 0, 0, 0));
  s->setScaleXY(-1.0f, 1.0f);
  s->setRotation(45.0f);
  Rect b = s->getBounds();
  // At 45 degrees the canvas spans (100 + 50) * 0.707, about 106, both ways. Mirroring swaps the
  // left and right corners, so bounds taken from two fixed corners could come out inverted.
  EXPECT_GT(b.getWidth(), 100);
  EXPECT_GT(b.getHeight(), 50);
}

TEST_F(SpriteTest, AnchorMoveKeepsThePicture) {
  SmartPtr<Image> image = canvas100x50();
  SmartPtr<Sprite> s(new Sprite(image, 200, 100, 0));
  s->setScale(2.0f);
  Rect before = s->getBounds();
  // With true the picture stays put and the insertion point makes up for the move: the position
  // shifts by (-80, -40), which at scale 2 is (-40, -20) on the canvas, so (50, 25) becomes (10,
  // 5).
  s->setAnchorPosition(Point(120, 60), true);
  EXPECT_EQ(s->getPosition(), Point(120, 60));
  EXPECT_EQ(image->getInsPoint(), Point(10, 5));
  EXPECT_EQ(s->getBounds(), before);
  s->setAnchorPosition(Point(0, 0), false);
  EXPECT_EQ(image->getInsPoint(), Point(10, 5));
  // With false the picture moves along instead: left is 0 - 10 * 2 and top is 0 - 5 * 2.
  EXPECT_EQ(s->getBounds(), Rect(-20, -10, 180, 90));
}

TEST_F(SpriteTest, ClippingThroughASubImage) {
  // Each pixel carries its own coordinates as red and green, so a single colour tells which part
  // of the image is shown.
  SmartPtr<Image> image = makeImage(100, 50, false, [](int x, int y) { return Color(x, y, 0, 255); });
  SmartPtr<Sprite> s(new Sprite(image, 0, 0, 0));

  s->setClipRect(Rect(-10, -10, 200, 200));
  EXPECT_EQ(s->getDisplayImage().get(), image.get());

  s->setClipRect(Rect(300, 300, 400, 400));
  EXPECT_FALSE(notNULL(s->getDisplayImage()));
  EXPECT_EQ(s->getBounds(), Rect(0, 0, 0, 0));
  for (int mode = 0; mode < 3; ++mode) {
    s->setHitTestMode(mode);
    EXPECT_FALSE(s->hitTest(Point(5, 5)));
  }
  s->setHitTestMode(0);

  s->setClipRect(Rect(10, 10, 40, 30));
  SmartPtr<Image> shown = s->getDisplayImage();
  ASSERT_TRUE(notNULL(shown));
  EXPECT_NE(shown.get(), image.get());
  EXPECT_TRUE(shown->isShared());
  EXPECT_EQ(shown->getCanvasPixel(0, 0), Color(10, 10, 0, 255));
  EXPECT_EQ(s->getContentBounds().getTopLeft(), Point(10, 10));
  EXPECT_TRUE(s->hitTest(Point(20, 20)));
  EXPECT_FALSE(s->hitTest(Point(5, 5)));

  // Moving re-clips: the visible part changes.
  s->setPosition(Point(-20, 0));
  // The clip rectangle stays fixed on the screen. Its left edge at 10 now meets canvas column 10 -
  // (-20) = 30, while the row is still 10.
  EXPECT_EQ(s->getDisplayImage()->getCanvasPixel(0, 0), Color(30, 10, 0, 255));

  s->clearClipRect();
  EXPECT_EQ(s->getDisplayImage().get(), image.get());
  EXPECT_EQ(s->getClipRect(), Rect(0, 0, 0, 0));
}

TEST_F(SpriteTest, HitTestModes) {
  // 10 x 10 stored pixels at (5, 5) of a 20 x 20 canvas; one pixel clear.
  SmartPtr<Image> alpha = makeImage(10, 10, true, [](int x, int y) {
    // Stored pixel (2, 2) is clear and (3, 3) has alpha 40. With the block at (5, 5), the screen
    // points (7.5, 7.5) and (8, 8) fall on them.
    return Color(0, 0, 0, x == 2 && y == 2 ? 0 : (x == 3 && y == 3 ? 40 : 255));
  });
  alpha->setCanvas(5, 5, 20, 20);
  SmartPtr<Image> opaque = makeImage(10, 10, false, solid(Color(0, 0, 0, 255)));
  opaque->setCanvas(5, 5, 20, 20);

  // Mode 0 needs a stored pixel that is not clear, mode 1 accepts the whole stored block and mode
  // 2 the whole canvas. Right and bottom edges are outside: the block ends at 5 + 10 = 15, so x =
  // 14.9 hits and 15 misses.
  struct Case {
    bool alphaImage;
    int mode;
    Point p;
    bool hit;
  } cases[] = {
      {true, 0, Point(6, 6), true},       {true, 0, Point(7.5f, 7.5f), false}, {true, 0, Point(8, 8), true},
      {true, 0, Point(2, 2), false},      {true, 1, Point(7, 7), true},        {true, 1, Point(2, 2), false},
      {true, 1, Point(14.9f, 5), true},   {true, 1, Point(15, 5), false},      {true, 2, Point(0, 0), true},
      {true, 2, Point(19.5f, 19), true},  {true, 2, Point(20, 10), false},     {true, 2, Point(-0.5f, 3), false},
      {false, 0, Point(7, 7), true},      {false, 0, Point(4, 7), false},      {false, 1, Point(14, 14), true},
      {false, 2, Point(1, 1), true},
  };
  for (const Case& c : cases) {
    SmartPtr<Sprite> s(new Sprite(c.alphaImage ? alpha : opaque, 0, 0, 0));
    s->setHitTestMode(c.mode);
    EXPECT_EQ(s->hitTest(c.p), c.hit) << c.alphaImage << " mode " << c.mode << " at " << c.p.x << "," << c.p.y;
  }
  SmartPtr<Sprite> s(new Sprite(alpha, 0, 0, 0));
  // The alpha must exceed the limit: the pixel with alpha 40 misses at 40 and hits at 39.
  EXPECT_FALSE(s->hitTestPixels(Point(8, 8), 40));
  EXPECT_TRUE(s->hitTestPixels(Point(8, 8), 39));
  s->setVisible(false);
  EXPECT_TRUE(s->hitTest(Point(6, 6)));  // visibility is not looked at
}

TEST_F(SpriteTest, ImageSetsVisibility) {
  SmartPtr<Sprite> none(new Sprite(5, 6, 7));
  EXPECT_TRUE(none->isVisible());
  EXPECT_EQ(none->getSize(), Point(0, 0));
  // An explicit null image hides the sprite, unlike the constructor without an image above.
  // Setting a real image later shows it without a call to setVisible().
  SmartPtr<Sprite> null(new Sprite(SmartPtr<Image>(), 0, 0, 0));
  EXPECT_FALSE(null->isVisible());
  null->setImage(canvas100x50());
  EXPECT_TRUE(null->isVisible());
  EXPECT_EQ(null->getSize(), Point(100, 50));
}

TEST_F(SpriteTest, PropertiesAndClone) {
  SmartPtr<Sprite> s(new Sprite(canvas100x50(), 10, 20, 4));
  int value = 0;
  s->setProperty("key", &value);
  EXPECT_TRUE(s->hasProperty("key"));
  EXPECT_EQ(s->getProperty("key"), &value);
  try {
    s->getProperty("nope");
    FAIL();
  } catch (Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Hash key not found : \"nope\"");
  }
  s->addController(new SCDelay(5.0f));
  s->setRotation(12.0f);
  s->setTint(Color(1, 2, 3, 4));
  s->setAlpha(0.5f);
  s->setBlendingMode(1);
  s->setHitTestMode(2);
  s->setClipRect(Rect(0, 0, 30, 30));
  s->getPointList().add(Point(1, 2));
  // Set after the point was added, so a stamp of 77 on the clone has to come from the cloning.
  scope.services.frame = 77;

  SmartPtr<Sprite> c = s->clone();
  EXPECT_EQ(c->getImage().get(), s->getImage().get());
  EXPECT_EQ(c->getPosition(), Point(10, 20));
  EXPECT_EQ(c->getLayer(), 4);
  EXPECT_EQ(c->getControllerCount(), 0);
  EXPECT_FALSE(c->hasProperty("key"));
  EXPECT_EQ(c->getRotation(), 12.0f);
  EXPECT_EQ(c->getTint(), Color(1, 2, 3, 4));
  EXPECT_EQ(c->getAlpha(), 0.5f);
  EXPECT_EQ(c->getBlendingMode(), 1);
  EXPECT_EQ(c->getHitTestMode(), 2);
  EXPECT_EQ(c->getClipRect(), Rect(0, 0, 30, 30));
  EXPECT_EQ(c->getPointList().size(), 1);
  EXPECT_EQ(c->getPointListStamp(), 77);
  EXPECT_EQ(c->getOwnerMode(), nullptr);
}

TEST_F(SpriteTest, CollisionUsesTheImagesHitShapes) {
  SmartPtr<Image> block = makeImage(8, 8, true, solid(Color(0, 0, 0, 255)));
  SmartPtr<Sprite> a(new Sprite(block, 0, 0, 0));
  SmartPtr<Sprite> b(new Sprite(block, 6, 6, 0));
  SmartPtr<Sprite> c(new Sprite(block, 30, 0, 0));
  EXPECT_TRUE(a->collidesWith(b, 0, 2));
  EXPECT_FALSE(a->collidesWith(c, 0, 2));
}

}  // namespace
