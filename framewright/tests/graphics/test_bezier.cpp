/*
 * Checks a cubic Bezier curve at its ends, between them and outside the range 0 to 1.
 */
#include <gtest/gtest.h>

#include "graphics/beziercurve.h"

namespace {

TEST(BezierCurveTest, DefaultCurve) {
  BezierCurve curve;
  EXPECT_EQ(curve.p0, Point(0, 0));
  EXPECT_EQ(curve.p1, Point(0, 1));
  EXPECT_EQ(curve.p2, Point(1, 1));
  EXPECT_EQ(curve.p3, Point(1, 0));
  struct Case {
    float t, x, y;
  } cases[] = {
      {0, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 0.75f}, {0.25f, 0.15625f, 0.5625f}, {2, -4, -6}, {-1, 5, -6},
  };
  // At 0.5 the weights are 1/8, 3/8, 3/8, 1/8, giving x = 3/8 + 1/8 = 0.5 and y = 3/8 + 3/8 =
  // 0.75. Parameters 2 and -1 extend the curve and are not clamped.
  for (const Case& c : cases) EXPECT_EQ(curve.pointAt(c.t), Point(c.x, c.y)) << c.t;
}

TEST(BezierCurveTest, ControlPoints) {
  BezierCurve curve;
  const Point p0(2.3f, -4.1f), p1(6, 8), p2(-10, 4), p3(12.7f, 0.9f);
  curve.setControlPoints(p0, p1, p2, p3);
  EXPECT_EQ(curve.pointAt(0.0f), p0);  // exact ends
  EXPECT_EQ(curve.pointAt(1.0f), p3);
  Point mid = (p0 + 3.0f * p1 + 3.0f * p2 + p3) / 8.0f;
  Point at = curve.pointAt(0.5f);
  EXPECT_FLOAT_EQ(at.x, mid.x);
  EXPECT_FLOAT_EQ(at.y, mid.y);

  const Point q(-3.5f, 7.25f);
  // The four weights add up to 1, so equal control points give that point for each t, up to
  // rounding.
  curve.setControlPoints(q, q, q, q);
  for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f}) {
    Point r = curve.pointAt(t);
    EXPECT_FLOAT_EQ(r.x, q.x) << t;
    EXPECT_FLOAT_EQ(r.y, q.y) << t;
  }

  // Owned through a base pointer and deleted by its owner.
  BezierCurve* owned = new BezierCurve();
  owned->setControlPoints(q, p1, p2, p0);
  EXPECT_EQ(owned->pointAt(1.0f), p0);
  delete owned;
}

}  // namespace
