/*
 * Parses the tree at init, then builds one play state that passes input to the dragger and the
 * module. When the solutions hold, that state finishes and stateCompleted reports the phase as
 * done.
 */
#include "hmpuzzles/pz2-finishpainting.h"

#include <qel2/trace.h>

#include "puzzles/puzzlephases.h"

void PuzzleFinishPainting::phaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  Puzzle* puzzle = getPuzzle();
  if (dynamic_cast<PhaseInit*>(newPhase)) {
    parseTree(puzzle->getRootObject());
    puzzle->phaseCompleted(this);
  } else if (dynamic_cast<PhasePlay*>(newPhase)) {
    m_pState = new PuzzleFinishPaintingState(this);
    m_pState->addInputHandler(getDragger());
    m_pState->addInputHandler(this);
    getDragger()->setCallbackTarget(m_pState.get());
    newPhase->registerState(m_pState.get());
    puzzle->requestStateChange(m_pState);
  } else {
    PuzzleListener::phaseChanged(oldPhase, newPhase);
  }
}

void PuzzleFinishPainting::stateCompleted(State* state) {
  QTRACE();
  // The end of any state other than the play state leaves the phase open.
  if (state == m_pState.get()) getPuzzle()->phaseCompleted(this);
}

void PuzzleFinishPaintingState::stateUpdate(float) {
  if (m_pSolutionHandler && m_pSolutionHandler->checkAllSolutions()) finishedState();
}
