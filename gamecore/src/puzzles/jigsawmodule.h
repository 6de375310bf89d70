// PzJigsaw: the tree-script jigsaw. Pieces are scattered over a start area,
// snap onto the picture when upright and near their place, join the partners
// named by "/puzzle/canSnap" into sets that drag as one, and, with rotation
// on, turn by animated quarter turns. PieceState plays the drags and snaps,
// RotationState one turn.
#pragma once

#include <cstdint>

#include <qel2/list.h>

#include "anim/spritecontroller.h"
#include "graphics/rect.h"
#include "puzzles/puzzleitemhandler.h"

class PieceState;
class RotationState;

class PzJigsaw : public PuzzlePieceHandler<PuzzleDragger<PuzzleModule>> {
 public:
  static constexpr int START_TRIES = 200;
  // How far loose pieces start from the places of the pieces: past a rim
  // drawn round the board, with a clear gap.
  static constexpr int BOARD_MARGIN = 20;

  explicit PzJigsaw(Puzzle* puzzle);
  ~PzJigsaw() override;

  void phaseChanged(Phase* previous, Phase* current) override;
  void puzzleClosed() override {}
  void stateCompleted(State* state) override;
  void parseTree(Qel::SmartPtr<Object> root) override;
  // "snappedBG" places its sprites itself.
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> previous) override;

  // Starts a turn of the piece under the point, skipping the excluded pieces.
  void processRotation(int x, int y, const Qel::List<Qel::SmartPtr<PuzzlePiece>>& excluded, bool forward);

  Qel::SmartPtr<PieceState> getPieceState() const { return m_pPieceState; }
  Qel::SmartPtr<RotationState> getRotationState() const { return m_pRotationState; }
  float getSnapDistance() const { return m_fSnapDistance; }
  bool getRotation() const { return m_bRotation; }
  int getHighlightMode() const { return m_nHighlightMode; }
  bool getSnapToBackground() const { return m_bSnapToBackground; }
  bool getSnapIndividualPieces() const { return m_bSnapIndividualPieces; }
  Rect getStartArea() const { return m_rStartArea; }
  bool getSequentialBuild() const { return m_bSequentialBuild; }
  bool getDoubleClick() const { return m_bDoubleClick; }
  int getDoubleClickTime() const { return m_nDoubleClickTime; }
  float getRotationTime() const { return m_fRotationTime; }

 private:
  Qel::SmartPtr<PieceState> m_pPieceState;
  Qel::SmartPtr<RotationState> m_pRotationState;
  float m_fSnapDistance = 40.0f;
  bool m_bRotation = false;
  int m_nHighlightMode = 1;
  bool m_bSnapToBackground = false;
  bool m_bSnapIndividualPieces = false;
  Rect m_rStartArea{0, 0, 0, 0};
  bool m_bSequentialBuild = false;
  bool m_bDoubleClick = false;
  int m_nDoubleClickTime = 300;
  float m_fRotationTime = 0.25f;
};

class PieceState : public State {
 public:
  PieceState(PzJigsaw* jigsaw, PuzzlePieceDragger* dragger);
  ~PieceState() override;

  // Right button, wheel up and wheel down ask for a turn; always true.
  bool stateMouseButtonUp(int button, int x, int y) override;
  void enter(Qel::SmartPtr<State> previous) override;
  // The drop: background snaps and joins, then "snap" or "release".
  virtual void processSnapping();
  virtual bool isPuzzleComplete();
  // 2000 (a double click turns the piece) and 2002 (a drop).
  void onCallback(int id, intptr_t value) override;

  Qel::List<Qel::SmartPtr<PuzzlePiece>> getPieces(ISpriteContainer* container);
  bool canSnapBG(Qel::SmartPtr<PuzzlePiece> piece);
  void snapToBackground(Qel::SmartPtr<PuzzlePiece> piece);
  bool isSnappedToPiece(Qel::SmartPtr<PuzzlePiece> a, Qel::SmartPtr<PuzzlePiece> b);
  bool canSnapPieces(Qel::SmartPtr<PuzzlePiece> a, Qel::SmartPtr<PuzzlePiece> b);
  // a is the moved piece.
  void snapPieces(Qel::SmartPtr<PuzzlePiece> a, Qel::SmartPtr<PuzzlePiece> b);

  Qel::SmartPtr<SpriteGroup> getSnappedGroup() const { return m_pSnappedGroup; }
  // The next snapping looks at this piece's draggable instead of the dragged one.
  void setTurned(Qel::SmartPtr<PuzzlePiece> piece) { m_pTurned = piece; }

 private:
  bool isUpright(const Qel::SmartPtr<PuzzlePiece>& piece);
  bool isNear(const Point& a, const Point& b);

  PuzzlePieceDragger* m_pDragger;  // the module's, not counted
  PzJigsaw* m_pJigsaw;             // the owner, not counted
  unsigned int m_nLastClickTime = 0;
  Qel::SmartPtr<SpriteGroup> m_pSnappedGroup;
  Qel::SmartPtr<PuzzlePiece> m_pTurned;
};

class RotationState : public State {
 public:
  static constexpr int CB_TURN_DONE = 10;

  explicit RotationState(PzJigsaw* jigsaw);
  ~RotationState() override;

  void setRotationData(Qel::SmartPtr<PuzzlePiece> piece, const Point& pivot, bool forward);
  void enter(Qel::SmartPtr<State> previous) override;
  // Turns every sprite of the piece about the pivot, or none when one of
  // them would leave the drag area.
  void processRotation();
  // 10: a sprite's turn ended; reports of a finished turn are ignored.
  void onCallback(int id, intptr_t value) override;

  Qel::SmartPtr<PuzzlePiece> getPiece() const { return m_pPiece; }
  // The piece the last finished turn turned, handed out once.
  Qel::SmartPtr<PuzzlePiece> takeTurned();
  bool isTurning() const { return !m_lTurns.isEmpty(); }

 private:
  // One sprite's turn; the state owns it until the turn ends.
  struct Turn {
    Qel::SmartPtr<Sprite> sprite;
    int insX;
    int insY;
    float to;
    SpriteController* queue;  // owned by the sprite
  };
  // Ends the turn; the reporting turn's queue is left to finish by itself.
  void endTurn(Turn* reporting);
  static void dropQueue(Turn* t);

  PzJigsaw* m_pJigsaw;  // the owner, not counted
  Qel::SmartPtr<PuzzlePiece> m_pPiece;
  Qel::SmartPtr<PuzzlePiece> m_pTurned;
  Point m_ptPivot;
  bool m_bForward = true;
  Qel::List<Turn*> m_lTurns;
};
