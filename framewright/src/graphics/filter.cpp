#include "graphics/filter.h"

#include <cmath>
#include <vector>

#include "core/color.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

namespace {

// One pixel's channels (red, green, blue, alpha) as floats.
struct Px {
  float c[4];
};

inline Px toPx(const Color& color) {
  return Px{{static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
             static_cast<float>(color.a)}};
}

// 0..255, truncated toward zero; NaN gives 0.
inline int toChannel(float v) {
  if (!(v >= 0.0f)) return 0;
  if (v > 255.0f) return 255;
  return static_cast<int>(v);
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

// Filters the line v(0) .. v(n - 1) (n >= 1) with the kernel of s = 2r + 1
// taps, the ends repeated beyond the line. get(i) reads v(i) and is called
// once for each i; set(i, colour) writes the result. ring holds s entries:
// while out(x) is made it holds v(x - r) .. v(x + r), v(i) at (i + r) mod s.
template <class Get, class Set>
void filterLine(int n, const float* kernel, int s, bool uniform, Px* ring, Get get, Set set) {
  QTRACE();
  const int r = s / 2;
  int next = 0;
  Px last{};
  auto fetch = [&]() -> const Px& {
    if (next < n) {
      last = toPx(get(next));
      ++next;
    }
    return last;
  };

  if (r > 0) {
    Px v0 = fetch();
    for (int i = 0; i <= r; ++i) ring[i] = v0;
    for (int i = r + 1; i < 2 * r; ++i) ring[i] = fetch();
  }

  if (uniform) {
    const float k = kernel[0];
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 2 * r; ++i)
      for (int ch = 0; ch < 4; ++ch) sum[ch] += ring[i].c[ch];
    int in = 2 * r;  // ring slot of v(x + r)
    int out = 0;     // ring slot of v(x - r)
    for (int x = 0; x < n; ++x) {
      const Px& v = fetch();
      ring[in] = v;
      int value[4];
      for (int ch = 0; ch < 4; ++ch) {
        sum[ch] += v.c[ch];
        value[ch] = toChannel(k * sum[ch]);
        sum[ch] -= ring[out].c[ch];
      }
      set(x, Color(value[0], value[1], value[2], value[3]));
      if (++in == s) in = 0;
      if (++out == s) out = 0;
    }
    return;
  }

  int in = 2 * r;
  for (int x = 0; x < n; ++x) {
    ring[in] = fetch();
    if (++in == s) in = 0;
    // v(x - r) sits where the next value will go.
    float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int slot = in;
    for (int j = 0; j < s; ++j) {
      for (int ch = 0; ch < 4; ++ch) acc[ch] += kernel[j] * ring[slot].c[ch];
      if (++slot == s) slot = 0;
    }
    set(x, Color(toChannel(acc[0]), toChannel(acc[1]), toChannel(acc[2]), toChannel(acc[3])));
  }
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
  std::vector<Px> ring(static_cast<size_t>(m_iRowSize > m_iColSize ? m_iRowSize : m_iColSize));
  Image* src = image.get();
  Image* tmp = temp.get();

  tmp->lock();
  src->lock();
  try {
    for (int y = 0; y < h; ++y)
      filterLine(
          w, m_pRowData, m_iRowSize, m_bRowUniform, ring.data(), [&](int x) { return src->getPixel(x, y); },
          [&](int x, const Color& c) { tmp->setPixel(x, y, c); });
    for (int x = 0; x < w; ++x)
      filterLine(
          h, m_pColData, m_iColSize, m_bColUniform, ring.data(), [&](int y) { return tmp->getPixel(x, y); },
          [&](int y, const Color& c) { src->setPixel(x, y, c); });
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
