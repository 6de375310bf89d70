/*
 * Builds a click mask in four steps: mark the drawn pixels, grow them by the margin, flood the
 * clear area inward from the edge, and store a bit for whatever the flood did not reach. The
 * working buffers hold one byte per pixel and live only during construction; contains reads just
 * the packed bits. The area is the stored block widened by the margin on each side, so growth is
 * not cut off at the block's edge.
 */
#include "graphics/hitmask.h"

#include <algorithm>

#include "graphics/image.h"
#include "qel2/error.h"

namespace {

// out[i] = 1 where some in[j] within the window of g before and after i
// along the line (start, step, count) is set.
void growLine(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int start, int step, int count, int g) {
  int inWindow = 0;
  // The window of i is [i - g, i + g]; it starts with [0, g - 1] counted.
  for (int j = 0; j < g && j < count; ++j) inWindow += in[static_cast<size_t>(start + j * step)];
  for (int i = 0; i < count; ++i) {
    const int enter = i + g;
    const int leave = i - g - 1;
    if (enter < count) inWindow += in[static_cast<size_t>(start + enter * step)];
    if (leave >= 0) inWindow -= in[static_cast<size_t>(start + leave * step)];
    out[static_cast<size_t>(start + i * step)] = inWindow > 0;
  }
}

}  // namespace

HitMask::HitMask(Image* image, int alphaThreshold, int margin) {
  QTRACE();
  m_margin = std::max(0, margin);
  m_threshold = alphaThreshold;
  const int dw = image->getDataWidth();
  const int dh = image->getDataHeight();
  // Width and height stay 0 here, so contains answers false everywhere.
  if (dw <= 0 || dh <= 0) return;
  int dx = 0, dy = 0;
  image->getDataOffsetXY(dx, dy);
  const int g = m_margin;
  m_x = dx - g;
  m_y = dy - g;
  m_w = dw + 2 * g;
  m_h = dh + 2 * g;
  const size_t n = static_cast<size_t>(m_w) * static_cast<size_t>(m_h);
  std::vector<uint8_t> drawn(n, 0);
  auto at = [&](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x); };

  if (!image->hasAlpha()) {
    for (int y = 0; y < dh; ++y) std::fill_n(drawn.begin() + static_cast<std::ptrdiff_t>(at(g, y + g)), dw, 1);
  } else {
    image->lockForRead();
    Image::PixelBytes bytes;
    if (image->getPixelBytes(bytes) && bytes.offset[3] >= 0) {
      for (int y = 0; y < dh; ++y) {
        // Points at the alpha byte of the row's first pixel; stepping by whole pixels then reads
        // alpha alone.
        const uint8_t* row = bytes.pixels + static_cast<std::ptrdiff_t>(y) * bytes.pitch + bytes.offset[3];
        for (int x = 0; x < dw; ++x) drawn[at(x + g, y + g)] = row[x * bytes.bytesPerPixel] > alphaThreshold;
      }
    } else {
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) drawn[at(x + g, y + g)] = !image->isPixelTransparent(x, y, alphaThreshold);
    }
    image->unlock();
  }

  // Grown by the margin: along the rows, then along the columns (a square).
  std::vector<uint8_t> rows(n, 0), grown(n, 0);
  for (int y = 0; y < m_h; ++y) growLine(drawn, rows, static_cast<int>(at(0, y)), 1, m_w, g);
  for (int x = 0; x < m_w; ++x) growLine(rows, grown, x, m_w, m_h, g);

  // What no path of clear pixels joins to the edge is enclosed: it counts.
  std::vector<uint8_t> outside(n, 0);
  std::vector<int> todo;
  auto seed = [&](int x, int y) {
    const size_t i = at(x, y);
    if (grown[i] || outside[i]) return;
    // Marked before it is pushed, so a pixel enters the list at most once and the flood ends.
    outside[i] = 1;
    todo.push_back(static_cast<int>(i));
  };
  for (int x = 0; x < m_w; ++x) {
    seed(x, 0);
    seed(x, m_h - 1);
  }
  for (int y = 0; y < m_h; ++y) {
    seed(0, y);
    seed(m_w - 1, y);
  }
  // The flood moves only in four directions, so counting pixels that touch just at their corners
  // still close a ring.
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % m_w, y = i / m_w;
    if (x > 0) seed(x - 1, y);
    if (x + 1 < m_w) seed(x + 1, y);
    if (y > 0) seed(x, y - 1);
    if (y + 1 < m_h) seed(x, y + 1);
  }

  m_bits.assign((n + 63) / 64, 0);
  // Bit i lies in word i / 64: pixel 70 is bit 6 of word 1.
  for (size_t i = 0; i < n; ++i)
    if (!outside[i]) m_bits[i >> 6] |= uint64_t(1) << (i & 63);
}

HitMask::~HitMask() {}

bool HitMask::contains(int x, int y) const {
  // Subtracting in 64 bits keeps extreme coordinates from overflowing before the range check.
  const long long lx = static_cast<long long>(x) - m_x;
  const long long ly = static_cast<long long>(y) - m_y;
  if (lx < 0 || ly < 0 || lx >= m_w || ly >= m_h) return false;
  return bit(static_cast<size_t>(ly * m_w + lx));
}
