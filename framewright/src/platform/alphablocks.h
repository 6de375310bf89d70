// Which blocks of a surface's texels are all fully opaque and which all
// fully transparent, so that a renderer can leave out what cannot show.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/rect.h"

class AlphaBlocks {
 public:
  static constexpr int kBlock = 16;

  // Measures the pixels; null when their alpha cannot be read simply (a
  // palette, a colour key, fewer than 32 bits with an alpha channel).
  // Without alpha every texel is opaque.
  static std::shared_ptr<const AlphaBlocks> measure(SDL_Surface* pixels, bool alpha);

  // Whether every texel of the rectangle (surface texels) lies in the
  // surface and is fully opaque.
  bool opaque(const Rect& r) const;
  // Whether no texel of the rectangle that lies in the surface shows.
  bool clear(const Rect& r) const;

 private:
  // Blocks not all opaque and blocks with a texel that shows, in the
  // blocks that overlap the rectangle (clipped to the surface).
  void count(const Rect& r, int& notOpaque, int& showing, int& blocks) const;

  int m_iWidth = 0;
  int m_iHeight = 0;
  int m_iCols = 0;
  int m_iRows = 0;
  // Sums from the top-left corner, (cols + 1) x (rows + 1) entries.
  std::vector<int32_t> m_notOpaque;
  std::vector<int32_t> m_showing;
};
