#include "graphics/geometry.h"

#include <algorithm>
#include <cmath>

#include "qel2/error.h"
#include "qel2/trace.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The float nearest the square root of 2.
constexpr float kSqrt2 = 1.4142135f;
// Beyond this many degrees the angle loops would take too many steps (and an
// infinite angle would never end), so the angle is reduced with fmod first.
// Below 2^27 stepping by 360 is exact, so fmod gives the same result.
constexpr float kFoldLimit = 360.0f * 64.0f;

float toRadians(float degrees) {
  QTRACE();
  return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
}

// Sine and cosine of the angle in degrees, each rounded to float.
void sinCosDegrees(float degrees, float& s, float& c) {
  QTRACE();
  double r = static_cast<double>(toRadians(degrees));
  s = static_cast<float>(std::sin(r));
  c = static_cast<float>(std::cos(r));
}

// Whether the other rectangle (half size hOther, turned by aOther, centred at
// offset d) reaches into this one (half size hSelf, turned by aSelf) along
// this rectangle's own axes.
bool boxOverlapsInFrame(const Point& d, const Point& hOther, const Point& hSelf, float aSelf, float aOther) {
  QTRACE();
  Point p = rotatePoint(d, -aSelf);
  Point e = rotatedHalfExtents(hOther, aOther - aSelf);
  return p.x - e.x <= hSelf.x && p.y - e.y <= hSelf.y && p.x + e.x >= -hSelf.x && p.y + e.y >= -hSelf.y;
}

}  // namespace

float degToRad(float degrees) {
  QTRACE();
  return toRadians(degrees);
}

float radToDeg(float radians) {
  QTRACE();
  return static_cast<float>(static_cast<double>(radians) * 180.0 / kPi);
}

float normalizeAngle(float degrees) {
  QTRACE();
  float a = degrees;
  if (std::fabs(a) >= kFoldLimit) {
    a = std::fmod(a, 360.0f);  // exact; NaN for an infinite angle
    if (a == 0.0f) a = 0.0f;   // no negative zero, as the loops would give
  }
  while (a >= 360.0f) a -= 360.0f;
  while (a < 0.0f) a += 360.0f;
  // A tiny negative angle rounds up to 360 when the turn is added.
  if (a >= 360.0f) a = 0.0f;
  return a;
}

float lerpAngle(float from, float to, float t) {
  QTRACE();
  float d = to - from;
  if (std::fabs(d) >= kFoldLimit) d = std::fmod(d, 360.0f);  // exact; NaN when infinite
  while (d > 180.0f) d -= 360.0f;
  while (d < -180.0f) d += 360.0f;
  return from + t * d;
}

Point rotatePoint(const Point& p, float degrees) {
  QTRACE();
  if (degrees == 0.0f) return p;
  float s, c;
  sinCosDegrees(degrees, s, c);
  return Point(p.x * c - p.y * s, p.x * s + p.y * c);
}

Point rotatedHalfExtents(const Point& half, float degrees) {
  QTRACE();
  float b = normalizeAngle(degrees);
  if (b == 0.0f) return half;
  float s, c;
  sinCosDegrees(b, s, c);
  const float hx = half.x, hy = half.y;
  // The quadrant picks the signs, so that both terms add up as magnitudes.
  if (b < 90.0f) return Point(c * hx + s * hy, s * hx + c * hy);
  if (b < 180.0f) return Point(s * hy - c * hx, s * hx - c * hy);
  if (b < 270.0f) return Point(-(c * hx) - s * hy, -(s * hx) - c * hy);
  return Point(c * hx - s * hy, c * hy - s * hx);
}

void rotatedBounds(const Point& min, const Point& max, float degrees, Point& outMin, Point& outMax) {
  QTRACE();
  float b = normalizeAngle(degrees);
  float s, c;
  sinCosDegrees(b, s, c);
  // Each edge comes from the corner that is extreme for the quadrant
  // (x' = x c - y s, y' = x s + y c).
  float fLeft, fTop, fRight, fBottom;
  if (b < 90.0f) {
    fLeft = min.x * c - max.y * s;
    fTop = min.x * s + min.y * c;
    fRight = max.x * c - min.y * s;
    fBottom = max.x * s + max.y * c;
  } else if (b < 180.0f) {
    fLeft = max.x * c - max.y * s;
    fTop = min.x * s + max.y * c;
    fRight = min.x * c - min.y * s;
    fBottom = max.x * s + min.y * c;
  } else if (b < 270.0f) {
    fLeft = max.x * c - min.y * s;
    fTop = max.x * s + max.y * c;
    fRight = min.x * c - max.y * s;
    fBottom = min.x * s + min.y * c;
  } else {
    fLeft = min.x * c - min.y * s;
    fTop = max.x * s + min.y * c;
    fRight = max.x * c - max.y * s;
    fBottom = min.x * s + max.y * c;
  }
  QASSERT(fBottom >= fTop);
  QASSERT(fRight >= fLeft);
  outMin = Point(fLeft, fTop);
  outMax = Point(fRight, fBottom);
}

bool orientedBoxesOverlap(const Point& centreA, const Point& sizeA, float degreesA, const Point& centreB,
                          const Point& sizeB, float degreesB) {
  QTRACE();
  Point hA = sizeA * 0.5f;
  Point hB = sizeB * 0.5f;
  float rA = std::max(hA.x, hA.y);
  float rB = std::max(hB.x, hB.y);

  // Quick rejection on the circles around both boxes. The limit is rounded
  // to float once, from a product taken in extended precision.
  float r = rA + rB;
  long double k = kSqrt2;
  float limit = static_cast<float>(static_cast<long double>(r) * (static_cast<long double>(r) * k) * k);
  if ((centreA - centreB).lengthSquared() > limit) return false;

  // Separating axes: B seen from A, then A seen from B.
  return boxOverlapsInFrame(centreB - centreA, hB, hA, degreesA, degreesB) &&
         boxOverlapsInFrame(centreA - centreB, hA, hB, degreesB, degreesA);
}
