/*
 * Deals the script's tiles onto a square or hexagonal grid and lets clicks turn them until they
 * stand right. The tiles lie in one list, row after row, and that order alone ties a tile to its
 * cell, so the item count must match the cell count before dealing. Each turn ends in checkLines,
 * which locks finished lines, refreshes the pictures and then asks isSolved; with locking on,
 * isSolved reads only the lock flags, so the locking has to come first.
 */
#include "classic/pz-gridrotate.h"

#include <algorithm>

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleGridRotate::PuzzleGridRotate(const List<String>& args)
    : PuzzleMode(TYPE_NAME), m_pSfxSelect(emptySoundSample), m_pSfxCorrect(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzleGridRotate::~PuzzleGridRotate() {
  for (int i = 0; i < m_lItems.size(); ++i) delete m_lItems[i];
  delete m_pHexGrid;
}

SuspendableMode* PuzzleGridRotate::create(const List<String>& args) { return new PuzzleGridRotate(args); }

void PuzzleGridRotate::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  // Cleared before reading, so that the checks below see only the grids this script gives.
  m_pGrid = SmartPtr<Grid>();
  delete m_pHexGrid;
  m_pHexGrid = nullptr;
  readScript(m_sScriptName.getChars(), nullptr);
  // The turn and the line check follow one grid, which must fit the items.
  if (m_pGrid && m_pHexGrid) QTHROW(Qel::FatalErrorException, "GridRotate : the script gives both Grid and HexGrid");
  if (!m_pGrid && !m_pHexGrid) QTHROW(Qel::FatalErrorException, "GridRotate : the script gives no Grid or HexGrid");
  int cells = 0;
  if (m_pGrid) {
    if (m_pGrid->columns < 1 || m_pGrid->rows < 1)
      QTHROWF(Qel::FatalErrorException, "GridRotate : the grid has no cells (%d x %d)", m_pGrid->columns,
              m_pGrid->rows);
    requireGrid("GridRotate", m_pGrid->columns, m_pGrid->rows);
    cells = m_pGrid->columns * m_pGrid->rows;
  } else {
    if (m_pHexGrid->evenRowCells < 0 || m_pHexGrid->oddRowCells < 0 || m_pHexGrid->rows < 1)
      QTHROW(Qel::FatalErrorException, "GridRotate : the hexagonal grid has no cells");
    requireGrid("GridRotate", std::max({m_pHexGrid->evenRowCells, m_pHexGrid->oddRowCells, 1}), m_pHexGrid->rows);
    // Even and odd rows may differ in length: 4 and 3 cells over 5 rows make 4 + 3 + 4 + 3 + 4 =
    // 18.
    for (int r = 0; r < m_pHexGrid->rows; ++r) cells += r % 2 == 0 ? m_pHexGrid->evenRowCells : m_pHexGrid->oddRowCells;
  }
  if (cells != m_lItems.size())
    QTHROWF(Qel::FatalErrorException, "GridRotate : %d items for %d cells", m_lItems.size(), cells);

  Qel::Random random;
  int next = 0;
  if (m_pGrid) {
    for (int r = 0; r < m_pGrid->rows; ++r) {
      for (int c = 0; c < m_pGrid->columns; ++c) {
        PuzzleGridItem* item = m_lItems[next++];
        addSprite(item->pSprite);
        item->pSprite->setRotation(90.0f * random.getInt(0, 3));
        item->pSprite->setPosition(m_ptOffset + m_pGrid->origin +
                                   Point(m_pGrid->cellWidth * c, m_pGrid->cellHeight * r));
      }
    }
  } else {
    for (int r = 0; r < m_pHexGrid->rows; ++r) {
      const int count = r % 2 == 0 ? m_pHexGrid->evenRowCells : m_pHexGrid->oddRowCells;
      const int shift = r % 2 == 0 ? m_pHexGrid->evenRowShift : m_pHexGrid->oddRowShift;
      for (int c = 0; c < count; ++c) {
        PuzzleGridItem* item = m_lItems[next++];
        addSprite(item->pSprite);
        // The range starts at 1, so no hexagonal tile is dealt at 0, as a square one may be.
        item->pSprite->setRotation(60.0f * random.getInt(1, 5));
        item->pSprite->setPosition(m_ptOffset + m_pHexGrid->origin +
                                   Point(m_pHexGrid->cellWidth * c + shift, m_pHexGrid->rowHeight * r));
      }
    }
  }
  // The board never starts solved, and a tile dealt upright shows as done
  // from the start: the player never has to turn a right tile round.
  PuzzleGridItem* first = nullptr;
  bool allUpright = true;
  for (int i = 0; i < m_lItems.size(); ++i) {
    if (m_lItems[i]->bFake) continue;
    if (!first) first = m_lItems[i];
    if (!isUpright(m_lItems[i], true)) allUpright = false;
  }
  // All upright means that each angle is a multiple of 360, or of 180 for a half tile. One step of
  // 60 or 90 takes the first real tile off both.
  if (first && allUpright) first->pSprite->setRotation(first->pSprite->getRotation() + (m_pHexGrid ? 60.0f : 90.0f));
  // Called directly and not through checkLines: a line dealt upright is locked without a sound and
  // without ID_SOLVED.
  lockUprightLines();
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleGridRotateKeywords[] = {"item", "grid", "hexgrid", "sfxselect", "sfxcorrect", "lockitems",
                                                 nullptr};
}  // namespace

List<String> PuzzleGridRotate::getKeywords() { return wordList(kPuzzleGridRotateKeywords); }

bool PuzzleGridRotate::processLine(ScriptReaderContext* context, List<String>& tokens,
                                   Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleGridRotateKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "item") {
    requireTokens(tokens, 3);
    PuzzleGridItem* item = new PuzzleGridItem();
    m_lItems.add(item);
    const int centre = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;
    // Cloned first, so moving the insertion point does not touch an image that other items may
    // share.
    item->pDoneImage = getImage(getString(tokens, 1, true).getChars())->clone(false);
    item->pDoneImage->alignInsPoint(centre);
    item->pPlayImage = getImage(getString(tokens, 2, true).getChars())->clone(false);
    item->pPlayImage->alignInsPoint(centre);
    // The place is set in onBeginMode once the grid is known, so items may stand before or after
    // it in the script.
    item->pSprite = new Sprite(item->pPlayImage, Point(0, 0), ITEM_LAYER);
    if (tokens.size() > 3) {
      if (tokens[3] == String("half")) item->bHalf = true;
      if (tokens[3] == String("fake")) item->bFake = true;
    }
    return true;
  }
  if (command == "grid") {
    requireTokens(tokens, 7);
    SmartPtr<Grid> grid(new Grid());
    grid->columns = getInt(tokens);
    grid->rows = getInt(tokens);
    grid->cellWidth = getFloat(tokens);
    grid->cellHeight = getFloat(tokens);
    grid->origin = getPoint(tokens);
    if (tokens.size() > 8) grid->cellOffset = getPoint(tokens);
    m_pGrid = grid;
    return true;
  }
  if (command == "hexgrid") {
    requireTokens(tokens, 10);
    HexGrid* grid = new HexGrid();
    // This grid is held by a plain pointer, so it is freed here if a value throws; the old grid is
    // replaced only after the whole line has been read.
    try {
      grid->evenRowCells = getInt(tokens);
      grid->oddRowCells = getInt(tokens);
      grid->rows = getInt(tokens);
      grid->cellWidth = getFloat(tokens);
      grid->rowHeight = getFloat(tokens);
      grid->origin = getPoint(tokens);
      grid->evenRowShift = getInt(tokens);
      grid->oddRowShift = getInt(tokens);
      if (tokens.size() > 11) grid->cellOffset = getPoint(tokens);
    } catch (...) {
      delete grid;
      throw;
    }
    delete m_pHexGrid;
    m_pHexGrid = grid;
    return true;
  }
  if (command == "sfxselect" || command == "sfxcorrect") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxselect" ? m_pSfxSelect : m_pSfxCorrect) = sample;
    return true;
  }
  if (command == "lockitems") {
    requireTokens(tokens, 2);
    m_bLockItems = getBool(tokens, 1);
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// The remainder lets the angle run past a full turn or below zero: 450 % 360 = 90 is not upright,
// -360 % 360 = 0 is. A half tile at 180 passes with half set, as 180 % 180 = 0, and fails without
// it.
bool PuzzleGridRotate::isUpright(const PuzzleGridItem* item, bool half) {
  const int degrees = static_cast<int>(item->pSprite->getRotation());
  return degrees % ((half && item->bHalf) ? 180 : 360) == 0;
}

bool PuzzleGridRotate::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  if (m_bEnded) return true;
  const Point p(static_cast<float>(x), static_cast<float>(y));
  PuzzleGridItem* turned = nullptr;
  for (int i = 0; i < m_lItems.size() && !turned; ++i) {
    PuzzleGridItem* item = m_lItems[i];
    // With LockItems off, a locked tile can still be turned. A skipped tile leaves the click to
    // one listed after it.
    if (item->bFake || (!item->bUnlocked && m_bLockItems)) continue;
    if (item->pSprite->hitTest(p)) turned = item;
  }
  if (!turned) return true;
  float step = m_pHexGrid ? 60.0f : 90.0f;
  if (button == 4 || button == 8) step = -step;
  turned->pSprite->setRotation(turned->pSprite->getRotation() + step);
  m_pSfxSelect->play();
  checkLines();
  return true;
}

// Tests the whole line before locking any of it, so one wrong tile leaves the line as it was. The
// stride serves both directions: with 4 columns and 3 rows, row 1 has first 4 and stride 1, tiles
// 4 to 7, and column 2 has first 2 and stride 4, tiles 2, 6 and 10. A line already locked gives
// false, so its sound is not repeated.
bool PuzzleGridRotate::lockLine(int first, int count, int stride, bool half) {
  for (int k = 0; k < count; ++k) {
    const PuzzleGridItem* item = m_lItems[first + k * stride];
    if (!item->bFake && !isUpright(item, half)) return false;
  }
  bool sound = false;
  for (int k = 0; k < count; ++k) {
    PuzzleGridItem* item = m_lItems[first + k * stride];
    if (item->bFake) continue;
    if (item->bUnlocked) sound = true;
    item->bUnlocked = false;
  }
  return sound;
}

void PuzzleGridRotate::showUprightTiles() {
  for (int i = 0; i < m_lItems.size(); ++i) {
    PuzzleGridItem* item = m_lItems[i];
    if (item->bFake) continue;
    // The half argument must match what lockUprightLines passes, true on the square grid and false
    // on the hexagonal one, or a tile could look done at an angle that does not count for its
    // line.
    item->pSprite->setImage(isUpright(item, !m_pHexGrid) ? item->pDoneImage : item->pPlayImage);
  }
}

void PuzzleGridRotate::checkLines() {
  QTRACE();
  if (lockUprightLines()) m_pSfxCorrect->play();
  if (isSolved()) onCallback(ID_SOLVED, 0);
}

// Goes through every line without stopping at the first success, since lockLine does the locking
// as well as the test.
bool PuzzleGridRotate::lockUprightLines() {
  bool sound = false;
  if (m_pHexGrid) {
    // Row lengths may alternate, so the start is summed up: rows of 4, 3 and 4 begin at 0, 4 and
    // 7.
    int first = 0;
    for (int r = 0; r < m_pHexGrid->rows; ++r) {
      const int count = r % 2 == 0 ? m_pHexGrid->evenRowCells : m_pHexGrid->oddRowCells;
      if (lockLine(first, count, 1, false)) sound = true;
      first += count;
    }
  } else if (m_pGrid) {
    const int columns = m_pGrid->columns, rows = m_pGrid->rows;
    for (int r = 0; r < rows; ++r)
      if (lockLine(r * columns, columns, 1, true)) sound = true;
    for (int c = 0; c < columns; ++c)
      if (lockLine(c, rows, columns, true)) sound = true;
  }
  showUprightTiles();
  return sound;
}

// A tile once locked stays marked so, even if it is turned away later with LockItems off; in that
// case the angles decide instead of the marks.
bool PuzzleGridRotate::isSolved() {
  QTRACE();
  for (int i = 0; i < m_lItems.size(); ++i) {
    const PuzzleGridItem* item = m_lItems[i];
    if (item->bFake) continue;
    if (m_bLockItems ? item->bUnlocked : !isUpright(item, true)) return false;
  }
  return true;
}
