/*
 * Builds, multiplies and applies 3x3 matrices, with points taken as columns (x, y, 1). The
 * translation therefore sits in the last column, and in a * b the transform b acts first:
 * translation (5, 0) * scale (2, 2) takes (1, 1) to (7, 2).
 */
#include "screens/matrix3x3.h"

#include <cmath>

Matrix3x3::Matrix3x3() : Matrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1) {}

Matrix3x3::Matrix3x3(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8)
    : m{a0, a1, a2, a3, a4, a5, a6, a7, a8} {}

Matrix3x3::~Matrix3x3() {}

Matrix3x3 Matrix3x3::translation(const Point& p) { return Matrix3x3(1, 0, p.x, 0, 1, p.y, 0, 0, 1); }

Matrix3x3 Matrix3x3::rotation(float degrees) {
  const double a = degrees * M_PI / 180.0;
  const float c = static_cast<float>(std::cos(a));
  const float s = static_cast<float>(std::sin(a));
  return Matrix3x3(c, -s, 0, s, c, 0, 0, 0, 1);
}

Matrix3x3 Matrix3x3::scale(float sx, float sy) { return Matrix3x3(sx, 0, 0, 0, sy, 0, 0, 0, 1); }

Matrix3x3 Matrix3x3::operator*(const Matrix3x3& b) const {
  Matrix3x3 r;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      r.m[row * 3 + col] = m[row * 3] * b.m[col] + m[row * 3 + 1] * b.m[3 + col] + m[row * 3 + 2] * b.m[6 + col];
    }
  }
  return r;
}

Point Matrix3x3::transform(const Point& p) const {
  // Stays 1 for the matrices built above and their products; only another bottom row makes the
  // division matter.
  const float w = m[6] * p.x + m[7] * p.y + m[8];
  return Point((m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w);
}
