// The symbol-paint puzzle: a sequence of symbols painted one after another
// by tracing one of each symbol's outlines. A faint guide picture shows the
// symbol to paint and blinks when a stroke fails; each symbol has its own
// brush and is a state of its own.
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

class PzSymbolPaintPathState;

class SymbolPaintPath : public Qel::RefCountedObject {
 public:
  Qel::SmartPtr<Sprite> m_pMask;
  Qel::SmartPtr<Sprite> m_pSymbol;  // the guide picture; null when none
  Qel::SmartPtr<Sprite> m_pSolved;  // null when none
  Qel::List<Qel::SmartPtr<Sprite>> m_lDots;
  Qel::List<Color> m_lStartColors;
  Qel::List<Point> m_lHintWalk;  // worked out at the first hint
  int m_nSections = 0;
  bool m_bDone = false;
};

class PzSymbolPaint : public PuzzleModule, public ICallbackTarget, public PzFreePaintOwner {
 public:
  static constexpr int DOT_LAYER = 121;
  static constexpr int SYMBOL_LAYER = 120;
  static constexpr int SOLVED_LAYER = 20;
  static constexpr int HINT_LAYER = 10140;

  explicit PzSymbolPaint(Puzzle* puzzle);
  ~PzSymbolPaint() override;

  void phaseChanged(Phase* previous, Phase* current) override;
  void stateCompleted(State* state) override;
  void parseTree(Qel::SmartPtr<Object> root) override;
  // Id 0: the painting sound's idle timer ran out.
  void onCallback(int id, intptr_t value) override;

  void processPaintStart(const Point& p);
  void reset() override;
  void addOutlineSprites(const Point& p);
  Qel::List<Point> getStrokePoints(const Point& to, const Point& from);
  void completeSymbol();
  bool allSymbolsDone();
  Qel::SmartPtr<SymbolPaintPath> getCurrentPath();
  void paintFreeStroke() override;
  // Lays a run of dots from a good start on the current symbol toward its
  // next section; the decorator's text hint follows.
  bool triggerHint() override;
  // A short line near p saying why the stroke failed.
  void sayAt(const Qel::String& why, const Point& p) { strokefeedback::say(m_pPuzzle, why, p, m_said); }
  const strokefeedback::Said& getSaid() const { return m_said; }

  // PzFreePaintOwner.
  PuzzleListener* getPaintListener() override { return this; }
  Rect getBoundary() const override { return m_rBoundary; }
  void setLastPoint(const Point& p) override { m_ptLastPoint = p; }
  void setCurrentPoint(const Point& p) override { m_ptCurrentPoint = p; }

  Qel::List<Qel::SmartPtr<PzSymbolPaintPathState>> getSymbols() const { return m_lSymbols; }
  int getSymbolIndex() const { return m_nSymbol; }
  Qel::SmartPtr<State> getIdleState() const { return m_pIdleState; }
  Qel::SmartPtr<State> getFreePaintState() const { return m_pFreePaintState; }
  Qel::SmartPtr<Sprite> getCursor() const { return m_pCursor; }
  int getDotCount() const { return m_nDotCount; }
  // Whether every symbol of the sequence has been painted.
  bool isSequenceOver() const { return m_nSymbol >= m_lSymbols.size(); }

 protected:
  friend class PzSymbolPaintPathState;

  Qel::SmartPtr<State> m_pIdleState;
  Qel::SmartPtr<State> m_pFreePaintState;
  Qel::List<Qel::SmartPtr<PzSymbolPaintPathState>> m_lSymbols;
  int m_nSymbol = 0;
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
  Qel::SmartPtr<Image> m_pCursorImage;
  Rect m_rBoundary;
  strokefeedback::Said m_said;

 private:
  void enterPlay(Phase* phase);
};

// One symbol of the sequence: its outlines and brush.
class PzSymbolPaintPathState : public State {
 public:
  explicit PzSymbolPaintPathState(PzSymbolPaint* owner) : State(owner), m_pOwner(owner) {}

  void addPath(Qel::SmartPtr<SymbolPaintPath> path) { m_lPaths.add(path); }
  Qel::List<Qel::SmartPtr<SymbolPaintPath>> getPaths() const { return m_lPaths; }
  Qel::SmartPtr<SymbolPaintPath> getCurrentPath() const { return m_pCurrentPath; }
  void clearCurrentPath() { m_pCurrentPath = nullptr; }
  void setLineImage(Qel::SmartPtr<Image> image) { m_pLineImage = image; }
  Qel::SmartPtr<Image> getLineImage() const { return m_pLineImage; }
  void setLineStep(int step) { m_nStep = step; }
  int getLineStep() const { return m_nStep; }
  // An outline was traced and its solved picture fades in: input waits.
  bool isTraced() const { return m_bFinished; }

  void beginPath(const Point& p);
  // True when the stroke ended (failed or traced).
  bool checkPoint(const Point& p);
  void showSymbols();
  bool allPathsDone();

  bool stateMouseMove(int x, int y) override;
  bool stateMouseButtonUp(int button, int x, int y) override;
  // Id 0: the solved picture has faded in.
  void onCallback(int id, intptr_t value) override;

 private:
  // The guide blinks between half and full opacity for 1.75 s.
  void blinkGuide();

  PzSymbolPaint* m_pOwner;  // not counted
  Qel::List<Qel::SmartPtr<SymbolPaintPath>> m_lPaths;
  Qel::SmartPtr<SymbolPaintPath> m_pCurrentPath;
  Qel::SmartPtr<Image> m_pLineImage;
  int m_nStep = 1;
  bool m_bFinished = false;
};

// Idle: a left press starts a stroke on the current symbol.
class PzSymbolPaintState : public State {
 public:
  explicit PzSymbolPaintState(PzSymbolPaint* owner) : State(owner), m_pOwner(owner) {}
  bool stateMouseButtonDown(int button, int x, int y) override;

 private:
  PzSymbolPaint* m_pOwner;  // not counted
};
