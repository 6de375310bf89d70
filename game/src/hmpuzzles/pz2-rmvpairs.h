// PzRemovePairs: clear the matching sets. Clicks select pieces (the tree's
// "onClick" actions); a selection that fills one set turns "correct", then
// "empty", and the set goes; a selection that mixes sets, or takes a set
// out of turn, turns "wrong" and falls back to "default". Play ends with
// the last set.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "puzzles/puzzleitemhandler.h"
#include "puzzles/puzzlespothandler.h"

class PzRemovePairs : public PuzzlePieceSetHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>> {
 public:
  using Base = PuzzlePieceSetHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>;

  static constexpr int INCOMPLETE = 0;
  static constexpr int CORRECT = 1;
  static constexpr int WRONG = 2;
  // The layer group of the selected, correct and wrong looks.
  static constexpr int LOOK_GROUP = 3;

  explicit PzRemovePairs(Puzzle* puzzle);
  ~PzRemovePairs() override;

  // PuzzleListener.
  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  void stateCompleted(State* state) override;
  // A piece without a set is a script error.
  void parseTree(Qel::SmartPtr<Object> root) override;

  // IPuzzlePieceHandler.
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) override;

  // INCOMPLETE, CORRECT or WRONG.
  int checkSelectionStatus();
  void doStatusCorrect();
  void doStatusWrong();
  void updatePiecesEnabled();

  const Qel::List<Qel::SmartPtr<PuzzlePiece>>& getSelected() const { return m_lSelected; }
  bool isRemoveInOrder() const { return m_bRemoveInOrder; }
  Qel::SmartPtr<State> getPlayState() const { return m_pState; }
  Qel::SmartPtr<SpriteGroup> getSelectedGroup() const { return m_pSelectedGroup; }
  Qel::SmartPtr<SpriteGroup> getCorrectGroup() const { return m_pCorrectGroup; }
  Qel::SmartPtr<SpriteGroup> getWrongGroup() const { return m_pWrongGroup; }

 private:
  void playSfx(const char* name);

  Qel::SmartPtr<State> m_pState;
  Qel::List<Qel::SmartPtr<PuzzlePiece>> m_lSelected;
  bool m_bRemoveInOrder = false;
  Qel::SmartPtr<SpriteGroup> m_pSelectedGroup;
  Qel::SmartPtr<SpriteGroup> m_pCorrectGroup;
  Qel::SmartPtr<SpriteGroup> m_pWrongGroup;
};
