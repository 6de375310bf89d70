/*
 * Runs a find-the-differences puzzle on two pictures side by side. The init phase parses the tree,
 * insists on a single solution of piece states and builds the count text; the play phase makes a
 * state that passes input to this module and finishes once the solution holds, which completes the
 * phase. Changes of piece states refresh the count. The play state also shows a copy of the cursor
 * at the matching spot of the other picture.
 */
#include "hmpuzzles/pz2-differences.h"

#include <string>

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "core/gameapp.h"
#include "hmpuzzles/puzzlebar.h"
#include "hmpuzzles/puzzlehud.h"
#include "puzzles/puzzlephases.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PzDifferences::~PzDifferences() {
  m_pCountText = SmartPtr<TextArea>();
  m_pState = SmartPtr<State>();
}

void PzDifferences::phaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  Puzzle* puzzle = getPuzzle();
  if (dynamic_cast<PhaseInit*>(newPhase)) {
    // Parsed first, because the check below and the count both read the solutions.
    parseTree(puzzle->getRootObject());
    // The count shows the progress of the one solution of changed pieces.
    if (m_lSolutions.size() != 1 || !dynamic_cast<PieceStateSolution*>(m_lSolutions.get(0)))
      QTHROWF(Qel::FatalErrorException,
              "Puzzle script: a differences puzzle needs exactly one solution of piece states (has %d solutions)",
              m_lSolutions.size());
    // The bar's first row; the puzzle's lines keep under it.
    const Rect row = puzzlebar::headingBox();
    m_pCountText = new TextArea("HM::Diffs::Count", "", row.getWidth(), row.getHeight());
    puzzle->addSprite(m_pCountText);
    m_pCountText->setPositionInts(row.left, row.top);
    m_pCountText->setLayer(11014);
    // Fills the text made empty above; it relies on the solution check having passed.
    updateDiffsCount();
    puzzle->phaseCompleted(this);
  } else if (dynamic_cast<PhasePlay*>(newPhase)) {
    m_pState = new PzDiffState(this);
    m_pState->addInputHandler(this);
    newPhase->registerState(m_pState.get());
    puzzle->requestStateChange(m_pState);
  } else {
    PuzzleListener::phaseChanged(oldPhase, newPhase);
  }
}

// Puts the numbers in place of the first two "%d", from left to right: "%d of %d" with 3 and 10
// becomes "3 of 10". A further "%d" and other characters are copied as they stand, and a null
// format gives an empty text.
String PzDifferences::formatCount(const char* format, int found, int total) {
  std::string out;
  int used = 0;
  const int values[2] = {found, total};
  for (const char* p = format ? format : ""; *p; ++p) {
    if (used < 2 && p[0] == '%' && p[1] == 'd') {
      out += std::to_string(values[used++]);
      ++p;
    } else {
      out += *p;
    }
  }
  return String(out.c_str());
}

void PzDifferences::updateDiffsCount() {
  QTRACE();
  QASSERT(m_lSolutions.size() == 1);
  PieceStateSolution* pPieceStateSolution = dynamic_cast<PieceStateSolution*>(m_lSolutions.get(0));
  QASSERT(pPieceStateSolution);
  const int found = pPieceStateSolution->getSolvedCount();
  const int total = pPieceStateSolution->getRequiredCount();
  const char* format = GameApp::getInstance()->getString("PuzzleDiffsCountFormat");
  // The text is null until the init phase has made it.
  if (m_pCountText) m_pCountText->setText(formatCount(format, found, total).getChars());
}

void PzDifferences::changedPieceState(PuzzlePiece* piece, SmartPtr<PuzzlePieceState> oldState) {
  QTRACE();
  // The base handles the change first, and the count is read after it.
  PzDifferencesBase::changedPieceState(piece, oldState);
  updateDiffsCount();
}

bool PzDifferences::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  const bool taken = PzDifferencesBase::onMouseButtonUp(button, x, y);
  // A release the base does not take counts as a wrong guess, whichever mouse button it was. A
  // puzzle without the sound stays silent.
  if (SmartPtr<SoundSample> sound = getPuzzle()->getSfx(taken ? "correct" : "incorrect")) sound->play();
  return taken;
}

void PzDifferences::stateCompleted(State* state) {
  QTRACE();
  if (state == m_pState.get()) getPuzzle()->phaseCompleted(this);
}

List<SmartPtr<PuzzlePiece>> PzDifferences::getRemainingHotspots() {
  List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
  List<SmartPtr<PuzzlePiece>> out;
  for (int i = 0; i < pieces.size(); ++i) {
    // The id has to begin with "hotspot_"; a match further along gives another index and is passed
    // over.
    if (pieces[i]->getId().find("hotspot_") != 0) continue;
    SmartPtr<PuzzlePieceState> s = pieces[i]->getCurrentState();
    // A hotspot with no current state counts as still open.
    if (s && s->getId() == "found") continue;
    out.add(pieces[i]);
  }
  return out;
}

bool PzDifferences::triggerHint() {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> open = getRemainingHotspots();
  if (open.isEmpty()) return false;
  SmartPtr<PuzzlePiece> piece = Qel::randomElement<SmartPtr<PuzzlePiece>>(open);
  List<SmartPtr<Sprite>> sprites = piece->getCurrentState()->getSprites()->getSprites();
  // The effect needs a sprite to circle, so a chosen piece without one gives no hint, even if
  // other differences remain.
  if (sprites.isEmpty()) return false;
  puzzlehud::showHint(sprites.get(0)->getDrawnBounds().getCenter(), 50.0f);
  return true;
}

// --- the play state

PzDiffState::PzDiffState(PzDifferences* owner) : PuzzleSolutionHandlerState(owner) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  SmartPtr<Theme> theme = app->getTheme();
  // The cursor's copy belongs to the puzzle's sprites and stays hidden until the mouse moves over
  // the pictures. Without a theme it has no image.
  m_pCursor = new Sprite(theme ? theme->getDefaultCursor() : SmartPtr<Image>(), 0, 0, 10171);
  owner->getPuzzle()->addSprite(m_pCursor);
  m_pCursor->setVisible(false);
}

bool PzDiffState::stateMouseMove(int x, int y) {
  // Mouse positions are compared with the pictures' place on screen, so the puzzle's offset is
  // added to their bounds.
  Point offset = getOwner()->getPuzzle()->getOffset();
  const int left = static_cast<int>(offset.x);
  const int top = static_cast<int>(offset.y);
  const int right = left + PzDifferences::PICTURE_WIDTH;
  const int bottom = top + PzDifferences::PICTURE_HEIGHT;
  // Once all is found the copy goes: the ending shows the pictures alone.
  const bool solved = m_pSolutionHandler && m_pSolutionHandler->checkAllSolutions();
  if (!solved && left <= x && x < right && top <= y && y < bottom) {
    m_pCursor->setVisible(true);
    // Moves the copy half the width on and wraps at the right edge, so one formula serves both
    // pictures. Were the width 800 and the half 400, 100 from the left would give 500, and 600
    // would give 1000 % 800 = 200.
    m_pCursor->setPositionInts(left + (x - left + PzDifferences::HALF_WIDTH) % PzDifferences::PICTURE_WIDTH, y);
  } else {
    m_pCursor->setVisible(false);
  }
  return false;
}

void PzDiffState::stateUpdate(float) {
  if (m_pSolutionHandler && m_pSolutionHandler->checkAllSolutions()) {
    // Hidden here as well, because the last difference may be found without a further mouse move.
    m_pCursor->setVisible(false);
    finishedState();
  }
}

// Leaving the state in some other way must not leave the copy on screen, as only this state moves
// or hides it.
void PzDiffState::exit(SmartPtr<State>) { m_pCursor->setVisible(false); }
