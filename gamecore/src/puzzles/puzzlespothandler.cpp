/*
 * Turns the script's spot data into a board and picks where the pieces begin. readSpots makes the
 * spots in a fixed order, and that order is their numbering: readStartSpots reads its exclusions
 * against it and returns the remaining spots, shuffled on request. placePiece only moves a piece's
 * sprites; registering the piece with the spot is left to the caller.
 */
#include "puzzles/puzzlespothandler.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "puzzles/puzzlelimits.h"

using Qel::List;
using Qel::SmartPtr;

namespace spothandler {

SpotBoard readSpots(Object* root) {
  QTRACE();
  SpotBoard board;
  SmartPtr<Value> v = root->getPath("/puzzle/spots");
  if (v && v->asArray()) {
    Array* a = v->asArray();
    if (a->size() > PuzzleLimits::MAX_SPOTS)
      QTHROWF(Qel::FatalErrorException, "Puzzle script: %d spots, more than %d", a->size(), PuzzleLimits::MAX_SPOTS);
    for (int i = 0; i < a->size(); ++i) {
      SmartPtr<Value> e = a->get(i);
      // An entry that is no object still makes a spot with default values, so the numbers of later
      // spots do not shift.
      SmartPtr<Object> empty(new Object());
      Object* o = e && e->asObject() ? e->asObject() : empty.get();
      SmartPtr<Spot> spot(new Spot(o->getInt("/capacity", 1)));
      spot->setPosition(o->getPoint("/point", Point()));
      SmartPtr<Value> t = o->has("trigger") ? o->getPath("/trigger") : SmartPtr<Value>();
      // A trigger that is no object counts as absent.
      if (t && t->asObject()) {
        float distance = t->asObject()->getFloat("/distance", 0.0f);
        // The trigger copies the centre, so the position has to be set before this. Without a
        // distance above zero the spot gets no trigger.
        if (distance > 0.0f) spot->setProximityTrigger(SmartPtr<ProximityTrigger>(new DistanceTrigger(spot->getPosition(), distance)));
      }
      board.spots.add(spot);
    }
  } else if (v && v->asObject()) {
    SmartPtr<Value> gv = v->asObject()->getPath("/grid");
    Object* g = gv ? gv->asObject() : nullptr;
    if (!g) return board;
    board.grid = SmartPtr<Grid>(new Grid());
    Grid* grid = board.grid.get();
    grid->columns = PuzzleLimits::intWithin(g, "/columns", 0, 0, PuzzleLimits::MAX_SPOTS);
    grid->rows = PuzzleLimits::intWithin(g, "/rows", 0, 0, PuzzleLimits::MAX_SPOTS);
    // Each side can be within its own limit while the product is not.
    if (static_cast<long>(grid->columns) * grid->rows > PuzzleLimits::MAX_SPOTS)
      QTHROWF(Qel::FatalErrorException, "Puzzle script: a spot grid of %d x %d, more than %d spots", grid->columns,
              grid->rows, PuzzleLimits::MAX_SPOTS);
    const float size = static_cast<float>(PuzzleLimits::MAX_COORDINATE);
    grid->cellWidth = PuzzleLimits::floatWithin(g, "/width", 0.0f, -size, size);
    grid->cellHeight = grid->cellWidth;
    grid->origin = g->getPoint("/offset", Point());
    grid->cellOffset = g->getPoint("/celloffset", Point());
    for (int r = 0; r < grid->rows; ++r) {
      for (int c = 0; c < grid->columns; ++c) {
        SmartPtr<Spot> spot(new Spot(1));
        // The spot sits at the cell's centre: with width 50 and origin (100, 20), row 0 and column
        // 2 give (225, 45). Spots are numbered row by row and get no trigger here.
        spot->setPosition(Point(c * grid->cellWidth + grid->origin.x + grid->cellWidth / 2,
                                r * grid->cellHeight + grid->origin.y + grid->cellHeight / 2));
        board.spots.add(spot);
      }
    }
  }
  return board;
}

List<SmartPtr<Spot>> readStartSpots(Object* root, const List<SmartPtr<Spot>>& spots) {
  QTRACE();
  List<SmartPtr<Spot>> start = spots;
  if (!root->getPath("/puzzle/piecesStart")) return start;
  SmartPtr<Value> ex = root->getPath("/puzzle/piecesStart/exclude");
  if (ex && ex->asArray()) {
    Array* a = ex->asArray();
    for (int i = 0; i < a->size(); ++i) {
      SmartPtr<Value> e = a->get(i);
      int index = e && e->asLiteral() ? e->asLiteral()->toInt() : 0;
      if (index < 0 || index >= spots.size())
        QTHROWF(Qel::FatalErrorException,
                "Puzzle script: '/puzzle/piecesStart/exclude' names spot %d, but the spots are numbered 0 to %d", index,
                spots.size() - 1);
      // The index refers to the full list, so earlier removals do not shift the numbers.
      start.remove(spots.get(index));
    }
  }
  if (root->getBool("/puzzle/piecesStart/shuffle", false)) {
    Qel::Random& random = SpriteGroup::getShuffleRandom();
    int n = start.size();
    // Moves a drawn element to the end, 2n times: index 1 turns A B C into A C B. With no spots
    // left the loop does not run, so nothing is drawn from an empty range.
    for (int i = 0; i < 2 * n; ++i) start.add(start.removeAt(random.getInt(0, n - 1)));
  }
  return start;
}

void placePiece(Puzzle* puzzle, SmartPtr<PuzzlePiece> piece, SmartPtr<Spot> spot) {
  if (!piece->getCurrentState()) return;
  Point offset = puzzle ? puzzle->getOffset() : Point();
  piece->getCurrentState()->getSprites()->setPosition(spot->getPosition() + offset);
}

}  // namespace spothandler
