/*
 * Keeps one sprite's image, position, scale, rotation and clip, answers where it lies on screen
 * and what a point hits, and runs its controllers. localToScreen and screenToLocal carry points
 * between image and screen; hit tests and clipping rest on them, the bounds on transformRect. A
 * new image, visibility or clip runs applyClip, which renews the display image that bounds and hit
 * tests read. Controllers may change the list while it is being walked, so removals during a walk
 * go through takeControllerAt, which corrects the indices of the walks in progress. The sprite
 * deletes its controllers, driver data and clip rectangle; its owner is a plain pointer that
 * detach and forgetOwner clear.
 */
#include "graphics/sprite.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "core/gamemode.h"
#include "graphics/geometry.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "graphics/shape.h"
#include "anim/controllerstep.h"

namespace {

// Whole coordinates of a float position: toward zero, saturating at the int
// range (NaN gives 0), so that far-off positions stay defined.
int wholeCoordinate(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  // Written as a difference because 2147483648 does not fit an int, so the plain literal would
  // have a wider type.
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

using Qel::SmartPtr;
using Qel::String;

DrvSpriteData::~DrvSpriteData() {}

IVisualObject::~IVisualObject() {}

int IVisualObject::getWidth() {
  QTRACE();
  int w, h;
  getSizeInts(w, h);
  return w;
}

int IVisualObject::getHeight() {
  QTRACE();
  int w, h;
  getSizeInts(w, h);
  return h;
}

Sprite::Sprite() {}

Sprite::Sprite(SmartPtr<Image> image, int x, int y, int layer) {
  QTRACE();
  // Setting the image also settles visibility and the display image. The position is then written
  // straight to the fields, so onPositionChanged and refresh do not run during construction.
  setImage(image);
  m_fX = static_cast<float>(x);
  m_fY = static_cast<float>(y);
  m_iLayer = layer;
}

Sprite::Sprite(SmartPtr<Image> image, const Point& position, int layer) {
  QTRACE();
  setImage(image);
  m_fX = position.x;
  m_fY = position.y;
  m_iLayer = layer;
}

Sprite::Sprite(const char* imageName, int x, int y, int layer) {
  QTRACE();
  setImageByName(imageName);
  m_fX = static_cast<float>(x);
  m_fY = static_cast<float>(y);
  m_iLayer = layer;
}

Sprite::Sprite(const char* imageName, const Point& position, int layer) {
  QTRACE();
  setImageByName(imageName);
  m_fX = position.x;
  m_fY = position.y;
  m_iLayer = layer;
}

Sprite::Sprite(int x, int y, int layer) {
  m_fX = static_cast<float>(x);
  m_fY = static_cast<float>(y);
  m_iLayer = layer;
}

Sprite::Sprite(const Point& position, int layer) {
  m_fX = position.x;
  m_fY = position.y;
  m_iLayer = layer;
}

Sprite::~Sprite() {
  delete m_pDriverData;
  m_pDriverData = nullptr;
  clearControllers();
  m_layerMembership = SpriteMembership();
  m_controlMembership = SpriteMembership();
  m_animatedMembership = SpriteMembership();
  delete m_pClipRect;
  m_pClipRect = nullptr;
}

Point Sprite::getSize() {
  QTRACE();
  int w, h;
  getSizeInts(w, h);
  return Point(static_cast<float>(w), static_cast<float>(h));
}

void Sprite::getSizeInts(int& w, int& h) {
  // The size is that of the whole image, without scale or clip, and 0 x 0 while the sprite is
  // hidden.
  if (m_bVisible && m_pImage) {
    m_pImage->getSize(w, h);
  } else {
    w = 0;
    h = 0;
  }
}

// The size comes from the image, so one set from outside is ignored.
void Sprite::setSize(const Point&) {}

void Sprite::setSizeInts(int, int) {}

int Sprite::getWidth() { return IVisualObject::getWidth(); }

int Sprite::getHeight() { return IVisualObject::getHeight(); }

Point Sprite::getPosition() { return Point(m_fX, m_fY); }

void Sprite::getPositionFloats(float& x, float& y) {
  x = m_fX;
  y = m_fY;
}

void Sprite::getPositionInts(int& x, int& y) {
  x = wholeCoordinate(m_fX);
  y = wholeCoordinate(m_fY);
}

// The setters a motion calls for every moving sprite in every frame keep no
// trace frame.
void Sprite::setPosition(const Point& p) { setAnchorPosition(p, false); }

void Sprite::setPositionFloats(float x, float y) { setAnchorPosition(Point(x, y), false); }

void Sprite::setPositionInts(int x, int y) {
  QTRACE();
  setAnchorPosition(Point(static_cast<float>(x), static_cast<float>(y)), false);
}

void Sprite::moveBy(const Point& d) {
  QTRACE();
  setAnchorPosition(Point(m_fX, m_fY) + d, false);
}

int Sprite::getLayer() { return m_iLayer; }

void Sprite::setLayer(int layer) {
  QTRACE();
  // An unchanged layer costs no re-sort. Otherwise the new value must be stored first, since
  // resortSprite is handed nothing but the sprite.
  if (layer == m_iLayer) return;
  m_iLayer = layer;
  if (m_pOwner) m_pOwner->resortSprite(SmartPtr<Sprite>(this));
}

bool Sprite::isVisible() { return m_bVisible; }

void Sprite::setVisible(bool visible) {
  QTRACE();
  m_bVisible = visible;
  updateTooltip();
  // applyClip works from getContentBounds, which is zero while hidden. A clipped sprite thus loses
  // its display image when hidden and gets it back through this call when shown.
  applyClip();
}

void Sprite::setClipRect(const Rect& r) {
  QTRACE();
  if (!m_pClipRect)
    m_pClipRect = new Rect(r);
  else
    *m_pClipRect = r;
  applyClip();
}

void Sprite::clearClipRect() {
  QTRACE();
  delete m_pClipRect;
  m_pClipRect = nullptr;
  applyClip();
}

Point Sprite::getAnchorPosition(int flags) {
  QTRACE();
  // Without flags the answer is the sprite's own position. Otherwise left wins over right and
  // right over centre, likewise from top to bottom, and an axis without a flag gives left or top.
  // Edges 10 and 31 have their centre at 20.
  if (flags == 0) return Point(m_fX, m_fY);
  Rect r = (flags & ANCHOR_CONTENT) ? getContentBounds() : getBounds();
  int x = r.left;
  if (flags & ANCHOR_LEFT)
    x = r.left;
  else if (flags & ANCHOR_RIGHT)
    x = r.right;
  else if (flags & ANCHOR_HCENTER)
    x = (r.left + r.right) / 2;
  int y = r.top;
  if (flags & ANCHOR_TOP)
    y = r.top;
  else if (flags & ANCHOR_BOTTOM)
    y = r.bottom;
  else if (flags & ANCHOR_VCENTER)
    y = (r.top + r.bottom) / 2;
  return Point(static_cast<float>(x), static_cast<float>(y));
}

void Sprite::setAnchorPosition(const Point& p, bool moveInsPoint) {
  // Must run before the position changes, because screenToLocal works from the old one. The image
  // point now under p becomes the ins point, so it is still under p after the move.
  if (moveInsPoint && m_pImage) m_pImage->setInsPoint(screenToLocal(p));
  // The hook gets the new whole coordinates while m_fX and m_fY still hold the old ones, so an
  // override can compare the two.
  onPositionChanged(wholeCoordinate(p.x), wholeCoordinate(p.y));
  m_fX = p.x;
  m_fY = p.y;
  refresh();
}

void Sprite::setAnchorPositionInts(int x, int y, bool moveInsPoint) {
  QTRACE();
  setAnchorPosition(Point(static_cast<float>(x), static_cast<float>(y)), moveInsPoint);
}

void Sprite::setAnchorPositionFloats(float x, float y, bool moveInsPoint) {
  QTRACE();
  setAnchorPosition(Point(x, y), moveInsPoint);
}

void Sprite::setAlpha(float alpha) { m_fAlpha = alpha; }

bool Sprite::hitTest(const Point& p) {
  QTRACE();
  if (m_iHitTestMode == HIT_BOUNDS) return hitTestBounds(p);
  if (m_iHitTestMode == HIT_CONTENT) return hitTestContent(p);
  // Any mode other than the two above ends in the pixel test.
  return hitTestPixels(p, 0);
}

void Sprite::setHitTestMode(int mode) { m_iHitTestMode = mode; }

int Sprite::getHitTestMode() { return m_iHitTestMode; }

int Sprite::getX() { return wholeCoordinate(m_fX); }

int Sprite::getY() { return wholeCoordinate(m_fY); }

// Scales r, turns it about the origin and then adds the position. The ins point is not subtracted
// as in localToScreen, so r must already be relative to it.
Rect Sprite::transformRect(const Rect& r) {
  Point a(static_cast<float>(r.left), static_cast<float>(r.top));
  Point b(static_cast<float>(r.right), static_cast<float>(r.bottom));
  if (m_fScaleX != 1.0f || m_fScaleY != 1.0f) {
    a = Point(a.x * m_fScaleX, a.y * m_fScaleY);
    b = Point(b.x * m_fScaleX, b.y * m_fScaleY);
  }
  Point pos(m_fX, m_fY);
  float angle = normalizeAngle(m_fRotation);
  // The Rect constructor puts the corners in order: with a scale of -1, a span of 2 to 10 becomes
  // -10 to -2 before the position is added.
  if (angle == 0.0f) return Rect(a + pos, b + pos);
  // A mirrored (negatively scaled) rectangle is turned with its corners in order.
  Point lo(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y);
  Point hi(a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y);
  Point outMin, outMax;
  rotatedBounds(lo, hi, angle, outMin, outMax);
  return Rect(outMin + pos, outMax + pos);
}

Rect Sprite::getBounds() {
  QTRACE();
  if (!m_bVisible || !m_pDisplayImage) return Rect(0, 0, 0, 0);
  return transformRect(m_pDisplayImage->getBounds());
}

Rect Sprite::getContentBounds() {
  QTRACE();
  if (!m_bVisible) return Rect(0, 0, 0, 0);
  // Visibility is the one difference: getDrawnBounds gives the area of a hidden sprite too, as
  // long as it has a display image.
  return getDrawnBounds();
}

Rect Sprite::getDrawnBounds() {
  QTRACE();
  if (!m_pDisplayImage) return Rect(0, 0, 0, 0);
  return transformRect(m_pDisplayImage->getDataRect());
}

void Sprite::addController(SpriteController* controller) {
  QTRACE();
  // From here on the sprite owns the controller and deletes it when it is done, removed with
  // destroy set, or cleared.
  m_controllers.add(controller);
  if (!m_animatedMembership.layerNode && m_pOwner) m_pOwner->addAnimatedSprite(SmartPtr<Sprite>(this));
  // Comes last, so that onStart finds the controller in the list and the sprite registered with
  // its owner, if it has one.
  controller->onStart(SmartPtr<Sprite>(this));
}

// Takes off the first match and ignores a controller that is not in the list. Without destroy the
// caller has to delete it, and must not do so while it is still running.
void Sprite::takeController(SpriteController* c, bool destroy) {
  for (int i = 0; i < m_controllers.size(); ++i) {
    if (m_controllers[i] == c) {
      const bool running = takeControllerAt(i);
      if (destroy) retireController(c, running);
      return;
    }
  }
}

// A walk over a sprite's controllers, on the walker's stack, listed while
// it lives (main thread only). While a controller runs, index is its place;
// taking it off the list clears running, and index is then the place of the
// next one. Its end, also when a controller throws, deletes what the walks
// took off once the sprite's outermost one is over.
struct Sprite::ControllerWalk {
  ControllerWalk(Sprite* s, int from) : sprite(s), outer(s_pInnermost), index(from) {
    s_pInnermost = this;
    ++sprite->m_iControllerWalks;
  }
  ~ControllerWalk() {
    // Walks end in the reverse order of their start, so putting outer back unlinks exactly this
    // one. It happens before the deletion, so a destructor that removes controllers does not touch
    // a finished walk.
    s_pInnermost = outer;
    if (--sprite->m_iControllerWalks == 0 && sprite->m_pRetiredControllers) [[unlikely]]
      sprite->deleteRetiredControllers();
  }
  ControllerWalk(const ControllerWalk&) = delete;
  ControllerWalk& operator=(const ControllerWalk&) = delete;

  static ControllerWalk* s_pInnermost;
  Sprite* sprite;
  ControllerWalk* outer;
  SpriteController* running = nullptr;
  int index;
};

Sprite::ControllerWalk* Sprite::ControllerWalk::s_pInnermost = nullptr;

// Removes entry i and tells whether that controller is in the middle of a call, in which case it
// must not be deleted yet.
bool Sprite::takeControllerAt(int i) {
  SpriteController* c = m_controllers.item(i);
  m_controllers.removeAt(i);
  if (m_iControllerWalks == 0) [[likely]]
    return false;
  bool running = false;
  // The chain holds the walks of all sprites. This sprite can occur in it more than once, when a
  // controller starts another walk while it runs.
  for (ControllerWalk* w = ControllerWalk::s_pInnermost; w; w = w->outer) {
    if (w->sprite != this) continue;
    // Later entries slide down by one: a walk at index 3 has to move to 2 when entry 1 goes. When
    // entry 3 itself goes, the index stays, as the next controller has moved there, and the
    // cleared running tells the loop not to advance.
    if (i < w->index) {
      --w->index;
    } else if (i == w->index && w->running == c) {
      w->running = nullptr;
      running = true;
    }
  }
  return running;
}

void Sprite::retireController(SpriteController* c, bool running) {
  // A running controller still has a method on the stack that would return into freed memory, so
  // it is kept aside until the sprite's outermost walk ends.
  if (!running) {
    delete c;
    return;
  }
  if (!m_pRetiredControllers) m_pRetiredControllers = new Qel::List<SpriteController*>();
  m_pRetiredControllers->add(c);
}

void Sprite::deleteRetiredControllers() {
  Qel::List<SpriteController*>* retired = m_pRetiredControllers;
  // Cleared before deleting, so a walk started from a controller's destructor gets a list of its
  // own and does not grow the one being gone through.
  m_pRetiredControllers = nullptr;
  for (int i = 0; i < retired->size(); ++i) delete (*retired)[i];
  delete retired;
}

void Sprite::removeController(SpriteController* controller) {
  QTRACE();
  takeController(controller, true);
}

// Out of the update's line: a sprite of the base class running paths and
// fades, the most common in a frame, needs fewer registers without it.
template <bool kFinishing>
[[gnu::noinline]] void Sprite::walkControllers(float dt, int from, int fromChild) {
  // Declared before walk and therefore destroyed after it: the sprite is still there when the walk
  // ends, even if a controller dropped the last other reference.
  SmartPtr<Sprite> self(this);
  ControllerWalk walk(this, from);
  // The size is read again each round, because a controller may add or remove entries, itself
  // included.
  while (walk.index < m_controllers.size()) {
    SpriteController* c = m_controllers.item(walk.index);
    walk.running = c;
    const bool done = kFinishing ? c->finish(self) : SpriteController::updateOf(c, dt, self, fromChild);
    // The child to resume at belongs to the controller where the base-class walk broke off; those
    // after it start at 0.
    fromChild = 0;
    // Taken off while it ran: the index is the next one's already.
    if (!walk.running) [[unlikely]]
      continue;
    if (done) {
      // The call has returned, so this walk no longer counts as running it and the controller can
      // be deleted at once, unless an outer walk is still inside it.
      walk.running = nullptr;
      retireController(c, takeControllerAt(walk.index));
    } else {
      ++walk.index;
    }
  }
}

bool Sprite::isOfBaseClass() {
  // 0 means not asked yet, 1 exactly Sprite, 2 a derived class. The answer is kept, and during
  // construction typeid names the class being built, so the first call must come after the
  // constructors are done.
  if (m_iOwnClass == 0) [[unlikely]]
    m_iOwnClass = typeid(*this) == typeid(Sprite) ? 1 : 2;
  return m_iOwnClass == 1;
}

// Paths, fades and sets of them reach a sprite of this class only through
// its own position and opacity operations, which never touch its
// controllers nor drop a reference to it: no guard is needed while they run.
[[gnu::always_inline]] inline int Sprite::walkControllersOnBaseSprite(float dt, int& fromChild) {
  int i = 0;
  while (i < m_controllers.size()) {
    SpriteController* c = m_controllers.item(i);
    const int done = SpriteController::updateOnBaseSprite(c, dt, this, fromChild);
    // A negative result means this controller cannot be handled here. i and fromChild then tell
    // updateControllers where walkControllers has to carry on.
    if (done < 0) break;
    if (done)
      retireController(c, takeControllerAt(i));
    else
      ++i;
  }
  return i;
}

// Runs for every animated sprite in every frame: no trace frame.
void Sprite::updateControllers(float dt) {
  if (m_bControllersPaused) return;
  int from = 0, fromChild = 0;
  if (isOfBaseClass()) {
    from = walkControllersOnBaseSprite(dt, fromChild);
    // Reaching the end of the list means nothing broke off, so walkControllers is not needed.
    if (from == m_controllers.size()) [[likely]] {
      // What the walk's own reference would have done, had it taken one:
      // a sprite that nothing holds goes.
      if (getRefCount() == 0) [[unlikely]] {
        // The count goes from 0 to 1 and back, which destroys the sprite, so no member may be
        // touched after this block.
        SmartPtr<Sprite> last(this);
      }
      return;
    }
  }
  walkControllers<false>(dt, from, fromChild);
}

void Sprite::finishControllers() {
  QTRACE();
  // finish takes neither a time step nor a child to start from, so the zeros go unused.
  // Controllers that report being done are taken off, the others stay.
  walkControllers<true>(0.0f, 0, 0);
}

int Sprite::getControllerCount() { return m_controllers.size(); }

SpriteController* Sprite::getController(int index) {
  QTRACE();
  return m_controllers[index];
}

void Sprite::clearControllers() {
  QTRACE();
  // deleteAll would free controllers that are still running, so during a walk they are taken off
  // one by one.
  if (m_iControllerWalks > 0) {
    // All taken off first; one that is running is deleted once the walks
    // are over.
    Qel::List<SpriteController*> taken;
    Qel::List<bool> running;
    while (!m_controllers.isEmpty()) {
      taken.add(m_controllers.item(0));
      // Whether a controller is running can be told only while it is taken off, so the answer is
      // kept for the deletion below.
      running.add(takeControllerAt(0));
    }
    for (int i = 0; i < taken.size(); ++i) retireController(taken[i], running[i]);
    return;
  }
  // Taken off first, so a controller's destructor sees a consistent list.
  m_controllers.deleteAll();
}

bool Sprite::areControllersPaused() { return m_bControllersPaused; }

void Sprite::pauseControllers() { m_bControllersPaused = true; }

void Sprite::resumeControllers() { m_bControllersPaused = false; }

void Sprite::onMouseEnter() {}

void Sprite::onMouseLeave() {}

void Sprite::onMouseMove(int, int) {}

bool Sprite::onMouseButtonDown(int) { return false; }

bool Sprite::onMouseButtonUp(int) { return false; }

void Sprite::onFocusGained() {}

void Sprite::onFocusLost() {}

bool Sprite::onKeyDown(int, int) { return false; }

bool Sprite::onKeyUp(int, int) { return false; }

bool Sprite::onChar(int) { return false; }

// Nothing: setPositionOfBaseClass counts on it.
void Sprite::onPositionChanged(int, int) {}

void Sprite::refresh() { refreshOfBaseClass(); }

void Sprite::onAddedToMode() {}

// Has the owner drop the tooltip before the pointer to the owner is lost.
void Sprite::detach() {
  QTRACE();
  if (m_pTooltip) {
    if (m_pOwner) m_pOwner->removeTooltip(m_pTooltip);
    m_pTooltip = nullptr;
  }
  m_pOwner = nullptr;
}

void Sprite::updateTooltip() {
  if (!m_pTooltip || !m_pOwner) return;
  QTRACE();
  m_pOwner->setTooltipEnabled(m_pTooltip, isVisible());
  m_pOwner->setTooltipArea(m_pTooltip, getContentBounds());
}

// Makes no call to the owner, unlike detach, so it also works when the owner can no longer be
// called.
void Sprite::forgetOwner() {
  QTRACE();
  m_pTooltip = nullptr;
  m_pOwner = nullptr;
}

void Sprite::setOwner(GameMode* owner) {
  QTRACE();
  // Set before the hook, so that onAddedToMode can reach the new owner.
  m_pOwner = owner;
  onAddedToMode();
}

// Null for a clipped sprite of which the clip leaves nothing.
SmartPtr<Image> Sprite::getDisplayImage() const { return m_pClipRect ? m_pDisplayImage : m_pImage; }

void Sprite::setImage(SmartPtr<Image> image) {
  QTRACE();
  m_pImage = image;
  // A new image shows the sprite even if it was hidden before, and a null one hides it; a caller
  // that wants it hidden must say so afterwards.
  setVisible(notNULL(image));
  applyClip();
}

void Sprite::setImageByName(const char* name) {
  QTRACE();
  setImage(getResourceServices()->getImage(name));
}

void Sprite::getScaleXY(float& x, float& y) const {
  x = m_fScaleX;
  y = m_fScaleY;
}

void Sprite::setScale(float s) {
  QTRACE();
  setScaleXY(s, s);
}

void Sprite::setScaleXY(float x, float y) {
  QTRACE();
  m_fScaleX = x;
  m_fScaleY = y;
  // The clip is in screen coordinates, so another scale cuts out other pixels. Without a clip the
  // display image is the whole image at any scale.
  if (m_pClipRect) applyClip();
}

void Sprite::setScale(const Point& s) {
  QTRACE();
  setScaleXY(s.x, s.y);
}

Rect Sprite::getClipRect() const { return m_pClipRect ? *m_pClipRect : Rect(0, 0, 0, 0); }

void Sprite::setProperty(const char* key, void* value) {
  QTRACE();
  m_properties.set(String(key), value);
}

bool Sprite::hasProperty(const char* key) const {
  QTRACE();
  return m_properties.hasKey(String(key));
}

void* Sprite::getProperty(const char* key) {
  QTRACE();
  return m_properties.get(String(key));
}

void Sprite::setTooltip(const char* text, Point position) {
  QTRACE();
  // Tooltips live with the owner, so without one the call does nothing and the text is not kept
  // for later.
  if (!m_pOwner) return;
  if (m_pTooltip) {
    m_pOwner->setTooltipPosition(m_pTooltip, position);
    // NO_TOOLTIP_POSITION in both coordinates stands for a tooltip that is not fixed in place.
    bool fixed = position != Point(NO_TOOLTIP_POSITION, NO_TOOLTIP_POSITION);
    m_pOwner->setTooltipFixed(m_pTooltip, fixed);
    m_pOwner->setTooltipText(m_pTooltip, text);
  } else {
    m_pTooltip = m_pOwner->addTooltip(getContentBounds(), text, position);
  }
}

// Takes off the ins point, scales, rotates and adds the position, in that order. With ins point
// (5, 5), scale 2, no rotation and position (100, 50), the image point (8, 5) becomes (6, 0) and
// then (106, 50).
Point Sprite::localToScreen(const Point& p) {
  QTRACE();
  Point q = p;
  if (m_pDisplayImage) q -= m_pDisplayImage->getInsPoint();
  q = Point(q.x * m_fScaleX, q.y * m_fScaleY);
  if (m_fRotation != 0.0f) q = rotatePoint(q, m_fRotation);
  return q + Point(m_fX, m_fY);
}

// Undoes the steps of localToScreen in reverse order, and is its exact counterpart where the
// image's pixel scale is 1. Both scale factors must be non-zero, since it divides by them.
Point Sprite::screenToLocal(const Point& p) {
  QTRACE();
  Point q = p - Point(m_fX, m_fY);
  if (m_fRotation != 0.0f) q = rotatePoint(q, -m_fRotation);
  q = Point(q.x / m_fScaleX, q.y / m_fScaleY);
  if (m_pDisplayImage) {
    float scale = m_pDisplayImage->getPixelScale();
    q = Point(q.x * scale, q.y * scale);
    q += m_pDisplayImage->getInsPoint();
  }
  return q;
}

bool Sprite::hitTestBounds(const Point& p) {
  QTRACE();
  if (!m_pDisplayImage) return false;
  // The point is taken into image space instead of the image onto the screen, so a rotated sprite
  // is tested by its true outline and not by its bounding box.
  Point q = screenToLocal(p);
  return q.x >= 0.0f && q.x < static_cast<float>(m_pDisplayImage->getWidth()) && q.y >= 0.0f &&
         q.y < static_cast<float>(m_pDisplayImage->getHeight());
}

bool Sprite::hitTestBoundsXY(int x, int y) {
  QTRACE();
  return hitTestBounds(Point(static_cast<float>(x), static_cast<float>(y)));
}

bool Sprite::hitTestContent(const Point& p) {
  QTRACE();
  if (!m_pDisplayImage) return false;
  Point q = screenToLocal(p);
  Point o = m_pDisplayImage->getDataOffset();
  Point e = o + m_pDisplayImage->getDataSizePoint();
  return o.x <= q.x && q.x < e.x && o.y <= q.y && q.y < e.y;
}

bool Sprite::hitTestPixels(const Point& p, int alphaThreshold) {
  QTRACE();
  // Has to pass first: it makes sure that there is a display image and that the point lies within
  // its stored pixels.
  if (!hitTestContent(p)) return false;
  Point q = screenToLocal(p);
  return !m_pDisplayImage->isTransparentAtXY(static_cast<int>(q.x), static_cast<int>(q.y), alphaThreshold);
}

bool Sprite::collidesWith(SmartPtr<Sprite> other, int alphaThreshold, int cellSize) {
  QTRACE();
  // Both sprites need an image. The two pointers also keep the shapes alive during the test, as
  // collides gets the other one as a plain pointer.
  SmartPtr<Shape> mine = m_pImage->getHitShape(cellSize, alphaThreshold, 0.5f);
  SmartPtr<Shape> theirs = other->getImage()->getHitShape(cellSize, alphaThreshold, 0.5f);
  return mine->collides(SmartPtr<Sprite>(this), theirs.get(), other);
}

SmartPtr<Sprite> Sprite::clone() {
  QTRACE();
  // The copy shares the image. Controllers, tooltip, properties and owner are not carried over.
  SmartPtr<Sprite> copy(new Sprite(m_pImage, Point(m_fX, m_fY), m_iLayer));
  copy->setRotation(m_fRotation);
  copy->setTint(m_tint);
  copy->setScaleXY(m_fScaleX, m_fScaleY);
  copy->setAlpha(m_fAlpha);
  // Comes after rotation and scale, because setClipRect cuts the display image with the transform
  // in force at that moment.
  if (m_pClipRect) copy->setClipRect(*m_pClipRect);
  // The constructor made the copy visible if there is an image, so a hidden original has to be
  // matched here.
  copy->setVisible(m_bVisible);
  copy->setBlendingMode(m_iBlendingMode);
  copy->setDrawMode(m_iDrawMode);
  copy->setStencilTest(m_bStencilTest);
  copy->setHitTestMode(m_iHitTestMode);
  copy->m_lPoints = m_lPoints;
  copy->m_iPointListStamp = getResourceServices()->getFrameCounter();
  return copy;
}

void Sprite::setDriverData(DrvSpriteData* data) {
  // The sprite owns the data; without this test, setting the same pointer again would delete what
  // it is about to keep.
  if (data == m_pDriverData) return;
  delete m_pDriverData;
  m_pDriverData = data;
}

void Sprite::applyClip() {
  QTRACE();
  // Reset first, because getContentBounds and screenToLocal read the display image and must work
  // from the whole picture, not from an earlier cut.
  m_pDisplayImage = m_pImage;
  if (!m_pClipRect) return;
  Rect b = getContentBounds();
  Rect r = b.intersect(*m_pClipRect);
  // Nothing is left to show; with a null display image the bounds are zero and the hit tests fail.
  if (r.getWidth() == 0 || r.getHeight() == 0) {
    m_pDisplayImage = SmartPtr<Image>();
    return;
  }
  // The clip takes nothing away, so the whole image stays in use and no copy is made.
  if (r == b) return;
  Point t = screenToLocal(r.getTopLeft());
  // One pixel more to the right and below, because Rect truncates: an edge at 7.5 becomes 8.5 and
  // then 8, which keeps the partly covered pixel 7.
  Point u = screenToLocal(r.getBottomRight()) + Point(1.0f, 1.0f);
  Rect s(t, u);
  SmartPtr<Image> copy = m_pImage->copyRect(s, false);
  // Moving the ins point by the cut's origin keeps the remaining pixels in place on screen: 10
  // with a cut starting at 4 gives 6. It is set on the copy, so m_pImage, which other sprites may
  // show, is unchanged.
  copy->setInsPointXY(m_pImage->getInsX() - s.left, m_pImage->getInsY() - s.top);
  m_pDisplayImage = copy;
}
