// Spots: places on a puzzle board that take dropped pieces, with a trigger
// that tells whether a point is near enough.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/point.h"
#include "puzzles/puzzleparts.h"

class ProximityTrigger : public Qel::RefCountedObject {
 public:
  virtual bool isInside(const Point& p) = 0;
  virtual float distance(const Point& p) = 0;
};

// A circle; its boundary is inside.
class DistanceTrigger : public ProximityTrigger {
 public:
  DistanceTrigger(const Point& centre, float radius) : m_fRadius(radius), m_centre(centre) {}
  bool isInside(const Point& p) override;
  float distance(const Point& p) override;
  float getRadius() const { return m_fRadius; }
  Point getCentre() const { return m_centre; }

 private:
  float m_fRadius;
  Point m_centre;
};

class Spot : public PuzzlePieceHolder, public Qel::RefCountedObject {
 public:
  explicit Spot(int capacity) : m_iCapacity(capacity) {}

  void setPosition(const Point& p) { m_position = p; }
  Point getPosition() const { return m_position; }
  int getCapacity() const { return m_iCapacity; }
  void setProximityTrigger(Qel::SmartPtr<ProximityTrigger> t) { m_pTrigger = t; }
  Qel::SmartPtr<ProximityTrigger> getProximityTrigger() const { return m_pTrigger; }
  // A spot without a trigger is never near.
  bool isNear(const Point& p);
  float distance(const Point& p);
  bool isFull();
  bool isAvailable() { return !isFull(); }

  // The nearest available spot the point is near; the earlier of equals.
  static Qel::SmartPtr<Spot> findBestSpot(const Qel::List<Qel::SmartPtr<Spot>>& spots, const Point& p);

 private:
  Point m_position;
  int m_iCapacity;
  Qel::SmartPtr<ProximityTrigger> m_pTrigger;
};
