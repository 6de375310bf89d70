// Free painting, shared by the outline and symbol-paint puzzles: while the
// button is held after a press on no outline, the pointer lays brush dots
// that fade away. Releasing counts as a failed stroke.
#pragma once

#include "core/point.h"
#include "graphics/rect.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlestate.h"

// What the free painting state needs of the puzzle module that owns it.
class PzFreePaintOwner {
 public:
  virtual ~PzFreePaintOwner() = default;
  virtual PuzzleListener* getPaintListener() = 0;
  // (0, 0, 0, 0) when the puzzle has no boundary.
  virtual Rect getBoundary() const = 0;
  virtual void setLastPoint(const Point& p) = 0;
  virtual void setCurrentPoint(const Point& p) = 0;
  // Dots from the last point to the current one; the last point follows.
  virtual void paintFreeStroke() = 0;
  // Ends the stroke; the owner's idle state becomes current.
  virtual void reset() = 0;
};

class PzFreePaintState : public State {
 public:
  explicit PzFreePaintState(PzFreePaintOwner* owner);

  bool stateMouseMove(int x, int y) override;
  bool stateMouseButtonUp(int button, int x, int y) override;
  void enter(Qel::SmartPtr<State> previous) override;

  // A left release: "wrong" and the owner's reset. Tracing states share it.
  static bool releaseStroke(PzFreePaintOwner* owner, int button);

 private:
  PzFreePaintOwner* m_pOwner;  // not counted
};
