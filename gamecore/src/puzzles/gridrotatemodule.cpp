/*
 * Runs a puzzle whose tiles must all be turned upright. The init phase reads the script and gives
 * the tiles random quarter turns; the play phase hands control to a GridPieceState. Each click
 * there turns one tile, then updateBoardState locks completed rows and columns and tests for a
 * win. A win finishes the state, which reaches stateCompleted and ends the phase. Tiles are found
 * by cell as row * columns + column, so piece order must follow the grid.
 */
#include "puzzles/gridrotatemodule.h"

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "puzzles/puzzlephases.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

const char* const kDefault = "default";
const char* const kLock = "lock";

// Sounds are optional: a name the puzzle has no sample for is silently skipped.
void play(Puzzle* puzzle, const char* name) {
  SmartPtr<SoundSample> s = puzzle->getSfx(name);
  if (s) s->play();
}

}  // namespace

// PzGridRotate

PzGridRotate::PzGridRotate(Puzzle* puzzle) : PuzzleSpotHandler(puzzle) {}

PzGridRotate::~PzGridRotate() = default;

void PzGridRotate::parseTree(SmartPtr<Object> root) {
  QTRACE();
  PuzzleSpotHandler::parseTree(root);
  SmartPtr<Grid> grid = getGrid();
  if (!grid) QTHROW(Qel::FatalErrorException, "Puzzle script: the spots of a grid-rotate puzzle must be a grid");
  int cells = grid->columns * grid->rows;
  int pieces = getPuzzlePieces().size();
  // updateBoardState indexes pieces by cell without further checks, and this keeps those indexes
  // valid. For 3 columns and 2 rows the last index is 1 * 3 + 2 = 5, so six pieces are needed.
  // Extra pieces are allowed, and they too must be upright to win.
  if (pieces < cells)
    QTHROWF(Qel::FatalErrorException, "Puzzle script: a grid of %d cells needs as many pieces (have %d)", cells, pieces);
  SmartPtr<Value> v = root->getPath("/puzzle");
  Object* puzzle = v ? v->asObject() : nullptr;
  if (!puzzle) return;
  m_bLockColumns = puzzle->getBool("/lockColumns", false);
  m_bLockRows = puzzle->getBool("/lockRows", false);
}

void PzGridRotate::phaseChanged(Phase* previous, Phase* current) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(current)) {
    parseTree(getPuzzle()->getRootObject());
    Qel::Random random;
    List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
    // Only multiples of 90 are used, because play turns by 90 as well and any other start angle
    // could never come back to upright.
    for (int i = 0; i < pieces.size(); ++i)
      pieces[i]->getCurrentState()->getSprites()->setRotation(static_cast<float>(random.getInt(0, 3) * 90));
    getPuzzle()->phaseCompleted(this);
    return;
  }
  if (dynamic_cast<PhasePlay*>(current)) {
    // Built here and not in the constructor, since the lock flags are known only after parseTree
    // has run in the init phase.
    m_pState = SmartPtr<GridPieceState>(new GridPieceState(this, m_bLockColumns, m_bLockRows));
    current->registerState(m_pState.get());
    getPuzzle()->requestStateChange(m_pState);
    return;
  }
  PuzzleListener::phaseChanged(previous, current);
}

void PzGridRotate::stateCompleted(State* state) {
  QTRACE();
  if (dynamic_cast<GridPieceState*>(state)) getPuzzle()->phaseCompleted(this);
}

// GridPieceState

GridPieceState::GridPieceState(PzGridRotate* puzzle, bool lockColumns, bool lockRows)
    : State(puzzle), m_pPuzzle(puzzle), m_bLockColumns(lockColumns), m_bLockRows(lockRows) {}

bool GridPieceState::stateMouseButtonUp(int button, int x, int y) {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> pieces = m_pPuzzle->getPuzzlePieces();
  Point p(static_cast<float>(x), static_cast<float>(y));
  for (int i = 0; i < pieces.size(); ++i) {
    SmartPtr<PuzzlePieceState> s = pieces[i]->getCurrentState();
    // A tile in another state, such as a locked one, can no longer be turned.
    if (s->getId() != kDefault) continue;
    SmartPtr<ISpriteContainer> c = s->getSprites();
    if (!c->findSprite(p, List<SmartPtr<Sprite>>())) continue;
    float step = (button == 0x04 || button == 0x08) ? -90.0f : 90.0f;
    // The angle is not wrapped: 270 + 90 gives 360 and 0 - 90 gives -90. isPieceCorrect allows for
    // this by taking the remainder.
    c->setRotation(c->getRotation() + step);
    play(m_pPuzzle->getPuzzle(), "select");
    updateBoardState();
    return true;
  }
  return false;
}

bool GridPieceState::isPieceCorrect(SmartPtr<PuzzlePiece> piece) {
  int angle = static_cast<int>(piece->getCurrentState()->getSprites()->getRotation());
  return angle % 360 == 0;
}

bool GridPieceState::checkWin() {
  List<SmartPtr<PuzzlePiece>> pieces = m_pPuzzle->getPuzzlePieces();
  for (int i = 0; i < pieces.size(); ++i)
    if (!isPieceCorrect(pieces[i])) return false;
  return true;
}

void GridPieceState::updateBoardState() {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> pieces = m_pPuzzle->getPuzzlePieces();
  SmartPtr<Grid> grid = m_pPuzzle->getGrid();
  int columns = grid ? grid->columns : 0;
  int rows = grid ? grid->rows : 0;
  List<SmartPtr<PuzzlePiece>> lock;
  // Locking applies only to tiles still in the default state, so a tile locked earlier is neither
  // changed nor announced again.
  auto isDefault = [](const SmartPtr<PuzzlePiece>& p) { return p->getCurrentState()->getId() == kDefault; };
  if (m_bLockRows) {
    for (int r = 0; r < rows; ++r) {
      bool upright = true;
      // Stops at the first tile that is not upright; locked tiles count as well, through the
      // sprites of their lock state.
      for (int c = 0; c < columns && upright; ++c) upright = isPieceCorrect(pieces.get(r * columns + c));
      if (!upright) continue;
      for (int c = 0; c < columns; ++c)
        if (isDefault(pieces.get(r * columns + c))) lock.add(pieces.get(r * columns + c));
    }
  }
  if (m_bLockColumns) {
    for (int c = 0; c < columns; ++c) {
      bool upright = true;
      for (int r = 0; r < rows && upright; ++r) upright = isPieceCorrect(pieces.get(r * columns + c));
      if (!upright) continue;
      for (int r = 0; r < rows; ++r) {
        SmartPtr<PuzzlePiece> p = pieces.get(r * columns + c);
        // A tile where a completed row and column cross may have been collected by the row pass
        // already; without this test it would be locked twice.
        if (isDefault(p) && !lock.containsValue(p)) lock.add(p);
      }
    }
  }
  // The changes wait until both passes are done, so the sound plays once however many lines were
  // completed by the turn.
  if (!lock.isEmpty()) {
    play(m_pPuzzle->getPuzzle(), "lock");
    for (int i = 0; i < lock.size(); ++i) lock[i]->changeState(lock[i]->getState(kLock), true);
  }
  // Tested after locking, so a winning turn still locks its last row or column first.
  if (checkWin()) finishedState();
}
