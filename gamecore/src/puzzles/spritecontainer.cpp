/*
 * Lets one sprite, or a nested group of them, be moved, layered, hit-tested and dragged through
 * the same interface. A container stores its position relative to its parent, and sprites are
 * placed at the global sum. Layers are numbered upwards in list order, each element continuing
 * after the last layer of the one before, so a change in a group climbs to the topmost group and
 * renumbers from there. After a drag, sprites fly back through controller queues, and a group
 * counts its elements' end callbacks before it reports its own.
 */
#include "puzzles/spritecontainer.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "puzzles/puzzledragging.h"

using Qel::List;
using Qel::SmartPtr;

// ISpriteContainer

ISpriteContainer::~ISpriteContainer() = default;

Point ISpriteContainer::localToGlobal(const Point& p) const {
  if (!m_pParent) return p;
  return p + m_pParent->getGlobalPosition();
}

Point ISpriteContainer::globalToLocal(const Point& p) const {
  if (!m_pParent) return p;
  return p - m_pParent->getGlobalPosition();
}

void ISpriteContainer::setStartLayer(int layer) {
  QTRACE();
  m_iStartLayer = layer;
  updateLayers();
}

int ISpriteContainer::getStartLayer() { return m_iStartLayer; }

int ISpriteContainer::getLastLayer() { return m_iLastLayer; }

void ISpriteContainer::setParent(SpriteGroup* parent) { m_pParent = parent; }

// Moves first and tests afterwards, since isPositionValid looks at where the sprites are now; a
// failed move is undone by setting the old local position again.
bool ISpriteContainer::moveInside(const Point& global, const Rect& area) {
  QTRACE();
  Point kept = m_position;
  setPosition(globalToLocal(global));
  if (isPositionValid(area)) return true;
  setPosition(kept);
  return false;
}

// SpriteContainer

SpriteContainer::SpriteContainer(SmartPtr<Sprite> sprite) : m_pSprite(sprite) {
  QTRACE();
  QASSERT(m_pSprite);
  setStartLayer(m_pSprite->getLayer());
}

SpriteContainer::~SpriteContainer() = default;

void SpriteContainer::refresh() { updateLayers(); }

void SpriteContainer::updateLayers() {
  m_pSprite->setLayer(getStartLayer());
  setLastLayer(getStartLayer());
}

SmartPtr<Sprite> SpriteContainer::findSprite(const Point& p, const List<SmartPtr<Sprite>>& exclude) {
  QTRACE();
  if (!m_pSprite->getOwnerMode() || exclude.containsValue(m_pSprite) || !m_pSprite->hitTest(p)) return SmartPtr<Sprite>();
  return m_pSprite;
}

void SpriteContainer::setVisible(bool visible) { m_pSprite->setVisible(visible); }
void SpriteContainer::setClipRect(const Rect& r) { m_pSprite->setClipRect(r); }
void SpriteContainer::clearClipRect() { m_pSprite->clearClipRect(); }
void SpriteContainer::setUserData(const char* key, void* value) { m_pSprite->setProperty(key, value); }

void* SpriteContainer::getUserData(const char* key) {
  return m_pSprite->hasProperty(key) ? m_pSprite->getProperty(key) : nullptr;
}

void SpriteContainer::setPosition(const Point& local) {
  storePosition(local);
  m_pSprite->setPosition(getGlobalPosition());
}

// Shifts the sprite but not the stored position, so the next setPosition, also one on the parent,
// places it without this shift.
void SpriteContainer::translate(const Point& offset) { m_pSprite->moveBy(offset); }
void SpriteContainer::setRotation(float degrees) { m_pSprite->setRotation(degrees); }
float SpriteContainer::getRotation() { return m_pSprite->getRotation(); }
void SpriteContainer::rotate(float degrees) { m_pSprite->rotateBy(degrees); }
void SpriteContainer::setAlpha(float alpha) { m_pSprite->setAlpha(alpha); }
void SpriteContainer::setScale(float scaleX, float scaleY) { m_pSprite->setScaleXY(scaleX, scaleY); }
void SpriteContainer::setTint(Color tint) { m_pSprite->setTint(tint); }
bool SpriteContainer::isUnder(const Point& p) { return m_pSprite->hitTest(p); }
void SpriteContainer::setUnderBehavior(int mode) { m_pSprite->setHitTestMode(mode); }
// The drawn part of the picture: a picture stored trimmed to its painted
// box covers only that box of its canvas on the screen.
Rect SpriteContainer::getContentsRect() { return m_pSprite->getContentBounds(); }

bool SpriteContainer::isPositionValid(const Rect& area) {
  Rect bounds = m_pSprite->getContentBounds();
  // Equal only if the area cuts nothing off: bounds from 90 to 110 in an area ending at 100 shrink
  // to 90 to 100, so the position is invalid.
  return bounds.intersect(area) == bounds;
}

bool SpriteContainer::moveTo(const Point& global, const Rect& area) { return moveInside(global, area); }

void SpriteContainer::dragStart(PuzzlePieceDragger* dragger) { m_pSprite->setLayer(dragger->getDragLayer()); }

void SpriteContainer::dragEnd(PuzzlePieceDragger* dragger, ICallbackTarget* target) {
  QTRACE();
  if (!target) target = dragger;
  if (!isFlyBackEnabled()) return;
  SmartPtr<Image> original;
  if (m_pSprite->hasProperty("dragOriginal")) original = static_cast<Image*>(m_pSprite->getProperty("dragOriginal"));
  // The container itself keeps the values meaningful while the callbacks run.
  SmartPtr<ISpriteContainer> self(this);
  // The start callback passes the sprite, the end callback the container.
  target->onCallback(PuzzlePieceDragger::CB_FLYBACK_STARTED, reinterpret_cast<intptr_t>(m_pSprite.get()));
  if (m_pSprite->getOwnerMode()) {
    m_pSprite->setLayer(dragger->getDragLayer());
    SCQueue* queue = new SCQueue();
    // The order matters: the sprite keeps the drag layer during the flight, then gets its own
    // layer and picture back, and the end callback comes last so that the target finds it
    // restored.
    queue->add(new SCLinearPath(m_pSprite->getPosition(), dragger->getDragStartPosition(),
                                static_cast<float>(dragger->getFlybackSpeed()), SCLinearPath::BY_SPEED));
    queue->add(new SCSetZOrder(getStartLayer()));
    if (original) queue->add(new SCReplaceImage(original));
    queue->add(new SCCallback(target, PuzzlePieceDragger::CB_FLYBACK_ENDED, reinterpret_cast<intptr_t>(this)));
    m_pSprite->addController(queue);
  } else {
    // Without a mode there is no flight, so the end callback arrives before dragEnd returns;
    // SpriteGroup::dragEnd has to allow for that.
    if (original) m_pSprite->setImage(original);
    target->onCallback(PuzzlePieceDragger::CB_FLYBACK_ENDED, reinterpret_cast<intptr_t>(this));
  }
}

void SpriteContainer::getSprites(List<SmartPtr<Sprite>>& out) { out.add(m_pSprite); }

List<SmartPtr<Sprite>> SpriteContainer::getSprites() {
  List<SmartPtr<Sprite>> out;
  out.add(m_pSprite);
  return out;
}

// SpriteGroup

SpriteGroup::SpriteGroup(const char* name, const List<SmartPtr<ISpriteContainer>>& elements)
    : m_lElements(elements), m_sName(name ? name : "") {}

SpriteGroup::~SpriteGroup() = default;

Qel::Random& SpriteGroup::getShuffleRandom() {
  // Not deleted, so it stays usable during static destruction; readStartSpots draws from it too.
  static Qel::Random* random = new Qel::Random();
  return *random;
}

void SpriteGroup::addElement(SmartPtr<ISpriteContainer> element, bool onTop) {
  QTRACE();
  QASSERT(element);
  // Has to come before setParent, because removeElement clears the parent. Adding an element the
  // group already holds therefore moves it to the top or bottom.
  if (element->getParent()) element->getParent()->removeElement(element);
  if (onTop)
    m_lElements.add(element);
  else
    m_lElements.addHead(element);
  element->setParent(this);
  refresh();
}

void SpriteGroup::removeElement(SmartPtr<ISpriteContainer> element) {
  QTRACE();
  int index = m_lElements.indexOf(element);
  if (index >= 0) m_lElements.removeAt(index);
  if (element) element->setParent(nullptr);
  refresh();
}

void SpriteGroup::replaceElement(SmartPtr<ISpriteContainer> oldElement, SmartPtr<ISpriteContainer> newElement) {
  QTRACE();
  // The new element takes the old one's place in the drawing order; oldElement must be in the
  // group.
  m_lElements.set(m_lElements.indexOf(oldElement), newElement);
  newElement->setParent(this);
  refresh();
}

void SpriteGroup::removeAll() {
  QTRACE();
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setParent(nullptr);
  m_lElements.clear();
  refresh();
}

void SpriteGroup::shuffle() {
  QTRACE();
  int n = m_lElements.size();
  Qel::Random& random = getShuffleRandom();
  for (int i = 0; i < 2 * n; ++i) m_lElements.add(m_lElements.removeAt(random.getInt(0, n - 1)));
  refresh();
}

void SpriteGroup::onCallback(int id, intptr_t) {
  QTRACE();
  // The elements' start callbacks arrive here too and are ignored; the count check drops an end
  // callback that no fly-back is waiting for.
  if (id != PuzzlePieceDragger::CB_FLYBACK_ENDED || m_iPendingFlyBacks <= 0) return;
  if (--m_iPendingFlyBacks == 0) finishFlyBack();
}

void SpriteGroup::finishFlyBack() {
  QTRACE();
  SmartPtr<ISpriteContainer> self(this);
  updateLayers();
  ICallbackTarget* target = m_pFlyBackTarget;
  // Cleared before the call, so that a new fly-back begun inside the callback keeps the target it
  // sets.
  m_pFlyBackTarget = nullptr;
  if (!target) return;
  target->onCallback(PuzzlePieceDragger::CB_FLYBACK_ENDED, reinterpret_cast<intptr_t>(static_cast<ISpriteContainer*>(this)));
  // The elements flew to the one drag start position; setting the group's position puts each back
  // at its own offset. For a nested group the target is the outer group, which does this for both.
  if (PuzzlePieceDragger* dragger = dynamic_cast<PuzzlePieceDragger*>(target)) setPosition(dragger->getDragStartPosition());
}

// Starts at the topmost group, because one sprite more or fewer here shifts the layers of what is
// drawn after it.
void SpriteGroup::refresh() {
  if (getParent())
    getParent()->refresh();
  else
    updateLayers();
}

void SpriteGroup::updateLayers() {
  // Starting one below lets an empty group take no layer. With start 10, a sprite, a group of two
  // and a sprite get 10, 11 to 12, and 13; an empty group starting at 10 ends at 9, so its next
  // sibling begins at 10.
  int c = getStartLayer() - 1;
  for (int i = 0; i < m_lElements.size(); ++i) {
    m_lElements[i]->setStartLayer(c + 1);
    c = m_lElements[i]->getLastLayer();
  }
  setLastLayer(c);
}

SmartPtr<Sprite> SpriteGroup::findSprite(const Point& p, const List<SmartPtr<Sprite>>& exclude) {
  QTRACE();
  // Goes from the last element down, as later ones are on higher layers, so the topmost hit wins.
  for (int i = m_lElements.size() - 1; i >= 0; --i) {
    SmartPtr<Sprite> s = m_lElements[i]->findSprite(p, exclude);
    if (s) return s;
  }
  return SmartPtr<Sprite>();
}

void SpriteGroup::setVisible(bool visible) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setVisible(visible);
}
void SpriteGroup::setClipRect(const Rect& r) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setClipRect(r);
}
void SpriteGroup::clearClipRect() {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->clearClipRect();
}
void SpriteGroup::setUserData(const char* key, void* value) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setUserData(key, value);
}
void* SpriteGroup::getUserData(const char* key) {
  return m_lElements.isEmpty() ? nullptr : m_lElements[0]->getUserData(key);
}

void SpriteGroup::setPosition(const Point& local) {
  storePosition(local);
  // Not a no-op: each element adds the group's new position, stored just above, to its own local
  // one.
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setPosition(m_lElements[i]->getPosition());
}

void SpriteGroup::translate(const Point& offset) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->translate(offset);
}
void SpriteGroup::setRotation(float degrees) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setRotation(degrees);
}
float SpriteGroup::getRotation() { return m_lElements.isEmpty() ? 0.0f : m_lElements[0]->getRotation(); }
void SpriteGroup::rotate(float degrees) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->rotate(degrees);
}
void SpriteGroup::setAlpha(float alpha) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setAlpha(alpha);
}
void SpriteGroup::setScale(float scaleX, float scaleY) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setScale(scaleX, scaleY);
}
void SpriteGroup::setTint(Color tint) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setTint(tint);
}
bool SpriteGroup::isUnder(const Point& p) {
  for (int i = 0; i < m_lElements.size(); ++i)
    if (m_lElements[i]->isUnder(p)) return true;
  return false;
}
void SpriteGroup::setUnderBehavior(int mode) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->setUnderBehavior(mode);
}

Rect SpriteGroup::getContentsRect() {
  if (m_lElements.isEmpty()) return Rect(0, 0, 0, 0);
  // Begins with the first element, as an empty rectangle could pull the point (0, 0) into the
  // union.
  Rect r = m_lElements[0]->getContentsRect();
  for (int i = 1; i < m_lElements.size(); ++i) r = r.unite(m_lElements[i]->getContentsRect());
  return r;
}

bool SpriteGroup::isPositionValid(const Rect& area) {
  for (int i = 0; i < m_lElements.size(); ++i)
    if (!m_lElements[i]->isPositionValid(area)) return false;
  return true;
}

bool SpriteGroup::moveTo(const Point& global, const Rect& area) { return moveInside(global, area); }

void SpriteGroup::dragStart(PuzzlePieceDragger* dragger) {
  // The sprites share one layer during the drag; updateLayers in finishFlyBack spreads them again.
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->dragStart(dragger);
}

void SpriteGroup::dragEnd(PuzzlePieceDragger* dragger, ICallbackTarget* target) {
  QTRACE();
  if (!isFlyBackEnabled()) return;
  SmartPtr<ISpriteContainer> self(this);
  if (!target) {
    dragger->onCallback(PuzzlePieceDragger::CB_FLYBACK_STARTED, reinterpret_cast<intptr_t>(static_cast<ISpriteContainer*>(this)));
    target = dragger;
  }
  // Set before the loop, as a sprite without a mode calls back at once and would find nothing
  // pending.
  m_iPendingFlyBacks = m_lElements.size();
  m_pFlyBackTarget = target;
  // An empty group has nothing to wait for.
  if (m_iPendingFlyBacks == 0) {
    finishFlyBack();
    return;
  }
  // A copy, since a callback during the loop may change the group.
  List<SmartPtr<ISpriteContainer>> elements = m_lElements;
  for (int i = 0; i < elements.size(); ++i) {
    // An element with fly-back off would return without an end callback, and the count would not
    // reach zero.
    elements[i]->setFlyBackEnabled(true);
    elements[i]->dragEnd(dragger, this);
  }
}

void SpriteGroup::getSprites(List<SmartPtr<Sprite>>& out) {
  for (int i = 0; i < m_lElements.size(); ++i) m_lElements[i]->getSprites(out);
}

List<SmartPtr<Sprite>> SpriteGroup::getSprites() {
  List<SmartPtr<Sprite>> out;
  getSprites(out);
  return out;
}
