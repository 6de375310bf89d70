/*
 * Lets the player trace a sequence of symbols one after another with the mouse. A press in the
 * idle state picks an outline under the pointer and hands over to that symbol's path state, which
 * tests mouse moves against the outline's mask, lays dots and records the colours crossed. Leaving
 * the mask or letting go resets to idle, while a finished outline advances m_nSymbol, the index
 * that the drawing, hint and reset code rely on. A press off the outlines can start free painting
 * instead, if the script permits it.
 */
#include "hmpuzzles/pz2-symbolpaint.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "puzzles/puzzlephases.h"
#include "hmpuzzles/puzzlehud.h"
#include "hmpuzzles/pz2-tracing.h"
#include "puzzles/spritecontainer.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PzSymbolPaint::PzSymbolPaint(Puzzle* puzzle) : PuzzleModule(puzzle), m_pTimer(new Timer(0.4f, 0)) {
  QTRACE();
  // Painted steps keep restarting this timer, so callback id 0 arrives only once painting pauses.
  m_pTimer->setCallback(this, 0, 0);
}

PzSymbolPaint::~PzSymbolPaint() = default;

void PzSymbolPaint::phaseChanged(Phase* previous, Phase* current) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(current)) {
    parseTree(m_pPuzzle->getRootObject());
    m_pPuzzle->phaseCompleted(this);
  } else if (dynamic_cast<PhasePlay*>(current)) {
    enterPlay(current);
  } else {
    PuzzleListener::phaseChanged(previous, current);
  }
}

void PzSymbolPaint::enterPlay(Phase* phase) {
  QTRACE();
  m_pIdleState = new PzSymbolPaintState(this);
  m_pFreePaintState = new PzFreePaintState(this);
  List<State*> states;
  states.add(m_pIdleState.get());
  states.add(m_pFreePaintState.get());
  for (int i = 0; i < m_lSymbols.size(); ++i) states.add(m_lSymbols[i].get());
  for (int i = 0; i < states.size(); ++i) phase->registerState(states[i]);
  // Every state updates the timer, so the painting sound can stop whichever state is active when
  // the stroke ends.
  for (int i = 0; i < states.size(); ++i) states[i]->addUpdateTarget(m_pTimer.get());
  m_pPuzzle->requestStateChange(m_pIdleState);
  m_lSymbols[m_nSymbol]->showSymbols();
}

// A completed symbol state returns to idle, and idle completing ends play; a completed free-paint
// state is ignored here.
void PzSymbolPaint::stateCompleted(State* state) {
  QTRACE();
  for (int i = 0; i < m_lSymbols.size(); ++i)
    if (m_lSymbols[i].get() == state) {
      m_pPuzzle->requestStateChange(m_pIdleState);
      return;
    }
  if (state == m_pIdleState.get()) m_pPuzzle->phaseCompleted(this);
}

void PzSymbolPaint::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == 0) pztrace::stopSfx(m_pPuzzle, "outline");
}

void PzSymbolPaint::parseTree(SmartPtr<Object> root) {
  QTRACE();
  PuzzleModule::parseTree(root);
  Object* r = root.get();
  Point offset = m_pPuzzle->getOffset();
  m_ptCursorOffset = r->getPoint("/puzzle/cursorOffset", Point(0, 0));
  m_pCursorImage = pztrace::requireImage(r, "/puzzle/cursor", "");
  m_bLooping = r->getBool("/puzzle/looping", true);
  m_bFreePainting = r->getBool("/puzzle/freePainting", false);
  m_rBoundary = pztrace::readBoundary(r, "/puzzle/boundary", offset);

  // Every check runs before the first sprite joins the puzzle.
  Array* sequence = pztrace::requireArray(r, "/puzzle/sequence", "");
  // The first pass only validates and builds location texts for error messages: outline 0 of
  // symbol 1 is reported as /puzzle/sequence[1]/outlines[0].
  for (int i = 0; i < sequence->size(); ++i) {
    String where = String::format("/puzzle/sequence[%d]", i);
    Object* symbol = pztrace::elementObject(sequence, i, "/puzzle/sequence");
    pztrace::requireImage(symbol, "/line", where.getChars());
    Array* outlines = pztrace::requireArray(symbol, "/outlines", where.getChars());
    String list = where + "/outlines";
    for (int j = 0; j < outlines->size(); ++j) {
      String at = String::format("%s[%d]", list.getChars(), j);
      Object* o = pztrace::elementObject(outlines, j, list.getChars());
      pztrace::requireImage(o, "/mask", at.getChars());
      pztrace::readSections(o, at.getChars());
      if (o->has("startColors")) pztrace::readStartColors(o, at.getChars());
    }
  }

  m_pCursor = pztrace::makeCursor(m_pPuzzle, m_pCursorImage, m_ptCursorOffset);
  SmartPtr<SpriteGroup> group(new SpriteGroup("SymbolGroup", List<SmartPtr<ISpriteContainer>>()));
  m_pPuzzle->addSpriteContainer(group, 1, true);
  GameApp* app = GameApp::getInstance();
  // The second pass builds one path state per symbol, in script order, since m_nSymbol indexes
  // this list during play.
  for (int i = 0; i < sequence->size(); ++i) {
    Object* symbol = sequence->get(i)->asObject();
    SmartPtr<PzSymbolPaintPathState> state(new PzSymbolPaintPathState(this));
    m_lSymbols.add(state);
    SmartPtr<Image> brush = pztrace::requireImage(symbol, "/line", "");
    state->setLineImage(brush);
    state->setLineStep(pztrace::prepareBrush(brush.get()));
    Array* outlines = symbol->getPath("/outlines")->asArray();
    for (int j = 0; j < outlines->size(); ++j) {
      Object* o = outlines->get(j)->asObject();
      SmartPtr<SymbolPaintPath> path(new SymbolPaintPath());
      path->m_pMask = pztrace::addHiddenSprite(m_pPuzzle, pztrace::requireImage(o, "/mask", ""), 0);
      path->m_nSections = o->getInt("/sections", 0);
      // The guide symbol and the solved picture are both optional, and later code tests their
      // pointers for null.
      if (o->has("symbol")) {
        path->m_pSymbol =
            pztrace::addHiddenSprite(m_pPuzzle, app->getImage(o->getString("/symbol", "").getChars()), SYMBOL_LAYER);
        group->addElement(SmartPtr<ISpriteContainer>(new SpriteContainer(path->m_pSymbol)), true);
      }
      if (o->has("solved")) {
        path->m_pSolved =
            pztrace::addHiddenSprite(m_pPuzzle, app->getImage(o->getString("/solved", "").getChars()), SOLVED_LAYER);
        group->addElement(SmartPtr<ISpriteContainer>(new SpriteContainer(path->m_pSolved)), true);
      }
      if (o->has("startColors")) path->m_lStartColors = pztrace::readStartColors(o, "");
      state->addPath(path);
    }
  }
}

void PzSymbolPaint::processPaintStart(const Point& p) {
  QTRACE();
  if (isSequenceOver()) return;
  // An all-zero rectangle stands for no boundary.
  if (m_rBoundary != Rect(0, 0, 0, 0) && !m_rBoundary.contains(p)) return;
  SmartPtr<PzSymbolPaintPathState> symbol = m_lSymbols[m_nSymbol];
  symbol->beginPath(p);
  SmartPtr<SymbolPaintPath> path = symbol->getCurrentPath();
  if (path) {
    m_ptStartPoint = p;
    m_cStartColor = pztrace::maskColor(path->m_pMask.get(), p, m_pPuzzle->getOffset());
    // A loop may begin anywhere on its mask, but an open outline must begin on one of its start
    // colours. beginPath has already laid the first dot by now, so a wrong start goes through
    // reset to fail that dot.
    if (!m_bLooping && !path->m_lStartColors.containsValue(m_cStartColor)) {
      pztrace::playSfx(m_pPuzzle, "wrong");
      sayAt(strokefeedback::wrongStartText(), p);
      reset();
      return;
    }
    m_lVisitedColors.add(m_cStartColor);
    m_pPuzzle->requestStateChange(symbol);
  } else if (m_bFreePainting) {
    m_pPuzzle->requestStateChange(m_pFreePaintState);
    // The press is passed on as a move, so the free-paint state gets its position at once.
    m_pFreePaintState->stateMouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
  }
}

SmartPtr<SymbolPaintPath> PzSymbolPaint::getCurrentPath() {
  if (isSequenceOver()) return SmartPtr<SymbolPaintPath>();
  return m_lSymbols[m_nSymbol]->getCurrentPath();
}

// Needs a current path. The run starts at the last dot, so successive calls join into one line;
// the dots of one call share a layer, for instance DOT_LAYER + 5 when the counter is 5.
void PzSymbolPaint::addOutlineSprites(const Point& p) {
  QTRACE();
  SmartPtr<SymbolPaintPath> path = getCurrentPath();
  SmartPtr<PzSymbolPaintPathState> symbol = m_lSymbols[m_nSymbol];
  List<SmartPtr<Sprite>>& dots = path->m_lDots;
  Point from = dots.isEmpty() ? p : dots.getTail()->getPosition();
  List<Point> points = getStrokePoints(p, from);
  for (int i = 0; i < points.size(); ++i) {
    SmartPtr<Sprite> dot(new Sprite(symbol->getLineImage(), points[i], DOT_LAYER + m_nDotCount));
    m_pPuzzle->addSprite(dot);
    dots.add(dot);
  }
}

List<Point> PzSymbolPaint::getStrokePoints(const Point& to, const Point& from) {
  return pztrace::strokePoints(to, from, m_lSymbols[m_nSymbol]->getLineStep());
}

void PzSymbolPaint::completeSymbol() {
  QTRACE();
  pztrace::stopSfx(m_pPuzzle, "outline");
  pztrace::playSfx(m_pPuzzle, "endtarget");
  // Advanced first, so allSymbolsDone and reset already look at the next symbol and the dots of
  // the finished outline are not failed.
  ++m_nSymbol;
  if (allSymbolsDone()) {
    m_pPuzzle->phaseCompleted(this);
    return;
  }
  m_lSymbols[m_nSymbol]->showSymbols();
  reset();
}

bool PzSymbolPaint::triggerHint() {
  QTRACE();
  if (isSequenceOver()) return false;
  SmartPtr<PzSymbolPaintPathState> symbol = m_lSymbols[m_nSymbol];
  List<SmartPtr<SymbolPaintPath>> paths = symbol->getPaths();
  for (int i = 0; i < paths.size(); ++i) {
    SmartPtr<SymbolPaintPath> path = paths[i];
    if (path->m_bDone) continue;
    // Only the first unfinished outline gets a hint. A loop can start anywhere, so no start
    // colours are passed, and the hint uses twice the step of a stroke.
    if (!pztrace::showPathHint(m_pPuzzle, path->m_lHintWalk, path->m_pMask.get(),
                               m_bLooping ? List<Color>() : path->m_lStartColors, symbol->getLineImage(),
                               symbol->getLineStep() * 2, HINT_LAYER))
      return false;
    break;
  }
  // The decorator's text hint comes too.
  return false;
}

// Judges the index after completeSymbol has raised it. With three symbols, index 1 gives false,
// index 2 asks the last symbol whether its paths are done, and index 3 gives true.
bool PzSymbolPaint::allSymbolsDone() {
  int n = m_lSymbols.size();
  if (m_nSymbol < n - 1) return false;
  if (m_nSymbol == n - 1) return m_lSymbols[m_nSymbol]->allPathsDone();
  return true;
}

void PzSymbolPaint::reset() {
  QTRACE();
  // Fetched before clearCurrentPath drops it. A done path keeps its dots; those of an unfinished
  // one go to failDots and are forgotten, so the next stroke starts with an empty list.
  SmartPtr<SymbolPaintPath> path = getCurrentPath();
  if (path && !path->m_bDone) {
    strokefeedback::failDots(path->m_lDots);
    path->m_lDots.clear();
  }
  m_nDotCount = 0;
  m_lVisitedColors.clear();
  m_lSectionColors.clear();
  pztrace::stopSfx(m_pPuzzle, "outline");
  if (!isSequenceOver()) m_lSymbols[m_nSymbol]->clearCurrentPath();
  m_pPuzzle->requestStateChange(m_pIdleState);
}

void PzSymbolPaint::paintFreeStroke() {
  QTRACE();
  if (isSequenceOver()) return;
  SmartPtr<PzSymbolPaintPathState> symbol = m_lSymbols[m_nSymbol];
  m_pTimer->restart();
  pztrace::startPaintSound(m_pPuzzle);
  // The counter wraps to keep dot layers within a fixed range: after DOT_COUNT_WRAP - 1 comes 0.
  m_nDotCount = (m_nDotCount + 1) % pztrace::DOT_COUNT_WRAP;
  List<Point> points = getStrokePoints(m_ptCurrentPoint, m_ptLastPoint);
  for (int i = 0; i < points.size(); ++i)
    pztrace::addFreeDot(m_pPuzzle, symbol->getLineImage(), points[i], DOT_LAYER + m_nDotCount);
  m_ptLastPoint = m_ptCurrentPoint;
}

// PzSymbolPaintPathState

void PzSymbolPaintPathState::beginPath(const Point& p) {
  QTRACE();
  m_pCurrentPath = nullptr;
  // Where masks overlap, the first unfinished outline in the list wins. A miss leaves the current
  // path null, which tells processPaintStart to try free painting.
  for (int i = 0; i < m_lPaths.size(); ++i) {
    SmartPtr<SymbolPaintPath> path = m_lPaths[i];
    if (!path->m_bDone && pztrace::maskHit(path->m_pMask.get(), p)) {
      m_pCurrentPath = path;
      break;
    }
  }
  if (!m_pCurrentPath) return;
  SmartPtr<Sprite> dot(new Sprite(m_pLineImage, p, PzSymbolPaint::DOT_LAYER + m_pOwner->m_nDotCount));
  m_pOwner->getPuzzle()->addSprite(dot);
  m_pCurrentPath->m_lDots.add(dot);
}

void PzSymbolPaintPathState::showSymbols() {
  QTRACE();
  for (int i = 0; i < m_lPaths.size(); ++i) {
    SmartPtr<Sprite> guide = m_lPaths[i]->m_pSymbol;
    if (!guide) continue;
    // Earlier controllers are finished first so that two queues do not drive the alpha at once.
    // The guide appears, holds, then settles at 0.5, the value from which checkPoint later fades
    // it out.
    guide->finishControllers();
    SCQueue* q = new SCQueue();
    q->add(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
    q->add(new SCDelay(1.0f));
    q->add(new SCLinearFade(1.0f, 0.5f, 0.5f, true));
    guide->addController(q);
  }
}

bool PzSymbolPaintPathState::allPathsDone() {
  for (int i = 0; i < m_lPaths.size(); ++i)
    if (!m_lPaths[i]->m_bDone) return false;
  return true;
}

// Must run before reset, which clears the current path and with it the way to the guide.
void PzSymbolPaintPathState::blinkGuide() {
  QTRACE();
  SmartPtr<Sprite> guide = m_pCurrentPath ? m_pCurrentPath->m_pSymbol : SmartPtr<Sprite>();
  if (!guide) return;
  guide->finishControllers();
  SCSinusoidAlpha* blink = new SCSinusoidAlpha(0.5f, 1.0f, 1.0f, 0.0f);
  blink->setDuration(1.75f / 1.0f);
  SCQueue* q = new SCQueue();
  q->add(blink);
  guide->addController(q);
}

// Tests one point of the stroke and returns true once the stroke is over, whether failed or
// completed; the caller must then test no further point. False means tracing goes on.
bool PzSymbolPaintPathState::checkPoint(const Point& q) {
  QTRACE();
  PzSymbolPaint* o = m_pOwner;
  Puzzle* puzzle = o->getPuzzle();
  SmartPtr<SymbolPaintPath> path = m_pCurrentPath;
  if (!pztrace::maskHit(path->m_pMask.get(), q)) {
    blinkGuide();
    pztrace::playSfx(puzzle, "wrong");
    o->sayAt(strokefeedback::offLineText(), q);
    o->reset();
    return true;
  }
  o->m_pTimer->restart();
  Color col = pztrace::maskColor(path->m_pMask.get(), q, puzzle->getOffset());
  o->m_nDotCount = (o->m_nDotCount + 1) % pztrace::DOT_COUNT_WRAP;
  o->addOutlineSprites(q);
  // Only changes of colour are recorded: red, red, blue, blue, red becomes red, blue, red.
  if (o->m_lVisitedColors.isEmpty() || o->m_lVisitedColors.getTail() != col) o->m_lVisitedColors.add(col);
  Point d = q - o->m_ptStartPoint;
  // A loop can only close near its start: an offset of (3, 4) gives 25, which must be below
  // LOOP_CLOSE_SQUARED. Open outlines depend on the sections alone.
  if (o->m_bLooping && d.x * d.x + d.y * d.y >= pztrace::LOOP_CLOSE_SQUARED) return false;
  // This puzzle counts every colour of the stroke, not only the last lap.
  if (!pztrace::sectionsTraced(o->m_lVisitedColors, o->m_cStartColor, path->m_nSections, o->m_lSectionColors, false))
    return false;

  path->m_bDone = true;
  if (path->m_pSymbol) {
    path->m_pSymbol->finishControllers();
    path->m_pSymbol->addController(new SCLinearFade(0.5f, 0.0f, 0.5f, true));
  }
  // With a solved picture, the symbol is completed only when the fade-in reports to onCallback.
  // Until then m_bFinished blocks mouse input, so a release cannot fail the finished stroke.
  if (path->m_pSolved) {
    for (int i = 0; i < path->m_lDots.size(); ++i) {
      SCQueue* fade = new SCQueue();
      fade->add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
      fade->add(new SCRemove());
      path->m_lDots[i]->addController(fade);
    }
    SCQueue* show = new SCQueue();
    show->add(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
    show->add(new SCCallback(this, 0, 0));
    path->m_pSolved->addController(show);
    m_bFinished = true;
  } else {
    o->completeSymbol();
  }
  return true;
}

bool PzSymbolPaintPathState::stateMouseMove(int x, int y) {
  QTRACE();
  if (m_bFinished || m_pOwner->isSequenceOver() || !m_pCurrentPath) return false;
  pztrace::startPaintSound(m_pOwner->getPuzzle());
  Point pt(static_cast<float>(x), static_cast<float>(y));
  Point last = m_pCurrentPath->m_lDots.isEmpty() ? pt : m_pCurrentPath->m_lDots.getTail()->getPosition();
  // Testing the midpoint makes it harder for a fast move to jump a gap in the mask. From (100, 50)
  // to (120, 50) it checks (110, 50) first, and skips the end point if that ended the stroke.
  Point mid = last + (pt - last) * 0.5f;
  if (!checkPoint(mid)) checkPoint(pt);
  return true;
}

bool PzSymbolPaintPathState::stateMouseButtonUp(int button, int, int) {
  QTRACE();
  // Letting go of button 1 while tracing fails the stroke; other buttons are left unhandled.
  if (m_bFinished || m_pOwner->isSequenceOver() || button != 1) return false;
  blinkGuide();
  pztrace::playSfx(m_pOwner->getPuzzle(), "wrong");
  m_pOwner->sayAt(strokefeedback::releasedText(), GameApp::getInstance()->getMousePoint());
  m_pOwner->reset();
  return true;
}

void PzSymbolPaintPathState::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == 0) m_pOwner->completeSymbol();
}

bool PzSymbolPaintState::stateMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (button != 1) return false;
  // The press counts as handled even when it starts nothing, such as outside the boundary.
  m_pOwner->processPaintStart(Point(static_cast<float>(x), static_cast<float>(y)));
  return true;
}
