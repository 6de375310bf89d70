// The blocks of a surface's texels that are all opaque or all transparent.
#include <gtest/gtest.h>

#include "platform/alphablocks.h"
#include "videotesthost.h"

namespace {

// 40 x 20: columns 0-15 opaque, 16-31 transparent, 32-39 half opaque, except
// one transparent texel at (5, 18).
SDL_Surface* striped() {
  return makeRGBASurface(40, 20, [](int x, int y) {
    if (x == 5 && y == 18) return rgba(0, 0, 0, 0);
    return rgba(9, 9, 9, x < 16 ? 255 : x < 32 ? 0 : 128);
  });
}

TEST(AlphaBlocksTest, TellsOpaqueAndClearRectanglesByTheirBlocks) {
  SDL_Surface* pixels = striped();
  const auto blocks = AlphaBlocks::measure(pixels, true);
  SDL_FreeSurface(pixels);
  ASSERT_TRUE(blocks);
  const struct {
    Rect r;
    bool opaque;
    bool clear;
  } cases[] = {
      {Rect(0, 0, 16, 16), true, false},
      {Rect(3, 2, 9, 11), true, false},
      // Into the transparent block, and into the row with the hole.
      {Rect(0, 0, 17, 16), false, false},
      {Rect(0, 10, 16, 17), false, false},
      {Rect(16, 0, 32, 16), false, true},
      {Rect(20, 4, 30, 20), false, true},
      // Half opaque texels show and do not hide.
      {Rect(32, 0, 40, 20), false, false},
      // Beyond the surface nothing shows, and nothing there is opaque.
      {Rect(-8, 0, 8, 8), false, false},
      {Rect(40, 0, 60, 20), false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blocks->opaque(c.r), c.opaque) << c.r.left << "," << c.r.top << " - " << c.r.right << "," << c.r.bottom;
    EXPECT_EQ(blocks->clear(c.r), c.clear) << c.r.left << "," << c.r.top << " - " << c.r.right << "," << c.r.bottom;
  }
}

TEST(AlphaBlocksTest, PixelsWithoutAlphaAreOpaqueAndKeyedOnesUnknown) {
  SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, 30, 30, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
  const auto opaque = AlphaBlocks::measure(rgb, false);
  ASSERT_TRUE(opaque);
  EXPECT_TRUE(opaque->opaque(Rect(0, 0, 30, 30)));
  EXPECT_FALSE(opaque->clear(Rect(29, 29, 30, 30)));
  SDL_SetColorKey(rgb, SDL_SRCCOLORKEY, 0);
  EXPECT_FALSE(AlphaBlocks::measure(rgb, true));
  SDL_FreeSurface(rgb);
}

}  // namespace
