// Sprite controllers that show a growing or shrinking piece of an image: a
// reveal from one edge at a constant speed, a wipe towards one edge over a
// duration (optionally split into two halves that open like doors), and a
// progress bar that fills upwards from the bottom. Pieces share the pixels of
// the full image and are placed where they sit in the full picture; a new
// piece is cut only when the visible extent moves by a whole pixel.
#pragma once

#include "anim/spritecontroller.h"
#include "graphics/image.h"

// Uncovers the named image from one edge. The timer is not used, so finish
// does not jump to the end: it answers true only once the edge has arrived.
class SCReveal : public SpriteController {
 public:
  // Directions.
  static constexpr int FROM_BOTTOM = 0;
  static constexpr int FROM_TOP = 1;
  static constexpr int FROM_LEFT = 2;
  static constexpr int FROM_RIGHT = 3;

  // Speed in pixels per second. A direction outside 0..3 raises
  // FatalErrorException.
  SCReveal(int direction, float speed, const char* imageName);
  // Shows the empty piece at the start edge.
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;

 private:
  void showPiece(Sprite* sprite);

  int m_iDirection;
  float m_fEdge;
  int m_iSign;
  float m_fSpeed;
  Qel::SmartPtr<Image> m_pImage;
  // The image's stored pixels relative to its insertion point, and that
  // point, as they were at construction.
  int m_iTop;
  int m_iLeft;
  int m_iBottom;
  int m_iRight;
  int m_iInsX;
  int m_iInsY;
};

// Wipes the sprite's image away towards one edge: 0 the lower edge rises, 1
// the upper edge descends, 2 the right edge moves left, 3 the left edge moves
// right. Split, a second sprite in the mode shows the other half (lower for
// 0 and 1, right for 2 and 3) and each half shrinks towards its outer edge;
// the second sprite leaves the mode at the end. Needs its start: unstarted
// (a later child of a queue) it is done at its first update.
class SCWipe : public SpriteController {
 public:
  // A direction outside 0..3 raises FatalErrorException.
  SCWipe(int direction, bool split, float duration, bool removeAtEnd);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  // The other half while split, else null.
  Qel::SmartPtr<Sprite> getSecondSprite() const { return m_pSecond; }

 private:
  // Shows the canvas rectangle of the image on the sprite; the sprite must
  // stand where the rectangle's top-left corner belongs.
  void showPiece(Sprite* sprite, const Rect& r);
  void end(const Qel::SmartPtr<Sprite>& sprite);

  int m_iDirection;
  bool m_bSplit;
  Qel::SmartPtr<Sprite> m_pSecond;
  int m_iHeight = 0;
  int m_iWidth = 0;
  int m_iX = 0;
  int m_iY = 0;
  Qel::SmartPtr<Image> m_pImage;
  bool m_bRemoveAtEnd;
};

// Fills the named image upwards from its bottom edge like a progress bar, at
// speed rows per second, until target rows show.
class SCVerticalProgress : public SpriteController {
 public:
  SCVerticalProgress(int target, float speed, const char* imageName);
  void onStart(const Qel::SmartPtr<Sprite>& sprite) override;
  bool update(float dt, const Qel::SmartPtr<Sprite>& sprite) override;
  // Shows the whole image, not only the target's rows.
  bool finish(const Qel::SmartPtr<Sprite>& sprite) override;

  // The fraction of the target, clamped to 0..1; the picture follows at the
  // next update that moves it by a whole row.
  void setProgress(float fraction);
  // Shown rows / target; 1 for a target of 0 or less.
  float getProgress() const;
  void setTarget(int target) { m_iTarget = target; }

 private:
  void showRows(Sprite* sprite, int rows);

  float m_fShown = 0.0f;
  int m_iTarget;
  float m_fSpeed;
  Qel::SmartPtr<Image> m_pImage;
};
