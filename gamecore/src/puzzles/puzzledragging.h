// PuzzlePieceDragger: lets the mouse move the draggable sprite containers of
// a puzzle inside a drag area. A quick click picks a container up; a drop
// goes to the listeners first and flies back unless one of them took it.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/listeners.h"
#include "core/point.h"
#include "graphics/image.h"
#include "graphics/rect.h"
#include "platform/soundsample.h"
#include "puzzles/spritecontainer.h"

// Receiver of drag events. The methods have empty bodies, so a listener overrides just those it
// needs.
class DragListener {
 public:
  virtual ~DragListener() = default;
  virtual void onDragStart(Qel::SmartPtr<ISpriteContainer>) {}
  virtual void onDragMove(Qel::SmartPtr<ISpriteContainer>) {}
  // The place to take a drop, by calling clearDraggable() on the dragger. The container is null if
  // an earlier listener has already done so.
  virtual void onDragEnd(Qel::SmartPtr<ISpriteContainer>) {}
  // Gets the value from the fly-back callback unchanged, as an integer and not as a counted
  // pointer.
  virtual void onItemReturnStart(intptr_t) {}
  virtual void onItemReturnEnd(intptr_t) {}
};

// Stores bare pointers, so a listener must be removed before it is destroyed.
class DragListenerHolder {
 public:
  virtual ~DragListenerHolder() = default;
  virtual void addDragListener(DragListener* listener) { m_lListeners.add(listener); }
  virtual void removeDragListener(DragListener* listener) { m_lListeners.remove(listener); }
  virtual Qel::List<DragListener*> getDragListeners() { return m_lListeners; }

 private:
  Qel::List<DragListener*> m_lListeners;
};

// A press leads from idle to dragging; a quick release turns that into carrying, and a slower or
// longer one drops. Dropping returns to idle unless a fly-back starts, and then the end callback
// does.
class PuzzlePieceDragger : public ICallbackTarget,
                           public IInputHandler,
                           public DragListenerHolder,
                           public virtual Qel::RefCountedObject {
 public:
  static constexpr int STATE_IDLE = 0;
  static constexpr int STATE_DRAGGING = 1;
  // The container follows the mouse with no button held, until the next release of button 1.
  static constexpr int STATE_CARRIED = 2;
  // Presses and releases have no effect in this state; it ends when CB_FLYBACK_ENDED arrives.
  static constexpr int STATE_FLYING_BACK = 3;

  // Callback ids sent to the callback target.
  static constexpr int CB_DRAG_STARTED = 2000;
  static constexpr int CB_DRAG_MOVED = 2001;
  static constexpr int CB_DRAG_ENDED = 2002;
  // This id and the next are also received by onCallback(), which passes them on to the callback
  // target after the listeners.
  static constexpr int CB_FLYBACK_STARTED = 2003;
  static constexpr int CB_FLYBACK_ENDED = 2004;

  // A release within this distance and time of the press carries.
  static constexpr float CLICK_DISTANCE_SQUARED = 25.0f;
  // Compared inclusively, as is the distance. The distance is kept squared to avoid a root: 25
  // stands for a length of 5.
  static constexpr unsigned int CLICK_TIME_MS = 200;

  PuzzlePieceDragger();
  ~PuzzlePieceDragger() override;

  void onCallback(int id, intptr_t value) override;
  virtual void addDraggable(Qel::SmartPtr<ISpriteContainer> container);
  virtual void removeDraggable(Qel::SmartPtr<ISpriteContainer> container);
  virtual void removeAllDraggables();
  virtual bool hasDraggable(Qel::SmartPtr<ISpriteContainer> container);
  // Null switches the callbacks off. The target is not owned, so it must be unset before it is
  // destroyed.
  virtual void setCallbackTarget(ICallbackTarget* target) { m_pCallbackTarget = target; }
  virtual void setDragArea(const Rect& area) { m_dragArea = area; }
  virtual Rect getDragArea() { return m_dragArea; }
  // When on, a move that the container reports as failed within the drag area is handled as a
  // button release.
  virtual void setEndDragOnLeave(bool on) { m_bEndDragOnLeave = on; }
  virtual bool getEndDragOnLeave() { return m_bEndDragOnLeave; }
  virtual void setMoveToTopOnEnd(bool on) { m_bMoveToTopOnEnd = on; }
  virtual bool getMoveToTopOnEnd() { return m_bMoveToTopOnEnd; }
  virtual void refreshDraggables();
  virtual void shuffleDraggables();
  // True for both ways of moving, button held or carried; startDrag() and endDrag() assert it.
  virtual bool isDragging() { return m_iState == STATE_DRAGGING || m_iState == STATE_CARRIED; }
  virtual bool isFlyingBack() { return m_iState == STATE_FLYING_BACK; }
  virtual Qel::SmartPtr<ISpriteContainer> getDraggable() { return m_pDragging; }
  virtual Point getDragStartPosition() { return m_dragStartPosition; }
  // Where a drop that nobody takes flies back to (the place the drag began
  // unless a listener moves it).
  virtual void setDragStartPosition(const Point& global) { m_dragStartPosition = global; }
  virtual Point getDragEnd() { return m_dragEndMouse; }
  virtual Point getDragStartMouse() { return m_dragStartMouse; }
  // Replaces the container of the current drag; null is accepted and leaves nothing to move.
  virtual void setDraggable(Qel::SmartPtr<ISpriteContainer> container, bool moveToMouse);
  virtual void clearDraggable();
  virtual void setDragLayer(int layer) { m_iDragLayer = layer; }
  virtual int getDragLayer() { return m_iDragLayer; }
  virtual void setFlybackSpeed(int speed) { m_iFlybackSpeed = speed; }
  virtual int getFlybackSpeed() { return m_iFlybackSpeed; }
  virtual void setSelectSound(Qel::SmartPtr<SoundSample> sound) { m_pSelectSound = sound; }
  virtual void setReleaseSound(Qel::SmartPtr<SoundSample> sound) { m_pReleaseSound = sound; }
  virtual void setDragSound(Qel::SmartPtr<SoundSample> sound) { m_pDragSound = sound; }

  // IInputHandler: the left button and moves while dragging.
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  bool onMouseMove(int x, int y) override;

  int getState() const { return m_iState; }
  Qel::SmartPtr<SpriteGroup> getSpriteGroup() { return m_pGroup; }
  // The element of the dragger's group that holds c, or null.
  ISpriteContainer* getDraggableParent(ISpriteContainer* c);
  Qel::SmartPtr<ISpriteContainer> findDraggable(const Point& p);
  // Needs a container that is not null and a state already set to dragging or carried.
  void startDrag(Qel::SmartPtr<ISpriteContainer> container, const Point& mouse);
  // Needs a current container and throws without one. Afterwards the dragger holds none, whoever
  // took the drop.
  void endDrag();

 private:
  void fireOnDragStart();
  void fireOnDragMove();
  void fireOnDragEnd();
  void fireOnItemReturnStart(intptr_t value);
  void fireOnItemReturnEnd(intptr_t value);
  void notify(int id, intptr_t value);

  ICallbackTarget* m_pCallbackTarget = nullptr;  // not owned
  int m_iState = STATE_IDLE;
  bool m_bEndDragOnLeave = false;
  bool m_bMoveToTopOnEnd = false;
  // In global coordinates, so code that puts a container back has to convert it to the parent's.
  Point m_dragStartPosition;
  unsigned int m_iDragStartTime = 0;
  Rect m_dragArea;
  Point m_dragStartMouse;
  Point m_dragEndMouse;
  // Mouse position minus the container's global position at the start of the drag.
  Point m_grabOffset;
  Qel::SmartPtr<SoundSample> m_pSelectSound;
  Qel::SmartPtr<SoundSample> m_pReleaseSound;
  Qel::SmartPtr<SoundSample> m_pDragSound;
  Qel::SmartPtr<SpriteGroup> m_pGroup;
  // Null outside a drag, and also during one after clearDraggable().
  Qel::SmartPtr<ISpriteContainer> m_pDragging;
  Qel::SmartPtr<Sprite> m_pGrabbedSprite;
  // Image the grabbed sprite had at the press; the reference keeps it alive while the alternative
  // image is shown.
  Qel::SmartPtr<Image> m_pPreDragImage;
  // Set by presses that arrive in the idle state, to null if nothing draggable was hit.
  Qel::SmartPtr<ISpriteContainer> m_pPressed;
  int m_iDragLayer = 0;
  int m_iFlybackSpeed = 500;
};
