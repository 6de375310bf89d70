/*
 * Evaluates a cubic Bezier curve by weighting its four control points with the Bernstein
 * polynomials of t.
 */
#include "graphics/beziercurve.h"

#include "qel2/trace.h"

BezierCurve::BezierCurve() : p0(0.0f, 0.0f), p1(0.0f, 1.0f), p2(1.0f, 1.0f), p3(1.0f, 0.0f) { QTRACE(); }

BezierCurve::~BezierCurve() { QTRACE(); }

void BezierCurve::setControlPoints(Point a, Point b, Point c, Point d) {
  QTRACE();
  p0 = a;
  p1 = b;
  p2 = c;
  p3 = d;
}

Point BezierCurve::pointAt(float t) const {
  QTRACE();
  float u = 1.0f - t;
  float t2 = t * t;
  float t3 = t2 * t;
  float u2 = u * u;
  float u3 = u2 * u;
  // At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
  float a = u3;
  float b = 3.0f * t * u2;
  float c = 3.0f * t2 * u;
  float d = t3;
  return ((a * p0 + b * p1) + c * p2) + d * p3;
}
