// Grid: a board of equal cells on the screen. Cell (c, r) covers
// x in [origin.x + c * cellWidth, origin.x + (c + 1) * cellWidth) and y
// likewise with r and cellHeight. Cell coordinates travel as a Point of
// whole numbers.
//
// HexGrid: the record of a board whose rows alternate between two lengths
// (row 0 is an even row); it has no operations.
#pragma once

#include "core/point.h"
#include "qel2/list.h"
#include "qel2/refcount.h"

class Sprite;

class Grid : public Qel::RefCountedObject {
 public:
  Grid();
  ~Grid() override;

  // Whether p lies on the board (edges truncated to whole pixels).
  virtual bool contains(Point p);
  // The cell under p, each index truncated toward zero; not clamped, so
  // points off the board give indices outside it.
  virtual Point cellAt(Point p);
  // The screen point at the centre of the cell.
  virtual Point cellCenter(Point cell);
  // A red 1-pixel outline of every cell: columns + 1 vertical lines, then
  // rows + 1 horizontal ones, all sharing one 1 x 1 image. The sprites are
  // not added to any mode.
  virtual Qel::List<Qel::SmartPtr<Sprite>> createLineSprites(int layer);

  int columns = 0;
  int rows = 0;
  float cellWidth = 0.0f;
  float cellHeight = 0.0f;
  // The board's top-left corner on screen.
  Point origin;
  // Read with the grid; not used by it.
  Point cellOffset;
};

class HexGrid {
 public:
  HexGrid();
  virtual ~HexGrid();

  // Cells in rows 0, 2, 4, ... and in rows 1, 3, 5, ...
  int evenRowCells = 0;
  int oddRowCells = 0;
  int rows = 0;
  // The rest of the script line, kept as read.
  float cellWidth = 0.0f;
  float rowHeight = 0.0f;
  Point origin;
  int evenRowShift = 0;
  int oddRowShift = 0;
  Point cellOffset;
};
