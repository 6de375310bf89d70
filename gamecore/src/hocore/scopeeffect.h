// ScopeEffect: a round view that shows the registered scene sprites around a
// centre point, enlarged by the zoom, at a target point. The view is made of
// ordinary sprites, one per piece of a disc approximated by strips.
// MagnifyingGlass adds a frame picture that moves with the view.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/gamemode.h"
#include "core/point.h"
#include "graphics/image.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"

class ScopeEffect {
 public:
  ScopeEffect(GameMode* owner, int baseLayer);
  virtual ~ScopeEffect();
  ScopeEffect(const ScopeEffect&) = delete;
  ScopeEffect& operator=(const ScopeEffect&) = delete;

  virtual void setRadius(int radius, int border);
  virtual void setZoom(float zoom);
  virtual void addSprite(Qel::SmartPtr<Sprite> sprite, int layer);
  // A picture kept out of the scene that the view shows in place of the
  // scene sprite: shown while that sprite is in the scene and visible. A
  // picture shown in place is enlarged about its own middle rather than
  // about the pointer: it stays where it is, and is clicked where it is
  // seen (sceneSpotOf).
  void addStandIn(Qel::SmartPtr<Sprite> picture, Qel::SmartPtr<Sprite> sceneSprite, int layer,
                  bool inPlace = false);
  virtual void removeSprite(Qel::SmartPtr<Sprite> sprite);
  virtual void setPosition(Point p);
  virtual void setCentre(Point p);
  virtual void setTarget(Point p);
  virtual bool isVisible();
  virtual void setVisible(bool visible);
  virtual void refresh();
  // The screen area outside which the view shows nothing; an empty one
  // leaves the view whole.
  void setViewArea(const Rect& area);
  Rect getViewArea() const { return m_viewArea; }
  // Whether the view is shown and covers the screen point.
  bool viewContains(const Point& p) const;
  // For a scene sprite shown in place under the screen point: the point of
  // the scene sprite seen there, into spot. False when the view does not
  // show it there.
  bool sceneSpotOf(const Qel::SmartPtr<Sprite>& sceneSprite, const Point& p, Point& spot) const;

  const Qel::List<Rect>& getClipRects() const { return m_lClips; }
  Rect getBounds() const { return m_bounds; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getViewSprites() const { return m_lViews; }
  Point getCentre() const { return m_centre; }
  Point getTarget() const { return m_target; }
  float getZoom() const { return m_fZoom; }

 protected:
  GameMode* m_pOwner;
  int m_nBaseLayer;
  Qel::List<Rect> m_lClips;
  Rect m_bounds;
  Qel::List<Qel::SmartPtr<Sprite>> m_lSprites;
  Qel::List<int> m_lLayers;
  // Beside each registered sprite, the scene sprite whose presence it
  // follows (itself unless it is a stand-in).
  Qel::List<Qel::SmartPtr<Sprite>> m_lSceneSprites;
  Qel::List<bool> m_lInPlace;
  Qel::List<Qel::SmartPtr<Sprite>> m_lViews;
  Point m_centre;
  Point m_target;
  float m_fZoom = 1.0f;
  bool m_bVisible = true;
  bool m_bSuspended = false;
  Rect m_viewArea;

 private:
  void removeViews();
  // The scene point whose surroundings the view shows for the picture.
  Point lookedAt(const Qel::SmartPtr<Sprite>& picture, bool inPlace) const;
  // One view sprite, reusing one of the last refresh when there is one.
  Qel::SmartPtr<Sprite> takeView(int& reused);
};

class MagnifyingGlass : public ScopeEffect {
 public:
  MagnifyingGlass(GameMode* owner, float zoom, int innerRadius, int outerRadius, int viewLayer, int frameLayer,
                  Qel::SmartPtr<Image> frameImage);
  ~MagnifyingGlass() override;

  void setCentre(Point p) override;
  void setVisible(bool visible) override;
  virtual Rect getViewRect();

  Qel::SmartPtr<Sprite> getFrameSprite() const { return m_pFrame; }
  Rect getViewSquare() const { return m_viewSquare; }

 private:
  Qel::SmartPtr<Sprite> m_pFrame;
  Rect m_viewSquare;
};
