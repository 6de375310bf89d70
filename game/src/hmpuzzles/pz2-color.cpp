/*
 * Runs the colour-mixing puzzle by answering changes of piece states. The init phase parses the
 * script tree; the play phase makes a state fed by the dragger and this module, which finishes
 * when the solutions hold and so completes the phase. In between, changedPieceState links the
 * pieces by their names: two filled bowls pour and set the centre bowl, whose new state is handled
 * in the same method.
 */
#include "hmpuzzles/pz2-color.h"

#include <qel2/hash.h>
#include <qel2/trace.h>

#include "hmprofile.h"
#include "hmtipmanager.h"
#include "puzzles/puzzlephases.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

bool isPrimary(const String& s) { return s == "yellow" || s == "blue" || s == "red"; }

String stateName(const SmartPtr<PuzzlePiece>& piece) {
  return piece && piece->getCurrentState() ? piece->getCurrentState()->getId() : String();
}

}  // namespace

PuzzleColors::PuzzleColors(Puzzle* puzzle) : Base(puzzle) {}

PuzzleColors::~PuzzleColors() = default;

String PuzzleColors::mixedColor(int mask) {
  static Qel::Hash<int, String> colors = [] {
    Qel::Hash<int, String> h(97);
    h.set(1, "red");
    h.set(2, "blue");
    h.set(3, "violet");
    h.set(4, "yellow");
    h.set(5, "orange");
    h.set(6, "green");
    return h;
  }();
  // A mask without an entry, such as 0 or 7, gives the empty string.
  return colors.hasKey(mask) ? colors.get(mask) : String();
}

void PuzzleColors::phaseChanged(Phase* oldPhase, Phase* newPhase) {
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
  // The member keeps the state alive, as the dragger and the phase are handed plain pointers, and
  // lets stateCompleted recognise it.
  m_pPlayState = SmartPtr<State>(new PuzzleColorsState(this));
  m_pPlayState->addInputHandler(getDragger());
  m_pPlayState->addInputHandler(this);
  getDragger()->setCallbackTarget(m_pPlayState.get());
  newPhase->registerState(m_pPlayState.get());
  getPuzzle()->requestStateChange(m_pPlayState);

  // Shown once per player, even with tips switched off.
  HMProfile* profile = getCurrentProfile();
  if (profile && profile->getTipManager()) {
    // The destructor puts the player's own tip setting back when the block is left, also by an
    // exception.
    struct Restore {
      HMProfile* profile;
      bool enabled;
      ~Restore() { profile->setTipsEnabled(enabled); }
    } restore{profile, profile->areTipsEnabled()};
    profile->setTipsEnabled(true);
    profile->getTipManager()->showTipOnce(true, "TipGhostVisionPuzzle", nullptr);
  }
}

void PuzzleColors::stateCompleted(State* state) {
  QTRACE();
  // A null state would equal a play state not yet made, so it is ruled out first.
  if (state && state == m_pPlayState.get()) getPuzzle()->phaseCompleted(this);
}

void PuzzleColors::parseTree(SmartPtr<Object> root) {
  QTRACE();
  Base::parseTree(root);
}

void PuzzleColors::runAction(const char* pieceId, const char* action) {
  SmartPtr<PuzzlePiece> piece = getPiece(pieceId);
  if (!piece || !piece->getCurrentState()) return;
  piece->getCurrentState()->getAction(action)->apply();
}

void PuzzleColors::changedPieceState(PuzzlePiece* piece, SmartPtr<PuzzlePieceState> oldState) {
  QTRACE();
  Base::changedPieceState(piece, oldState);
  String id = piece->getId();
  if (id == "center_bowl") {
    String color = piece->getCurrentState()->getId();
    // The bowl's state name doubles as a piece id: in state "violet" it looks for the piece
    // "violet".
    SmartPtr<PuzzlePiece> target = getPiece(color.getChars());
    if (target && stateName(target) == "color")
      piece->getCurrentState()->getAction("reset")->apply();
    else if (color != "default")
      runAction("hangedman", color.getChars());
    return;
  }
  if (id != "bowl_1" && id != "bowl_2") return;
  // Both colours are read before either bowl pours, since pouring may change the states they are
  // read from.
  String a = stateName(getPiece("bowl_1"));
  String b = stateName(getPiece("bowl_2"));
  if (!isPrimary(a) || !isPrimary(b)) return;
  runAction("bowl_1", "pour");
  runAction("bowl_2", "pour");
  // Each colour sets its bit once, whichever bowl holds it: red and yellow give 1 + 4 = 5, orange,
  // while red in both gives 1 and stays red.
  int mask = 0;
  if (a == "red" || b == "red") mask += 1;
  if (a == "blue" || b == "blue") mask += 2;
  if (a == "yellow" || b == "yellow") mask += 4;
  runAction("center_bowl", mixedColor(mask).getChars());
}

void PuzzleColorsState::stateUpdate(float) {
  if (m_pSolutionHandler && m_pSolutionHandler->checkAllSolutions()) finishedState();
}
