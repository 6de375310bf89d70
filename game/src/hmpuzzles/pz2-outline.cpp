/*
 * Lets the player trace outlines with the mouse, testing the pointer against a mask for each path.
 * A press in the idle state goes to processPaintStart, which picks a path and switches to the path
 * state or, where allowed, to free painting. In the path state each move goes to traceTo, which
 * lays dots, records the mask colors passed and may end in completePath or failStroke. Both kinds
 * of stroke share the dot counter and the timer that silences the paint sound. reset clears the
 * stroke and returns to idle; after the last path the phase is completed instead.
 */
#include "hmpuzzles/pz2-outline.h"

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

PzOutline::PzOutline(Puzzle* puzzle) : PuzzleModule(puzzle), m_pTimer(new Timer(0.4f, 0)) {
  QTRACE();
  // Each move that paints restarts this timer, so the callback comes after 0.4 seconds without one
  // and stops the paint sound even while the button is held.
  m_pTimer->setCallback(this, 0, 0);
}

PzOutline::~PzOutline() = default;

void PzOutline::phaseChanged(Phase* previous, Phase* current) {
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

void PzOutline::enterPlay(Phase* phase) {
  QTRACE();
  m_pIdleState = new PzOutlineState(this);
  m_pFreePaintState = new PzFreePaintState(this);
  m_pPathState = new PzOutlinePathState(this);
  State* states[] = {m_pIdleState.get(), m_pFreePaintState.get(), m_pPathState.get()};
  for (State* s : states) phase->registerState(s);
  // Whichever state is current drives the one timer; a state left out would let the sound run on
  // through a pause.
  for (State* s : states) s->addUpdateTarget(m_pTimer.get());
  m_pPuzzle->requestStateChange(m_pIdleState);
}

void PzOutline::stateCompleted(State* state) {
  QTRACE();
  if (state == m_pPathState.get())
    m_pPuzzle->requestStateChange(m_pIdleState);
  else if (state == m_pIdleState.get())
    m_pPuzzle->phaseCompleted(this);
}

void PzOutline::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == 0) pztrace::stopSfx(m_pPuzzle, "outline");
}

void PzOutline::parseTree(SmartPtr<Object> root) {
  QTRACE();
  PuzzleModule::parseTree(root);
  Object* r = root.get();
  Point offset = m_pPuzzle->getOffset();
  m_ptCursorOffset = r->getPoint("/puzzle/cursorOffset", Point(0, 0));
  m_pLineImage = pztrace::requireImage(r, "/puzzle/line", "");
  // The step comes from the brush image and spaces the dots of both kinds of stroke; hints use
  // twice the step.
  m_nStep = pztrace::prepareBrush(m_pLineImage.get());
  m_pCursorImage = pztrace::requireImage(r, "/puzzle/cursor", "");
  m_pCursor = pztrace::makeCursor(m_pPuzzle, m_pCursorImage, m_ptCursorOffset);
  m_bLooping = r->getBool("/puzzle/looping", true);
  m_bFreePainting = r->getBool("/puzzle/freePainting", false);
  m_rBoundary = pztrace::readBoundary(r, "/puzzle/boundary", offset);

  // Every check runs before the first path's sprites join the puzzle.
  Array* outlines = pztrace::requireArray(r, "/puzzle/outlines", "");
  for (int i = 0; i < outlines->size(); ++i) {
    String where = String::format("/puzzle/outlines[%d]", i);
    Object* o = pztrace::elementObject(outlines, i, "/puzzle/outlines");
    pztrace::requireImage(o, "/mask", where.getChars());
    pztrace::readSections(o, where.getChars());
    pztrace::readStartColors(o, where.getChars());
  }

  SmartPtr<SpriteGroup> solvedGroup(new SpriteGroup("SolvedGroup", List<SmartPtr<ISpriteContainer>>()));
  m_pPuzzle->addSpriteContainer(solvedGroup, 1, true);
  for (int i = 0; i < outlines->size(); ++i) {
    String where = String::format("/puzzle/outlines[%d]", i);
    Object* o = outlines->get(i)->asObject();
    SmartPtr<OutlinePath> path(new OutlinePath());
    path->m_pMask = pztrace::addHiddenSprite(m_pPuzzle, pztrace::requireImage(o, "/mask", where.getChars()), 0);
    path->m_nSections = pztrace::readSections(o, where.getChars());
    // Without a solved image the path's dots stay as its finished drawing; completePath fades them
    // only when there is one.
    if (o->has("solved")) {
      path->m_pSolved = pztrace::addHiddenSprite(
          m_pPuzzle, GameApp::getInstance()->getImage(o->getString("/solved", "").getChars()), SOLVED_LAYER);
      solvedGroup->addElement(SmartPtr<ISpriteContainer>(new SpriteContainer(path->m_pSolved)), true);
    }
    path->m_lStartColors = pztrace::readStartColors(o, where.getChars());
    m_lPaths.add(path);
  }
}

void PzOutline::processPaintStart(const Point& p) {
  QTRACE();
  if (allPathsDone()) return;
  if (m_rBoundary != Rect(0, 0, 0, 0) && !m_rBoundary.contains(p)) return;
  m_pCurrentPath = nullptr;
  for (int i = 0; i < m_lPaths.size(); ++i) {
    SmartPtr<OutlinePath> path = m_lPaths[i];
    // Where masks overlap, the first open path in list order wins. A finished path is passed over
    // as if its mask were not there.
    if (!path->m_bDone && pztrace::maskHit(path->m_pMask.get(), p)) {
      m_pCurrentPath = path;
      break;
    }
  }
  if (m_pCurrentPath) {
    SmartPtr<Sprite> dot(new Sprite(m_pLineImage, p, DOT_LAYER + m_nDotCount));
    m_pPuzzle->addSprite(dot);
    // The first dot joins the path before the start is judged, so that failStroke clears it away
    // too.
    m_pCurrentPath->m_lDots.add(dot);
    m_ptStartPoint = p;
    m_cStartColor = pztrace::maskColor(m_pCurrentPath->m_pMask.get(), p, m_pPuzzle->getOffset());
    // With looping off, a stroke must begin on one of the path's start colors; a loop may begin
    // anywhere on its mask.
    if (!m_bLooping && !m_pCurrentPath->m_lStartColors.containsValue(m_cStartColor)) {
      pztrace::playSfx(m_pPuzzle, "wrong");
      failStroke(p, strokefeedback::wrongStartText());
      return;
    }
    m_lVisitedColors.add(m_cStartColor);
    m_pPuzzle->requestStateChange(m_pPathState);
  } else if (m_bFreePainting) {
    m_pPuzzle->requestStateChange(m_pFreePaintState);
    m_pFreePaintState->stateMouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
  }
}

void PzOutline::traceTo(const Point& p) {
  QTRACE();
  SmartPtr<OutlinePath> path = m_pCurrentPath;
  // After the last path (or without a stroke) there is nothing to trace.
  if (!path || path->m_bDone) return;
  pztrace::startPaintSound(m_pPuzzle);
  if (!pztrace::maskHit(path->m_pMask.get(), p)) {
    pztrace::playSfx(m_pPuzzle, "wrong");
    failStroke(p, strokefeedback::offLineText());
    // reset has dropped m_pCurrentPath by now, and addOutlineSprites below would need it.
    return;
  }
  m_pTimer->restart();
  Color c = pztrace::maskColor(path->m_pMask.get(), p, m_pPuzzle->getOffset());
  // The counter is a layer offset; wrapping it keeps the layers below DOT_LAYER + DOT_COUNT_WRAP
  // however long the stroke gets.
  m_nDotCount = (m_nDotCount + 1) % pztrace::DOT_COUNT_WRAP;
  addOutlineSprites(p);
  // Only changes of color are recorded: red, red, blue, blue, red becomes red, blue, red.
  if (m_lVisitedColors.isEmpty() || m_lVisitedColors.getTail() != c) m_lVisitedColors.add(c);
  Point d = p - m_ptStartPoint;
  // A loop can close only near its start point. Squared distances are compared, so no root is
  // needed: an offset of (3, 4) gives 25. Being near is not enough, as sectionsTraced must also
  // accept the colors passed.
  if (!m_bLooping || d.x * d.x + d.y * d.y < pztrace::LOOP_CLOSE_SQUARED) {
    if (pztrace::sectionsTraced(m_lVisitedColors, m_cStartColor, path->m_nSections, m_lSectionColors, true))
      completePath();
  }
}

void PzOutline::addOutlineSprites(const Point& p) {
  QTRACE();
  List<SmartPtr<Sprite>>& dots = m_pCurrentPath->m_lDots;
  // Starting from the last dot fills the gap a fast move leaves.
  Point from = dots.isEmpty() ? p : dots.getTail()->getPosition();
  List<Point> points = getStrokePoints(p, from);
  for (int i = 0; i < points.size(); ++i) {
    SmartPtr<Sprite> dot(new Sprite(m_pLineImage, points[i], DOT_LAYER + m_nDotCount));
    m_pPuzzle->addSprite(dot);
    dots.add(dot);
  }
}

List<Point> PzOutline::getStrokePoints(const Point& to, const Point& from) {
  return pztrace::strokePoints(to, from, m_nStep);
}

void PzOutline::completePath() {
  QTRACE();
  SmartPtr<OutlinePath> path = m_pCurrentPath;
  pztrace::stopSfx(m_pPuzzle, "outline");
  pztrace::playSfx(m_pPuzzle, "endtarget");
  // This must come before reset, which would otherwise treat the dots as a failed stroke, and
  // before allPathsDone is asked.
  path->m_bDone = true;
  if (path->m_pSolved) {
    for (int i = 0; i < path->m_lDots.size(); ++i) {
      SCQueue* q = new SCQueue();
      // Dots and solved image run in step: both wait 0.5 seconds and fade for 0.5, so the dots go
      // as the image reaches full strength.
      q->add(new SCDelay(0.5f));
      q->add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
      q->add(new SCRemove());
      path->m_lDots[i]->addController(q);
    }
    SCQueue* q = new SCQueue();
    q->add(new SCDelay(0.5f));
    q->add(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
    path->m_pSolved->addController(q);
  }
  // After the last path there is no reset, so m_pCurrentPath still holds the finished path. The
  // tests in traceTo and in the release handler cover moves and releases that arrive after that.
  if (allPathsDone())
    m_pPuzzle->phaseCompleted(this);
  else
    reset();
}

bool PzOutline::allPathsDone() {
  // An empty list counts as done, so with no outlines every press is ignored.
  for (int i = 0; i < m_lPaths.size(); ++i)
    if (!m_lPaths[i]->m_bDone) return false;
  return true;
}

void PzOutline::failStroke(const Point& p, const String& why) {
  QTRACE();
  sayAt(why, p);
  reset();
}

bool PzOutline::triggerHint() {
  QTRACE();
  for (int i = 0; i < m_lPaths.size(); ++i) {
    SmartPtr<OutlinePath> path = m_lPaths[i];
    if (path->m_bDone) continue;
    if (!pztrace::showPathHint(m_pPuzzle, path->m_lHintWalk, path->m_pMask.get(),
                               m_bLooping ? List<Color>() : path->m_lStartColors, m_pLineImage, m_nStep * 2,
                               HINT_LAYER))
      return false;
    break;
  }
  // The decorator's text hint comes too.
  return false;
}

void PzOutline::reset() {
  QTRACE();
  // A finished path keeps its dots. During free painting no path is set, and those dots are in no
  // path's list.
  if (m_pCurrentPath && !m_pCurrentPath->m_bDone) {
    strokefeedback::failDots(m_pCurrentPath->m_lDots);
    m_pCurrentPath->m_lDots.clear();
  }
  m_nDotCount = 0;
  m_lVisitedColors.clear();
  m_lSectionColors.clear();
  pztrace::stopSfx(m_pPuzzle, "outline");
  m_pCurrentPath = nullptr;
  m_pPuzzle->requestStateChange(m_pIdleState);
}

void PzOutline::paintFreeStroke() {
  QTRACE();
  m_pTimer->restart();
  pztrace::startPaintSound(m_pPuzzle);
  m_nDotCount = (m_nDotCount + 1) % pztrace::DOT_COUNT_WRAP;
  List<Point> points = getStrokePoints(m_ptCurrentPoint, m_ptLastPoint);
  for (int i = 0; i < points.size(); ++i) pztrace::addFreeDot(m_pPuzzle, m_pLineImage, points[i], DOT_LAYER + m_nDotCount);
  m_ptLastPoint = m_ptCurrentPoint;
}

bool PzOutlineState::stateMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (button != 1) return false;
  m_pOwner->processPaintStart(Point(static_cast<float>(x), static_cast<float>(y)));
  return true;
}

bool PzOutlinePathState::stateMouseMove(int x, int y) {
  QTRACE();
  m_pOwner->traceTo(Point(static_cast<float>(x), static_cast<float>(y)));
  return true;
}

bool PzOutlinePathState::stateMouseButtonUp(int button, int, int) {
  QTRACE();
  // After the last path the stroke is over: nothing to fail.
  if (m_pOwner->allPathsDone()) return false;
  if (button == 1) m_pOwner->sayAt(strokefeedback::releasedText(), GameApp::getInstance()->getMousePoint());
  // For a button other than the left one this returns false and the stroke goes on.
  return PzFreePaintState::releaseStroke(m_pOwner, button);
}
