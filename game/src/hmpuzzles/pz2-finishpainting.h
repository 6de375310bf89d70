// PuzzleFinishPainting: drag the missing parts into a painting. Every rule
// lives in the tree: drops change piece states through the pieces'
// actions, and play ends at the first frame on which the solutions hold.
#pragma once

#include "puzzles/puzzleitemhandler.h"
#include "puzzles/puzzlesolution.h"

using PuzzleFinishPaintingBase =
    PSHStates<PuzzleSolutionHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>;

class PuzzleFinishPainting : public PuzzleFinishPaintingBase {
 public:
  explicit PuzzleFinishPainting(Puzzle* puzzle) : PuzzleFinishPaintingBase(puzzle) {}
  ~PuzzleFinishPainting() override { m_pState = Qel::SmartPtr<State>(); }

  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  void stateCompleted(State* state) override;
  void parseTree(Qel::SmartPtr<Object> root) override { PuzzleFinishPaintingBase::parseTree(root); }
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) override {
    PuzzleFinishPaintingBase::changedPieceState(piece, oldState);
  }

  Qel::SmartPtr<State> getPlayState() const { return m_pState; }

 private:
  Qel::SmartPtr<State> m_pState;
};

class PuzzleFinishPaintingState : public PuzzleSolutionHandlerState {
 public:
  explicit PuzzleFinishPaintingState(PuzzleFinishPainting* owner) : PuzzleSolutionHandlerState(owner) {}
  void stateUpdate(float dt) override;
};
