// SpriteHoleEffect: the spotlight of the dark archives. The darkness is cut
// from a cover image around a rectangular hole centred on the mouse, a frame
// sprite sits on the hole, and fill-in rectangles from a rectangle file round
// the hole off. Over the HUD strip at the bottom the system cursor shows; over
// the dark scene it is hidden.
#pragma once

#include "core/gamemode.h"
#include "core/point.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/tokenfilereader.h"

class SpriteHoleEffect {
 public:
  // The cover's image is cut (the cover itself is never added to the mode);
  // the frame is added to the owner. Created switched on.
  SpriteHoleEffect(GameMode* owner, Qel::SmartPtr<Sprite> cover, Qel::SmartPtr<Sprite> holeFrame,
                   const char* rectFile);
  virtual ~SpriteHoleEffect();
  SpriteHoleEffect(const SpriteHoleEffect&) = delete;
  SpriteHoleEffect& operator=(const SpriteHoleEffect&) = delete;

  void setHoleSprite(Qel::SmartPtr<Sprite> frame);
  // Replaces the fill-ins by the rectangles of the named resource.
  void readRects(const char* fileName);
  // Acts only on a change.
  void setEnabled(bool on);
  // Only while enabled: the frame and the centre follow, the cursor shows
  // over the HUD strip, then the darkness is cut again.
  void onMouseMove(int x, int y);
  // Cuts the darkness again around the current centre.
  void refresh();

  bool isEnabled() const { return m_bEnabled; }
  Point getCentre() const { return m_ptCentre; }
  int getHoleWidth() const { return m_nHoleWidth; }
  int getHoleHeight() const { return m_nHoleHeight; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getPieces() const { return m_lPieces; }
  const Qel::List<Rect>& getRects() const { return m_lRects; }
  Qel::SmartPtr<Sprite> getHoleSprite() const { return m_pHoleSprite; }
  Qel::SmartPtr<Sprite> getCover() const { return m_pCover; }
  const Rect& getCursorArea() const { return m_rCursorArea; }

  // The fill-in rectangles of a rectangle file's lines: "Rect" (any case)
  // and four edges, normalised; any other word is an error.
  static Qel::List<Rect> parseRects(Qel::TokenFileReader& reader);

 protected:
  void addPiece(Qel::SmartPtr<Image> image, int x, int y);
  void removePieces();

  Qel::List<Qel::SmartPtr<Sprite>> m_lPieces;
  Qel::SmartPtr<Sprite> m_pCover;
  Point m_ptCentre;
  int m_nHoleWidth;
  int m_nHoleHeight;
  GameMode* m_pOwner;
  bool m_bEnabled;
  Qel::SmartPtr<Sprite> m_pHoleSprite;
  Qel::List<Rect> m_lRects;
  Rect m_rCursorArea;
  // While a refresh runs: the next piece of the last cut to use again, and
  // how many pieces the new cut has.
  Qel::ListNode<Qel::SmartPtr<Sprite>>* m_pReuse = nullptr;
  int m_nUsed = 0;
};
