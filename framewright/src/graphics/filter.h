// Image filters: change an image's stored pixels in place.
//
// SeparableFilter runs a one-dimensional kernel of odd size along every row
// and then another along every column, on all four channels, repeating the
// edge pixels beyond the edges. A kernel whose taps are all equal runs as a
// running sum, so its cost does not grow with its size. BoxBlur is the
// separable box kernel.
#pragma once

#include "qel2/refcount.h"

class Image;

class Filter : public Qel::RefCountedObject {
 public:
  ~Filter() override;
  virtual void apply(Qel::SmartPtr<Image> image) = 0;
};

class SeparableFilter : public Filter {
 public:
  SeparableFilter();
  ~SeparableFilter() override;
  SeparableFilter(const SeparableFilter&) = delete;
  SeparableFilter& operator=(const SeparableFilter&) = delete;

  // Replaces both kernels with row[i] * rowScale and col[i] * colScale. Both
  // sizes must be odd and positive; on failure the filter has no kernels.
  void setKernel(int nRowSize, const float* row, float rowScale, int nColSize, const float* col, float colScale);
  // Needs both kernels. Any image size works: pixels beyond an edge are
  // that edge's pixels, however small the image.
  void apply(Qel::SmartPtr<Image> image) override;

  int getRowSize() const { return m_iRowSize; }
  const float* getRowData() const { return m_pRowData; }
  bool isRowUniform() const { return m_bRowUniform; }
  int getColSize() const { return m_iColSize; }
  const float* getColData() const { return m_pColData; }
  bool isColUniform() const { return m_bColUniform; }

 protected:
  int m_iRowSize = 0;
  float* m_pRowData = nullptr;
  bool m_bRowUniform = false;
  int m_iColSize = 0;
  float* m_pColData = nullptr;
  bool m_bColUniform = false;
};

class BoxBlur : public SeparableFilter {
 public:
  // size taps (odd, at least 1); the middle tap weighs 1 and the others
  // fCoefficient (0..1), scaled so the taps sum to 1.
  BoxBlur(int size, float fCoefficient);
};
