/*
 * Runs a puzzle in which the player traces bands of colour on mask images with the left button
 * held. onBeginMode reads the script, which fills the list of shapes, then checks the result and
 * sets up the cursor and the brush step. A press picks a shape, moves add brush sprites and record
 * the mask colours crossed, and runCompletionTest decides from those colours whether the shape is
 * done. Leaving the band, releasing the button or losing the top goes through resetTrace, which
 * throws away the stroke of an unfinished shape. Once the last shape is done, m_nOutlineState is 1
 * and the mouse handlers stop tracing.
 */
#include "classic/pz-outline.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "puzzles/puzzlemodecustomizer.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// The samples start as emptySoundSample because the script lines that replace them are optional
// and the handlers call play, stop and isPlaying with no null check.
PuzzleOutline::PuzzleOutline(const List<String>& args)
    : PuzzleMode(TYPE_NAME),
      m_pSfxEndTarget(emptySoundSample),
      m_pSfxOutline(emptySoundSample),
      m_pSfxWrong(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzleOutline::~PuzzleOutline() = default;

SuspendableMode* PuzzleOutline::create(const List<String>& args) { return new PuzzleOutline(args); }

void PuzzleOutline::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  OutlineCtx context;
  readScript(m_sScriptName.getChars(), &context);
  // These checks wait for the whole script, since a Sections line comes after the OutlineMask line
  // that creates its shape. A shape with no Sections line still has 0 and is refused here.
  for (int i = 0; i < m_lOutlines.size(); ++i)
    if (m_lOutlines[i]->nSections < 3)
      QTHROWF(Qel::FatalErrorException, "Outline : shape %d has %d sections (at least 3 needed)", i,
              m_lOutlines[i]->nSections);
  // completeOutline picks the reveal sprite by the index of the shape, so the two lists pair up in
  // script order. Having no reveal lines at all is allowed and turns the reveal off.
  if (!m_lRevealSprites.isEmpty() && m_lRevealSprites.size() < m_lOutlines.size())
    QTHROWF(Qel::FatalErrorException, "Outline : %d shapes need as many OutlineReveal lines (have %d)",
            m_lOutlines.size(), m_lRevealSprites.size());

  GameApp* app = GameApp::getInstance();
  SmartPtr<Image> cursor = getImage(m_sCursorImage.getChars());
  cursor->setInsPoint(m_ptCursorHotSpot);
  m_pCursorSprite = new Sprite(cursor, app->getMousePoint(), CURSOR_LAYER);
  addSprite(m_pCursorSprite);
  // Hidden until onBecomeTop shows it and hides the system cursor in the same step.
  m_pCursorSprite->setVisible(false);

  SmartPtr<Image> brush = getImage(m_sLineImage.getChars());
  brush->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  // The smaller side sets the spacing, so neighbouring brushes overlap in both directions. A 10 by
  // 14 image gives 10 / 3 = 3.33, cut to a step of 3; a side of 2 gives 0 and is refused below.
  const int side = brush->getWidth() < brush->getHeight() ? brush->getWidth() : brush->getHeight();
  m_nBrushStep = static_cast<int>(static_cast<float>(side) / 3.0f);
  // A step of 0 would never advance along a stroke.
  if (m_nBrushStep < 1)
    QTHROWF(Qel::FatalErrorException, "Outline : the Line image '%s' is %d pixels across (at least 3 needed)",
            m_sLineImage.getChars(), side);
  // The hint shows where a stroke may start and which way it goes.
  customizer()->showHintButton(true);
}

void PuzzleOutline::setSample(SmartPtr<SoundSample>& field, List<String>& tokens) {
  field = new SoundSample(getString(tokens, 1, true).getChars());
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleOutlineKeywords[] = {"cursorhotspot", "outline", "outlinemask", "line", "sections",
                                              "movesound", "sfxoutline", "failsound", "sfxwrong", "winsound",
                                              "sfxendtarget", "cursor", "nonlooping", "startcolor", "boundary",
                                              "freepainting", "outlinereveal", nullptr};
}  // namespace

List<String> PuzzleOutline::getKeywords() { return wordList(kPuzzleOutlineKeywords); }

bool PuzzleOutline::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  // A command missing from the table goes to the base before its branch below is reached, so a new
  // command needs both a table entry and a branch.
  if (!isListed(kPuzzleOutlineKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  OutlineCtx* pCtx = dynamic_cast<OutlineCtx*>(context);
  auto number = [&](int i) { return intAt(tokens, i); };
  auto warn = [](const char* old, const char* now) {
    GameApp::getInstance()->runtimeWarning(0, "PuzzleMode : please change '%s' to '%s' in the script", old, now);
  };

  if (command == "cursorhotspot") {
    requireTokens(tokens, 3);
    m_ptCursorHotSpot = Point(static_cast<float>(number(1)), static_cast<float>(number(2)));
    return true;
  }
  if (command == "outline") {
    requireTokens(tokens, 2);
    addSprite(SmartPtr<Sprite>(new Sprite(tokens[1].getChars(), m_ptOffset, PICTURE_LAYER)));
    return true;
  }
  if (command == "outlinemask") {
    requireTokens(tokens, 2);
    QASSERT(pCtx);
    SmartPtr<Outline> outline(new Outline());
    outline->pMaskSprite = new Sprite(tokens[1].getChars(), m_ptOffset, MASK_LAYER);
    addSprite(outline->pMaskSprite);
    m_lOutlines.add(outline);
    // The Sections and StartColor lines that follow apply to this shape until the next OutlineMask
    // line.
    pCtx->pOutline = outline;
    return true;
  }
  if (command == "line") {
    requireTokens(tokens, 2);
    m_sLineImage = tokens[1];
    return true;
  }
  if (command == "sections") {
    requireTokens(tokens, 2);
    QASSERT(pCtx);
    requireScope(Qel::notNULL(pCtx->pOutline), tokens, "after an 'OutlineMask'");
    pCtx->pOutline->nSections = number(1);
    return true;
  }
  if (command == "movesound" || command == "sfxoutline") {
    requireTokens(tokens, 2);
    if (command == "movesound") warn("MoveSound", "SfxOutline");
    setSample(m_pSfxOutline, tokens);
    return true;
  }
  if (command == "failsound" || command == "sfxwrong") {
    requireTokens(tokens, 2);
    if (command == "failsound") warn("FailSound", "SfxWrong");
    setSample(m_pSfxWrong, tokens);
    return true;
  }
  if (command == "winsound") {
    requireTokens(tokens, 2);
    warn("WinSound", "SfxWin");
    setSample(m_pSfxWin, tokens);
    return true;
  }
  if (command == "sfxendtarget") {
    requireTokens(tokens, 2);
    setSample(m_pSfxEndTarget, tokens);
    return true;
  }
  if (command == "cursor") {
    requireTokens(tokens, 2);
    m_sCursorImage = tokens[1];
    return true;
  }
  if (command == "nonlooping") {
    m_bLooping = false;
    return true;
  }
  if (command == "startcolor") {
    requireTokens(tokens, 4);
    QASSERT(pCtx);
    requireScope(Qel::notNULL(pCtx->pOutline), tokens, "after an 'OutlineMask'");
    // Alpha is fixed at 255 because the list is compared with pixels read from the opaque band of
    // the mask.
    pCtx->pOutline->lStartColours.add(Color(number(1), number(2), number(3), 255));
    return true;
  }
  if (command == "boundary") {
    requireTokens(tokens, 5);
    Rect r(number(1), number(2), number(3), number(4));
    // The script gives the rectangle relative to the puzzle, while mouse positions are on the
    // screen, so it is shifted by the offset once here.
    r.offset(static_cast<int>(m_ptOffset.x), static_cast<int>(m_ptOffset.y));
    m_rcBoundary = r;
    return true;
  }
  if (command == "freepainting") {
    requireTokens(tokens, 2);
    m_bFreePainting = getBool(tokens, 1);
    return true;
  }
  if (command == "outlinereveal") {
    requireTokens(tokens, 2);
    SmartPtr<Sprite> reveal(new Sprite(tokens[1].getChars(), m_ptOffset, REVEAL_LAYER));
    addSprite(reveal);
    // Added at once but fully transparent; completeOutline fades it in when the shape with the
    // same index is done.
    reveal->setAlpha(0.0f);
    m_lRevealSprites.add(reveal);
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// A rectangle of four zeros stands for no boundary, so every point then counts as inside.
bool PuzzleOutline::insideBoundary(int x, int y) const {
  return m_rcBoundary == Rect(0, 0, 0, 0) || m_rcBoundary.contains(x, y);
}

// The mask sprite is placed at m_ptOffset, so subtracting the offset turns a screen point into a
// pixel of its image. With an offset of (100, 50), the point (130, 60) reads pixel (30, 10).
Color PuzzleOutline::maskColour(const Outline* outline, const Point& p) {
  return outline->pMaskSprite->getImage()->getCanvasPixel(static_cast<int>(p.x - m_ptOffset.x),
                                                           static_cast<int>(p.y - m_ptOffset.y));
}

SmartPtr<Sprite> PuzzleOutline::addBrush(const Point& at) {
  SmartPtr<Sprite> brush(new Sprite(m_sLineImage.getChars(), at, m_nStrokeLayer + STROKE_LAYER_BASE));
  addSprite(brush);
  return brush;
}

// The counter runs from 0 to 10009 and then starts again. With STROKE_LAYER_BASE added, strokes
// use layers 21 to 10030, which stay below HINT_LAYER.
void PuzzleOutline::nextStrokeLayer() {
  if (++m_nStrokeLayer >= STROKE_LAYER_WRAP) m_nStrokeLayer = 0;
}

void PuzzleOutline::startMoveSound() {
  if (!m_pSfxOutline->isPlaying()) m_pSfxOutline->play();
}

bool PuzzleOutline::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseButtonDown(button, x, y)) return true;
  if (button != 1 || m_bEnded || m_nOutlineState == 1) return true;
  m_bOutlineJustCompleted = false;
  const Point p(static_cast<float>(x), static_cast<float>(y));
  if (!insideBoundary(x, y)) return true;
  int found = -1;
  // The search stops at the first unfinished shape that is hit, so where masks overlap the earlier
  // one in the script wins.
  for (int i = 0; i < m_lOutlines.size() && found < 0; ++i)
    if (!m_lOutlines[i]->bDone && m_lOutlines[i]->pMaskSprite->hitTestPixels(p, 0)) found = i;
  if (found >= 0) {
    Outline* outline = m_lOutlines[found].get();
    m_bTracing = true;
    m_nCurrentOutline = found;
    // This first brush also gives drawStrokeTo the point from which the next piece of the stroke
    // starts.
    outline->lStrokeSprites.add(addBrush(p));
    // A value above MOVE_SOUND_TIME means that no move has happened yet, so a press alone does not
    // keep the move sound going.
    m_fMoveTimer = 10.0f;
    m_ptTraceStart = p;
    m_clrStartColour = maskColour(outline, p);
    // In a puzzle that does not loop, a stroke may begin only on a listed colour. A shape without
    // StartColor lines therefore refuses every start.
    if (!m_bLooping && !outline->lStartColours.containsValue(m_clrStartColour)) {
      m_pSfxWrong->play();
      strokefeedback::say(this, strokefeedback::wrongStartText(), p, m_said);
      resetTrace();
    }
    m_lVisitedColours.add(m_clrStartColour);
  } else if (m_bFreePainting) {
    SmartPtr<Sprite> dab = addBrush(p);
    SCQueue* q = new SCQueue();
    q->add(new SCLinearFade(1.0f, 0.0f, 0.5f, true));
    q->add(new SCRemove());
    dab->addController(q);
  }
  return true;
}

bool PuzzleOutline::onMouseMove(int x, int y) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (m_pCursorSprite) {
    // If the cursor was hidden, the old run of free paint ends, so that paintFree does not draw a
    // line across the gap from where it left off.
    if (!m_pCursorSprite->isVisible()) m_bFreePaintActive = false;
    m_pCursorSprite->setPosition(Point(static_cast<float>(x), static_cast<float>(y)));
  }
  m_fMoveTimer = 0.0f;
  // Exactly one of the two cursors is switched on when the mouse crosses the boundary. Without a
  // boundary, only onBecomeTop and onLosingTop change them.
  if (m_pCursorSprite && m_rcBoundary != Rect(0, 0, 0, 0)) {
    const bool inside = m_rcBoundary.contains(x, y);
    if (inside && !m_pCursorSprite->isVisible()) {
      m_pCursorSprite->setVisible(true);
      app->showCursor(false);
    } else if (!inside && m_pCursorSprite->isVisible()) {
      m_pCursorSprite->setVisible(false);
      app->showCursor(true);
    }
  }
  if (m_bEnded || m_nOutlineState == 1) return true;
  const Point p(static_cast<float>(x), static_cast<float>(y));

  if (m_bTracing) {
    m_bFreePaintActive = false;
    startMoveSound();
    Outline* outline = m_lOutlines[m_nCurrentOutline].get();
    if (!outline->pMaskSprite->hitTestPixels(p, 0)) {
      m_pSfxWrong->play();
      strokefeedback::say(this, strokefeedback::offLineText(), p, m_said);
      // This clears m_bTracing, so going back onto the band with the button still down does not
      // resume the stroke; a new press is needed.
      resetTrace();
      return true;
    }
    const Color c = maskColour(outline, p);
    nextStrokeLayer();
    drawStrokeTo(p);
    // Only a change of colour is recorded, so many moves within one section add a single entry.
    // The list is not empty here, because the press that began the trace added the start colour.
    if (!(m_lVisitedColours.getTail() == c)) m_lVisitedColours.add(c);
    const Point d = p - m_ptTraceStart;
    // A looping shape is tested only near the start of the stroke, using squared lengths to avoid
    // a root. An offset of (3, 4) gives 25, under 36, and is tested; (4, 5) gives 41 and is not.
    if (!m_bLooping || d.lengthSquared() < LOOP_CLOSE_DISTANCE * LOOP_CLOSE_DISTANCE) runCompletionTest();
    return true;
  }

  // After a shape is completed the button is usually still down. The flag keeps those moves from
  // turning into free paint until the next press clears it.
  if (m_bOutlineJustCompleted) {
    m_pSfxOutline->stop();
    return true;
  }
  if (m_pCursorSprite && m_pCursorSprite->isVisible() && m_bFreePainting && app->isMouseButtonDown(1)) {
    m_ptPaintPoint = p;
    paintFree();
  } else {
    m_pSfxOutline->stop();
  }
  return true;
}

// Counts the distinct colours of the last lap and completes the shape when they equal its number
// of sections. With 3 sections and the colours A B A B C A, the closing A is dropped, the lap
// starts at the second A, and A B C gives 3. The order of the colours within the lap is not
// checked.
void PuzzleOutline::runCompletionTest() {
  QTRACE();
  const int s = m_lOutlines[m_nCurrentOutline]->nSections;
  List<Color> visited = m_lVisitedColours;
  int m = visited.size();
  if (m < s) return;
  if (visited.getTail() == m_clrStartColour) {
    visited.removeAt(m - 1);
    --m;
  }
  // The last lap counts: from the latest return to the start colour.
  int k = 0;
  for (int i = m - 1; i >= 1; --i) {
    if (visited[i] == m_clrStartColour) {
      k = i;
      break;
    }
  }
  m_lSectionColours.clear();
  for (int i = k; i < m; ++i)
    if (!m_lSectionColours.containsValue(visited[i])) m_lSectionColours.add(visited[i]);
  if (m_lSectionColours.size() == s) completeOutline(m_nCurrentOutline);
}

void PuzzleOutline::drawStrokeTo(Point to) {
  QTRACE();
  Outline* outline = m_lOutlines[m_nCurrentOutline].get();
  const Point from = outline->lStrokeSprites.isEmpty() ? to : outline->lStrokeSprites.getTail()->getPosition();
  const List<Point> points = interpolatePoints(to, from);
  for (int i = 0; i < points.size(); ++i) outline->lStrokeSprites.add(addBrush(points[i]));
}

// Spaces points one brush step apart, beginning at from and stopping short of to. With a step of 3
// and a distance of 10, n is 3 and the points lie 0, 3 and 6 along the way. drawStrokeTo continues
// from its last brush, so the rest is covered by the next move. A distance within one step gives
// just the point to.
List<Point> PuzzleOutline::interpolatePoints(Point to, Point from) {
  List<Point> out;
  Point d = to - from;
  const float step = static_cast<float>(m_nBrushStep);
  if (m_nBrushStep > 0 && d.lengthSquared() > step * step) {
    const int n = static_cast<int>(d.length() / step + 0.5f);
    d.normalize();
    for (int i = 0; i < n; ++i) out.add(from + d * (static_cast<float>(i) * step));
  } else {
    out.add(to);
  }
  return out;
}

bool PuzzleOutline::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  m_pSfxOutline->stop();
  const bool taken = PuzzleMode::onMouseButtonUp(button, x, y);
  // A finished shape has already cleared m_bTracing, or set m_nOutlineState if it was the last, so
  // releasing after success is not treated as a failure.
  if (!taken && button == 1 && !m_bEnded && m_nOutlineState != 1) {
    if (m_bTracing || m_bFreePaintActive) m_pSfxWrong->play();
    if (m_bTracing)
      strokefeedback::say(this, strokefeedback::releasedText(),
                          Point(static_cast<float>(x), static_cast<float>(y)), m_said);
    m_bFreePaintActive = false;
    resetTrace();
  } else {
    m_bFreePaintActive = false;
  }
  return true;
}

// Each move sets the timer to 0 and it grows here until it passes MOVE_SOUND_TIME, when the sound
// is stopped. It does not grow further after that.
void PuzzleOutline::onUpdate(float dt) {
  QTRACE();
  if (m_fMoveTimer > MOVE_SOUND_TIME && !m_bEnded && m_pSfxOutline->isPlaying())
    m_pSfxOutline->stop();
  else if (m_fMoveTimer < MOVE_SOUND_TIME)
    m_fMoveTimer += dt;
  PuzzleMode::onUpdate(dt);
}

bool PuzzleOutline::onKeyUp(int key, int modifiers) {
  PuzzleMode::onKeyUp(key, modifiers);
  return true;
}

void PuzzleOutline::onBecomeTop() {
  QTRACE();
  GameApp::getInstance()->showCursor(false);
  if (m_pCursorSprite) m_pCursorSprite->setVisible(true);
  PuzzleMode::onBecomeTop();
}

void PuzzleOutline::onLosingTop(GameMode* newTop) {
  QTRACE();
  GameApp::getInstance()->showCursor(true);
  if (m_pCursorSprite) m_pCursorSprite->setVisible(false);
  resetTrace();
  PuzzleMode::onLosingTop(newTop);
}

void PuzzleOutline::paintFree() {
  QTRACE();
  startMoveSound();
  nextStrokeLayer();
  // A new run starts at the current point, so its distance is zero and it leaves one dab. The
  // point (0, 0) is treated as no earlier point.
  if (!m_bFreePaintActive || m_ptLastPaintPoint == Point(0.0f, 0.0f)) m_ptLastPaintPoint = m_ptPaintPoint;
  m_bFreePaintActive = true;
  const List<Point> points = interpolatePoints(m_ptPaintPoint, m_ptLastPaintPoint);
  for (int i = 0; i < points.size(); ++i) {
    SmartPtr<Sprite> dab = addBrush(points[i]);
    SCQueue* q = new SCQueue();
    q->add(new SCLinearFade(1.0f, 0.0f, 1.0f, true));
    q->add(new SCRemove());
    dab->addController(q);
  }
  m_ptLastPaintPoint = m_ptPaintPoint;
}

void PuzzleOutline::completeOutline(int index) {
  QTRACE();
  m_bOutlineJustCompleted = true;
  m_pSfxEndTarget->play();
  m_pSfxOutline->stop();
  Outline* outline = m_lOutlines[index].get();
  // This must be set before resetTrace is called below, which removes the stroke sprites of a
  // shape that is not done.
  outline->bDone = true;
  if (!m_lRevealSprites.isEmpty()) {
    for (int i = 0; i < outline->lStrokeSprites.size(); ++i) {
      SCQueue* q = new SCQueue();
      q->add(new SCDelay(0.5f));
      q->add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
      q->add(new SCRemove());
      outline->lStrokeSprites[i]->addController(q);
    }
    SCQueue* q = new SCQueue();
    q->add(new SCDelay(0.5f));
    q->add(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
    m_lRevealSprites[index]->addController(q);
  }
  for (int i = 0; i < m_lOutlines.size(); ++i) {
    if (!m_lOutlines[i]->bDone) {
      resetTrace();
      return;
    }
  }
  onOutlinesDone();
}

// Hints at the first unfinished shape only and returns false if no walk is found for it. The walk
// is kept in the shape, so later hints reuse it.
bool PuzzleOutline::showHint() {
  QTRACE();
  if (m_bEnded || m_nOutlineState == 1) return false;
  for (int i = 0; i < m_lOutlines.size(); ++i) {
    Outline* outline = m_lOutlines[i].get();
    if (outline->bDone) continue;
    if (outline->lHintWalk.isEmpty())
      outline->lHintWalk = strokefeedback::hintWalk(outline->pMaskSprite.get(), m_ptOffset,
                                                    m_bLooping ? Qel::List<Color>() : outline->lStartColours);
    if (outline->lHintWalk.isEmpty()) return false;
    strokefeedback::showWalk(this, getImage(m_sLineImage.getChars()), outline->lHintWalk, m_nBrushStep * 2,
                             HINT_LAYER);
    return true;
  }
  return false;
}

void PuzzleOutline::onOutlinesDone() {
  QTRACE();
  // Set before the callback, so that the handlers already see the puzzle as solved while it runs.
  m_nOutlineState = 1;
  onCallback(ID_SOLVED, 0);
}

// Ends a trace and is harmless when none is running, since m_nCurrentOutline is then -1. The
// sprites of a finished shape are kept, and the index is cleared last because the steps above it
// need it.
void PuzzleOutline::resetTrace() {
  QTRACE();
  m_bTracing = false;
  if (m_nCurrentOutline != -1 && !m_lOutlines[m_nCurrentOutline]->bDone) {
    Outline* outline = m_lOutlines[m_nCurrentOutline].get();
    strokefeedback::failDots(outline->lStrokeSprites);
    outline->lStrokeSprites.clear();
  }
  m_nStrokeLayer = 0;
  m_lVisitedColours.clear();
  m_lSectionColours.clear();
  m_pSfxOutline->stop();
  m_nCurrentOutline = -1;
}
