/*
 * Draws an enlarged round view of a scene by cutting pieces out of the registered sprites'
 * pictures and showing them as extra sprites in the owner mode. The disc is a list of rectangles
 * around (0, 0); a refresh crosses each registered sprite with each rectangle, finds the source
 * pixels near the looked-at point and places the result at the target. Most setters end in such a
 * refresh, which does nothing while the view is hidden or suspended. The owner must outlive the
 * effect, because the destructors take their sprites out of it.
 */
#include "hocore/scopeeffect.h"

#include <cmath>
#include <limits>

#include "graphics/geometry.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

// A coordinate as an int, held inside the int range (NaN gives 0).
int clampInt(double v) {
  // NaN is the one value that differs from itself. The limits are tested before the cast because
  // casting a double outside the int range is undefined.
  if (!(v == v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

}  // namespace

ScopeEffect::ScopeEffect(GameMode* owner, int baseLayer) : m_pOwner(owner), m_nBaseLayer(baseLayer) {}

ScopeEffect::~ScopeEffect() {
  QTRACE();
  removeViews();
}

void ScopeEffect::removeViews() {
  for (int i = 0; i < m_lViews.size(); ++i) m_pOwner->removeSprite(m_lViews[i]);
  m_lViews.clear();
}

// Covers the inner circle of the given radius with rectangles that stay about within the outer
// one, radius + border. It does not refresh, so the new shape shows at the next one.
void ScopeEffect::setRadius(int radius, int border) {
  QTRACE();
  const int a = radius;
  const int R = radius + border;
  m_lClips.clear();
  m_bounds = Rect(-R, -R, R, R);
  // Half the side of the square inscribed in the outer circle. For radius 10 and border 2 it is 12
  // / 1.414, cut to 8.
  int d = static_cast<int>(R / 1.4142135);
  m_lClips.add(Rect(-d, -d, d, d));
  while (d < a) {
    // t is the inner circle's half height at distance d, and B is how far a strip that tall can
    // reach inside the outer circle. In the example t = 6 and B = 10, so one round of strips from
    // 8 to 10 finishes the disc.
    int t = static_cast<int>(std::sqrt(static_cast<double>(a) * a - static_cast<double>(d) * d));
    long long u = static_cast<long long>(R) * R - static_cast<long long>(t) * t;
    if (u < 1) u = 1;
    int B = static_cast<int>(std::sqrt(static_cast<double>(u)));
    int step = a - d < B - d ? a - d : B - d;
    // At least 1, or the loop would not end: with radius 10 and no border, d and B are both 7.
    if (step < 2) step = 1;
    int w = d + step;
    // The same strip on the right, left, bottom and top.
    m_lClips.add(Rect(d, -t, w, t));
    m_lClips.add(Rect(-w, -t, -d, t));
    m_lClips.add(Rect(-t, d, t, w));
    m_lClips.add(Rect(-t, -w, t, -d));
    d = w;
  }
}

void ScopeEffect::setZoom(float zoom) {
  m_fZoom = zoom;
  refresh();
}

void ScopeEffect::addSprite(SmartPtr<Sprite> sprite, int layer) { addStandIn(sprite, sprite, layer); }

// The four lists run in parallel, one index per registration, so they must grow and shrink
// together.
void ScopeEffect::addStandIn(SmartPtr<Sprite> picture, SmartPtr<Sprite> sceneSprite, int layer, bool inPlace) {
  QTRACE();
  m_lSprites.add(picture);
  m_lSceneSprites.add(sceneSprite);
  m_lLayers.add(layer);
  m_lInPlace.add(inPlace);
  refresh();
}

// Matches the picture, not the scene sprite, and drops just the first registration found.
void ScopeEffect::removeSprite(SmartPtr<Sprite> sprite) {
  QTRACE();
  for (int i = 0; i < m_lSprites.size(); ++i) {
    if (m_lSprites[i] != sprite) continue;
    m_lSprites.removeAt(i);
    m_lSceneSprites.removeAt(i);
    m_lLayers.removeAt(i);
    m_lInPlace.removeAt(i);
    refresh();
    return;
  }
}

// Suspending turns the refreshes of the two setters into one. The old flag is put back rather than
// cleared, so an outer suspension holds.
void ScopeEffect::setPosition(Point p) {
  bool suspended = m_bSuspended;
  m_bSuspended = true;
  setTarget(p);
  setCentre(p);
  m_bSuspended = suspended;
  refresh();
}

void ScopeEffect::setCentre(Point p) {
  m_centre = p;
  refresh();
}

void ScopeEffect::setTarget(Point p) {
  m_target = p;
  refresh();
}

bool ScopeEffect::isVisible() { return m_bVisible; }

Point ScopeEffect::lookedAt(const SmartPtr<Sprite>& picture, bool inPlace) const {
  // A zoom that is not positive would break the division below.
  if (!inPlace || !(m_fZoom > 0.0f)) return m_centre;
  // The screen point q shows a + (q - a) / zoom: the picture enlarged about
  // its middle a, wherever the view is.
  const Point a = picture->getContentBounds().getCenter();
  // With the middle at 100, zoom 2 and the target at 120, the looked-at point is 110. A piece 10
  // to the right, at 130, then shows 115, which is also 100 + (130 - 100) / 2.
  return a + (m_target - a) * (1.0f / m_fZoom);
}

void ScopeEffect::setViewArea(const Rect& area) {
  if (area == m_viewArea) return;
  m_viewArea = area;
  refresh();
}

bool ScopeEffect::viewContains(const Point& p) const {
  if (!m_bVisible || m_bSuspended) return false;
  if (!m_viewArea.isEmpty() && !m_viewArea.contains(p)) return false;
  for (int k = 0; k < m_lClips.size(); ++k) {
    Rect clip = m_lClips[k];
    // The rectangles are kept around (0, 0), so a copy is moved to the target for the test.
    clip.offset(static_cast<int>(m_target.x), static_cast<int>(m_target.y));
    if (clip.contains(p)) return true;
  }
  return false;
}

// Uses the same mapping as lookedAt, so a click lands on the point that is seen. spot is left
// unchanged when the result is false.
bool ScopeEffect::sceneSpotOf(const SmartPtr<Sprite>& sceneSprite, const Point& p, Point& spot) const {
  if (!(m_fZoom > 0.0f) || !viewContains(p)) return false;
  for (int i = 0; i < m_lSceneSprites.size(); ++i) {
    if (m_lSceneSprites[i] != sceneSprite || !m_lInPlace[i]) continue;
    const Point a = m_lSprites[i]->getContentBounds().getCenter();
    spot = a + (p - a) * (1.0f / m_fZoom);
    return true;
  }
  return false;
}

// Switches the existing view sprites without rebuilding them; moves made while hidden show at the
// next refresh.
void ScopeEffect::setVisible(bool visible) {
  m_bVisible = visible;
  for (int i = 0; i < m_lViews.size(); ++i) m_lViews[i]->setVisible(visible);
}

// A reused sprite still has its old picture, place and look, so the caller must set them all.
SmartPtr<Sprite> ScopeEffect::takeView(int& reused) {
  if (reused < m_lViews.size()) return m_lViews[reused++];
  SmartPtr<Sprite> sprite(new Sprite(0, 0, 0));
  m_pOwner->addSprite(sprite);
  m_lViews.add(sprite);
  ++reused;
  return sprite;
}

void ScopeEffect::refresh() {
  QTRACE();
  if (!m_bVisible || m_bSuspended) return;
  // The sprites of the last refresh are reused in order; those left over
  // leave the owner at the end.
  int used = 0;
  for (int s = 0; s < m_lSprites.size(); ++s) {
    const SmartPtr<Sprite>& S = m_lSprites[s];
    const SmartPtr<Sprite>& inScene = m_lSceneSprites[s];
    SmartPtr<Image> image = S->getImage();
    // A sprite out of the scene, hidden or without a picture shows nothing;
    // a stand-in goes by its scene sprite.
    if (!image || !S->isVisible() || !inScene || !inScene->isVisible() || inScene->getOwnerMode() != m_pOwner) continue;
    float sx = S->getScaleX();
    float sy = S->getScaleY();
    double zx = static_cast<double>(sx) * m_fZoom;
    double zy = static_cast<double>(sy) * m_fZoom;
    // Both scales are divisors below, so zero, NaN and infinity are turned away.
    if (!(zx != 0.0) || !(zy != 0.0) || !std::isfinite(zx) || !std::isfinite(zy)) continue;
    Point c = S->screenToLocal(lookedAt(S, m_lInPlace[s]));
    int cx = clampInt(c.x);
    int cy = clampInt(c.y);
    // A rough test made once per sprite, which spares the loop over the pieces when the picture is
    // nowhere near the looked-at point.
    Rect looked(clampInt(m_bounds.left / sx), clampInt(m_bounds.top / sy), clampInt(m_bounds.right / sx),
                clampInt(m_bounds.bottom / sy));
    looked.offset(cx, cy);
    Rect stored = image->getDataRect();
    stored.offset(image->getInsPoint());
    if (!looked.intersects(stored)) continue;
    int layer = m_nBaseLayer + m_lLayers[s];
    for (int k = 0; k < m_lClips.size(); ++k) {
      Rect C = m_lClips[k];
      if (!m_viewArea.isEmpty()) {
        // The piece's part over the view area, about the target.
        Rect area = m_viewArea;
        // Brings the area into the rectangles' own coordinates, which are relative to the target.
        area.offset(-clampInt(m_target.x), -clampInt(m_target.y));
        if (!C.intersects(area)) continue;
        C = C.intersect(area);
        if (C.getWidth() <= 0 || C.getHeight() <= 0) continue;
      }
      // Rounds outward so that whole source pixels cover the piece; right and bottom are
      // inclusive, hence the + 1 and - 1. At scale 2 and cx 0, a piece from 3 to 7 takes pixels 1
      // to 3, which span 2 to 7.
      int left = clampInt(std::floor(C.left / zx) + cx);
      int top = clampInt(std::floor(C.top / zy) + cy);
      int right = clampInt(std::ceil((C.right + 1) / zx) - 1 + cx);
      int bottom = clampInt(std::ceil((C.bottom + 1) / zy) - 1 + cy);
      Rect source(left, top, right, bottom);
      // Only the part over the stored pixels can give a piece.
      if (!source.intersects(stored)) continue;
      SmartPtr<Image> piece = image->copyRect(source, false);
      if (piece->getDataWidth() <= 0 || piece->getDataHeight() <= 0) continue;
      // Taken only after the empty pieces are dropped, so that used counts the sprites really
      // shown and the rest can be removed.
      SmartPtr<Sprite> view = takeView(used);
      view->setImage(piece);
      view->setPosition(m_target + Point(static_cast<float>(C.left), static_cast<float>(C.top)));
      view->setLayer(layer);
      view->setAlpha(S->getAlpha());
      view->setTint(S->getTint());
      view->setScaleXY(static_cast<float>(zx), static_cast<float>(zy));
      view->setVisible(true);
    }
  }
  while (m_lViews.size() > used) m_pOwner->removeSprite(m_lViews.removeAt(m_lViews.size() - 1));
}

// --- MagnifyingGlass ---

MagnifyingGlass::MagnifyingGlass(GameMode* owner, float zoom, int innerRadius, int outerRadius, int viewLayer,
                                 int frameLayer, SmartPtr<Image> frameImage)
    : ScopeEffect(owner, viewLayer) {
  QTRACE();
  setZoom(zoom);
  // The border is the difference, so that setRadius arrives at outerRadius as its outer circle.
  setRadius(innerRadius, outerRadius - innerRadius);
  m_pFrame = SmartPtr<Sprite>(new Sprite(frameImage, 0, 0, frameLayer));
  owner->addSprite(m_pFrame);
  Point corner(static_cast<float>(outerRadius), 0.0f);
  // Two opposite corners on the outer circle: a radius of 100 gives a square about 141 wide.
  m_viewSquare = Rect(rotatePoint(corner, 225.0f), rotatePoint(corner, 45.0f));
}

// Removes just the frame; the base destructor then removes the view sprites.
MagnifyingGlass::~MagnifyingGlass() {
  QTRACE();
  if (m_pFrame) m_pOwner->removeSprite(m_pFrame);
}

// The frame follows the centre, not the target, so calling setTarget alone leaves it in place.
void MagnifyingGlass::setCentre(Point p) {
  m_pFrame->setPosition(p);
  ScopeEffect::setCentre(p);
}

void MagnifyingGlass::setVisible(bool visible) {
  ScopeEffect::setVisible(visible);
  m_pFrame->setVisible(visible);
}

// The part of the scene that fills the square, around the centre: a square 140 wide at zoom 2
// reaches 35 to either side. The zoom must not be 0.
Rect MagnifyingGlass::getViewRect() {
  float hw = static_cast<float>(m_viewSquare.right - m_viewSquare.left) / m_fZoom / 2.0f;
  float hh = static_cast<float>(m_viewSquare.bottom - m_viewSquare.top) / m_fZoom / 2.0f;
  return Rect(m_centre - Point(hw, hh), m_centre + Point(hw, hh));
}
