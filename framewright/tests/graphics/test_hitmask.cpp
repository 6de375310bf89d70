/*
 * Checks hit masks: which canvas points count as a hit, given an alpha threshold and a reach in
 * pixels around the ink. The masks are asked of an Image through getHitMask, which also caches
 * them, so the tests cover both the shape of the mask and when it is rebuilt. Coordinates are
 * those of the canvas, not of the stored pixel block.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/hitmask.h"
#include "imagetestutil.h"

using Qel::SmartPtr;

namespace {

const Color kMaskInk(200, 150, 40, 255);
const Color kMaskClear(0, 0, 0, 0);

class HitMaskTest : public ::testing::Test {
 protected:
  // A fixture member outlives the locals of the test body, so images and masks are released while
  // the services still exist.
  imagetest::ScopedResourceServices scope;
};

// A 60 x 60 picture: a ring of radius 20 (3 pixels thick) about (30, 30)
// and, apart from it, a C open to the right (its gap 12 pixels wide).
SmartPtr<Image> ringAndGap() {
  return imagetest::makeImage(100, 60, true, [](int x, int y) {
    const double r = std::hypot(x - 30.0, y - 30.0);
    // Distances from 18.5 to 21.5 give the band of 3 pixels about radius 20.
    if (r >= 18.5 && r <= 21.5) return kMaskInk;
    const double c = std::hypot(x - 80.0, y - 30.0);
    if (c >= 12.5 && c <= 15.5 && !(x > 80 && std::abs(y - 30) < 6)) return kMaskInk;
    return kMaskClear;
  });
}

struct Probe {
  int x, y;
  bool hit;
  const char* what;
};

TEST_F(HitMaskTest, RingsCountInsideAndNearTheirInkButNotInOpenClearParts) {
  SmartPtr<Image> image = ringAndGap();
  // With a threshold of 0 and a reach of 4, the topmost rim pixel is at y = 9, so y = 6 is hit
  // from 3 pixels away and y = 3, 6 away, is not.
  SmartPtr<HitMask> mask = image->getHitMask(0, 4);
  const Probe probes[] = {
      {30, 30, true, "the ring's centre"},
      {20, 22, true, "inside the ring"},
      {30, 10, true, "on the rim"},
      {30, 6, true, "3 pixels off the rim"},
      {30, 3, false, "6 pixels off the rim"},
      {3, 3, false, "the picture's clear corner"},
      {80, 30, false, "the middle of the open C"},
      {66, 30, true, "the C's ink"},
      {-2, 30, false, "left of the picture"},
  };
  for (const Probe& p : probes) EXPECT_EQ(mask->contains(p.x, p.y), p.hit) << p.what;
}

TEST_F(HitMaskTest, ThresholdPicturesWithoutAlphaAndTheCache) {
  SmartPtr<Image> faint = imagetest::makeImage(20, 20, true, [](int x, int) {
    return x < 10 ? Color(0, 0, 0, 100) : Color(0, 0, 0, 200);
  });
  EXPECT_TRUE(faint->getHitMask(0, 0)->contains(5, 5));
  EXPECT_FALSE(faint->getHitMask(128, 0)->contains(5, 5));
  EXPECT_TRUE(faint->getHitMask(128, 0)->contains(15, 5));
  // Asked again with the same values, the same mask.
  EXPECT_EQ(faint->getHitMask(128, 0).get(), faint->getHitMask(128, 0).get());
  // Written pixels make it anew.
  SmartPtr<HitMask> before = faint->getHitMask(128, 0);
  // An alpha of 200 scaled by 64 drops to about 50, below the threshold of 128, so the point at
  // (15, 5) must stop being a hit.
  faint->multiplyAlpha(64);
  // The old mask is still held in before, so a new one cannot land at its address and the pointers
  // can be compared.
  EXPECT_NE(faint->getHitMask(128, 0).get(), before.get());
  EXPECT_FALSE(faint->getHitMask(128, 0)->contains(15, 5));

  SmartPtr<Image> opaque = imagetest::makeImage(10, 10, false, imagetest::solid(Color(9, 9, 9, 255)));
  SmartPtr<HitMask> whole = opaque->getHitMask(0, 2);
  EXPECT_TRUE(whole->contains(0, 0));
  // Without alpha the whole picture is ink, ending at (9, 9). The reach counts along each axis:
  // (11, 11) is 2 away on both and is hit, although its straight distance is 2.8.
  EXPECT_TRUE(whole->contains(11, 11));
  EXPECT_FALSE(whole->contains(12, 12));
}

TEST_F(HitMaskTest, AStoredBlockKeepsItsPlaceOnTheCanvas) {
  SmartPtr<Image> dot = imagetest::makeImage(4, 4, true, imagetest::solid(kMaskInk));
  dot->setCanvas(50, 20, 100, 100);
  SmartPtr<HitMask> mask = dot->getHitMask(0, 1);
  // The block covers 50 to 53 by 20 to 23; a reach of 1 widens it to 49 to 54 by 19 to 24, and the
  // right and bottom edges of the Rect are exclusive.
  EXPECT_EQ(mask->getArea(), Rect(49, 19, 55, 25));
  EXPECT_TRUE(mask->contains(50, 20));
  EXPECT_TRUE(mask->contains(54, 24));
  EXPECT_FALSE(mask->contains(1, 1));
  SmartPtr<Image> empty(getResourceServices()->getImageFactory()->create(0, 0, true));
  // With no ink to grow from, even a reach of 4 hits nothing.
  EXPECT_FALSE(empty->getHitMask(0, 4)->contains(0, 0));
}

}  // namespace
