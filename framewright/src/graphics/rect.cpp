/*
 * Integer rectangle arithmetic: building from ints or float points, half-open containment,
 * overlap, union, moving and clipping. Float coordinates enter through truncateToInt and moves go
 * through addSaturating, so far-off values pin to the int limits instead of overflowing. The
 * normalising constructors leave the ordering of edges to set, and intersect and unite build their
 * results through them, while offset, extend and clipTo change the edges in place. The four edges
 * are the whole state, so the calls need no particular order.
 */
#include "graphics/rect.h"

#include <algorithm>
#include <cstdint>

#include "qel2/trace.h"

namespace {

// Truncation toward zero that stays defined for every float: NaN gives 0 and
// values beyond the int range saturate.
int truncateToInt(float v) {
  QTRACE();
  // NaN is the one value that differs from itself, and casting it to int would be undefined.
  if (!(v == v)) return 0;
  // The bound is 2^31 because INT32_MAX has no exact float; the next float below, 2147483520,
  // still casts.
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(v);
}

// A sum that stops at the ends of the int range.
int addSaturating(int a, int b) {
  // Two ints cannot overflow 64 bits, so the limits are checked before narrowing: 2147483600 + 100
  // gives 2147483647.
  const int64_t sum = static_cast<int64_t>(a) + b;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
}

// Integer halving of a sum, toward zero, without overflowing.
int halfSum(int a, int b) {
  QTRACE();
  // Half the sum of two ints fits an int again. Division drops the fraction on both sides of zero:
  // 0 and 3 give 1, 0 and -3 give -1.
  return static_cast<int>((static_cast<int64_t>(a) + b) / 2);
}

}  // namespace

Rect::Rect() : top(0), left(0), bottom(0), right(0) { QTRACE(); }

Rect::Rect(int l, int t, int r, int b, bool normalise) : top(t), left(l), bottom(b), right(r) {
  QTRACE();
  // set overwrites the edges stored by the initialisers: l = 10 and r = 4 end as left 4, right 10.
  if (normalise) set(l, t, r, b);
}

Rect::Rect(const Point& a, const Point& b, bool normalise)
    : top(truncateToInt(a.y)), left(truncateToInt(a.x)), bottom(truncateToInt(b.y)), right(truncateToInt(b.x)) {
  QTRACE();
  if (normalise) set(left, top, right, bottom);
}

void Rect::set(int x1, int y1, int x2, int y2) {
  QTRACE();
  left = std::min(x1, x2);
  right = std::max(x1, x2);
  top = std::min(y1, y2);
  bottom = std::max(y1, y2);
}

int Rect::getLeft() const {
  QTRACE();
  return left;
}

int Rect::getTop() const {
  QTRACE();
  return top;
}

int Rect::getRight() const {
  QTRACE();
  return right;
}

int Rect::getBottom() const {
  QTRACE();
  return bottom;
}

int Rect::getWidth() const {
  QTRACE();
  return right - left;
}

int Rect::getHeight() const {
  QTRACE();
  return bottom - top;
}

Point Rect::getTopLeft() const {
  QTRACE();
  return Point(static_cast<float>(left), static_cast<float>(top));
}

Point Rect::getBottomRight() const {
  QTRACE();
  return Point(static_cast<float>(right), static_cast<float>(bottom));
}

Point Rect::getSize() const {
  QTRACE();
  return Point(static_cast<float>(right - left), static_cast<float>(bottom - top));
}

Point Rect::getCenter() const {
  QTRACE();
  return Point(static_cast<float>(halfSum(left, right)), static_cast<float>(halfSum(top, bottom)));
}

bool Rect::contains(int x, int y) const {
  QTRACE();
  // Being half-open, two rectangles that share an edge do not both claim a pixel on it; an
  // inverted rectangle contains nothing.
  return left <= x && x < right && top <= y && y < bottom;
}

bool Rect::contains(const Point& p) const {
  QTRACE();
  // The point is not truncated first: with left 0, x = -0.5 is outside, though truncation would
  // turn it into 0.
  return static_cast<float>(left) <= p.x && p.x < static_cast<float>(right) && static_cast<float>(top) <= p.y &&
         p.y < static_cast<float>(bottom);
}

bool Rect::isEmpty() const {
  QTRACE();
  return top == bottom || left == right;
}

bool Rect::intersects(const Rect& other) const {
  QTRACE();
  return other.left < right && other.right > left && other.top < bottom && other.bottom > top;
}

Rect Rect::intersect(const Rect& other) const {
  QTRACE();
  // The negation of intersects. In x, [0, 10) and [5, 20) give 5 to 10, while [0, 10) and [10, 20)
  // stop here because other.left >= right.
  if (other.left >= right || other.right <= left || other.top >= bottom || other.bottom <= top) {
    return Rect(0, 0, 0, 0, true);
  }
  return Rect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
              std::min(bottom, other.bottom), true);
}

Rect Rect::unite(const Rect& other) const {
  QTRACE();
  // An empty operand is left out so that its position cannot stretch the result; extend makes no
  // such test.
  if (isEmpty()) return other;
  if (other.isEmpty()) return *this;
  return Rect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
              std::max(bottom, other.bottom), true);
}

bool Rect::operator==(const Rect& other) const {
  QTRACE();
  return top == other.top && left == other.left && bottom == other.bottom && right == other.right;
}

bool Rect::operator!=(const Rect& other) const {
  QTRACE();
  return !(*this == other);
}

Qel::String Rect::toString() const {
  QTRACE();
  return Qel::String::format("(%d, %d - %d, %d)", left, top, right, bottom);
}

void Rect::offset(int dx, int dy) {
  QTRACE();
  // The edges saturate separately, so a rectangle pushed against the int limit loses width:
  // 2147483600 to 2147483640 moved by 40 becomes 2147483640 to 2147483647.
  left = addSaturating(left, dx);
  right = addSaturating(right, dx);
  top = addSaturating(top, dy);
  bottom = addSaturating(bottom, dy);
}

void Rect::offset(const Point& p) {
  QTRACE();
  offset(truncateToInt(p.x), truncateToInt(p.y));
}

void Rect::extend(const Rect& other) {
  QTRACE();
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

void Rect::clipTo(const Rect& other) {
  QTRACE();
  // Both own edges are clamped into the other's span, which must be in ascending order. Against 0
  // to 10, an own span of 20 to 30 becomes 10 to 10, and one of -5 to 4 becomes 0 to 4.
  if (top < other.top) top = other.top;
  if (top > other.bottom) top = other.bottom;
  if (bottom < other.top) bottom = other.top;
  if (bottom > other.bottom) bottom = other.bottom;
  if (left < other.left) left = other.left;
  if (left > other.right) left = other.right;
  if (right < other.left) right = other.left;
  if (right > other.right) right = other.right;
}
