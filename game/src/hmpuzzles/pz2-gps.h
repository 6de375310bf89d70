// PuzzleGPS: the route finder on the laptop screen. The first pieces of the
// tree are patterns; the others, the samples, sit in a strip of a few
// visible spots that two arrow buttons scroll, and a piece action can take a
// sample out of the strip ("removeGPSPiece"). Releases that neither the
// dragger nor a piece takes play "incorrect"; five unhandled left clicks in
// one 3-second period put the puzzle into a 3-second penalty.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/listeners.h"
#include "core/timer.h"
#include "puzzles/puzzleitemhandler.h"
#include "puzzles/puzzlesolution.h"
#include "puzzles/puzzlespothandler.h"
#include "ui/custombutton.h"

class PuzzleGPSPenaltyState;

class PuzzleGPS
    : public ICallbackTarget,
      public PSHStates<PuzzleSolutionHandler<PuzzleSpotHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>> {
 public:
  using Base = PSHStates<PuzzleSolutionHandler<PuzzleSpotHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>>;

  // Arrow ids: the first arrow scrolls forward, the second back.
  static constexpr int ARROW_BACK = 0;
  static constexpr int ARROW_FORWARD = 1;
  static constexpr int ARROW_LAYER = 10070;
  static constexpr int ARROW_GROUP = 4;

  explicit PuzzleGPS(Puzzle* puzzle);
  ~PuzzleGPS() override;

  // ICallbackTarget: the arrows.
  void onCallback(int id, intptr_t value) override;

  // PuzzleListener.
  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  void stateCompleted(State* state) override;
  void parseTree(Qel::SmartPtr<Object> root) override;

  // IPuzzlePieceHandler.
  bool onMouseButtonUp(int button, int x, int y) override;
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) override;

  // Takes the sample with the piece's id out of the strip; nothing for a
  // null piece or an id no piece has.
  void removeGPSPiece(PuzzlePiece* piece);
  // Lays the samples out on the spots.
  void updateSamples();

  int getOffset() const { return m_nOffset; }
  int getPatterns() const { return m_nPatterns; }
  int getFixedSpots() const { return m_nFixedSpots; }
  const Qel::List<bool>& getActive() const { return m_lActive; }
  Qel::SmartPtr<State> getPlayState() const { return m_pState; }
  Qel::SmartPtr<State> getPenaltyState() const { return m_pPenaltyState; }
  Qel::SmartPtr<CustomButton> getArrow(int id) const { return id == ARROW_FORWARD ? m_pArrow1 : m_pArrow2; }
  Qel::SmartPtr<SpriteGroup> getArrows() const { return m_pArrows; }

 private:
  Qel::SmartPtr<CustomButton> makeArrow(int id, const char* baseName);
  bool isActive(int index) const { return index >= m_lActive.size() || m_lActive[index]; }

  Qel::SmartPtr<State> m_pState;
  Qel::SmartPtr<State> m_pPenaltyState;
  int m_nOffset = 0;
  int m_nPatterns = 0;
  int m_nFixedSpots = 0;
  Qel::List<bool> m_lActive;
  Qel::SmartPtr<CustomButton> m_pArrow1;
  Qel::SmartPtr<CustomButton> m_pArrow2;
  Qel::SmartPtr<SpriteGroup> m_pArrows;
};

// The play state: counts the unhandled left clicks of each 3-second period
// and finishes once the solutions hold.
class PuzzleGPSState : public PuzzleSolutionHandlerState {
 public:
  static constexpr int PENALTY_CLICKS = 5;
  static constexpr float PERIOD = 3.0f;

  explicit PuzzleGPSState(PuzzleGPS* module);
  void setPenaltyState(PuzzleGPSPenaltyState* state) { m_pPenaltyState = state; }
  int getClicks() const { return m_nClicks; }

  bool stateMouseButtonUp(int button, int x, int y) override;
  void stateUpdate(float dt) override;
  void enter(Qel::SmartPtr<State> previous) override;

 private:
  PuzzleGPS* m_pPuzzle;                      // not owned
  PuzzleGPSPenaltyState* m_pPenaltyState = nullptr;  // not owned
  Qel::SmartPtr<Timer> m_pTimer;
  int m_nClicks = 0;
};

// Three seconds of the busy cursor with no input, then back to play.
class PuzzleGPSPenaltyState : public State {
 public:
  static constexpr float DURATION = 3.0f;

  PuzzleGPSPenaltyState(PuzzleGPS* module, PuzzleGPSState* returnState);

  void stateUpdate(float dt) override;
  void enter(Qel::SmartPtr<State> previous) override;
  void exit(Qel::SmartPtr<State> next) override;

 private:
  PuzzleGPSState* m_pReturnState;  // not owned
  Qel::SmartPtr<Timer> m_pTimer;
};

// Makes the command "removeGPSPiece".
class GPSCommandFactory : public PuzzlePieceCommandFactory {
 public:
  explicit GPSCommandFactory(PuzzleGPS* gps) : PuzzlePieceCommandFactory(gps), m_pGPS(gps) {}
  bool hasCommandType(const char* type) override;
  Qel::SmartPtr<PuzzlePieceCommand> createCommand(const char* type, Object* command,
                                                  Qel::SmartPtr<PuzzlePieceAction> action) override;

 private:
  PuzzleGPS* m_pGPS;  // not owned
};

// Takes a sample out of the strip: "/target", by default the piece whose
// action holds the command.
class RemoveGPSPieceCommand : public PuzzlePieceCommand, public ICallbackTarget {
 public:
  RemoveGPSPieceCommand(Qel::SmartPtr<PuzzlePieceAction> action, PuzzleGPS* gps, const char* target)
      : PuzzlePieceCommand(action), m_pGPS(gps), m_sTarget(target ? target : "") {}
  void apply() override;
  Qel::String getTarget() const { return m_sTarget; }

 private:
  PuzzleGPS* m_pGPS;  // not owned
  Qel::String m_sTarget;
};
