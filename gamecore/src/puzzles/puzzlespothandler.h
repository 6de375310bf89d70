// The spot layer (a board of drop spots, start placement of the pieces) and
// the piece-set layer (named sets of pieces), both over a piece handler.
#pragma once

#include <qel2/error.h>
#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "graphics/grid.h"
#include "puzzles/puzzleitemhandler.h"

namespace spothandler {

// Adds spots and named piece sets to a puzzle module, as template layers over a Base that already
// handles pieces. Each layer's parseTree runs the Base's first, because it works on the pieces
// registered there, and then builds its own objects from the script. Later, a piece's spot or set
// is found by searching the registered ones for the piece, so membership is kept in the spots and
// sets. SpotBoard carries what was read for the spots; its grid is null for a plain list.
struct SpotBoard {
  Qel::List<Qel::SmartPtr<Spot>> spots;
  Qel::SmartPtr<Grid> grid;
};
// The spots of "/puzzle/spots": a list or a grid; none for anything else.
SpotBoard readSpots(Object* root);
// The start spots after "/puzzle/piecesStart".
Qel::List<Qel::SmartPtr<Spot>> readStartSpots(Object* root, const Qel::List<Qel::SmartPtr<Spot>>& spots);
void placePiece(Puzzle* puzzle, Qel::SmartPtr<PuzzlePiece> piece, Qel::SmartPtr<Spot> spot);

}  // namespace spothandler

template <class Base>
class PuzzleSpotHandler : public IPuzzleSpotHandler, public Base {
 public:
  explicit PuzzleSpotHandler(Puzzle* puzzle) : Base(puzzle) {}

  Qel::SmartPtr<Spot> getPieceSpot(Qel::SmartPtr<PuzzlePiece> piece) override {
    Qel::List<Qel::SmartPtr<Spot>> spots = this->getSpots();
    for (int i = 0; i < spots.size(); ++i)
      if (spots[i]->getPuzzlePieces().containsValue(piece)) return spots[i];
    return Qel::SmartPtr<Spot>();
  }
  // Leaves the old spot before entering the new one, so that the piece does not count in both. The
  // spot must not be null, and its capacity is not checked here, so callers ask isAvailable first.
  void movePieceToSpot(Qel::SmartPtr<PuzzlePiece> piece, Qel::SmartPtr<Spot> spot) override {
    Qel::SmartPtr<Spot> now = getPieceSpot(piece);
    if (now) now->unregisterPuzzlePiece(piece);
    spot->registerPuzzlePiece(piece);
    spothandler::placePiece(this->getPuzzle(), piece, spot);
    Qel::SmartPtr<SoundSample> sound = this->getPuzzle()->getSfx("spot");
    if (sound) sound->play();
  }

  void parseTree(Qel::SmartPtr<Object> root) override {
    Base::parseTree(root);
    spothandler::SpotBoard board = spothandler::readSpots(root.get());
    m_pGrid = board.grid;
    for (int i = 0; i < board.spots.size(); ++i) this->registerSpot(board.spots[i]);
    m_lStartSpots = spothandler::readStartSpots(root.get(), this->getSpots());
    Qel::List<Qel::SmartPtr<PuzzlePiece>> pieces = this->getPuzzlePieces();
    // Pieces and start spots pair up by index: with five pieces and three spots, pieces 3 and 4
    // begin without a spot. Registering directly, and not through movePieceToSpot, keeps the start
    // silent.
    for (int i = 0; i < pieces.size() && i < m_lStartSpots.size(); ++i) {
      m_lStartSpots[i]->registerPuzzlePiece(pieces[i]);
      spothandler::placePiece(this->getPuzzle(), pieces[i], m_lStartSpots[i]);
    }
  }

  Qel::SmartPtr<Grid> getGrid() const { return m_pGrid; }
  Qel::List<Qel::SmartPtr<Spot>> getStartSpots() const { return m_lStartSpots; }

 private:
  Qel::SmartPtr<Grid> m_pGrid;
  Qel::List<Qel::SmartPtr<Spot>> m_lStartSpots;
};

template <class Base>
class PuzzlePieceSetHandler : public IPuzzlePieceSetHandler, public PieceSetHolder, public Base {
 public:
  explicit PuzzlePieceSetHandler(Puzzle* puzzle) : Base(puzzle), m_hSets(97) {}

  Qel::SmartPtr<PieceSet> getPieceSet(Qel::SmartPtr<PuzzlePiece> piece) override {
    Qel::List<Qel::SmartPtr<PieceSet>> sets = this->getPieceSets();
    for (int i = 0; i < sets.size(); ++i)
      if (sets[i]->getPuzzlePieces().containsValue(piece)) return sets[i];
    return Qel::SmartPtr<PieceSet>();
  }
  bool hasSet(const char* id) { return m_hSets.hasKey(id); }
  // The id must be known. The set leaves both the hash and the registered list, which have to hold
  // the same sets for hasSet and getSetsLeft to agree.
  void removeSet(const char* id) {
    Qel::String sSetId(id);
    QASSERT(m_hSets.hasKey(sSetId));
    this->unregisterPieceSet(m_hSets.remove(sSetId));
  }
  // A set counts until removeSet takes it out, even when it holds no pieces.
  int getSetsLeft() { return this->getPieceSets().size(); }

  void parseTree(Qel::SmartPtr<Object> root) override {
    Base::parseTree(root);
    Qel::SmartPtr<Value> v = root->getPath("/puzzle/sets");
    Array* sets = v ? v->asArray() : nullptr;
    for (int i = 0; sets && i < sets->size(); ++i) {
      Qel::SmartPtr<Value> e = sets->get(i);
      Object* o = e ? e->asObject() : nullptr;
      Qel::String sId = o ? o->getString("/id", "") : Qel::String();
      if (m_hSets.hasKey(sId))
        QTHROWF(Qel::FatalErrorException, "Puzzle script: set '%s' is given twice in '/puzzle/sets'", sId.getChars());
      Qel::SmartPtr<PieceSet> set(new PieceSet(sId.getChars()));
      m_hSets.set(sId, set);
      this->registerPieceSet(set);
    }
    // The sets have to exist before this pass, which looks up each name among them.
    v = root->getPath("/puzzle/pieces");
    Array* pieces = v ? v->asArray() : nullptr;
    Qel::List<Qel::SmartPtr<PuzzlePiece>> registered = this->getPuzzlePieces();
    for (int j = 0; pieces && j < pieces->size(); ++j) {
      Qel::SmartPtr<Value> e = pieces->get(j);
      Object* o = e ? e->asObject() : nullptr;
      if (!o || !o->has("set")) continue;
      Qel::String sSetId = o->getString("/set", "");
      if (!m_hSets.hasKey(sSetId))
        QTHROWF(Qel::FatalErrorException, "Puzzle script: piece %d names the set '%s', which '/puzzle/sets' does not give",
                j, sSetId.getChars());
      // Entry j stands for registered piece j, so the Base must have registered one piece per
      // entry, in script order.
      m_hSets.get(sSetId)->registerPuzzlePiece(registered[j]);
    }
  }

 private:
  Qel::Hash<Qel::String, Qel::SmartPtr<PieceSet>> m_hSets;
};
