/*
 * Runs a puzzle in which dragged pieces are dropped onto spots, and decides when it is solved. The
 * init phase parses the script, which can add a location solution; the play phase builds one play
 * state, hooks it to the dragger and makes it current. From then on the dragger's drop reports
 * move pieces between spots, swap them or send them home, while each update asks the solutions
 * whether they hold. Once they do, the state finishes and the module reports the play phase done.
 */
#include "puzzles/placingmodule.h"

#include <memory>

#include <qel2/trace.h>

#include "puzzles/puzzlephases.h"

using Qel::List;
using Qel::SmartPtr;

// Only pieces with an entry are checked, so pieces without a solution may lie anywhere. A piece
// whose spot list is empty can never count as placed and keeps the solution unsolved.
bool PieceLocationSolution::isSolved() {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> pieces = m_hSpots.getKeys();
  for (int i = 0; i < pieces.size(); ++i) {
    List<SmartPtr<Spot>> spots = m_hSpots.get(pieces[i]);
    bool placed = false;
    for (int k = 0; k < spots.size() && !placed; ++k) placed = spots[k]->getPuzzlePieces().containsValue(pieces[i]);
    if (!placed) return false;
  }
  return true;
}

namespace pieceplacing {

// Entry i of the script array belongs to pieces[i], so the piece list must be in script order.
// Entries without a solution or without spots are passed over and leave their piece free.
PieceLocationSolution* readLocationSolution(Object* root, const List<SmartPtr<PuzzlePiece>>& pieces,
                                            const List<SmartPtr<Spot>>& spots) {
  QTRACE();
  SmartPtr<Value> v = root->getPath("/puzzle/pieces");
  Array* entries = v ? v->asArray() : nullptr;
  // Owned here until handed over, so an error on the way frees it.
  std::unique_ptr<PieceLocationSolution> solution;
  for (int i = 0; entries && i < entries->size(); ++i) {
    SmartPtr<Value> e = entries->get(i);
    Object* o = e ? e->asObject() : nullptr;
    if (!o || !o->has("solution")) continue;
    SmartPtr<Value> sv = o->getPath("/solution");
    Object* so = sv ? sv->asObject() : nullptr;
    if (!so || !so->has("spots")) continue;
    // Created at the first entry that has spots, so a script without such entries yields null and
    // the caller adds no solution.
    if (!solution) solution.reset(new PieceLocationSolution());
    SmartPtr<Value> av = so->getPath("/spots");
    Array* numbers = av ? av->asArray() : nullptr;
    if (!numbers) QTHROWF(Qel::FatalErrorException, "Puzzle script: the solution spots of piece %d must be an array", i);
    List<SmartPtr<Spot>> accepted;
    for (int k = 0; k < numbers->size(); ++k) {
      SmartPtr<Value> n = numbers->get(k);
      if (!n || !n->asLiteral())
        QTHROWF(Qel::FatalErrorException, "Puzzle script: spot numbers of piece %d must be numbers", i);
      const int spot = n->asLiteral()->toInt();
      // With 4 spots the numbers 0 to 3 pass, while -1 and 4 stop the reading with a message
      // naming piece and spot.
      if (spot < 0 || spot >= spots.size())
        QTHROWF(Qel::FatalErrorException,
                "Puzzle script: the solution of piece %d names spot %d, but the spots are numbered 0 to %d", i, spot,
                spots.size() - 1);
      accepted.add(spots.get(spot));
    }
    solution->setSpots(pieces.get(i), accepted);
  }
  // Ownership passes to the caller.
  return solution.release();
}

}  // namespace pieceplacing

// PzPiecePlacing

PzPiecePlacing::PzPiecePlacing(Puzzle* puzzle) : PSHSpots(puzzle) {}

// The dragger holds the state as a plain pointer, so it is cleared here, before the members, and
// with them m_pState, are released.
PzPiecePlacing::~PzPiecePlacing() {
  if (getDragger()) getDragger()->setCallbackTarget(nullptr);
}

// Init is reported done at once. Play is not reported here: the phase stays open until
// stateCompleted.
void PzPiecePlacing::phaseChanged(Phase* previous, Phase* current) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(current)) {
    parseTree(getPuzzle()->getRootObject());
    getPuzzle()->phaseCompleted(this);
    return;
  }
  if (dynamic_cast<PhasePlay*>(current)) {
    m_pState = SmartPtr<PlacePieceState>(new PlacePieceState(this));
    // A piece that starts off the spots goes back there when taken off one.
    List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
    // Only pieces lying on no spot get a home; hasHome later tells the two kinds apart.
    for (int i = 0; i < pieces.size(); ++i)
      if (!getPieceSpot(pieces[i]) && pieces[i]->getCurrentState())
        m_pState->setHome(pieces[i], pieces[i]->getCurrentState()->getSprites()->getPosition());
    m_pState->addInputHandler(getDragger());
    getDragger()->setCallbackTarget(m_pState.get());
    current->registerState(m_pState.get());
    // Asked for last, so homes, input and callback target are in place when the state is entered.
    getPuzzle()->requestStateChange(m_pState);
    return;
  }
  PuzzleListener::phaseChanged(previous, current);
}

void PzPiecePlacing::stateCompleted(State* state) {
  QTRACE();
  if (dynamic_cast<PlacePieceState*>(state)) getPuzzle()->phaseCompleted(this);
}

// PlacePieceState

void PlacePieceState::stateUpdate(float) {
  if (m_pSolutionHandler && m_pSolutionHandler->checkAllSolutions()) finishedState();
}

// The drop is compared with the spots in puzzle coordinates, so the container's position first
// loses the screen offset.
void PlacePieceState::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != PuzzlePieceDragger::CB_DRAG_ENDED || !value || !m_pSpotHandler || !m_pPuzzleDragger) return;
  ISpriteContainer* c = reinterpret_cast<ISpriteContainer*>(value);
  SmartPtr<PuzzlePiece> piece(static_cast<PuzzlePiece*>(c->getUserData("piece")));
  if (!piece) return;
  Point drop = getOwner()->screenToPuzzle(c->getPosition());
  List<SmartPtr<Spot>> spots = m_pSpotHandler->getSpots();
  SmartPtr<Spot> from = m_pSpotHandler->getPieceSpot(piece);
  SmartPtr<Spot> spot = Spot::findBestSpot(spots, drop);
  if (!spot) {
    // Every spot near the drop is full: the nearest, when it holds one piece
    // and is not the one the piece came from, is swapped into.
    float best = 0.0f;
    // Keeps the nearest of the near spots: with distances 12 and 8 the second wins, and on a tie
    // the earlier one stays.
    for (int i = 0; i < spots.size(); ++i) {
      SmartPtr<Spot> s = spots[i];
      if (!s->isNear(drop)) continue;
      if (!spot || s->distance(drop) < best) {
        spot = s;
        best = s->distance(drop);
      }
    }
    if (spot == from || (spot && spot->getCapacity() != 1)) spot = SmartPtr<Spot>();
    if (spot) {
      SmartPtr<PuzzlePiece> other = spot->getPuzzlePieces().getHead();
      // The displaced piece takes the spot the dragged one came from. If the dragged one came from
      // no spot, the other goes home, and if it has no home either, the swap is dropped and the
      // drop counts as a miss.
      if (from) {
        m_pSpotHandler->movePieceToSpot(other, from);
      } else if (hasHome(other)) {
        sendHome(other);
      } else {
        spot = SmartPtr<Spot>();
      }
    }
  }
  if (!spot) {
    // Off its spot and away from every spot: it leaves the spot, and its
    // fly-back (when it has one) takes it home.
    if (from && hasHome(piece) && !from->isNear(drop)) {
      from->unregisterPuzzlePiece(piece);
      // Homes are stored as local positions, but the drag start is global, so the container's
      // global-minus-local shift is added. Home (100, 50), local (300, 200) and global (310, 220)
      // give a start of (110, 70).
      m_pPuzzleDragger->getDragger()->setDragStartPosition(m_hHomes.get(piece.get()) + c->getGlobalPosition() -
                                                           c->getPosition());
    }
    return;
  }
  m_pSpotHandler->movePieceToSpot(piece, spot);
  // Only a drop that took a spot clears the draggable; a miss returns earlier and leaves it with
  // the dragger for the fly-back.
  m_pPuzzleDragger->getDragger()->clearDraggable();
}

// Call only for a piece with a home. It is put there directly, without a flight.
void PlacePieceState::sendHome(SmartPtr<PuzzlePiece> piece) {
  QTRACE();
  if (SmartPtr<Spot> spot = m_pSpotHandler->getPieceSpot(piece)) spot->unregisterPuzzlePiece(piece);
  if (piece->getCurrentState()) piece->getCurrentState()->getSprites()->setPosition(m_hHomes.get(piece.get()));
}
