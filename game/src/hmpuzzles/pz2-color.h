// PuzzleColors: the colour-mixing puzzle. Two bowls each take a primary
// colour; once both are filled they pour into the centre bowl, which takes
// the mix. A mixed colour whose piece is already in its state "color" resets
// the centre bowl; any other makes "hangedman" run the colour's action.
#pragma once

#include <qel2/refcount.h>

#include "puzzles/puzzleitemhandler.h"
#include "puzzles/puzzlesolution.h"

class PuzzleColors : public PSHStates<PuzzleSolutionHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>> {
 public:
  using Base = PSHStates<PuzzleSolutionHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>;

  explicit PuzzleColors(Puzzle* puzzle);
  ~PuzzleColors() override;

  // The module with the game's piece command and transition factories
  // registered beside the framework's.
  template <class CommandFactory, class TransitionFactory>
  static PuzzleColors* create(Puzzle* puzzle) {
    PuzzleColors* module = new PuzzleColors(puzzle);
    module->registerCommandFactory(Qel::SmartPtr<PuzzlePieceCommandFactory>(new CommandFactory(module)));
    module->registerTransitionFactory(Qel::SmartPtr<PuzzlePieceTransitionFactory>(new TransitionFactory(module)));
    return module;
  }

  // PuzzleListener.
  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  void stateCompleted(State* state) override;
  void parseTree(Qel::SmartPtr<Object> root) override;

  // IPuzzlePieceHandler.
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) override;

  Qel::SmartPtr<State> getPlayState() const { return m_pPlayState; }

  // The colour of a mask of red (1), blue (2) and yellow (4); "" for others.
  static Qel::String mixedColor(int mask);

 private:
  // Runs the named action of the piece's current state; nothing without
  // the piece, the action table's key error without the action.
  void runAction(const char* pieceId, const char* action);

  Qel::SmartPtr<State> m_pPlayState;
};

// The play state: finishes once every solution of the module holds.
class PuzzleColorsState : public PuzzleSolutionHandlerState {
 public:
  explicit PuzzleColorsState(PuzzleModule* module) : PuzzleSolutionHandlerState(module) {}
  void stateUpdate(float dt) override;
};
