/*
 * Computes lengths, dot product, direction and normalization for Point, with length() and
 * normalize() both resting on lengthSquared().
 */
#include "core/point.h"

#include <cmath>
#include <numbers>

#include "qel2/trace.h"

float Point::lengthSquared() const {
  QTRACE();
  float xx = x * x;
  float yy = y * y;
  return xx + yy;
}

float Point::length() const {
  QTRACE();
  return std::sqrt(lengthSquared());
}

float Point::dot(const Point& o) const {
  QTRACE();
  float xx = x * o.x;
  float yy = y * o.y;
  return xx + yy;
}

float Point::angle() const {
  QTRACE();
  // atan2 answers from -180 to 180, so (0, -1) gives -90 and becomes 270. A tiny negative angle
  // can round to 360 when shifted; the second loop then brings it to 0.
  float degrees = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 /
                                     std::numbers::pi);
  while (degrees < 0.0f) degrees += 360.0f;
  while (degrees >= 360.0f) degrees -= 360.0f;
  return degrees;
}

void Point::normalize() {
  QTRACE();
  float len = length();
  if (len > 0.0f) {
    x /= len;
    y /= len;
  }
}
