// BezierCurve: a two-dimensional cubic Bezier curve, evaluated directly.
// Owned by whoever creates it.
#pragma once

#include "core/point.h"

class BezierCurve {
 public:
  // p0 (0, 0), p1 (0, 1), p2 (1, 1), p3 (1, 0).
  BezierCurve();
  virtual ~BezierCurve();

  void setControlPoints(Point p0, Point p1, Point p2, Point p3);

  // The point at parameter t; t is not clamped, so values outside [0, 1]
  // continue the cubic.
  Point pointAt(float t) const;

  Point p0;  // start point
  Point p1;  // first control point
  Point p2;  // second control point
  Point p3;  // end point
};
