/*
 * Runs a puzzle where the player selects pieces that belong together until no set is left. The
 * logic hangs on changedPieceState: selecting a piece triggers a check of the selection, and the
 * verdict pushes the pieces into further states, which come back to the same method and lead to
 * removal or deselection. The selection list and the remaining sets are the shared state.
 */
#include "hmpuzzles/pz2-rmvpairs.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "puzzles/puzzlephases.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

SmartPtr<SpriteGroup> newGroup(const char* name) {
  return SmartPtr<SpriteGroup>(new SpriteGroup(name, List<SmartPtr<ISpriteContainer>>()));
}

}  // namespace

PzRemovePairs::PzRemovePairs(Puzzle* puzzle)
    : Base(puzzle),
      m_pSelectedGroup(newGroup("SelectedGroup")),
      m_pCorrectGroup(newGroup("CorrectGroup")),
      m_pWrongGroup(newGroup("WrongGroup")) {
  if (!puzzle) return;
  puzzle->addSpriteContainer(m_pSelectedGroup, LOOK_GROUP, true);
  puzzle->addSpriteContainer(m_pCorrectGroup, LOOK_GROUP, true);
  puzzle->addSpriteContainer(m_pWrongGroup, LOOK_GROUP, true);
}

PzRemovePairs::~PzRemovePairs() {
  // The puzzle's own groups may be gone already when it releases the module,
  // and the looks must not keep pointing at groups that go with it.
  for (SpriteGroup* group : {m_pSelectedGroup.get(), m_pCorrectGroup.get(), m_pWrongGroup.get()}) {
    group->setParent(nullptr);
    // Removal works through a list taken beforehand, so the group can shrink while the loop runs.
    List<SmartPtr<ISpriteContainer>> looks = group->getElements();
    for (int i = 0; i < looks.size(); ++i) group->removeElement(looks[i]);
  }
}

void PzRemovePairs::phaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(newPhase)) {
    parseTree(getPuzzle()->getRootObject());
    updatePiecesEnabled();
    List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
    for (int i = 0; i < pieces.size(); ++i) {
      // A piece lacking one of the three looks stops the puzzle here rather than at the first
      // click that needs it.
      for (const char* look : {"selected", "wrong", "correct"})
        if (!pieces[i]->hasState(look))
          QTHROWF(Qel::FatalErrorException, "Puzzle script: remove-pairs piece '%s' has no state '%s'",
                  pieces[i]->getId().getChars(), look);
      m_pSelectedGroup->addElement(pieces[i]->getState("selected")->getSprites(), true);
      m_pWrongGroup->addElement(pieces[i]->getState("wrong")->getSprites(), true);
      m_pCorrectGroup->addElement(pieces[i]->getState("correct")->getSprites(), true);
    }
    getPuzzle()->phaseCompleted(this);
    return;
  }
  if (!dynamic_cast<PhasePlay*>(newPhase)) {
    Base::phaseChanged(oldPhase, newPhase);
    return;
  }
  m_pState = SmartPtr<State>(new EmptyState(this));
  m_pState->addInputHandler(this);
  newPhase->registerState(m_pState.get());
  getPuzzle()->requestStateChange(m_pState);
}

void PzRemovePairs::stateCompleted(State* state) {
  QTRACE();
  if (dynamic_cast<EmptyState*>(state)) getPuzzle()->phaseCompleted(this);
}

void PzRemovePairs::parseTree(SmartPtr<Object> root) {
  QTRACE();
  Base::parseTree(root);
  m_bRemoveInOrder = root->getBool("/puzzle/removeInOrder", false);
  List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
  for (int i = 0; i < pieces.size(); ++i)
    if (!getPieceSet(pieces[i]))
      QTHROWF(Qel::FatalErrorException, "Puzzle script: piece '%s' has no set", pieces[i]->getId().getChars());
}

void PzRemovePairs::playSfx(const char* name) {
  SmartPtr<SoundSample> sound = getPuzzle()->getSfx(name);
  if (sound) sound->play();
}

// Acts as the state machine of the pieces: "selected" leads to a verdict, "wrong" goes on to
// "default" and "correct" to "empty", each step re-entering this method.
void PzRemovePairs::changedPieceState(PuzzlePiece* piece, SmartPtr<PuzzlePieceState>) {
  QTRACE();
  // No default handling: the grouped looks stay in their groups.
  SmartPtr<PuzzlePiece> p(piece);
  String state = piece->getCurrentState()->getId();
  if (state == "selected") {
    m_lSelected.add(p);
    int status = checkSelectionStatus();
    if (status == CORRECT)
      doStatusCorrect();
    else if (status == WRONG)
      doStatusWrong();
  } else if (state == "default") {
    m_lSelected.remove(p);
  } else if (state == "wrong") {
    piece->changeState("default", true);
  } else if (state == "correct") {
    piece->changeState("empty", true);
  } else if (state == "empty") {
    SmartPtr<PieceSet> set = getPieceSet(p);
    removePieceFromMode(piece, "");
    unregisterPuzzlePiece(p);
    // The first piece of a set to become empty removes the set; the others find it gone, so the
    // last set ends play just once.
    if (set && hasSet(set->getId().getChars())) {
      removeSet(set->getId().getChars());
      if (getSetsLeft() == 0) getPuzzle()->phaseCompleted(this);
    }
  }
}

int PzRemovePairs::checkSelectionStatus() {
  QTRACE();
  if (m_lSelected.isEmpty()) return INCOMPLETE;
  // The largest set among the selected pieces decides how many picks are awaited. With one piece
  // from a set of 2 and one from a set of 3, two picks are fewer than 3 and stay incomplete; the
  // third brings the verdict.
  int largest = 0;
  for (int i = 0; i < m_lSelected.size(); ++i) {
    SmartPtr<PieceSet> set = getPieceSet(m_lSelected[i]);
    int count = set ? set->getPuzzlePieces().size() : 0;
    if (count > largest) largest = count;
  }
  if (m_lSelected.size() < largest) return INCOMPLETE;
  SmartPtr<PieceSet> first = getPieceSet(m_lSelected[0]);
  if (!first) return WRONG;
  List<SmartPtr<PuzzlePiece>> members = first->getPuzzlePieces();
  for (int i = 0; i < m_lSelected.size(); ++i)
    if (!members.containsValue(m_lSelected[i])) return WRONG;
  // By now every pick is known to lie in the first set, so a surplus means a piece was selected
  // twice.
  if (m_lSelected.size() > largest)
    QTHROW(Qel::FatalErrorException, "More selected pieces than Correct list indicates");
  if (m_bRemoveInOrder) {
    // In ordered mode only the last set in the list may be cleared.
    List<SmartPtr<PieceSet>> sets = getPieceSets();
    if (sets.isEmpty() || sets.getTail() != first) return WRONG;
  }
  return CORRECT;
}

void PzRemovePairs::doStatusCorrect() {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> selected = m_lSelected;
  for (int i = 0; i < selected.size(); ++i) selected[i]->changeState("correct", true);
  // These pieces go on to "empty" and skip "default", the state that takes a piece off the
  // selection, so the list is emptied here.
  m_lSelected.clear();
  updatePiecesEnabled();
  playSfx("correct");
}

void PzRemovePairs::doStatusWrong() {
  QTRACE();
  // Each piece falls back to "default" during the loop, which removes it from m_lSelected, so the
  // loop uses a separate list.
  List<SmartPtr<PuzzlePiece>> selected = m_lSelected;
  for (int i = 0; i < selected.size(); ++i) selected[i]->changeState("wrong", true);
  updatePiecesEnabled();
  playSfx("incorrect");
}

void PzRemovePairs::updatePiecesEnabled() {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
  for (int i = 0; i < pieces.size(); ++i) {
    SmartPtr<PieceSet> set = getPieceSet(pieces[i]);
    // Input stays on only for pieces whose set is still in play.
    pieces[i]->setInputEnabled(set && hasSet(set->getId().getChars()));
  }
}
