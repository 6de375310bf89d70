// Shape: the collision outline of a picture as a quadtree over square cells
// of its stored pixels. A leaf cell is solid when more than fillLimit of its
// pixels are not transparent; an inner node is solid when all four children
// are, empty when all four are, partial otherwise. Two sprites collide when
// a solid block of one, placed with its sprite, overlaps a solid block of the
// other; the test descends both trees together.
//
// Nodes are numbered level by level (root 0 at level 1); the children of a
// node are top-left, top-right, bottom-left, bottom-right. A node is
// addressed by the cell coordinates of its top-left cell.
#pragma once

#include "qel2/bitarray.h"
#include "qel2/refcount.h"
#include "graphics/rect.h"

class Image;
class Sprite;

class Shape : public Qel::RefCountedObject {
 public:
  // Node states.
  static constexpr int EMPTY = 0;
  static constexpr int PARTIAL = 1;
  static constexpr int SOLID = 2;

  // Builds the tree from the image's stored pixels. alphaThreshold is a
  // fraction 0..1 of 255; a pixel whose alpha is at most that is
  // transparent. cellSize must be at least 1.
  Shape(Qel::SmartPtr<Image> image, int cellSize, float alphaThreshold, float fillFraction);
  ~Shape() override;
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  // Whether ownSprite (showing this shape's image) and otherSprite (showing
  // other's image) touch or overlap in a solid block.
  bool collides(Qel::SmartPtr<Sprite> ownSprite, Shape* other, Qel::SmartPtr<Sprite> otherSprite);

  // PARTIAL, SOLID or EMPTY.
  int nodeState(int node) const;
  // The node's pixels, cut at the stored pixels' right and bottom edges.
  Rect nodeRect(int x, int y, int level) const;
  int firstChild(int node, int level) const;

  int getCellSize() const { return m_iCellSize; }
  int getLevels() const { return m_iLevels; }
  int getWidth() const { return m_iWidth; }
  int getHeight() const { return m_iHeight; }
  int getAlphaThreshold() const { return m_iAlphaThreshold; }
  int getFillLimit() const { return m_iFillLimit; }

  // Number of the first node of level + 1, i.e. 4^0 + ... + 4^(level - 1);
  // first(0) is 0.
  static int firstNodeOf(int level);

 private:
  int classify(Image* image, int x, int y, int node, int level);
  bool testPair(int a, int xa, int ya, int la, int b, int xb, int yb, int lb);
  // A node's centre on screen and its size, through the sprite.
  void placeNode(Sprite* sprite, int x, int y, int level, Point& centre, Point& size) const;

  int m_iCellSize = 1;
  int m_iLevels = 1;
  int m_iWidth = 0;
  int m_iHeight = 0;
  Qel::BitArray m_solid;
  Qel::BitArray m_partial;
  int m_iAlphaThreshold = 0;
  int m_iFillLimit = 0;
  // Set during collides only.
  Shape* m_pOther = nullptr;
  Qel::SmartPtr<Sprite> m_pOwnSprite;
  Qel::SmartPtr<Sprite> m_pOtherSprite;
};
