// Klotski: blocks of any shape slide on a board of free, blocked and goal
// cells, along one axis at a time, cell by cell, stopping at anything in
// their way. Solved when, at the release of a goal block, every goal block
// lies with its marked cells on goal cells; a goal block may lock there.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "graphics/grid.h"

struct PuzzleKlotskiBoard {
  // The rows as given; never changed.
  Qel::List<Qel::List<int>> lLayout;
  // The rows with the blocks stamped in.
  Qel::List<Qel::List<int>> lCells;
  Grid grid;
};

struct PuzzleKlotskiPiece {
  Qel::List<Qel::List<int>> lShape;
  Qel::SmartPtr<Sprite> pSprite;
  Qel::SmartPtr<Sprite> pGoalSprite;
  // Flags: 1 vertical, 2 horizontal, 4 both; 8 a goal block.
  int nType = 0;
  int nCol = 0;
  int nRow = 0;
  bool bLocked = false;
};

class PuzzleKlotskiContext : public PuzzleModeContext {
 public:
  PuzzleKlotskiBoard* pBoard = nullptr;
  // The block of the latest Piece line; a Board line clears it.
  PuzzleKlotskiPiece* pPiece = nullptr;
};

class PuzzleKlotski : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Klotski";
  static constexpr int TYPE_VERTICAL = 1;
  static constexpr int TYPE_HORIZONTAL = 2;
  static constexpr int TYPE_BOTH = 4;
  static constexpr int TYPE_GOAL = 8;
  static constexpr int CELL_FREE = 0;
  static constexpr int CELL_GOAL = 2;
  static constexpr int SHAPE_GOAL = 4;
  static constexpr int PIECE_LAYER = 14;
  static constexpr int GOAL_SPRITE_LAYER = 16;

  explicit PuzzleKlotski(const Qel::List<Qel::String>& args);
  ~PuzzleKlotski() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  // Whether the block's cells would all be free at (c, r); cells off the
  // board count as blocked.
  virtual bool canPlace(PuzzleKlotskiPiece* piece, int c, int r);
  // Settles the block on the nearest cell (half) or on the cell of its corner.
  virtual void snap(PuzzleKlotskiPiece* piece, bool half);
  virtual void stamp(PuzzleKlotskiPiece* piece);
  virtual void unstamp(PuzzleKlotskiPiece* piece);
  virtual bool allOnGoal();
  virtual bool isOnGoal(PuzzleKlotskiPiece* piece);
  // One step of at most a cell towards target; false when blocked.
  virtual bool tryMove(PuzzleKlotskiPiece* piece, int dir, bool horizontal, const Point& target);
  virtual int countOnGoal();

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;

  PuzzleKlotskiBoard* getBoard() const { return m_pBoard; }
  const Qel::List<PuzzleKlotskiPiece*>& getPieces() const { return m_lPieces; }
  PuzzleKlotskiPiece* getSelected() const { return m_pSelected; }
  bool getLockOnGoal() const { return m_bLockOnGoal; }
  int getAxis() const { return m_nAxis; }
  // The screen position of cell (c, r).
  Point cellPosition(int c, int r) const;

 protected:
  // The cell value, or -1 off the board.
  static int cellAt(const Qel::List<Qel::List<int>>& rows, int c, int r);
  static bool onBoard(const Qel::List<Qel::List<int>>& rows, int c, int r);

  Qel::String m_sScriptName;
  bool m_bLockOnGoal = false;
  bool m_bDragging = false;
  Point m_ptGrabOffset;
  int m_nAxis = -1;
  Point m_ptPressPoint;
  PuzzleKlotskiBoard* m_pBoard = nullptr;
  // Every board the script made; a later Board line replaces m_pBoard.
  Qel::List<PuzzleKlotskiBoard*> m_lBoards;
  Qel::List<PuzzleKlotskiPiece*> m_lPieces;
  PuzzleKlotskiPiece* m_pSelected = nullptr;
  Qel::SmartPtr<SoundSample> m_pSfxSlide;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxMatch;
};
