/*
 * Runs a gear board: the script lays out pegs and gears, the player drags movable gears onto pegs,
 * and the puzzle is solved when the objective gears turn the required way without a jam. Drag
 * events reach onCallback, which calls liftGear or placeGear. Both change the peg occupancy, then
 * run updateTurning and jamTest in that order, since the jam test reads the directions the walk
 * has just set. onUpdate turns the sprites and runs the looped sound. A gear's cell is not stored
 * but worked back from its sprite's position through nearestPeg, so a placed sprite must stay
 * exactly on its peg.
 */
#include "classic/pz-gear.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include <cmath>

#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Larger boards are not a puzzle but a broken script.
constexpr int kMaxPegs = 100000;
// Guard of the starter walk, which may queue a gear more than once.
constexpr int kMaxWalkSteps = 1 << 16;
// Bounds of a grid's cell sides and origin, in pixels.
constexpr float kMaxCell = 10000.0f;
constexpr float kMaxOrigin = 100000.0f;
constexpr int kMaxTeeth = 1000;

// Toward zero, held within the range of int whatever the script gave.
int truncated(float v) {
  // Only NaN differs from itself. Casting NaN or a float beyond int's range is undefined, so these
  // cases are settled before the cast.
  if (!(v == v)) return 0;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return static_cast<int>(v);
}

}  // namespace

PuzzleGear::PuzzleGear(const List<String>& args)
    : PuzzleMode(TYPE_NAME),
      m_hGearImages{Qel::Hash<int, String>(97), Qel::Hash<int, String>(97)},
      m_hGearTeeth(97),
      m_pSfxGears(emptySoundSample),
      m_pSfxSelect(emptySoundSample),
      m_pSfxSnap(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

// Pegs and gears are held by plain pointers and owned by these lists. The looped sound is stopped
// first, as it would not end by itself.
PuzzleGear::~PuzzleGear() {
  stopSound();
  for (int c = 0; c < m_lPegs.size(); ++c)
    for (int r = 0; r < m_lPegs[c].size(); ++r) delete m_lPegs[c][r];
  for (int i = 0; i < m_lGears.size(); ++i) delete m_lGears[i];
}

SuspendableMode* PuzzleGear::create(const List<String>& args) { return new PuzzleGear(args); }

// Does nothing when the sample is missing or silent, so callers need no check of their own.
void PuzzleGear::stopSound() {
  if (m_pSfxGears && m_pSfxGears->isPlaying()) m_pSfxGears->stop();
}

void PuzzleGear::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  readScript(m_sScriptName.getChars(), nullptr);
  // Without pegs no position can be turned into a cell, so no gear could be placed.
  if (m_lPegs.isEmpty()) QTHROW(Qel::FatalErrorException, "Gears : the script gives no Grid");
  // A starter drives the chain from its peg.
  for (int i = 0; i < m_lGears.size(); ++i)
    if (m_lGears[i]->bStarter && !m_lGears[i]->bPlaced)
      QTHROWF(Qel::FatalErrorException, "Gears : starter gear %d is not placed", i);
  m_bNotJammed = true;
  // Script lines place gears through placeGear too, which reports a solve only while this is 1.
  m_nStarted = 1;
}

void PuzzleGear::onEndMode() {
  QTRACE();
  stopSound();
}

// Nothing has to restart the loop afterwards: onUpdate plays it again once two gears turn and it
// is silent.
void PuzzleGear::onSuspend() {
  QTRACE();
  stopSound();
  PuzzleMode::onSuspend();
}

void PuzzleGear::onSuspendMode() {
  QTRACE();
  stopSound();
  PuzzleMode::onSuspendMode();
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleGearKeywords[] = {"grid", "invalidpeg", "invalidrow", "invalidcolumn", "gear", "placepiece",
                                           "validareabackground", "sfxselect", "sfxsnap", "sfxgears", "gearimages",
                                           nullptr};
}  // namespace

List<String> PuzzleGear::getKeywords() { return wordList(kPuzzleGearKeywords); }

bool PuzzleGear::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  // Steps past the keyword. The getInt and getFloat calls without an index read on from here, so
  // their order is the order of the script's tokens.
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleGearKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "grid") {
    requireTokens(tokens, 7);
    SmartPtr<Grid> grid = getGrid(tokens);
    // Dividing avoids overflow in columns * rows: with 400 rows at most 250 columns pass. Rows are
    // checked first, so the divisor is never zero.
    if (grid->columns < 1 || grid->rows < 1 || grid->columns > kMaxPegs / grid->rows)
      QTHROWF(Qel::FatalErrorException, "Gears : bad grid of %d x %d pegs", grid->columns, grid->rows);
    // The cell sizes are tested as a negated range, so NaN is refused as well. A size of zero
    // passes.
    if (!(grid->cellWidth >= 0.0f && grid->cellWidth <= kMaxCell && grid->cellHeight >= 0.0f &&
          grid->cellHeight <= kMaxCell) ||
        grid->origin.x < -kMaxOrigin || grid->origin.x > kMaxOrigin || grid->origin.y < -kMaxOrigin ||
        grid->origin.y > kMaxOrigin)
      QTHROW(Qel::FatalErrorException, "Gears : bad grid cell size or origin");
    m_nBoardWidth = grid->columns;
    m_nBoardHeight = grid->rows;
    // Fractions are dropped before the pegs are spaced: a cell width of 40.5 puts the columns 40
    // pixels apart.
    m_nCellWidth = static_cast<int>(grid->cellWidth);
    m_nCellHeight = static_cast<int>(grid->cellHeight);
    m_nOriginX = static_cast<int>(grid->origin.x);
    m_nOriginY = static_cast<int>(grid->origin.y);
    // A second grid replaces the first.
    for (int c = 0; c < m_lPegs.size(); ++c)
      for (int r = 0; r < m_lPegs[c].size(); ++r) delete m_lPegs[c][r];
    m_lPegs.clear();
    // Pegs are stored by column first, then row. With origin 100 and cell width 40, column 3 lies
    // at x = 220 plus the board offset.
    for (int c = 0; c < m_nBoardWidth; ++c) {
      List<GearPeg*> column;
      for (int r = 0; r < m_nBoardHeight; ++r) {
        GearPeg* peg = new GearPeg();
        peg->ptPosition = m_ptOffset + Point(static_cast<float>(m_nOriginX + c * m_nCellWidth),
                                             static_cast<float>(m_nOriginY + r * m_nCellHeight));
        column.add(peg);
      }
      m_lPegs.add(column);
    }
    return true;
  }
  // The invalid lines mark existing pegs, so they must follow the grid line; a later grid brings
  // new pegs without the marks. An invalid peg bars only a gear's centre, not its rim.
  if (command == "invalidpeg") {
    requireTokens(tokens, 3);
    const int c = getInt(tokens);
    const int r = getInt(tokens);
    m_lPegs.get(c).get(r)->bValid = false;
    return true;
  }
  if (command == "invalidrow") {
    requireTokens(tokens, 2);
    const int r = getInt(tokens);
    for (int c = 0; c < m_lPegs.size(); ++c) m_lPegs[c].get(r)->bValid = false;
    return true;
  }
  if (command == "invalidcolumn") {
    requireTokens(tokens, 2);
    List<GearPeg*>& column = m_lPegs[getInt(tokens)];
    for (int r = 0; r < column.size(); ++r) column[r]->bValid = false;
    return true;
  }
  if (command == "gear") {
    requireTokens(tokens, 5);
    const int type = getInt(tokens);
    const float speed = getFloat(tokens);
    const int x = getInt(tokens);
    const int y = getInt(tokens);
    bool objective = false, clockwise = false, starter = false;
    // Flags may come in any order after the four numbers, and unknown words are ignored.
    for (int i = 5; i < tokens.size(); ++i) {
      const String flag = tokens[i].lower();
      if (flag == "objective") objective = true;
      if (flag == "clockwise") clockwise = true;
      if (flag == "starter") starter = true;
    }
    // Index 0 holds the movable pictures and 1 the objective ones, as the gearimages line stores
    // them. That line must come before the first gear of its type.
    const Qel::Hash<int, String>& images = m_hGearImages[objective ? 1 : 0];
    if (!images.hasKey(type))
      QTHROWF(Qel::FatalErrorException, "Gears : no GearImages for %s gears of type %d",
              objective ? "objective" : "movable", type);
    GearPiece* gear = new GearPiece();
    // Listed at once, so the destructor frees it if a later step throws, and placepiece finds it
    // as the tail.
    m_lGears.add(gear);
    gear->nType = type;
    gear->nMovable = objective ? 0 : 1;
    gear->bObjective = objective;
    gear->bTurning = gear->bStarter = starter;
    // updateTurning overwrites bClockwise, while bRequiredClockwise keeps the script's direction
    // for isSolved.
    gear->bClockwise = gear->bRequiredClockwise = clockwise;
    gear->fSpeed = speed;
    // Copied now, so a teeth count given after this line does not reach this gear.
    if (m_hGearTeeth.hasKey(type)) gear->nTeeth = m_hGearTeeth.get(type);
    // Each gear aligns its own clone and leaves the shared image alone.
    SmartPtr<Image> image = GameApp::getInstance()->getImage(images.get(type).getChars())->clone(false);
    image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    gear->pSprite = new Sprite(image, m_ptOffset, GEAR_LAYER);
    addSprite(gear->pSprite);
    gear->ptHome = Point(static_cast<float>(x), static_cast<float>(y));
    gear->pSprite->setPosition(gear->ptHome);
    gear->pSprite->setProperty(GEAR_PROPERTY, gear);
    // Objective gears get no Draggable, so the player cannot move them.
    if (!objective) m_pSpriteDragger->addDraggable(SmartPtr<Draggable>(new Draggable(gear->pSprite, DRAG_LAYER, true)));
    return true;
  }
  if (command == "placepiece") {
    requireTokens(tokens, 3);
    if (m_lGears.isEmpty()) QTHROW(Qel::FatalErrorException, "Gears : PlacePiece before any Gear");
    // Applies to the gear read last. A placement that does not fit is not reported here; for a
    // starter, onBeginMode then throws.
    placeGear(m_lGears.getTail(), intAt(tokens, 1), intAt(tokens, 2));
    return true;
  }
  if (command == "validareabackground") {
    if (m_lBackgrounds.isEmpty()) QTHROW(Qel::FatalErrorException, "Gears : ValidAreaBackground before any Background");
    m_pSpriteDragger->setDragArea(m_lBackgrounds.getTail()->getBounds());
    return true;
  }
  if (command == "sfxselect" || command == "sfxsnap" || command == "sfxgears") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    if (command == "sfxselect") {
      m_pSfxSelect = sample;
    } else if (command == "sfxsnap") {
      m_pSfxSnap = sample;
    } else {
      // Once the sample is replaced, stopSound could no longer reach the old loop.
      stopSound();
      m_pSfxGears = sample;
    }
    return true;
  }
  if (command == "gearimages") {
    requireTokens(tokens, 4);
    const int type = getInt(tokens);
    // An index of -1 reads the next token: first the movable picture, then the objective one.
    m_hGearImages[0].set(type, getString(tokens, -1, true));
    m_hGearImages[1].set(type, getString(tokens, -1, true));
    // Optionally the pictures' teeth.
    if (tokens.size() > 4) {
      const int teeth = getInt(tokens);
      if (teeth < 2 || teeth > kMaxTeeth)
        QTHROWF(Qel::FatalErrorException, "Gears : bad teeth count %d for type %d", teeth, type);
      m_hGearTeeth.set(type, teeth);
    }
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Returns null off the board and for an empty grid, so callers can probe neighbours without
// checking bounds.
GearPeg* PuzzleGear::peg(int column, int row) const {
  if (column < 0 || column >= m_lPegs.size()) return nullptr;
  const List<GearPeg*>& pegs = m_lPegs[column];
  if (row < 0 || row >= pegs.size()) return nullptr;
  return pegs[row];
}

// Leaves both results at -1 when there is no grid, when the point lies more than BOARD_MARGIN
// outside the corner pegs, or when no peg is near enough.
void PuzzleGear::nearestPeg(int x, int y, int& column, int& row) const {
  column = row = -1;
  const GearPeg* first = peg(0, 0);
  const GearPeg* last = peg(m_nBoardWidth - 1, m_nBoardHeight - 1);
  if (!first || !last) return;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (fx < first->ptPosition.x - BOARD_MARGIN || fy < first->ptPosition.y - BOARD_MARGIN ||
      fx > last->ptPosition.x + BOARD_MARGIN || fy > last->ptPosition.y + BOARD_MARGIN)
    return;
  // Distances are squared, so this start value limits the reach to 1000 pixels: 1000 * 1000 =
  // 1000000 still wins.
  int best = 1000001;
  for (int c = 0; c < m_lPegs.size(); ++c)
    for (int r = 0; r < m_lPegs[c].size(); ++r) {
      const Point d = m_lPegs[c][r]->ptPosition - Point(fx, fy);
      const float squared = d.x * d.x + d.y * d.y;
      // Compared as float first, so a huge or NaN square never reaches the int cast. The strict
      // test keeps the first peg found on a tie.
      if (!(squared < static_cast<float>(best))) continue;
      const int distance = static_cast<int>(squared);
      if (distance < best) {
        best = distance;
        column = c;
        row = r;
      }
    }
}

// Makes all its checks before changing anything, so a refusal leaves the board as it was. Placing
// a gear again needs liftGear first, or its own pegs can block it.
bool PuzzleGear::placeGear(GearPiece* gear, int column, int row) {
  QTRACE();
  // Pegs covered on each side of the centre: type 1 gives 0 and takes one peg, type 3 gives 1 and
  // takes 3 x 3. Type 3 at column 0 is refused because left is -1.
  const int h = gear->nType / 2;
  const int left = column - h, right = column + h, bottom = row - h, top = row + h;
  if (left < 0 || bottom < 0 || right > m_nBoardWidth - 1 || top > m_nBoardHeight - 1) return false;
  GearPeg* centre = peg(column, row);
  if (!centre || !centre->bValid) return false;
  for (int c = left; c <= right; ++c)
    for (int r = bottom; r <= top; ++r)
      if (!peg(c, r) || peg(c, r)->nOccupant != OCCUPANT_FREE) return false;
  for (int c = left; c <= right; ++c)
    for (int r = bottom; r <= top; ++r) peg(c, r)->nOccupant = gear->bObjective ? OCCUPANT_OBJECTIVE : OCCUPANT_MOVABLE;
  gear->bPlaced = true;
  // A rising number that linkTeeth sorts by, so earlier gears drive later ones.
  gear->nPlacedAt = ++m_nPlacings;
  gear->pSprite->setPosition(centre->ptPosition);
  gear->pSprite->setLayer(GEAR_LAYER);
  updateTurning();
  m_bNotJammed = jamTest();
  if (m_nStarted == 1 && isSolved()) onCallback(ID_SOLVED, 0);
  return true;
}

// Must run while the sprite still stands on its peg, since the pegs to free are found from its
// position. If no peg is near, the column is -1, the left edge is negative and the check below
// throws.
void PuzzleGear::liftGear(GearPiece* gear) {
  QTRACE();
  const Point at = gear->pSprite->getPosition();
  int column, row;
  nearestPeg(truncated(at.x), truncated(at.y), column, row);
  const int h = gear->nType / 2;
  const int nLeft = column - h, nRight = column + h, nBottom = row - h, nTop = row + h;
  if (!(nLeft >= 0 && nBottom >= 0 && nRight <= m_nBoardWidth - 1 && nTop <= m_nBoardHeight - 1))
    QTHROW(Qel::AssertFailException,
           "Assertion failed : nLeft >= 0 && nBottom >= 0 && nRight <= m_nBoardWidth - 1 && nTop <= m_nBoardHeight - 1");
  for (int c = nLeft; c <= nRight; ++c)
    for (int r = nBottom; r <= nTop; ++r) peg(c, r)->nOccupant = OCCUPANT_FREE;
  gear->bPlaced = false;
  gear->bTurning = false;
  updateTurning();
  m_bNotJammed = jamTest();
}

// Pegs record only what kind of gear covers them, so the gear itself is found by its picture's
// box. The box includes its left and top edges but not the others: a gear 80 wide at x = 200
// covers 160 to 239. Where boxes overlap, the first in m_lGears wins.
GearPiece* PuzzleGear::gearAt(const Point& p) const {
  const int px = truncated(p.x), py = truncated(p.y);
  for (int i = 0; i < m_lGears.size(); ++i) {
    GearPiece* gear = m_lGears[i];
    if (!gear->bPlaced) continue;
    const Point at = gear->pSprite->getPosition();
    const int x = truncated(at.x), y = truncated(at.y);
    const int hw = gear->pSprite->getWidth() / 2, hh = gear->pSprite->getHeight() / 2;
    if (px >= x - hw && px < x + hw && py >= y - hh && py < y + hh) return gear;
  }
  return nullptr;
}

List<GearPiece*> PuzzleGear::meshing(GearPiece* gear) {
  List<GearPiece*> found;
  const Point at = gear->pSprite->getPosition();
  int c, r;
  // Off the board c and r are -1, and then each cell below is either unused or rejected by peg, so
  // the result is empty.
  nearestPeg(truncated(at.x), truncated(at.y), c, r);
  const int h = gear->nType / 2;
  // The four pegs just past the gear's rim, straight out from its centre. On a 7 x 5 board a type
  // 3 gear at column 4, row 2 looks at (2,2), (4,0), (6,2) and (4,4).
  struct Cell {
    bool use;
    int c, r;
  } cells[] = {{c - h >= 1, c - h - 1, r},
               {r - h >= 1, c, r - h - 1},
               {c + h <= m_nBoardWidth - 2, c + h + 1, r},
               {r + h <= m_nBoardHeight - 2, c, r + h + 1}};
  for (const Cell& cell : cells) {
    const GearPeg* p = cell.use ? peg(cell.c, cell.r) : nullptr;
    if (!p || p->nOccupant == OCCUPANT_FREE) continue;
    GearPiece* other = gearAt(p->ptPosition);
    if (!other) continue;
    const Point oat = other->pSprite->getPosition();
    int oc, orow;
    nearestPeg(truncated(oat.x), truncated(oat.y), oc, orow);
    // A large neighbour can cover the probed peg off centre. It meshes only if both centres share
    // a column or a row.
    if (oc == c || orow == r) found.add(other);
  }
  return found;
}

// Walks breadth first from each starter, giving every neighbour the opposite direction. A gear
// reached by two paths keeps the direction written last; jamTest then finds the clash.
void PuzzleGear::updateTurning() {
  QTRACE();
  List<GearPiece*> moving;
  int steps = 0;
  for (int s = 0; s < m_lGears.size(); ++s) {
    GearPiece* starter = m_lGears[s];
    if (!starter->bStarter) continue;
    List<GearPiece*> queue;
    List<GearPiece*> visited;
    queue.add(starter);
    // Gears are marked visited when taken out, not when queued, so one can be queued twice. The
    // step count is shared by all starters.
    while (!queue.isEmpty() && ++steps < kMaxWalkSteps) {
      GearPiece* f = queue.removeHead();
      visited.add(f);
      const List<GearPiece*> next = meshing(f);
      for (int i = 0; i < next.size(); ++i) {
        GearPiece* n = next[i];
        if (visited.indexOf(n) != -1) continue;
        n->bTurning = true;
        n->bClockwise = !f->bClockwise;
        queue.add(n);
      }
    }
    for (int i = 0; i < visited.size(); ++i)
      if (moving.indexOf(visited[i]) == -1) moving.add(visited[i]);
  }
  // Stops the gears that no walk reached, such as those cut off when a gear between them and the
  // starter is lifted.
  for (int i = 0; i < m_lGears.size(); ++i)
    if (moving.indexOf(m_lGears[i]) == -1) m_lGears[i]->bTurning = false;
  // settleTeeth needs the drivers and shifts that linkTeeth works out, so the order is fixed.
  linkTeeth();
  settleTeeth();
}

// Builds trees of touching toothed gears in m_lLinked. Starters come first as roots, then the rest
// in order of placing, so a gear just dropped fits itself to its neighbours. Each driver stands
// before the gears it drives.
void PuzzleGear::linkTeeth() {
  List<GearPiece*> roots;
  for (int i = 0; i < m_lGears.size(); ++i) {
    m_lGears[i]->pDriver = nullptr;
    if (m_lGears[i]->bPlaced && m_lGears[i]->nTeeth > 0 && m_lGears[i]->bStarter) roots.add(m_lGears[i]);
  }
  List<GearPiece*> others;
  for (int i = 0; i < m_lGears.size(); ++i)
    if (m_lGears[i]->bPlaced && m_lGears[i]->nTeeth > 0 && !m_lGears[i]->bStarter) others.add(m_lGears[i]);
  others.sort([](GearPiece* a, GearPiece* b, intptr_t) { return a->nPlacedAt < b->nPlacedAt; }, 0);
  roots.addAll(others);
  m_lLinked.clear();
  for (int i = 0; i < roots.size(); ++i) {
    if (m_lLinked.indexOf(roots[i]) != -1) continue;
    // Breadth first from the root over toothed gears.
    int next = m_lLinked.size();
    m_lLinked.add(roots[i]);
    while (next < m_lLinked.size()) {
      GearPiece* f = m_lLinked[next++];
      const List<GearPiece*> touching = meshing(f);
      for (int k = 0; k < touching.size(); ++k) {
        GearPiece* n = touching[k];
        // Skipping linked gears gives each one driver at most, even where gears form a ring.
        if (n->nTeeth <= 0 || m_lLinked.indexOf(n) != -1) continue;
        n->pDriver = f;
        const float pitch = 360.0f / static_cast<float>(n->nTeeth);
        const float meshed = meshedAngle(f, n->pSprite->getPosition(), n->nTeeth);
        // Turning by whole teeth looks the same, so the fit nearest the present rotation is kept.
        // With 12 teeth the pitch is 30: at rotation 95 and meshed angle 10, 85 / 30 rounds to 3,
        // the shift is 90 and the gear moves to 100 instead of jumping to 10.
        n->fMeshShift = pitch * std::round((n->pSprite->getRotation() - meshed) / pitch);
        m_lLinked.add(n);
      }
    }
  }
}

// Gives the rotation, in degrees, at which a gear at `to` fits into `from`. With 12 teeth each,
// the other gear to the right and `from` at 10, it is 180 + 15 - 10 = 185; at 12 it is 183, so the
// two turn opposite ways.
float PuzzleGear::meshedAngle(const GearPiece* from, const Point& to, int teeth) {
  const Point at = from->pSprite->getPosition();
  const double towards = std::atan2(to.y - at.y, to.x - at.x) * 180.0 / M_PI;
  // A tooth of `from` d degrees past the line between the centres meets the
  // other's pitch circle as far along it the other way, where the other has
  // a gap: half a tooth from its teeth.
  const double past = static_cast<double>(from->pSprite->getRotation()) - towards;
  // Evaluated left to right in double, so the tooth ratio is not cut to a whole number: 10 * 12 /
  // 24 gives 5.
  return static_cast<float>(towards + 180.0 + 180.0 / teeth - past * from->nTeeth / teeth);
}

// Sets each driven gear from its driver's angle instead of adding steps, so errors do not build up
// over frames. It relies on the list order: a driver is settled before its followers. Roots keep
// their own rotation.
void PuzzleGear::settleTeeth() {
  for (int i = 0; i < m_lLinked.size(); ++i) {
    GearPiece* gear = m_lLinked[i];
    if (!gear->pDriver) continue;
    gear->pSprite->setRotation(meshedAngle(gear->pDriver, gear->pSprite->getPosition(), gear->nTeeth) +
                               gear->fMeshShift);
  }
}

// A jam is a turning gear that touches one with the same direction. A single clash is enough to
// stop the whole board, because onUpdate then turns nothing.
bool PuzzleGear::jamTest() {
  for (int i = 0; i < m_lGears.size(); ++i) {
    GearPiece* gear = m_lGears[i];
    if (!gear->bPlaced || !gear->bTurning) continue;
    const List<GearPiece*> next = meshing(gear);
    for (int k = 0; k < next.size(); ++k)
      if (next[k]->bClockwise == gear->bClockwise) return false;
  }
  return true;
}

// Only objective gears are checked. Without any, a board that is not jammed counts as solved.
bool PuzzleGear::isSolved() {
  if (!m_bNotJammed) return false;
  for (int i = 0; i < m_lGears.size(); ++i) {
    const GearPiece* gear = m_lGears[i];
    if (gear->bObjective && (!gear->bTurning || gear->bClockwise != gear->bRequiredClockwise)) return false;
  }
  return true;
}

bool PuzzleGear::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseButtonDown(button, x, y)) return true;
  // The sound plays only when the dragger really picked something up, and nothing can be picked up
  // once the puzzle has ended.
  if (!m_pSpriteDragger->isDragging() && !m_bEnded && m_pSpriteDragger->onMouseButtonDown(button, x, y))
    m_pSfxSelect->play();
  return true;
}

bool PuzzleGear::onMouseMove(int x, int y) {
  QTRACE();
  m_pSpriteDragger->onMouseMove(x, y);
  return true;
}

bool PuzzleGear::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseButtonUp(button, x, y)) return true;
  if (m_pSpriteDragger->isDragging()) m_pSpriteDragger->onMouseButtonUp(button, x, y);
  return true;
}

void PuzzleGear::onUpdate(float dt) {
  QTRACE();
  PuzzleMode::onUpdate(dt);
  int turned = 0;
  // In a jam the count stays 0, so the sound stops along with the gears.
  if (m_bNotJammed) {
    for (int i = 0; i < m_lGears.size(); ++i) {
      GearPiece* gear = m_lGears[i];
      if (!gear->bTurning) continue;
      // Counted before the driver test, so driven gears count towards the sound too.
      ++turned;
      if (gear->pDriver) continue;
      const float step = gear->fSpeed * dt;
      // Only gears without a driver advance by their own speed: 90 over 0.02 seconds adds 1.8
      // degrees. Driven gears follow in settleTeeth, once all of these have moved.
      gear->pSprite->setRotation(gear->pSprite->getRotation() + (gear->bClockwise ? step : -step));
    }
    if (turned) settleTeeth();
  }
  // A gear turning alone is silent. The loop is started only when not already playing, or it would
  // begin anew each frame.
  if (turned >= 2) {
    if (!m_pSfxGears->isPlaying()) m_pSfxGears->playLooped();
  } else {
    stopSound();
  }
}

void PuzzleGear::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == SpriteDragger::CB_SD_DRAG_START || id == SpriteDragger::CB_SD_DROP) {
    // The type behind value depends on the id: a Draggable for drag start and drop, a Sprite for
    // the end of a flight back.
    Draggable* draggable = reinterpret_cast<Draggable*>(value);
    SmartPtr<Sprite> sprite = draggable ? draggable->getSprite() : SmartPtr<Sprite>();
    if (!sprite || !sprite->hasProperty(GEAR_PROPERTY)) return;
    GearPiece* gear = static_cast<GearPiece*>(sprite->getProperty(GEAR_PROPERTY));
    if (id == SpriteDragger::CB_SD_DRAG_START) {
      // A gear taken from its home was never placed and holds no pegs to free.
      if (gear->bPlaced) liftGear(gear);
      return;
    }
    const Point at = sprite->getPosition();
    int column, row;
    nearestPeg(truncated(at.x), truncated(at.y), column, row);
    if (column == -1) {
      // Dropped away from the board, the gear gets its script position as home again. A drop
      // refused near a peg leaves the home unchanged.
      draggable->setHome(gear->ptHome);
      return;
    }
    if (placeGear(gear, column, row)) {
      m_pSfxSnap->play();
      sprite->setScale(1.0f);
      // Holds a reference while the dragger lets go, so the draggable outlives its removal and can
      // be added again.
      SmartPtr<Draggable> keep(draggable);
      m_pSpriteDragger->removeDraggable(keep);
      m_pSpriteDragger->setDraggable(SmartPtr<Draggable>(), false);
      m_pSpriteDragger->addDraggable(keep);
    }
    return;
  }
  if (id == SpriteDragger::CB_SD_FLY_BACK_END) {
    Sprite* sprite = reinterpret_cast<Sprite*>(value);
    if (!sprite || !sprite->hasProperty(GEAR_PROPERTY)) return;
    GearPiece* gear = static_cast<GearPiece*>(sprite->getProperty(GEAR_PROPERTY));
    const Point at = sprite->getPosition();
    int column, row;
    nearestPeg(truncated(at.x), truncated(at.y), column, row);
    // A gear that flew back to a peg takes its pegs again, which liftGear had freed. One back at a
    // home off the board has column -1 and stays unplaced.
    if (column != -1 && placeGear(gear, column, row)) sprite->setScale(1.0f);
    return;
  }
  PuzzleMode::onCallback(id, value);
}
