// PuzzleRiders: the puzzle of the four riders. The tree's drop and click
// actions move the pieces through their states; once all four riders are
// "happy", the piece "hangedman" runs its action "angelsAwake" and play ends.
#pragma once

#include <qel2/refcount.h>

#include "puzzles/puzzleitemhandler.h"

class PuzzleRiders : public PuzzlePieceHandler<PuzzleDragger<PuzzleModule>> {
 public:
  using Base = PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>;
  static constexpr int RIDER_COUNT = 4;
  // In the order they are tested.
  static const char* const RIDERS[RIDER_COUNT];

  explicit PuzzleRiders(Puzzle* puzzle);
  ~PuzzleRiders() override;

  // The module with the game's piece command factory registered beside
  // the framework's.
  template <class CommandFactory>
  static PuzzleRiders* create(Puzzle* puzzle) {
    PuzzleRiders* module = new PuzzleRiders(puzzle);
    module->registerCommandFactory(Qel::SmartPtr<PuzzlePieceCommandFactory>(new CommandFactory(module)));
    return module;
  }

  // PuzzleListener.
  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  void stateCompleted(State* state) override;
  void parseTree(Qel::SmartPtr<Object> root) override;

  // IPuzzlePieceHandler.
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) override;
  void onUsedWith(Qel::SmartPtr<PuzzlePiece> piece, Qel::SmartPtr<PuzzlePiece> other) override;

  Qel::SmartPtr<State> getPlayState() const { return m_pState; }
  bool areAngelsAwake() const { return m_bAwake; }

 private:
  static bool isRider(const Qel::String& id);
  // Reports the play phase done the first time only.
  void playDone();

  Qel::SmartPtr<State> m_pState;
  bool m_bAwake = false;
  bool m_bPlayDone = false;
};
