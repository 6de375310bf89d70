// PzGridRotate: the tree-script puzzle whose square tiles, laid out on a grid
// of spots, turn a quarter turn per click until every tile stands upright.
// Completed rows and columns may lock.
#pragma once

#include "puzzles/puzzlespothandler.h"

class GridPieceState;

class PzGridRotate : public PuzzleSpotHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>> {
 public:
  explicit PzGridRotate(Puzzle* puzzle);
  ~PzGridRotate() override;

  void phaseChanged(Phase* previous, Phase* current) override;
  void stateCompleted(State* state) override;
  // Refuses spots that are no grid and fewer pieces than its cells.
  void parseTree(Qel::SmartPtr<Object> root) override;

  bool getLockColumns() const { return m_bLockColumns; }
  bool getLockRows() const { return m_bLockRows; }
  Qel::SmartPtr<GridPieceState> getState() const { return m_pState; }

 private:
  Qel::SmartPtr<GridPieceState> m_pState;
  bool m_bLockColumns = false;
  bool m_bLockRows = false;
};

class GridPieceState : public State {
 public:
  GridPieceState(PzGridRotate* puzzle, bool lockColumns, bool lockRows);

  // Turns the first turnable tile under the point: -90 for the right button
  // and wheel up, +90 for the others.
  bool stateMouseButtonUp(int button, int x, int y) override;

  // The angle, truncated to an integer, is a multiple of 360.
  bool isPieceCorrect(Qel::SmartPtr<PuzzlePiece> piece);
  bool checkWin();
  // Locks the completed rows and columns and finishes on a win.
  void updateBoardState();

 private:
  PzGridRotate* m_pPuzzle;  // the owner, not counted
  bool m_bLockColumns;
  bool m_bLockRows;
};
