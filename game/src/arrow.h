// Arrow: a pointer drawn by a tip, at a screen position and turned by an
// angle in degrees. Made once and never changed.
#pragma once

#include "core/point.h"
#include "qel2/refcount.h"

class Arrow : public Qel::RefCountedObject {
 public:
  Arrow(const Point& position, float angle) : m_position(position), m_fAngle(angle) {}

  const Point& getPosition() const { return m_position; }
  float getAngle() const { return m_fAngle; }

 private:
  Point m_position;
  float m_fAngle;
};
