/*
 * Converts between screen points and cells of a board of equal cells, and builds the sprites that
 * draw its lines. The methods work straight from the public fields for origin, cell size and
 * counts, so a change there takes effect at the next call. Whole-pixel edges go through one
 * saturating truncation, which keeps a huge or NaN value away from an undefined conversion.
 */
#include "graphics/grid.h"

#include <cmath>

#include "core/color.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "qel2/trace.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

// Truncates toward zero, saturating at the int range (NaN gives 0).
int toInt(float v) {
  if (!(v == v)) return 0;
  // As a float, 2147483647 rounds up to 2147483648, so >= catches exactly the values too large for
  // int.
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

Grid::Grid() { QTRACE(); }

Grid::~Grid() { QTRACE(); }

bool Grid::contains(Point p) {
  QTRACE();
  // The edges are truncated but p is not: with origin.x 10.5 and 3 columns of 20, the board runs
  // from 10 up to, not including, 70, so 10.2 is inside and 70.2 is not.
  Rect board(toInt(origin.x), toInt(origin.y), toInt(static_cast<float>(columns) * cellWidth + origin.x),
             toInt(static_cast<float>(rows) * cellHeight + origin.y), true);
  return static_cast<float>(board.left) <= p.x && p.x < static_cast<float>(board.right) &&
         static_cast<float>(board.top) <= p.y && p.y < static_cast<float>(board.bottom);
}

Point Grid::cellAt(Point p) {
  QTRACE();
  Point d = p - origin;
  // Whole numbers kept in float, so a zero cell size or a far point gives
  // an infinite or large index instead of an undefined conversion.
  // Adding 0 turns a truncated -0 into 0.
  return Point(std::trunc(d.x / cellWidth) + 0.0f, std::trunc(d.y / cellHeight) + 0.0f);
}

Point Grid::cellCenter(Point cell) {
  QTRACE();
  Point c(cell.x * cellWidth, cell.y * cellHeight);
  c += origin;
  c += Point(cellWidth * 0.5f, cellHeight * 0.5f);
  return c;
}

List<SmartPtr<Sprite>> Grid::createLineSprites(int layer) {
  QTRACE();
  int left = toInt(origin.x);
  int right = toInt(static_cast<float>(columns) * cellWidth + origin.x);
  int top = toInt(origin.y);
  int bottom = toInt(static_cast<float>(rows) * cellHeight + origin.y);

  SmartPtr<Image> image(getResourceServices()->getImageFactory()->create(1, 1, false));
  image->fill(Color(255, 0, 0, 255));

  List<SmartPtr<Sprite>> sprites;
  for (int i = 0; i <= columns; ++i) {
    // Each position is worked out from i, so truncation errors do not add up: a width of 10.5 from
    // 0 gives 0, 10, 21, 31.
    int x = toInt(static_cast<float>(i) * cellWidth + static_cast<float>(left));
    SmartPtr<Sprite> line(new Sprite(image, x, top, layer));
    line->setScaleXY(1.0f, static_cast<float>(bottom) - static_cast<float>(top));
    sprites.add(line);
  }
  for (int j = 0; j <= rows; ++j) {
    int y = toInt(static_cast<float>(j) * cellHeight + static_cast<float>(top));
    SmartPtr<Sprite> line(new Sprite(image, left, y, layer));
    line->setScaleXY(static_cast<float>(right) - static_cast<float>(left), 1.0f);
    sprites.add(line);
  }
  return sprites;
}

HexGrid::HexGrid() { QTRACE(); }

HexGrid::~HexGrid() { QTRACE(); }
