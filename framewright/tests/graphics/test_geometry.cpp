/*
 * Runs the angle, rotation and box functions of graphics/geometry.h on tables of worked values and
 * compares the results with hand-computed numbers or a second way of reaching them. Angles are in
 * degrees, and a positive turn takes +x to +y. Results the code must hit exactly use EXPECT_EQ;
 * those that pass through sine and cosine get a small tolerance. The tests share nothing but two
 * constants, so they can run in any order. Huge, infinite and NaN inputs have tests of their own,
 * because reduction by whole turns is where they would stall or lose their meaning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/geometry.h"
#include "qel2/error.h"

namespace {

// NaN is unequal even to itself, so results are tested with std::isnan, never with EXPECT_EQ
// against this constant.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(GeometryTest, DegreeRadianConversions) {
  // Exact on purpose: 180 must give the float nearest pi, and that float must give 180 back. The
  // other values may differ by the few last-place units EXPECT_FLOAT_EQ allows.
  EXPECT_EQ(degToRad(180.0f), static_cast<float>(3.141592653589793));
  EXPECT_EQ(degToRad(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(degToRad(-90.0f), -1.5707964f);
  EXPECT_EQ(radToDeg(static_cast<float>(3.141592653589793)), 180.0f);
  EXPECT_FLOAT_EQ(radToDeg(1.0f), 57.29578f);
  for (float d : {-720.0f, -45.0f, 1.0f, 33.3f, 270.0f, 1000.0f}) EXPECT_FLOAT_EQ(radToDeg(degToRad(d)), d);
}

TEST(GeometryTest, NormalizeAngle) {
  struct Case {
    float in, out;
  } cases[] = {
      {0, 0},         {720, 0},      {-360, 0},        {359.9f, 359.9f}, {360, 0},
      {-0.5f, 359.5f}, {45, 45},     {1000, 280},      {-1000, 80},      {719.5f, 359.5f},
      {-1e-10f, 0},   // would round up to 360 when the turn is added
      {3600010, 10},  {-3600010, 350}, {36000000, 0},
  };
  for (const Case& c : cases) {
    float r = normalizeAngle(c.in);
    EXPECT_EQ(r, c.out) << c.in;
    // EXPECT_EQ takes -0 and 0 as equal, so the sign is checked apart. Inputs such as -360 and
    // -1e-10 must come out as plain 0.
    EXPECT_FALSE(std::signbit(r)) << c.in;
  }
  EXPECT_TRUE(std::isnan(normalizeAngle(kNaN)));
}

// At 1e30 neighbouring floats lie much further apart than 360, so taking a turn off leaves the
// value unchanged. A loop that subtracts turns until the angle fits would never end here.
TEST(GeometryTest, NormalizeAngleEndsForHugeAndInfiniteAngles) {
  for (float a : {1e30f, -1e30f, 3.4e38f, -3.4e38f, 1e9f, 123456789.0f}) {
    float r = normalizeAngle(a);
    EXPECT_GE(r, 0.0f) << a;
    EXPECT_LT(r, 360.0f) << a;
    // std::fmod is exact, so the result can be compared without a tolerance. It keeps the sign of
    // the angle, hence the turn added to a negative remainder.
    float expected = std::fmod(a, 360.0f);
    if (expected < 0) expected += 360.0f;
    EXPECT_EQ(r, expected) << a;
  }
  EXPECT_TRUE(std::isnan(normalizeAngle(kInf)));
  EXPECT_TRUE(std::isnan(normalizeAngle(-kInf)));
}

// The result is the start plus t times the shortest difference, and it is not brought back into 0
// to 360: 350 to 10 differs by +20, so halfway is 360. An exact half turn keeps the direction of
// its sign, so 0 to 180 passes 90 and 0 to -180 passes -90. From 0 to 1000 the difference is 1000
// - 1080 = -80.
TEST(GeometryTest, LerpAngleTakesTheShorterArc) {
  struct Case {
    float from, to, t, out;
  } cases[] = {
      {350, 10, 0.5f, 360},  {10, 350, 0.5f, 0},   {170, -170, 0.5f, 180}, {0, 180, 0.5f, 90},
      {0, -180, 0.5f, -90},  {0, 270, 1.0f, -90},  {0, 90, 0.0f, 0},       {30, 60, 1.0f, 60},
      {0, 1000, 1.0f, -80},  {0, 3600090, 1.0f, 90}, {720, 0, 0.25f, 720},
  };
  for (const Case& c : cases) EXPECT_EQ(lerpAngle(c.from, c.to, c.t), c.out) << c.from << " " << c.to << " " << c.t;
}

TEST(GeometryTest, LerpAngleEndsForHugeAndInfiniteAngles) {
  // Starting at 0 with t at 1, the result is the reduced difference itself, so it must lie within
  // half a turn either way.
  float r = lerpAngle(0.0f, 1e30f, 1.0f);
  EXPECT_GE(r, -180.0f);
  EXPECT_LE(r, 180.0f);
  r = lerpAngle(-3.4e38f, 3.4e38f, 0.5f);  // the difference overflows to infinity
  EXPECT_TRUE(std::isnan(r));
  EXPECT_TRUE(std::isnan(lerpAngle(0.0f, kInf, 0.5f)));
  EXPECT_TRUE(std::isnan(lerpAngle(kNaN, 10.0f, 0.5f)));
}

TEST(GeometryTest, RotatePoint) {
  // Zero keeps the point exactly.
  Point p(1.1f, -2.3f);
  // Compared exactly, so an unturned point may not pick up any rounding error.
  EXPECT_EQ(rotatePoint(p, 0.0f), p);

  struct Case {
    float x, y, degrees, ox, oy;
  } cases[] = {
      {1, 0, 90, 0, 1},    // +x turns down the screen
      {1, 0, -90, 0, -1},  {1, 0, 180, -1, 0}, {0, 1, 90, -1, 0},
      {3, 4, 360, 3, 4},   {2, 0, 45, 1.4142135f, 1.4142135f}, {10, 5, 30, 6.160254f, 9.330127f},
  };
  // The row (10, 5) by 30 traces as x = 10 * 0.8660 - 5 * 0.5 = 6.1603 and y = 10 * 0.5 + 5 *
  // 0.8660 = 9.3301.
  for (const Case& c : cases) {
    Point r = rotatePoint(Point(c.x, c.y), c.degrees);
    EXPECT_NEAR(r.x, c.ox, 1e-5) << c.x << "," << c.y << " by " << c.degrees;
    EXPECT_NEAR(r.y, c.oy, 1e-5) << c.x << "," << c.y << " by " << c.degrees;
  }
}

TEST(GeometryTest, RotatedHalfExtents) {
  EXPECT_EQ(rotatedHalfExtents(Point(10, 5), 0.0f), Point(10, 5));
  EXPECT_EQ(rotatedHalfExtents(Point(10, 5), 360.0f), Point(10, 5));
  EXPECT_EQ(rotatedHalfExtents(Point(10, 5), -720.0f), Point(10, 5));

  // Always |c| h.x + |s| h.y by |s| h.x + |c| h.y, whatever the quadrant.
  for (float a : {90.0f, 180.0f, 270.0f, -90.0f, 45.0f, 100.0f, 135.0f, 200.0f, 300.0f, 359.0f, 1.0f, 450.0f}) {
    // The reference is worked out in double, so the tolerance has to cover the float error of the
    // function alone. At 45 degrees both extents are 0.7071 * 15 = 10.607.
    double r = a * 3.141592653589793 / 180.0;
    double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    Point e = rotatedHalfExtents(Point(10, 5), a);
    EXPECT_NEAR(e.x, c * 10 + s * 5, 1e-4) << a;
    EXPECT_NEAR(e.y, s * 10 + c * 5, 1e-4) << a;
  }
  Point e = rotatedHalfExtents(Point(10, 5), 90.0f);
  EXPECT_NEAR(e.x, 5.0f, 1e-5);
  EXPECT_NEAR(e.y, 10.0f, 1e-5);
}

// The corners turn about the origin, not about the rectangle's own centre, so an off-centre
// rectangle also moves. The lower corner comes back in mn and the upper one in mx.
TEST(GeometryTest, RotatedBoundsMatchTheTurnedCorners) {
  Point mn, mx;
  rotatedBounds(Point(-10, -5), Point(10, 5), 90.0f, mn, mx);
  EXPECT_NEAR(mn.x, -5, 1e-5);
  EXPECT_NEAR(mn.y, -10, 1e-5);
  EXPECT_NEAR(mx.x, 5, 1e-5);
  EXPECT_NEAR(mx.y, 10, 1e-5);

  rotatedBounds(Point(1, 2), Point(7, 3), 0.0f, mn, mx);
  EXPECT_EQ(mn, Point(1, 2));
  EXPECT_EQ(mx, Point(7, 3));

  // An off-centre rectangle in every quadrant, against its four turned corners.
  const Point lo(2, -3), hi(9, 4);
  for (float a : {30.0f, 89.0f, 90.0f, 120.0f, 180.0f, 225.0f, 269.0f, 300.0f, -45.0f, 405.0f}) {
    rotatedBounds(lo, hi, a, mn, mx);
    // Start values far outside the turned corners, which stay within 10 units of the origin, so
    // the first corner replaces all four.
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    // All four corners are needed: after a turn the extremes may come from the two that lo and hi
    // do not name.
    for (const Point& corner : {lo, hi, Point(lo.x, hi.y), Point(hi.x, lo.y)}) {
      Point q = rotatePoint(corner, a);
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      r = std::max(r, q.x);
      b = std::max(b, q.y);
    }
    EXPECT_NEAR(mn.x, l, 1e-4) << a;
    EXPECT_NEAR(mn.y, t, 1e-4) << a;
    EXPECT_NEAR(mx.x, r, 1e-4) << a;
    EXPECT_NEAR(mx.y, b, 1e-4) << a;
  }
}

// The assertion texts are compared whole, so renaming the asserted variables breaks this test. In
// the first call both axes are reversed and the vertical one is reported, which fixes the order of
// the checks.
TEST(GeometryTest, RotatedBoundsRejectsReversedCorners) {
  Point mn, mx;
  try {
    rotatedBounds(Point(10, 10), Point(0, 0), 0.0f, mn, mx);
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : fBottom >= fTop");
  }
  try {
    rotatedBounds(Point(10, 0), Point(0, 10), 0.0f, mn, mx);
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : fRight >= fLeft");
  }
  // The corners are in order here; the infinite angle alone must raise the assertion.
  EXPECT_THROW(rotatedBounds(Point(0, 0), Point(1, 1), kInf, mn, mx), Qel::AssertFailException);
}

TEST(GeometryTest, OrientedBoxesOverlap) {
  // Sizes are full widths, not halves: two boxes of 10 touch when their centres are 10 apart, and
  // touching counts as overlap. A box of 10 turned by 45 degrees reaches 7.07 along x, so beside
  // an unturned one the limit is 5 + 7.07 = 12.07, between the rows with 12 and 12.1.
  struct Case {
    Point centreA, sizeA;
    float degreesA;
    Point centreB, sizeB;
    float degreesB;
    bool overlap;
  } cases[] = {
      {{0, 0}, {10, 10}, 0, {10, 0}, {10, 10}, 0, true},  // touching edges
      {{0, 0}, {10, 10}, 0, {10.01f, 0}, {10, 10}, 0, false},
      {{0, 0}, {10, 10}, 0, {0, -9}, {10, 10}, 0, true},
      {{0, 0}, {10, 10}, 0, {12, 0}, {10, 10}, 45, true},  // the corner reaches 7.07
      {{0, 0}, {10, 10}, 0, {12.1f, 0}, {10, 10}, 45, false},
      {{0, 0}, {10, 10}, 45, {14, 0}, {10, 10}, 45, true},  // corner to corner
      {{0, 0}, {10, 10}, 45, {14.2f, 0}, {10, 10}, 45, false},
      // Only B's own axes separate these (A's corner stops short of B's edge).
      {{0, 0}, {10, 10}, 0, {9.5f, 9.5f}, {10, 10}, 45, false},
      {{0, 0}, {10, 10}, 0, {8.5f, 8.5f}, {10, 10}, 45, true},
      // Long thin boxes: near enough for the quick test, apart or crossed.
      {{0, 0}, {100, 2}, 0, {0, 10}, {100, 2}, 0, false},
      {{0, 0}, {100, 2}, 0, {0, 10}, {100, 2}, 90, true},
      {{0, 0}, {100, 2}, 30, {0, 10}, {100, 2}, 30, false},
      {{0, 0}, {100, 2}, 30, {0, 10}, {100, 2}, -30, true},
      {{5, 5}, {0, 0}, 0, {5, 5}, {0, 0}, 0, true},  // two points in the same place
      {{0, 0}, {10, 10}, 0, {100, 100}, {10, 10}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orientedBoxesOverlap(c.centreA, c.sizeA, c.degreesA, c.centreB, c.sizeB, c.degreesB), c.overlap)
        << "B at " << c.centreB.x << "," << c.centreB.y << " turned " << c.degreesB;
    // The answer may not depend on which box comes first. Where the axes of one box alone separate
    // the pair, a test that tried just the first box's axes would fail in one of the two orders.
    EXPECT_EQ(orientedBoxesOverlap(c.centreB, c.sizeB, c.degreesB, c.centreA, c.sizeA, c.degreesA), c.overlap)
        << "swapped, B at " << c.centreB.x << "," << c.centreB.y << " turned " << c.degreesB;
  }
}

}  // namespace
