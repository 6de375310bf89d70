// Solutions: the conditions that end play, the layer that keeps them and
// the layer that reads piece-state conditions from the pieces' entries.
#pragma once

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "puzzles/puzzlelayers.h"
#include "puzzles/puzzlestate.h"

class Solution {
 public:
  virtual bool isSolved() = 0;
  virtual ~Solution() = default;
};

// Each listed piece must be in one of its named states (exact text).
class PieceStateSolution : public Solution {
 public:
  PieceStateSolution() : m_hStates(97) {}
  void addPiece(Qel::SmartPtr<PuzzlePiece> piece, const Qel::List<Qel::String>& stateNames) {
    m_hStates.set(piece, stateNames);
  }
  bool isSolved() override;
  int getPieceCount() const { return m_hStates.size(); }
  int getRequiredCount() const { return m_hStates.size(); }
  // The named pieces now in one of their accepted states.
  int getSolvedCount() const {
    int n = 0;
    Qel::List<Qel::SmartPtr<PuzzlePiece>> pieces = m_hStates.getKeys();
    for (int i = 0; i < pieces.size(); ++i) {
      Qel::SmartPtr<PuzzlePieceState> s = pieces[i]->getCurrentState();
      if (s && m_hStates.get(pieces[i]).containsValue(s->getId())) ++n;
    }
    return n;
  }

 private:
  Qel::Hash<Qel::SmartPtr<PuzzlePiece>, Qel::List<Qel::String>> m_hStates;
};

namespace puzzlesolution {
bool checkAll(const Qel::List<Solution*>& solutions);
// The piece-state condition of "/puzzle/pieces", or null when no entry has one.
PieceStateSolution* readStateSolution(Object* root, const Qel::List<Qel::SmartPtr<PuzzlePiece>>& pieces);
}  // namespace puzzlesolution

template <class Base>
class PuzzleSolutionHandler : public IPuzzleSolutionHandler, public Base {
 public:
  explicit PuzzleSolutionHandler(Puzzle* puzzle) : Base(puzzle) {}
  // The solutions go with the module.
  ~PuzzleSolutionHandler() override { m_lSolutions.deleteAll(); }

  bool checkAllSolutions() override { return puzzlesolution::checkAll(m_lSolutions); }
  void addSolution(Solution* s) { m_lSolutions.add(s); }
  Qel::List<Solution*>& getSolutions() { return m_lSolutions; }

 protected:
  Qel::List<Solution*> m_lSolutions;
};

template <class Base>
class PSHStates : public Base {
 public:
  explicit PSHStates(Puzzle* puzzle) : Base(puzzle) {}
  void parseTree(Qel::SmartPtr<Object> root) override {
    Base::parseTree(root);
    PieceStateSolution* s = puzzlesolution::readStateSolution(root.get(), this->getPuzzlePieces());
    if (s) this->m_lSolutions.add(s);
  }
};

// A play state that knows its module's solution layer (null without one).
class PuzzleSolutionHandlerState : public State {
 public:
  explicit PuzzleSolutionHandlerState(PuzzleListener* owner)
      : State(owner), m_pSolutionHandler(dynamic_cast<IPuzzleSolutionHandler*>(owner)) {}
  IPuzzleSolutionHandler* getSolutionHandler() const { return m_pSolutionHandler; }

 protected:
  IPuzzleSolutionHandler* m_pSolutionHandler;
};
