/*
 * Runs a puzzle in which four rider pieces must all reach the state "happy". The init phase loads
 * the script, and the play phase opens one state fed by both the dragger and the module. Each
 * piece change is then tested against the riders, and play ends through playDone, either from that
 * test or when the state completes.
 */
#include "hmpuzzles/pz2-riders.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "puzzles/puzzlephases.h"

using Qel::SmartPtr;
using Qel::String;

const char* const PuzzleRiders::RIDERS[RIDER_COUNT] = {"angel_war", "angel_famine", "angel_plague", "angel_death"};

PuzzleRiders::PuzzleRiders(Puzzle* puzzle) : Base(puzzle) {}

PuzzleRiders::~PuzzleRiders() = default;

bool PuzzleRiders::isRider(const String& id) {
  for (const char* rider : RIDERS)
    if (id == rider) return true;
  return false;
}

void PuzzleRiders::phaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(newPhase)) {
    parseTree(getPuzzle()->getRootObject());
    getPuzzle()->phaseCompleted(this);
    return;
  }
  if (!dynamic_cast<PhasePlay*>(newPhase)) {
    Base::phaseChanged(oldPhase, newPhase);
    return;
  }
  // The dragger gets a raw pointer to this state, while m_pState holds the counted reference.
  m_pState = SmartPtr<State>(new EmptyState(this));
  m_pState->addInputHandler(getDragger());
  m_pState->addInputHandler(this);
  getDragger()->setCallbackTarget(m_pState.get());
  newPhase->registerState(m_pState.get());
  getPuzzle()->requestStateChange(m_pState);
}

void PuzzleRiders::stateCompleted(State* state) {
  QTRACE();
  if (dynamic_cast<EmptyState*>(state)) playDone();
}

void PuzzleRiders::parseTree(SmartPtr<Object> root) {
  QTRACE();
  Base::parseTree(root);
  // The lamp wakes the riders once they are all happy.
  SmartPtr<PuzzlePiece> lamp = getPiece("hangedman");
  // Checks the start state only; changedPieceState looks the action up again in whatever state the
  // lamp has by then.
  if (lamp && lamp->getCurrentState() && !lamp->getCurrentState()->hasAction("angelsAwake"))
    QTHROWF(Qel::FatalErrorException, "Puzzle script: the start state '%s' of the piece 'hangedman' has no action "
            "'angelsAwake'", lamp->getCurrentState()->getId().getChars());
}

void PuzzleRiders::playDone() {
  // Both the completed state and the awake riders lead here, so the flag keeps the phase from
  // being reported twice.
  if (m_bPlayDone) return;
  m_bPlayDone = true;
  getPuzzle()->phaseCompleted(this);
}

void PuzzleRiders::changedPieceState(PuzzlePiece* piece, SmartPtr<PuzzlePieceState> oldState) {
  QTRACE();
  Base::changedPieceState(piece, oldState);
  // Once awake, later changes (also those "angelsAwake" makes) test nothing.
  if (m_bAwake || !isRider(piece->getId())) return;
  // A rider that is absent, stateless or in another state ends the test, so three happy riders
  // change nothing.
  for (const char* rider : RIDERS) {
    SmartPtr<PuzzlePiece> p = getPiece(rider);
    if (!p || !p->getCurrentState() || p->getCurrentState()->getId() != "happy") return;
  }
  SmartPtr<PuzzlePiece> hangedman = getPiece("hangedman");
  if (!hangedman || !hangedman->getCurrentState()) return;
  // Set before the action runs, because the action can change pieces and so call this method
  // again.
  m_bAwake = true;
  if (hangedman->getCurrentState()->hasAction("angelsAwake"))
    hangedman->getCurrentState()->getAction("angelsAwake")->apply();
  playDone();
}

void PuzzleRiders::onUsedWith(SmartPtr<PuzzlePiece>, SmartPtr<PuzzlePiece>) {}
