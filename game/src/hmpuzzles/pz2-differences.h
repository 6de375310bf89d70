// PzDifferences: spot the differences between two 400-pixel halves of an
// 800 x 600 picture. The differences are the pieces whose id begins with
// "hotspot_"; a click runs the piece's "onClick", a difference counts as
// found in its state "found". A counter line shows found and total, every
// release sounds "correct" or "incorrect", a second cursor mirrors the
// mouse into the other half, and a hint points at an open difference.
#pragma once

#include <qel2/list.h>

#include "graphics/sprite.h"
#include "puzzles/puzzleitemhandler.h"
#include "puzzles/puzzlesolution.h"
#include "ui/textarea.h"

using PzDifferencesBase = PSHStates<PuzzleSolutionHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>;

class PzDifferences : public PzDifferencesBase {
 public:
  static constexpr int PICTURE_WIDTH = 800;
  static constexpr int PICTURE_HEIGHT = 600;
  static constexpr int HALF_WIDTH = 400;

  explicit PzDifferences(Puzzle* puzzle) : PzDifferencesBase(puzzle) {}
  ~PzDifferences() override;

  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  // A hint at an open difference; false when none is open.
  bool triggerHint() override;
  void stateCompleted(State* state) override;
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) override;
  bool onMouseButtonUp(int button, int x, int y) override;

  void updateDiffsCount();
  Qel::List<Qel::SmartPtr<PuzzlePiece>> getRemainingHotspots();

  Qel::SmartPtr<TextArea> getCountText() const { return m_pCountText; }
  Qel::SmartPtr<State> getPlayState() const { return m_pState; }

  // The format with found and total in place of its first two "%d"; any
  // other "%" stays as written.
  static Qel::String formatCount(const char* format, int found, int total);

 private:
  Qel::SmartPtr<State> m_pState;
  Qel::SmartPtr<TextArea> m_pCountText;
};

class PzDiffState : public PuzzleSolutionHandlerState {
 public:
  explicit PzDiffState(PzDifferences* owner);
  bool stateMouseMove(int x, int y) override;
  void stateUpdate(float dt) override;
  void exit(Qel::SmartPtr<State> next) override;

  Qel::SmartPtr<Sprite> getCursor() const { return m_pCursor; }

 private:
  Qel::SmartPtr<Sprite> m_pCursor;
};
