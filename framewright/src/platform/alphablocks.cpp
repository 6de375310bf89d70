/*
 * Reduces a surface's alpha channel to two summed tables over blocks of 16 x 16 texels, so that a
 * rectangle of any size is tested with four lookups per table. measure fills the tables once and
 * hands them out as const; opaque and clear both go through count, which clips the rectangle and
 * widens it to whole blocks. The answers are therefore cautious: a texel outside the rectangle but
 * in a block it touches can turn either one to false.
 */
#include "platform/alphablocks.h"

#include <algorithm>

std::shared_ptr<const AlphaBlocks> AlphaBlocks::measure(SDL_Surface* pixels, bool alpha) {
  const SDL_PixelFormat* f = pixels->format;
  if ((pixels->flags & SDL_SRCCOLORKEY) || f->palette) return nullptr;
  if (alpha && (f->BytesPerPixel != 4 || f->Amask == 0)) return nullptr;
  auto blocks = std::make_shared<AlphaBlocks>();
  AlphaBlocks& b = *blocks;
  b.m_iWidth = pixels->w;
  b.m_iHeight = pixels->h;
  // Rounds up so that a partial block at the edge counts: a width of 40 gives (40 + 15) / 16 = 3
  // columns.
  b.m_iCols = (pixels->w + kBlock - 1) / kBlock;
  b.m_iRows = (pixels->h + kBlock - 1) / kBlock;
  // The extra first row and column stay zero, so the sums below need no edge cases.
  const size_t stride = static_cast<size_t>(b.m_iCols) + 1;
  b.m_notOpaque.assign(stride * (static_cast<size_t>(b.m_iRows) + 1), 0);
  b.m_showing.assign(b.m_notOpaque.size(), 0);
  // Per block first, summed below: bit 0 a texel not opaque, bit 1 one
  // that shows.
  std::vector<uint8_t> kind(static_cast<size_t>(b.m_iCols) * b.m_iRows, alpha ? 0 : 2);
  if (alpha) {
    SDL_LockSurface(pixels);
    for (int y = 0; y < pixels->h; ++y) {
      const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) +
                                                          static_cast<size_t>(y) * pixels->pitch);
      uint8_t* blockRow = &kind[static_cast<size_t>(y / kBlock) * b.m_iCols];
      for (int x = 0; x < pixels->w; ++x) {
        const Uint32 a = row[x] & f->Amask;
        // A half-transparent texel sets both bits (3), a fully transparent one gives 1 and an
        // opaque one 2; a single texel is enough to mark its block.
        blockRow[x / kBlock] |= static_cast<uint8_t>((a != f->Amask ? 1 : 0) | (a != 0 ? 2 : 0));
      }
    }
    SDL_UnlockSurface(pixels);
  }
  for (int r = 0; r < b.m_iRows; ++r)
    for (int c = 0; c < b.m_iCols; ++c) {
      const uint8_t k = kind[static_cast<size_t>(r) * b.m_iCols + c];
      const size_t at = (static_cast<size_t>(r) + 1) * stride + c + 1;
      // Left plus above counts the upper-left area twice, so it is taken off once.
      b.m_notOpaque[at] = (k & 1) + b.m_notOpaque[at - 1] + b.m_notOpaque[at - stride] - b.m_notOpaque[at - stride - 1];
      b.m_showing[at] = (k >> 1) + b.m_showing[at - 1] + b.m_showing[at - stride] - b.m_showing[at - stride - 1];
    }
  return blocks;
}

void AlphaBlocks::count(const Rect& r, int& notOpaque, int& showing, int& blocks) const {
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int right = std::min(r.right, m_iWidth), bottom = std::min(r.bottom, m_iHeight);
  notOpaque = showing = blocks = 0;
  if (left >= right || top >= bottom) return;
  // The start rounds down and the end rounds up: left 10 and right 20 give c0 = 0 and c1 = 35 / 16
  // = 2, two columns.
  const int c0 = left / kBlock, c1 = (right + kBlock - 1) / kBlock;
  const int r0 = top / kBlock, r1 = (bottom + kBlock - 1) / kBlock;
  const size_t stride = static_cast<size_t>(m_iCols) + 1;
  auto sum = [&](const std::vector<int32_t>& s) {
    return s[r1 * stride + c1] - s[r0 * stride + c1] - s[r1 * stride + c0] + s[r0 * stride + c0];
  };
  notOpaque = sum(m_notOpaque);
  showing = sum(m_showing);
  blocks = (c1 - c0) * (r1 - r0);
}

bool AlphaBlocks::opaque(const Rect& r) const {
  if (r.isEmpty() || r.left < 0 || r.top < 0 || r.right > m_iWidth || r.bottom > m_iHeight) return false;
  int notOpaque = 0, showing = 0, blocks = 0;
  count(r, notOpaque, showing, blocks);
  return notOpaque == 0;
}

// A rectangle that is empty or wholly outside counts nothing and so is clear, whereas opaque
// refuses it.
bool AlphaBlocks::clear(const Rect& r) const {
  int notOpaque = 0, showing = 0, blocks = 0;
  count(r, notOpaque, showing, blocks);
  return showing == 0;
}
