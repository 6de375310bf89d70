// Matrix3x3: a 2D transform in homogeneous coordinates, m0..m8 row by row.
#pragma once

#include "core/point.h"

class Matrix3x3 {
 public:
  // The identity.
  Matrix3x3();
  Matrix3x3(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8);
  virtual ~Matrix3x3();

  static Matrix3x3 translation(const Point& p);
  // Degrees, counter-clockwise in a y-up frame.
  static Matrix3x3 rotation(float degrees);
  static Matrix3x3 scale(float sx, float sy);

  Matrix3x3 operator*(const Matrix3x3& b) const;
  Point transform(const Point& p) const;

  float m[9];
};
