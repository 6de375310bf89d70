/*
 * Checks the mapping between points and cells of a rectangular grid, and the line sprites drawn
 * for it. Most tests start from the same small board and compare with coordinates worked out from
 * its origin and cell size. Two rules run through them: board edges are truncated to whole pixels
 * and the far edges lie outside, while cellAt neither clamps nor tests whether a point is on the
 * board. A caller that needs a cell of the board therefore has to ask contains as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/grid.h"
#include "imagetestutil.h"
#include "graphics/sprite.h"

using Qel::SmartPtr;

namespace {

// Origin (100, 50), cells 40 x 30, 3 columns and 2 rows: the board covers
// x in [100, 220) and y in [50, 110).
SmartPtr<Grid> makeBoard() {
  SmartPtr<Grid> grid(new Grid());
  grid->columns = 3;
  grid->rows = 2;
  grid->cellWidth = 40.0f;
  grid->cellHeight = 30.0f;
  grid->origin = Point(100.0f, 50.0f);
  return grid;
}

TEST(GridTest, NewGridIsEmpty) {
  SmartPtr<Grid> grid(new Grid());
  EXPECT_EQ(grid->columns, 0);
  EXPECT_EQ(grid->rows, 0);
  EXPECT_EQ(grid->origin, Point(0, 0));
  EXPECT_EQ(grid->cellOffset, Point(0, 0));
  for (Point p : {Point(0, 0), Point(0.5f, 0.5f), Point(-1, -1)}) EXPECT_FALSE(grid->contains(p));
  // Zero cell size: no undefined conversion, just no finite cell.
  Point cell = grid->cellAt(Point(5, 5));
  // 5 / 0 is infinity in floating point, and converting infinity to int would be undefined
  // behaviour, so the cell has to stay a float.
  EXPECT_TRUE(std::isinf(cell.x));
  EXPECT_TRUE(std::isinf(cell.y));

  HexGrid hex;
  EXPECT_EQ(hex.evenRowCells, 0);
  EXPECT_EQ(hex.oddRowCells, 0);
  EXPECT_EQ(hex.rows, 0);
  EXPECT_EQ(hex.cellWidth, 0.0f);
  EXPECT_EQ(hex.rowHeight, 0.0f);
  EXPECT_EQ(hex.evenRowShift, 0);
  EXPECT_EQ(hex.oddRowShift, 0);
  EXPECT_EQ(hex.origin, Point(0, 0));
  EXPECT_EQ(hex.cellOffset, Point(0, 0));
}

TEST(GridTest, Contains) {
  SmartPtr<Grid> grid = makeBoard();
  struct Case {
    float x, y;
    bool in;
  } cases[] = {
      {219.9f, 109.9f, true}, {220, 60, false}, {100, 50, true},   {99.9f, 60, false},
      {150, 49.9f, false},    {150, 110, false}, {219, 109, true},
  };
  for (const Case& c : cases) EXPECT_EQ(grid->contains(Point(c.x, c.y)), c.in) << c.x << ", " << c.y;

  // Fractional edges are truncated: origin 10.7 starts the board at 10.
  grid->origin = Point(10.7f, 0);
  // 10.2 lies left of the origin as written, but the truncated edge is 10, so the point is inside.
  EXPECT_TRUE(grid->contains(Point(10.2f, 1)));
}

TEST(GridTest, CellAtTruncatesTowardZero) {
  SmartPtr<Grid> grid = makeBoard();
  struct Case {
    float x, y, col, row;
  } cases[] = {
      {219.9f, 109.9f, 2, 1},
      {100, 50, 0, 0},
      {80, 40, 0, 0},    // d = (-20, -10): less than a cell before the origin
      {50, 40, -1, 0},   // d.x = -50
      {220, 110, 3, 2},  // no clamping past the board
      {400, 200, 7, 5},
      {139.99f, 79.99f, 0, 0},
      {140, 80, 1, 1},
  };
  // The offset from the origin is divided by the cell size and cut toward zero: (80, 40) gives -20
  // / 40 = -0.5, hence column 0. Column 0 thus also collects points up to a cell left of the
  // board.
  for (const Case& c : cases) {
    Point cell = grid->cellAt(Point(c.x, c.y));
    EXPECT_EQ(cell, Point(c.col, c.row)) << c.x << ", " << c.y << " -> " << cell.x << ", " << cell.y;
    if (c.col == 0) {
      // Cutting -0.5 toward zero yields -0, which compares equal to 0, so the sign needs its own
      // check.
      EXPECT_FALSE(std::signbit(cell.x)) << c.x;
    }
  }
}

TEST(GridTest, CellCenter) {
  SmartPtr<Grid> grid = makeBoard();
  // The centre is the origin plus the cell and a half: 100 + 2.5 * 40 = 200 and 50 + 1.5 * 30 =
  // 95.
  EXPECT_EQ(grid->cellCenter(Point(2, 1)), Point(200, 95));
  EXPECT_EQ(grid->cellCenter(Point(0, 0)), Point(120, 65));
  EXPECT_EQ(grid->cellCenter(Point(-1, 0)), Point(80, 65));
  // Every point of the board maps back to the centre of its own cell.
  for (float x = 100; x < 220; x += 7.5f)
    for (float y = 50; y < 110; y += 6.5f) {
      Point c = grid->cellCenter(grid->cellAt(Point(x, y)));
      // Half a cell, 20 by 15, is the furthest a point can be from the centre of its own cell.
      EXPECT_LE(std::fabs(c.x - x), 20.0f);
      EXPECT_LE(std::fabs(c.y - y), 15.0f);
    }
}

TEST(GridTest, LineSprites) {
  // Declared first and so destroyed last: the sprites and their image are gone before the services
  // are.
  imagetest::ScopedResourceServices scope;
  SmartPtr<Grid> grid = makeBoard();
  grid->origin = Point(100.5f, 50.9f);
  Qel::List<SmartPtr<Sprite>> lines = grid->createLineSprites(7);
  // Three columns have 4 vertical edges and two rows have 3 horizontal ones. An ASSERT, because
  // the code below indexes all seven. The argument 7 is the layer and matches the count by chance.
  ASSERT_EQ(lines.size(), 7);
  // Edges: left 100, right 220, top 50, bottom 110 (truncated).
  const float expected[7][4] = {
      // x, y, scale x, scale y
      {100, 50, 1, 60}, {140, 50, 1, 60}, {180, 50, 1, 60}, {220, 50, 1, 60},
      {100, 50, 120, 1}, {100, 80, 120, 1}, {100, 110, 120, 1},
  };
  SmartPtr<Image> shared = lines[0]->getImage();
  ASSERT_TRUE(notNULL(shared));
  EXPECT_EQ(shared->getWidth(), 1);
  EXPECT_EQ(shared->getHeight(), 1);
  EXPECT_FALSE(shared->hasAlpha());
  shared->lock();
  EXPECT_EQ(shared->getPixel(0, 0), Color(255, 0, 0, 255));
  shared->unlock();
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const SmartPtr<Sprite>& s = lines[i];
    EXPECT_EQ(s->getPosition(), Point(expected[i][0], expected[i][1]));
    EXPECT_EQ(s->getScaleX(), expected[i][2]);
    EXPECT_EQ(s->getScaleY(), expected[i][3]);
    EXPECT_EQ(s->getLayer(), 7);
    // One image of a single pixel serves all the lines; each sprite stretches it through its
    // scale, such as 120 by 1 for a horizontal line.
    EXPECT_TRUE(s->getImage() == shared);
    EXPECT_EQ(s->getOwnerMode(), nullptr);
  }
}

}  // namespace
