/*
 * Moves sprite containers with the mouse as a small state machine. A press finds the topmost
 * draggable container and startDrag() records where it stood; moves then shift it by a fixed grab
 * offset until endDrag() settles the drop. Drag events go to the listeners first and then to the
 * callback target. A listener may take the container away during the drop by calling
 * clearDraggable(), so m_pDragging is checked again after the listeners ran. Fly-back reports come
 * in through onCallback(), possibly while endDrag() is still running.
 */
#include "puzzles/puzzledragging.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;

namespace {
// Passes the bare address without a reference, so a receiver that wants to keep the container must
// take its own. A null container becomes 0.
intptr_t asValue(const SmartPtr<ISpriteContainer>& c) { return reinterpret_cast<intptr_t>(c.get()); }
}  // namespace

// Reads the screen size from GameApp, so the app instance must exist first. The sounds start as
// real objects because the drag code plays them without a null check.
PuzzlePieceDragger::PuzzlePieceDragger()
    : m_dragArea(0, 0, GameApp::getInstance()->getScreenWidth(), GameApp::getInstance()->getScreenHeight()),
      m_pSelectSound(new SoundSample("")),
      m_pReleaseSound(new SoundSample("")),
      m_pDragSound(new SoundSample("")),
      m_pGroup(new SpriteGroup("DraggerGroup", List<SmartPtr<ISpriteContainer>>())) {
  QTRACE();
  m_pGroup->setStartLayer(11);
}

PuzzlePieceDragger::~PuzzlePieceDragger() = default;

void PuzzlePieceDragger::notify(int id, intptr_t value) {
  if (m_pCallbackTarget) m_pCallbackTarget->onCallback(id, value);
}

// Sets the state before telling anyone, so that listeners asking isFlyingBack() get the new
// answer. Other ids are ignored.
void PuzzlePieceDragger::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == CB_FLYBACK_STARTED) {
    m_iState = STATE_FLYING_BACK;
    fireOnItemReturnStart(value);
    notify(CB_FLYBACK_STARTED, value);
  } else if (id == CB_FLYBACK_ENDED) {
    m_iState = STATE_IDLE;
    fireOnItemReturnEnd(value);
    notify(CB_FLYBACK_ENDED, value);
  }
}

void PuzzlePieceDragger::addDraggable(SmartPtr<ISpriteContainer> container) { m_pGroup->addElement(container, true); }

void PuzzlePieceDragger::removeDraggable(SmartPtr<ISpriteContainer> container) { m_pGroup->removeElement(container); }

void PuzzlePieceDragger::removeAllDraggables() { m_pGroup->removeAll(); }

bool PuzzlePieceDragger::hasDraggable(SmartPtr<ISpriteContainer> container) {
  return m_pGroup->getElements().containsValue(container);
}

void PuzzlePieceDragger::refreshDraggables() { m_pGroup->refresh(); }

void PuzzlePieceDragger::shuffleDraggables() { m_pGroup->shuffle(); }

// Swaps the container without touching the state or firing events. The grab offset also stays, so
// during a drag the next move places the new container with the offset of the old one.
void PuzzlePieceDragger::setDraggable(SmartPtr<ISpriteContainer> container, bool moveToMouse) {
  QTRACE();
  if (moveToMouse && container) container->setPosition(GameApp::getInstance()->getMousePoint());
  m_pDragging = container;
}

// Lets go of the container without a drop and gives the grabbed sprite its earlier image back. The
// state is left alone; in endDrag() it is already idle when listeners get here.
void PuzzlePieceDragger::clearDraggable() {
  QTRACE();
  if (!m_pDragging) return;
  if (m_pGrabbedSprite && m_pPreDragImage) m_pGrabbedSprite->setImage(m_pPreDragImage);
  m_pGrabbedSprite = SmartPtr<Sprite>();
  m_pPreDragImage = SmartPtr<Image>();
  // The local reference keeps the container usable after m_pDragging is emptied, so updateLayers()
  // runs when getDraggable() no longer names it.
  SmartPtr<ISpriteContainer> dragged = m_pDragging;
  m_pDragging = SmartPtr<ISpriteContainer>();
  dragged->updateLayers();
}

// Climbs the parents until one sits directly in the dragger's group. For a nested sprite container
// this gives the outermost element below the group, the unit that is dragged.
ISpriteContainer* PuzzlePieceDragger::getDraggableParent(ISpriteContainer* c) {
  while (c) {
    if (c->getParent() == m_pGroup.get()) return c;
    c = c->getParent();
  }
  return nullptr;
}

SmartPtr<ISpriteContainer> PuzzlePieceDragger::findDraggable(const Point& p) {
  QTRACE();
  List<SmartPtr<ISpriteContainer>> elements = m_pGroup->getElements();
  List<SmartPtr<Sprite>> none;
  // Later elements are tried first, as they lie on top. A hit without "canDrag" does not end the
  // search, so a draggable element below it can still be found.
  for (int i = elements.size() - 1; i >= 0; --i) {
    SmartPtr<Sprite> s = elements[i]->findSprite(p, none);
    if (s && s->hasProperty("canDrag")) return elements[i];
  }
  return SmartPtr<ISpriteContainer>();
}

bool PuzzlePieceDragger::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // Presses are ignored while a container is carried or flying back; a carried one is dropped by
  // the release of the second click, not by its press.
  if (button != 1 || m_iState != STATE_IDLE) return false;
  Point p(static_cast<float>(x), static_cast<float>(y));
  m_pPressed = findDraggable(p);
  SmartPtr<ISpriteContainer> c = findDraggable(p);
  if (!c) return false;
  m_pGrabbedSprite = c->findSprite(p, List<SmartPtr<Sprite>>());
  // Must be read before the alternative image is set below, or clearDraggable() would restore the
  // wrong one.
  m_pPreDragImage = m_pGrabbedSprite ? m_pGrabbedSprite->getImage() : SmartPtr<Image>();
  if (m_pGrabbedSprite && m_pGrabbedSprite->hasProperty("dragAlternative")) {
    m_pGrabbedSprite->setImage(SmartPtr<Image>(static_cast<Image*>(m_pGrabbedSprite->getProperty("dragAlternative"))));
    m_pGrabbedSprite->setProperty("dragOriginal", m_pPreDragImage.get());
  }
  // startDrag() asserts that a drag is on, so the state has to be set before the call.
  m_iState = STATE_DRAGGING;
  startDrag(c, p);
  return true;
}

void PuzzlePieceDragger::startDrag(SmartPtr<ISpriteContainer> container, const Point& mouse) {
  QTRACE();
  QASSERT(isDragging());
  m_pDragging = container;
  m_dragStartMouse = mouse;
  m_dragStartPosition = container->getGlobalPosition();
  // Keeps the grabbed spot under the mouse. With the mouse at (120, 90) and the container at (100,
  // 80) the offset is (20, 10), so a move to (150, 100) puts the container at (130, 90).
  m_grabOffset = mouse - m_dragStartPosition;
  m_iDragStartTime = GameApp::getInstance()->getTicks();
  fireOnDragStart();
  container->dragStart(this);
  notify(CB_DRAG_STARTED, asValue(container));
  m_pSelectSound->play();
}

bool PuzzlePieceDragger::onMouseMove(int x, int y) {
  QTRACE();
  if (!isDragging()) return false;
  // The release can be missed, for example outside the window. A carried container has no button
  // held down, so the test applies to STATE_DRAGGING alone.
  bool buttonLost = m_iState == STATE_DRAGGING && !GameApp::getInstance()->isMouseButtonDown(1);
  Point p(static_cast<float>(x), static_cast<float>(y));
  bool moved = true;
  if (m_pDragging) moved = m_pDragging->moveTo(p - m_grabOffset, m_dragArea);
  if ((!moved && m_bEndDragOnLeave) || buttonLost) {
    // Treated as a release at this point, so the click test there still applies and may turn the
    // drag into a carry.
    onMouseButtonUp(1, x, y);
    return false;
  }
  fireOnDragMove();
  notify(CB_DRAG_MOVED, asValue(m_pDragging));
  m_pDragSound->play();
  return true;
}

bool PuzzlePieceDragger::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (button != 1) return false;
  Point p(static_cast<float>(x), static_cast<float>(y));
  switch (m_iState) {
    case STATE_IDLE: {
      SmartPtr<ISpriteContainer> c = findDraggable(p);
      if (!c || c != m_pPressed) return false;
      m_iState = STATE_CARRIED;
      startDrag(c, p);
      return true;
    }
    case STATE_DRAGGING: {
      Point d = (m_pDragging ? m_pDragging->getPosition() : m_dragStartPosition) - m_dragStartPosition;
      unsigned int t = GameApp::getInstance()->getTicks() - m_iDragStartTime;
      // Both limits are inclusive. A shift of (3, 4) gives 9 + 16 = 25 and, at 200 ms, still
      // counts as a click; 201 ms makes it a drop.
      if (d.lengthSquared() <= CLICK_DISTANCE_SQUARED && t <= CLICK_TIME_MS) {
        // The same drag goes on, now without the button, so startDrag() is not called again and
        // listeners see a single start.
        m_iState = STATE_CARRIED;
        return true;
      }
      m_dragEndMouse = p;
      endDrag();
      return true;
    }
    case STATE_CARRIED:
      m_dragEndMouse = p;
      endDrag();
      return true;
    default:
      return false;
  }
}

void PuzzlePieceDragger::endDrag() {
  QTRACE();
  if (!m_pDragging) QTHROW(Qel::AssertFailException, "Assertion failed : notNULL(m_pDragging)");
  QASSERT(isDragging());
  // Listeners may drop the last outside reference to the dragger, and members are still used after
  // they return.
  SmartPtr<PuzzlePieceDragger> self(this);
  // Set before the callbacks, because a fly-back starting inside them changes the state to
  // STATE_FLYING_BACK and a later reset would wipe that out.
  m_iState = STATE_IDLE;
  // Taking the container out and adding it again gives it a new place in its parent's order.
  if (m_bMoveToTopOnEnd && m_pDragging->getParent()) {
    SmartPtr<ISpriteContainer> c = m_pDragging;
    SpriteGroup* parent = c->getParent();
    parent->removeElement(c);
    parent->addElement(c, true);
  }
  fireOnDragEnd();
  notify(CB_DRAG_ENDED, asValue(m_pDragging));
  // Skipped when a listener cleared the container, which is how a taken drop avoids the fly-back.
  if (m_pDragging) m_pDragging->dragEnd(this, nullptr);
  // A drop that stays leaves the drag layer for its place in the group, so
  // that what is drawn on top is what a press takes.
  if (m_pDragging && !isFlyingBack()) m_pDragging->updateLayers();
  m_pDragging = SmartPtr<ISpriteContainer>();
  m_pReleaseSound->play();
  m_pGrabbedSprite = SmartPtr<Sprite>();
  m_pPreDragImage = SmartPtr<Image>();
}

// Like the other fire methods, loops over a copy of the list, so a listener may unregister during
// the call. One removed midway is still called in that round and must stay alive until it ends.
void PuzzlePieceDragger::fireOnDragStart() {
  List<DragListener*> listeners = getDragListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onDragStart(m_pDragging);
}

void PuzzlePieceDragger::fireOnDragMove() {
  List<DragListener*> listeners = getDragListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onDragMove(m_pDragging);
}

// Reads m_pDragging anew for each listener: once one of them clears it, those after it receive
// null.
void PuzzlePieceDragger::fireOnDragEnd() {
  List<DragListener*> listeners = getDragListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onDragEnd(m_pDragging);
}

void PuzzlePieceDragger::fireOnItemReturnStart(intptr_t value) {
  List<DragListener*> listeners = getDragListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onItemReturnStart(value);
}

void PuzzlePieceDragger::fireOnItemReturnEnd(intptr_t value) {
  List<DragListener*> listeners = getDragListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onItemReturnEnd(value);
}
