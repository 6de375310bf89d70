/*
 * Builds a quadtree of solid and partly solid blocks over an image's pixels and tests two such
 * trees against each other under their sprites' transforms. The constructor sizes the tree, then
 * classify fills two bit arrays from the leaves up while the image is locked. collides puts both
 * sprites and the other shape into members, runs testPair from the two roots and clears them
 * again. A node's number indexes the bit arrays, while its cell coordinates and level give its
 * pixels, so the two are handed down together.
 */
#include "graphics/shape.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/geometry.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/str.h"
#include "qel2/trace.h"
#include "graphics/sprite.h"

using Qel::SmartPtr;

namespace {

// first(i) for i = 0, 1, ...; shared by all shapes and grown on demand.
std::vector<int>& levelTable() {
  // The first entry is there from the start, so ensureLevels can read back() on its first round.
  static std::vector<int> table{0};
  return table;
}

// The deepest tree whose node numbers (and bit count) fit in an int.
constexpr int kMaxLevels = 16;

void ensureLevels(int levels) {
  QTRACE();
  std::vector<int>& table = levelTable();
  while (static_cast<int>(table.size()) <= levels) {
    int i = static_cast<int>(table.size());
    // Level i has 4^(i - 1) nodes, so the entries run 0, 1, 5, 21, 85. Entry 16 is 1431655765 and
    // still fits an int; entry 17 would not, hence kMaxLevels.
    int64_t next = static_cast<int64_t>(table.back()) + (int64_t{1} << (2 * (i - 1)));
    table.push_back(static_cast<int>(next));
  }
}

// Cells in one node side at the given level.
int nodeCells(int levels, int level) { return 1 << (levels - level); }

}  // namespace

int Shape::firstNodeOf(int level) {
  QTRACE();
  QASSERT(level >= 0 && level <= kMaxLevels);
  ensureLevels(level);
  return levelTable()[level];
}

Shape::Shape(SmartPtr<Image> image, int cellSize, float alphaThreshold, float fillFraction) {
  QTRACE();
  if (cellSize < 1) QTHROWF(Qel::BadParmException, "Shape: bad cell size %d", cellSize);
  m_iCellSize = cellSize;
  m_iAlphaThreshold = static_cast<int>(alphaThreshold * 255.0);
  float cell = static_cast<float>(cellSize);
  // A leaf needs more pixels than this: cells of 8 with a fraction of 0.5 give 32, so the 33rd
  // pixel makes it solid.
  m_iFillLimit = static_cast<int>(cell * cell * fillFraction);

  ensureLevels(5);
  m_iWidth = image->getDataWidth();
  m_iHeight = image->getDataHeight();

  // Rounded up so that a cut-off cell at the edge gets a leaf too: 100 pixels in cells of 8 make
  // 13 cells. Testing the remainder avoids the overflow that adding cellSize - 1 could cause.
  int cellsX = m_iWidth / cellSize + (m_iWidth % cellSize != 0 ? 1 : 0);
  int cellsY = m_iHeight / cellSize + (m_iHeight % cellSize != 0 ? 1 : 0);
  int n = cellsX > cellsY ? cellsX : cellsY;
  int levels = 1;
  if (n > 1) {
    // Doubles until the root covers the longer side: 13 cells need 16, which gives 5 levels. g is
    // 64 bits wide because n above 2^30 takes it to 2^31.
    int64_t g = 1;
    while (g < n) {
      g *= 2;
      ++levels;
    }
  }
  // Has to come before the table grows and the bit arrays are sized, since deeper trees would
  // overflow the node numbers.
  if (levels > kMaxLevels)
    QTHROWF(Qel::BadParmException, "Shape: %d x %d pixels are too many for cell size %d", m_iWidth, m_iHeight,
            cellSize);
  m_iLevels = levels;
  ensureLevels(levels);

  // Nodes are numbered from 0 to levelTable()[levels] - 1, so this leaves one bit to spare.
  unsigned bits = static_cast<unsigned>(levelTable()[levels]) + 1u;
  m_solid.resize(bits);
  m_partial.resize(bits);

  // Without stored pixels the root stays empty; such an image may have no
  // surface to lock.
  if (m_iWidth <= 0 || m_iHeight <= 0) return;
  image->lockForRead();
  // The read lock must be given back on both ways out, so a throw from classify unlocks before it
  // travels on.
  try {
    classify(image.get(), 0, 0, 0, 1);
  } catch (...) {
    image->unlock();
    throw;
  }
  image->unlock();
}

Shape::~Shape() { QTRACE(); }

// Works depth first: leaves count pixels, inner nodes combine the results of their four children.
// SOLID and PARTIAL are recorded in their bit array; EMPTY sets no bit, which is how nodeState
// recognises it.
int Shape::classify(Image* image, int x, int y, int node, int level) {
  QTRACE();
  int px = x * m_iCellSize;
  int py = y * m_iCellSize;
  // The root's side is a power of two cells, so parts of it can lie beyond the picture. Such a
  // subtree counts as EMPTY without a descent, which leaves a parent reaching that far PARTIAL at
  // best.
  if (px >= m_iWidth || py >= m_iHeight) return EMPTY;

  if (level < m_iLevels) {
    int c = firstChild(node, level);
    int h = nodeCells(m_iLevels, level) / 2;
    int s0 = classify(image, x, y, c, level + 1);
    int s1 = classify(image, x + h, y, c + 1, level + 1);
    int s2 = classify(image, x, y + h, c + 2, level + 1);
    int s3 = classify(image, x + h, y + h, c + 3, level + 1);
    if (s0 == SOLID && s1 == SOLID && s2 == SOLID && s3 == SOLID) {
      m_solid.set(node, true);
      return SOLID;
    }
    if (s0 == EMPTY && s1 == EMPTY && s2 == EMPTY && s3 == EMPTY) return EMPTY;
    m_partial.set(node, true);
    return PARTIAL;
  }

  // A cell is cut at the picture's edge but the limit stays that of a whole cell: with a limit of
  // 32, an edge strip of 4 x 8 pixels stays EMPTY.
  int xEnd = px + m_iCellSize < m_iWidth ? px + m_iCellSize : m_iWidth;
  int yEnd = py + m_iCellSize < m_iHeight ? py + m_iCellSize : m_iHeight;
  if (!image->hasAlpha()) {
    // Every pixel counts; no need to read them.
    if ((xEnd - px) * (yEnd - py) > m_iFillLimit) {
      m_solid.set(node, true);
      return SOLID;
    }
    return EMPTY;
  }
  int count = 0;
  for (int row = py; row < yEnd; ++row) {
    for (int col = px; col < xEnd; ++col) {
      // Counting stops once the limit is passed, so an opaque cell costs m_iFillLimit + 1 reads.
      if (!image->isPixelTransparent(col, row, m_iAlphaThreshold) && ++count > m_iFillLimit) {
        m_solid.set(node, true);
        return SOLID;
      }
    }
  }
  return EMPTY;
}

int Shape::nodeState(int node) const {
  QTRACE();
  if (m_partial.get(node)) return PARTIAL;
  if (m_solid.get(node)) return SOLID;
  return EMPTY;
}

Rect Shape::nodeRect(int x, int y, int level) const {
  QTRACE();
  int left = x * m_iCellSize;
  int top = y * m_iCellSize;
  int side = m_iCellSize * nodeCells(m_iLevels, level);
  int right = left + side < m_iWidth ? left + side : m_iWidth;
  int bottom = top + side < m_iHeight ? top + side : m_iHeight;
  return Rect(left, top, right, bottom, true);
}

int Shape::firstChild(int node, int level) const {
  QTRACE();
  const std::vector<int>& table = levelTable();
  // The node's place within its level times four, counted from the start of the next level. Node 2
  // is at place 1 of level 2, so its children start at 5 + 4 = 9.
  return table[level] + 4 * (node - table[level - 1]);
}

bool Shape::collides(SmartPtr<Sprite> ownSprite, Shape* other, SmartPtr<Sprite> otherSprite) {
  QTRACE();
  // The recursion reads these members instead of passing them along. They serve one call at a
  // time, so collides must not be entered again on this shape while it runs.
  m_pOwnSprite = ownSprite;
  m_pOther = other;
  m_pOtherSprite = otherSprite;
  bool result = false;
  try {
    result = testPair(0, 0, 0, 1, 0, 0, 0, 1);
  } catch (...) {
    m_pOwnSprite.release();
    m_pOtherSprite.release();
    m_pOther = nullptr;
    throw;
  }
  m_pOwnSprite.release();
  m_pOtherSprite.release();
  m_pOther = nullptr;
  return result;
}

void Shape::placeNode(Sprite* sprite, int x, int y, int level, Point& centre, Point& size) const {
  QTRACE();
  Rect r = nodeRect(x, y, level);
  // Node rectangles count from the first stored pixel; the data offset turns that into the image
  // position localToScreen starts from.
  centre = sprite->localToScreen(r.getCenter() + sprite->getImage()->getDataOffset());
  Point s = r.getSize();
  // A mirrored sprite (negative scale) has blocks of the same extent.
  size = Point(s.x * std::fabs(sprite->getScaleX()), s.y * std::fabs(sprite->getScaleY()));
}

namespace {

struct Candidate {
  int node;
  int x;
  int y;
  int level;
};

// A solid node stands for itself; a partial one for its four children.
int candidatesOf(const Shape& shape, int state, int node, int x, int y, int level, Candidate out[4]) {
  QTRACE();
  // Splitting a solid node would gain nothing, as all its parts are solid, so it waits while the
  // other tree descends.
  if (state == Shape::SOLID) {
    out[0] = Candidate{node, x, y, level};
    return 1;
  }
  int c = shape.firstChild(node, level);
  int h = nodeCells(shape.getLevels(), level) / 2;
  out[0] = Candidate{c, x, y, level + 1};
  out[1] = Candidate{c + 1, x + h, y, level + 1};
  out[2] = Candidate{c + 2, x, y + h, level + 1};
  out[3] = Candidate{c + 3, x + h, y + h, level + 1};
  return 4;
}

}  // namespace

// An empty node, or two boxes that lie apart, rules out the whole pair of subtrees; two
// overlapping solid nodes settle the answer. Otherwise at least one node is PARTIAL and gives way
// to its children. Leaves are never PARTIAL, so the recursion ends.
bool Shape::testPair(int a, int xa, int ya, int la, int b, int xb, int yb, int lb) {
  QTRACE();
  int sa = nodeState(a);
  if (sa == EMPTY) return false;
  int sb = m_pOther->nodeState(b);
  if (sb == EMPTY) return false;

  Point centreA, sizeA, centreB, sizeB;
  placeNode(m_pOwnSprite.get(), xa, ya, la, centreA, sizeA);
  m_pOther->placeNode(m_pOtherSprite.get(), xb, yb, lb, centreB, sizeB);
  if (!orientedBoxesOverlap(centreA, sizeA, m_pOwnSprite->getRotation(), centreB, sizeB,
                            m_pOtherSprite->getRotation()))
    return false;
  if (sa == SOLID && sb == SOLID) return true;

  Candidate ca[4], cb[4];
  int na = candidatesOf(*this, sa, a, xa, ya, la, ca);
  int nb = candidatesOf(*m_pOther, sb, b, xb, yb, lb, cb);
  // At most 4 x 4 pairs, left at the first hit.
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j)
      if (testPair(ca[i].node, ca[i].x, ca[i].y, ca[i].level, cb[j].node, cb[j].x, cb[j].y, cb[j].level))
        return true;
  return false;
}
