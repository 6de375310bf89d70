// The outline puzzle: the player traces outlines in a picture. Each outline
// is an invisible mask painted in flat colour sections; a stroke that
// crosses the required number of sections (and, for loops, ends where it
// began) completes the outline. Leaving the mask or releasing fails it.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/color.h"
#include "core/listeners.h"
#include "core/point.h"
#include "core/timer.h"
#include "graphics/image.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"
#include "puzzles/puzzle.h"
#include "puzzles/strokefeedback.h"
#include "hmpuzzles/pz2-freepaint.h"

class OutlinePath : public Qel::RefCountedObject {
 public:
  Qel::SmartPtr<Sprite> m_pMask;
  Qel::SmartPtr<Sprite> m_pSolved;  // null when the outline has none
  Qel::List<Qel::SmartPtr<Sprite>> m_lDots;
  Qel::List<Color> m_lStartColors;
  Qel::List<Point> m_lHintWalk;  // worked out at the first hint
  int m_nSections = 0;
  bool m_bDone = false;
};

class PzOutline : public PuzzleModule, public ICallbackTarget, public PzFreePaintOwner {
 public:
  // Dot layers are DOT_LAYER plus the dot counter.
  static constexpr int DOT_LAYER = 21;
  static constexpr int SOLVED_LAYER = 20;
  static constexpr int HINT_LAYER = 10040;

  explicit PzOutline(Puzzle* puzzle);
  ~PzOutline() override;

  void phaseChanged(Phase* previous, Phase* current) override;
  void stateCompleted(State* state) override;
  void parseTree(Qel::SmartPtr<Object> root) override;
  // Id 0: the painting sound's idle timer ran out.
  void onCallback(int id, intptr_t value) override;

  void processPaintStart(const Point& p);
  void reset() override;
  void addOutlineSprites(const Point& p);
  Qel::List<Point> getStrokePoints(const Point& to, const Point& from);
  void completePath();
  bool allPathsDone();
  void paintFreeStroke() override;
  // One tracing step of the path state.
  void traceTo(const Point& p);
  // Lays a run of dots from a good start on the first unfinished path
  // toward its next section; the decorator's text hint follows.
  bool triggerHint() override;
  // The stroke failed at p: its dots turn red and fade, a line says why.
  void failStroke(const Point& p, const Qel::String& why);
  void sayAt(const Qel::String& why, const Point& p) { strokefeedback::say(m_pPuzzle, why, p, m_said); }
  const strokefeedback::Said& getSaid() const { return m_said; }

  // PzFreePaintOwner.
  PuzzleListener* getPaintListener() override { return this; }
  Rect getBoundary() const override { return m_rBoundary; }
  void setLastPoint(const Point& p) override { m_ptLastPoint = p; }
  void setCurrentPoint(const Point& p) override { m_ptCurrentPoint = p; }

  Qel::List<Qel::SmartPtr<OutlinePath>> getPaths() const { return m_lPaths; }
  Qel::SmartPtr<OutlinePath> getCurrentPath() const { return m_pCurrentPath; }
  Qel::SmartPtr<State> getIdleState() const { return m_pIdleState; }
  Qel::SmartPtr<State> getPathState() const { return m_pPathState; }
  Qel::SmartPtr<State> getFreePaintState() const { return m_pFreePaintState; }
  Qel::SmartPtr<Sprite> getCursor() const { return m_pCursor; }
  Qel::List<Color> getVisitedColors() const { return m_lVisitedColors; }
  int getStep() const { return m_nStep; }
  int getDotCount() const { return m_nDotCount; }
  bool isLooping() const { return m_bLooping; }
  bool isFreePainting() const { return m_bFreePainting; }

 protected:
  Qel::SmartPtr<State> m_pIdleState;
  Qel::SmartPtr<State> m_pPathState;
  Qel::SmartPtr<State> m_pFreePaintState;
  Qel::List<Qel::SmartPtr<OutlinePath>> m_lPaths;
  Qel::SmartPtr<OutlinePath> m_pCurrentPath;
  Qel::SmartPtr<Sprite> m_pCursor;
  bool m_bLooping = true;
  bool m_bFreePainting = false;
  Qel::List<Color> m_lVisitedColors;
  Qel::List<Color> m_lSectionColors;
  Point m_ptStartPoint;
  Color m_cStartColor;
  Point m_ptCursorOffset;
  Point m_ptLastPoint;
  Point m_ptCurrentPoint;
  int m_nDotCount = 0;
  Qel::SmartPtr<Timer> m_pTimer;
  Qel::SmartPtr<Image> m_pLineImage;
  Qel::SmartPtr<Image> m_pCursorImage;
  Rect m_rBoundary;
  int m_nStep = 1;
  strokefeedback::Said m_said;

 private:
  void enterPlay(Phase* phase);
};

// Idle: a left press starts a stroke.
class PzOutlineState : public State {
 public:
  explicit PzOutlineState(PzOutline* owner) : State(owner), m_pOwner(owner) {}
  bool stateMouseButtonDown(int button, int x, int y) override;

 private:
  PzOutline* m_pOwner;  // not counted
};

// Tracing a path.
class PzOutlinePathState : public State {
 public:
  explicit PzOutlinePathState(PzOutline* owner) : State(owner), m_pOwner(owner) {}
  bool stateMouseMove(int x, int y) override;
  bool stateMouseButtonUp(int button, int x, int y) override;

 private:
  PzOutline* m_pOwner;  // not counted
};
