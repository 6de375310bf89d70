/*
 * Runs a puzzle in which tiles on a grid are swapped in pairs until all touching edges carry equal
 * numbers. The script creates the tiles row by row, and a tile's place in m_lTiles is its cell, at
 * column + row * m_nColumns. A first click selects a tile and a second one swaps the two list
 * entries at once, while the sprites glide to their new places. Clicks are ignored until every
 * glide has called back; then checkTiles compares the edges, updates the markers and tells whether
 * the puzzle is solved.
 */
#include "classic/pz-piclogic.h"

#include <cmath>

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "graphics/image.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzlePictureLogic::PuzzlePictureLogic(const List<String>& args)
    : PuzzleMode(TYPE_NAME),
      m_pSfxSelect(emptySoundSample),
      m_pSfxSwap(emptySoundSample),
      m_pSfxCorrect(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzlePictureLogic::~PuzzlePictureLogic() = default;

SuspendableMode* PuzzlePictureLogic::create(const List<String>& args) { return new PuzzlePictureLogic(args); }

void PuzzlePictureLogic::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  PictureLogicCtx context;
  readScript(m_sScriptName.getChars(), &context);
  // The Piece branch checks only the tile before it, so the last tile is checked here. Without its
  // markers checkTiles would use null pointers.
  if (context.pCurrentTile && !context.pCurrentTile->pTopMarker)
    QTHROWF(Qel::FatalErrorException, "PictureLogic : Piece %d has no PieceMarkers line", m_lTiles.size() - 1);
  if (m_lSelectionMarkers.isEmpty()) QTHROW(Qel::FatalErrorException, "PictureLogic : no Highlight line");
  // A layout that starts solved is not reported.
  checkTiles();
  m_nSwapState = STATE_WAITING;
  m_nSelectedIndex = -1;
  m_nMovesInFlight = 0;
}

// The insertion point is changed on a copy, so the image that getImage hands out keeps its own.
SmartPtr<Image> PuzzlePictureLogic::centredImage(const char* name) {
  SmartPtr<Image> copy = getImage(name)->clone(false);
  copy->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  return copy;
}

SmartPtr<Sprite> PuzzlePictureLogic::tileSprite(const char* image, const Point& at, int layer, bool visible) {
  SmartPtr<Sprite> sprite(new Sprite(centredImage(image), at, layer));
  addSprite(sprite);
  if (!visible) sprite->setVisible(false);
  return sprite;
}

// The grid origin is the centre of the first cell, not its corner, since the sprites placed here
// are centred. With an origin of 100 and a cell width of 50, column 2 is centred at 200.
Point PuzzlePictureLogic::cellCentre(int column, int row) const {
  // In doubles: a large pitch must not overflow.
  return Point(static_cast<float>(std::trunc(static_cast<double>(m_nCellWidth) * column + m_ptGridOrigin.x)),
               static_cast<float>(std::trunc(static_cast<double>(m_nCellHeight) * row + m_ptGridOrigin.y)));
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzlePictureLogicKeywords[] = {"bgoverlay", "boxwidth", "gridspecs", "activemarker", "piece",
                                                   "piecemarkers", "highlight", "sfxselect", "sfxswap", "sfxcorrect",
                                                   nullptr};
}  // namespace

List<String> PuzzlePictureLogic::getKeywords() { return wordList(kPuzzlePictureLogicKeywords); }

bool PuzzlePictureLogic::processLine(ScriptReaderContext* context, List<String>& tokens,
                                     Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzlePictureLogicKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  PictureLogicCtx* pCtx = dynamic_cast<PictureLogicCtx*>(context);
  auto num = [&tokens](int i) { return intAt(tokens, i); };
  // The grid and the looks are fixed once tiles stand on it.
  auto beforePieces = [this, &command]() {
    if (!m_lTiles.isEmpty())
      QTHROWF(Qel::FatalErrorException, "PictureLogic : %s must come before the first Piece", command.getChars());
  };

  if (command == "bgoverlay") {
    requireTokens(tokens, 3);
    SmartPtr<Sprite> overlay(new Sprite(tokens[1].getChars(), m_ptOffset, num(2) + m_nBackgroundLayer));
    addSprite(overlay);
    return true;
  }
  if (command == "boxwidth") {
    requireTokens(tokens, 2);
    beforePieces();
    m_nColumns = num(1);
    if (m_nColumns < 1) QTHROWF(Qel::FatalErrorException, "PictureLogic : BoxWidth %d is not a column count", m_nColumns);
    return true;
  }
  if (command == "gridspecs") {
    requireTokens(tokens, 5);
    beforePieces();
    m_nCellWidth = num(3);
    m_nCellHeight = num(4);
    m_ptGridOrigin = Point(static_cast<float>(num(1)), static_cast<float>(num(2))) + m_ptOffset;
    return true;
  }
  if (command == "activemarker") {
    requireTokens(tokens, 2);
    beforePieces();
    m_sActiveMarkerName = tokens[1];
    return true;
  }
  if (command == "piece") {
    requireTokens(tokens, 6);
    QASSERT(pCtx);
    if (m_nColumns < 1) QTHROW(Qel::FatalErrorException, "PictureLogic : BoxWidth must come before the first Piece");
    // Markers belong to the latest Piece, so once a new tile begins the previous one could no
    // longer get its own. pTopMarker stands for all four, which are set together.
    if (pCtx->pCurrentTile && !pCtx->pCurrentTile->pTopMarker)
      QTHROWF(Qel::FatalErrorException, "PictureLogic : Piece %d has no PieceMarkers line", m_lTiles.size() - 1);
    const int n = m_lTiles.size();
    SmartPtr<PictureLogicTile> tile(new PictureLogicTile());
    // Tiles fill the grid from left to right and then down. With 3 columns the fifth piece has n =
    // 4 and lands in column 1, row 1.
    tile->nColumn = n % m_nColumns;
    tile->nRow = n / m_nColumns;
    const Point at = cellCentre(tile->nColumn, tile->nRow);
    tile->nTopEdge = num(2);
    tile->nBottomEdge = num(3);
    tile->nLeftEdge = num(4);
    tile->nRightEdge = num(5);
    tile->pSprite = tileSprite(tokens[1].getChars(), at, TILE_LAYER, true);
    m_lTiles.add(tile);
    pCtx->pCurrentTile = tile;
    // Both looks of the marker are created now and stacked on the same spot; checkTiles shows one
    // and hides the other. The name is read here, which is why ActiveMarker has to come first.
    tile->pOffSprite = tileSprite(String::format("%s_off", m_sActiveMarkerName.getChars()).getChars(), at, MARKER_LAYER, true);
    tile->pActiveSprite =
        tileSprite(String::format("%s_active", m_sActiveMarkerName.getChars()).getChars(), at, MARKER_LAYER, false);
    return true;
  }
  if (command == "piecemarkers") {
    requireTokens(tokens, 5);
    QASSERT(pCtx);
    if (!pCtx->pCurrentTile) QTHROW(Qel::FatalErrorException, "PictureLogic : PieceMarkers before the first Piece");
    PictureLogicTile* tile = pCtx->pCurrentTile.get();
    const Point at = cellCentre(tile->nColumn, tile->nRow);
    // All four start hidden; checkTiles shows the ones whose edge matches.
    tile->pTopMarker = tileSprite(tokens[1].getChars(), at, MARKER_LAYER, false);
    tile->pBottomMarker = tileSprite(tokens[2].getChars(), at, MARKER_LAYER, false);
    tile->pLeftMarker = tileSprite(tokens[3].getChars(), at, MARKER_LAYER, false);
    tile->pRightMarker = tileSprite(tokens[4].getChars(), at, MARKER_LAYER, false);
    return true;
  }
  if (command == "highlight") {
    requireTokens(tokens, 2);
    SmartPtr<Image> copy = centredImage(tokens[1].getChars());
    // Two are needed because both tiles of a swap are marked: marker 0 belongs to the selected
    // tile and marker 1 to the one clicked second.
    for (int i = 0; i < 2; ++i) {
      SmartPtr<Sprite> sprite(new Sprite(copy, 0, 0, SELECTION_LAYER));
      addSprite(sprite);
      sprite->setVisible(false);
      m_lSelectionMarkers.add(sprite);
    }
    return true;
  }
  if (command == "sfxselect" || command == "sfxswap" || command == "sfxcorrect") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxselect" ? m_pSfxSelect : command == "sfxswap" ? m_pSfxSwap : m_pSfxCorrect) = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Compares each inner edge once, from the cell to the right of it or below it, and sets the marker
// on both sides. Edges on the border of the grid have no neighbour and count as matched. Returns
// true when no inner edge differs, which also holds for an empty board.
bool PuzzlePictureLogic::checkTiles() {
  QTRACE();
  bool matched = true;
  // The division drops a partial row: 8 tiles in 3 columns give 2 rows, and the last two tiles are
  // not compared.
  const int rows = m_nColumns > 0 ? m_lTiles.size() / m_nColumns : 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < m_nColumns; ++c) {
      PictureLogicTile* t = m_lTiles[c + r * m_nColumns].get();
      if (c > 0) {
        PictureLogicTile* l = m_lTiles[c - 1 + r * m_nColumns].get();
        const bool same = t->nLeftEdge == l->nRightEdge;
        t->pLeftMarker->setVisible(same);
        l->pRightMarker->setVisible(same);
        if (!same) matched = false;
      }
      // A board of one column or one row has both borders in the same cell.
      if (c == 0) t->pLeftMarker->setVisible(true);
      if (c == m_nColumns - 1) t->pRightMarker->setVisible(true);
      if (r > 0) {
        PictureLogicTile* u = m_lTiles[c + (r - 1) * m_nColumns].get();
        const bool same = t->nTopEdge == u->nBottomEdge;
        t->pTopMarker->setVisible(same);
        u->pBottomMarker->setVisible(same);
        if (!same) matched = false;
      }
      if (r == 0) t->pTopMarker->setVisible(true);
      if (r == rows - 1) t->pBottomMarker->setVisible(true);
    }
  }
  bool completed = false;
  for (int i = 0; i < m_lTiles.size(); ++i) {
    PictureLogicTile* t = m_lTiles[i].get();
    const bool all = t->pLeftMarker->isVisible() && t->pRightMarker->isVisible() && t->pTopMarker->isVisible() &&
                     t->pBottomMarker->isVisible();
    // The active sprite still shows the result of the previous check, so it must be read before it
    // is updated. The sound then plays only when some tile has become complete, and once however
    // many did.
    if (all && !t->pActiveSprite->isVisible()) completed = true;
    t->pActiveSprite->setVisible(all);
    t->pOffSprite->setVisible(!all);
  }
  if (completed) m_pSfxCorrect->play();
  return matched;
}

SmartPtr<Sprite> PuzzlePictureLogic::marker(int i) { return m_lSelectionMarkers.get(i); }

bool PuzzlePictureLogic::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  // While tiles glide, the list is already in its new order but the sprites are not yet in place,
  // so a click is dropped; after the puzzle is solved it is dropped too.
  if (m_nSwapState != STATE_WAITING) return true;
  int hit = -1;
  for (int i = 0; i < m_lTiles.size() && hit < 0; ++i)
    if (m_lTiles[i]->pSprite->hitTestBoundsXY(x, y)) hit = i;
  // A click beside the tiles cancels the selection, as does a second click on the selected tile
  // further down.
  if (hit < 0) {
    if (m_nSelectedIndex != -1) {
      m_nSelectedIndex = -1;
      marker(0)->setVisible(false);
    }
    return true;
  }
  if (m_nSelectedIndex == -1) {
    m_pSfxSelect->play();
    m_nSelectedIndex = hit;
    marker(0)->setPosition(m_lTiles[hit]->pSprite->getPosition());
    marker(0)->setVisible(true);
    return true;
  }
  if (hit == m_nSelectedIndex) {
    marker(0)->setVisible(false);
    m_nSelectedIndex = -1;
    return true;
  }
  const int s = m_nSelectedIndex;
  marker(1)->setPosition(m_lTiles[hit]->pSprite->getPosition());
  marker(1)->setVisible(true);
  m_pSfxSwap->play();
  // Both targets are read before any glide is added, so neither depends on a tile that is already
  // on its way.
  const Point toHit = m_lTiles[s]->pSprite->getPosition();
  const Point toSelected = m_lTiles[hit]->pSprite->getPosition();
  moveTile(hit, toHit, marker(1));
  moveTile(s, toSelected, marker(0));
  // The swap comes after the moveTile calls, which find their tiles by the old indices. held keeps
  // the tile alive while its slot is overwritten. nColumn and nRow are left as they were, because
  // checkTiles goes by list position.
  SmartPtr<PictureLogicTile> held = m_lTiles[hit];
  m_lTiles[hit] = m_lTiles[s];
  m_lTiles[s] = held;
  m_nSelectedIndex = -1;
  m_nSwapState = STATE_GLIDING;
  return true;
}

// Sends the seven sprites of a tile and its selection marker along the same path, so that they
// move as one. Each glide adds one to m_nMovesInFlight, which makes 16 for a swap, and onCallback
// must count the same number down.
void PuzzlePictureLogic::moveTile(int index, const Point& target, SmartPtr<Sprite> selection) {
  QTRACE();
  PictureLogicTile* tile = m_lTiles[index].get();
  const Point from = tile->pSprite->getPosition();
  SmartPtr<Sprite> sprites[] = {tile->pBottomMarker, tile->pActiveSprite, tile->pOffSprite, tile->pLeftMarker,
                                tile->pSprite,       tile->pRightMarker,  tile->pTopMarker,  selection};
  for (SmartPtr<Sprite>& sprite : sprites) {
    SCQueue* glide = new SCQueue();
    glide->add(new SCLinearPath(from, target, GLIDE_TIME, SCLinearPath::BY_DURATION));
    // Queued behind the path, so it reports once this sprite has arrived.
    glide->add(new SCCallback(static_cast<GameMode*>(this), ID_GLIDE_END, 0));
    sprite->addController(glide);
    ++m_nMovesInFlight;
  }
}

void PuzzlePictureLogic::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != ID_GLIDE_END) {
    PuzzleMode::onCallback(id, value);
    return;
  }
  // Only the last of the glides goes on from here, so the edges are checked once, with all sprites
  // in place.
  if (--m_nMovesInFlight > 0) return;
  m_nMovesInFlight = 0;
  marker(0)->setVisible(false);
  marker(1)->setVisible(false);
  if (checkTiles()) {
    m_nSwapState = STATE_SOLVED;
    // This calls the same method again with another id, which the branch at the top passes to the
    // base. The state is set first, so clicks are already refused by then.
    onCallback(ID_SOLVED, 0);
  } else {
    m_nSwapState = STATE_WAITING;
  }
}
