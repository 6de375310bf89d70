/*
 * Reads a sliding-block puzzle from a script and plays it with the mouse. Script lines build
 * boards and pieces; onBeginMode then checks them, places the sprites and stamps the pieces into
 * lCells, the map that move tests read, while lLayout keeps the ground beneath. A press selects a
 * piece, mouse moves drive tryMove in steps of up to one cell, and the release snaps the piece and
 * tests the goal. A piece's stamp must match its nCol and nRow, so a change of cell runs unstamp,
 * new cell, stamp, in that order.
 */
#include "classic/pz-klotski.h"

#include <cmath>
#include <cstdlib>

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Toward zero, held within the range of int whatever the script gave.
int truncated(float v) {
  // NaN is the one value that differs from itself; casting it, or a float beyond the range of int,
  // would be undefined behaviour.
  if (!(v == v)) return 0;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return static_cast<int>(v);
}

// The largest cell side a board may have.
constexpr float kMaxCell = 10000.0f;

}  // namespace

// These three samples start as emptySoundSample, so their play calls need no null test;
// m_pSfxMatch starts null and is tested before use.
PuzzleKlotski::PuzzleKlotski(const List<String>& args)
    : PuzzleMode(TYPE_NAME),
      m_pSfxSlide(emptySoundSample),
      m_pSfxWrong(emptySoundSample),
      m_pSfxSelect(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

// The two lists own the boards and pieces; m_pBoard, m_pSelected and the reader's context merely
// point into them.
PuzzleKlotski::~PuzzleKlotski() {
  for (int i = 0; i < m_lBoards.size(); ++i) delete m_lBoards[i];
  for (int i = 0; i < m_lPieces.size(); ++i) delete m_lPieces[i];
}

SuspendableMode* PuzzleKlotski::create(const List<String>& args) { return new PuzzleKlotski(args); }

// The whole script is read before anything is checked, since a piece's Position and Row lines may
// come in either order. Stamping comes last because it needs the final board and the final cells.
void PuzzleKlotski::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  GameApp::getInstance()->showCursor(true);
  PuzzleKlotskiContext context;
  readScript(m_sScriptName.getChars(), &context);
  m_bDragging = false;
  m_nAxis = -1;
  if (!m_pBoard) QTHROW(Qel::FatalErrorException, "Klotski : the script gives no Board");
  // Every filled cell of every piece lies on the board.
  for (int i = 0; i < m_lPieces.size(); ++i) {
    const PuzzleKlotskiPiece* piece = m_lPieces[i];
    for (int r = 0; r < piece->lShape.size(); ++r)
      for (int c = 0; c < piece->lShape[r].size(); ++c) {
        if (piece->lShape[r][c] == 0) continue;
        // Added in 64 bits, as a script position near the int limit plus the shape index would
        // overflow an int. Zero shape cells were skipped above, so they may hang over the edge.
        const int64_t row = static_cast<int64_t>(piece->nRow) + r, col = static_cast<int64_t>(piece->nCol) + c;
        if (row < 0 || row >= m_pBoard->lLayout.size() || col < 0 ||
            col >= m_pBoard->lLayout[static_cast<int>(row)].size())
          QTHROWF(Qel::FatalErrorException, "Klotski : piece %d at column %d, row %d lies off the board", i,
                  piece->nCol, piece->nRow);
      }
  }
  for (int i = 0; i < m_lPieces.size(); ++i) {
    PuzzleKlotskiPiece* piece = m_lPieces[i];
    addSprite(piece->pSprite);
    piece->pSprite->setPosition(cellPosition(piece->nCol, piece->nRow));
    stamp(piece);
  }
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleKlotskiKeywords[] = {"board", "row", "position", "goalsprite", "piece", "lockongoal",
                                              "sfxslide", "sfxselect", "sfxwrong", "sfxmatch", nullptr};
}  // namespace

List<String> PuzzleKlotski::getKeywords() { return wordList(kPuzzleKlotskiKeywords); }

// Own keywords are handled here, others by the base. The get calls without an index take tokens
// from the cursor m_iSRToken, which is set to 1 to step over the keyword. Row, Position and
// GoalSprite lines apply to the latest Board or Piece remembered in the context.
bool PuzzleKlotski::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleKlotskiKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  // Null for a context of another type; the branches that store into the context assert it, the
  // sound and LockOnGoal ones do without.
  PuzzleKlotskiContext* pCtx = dynamic_cast<PuzzleKlotskiContext*>(context);

  if (command == "board") {
    // The seven are the keyword, two counts, two cell sizes and the origin's x and y; a cell
    // offset may follow.
    requireTokens(tokens, 7);
    QASSERT(pCtx);
    PuzzleKlotskiBoard* board = new PuzzleKlotskiBoard();
    // Listed before its values are read, so the destructor still finds the board when a bad value
    // raises an error.
    m_lBoards.add(board);
    board->grid.columns = getInt(tokens);
    board->grid.rows = getInt(tokens);
    // Both sizes are tested below in negated form so that NaN fails too. A size of at least 1
    // keeps the int divisors in tryMove from being zero.
    board->grid.cellWidth = getFloat(tokens);
    board->grid.cellHeight = getFloat(tokens);
    board->grid.origin = getPoint(tokens);
    if (tokens.size() > 7) board->grid.cellOffset = getPoint(tokens);
    // The slide divides by the cells' whole-pixel sizes.
    if (!(board->grid.cellWidth >= 1.0f && board->grid.cellWidth <= kMaxCell) ||
        !(board->grid.cellHeight >= 1.0f && board->grid.cellHeight <= kMaxCell))
      QTHROWF(Qel::FatalErrorException, "Klotski : bad cell size %g x %g", static_cast<double>(board->grid.cellWidth),
              static_cast<double>(board->grid.cellHeight));
    m_pBoard = board;
    pCtx->pBoard = board;
    // Without this, the new board's rows would be added to the shape of the previous piece.
    pCtx->pPiece = nullptr;
    return true;
  }
  if (command == "row") {
    requireTokens(tokens, 2);
    QASSERT(pCtx);
    List<int> row;
    // Here i only counts; each getInt takes the next token at the cursor.
    for (int i = 1; i < tokens.size(); ++i) row.add(getInt(tokens));
    if (pCtx->pPiece) {
      pCtx->pPiece->lShape.add(row);
    } else if (pCtx->pBoard) {
      // Both copies start equal and must keep the same row lengths, because unstamp indexes
      // lLayout with a cell it has checked against lCells only.
      pCtx->pBoard->lLayout.add(row);
      pCtx->pBoard->lCells.add(row);
    } else {
      QTHROW(Qel::FatalErrorException, "Klotski : Row before any Board or Piece");
    }
    return true;
  }
  if (command == "position" || command == "goalsprite") {
    requireTokens(tokens, command == "position" ? 3 : 4);
    QASSERT(pCtx);
    if (!pCtx->pPiece)
      QTHROWF(Qel::FatalErrorException, "Klotski : %s before any Piece", tokens[0].getChars());
    PuzzleKlotskiPiece* piece = pCtx->pPiece;
    if (command == "position") {
      piece->nCol = getInt(tokens);
      piece->nRow = getInt(tokens);
    } else {
      const String image = getString(tokens, 1, true);
      const int x = getInt(tokens);
      const int y = getInt(tokens);
      // Only made here; it joins the scene when the piece locks on its goal.
      piece->pGoalSprite = new Sprite(image.getChars(), m_ptOffset + Point(static_cast<float>(x), static_cast<float>(y)),
                                      GOAL_SPRITE_LAYER);
      if (!m_rcClipRect.isEmpty()) piece->pGoalSprite->setClipRect(m_rcClipRect);
    }
    return true;
  }
  if (command == "piece") {
    requireTokens(tokens, 3);
    QASSERT(pCtx);
    int type = 0;
    if (tokens[2] == "h")
      type = TYPE_HORIZONTAL;
    else if (tokens[2] == "v")
      type = TYPE_VERTICAL;
    else if (tokens[2] == "b")
      type = TYPE_BOTH;
    else
      QTHROWF(Qel::FatalErrorException, "Unknown type: %s\n", tokens[2].getChars());
    PuzzleKlotskiPiece* piece = new PuzzleKlotskiPiece();
    // Listed before its image is loaded, so a failure there still leaves the piece to the
    // destructor.
    m_lPieces.add(piece);
    // Any fourth token, whatever its text, marks a goal piece: "h" with one gives 2 | 8 = 10.
    piece->nType = type | (tokens.size() > 3 ? TYPE_GOAL : 0);
    // The position is a placeholder until onBeginMode knows the piece's cell.
    piece->pSprite = new Sprite(getImage(tokens, 1)->clone(false), Point(0, 0), PIECE_LAYER);
    if (!m_rcClipRect.isEmpty()) piece->pSprite->setClipRect(m_rcClipRect);
    pCtx->pPiece = piece;
    return true;
  }
  if (command == "lockongoal") {
    requireTokens(tokens, 2);
    m_bLockOnGoal = getBool(tokens, 1);
    return true;
  }
  if (command == "sfxslide" || command == "sfxselect" || command == "sfxwrong" || command == "sfxmatch") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    if (command == "sfxslide")
      m_pSfxSlide = sample;
    else if (command == "sfxselect")
      m_pSfxSelect = sample;
    else if (command == "sfxwrong")
      m_pSfxWrong = sample;
    else
      m_pSfxMatch = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// With cells 40 wide, column 3 lies 120 to the right of the board's origin.
Point PuzzleKlotski::cellPosition(int c, int r) const {
  return m_ptOffset + m_pBoard->grid.origin +
         Point(m_pBoard->grid.cellWidth * static_cast<float>(c), m_pBoard->grid.cellHeight * static_cast<float>(r));
}

bool PuzzleKlotski::onBoard(const List<List<int>>& rows, int c, int r) {
  // The row is tested first, since rows[r] may only be read once r is valid. Each row is measured
  // by its own length, so ragged boards work.
  return r >= 0 && r < rows.size() && c >= 0 && c < rows[r].size();
}

// The -1 equals neither CELL_FREE nor CELL_GOAL, which is what makes canPlace refuse cells off the
// board.
int PuzzleKlotski::cellAt(const List<List<int>>& rows, int c, int r) { return onBoard(rows, c, r) ? rows[r][c] : -1; }

// Writes the non-zero shape cells at the piece's current nCol and nRow; zero cells leave the map
// alone, so another piece may stand in a hollow of this one.
void PuzzleKlotski::stamp(PuzzleKlotskiPiece* piece) {
  for (int i = 0; i < piece->lShape.size(); ++i)
    for (int j = 0; j < piece->lShape[i].size(); ++j) {
      const int v = piece->lShape[i][j];
      if (v != 0 && onBoard(m_pBoard->lCells, piece->nCol + j, piece->nRow + i))
        m_pBoard->lCells[piece->nRow + i][piece->nCol + j] = v;
    }
}

// Puts the ground from lLayout back, so a vacated goal cell reads 2 again instead of 0. Must run
// while nCol and nRow still name the stamped cell.
void PuzzleKlotski::unstamp(PuzzleKlotskiPiece* piece) {
  for (int i = 0; i < piece->lShape.size(); ++i)
    for (int j = 0; j < piece->lShape[i].size(); ++j) {
      const int r = piece->nRow + i, c = piece->nCol + j;
      if (piece->lShape[i][j] != 0 && onBoard(m_pBoard->lCells, c, r))
        m_pBoard->lCells[r][c] = m_pBoard->lLayout[r][c];
    }
}

bool PuzzleKlotski::canPlace(PuzzleKlotskiPiece* piece, int c, int r) {
  // The piece is lifted first so that it can't block itself: one two cells wide moving a column
  // right would meet its own right half.
  unstamp(piece);
  bool free = true;
  for (int i = 0; i < piece->lShape.size() && free; ++i)
    for (int j = 0; j < piece->lShape[i].size() && free; ++j) {
      if (piece->lShape[i][j] == 0) continue;
      const int v = cellAt(m_pBoard->lCells, c + j, r + i);
      if (v != CELL_FREE && v != CELL_GOAL) free = false;
    }
  // Put back at the old cell whatever the answer; moving the piece is left to the caller.
  stamp(piece);
  return free;
}

// Compares with lLayout, because in lCells the piece's own stamp covers the goal cells. Only shape
// cells of value 4 count; a piece without one is on its goal anywhere.
bool PuzzleKlotski::isOnGoal(PuzzleKlotskiPiece* piece) {
  for (int i = 0; i < piece->lShape.size(); ++i)
    for (int j = 0; j < piece->lShape[i].size(); ++j)
      if (piece->lShape[i][j] == SHAPE_GOAL &&
          cellAt(m_pBoard->lLayout, piece->nCol + j, piece->nRow + i) != CELL_GOAL)
        return false;
  return true;
}

// Pieces without the goal flag are ignored, so with no goal piece at all the answer is true.
bool PuzzleKlotski::allOnGoal() {
  for (int i = 0; i < m_lPieces.size(); ++i)
    if ((m_lPieces[i]->nType & TYPE_GOAL) && !isOnGoal(m_lPieces[i])) return false;
  return true;
}

int PuzzleKlotski::countOnGoal() {
  int n = 0;
  for (int i = 0; i < m_lPieces.size(); ++i)
    if ((m_lPieces[i]->nType & TYPE_GOAL) && isOnGoal(m_lPieces[i])) ++n;
  return n;
}

// Doesn't ask canPlace: it relies on tryMove having tested the cells the sprite was moved over.
void PuzzleKlotski::snap(PuzzleKlotskiPiece* piece, bool half) {
  QTRACE();
  const Grid& grid = m_pBoard->grid;
  const Point p = piece->pSprite->getPosition() - m_ptOffset - grid.origin;
  // Half a cell turns truncation into rounding: with cells 40 wide, an offset of 70 gives (70 +
  // 20) / 40 = 2, but 70 / 40 = 1 without it.
  const float h = half ? grid.cellWidth / 2.0f : 0.0f;
  const float v = half ? grid.cellHeight / 2.0f : 0.0f;
  const int c = truncated((p.x + h) / grid.cellWidth);
  const int r = truncated((p.y + v) / grid.cellHeight);
  if (c != piece->nCol || r != piece->nRow) {
    unstamp(piece);
    piece->nCol = c;
    piece->nRow = r;
    stamp(piece);
  }
  piece->pSprite->setPosition(cellPosition(piece->nCol, piece->nRow));
  // The sprite may have jumped, so the grip is measured anew from where it now stands.
  m_ptGrabOffset = GameApp::getInstance()->getMousePoint() - piece->pSprite->getPosition();
}

// Tests the neighbouring cell in direction dir, moves the sprite, then updates the cell if the
// corner has left it. The caller repeats it for longer drags.
bool PuzzleKlotski::tryMove(PuzzleKlotskiPiece* piece, int dir, bool horizontal, const Point& target) {
  QTRACE();
  const Grid& grid = m_pBoard->grid;
  const int testCol = horizontal ? piece->nCol + dir : piece->nCol;
  const int testRow = horizontal ? piece->nRow : piece->nRow + dir;
  const Point position = piece->pSprite->getPosition();
  Point delta = target - position;
  // Limited to one cell, because only the next cell is tested and a longer step could pass over a
  // blocked one.
  if (std::fabs(delta.x) > grid.cellWidth) delta.x = static_cast<float>(dir) * grid.cellWidth;
  if (std::fabs(delta.y) > grid.cellHeight) delta.y = static_cast<float>(dir) * grid.cellHeight;
  const Point n = position + delta;
  const Point rel = n - m_ptOffset - grid.origin;
  const int g = truncated(rel.x / grid.cellWidth);
  const int h = truncated(rel.y / grid.cellHeight);
  // nCol and nRow follow the top left corner. With cells 40 wide, going left from 110 to 90 stays
  // in column 2 and needs no test, while going right from 80 to 90 also stays there but pushes the
  // far edge into new ground.
  const bool stays = dir < 0 && (horizontal ? g == piece->nCol : h == piece->nRow);
  if (stays || canPlace(piece, testCol, testRow)) {
    piece->pSprite->setPosition(n);
    if (g == piece->nCol && h == piece->nRow) {
      const int ox = truncated(n.x - m_ptOffset.x - grid.origin.x);
      const int oy = truncated(n.y - m_ptOffset.y - grid.origin.y);
      // Exactly on a cell the axis is released, so a piece of type "b" may turn there; between
      // cells it must keep its line.
      if (ox % static_cast<int>(grid.cellWidth) == 0 && oy % static_cast<int>(grid.cellHeight) == 0) {
        m_ptGrabOffset = GameApp::getInstance()->getMousePoint() - n;
        m_nAxis = -1;
      }
    } else {
      unstamp(piece);
      piece->nCol = g;
      piece->nRow = h;
      stamp(piece);
      // Going right or down, a crossing is cut back to the cell that was tested: from 110 to 130
      // enters column 3, and left at 130 the piece would reach into the untested column 4, so it
      // is set to 120.
      if (dir == 1) {
        snap(piece, false);
        m_nAxis = -1;
      }
    }
    return true;
  }
  // The isPlaying test keeps a drag held against an obstacle from restarting the sound at each
  // mouse move.
  if (!m_pSfxWrong->isPlaying()) m_pSfxWrong->play();
  snap(piece, false);
  m_nAxis = -1;
  return false;
}

bool PuzzleKlotski::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // A piece already selected stays so until its release; a second press can't swap it.
  if (m_bEnded || button != 1 || m_pSelected) return true;
  for (int i = 0; i < m_lPieces.size(); ++i) {
    PuzzleKlotskiPiece* piece = m_lPieces[i];
    // The first unlocked piece in script order whose bounds hold the point is taken.
    if (piece->bLocked || !piece->pSprite->hitTestBoundsXY(x, y)) continue;
    m_pSelected = piece;
    m_bDragging = true;
    m_ptGrabOffset = Point(static_cast<float>(x), static_cast<float>(y)) - piece->pSprite->getPosition();
    m_ptPressPoint = Point(static_cast<float>(x), static_cast<float>(y));
    m_pSfxSelect->play();
    break;
  }
  return true;
}

bool PuzzleKlotski::onMouseMove(int x, int y) {
  QTRACE();
  if (!m_bDragging || m_bEnded || !m_pSelected) return true;
  PuzzleKlotskiPiece* piece = m_pSelected;
  if (m_nAxis == -1) {
    // The larger travel since the press decides, a tie going to horizontal: from (100, 100) to
    // (104, 97) is 4 against 3, so horizontal. TYPE_BOTH is a bit of its own, not the sum of the
    // other two; a single-axis piece copies its type, goal bit included, hence the masks below.
    if (piece->nType & TYPE_BOTH)
      m_nAxis = std::fabs(m_ptPressPoint.x - static_cast<float>(x)) >= std::fabs(m_ptPressPoint.y - static_cast<float>(y))
                    ? TYPE_HORIZONTAL
                    : TYPE_VERTICAL;
    else
      m_nAxis = piece->nType;
  }
  const Grid& grid = m_pBoard->grid;
  const Point p = piece->pSprite->getPosition();
  Point target;
  float d = 0.0f;
  int s = 0;
  bool horizontal = false;
  if (m_nAxis & TYPE_HORIZONTAL) {
    horizontal = true;
    target = Point(static_cast<float>(x - truncated(m_ptGrabOffset.x)), p.y);
    d = target.x - p.x;
    s = truncated(d / grid.cellWidth);
  } else if (m_nAxis & TYPE_VERTICAL) {
    target = Point(p.x, static_cast<float>(y - truncated(m_ptGrabOffset.y)));
    d = target.y - p.y;
    s = truncated(d / grid.cellHeight);
  } else {
    return true;
  }
  const int dir = d > 0.0f ? 1 : d < 0.0f ? -1 : 0;
  // Whole cells plus one step for the rest: a drag of 100 over cells 40 wide gives s = 2 and steps
  // of 40, 40 and 20. Leftward both values are negative and n counts up to 0; with no travel the
  // loop doesn't run.
  for (int n = s + dir; n != 0; n -= dir) {
    const Point before = piece->pSprite->getPosition();
    const bool moved = tryMove(piece, dir, horizontal, target);
    if (piece->pSprite->getPosition() != before && !m_pSfxSlide->isPlaying()) m_pSfxSlide->play();
    if (!moved) break;
  }
  return true;
}

bool PuzzleKlotski::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  if (button != 1 || !m_bDragging || m_bEnded || !m_pSelected) return true;
  PuzzleKlotskiPiece* piece = m_pSelected;
  // Must come before the goal test, which reads nCol and nRow rather than the sprite's position.
  snap(piece, true);
  if (piece->nType & TYPE_GOAL) {
    if (!piece->bLocked && m_bLockOnGoal && isOnGoal(piece)) {
      // Only the sprite changes on locking; the stamp stays in lCells, so a locked piece still
      // blocks the others.
      piece->bLocked = true;
      // Without SfxMatch locking is silent.
      if (m_pSfxMatch) m_pSfxMatch->play();
      if (piece->pGoalSprite) {
        addSprite(piece->pGoalSprite);
        removeSprite(piece->pSprite);
      }
    }
    // Asked at each release of a goal piece, whether or not locking is on.
    if (allOnGoal()) onCallback(ID_SOLVED, 0);
  }
  m_pSelected = nullptr;
  m_bDragging = false;
  m_nAxis = -1;
  return true;
}
