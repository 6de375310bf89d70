/*
 * Decides whether pieces stand in accepted states, and builds that condition from the script.
 * readStateSolution collects the accepted state names for each piece, isSolved compares them with
 * the pieces' current states, and checkAll joins several conditions, an empty list counting as
 * solved.
 */
#include "puzzles/puzzlesolution.h"

#include <qel2/trace.h>

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

bool PieceStateSolution::isSolved() {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> pieces = m_hStates.getKeys();
  for (int i = 0; i < pieces.size(); ++i) {
    SmartPtr<PuzzlePieceState> s = pieces[i]->getCurrentState();
    if (!s || !m_hStates.get(pieces[i]).containsValue(s->getId())) return false;
  }
  return true;
}

namespace puzzlesolution {

bool checkAll(const List<Solution*>& solutions) {
  for (int i = 0; i < solutions.size(); ++i)
    if (!solutions[i]->isSolved()) return false;
  return true;
}

PieceStateSolution* readStateSolution(Object* root, const List<SmartPtr<PuzzlePiece>>& pieces) {
  QTRACE();
  SmartPtr<Value> v = root->getPath("/puzzle/pieces");
  Array* entries = v ? v->asArray() : nullptr;
  PieceStateSolution* solution = nullptr;
  // Entry j belongs to pieces[j], so a skipped entry still uses up its index; without a usable
  // "states" array it puts no demand on its piece.
  for (int j = 0; entries && j < entries->size() && j < pieces.size(); ++j) {
    SmartPtr<Value> e = entries->get(j);
    Object* o = e ? e->asObject() : nullptr;
    if (!o || !o->has("solution")) continue;
    SmartPtr<Value> sv = o->getPath("/solution");
    Object* so = sv ? sv->asObject() : nullptr;
    if (!so || !so->has("states")) continue;
    SmartPtr<Value> st = so->getPath("/states");
    Array* names = st ? st->asArray() : nullptr;
    if (!names) continue;
    List<String> list;
    // Elements that are no text are skipped.
    for (int i = 0; i < names->size(); ++i) {
      SmartPtr<Value> n = names->get(i);
      if (n && n->asLiteral()) list.add(n->asLiteral()->getString());
    }
    // Made at the first usable entry only; the caller owns it, and PSHStates passes it to the list
    // that deletes it.
    if (!solution) solution = new PieceStateSolution();
    solution->addPiece(pieces[j], list);
  }
  return solution;
}

}  // namespace puzzlesolution
