// Geometry helpers: angles in single-precision degrees, points and rotated
// rectangles. Screen-style axes (y downwards), so a positive angle turns
// clockwise on the screen. Rotation is always about the origin.
#pragma once

#include "core/point.h"

float degToRad(float degrees);
float radToDeg(float radians);

// The same direction in [0, 360). NaN passes through; an infinite angle has
// no direction and gives NaN.
float normalizeAngle(float degrees);

// Interpolates from `from` towards `to` along the shorter arc (an exact half
// turn goes the positive way). The result is not normalised.
float lerpAngle(float from, float to, float t);

// p turned about the origin by the angle.
Point rotatePoint(const Point& p, float degrees);

// Half size of the axis-aligned box around a rectangle of half size `half`
// (both >= 0) centred on the origin and turned by the angle.
Point rotatedHalfExtents(const Point& half, float degrees);

// Axis-aligned bounds of the rectangle [min, max] turned about the origin.
// Raises AssertFailException when the results are out of order (min > max).
void rotatedBounds(const Point& min, const Point& max, float degrees, Point& outMin, Point& outMax);

// Whether two turned rectangles, each given by centre, full size and angle,
// overlap. Touching edges count as overlap.
bool orientedBoxesOverlap(const Point& centreA, const Point& sizeA, float degreesA, const Point& centreB,
                          const Point& sizeB, float degreesB);
