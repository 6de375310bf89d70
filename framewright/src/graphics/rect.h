// Rect: the engine's integer rectangle (bounds, clip areas, stored-pixel
// areas, hit-shape nodes). x grows to the right, y downwards; the rectangle
// covers x in [left, right) and y in [top, bottom). A plain value type.
#pragma once

#include "core/point.h"
#include "qel2/str.h"

class Rect {
 public:
  // All four edges 0.
  Rect();
  // With normalise on the pairs are put in ascending order (see set); off,
  // the four values are stored as given.
  Rect(int left, int top, int right, int bottom, bool normalise = true);
  // Corners a (left, top) and b (right, bottom); coordinates are truncated
  // toward zero.
  Rect(const Point& a, const Point& b, bool normalise = true);

  // left/right = smaller/larger of x1, x2; top/bottom likewise for y.
  void set(int x1, int y1, int x2, int y2);

  int getLeft() const;
  int getTop() const;
  int getRight() const;
  int getBottom() const;
  int getWidth() const;
  int getHeight() const;
  Point getTopLeft() const;
  Point getBottomRight() const;
  // (width, height).
  Point getSize() const;
  // ((left + right) / 2, (top + bottom) / 2), halved in integers (toward zero).
  Point getCenter() const;

  // left <= x < right and top <= y < bottom.
  bool contains(int x, int y) const;
  bool contains(const Point& p) const;
  // True when top == bottom or left == right (an inverted rectangle is not empty).
  bool isEmpty() const;
  // Strict overlap: rectangles that only share an edge do not intersect.
  bool intersects(const Rect& other) const;
  // The overlap, normalised; Rect(0, 0, 0, 0) when there is none.
  Rect intersect(const Rect& other) const;
  // The bounding rectangle; an empty operand gives a copy of the other one.
  Rect unite(const Rect& other) const;

  bool operator==(const Rect& other) const;
  bool operator!=(const Rect& other) const;

  // "(left, top - right, bottom)".
  Qel::String toString() const;

  void offset(int dx, int dy);
  // Moves by p with its coordinates truncated toward zero.
  void offset(const Point& p);
  // Grows to take in the other rectangle; emptiness is not considered.
  void extend(const Rect& other);
  // Moves each edge into the other rectangle's span; a rectangle wholly
  // outside collapses onto the nearest edge of the other one.
  void clipTo(const Rect& other);

  int top;
  int left;
  int bottom;
  int right;
};
