/*
 * Measures how near a point is to a spot through the spot's trigger, and picks the nearest spot
 * that still has room.
 */
#include "puzzles/spot.h"

#include <cfloat>

#include <qel2/trace.h>

using Qel::List;
using Qel::SmartPtr;

// Compares squares to avoid the root: radius 5 and an offset of (3, 4) give 25 <= 25, so inside.
bool DistanceTrigger::isInside(const Point& p) { return (p - m_centre).lengthSquared() <= m_fRadius * m_fRadius; }

float DistanceTrigger::distance(const Point& p) { return (p - m_centre).length(); }

bool Spot::isNear(const Point& p) { return m_pTrigger && m_pTrigger->isInside(p); }

float Spot::distance(const Point& p) { return m_pTrigger ? m_pTrigger->distance(p) : FLT_MAX; }

bool Spot::isFull() { return getPuzzlePieces().size() >= m_iCapacity; }

SmartPtr<Spot> Spot::findBestSpot(const List<SmartPtr<Spot>>& spots, const Point& p) {
  QTRACE();
  SmartPtr<Spot> best;
  float bestDistance = 0.0f;
  for (int i = 0; i < spots.size(); ++i) {
    SmartPtr<Spot> s = spots[i];
    if (!s->isAvailable() || !s->isNear(p)) continue;
    float d = s->distance(p);
    if (!best || d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}
