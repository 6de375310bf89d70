// HitMask: where a click counts on a picture, one bit per canvas pixel of
// its stored block grown by a margin. A pixel counts when a drawn pixel (alpha
// above the threshold) lies within the margin of it, or when it is enclosed by
// such pixels: rings and thin rims are clicked as a whole, while the clear
// parts of the picture farther from its drawing still miss.
#pragma once

#include <cstdint>
#include <vector>

#include "qel2/refcount.h"
#include "graphics/rect.h"

class Image;

class HitMask : public Qel::RefCountedObject {
 public:
  // Reads the image's stored pixels. A picture without alpha counts on its
  // whole stored block (and the margin).
  HitMask(Image* image, int alphaThreshold, int margin);
  ~HitMask() override;
  HitMask(const HitMask&) = delete;
  HitMask& operator=(const HitMask&) = delete;

  // Canvas coordinates, as Image::isTransparentAtXY takes them.
  bool contains(int x, int y) const;
  // The canvas rectangle the bits cover.
  Rect getArea() const { return Rect(m_x, m_y, m_x + m_w, m_y + m_h); }
  int getMargin() const { return m_margin; }
  int getAlphaThreshold() const { return m_threshold; }

 private:
  bool bit(size_t i) const { return (m_bits[i >> 6] >> (i & 63)) & 1u; }

  int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  int m_margin = 0;
  int m_threshold = 0;
  std::vector<uint64_t> m_bits;
};
