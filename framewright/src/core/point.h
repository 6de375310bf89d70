// Point: a pair of single-precision coordinates for positions, offsets,
// directions and scale pairs. All arithmetic is done in float.
#pragma once

class Point {
 public:
  Point() : x(0.0f), y(0.0f) {}
  Point(float px, float py) : x(px), y(py) {}
  Point(const Point& other) = default;
  Point& operator=(const Point& other) = default;
  // Inline, so that a temporary's end costs nothing.
  virtual ~Point() = default;

  Point& operator+=(const Point& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Point& operator-=(const Point& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }

  float length() const;
  float lengthSquared() const;
  float dot(const Point& o) const;
  // Direction in degrees in [0, 360); y grows downwards, so angles turn
  // clockwise on the screen. The zero vector gives 0.
  float angle() const;
  // Scales to length 1; a zero point stays as it is.
  void normalize();

  float x;
  float y;
};

inline Point operator+(const Point& a, const Point& b) { return Point(a.x + b.x, a.y + b.y); }
inline Point operator-(const Point& a, const Point& b) { return Point(a.x - b.x, a.y - b.y); }
inline Point operator*(const Point& p, float s) { return Point(p.x * s, p.y * s); }
inline Point operator*(float s, const Point& p) { return Point(p.x * s, p.y * s); }
inline Point operator/(const Point& p, float s) { return Point(p.x / s, p.y / s); }
inline Point operator-(const Point& p) { return Point(-p.x, -p.y); }
