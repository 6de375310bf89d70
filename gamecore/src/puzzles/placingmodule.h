// PzPiecePlacing: the tree-script puzzle in which pieces are dragged onto
// drop spots; solved once every piece named by a solution lies on one of its
// spots. PSHSpots is the solution layer that reads those spots.
#pragma once

#include <qel2/error.h>
#include <qel2/hash.h>

#include "puzzles/puzzlesolution.h"
#include "puzzles/puzzlespothandler.h"
#include "puzzles/statelayers.h"

// Each covered piece lies on one of its spots.
class PieceLocationSolution : public Solution {
 public:
  PieceLocationSolution() : m_hSpots(97) {}
  bool isSolved() override;
  ~PieceLocationSolution() override = default;
  // Replaces an earlier entry of the piece.
  void setSpots(Qel::SmartPtr<PuzzlePiece> piece, const Qel::List<Qel::SmartPtr<Spot>>& spots) {
    m_hSpots.set(piece, spots);
  }
  int getPieceCount() const { return m_hSpots.size(); }

 private:
  Qel::Hash<Qel::SmartPtr<PuzzlePiece>, Qel::List<Qel::SmartPtr<Spot>>> m_hSpots;
};

namespace pieceplacing {
// The location solution of the pieces' "solution/spots", or null when no
// piece has one. A spot number outside the list raises the list's index error.
PieceLocationSolution* readLocationSolution(Object* root, const Qel::List<Qel::SmartPtr<PuzzlePiece>>& pieces,
                                            const Qel::List<Qel::SmartPtr<Spot>>& spots);
}  // namespace pieceplacing

template <class Base>
class PSHSpots : public Base {
 public:
  explicit PSHSpots(Puzzle* puzzle) : Base(puzzle) {}
  void parseTree(Qel::SmartPtr<Object> root) override {
    Base::parseTree(root);
    PieceLocationSolution* s =
        pieceplacing::readLocationSolution(root.get(), this->getPuzzlePieces(), this->getSpots());
    if (s) this->m_lSolutions.add(s);
  }
};

class PlacePieceState;

class PzPiecePlacing
    : public PSHSpots<PuzzleSolutionHandler<PuzzleSpotHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>> {
 public:
  explicit PzPiecePlacing(Puzzle* puzzle);
  ~PzPiecePlacing() override;

  void phaseChanged(Phase* previous, Phase* current) override;
  void stateCompleted(State* state) override;

  Qel::SmartPtr<PlacePieceState> getState() const { return m_pState; }

 private:
  Qel::SmartPtr<PlacePieceState> m_pState;
};

// Every move can be taken back: a piece dropped on a spot that another
// piece fills changes places with it, and a piece lifted off a spot and
// dropped away from every spot leaves the spot and flies back to where it
// lay at the start (a piece without fly-back stays where it was dropped).
class PlacePieceState : public PuzzleSpotHandlerState<PuzzleDraggerState<PuzzleSolutionHandlerState>> {
 public:
  explicit PlacePieceState(PuzzleListener* owner) : PuzzleSpotHandlerState(owner), m_hHomes(97) {}
  // Finishes once the solutions hold.
  void stateUpdate(float dt) override;
  // 2002: a drop near a free spot goes onto the nearest one; near a full
  // spot of one piece, the two change places.
  void onCallback(int id, intptr_t value) override;
  // Where the piece goes when it is taken off its spot; a piece without a
  // home flies back onto the spot it was lifted from.
  void setHome(Qel::SmartPtr<PuzzlePiece> piece, const Point& position) { m_hHomes.set(piece.get(), position); }
  bool hasHome(Qel::SmartPtr<PuzzlePiece> piece) const { return m_hHomes.hasKey(piece.get()); }

 private:
  // The piece leaves its spot for its home.
  void sendHome(Qel::SmartPtr<PuzzlePiece> piece);

  Qel::Hash<PuzzlePiece*, Point> m_hHomes;
};
