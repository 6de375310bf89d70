/*
 * Turns pointer moves into dots through the owner, which keeps the points and draws. Each move is
 * held inside the boundary, stored as the current point and then painted.
 */
#include "hmpuzzles/pz2-freepaint.h"

#include <qel2/trace.h>

#include "core/gameapp.h"
#include "hmpuzzles/pz2-tracing.h"

using Qel::SmartPtr;

PzFreePaintState::PzFreePaintState(PzFreePaintOwner* owner) : State(owner->getPaintListener()), m_pOwner(owner) {}

void PzFreePaintState::enter(SmartPtr<State>) {
  QTRACE();
  // Without this the first dots would run from wherever the previous stroke ended.
  m_pOwner->setLastPoint(GameApp::getInstance()->getMousePoint());
}

bool PzFreePaintState::stateMouseMove(int x, int y) {
  QTRACE();
  Rect r = m_pOwner->getBoundary();
  if (r != Rect(0, 0, 0, 0)) {
    // Both edges included: a drag outside paints along the edge.
    if (x < r.left) x = r.left;
    // With right = 500, a pointer at x = 620 paints at 500.
    if (x > r.right) x = r.right;
    if (y < r.top) y = r.top;
    if (y > r.bottom) y = r.bottom;
  }
  m_pOwner->setCurrentPoint(Point(static_cast<float>(x), static_cast<float>(y)));
  m_pOwner->paintFreeStroke();
  return true;
}

bool PzFreePaintState::stateMouseButtonUp(int button, int, int) {
  QTRACE();
  return releaseStroke(m_pOwner, button);
}

bool PzFreePaintState::releaseStroke(PzFreePaintOwner* owner, int button) {
  QTRACE();
  if (button != 1) return false;
  pztrace::playSfx(owner->getPaintListener()->getPuzzle(), "wrong");
  owner->reset();
  return true;
}
