#include "graphics/filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/color.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

namespace {

// 0..255, truncated toward zero; NaN gives 0. Written as two selections so
// that loops of it vectorise.
inline uint8_t toChannel(float v) {
  v = v > 255.0f ? 255.0f : v;
  v = v >= 0.0f ? v : 0.0f;
  return static_cast<uint8_t>(static_cast<int>(v));
}

// A copy of the kernel, flagged uniform when every tap equals the first.
float* copyKernel(int size, const float* taps, float scale, bool& uniform) {
  float* kernel = new float[size];
  uniform = true;
  for (int i = 0; i < size; ++i) {
    kernel[i] = taps[i] * scale;
    if (kernel[i] != kernel[0]) uniform = false;
  }
  return kernel;
}

// A kernel of size taps (odd); uniform when every tap equals the first.
struct Kernel {
  const float* taps;
  int size;
  bool uniform;
};

inline int clampIndex(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// The rows of a locked image's stored pixels as red, green, blue, alpha
// bytes: read and written in place when the image lays its pixels out so,
// converted from and to its own byte layout, or through getPixel and
// setPixel when it offers no direct access.
class PixelRows {
 public:
  PixelRows(Image* image, int width) : m_image(image), m_width(width) {
    m_direct = image->getPixelBytes(m_bytes);
    m_rgba = m_direct && m_bytes.bytesPerPixel == 4 && m_bytes.offset[0] == 0 && m_bytes.offset[1] == 1 &&
             m_bytes.offset[2] == 2 && m_bytes.offset[3] == 3;
    // The byte of a four-byte pixel that no channel uses.
    m_pad = 6 - m_bytes.offset[0] - m_bytes.offset[1] - m_bytes.offset[2];
  }

  // Row y; buf (4 x width bytes) holds it unless it is read in place.
  const uint8_t* read(int y, uint8_t* buf) const {
    if (m_rgba) return row(y);
    if (!m_direct) {
      for (int x = 0; x < m_width; ++x) {
        Color c = m_image->getPixel(x, y);
        uint8_t* d = buf + 4 * x;
        d[0] = c.r;
        d[1] = c.g;
        d[2] = c.b;
        d[3] = c.a;
      }
      return buf;
    }
    const uint8_t* p = row(y);
    const int n = m_bytes.bytesPerPixel;
    const int r = m_bytes.offset[0], g = m_bytes.offset[1], b = m_bytes.offset[2], a = m_bytes.offset[3];
    for (int x = 0; x < m_width; ++x, p += n) {
      uint8_t* d = buf + 4 * x;
      d[0] = p[r];
      d[1] = p[g];
      d[2] = p[b];
      d[3] = a < 0 ? 255 : p[a];
    }
    return buf;
  }

  // Where row y is to be made: in place or in buf (4 x width bytes).
  uint8_t* target(int y, uint8_t* buf) { return m_rgba ? row(y) : buf; }

  // Stores row y made at target(y, ...).
  void write(int y, const uint8_t* rgba) {
    if (m_rgba) return;
    if (!m_direct) {
      for (int x = 0; x < m_width; ++x) {
        const uint8_t* s = rgba + 4 * x;
        m_image->setPixel(x, y, Color(s[0], s[1], s[2], s[3]));
      }
      return;
    }
    uint8_t* p = row(y);
    const int n = m_bytes.bytesPerPixel;
    const int r = m_bytes.offset[0], g = m_bytes.offset[1], b = m_bytes.offset[2], a = m_bytes.offset[3];
    for (int x = 0; x < m_width; ++x, p += n) {
      const uint8_t* s = rgba + 4 * x;
      p[r] = s[0];
      p[g] = s[1];
      p[b] = s[2];
      if (a >= 0)
        p[a] = s[3];
      else if (n == 4)
        p[m_pad] = 0;
    }
  }

  bool inPlace() const { return m_rgba; }

 private:
  uint8_t* row(int y) const { return m_bytes.pixels + static_cast<ptrdiff_t>(y) * m_bytes.pitch; }

  Image* m_image;
  int m_width;
  Image::PixelBytes m_bytes;
  bool m_direct = false;
  bool m_rgba = false;
  int m_pad = 0;
};

// One output line of a uniform kernel k: the running sums take in line
// i + r, give out k times themselves, then let go of line i - r.
void slide(const uint8_t* __restrict add, const uint8_t* __restrict sub, float* __restrict sums,
           uint8_t* __restrict out, size_t n, float k) {
  for (size_t j = 0; j < n; ++j) {
    sums[j] += add[j];
    out[j] = toChannel(k * sums[j]);
    sums[j] -= sub[j];
  }
}

// acc += tap times the line.
void accumulate(const uint8_t* __restrict line, float tap, float* __restrict acc, size_t n) {
  for (size_t j = 0; j < n; ++j) acc[j] += tap * line[j];
}

void store(const float* __restrict acc, uint8_t* __restrict out, size_t n) {
  for (size_t j = 0; j < n; ++j) out[j] = toChannel(acc[j]);
}

// Filters n lines of len bytes lane by lane: byte j of output line i is made
// from byte j of lines i - r .. i + r (s = 2r + 1 taps), the first and last
// lines repeated beyond the ends. line(i) gives line i; it is asked only for
// the lines of the window of the output line being made, in ascending order
// the first time. target(i) is where output line i is made; done(i, out)
// takes it. acc holds len floats.
template <class Line, class Target, class Done>
void filterLines(int n, size_t len, const Kernel& kernel, float* acc, Line line, Target target, Done done) {
  const int r = kernel.size / 2;
  auto at = [&](int i) { return line(clampIndex(i, n)); };
  if (kernel.uniform) {
    std::fill(acc, acc + len, 0.0f);
    for (int i = -r; i < r; ++i) accumulate(at(i), 1.0f, acc, len);
    for (int i = 0; i < n; ++i) {
      uint8_t* out = target(i);
      slide(at(i + r), at(i - r), acc, out, len, kernel.taps[0]);
      done(i, out);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    std::fill(acc, acc + len, 0.0f);
    for (int t = 0; t < kernel.size; ++t) accumulate(at(i - r + t), kernel.taps[t], acc, len);
    uint8_t* out = target(i);
    store(acc, out, len);
    done(i, out);
  }
}

// Rows filtered together in the row pass: their pixels are transposed so
// that the pass runs along lines of kBlock pixels, as the column pass does.
constexpr int kBlock = 16;

// The row pass from the image into the temporary image, then the column
// pass back, both through filterLines: every lane (a channel of a pixel)
// keeps its own running sum or accumulator, so the work of a line runs as
// one vectorised loop. The row pass takes up to kBlock rows at a time, with
// pixel x of row g of a block of b rows at x * b + g. The column pass works
// on whole rows, each row of the temporary image read once into a ring of
// as many rows as the column kernel has taps.
void filterImage(Image* src, Image* tmp, int w, int h, const Kernel& rowKernel, const Kernel& colKernel) {
  const size_t line = 4 * static_cast<size_t>(w);
  PixelRows image(src, w);
  PixelRows temp(tmp, w);
  std::vector<float> acc(std::max(line, static_cast<size_t>(4 * kBlock)));
  std::vector<uint8_t> rows(kBlock * line);
  std::vector<uint32_t> across(static_cast<size_t>(w) * kBlock), filtered(across.size());

  for (int y0 = 0; y0 < h; y0 += kBlock) {
    const int b = std::min(kBlock, h - y0);
    for (int g = 0; g < b; ++g) {
      const uint8_t* p = image.read(y0 + g, rows.data() + g * line);
      for (int x = 0; x < w; ++x) std::memcpy(&across[static_cast<size_t>(x) * b + g], p + 4 * x, 4);
    }
    filterLines(
        w, 4 * static_cast<size_t>(b), rowKernel, acc.data(),
        [&](int x) { return reinterpret_cast<const uint8_t*>(&across[static_cast<size_t>(x) * b]); },
        [&](int x) { return reinterpret_cast<uint8_t*>(&filtered[static_cast<size_t>(x) * b]); },
        [](int, uint8_t*) {});
    for (int g = 0; g < b; ++g) {
      uint8_t* made = temp.target(y0 + g, rows.data() + g * line);
      for (int x = 0; x < w; ++x) std::memcpy(made + 4 * x, &filtered[static_cast<size_t>(x) * b + g], 4);
      temp.write(y0 + g, made);
    }
  }

  const int s = colKernel.size;
  std::vector<uint8_t> ring(temp.inPlace() ? 0 : s * line);
  std::vector<const uint8_t*> ringRows(static_cast<size_t>(s));
  int loaded = -1;
  filterLines(
      h, line, colKernel, acc.data(),
      [&](int y) {
        while (loaded < y) {
          ++loaded;
          // In place the ring is empty: no offset into it (null).
          uint8_t* slot = ring.empty() ? nullptr : ring.data() + (loaded % s) * line;
          ringRows[loaded % s] = temp.read(loaded, slot);
        }
        return ringRows[y % s];
      },
      [&](int y) { return image.target(y, rows.data()); }, [&](int y, uint8_t* made) { image.write(y, made); });
}

}  // namespace

Filter::~Filter() { QTRACE(); }

SeparableFilter::SeparableFilter() { QTRACE(); }

SeparableFilter::~SeparableFilter() {
  QTRACE();
  delete[] m_pRowData;
  delete[] m_pColData;
}

void SeparableFilter::setKernel(int nRowSize, const float* row, float rowScale, int nColSize, const float* col,
                                float colScale) {
  QTRACE();
  delete[] m_pRowData;
  delete[] m_pColData;
  m_pRowData = nullptr;
  m_pColData = nullptr;
  m_iRowSize = 0;
  m_iColSize = 0;
  m_bRowUniform = false;
  m_bColUniform = false;
  QASSERT((nRowSize % 2) == 1);
  QASSERT((nColSize % 2) == 1);
  m_pRowData = copyKernel(nRowSize, row, rowScale, m_bRowUniform);
  m_iRowSize = nRowSize;
  m_pColData = copyKernel(nColSize, col, colScale, m_bColUniform);
  m_iColSize = nColSize;
}

void SeparableFilter::apply(SmartPtr<Image> image) {
  QTRACE();
  QASSERT(m_pRowData);
  QASSERT(m_pColData);
  const int w = image->getDataWidth();
  const int h = image->getDataHeight();
  if (w <= 0 || h <= 0) return;

  SmartPtr<Image> temp(getResourceServices()->getImageFactory()->create(w, h, image->hasAlpha()));
  Image* src = image.get();
  Image* tmp = temp.get();
  tmp->lock();
  src->lock();
  try {
    filterImage(src, tmp, w, h, Kernel{m_pRowData, m_iRowSize, m_bRowUniform},
                Kernel{m_pColData, m_iColSize, m_bColUniform});
  } catch (...) {
    tmp->unlock();
    src->unlock();
    throw;
  }
  tmp->unlock();
  src->unlock();
}

BoxBlur::BoxBlur(int size, float fCoefficient) {
  QTRACE();
  if (!(fCoefficient >= 0.0f && fCoefficient <= 1.0f))
    QTHROW(Qel::FatalErrorException, "BoxBlur: fCoefficient must be in [0..1]");
  if (size < 1) {
    // No taps to build; setKernel rejects the size.
    setKernel(size, nullptr, 0.0f, size, nullptr, 0.0f);
    return;
  }
  std::vector<float> taps(static_cast<size_t>(size), fCoefficient);
  taps[static_cast<size_t>(size / 2)] = 1.0f;
  float scale = static_cast<float>(1.0 / (static_cast<double>(size - 1) * fCoefficient + 1.0));
  setKernel(size, taps.data(), scale, size, taps.data(), scale);
}
