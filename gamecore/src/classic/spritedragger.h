// The drag layer of the classic puzzles: Draggable wraps a sprite the player
// may move, LinkedDraggable moves a group of them as one, and SpriteDragger
// turns a puzzle's mouse events into drags (drag-drop, pick-drop or both),
// keeps the dragged sprite inside an area, flies dropped sprites home and
// reports every step to its callback target with the ids 2000 to 2004.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/listeners.h"
#include "core/point.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"
#include "platform/soundsample.h"

class SpriteDragger;

class Draggable : public ICallbackTarget, public virtual Qel::RefCountedObject {
 public:
  static constexpr int DEFAULT_FLY_BACK_SPEED = 500;

  Draggable();
  Draggable(Qel::SmartPtr<Sprite> sprite, int dragLayer, bool flyBack);
  ~Draggable() override;

  // 2000 (drag start) and 2002 (drop), with the dragger as the value.
  void onCallback(int id, intptr_t value) override;
  virtual bool hitTest(const Point& p);
  // Not absolute: the grab offset is kept between mouse and sprite.
  virtual void moveTo(int x, int y, bool absolute);
  virtual void moveBy(const Point& delta);
  virtual int getLayer();
  virtual void setLayer(int layer);
  virtual void setGrabPoint(const Point& p);
  virtual void setEnabled(bool enabled);
  virtual Point getPosition();
  virtual Point getGrabOffset();
  virtual void setGrabOffset(const Point& offset);
  virtual Qel::SmartPtr<Sprite> getSprite();
  virtual void setSprite(Qel::SmartPtr<Sprite> sprite);
  virtual Rect getScreenBounds();
  virtual bool getFlyBack();
  virtual void setFlyBack(bool flyBack);
  virtual void setFlyBackSpeed(int speed);
  virtual int getFlyBackSpeed();
  virtual void setHome(const Point& home);
  // False (and the sprite back where it was) when the move would take it
  // out of area.
  virtual bool moveWithin(int x, int y, Rect area);

  bool isEnabled() const { return m_bEnabled; }
  int getDragLayer() const { return m_nDragLayer; }
  Point getHome() const { return m_ptHome; }

 protected:
  void init();

  int m_nDragLayer = 0;
  int m_nLayer = 0;
  bool m_bFlyBack = false;
  int m_nFlyBackSpeed = DEFAULT_FLY_BACK_SPEED;
  Qel::SmartPtr<Sprite> m_pSprite;
  Point m_ptGrabOffset;
  bool m_bEnabled = true;
  Point m_ptHome;
};

// Members moved as one; its own sprite stays null.
class LinkedDraggable : public Draggable {
 public:
  // Every member takes the first member's layer.
  explicit LinkedDraggable(const Qel::List<Qel::SmartPtr<Draggable>>& members);
  ~LinkedDraggable() override;

  void onCallback(int id, intptr_t value) override;
  bool hitTest(const Point& p) override;
  void moveTo(int x, int y, bool absolute) override;
  void moveBy(const Point& delta) override;
  int getLayer() override;
  void setLayer(int layer) override;
  void setGrabPoint(const Point& p) override;
  Point getPosition() override;
  Rect getScreenBounds() override;
  // Pushes the group back inside area; always true.
  bool moveWithin(int x, int y, Rect area) override;
  virtual void addMember(Qel::SmartPtr<Draggable> member);
  virtual void removeMember(Qel::SmartPtr<Draggable> member);
  virtual bool hasMember(Qel::SmartPtr<Draggable> member);
  virtual Qel::SmartPtr<Draggable> getHitMember();
  virtual Qel::List<Qel::SmartPtr<Draggable>> getMembers();

 protected:
  Qel::List<Qel::SmartPtr<Draggable>> m_lMembers;
  Qel::SmartPtr<Draggable> m_pHitMember;
};

class SpriteDragger : public ICallbackTarget, public IInputHandler {
 public:
  // Callback ids.
  static constexpr int CB_SD_DRAG_START = 2000;
  static constexpr int CB_SD_DRAG_MOVE = 2001;
  static constexpr int CB_SD_DROP = 2002;
  static constexpr int CB_SD_FLY_BACK_START = 2003;
  static constexpr int CB_SD_FLY_BACK_END = 2004;
  // Style bits.
  static constexpr int STYLE_DRAG_DROP = 1;
  static constexpr int STYLE_PICK_DROP = 2;
  // States.
  static constexpr int STATE_IDLE = 0;
  static constexpr int STATE_DRAGGING = 1;
  static constexpr int STATE_PICKED = 2;
  static constexpr int STATE_FLYING_BACK = 3;
  // A press and release this close (squared pixels) and quick (ms) picks.
  static constexpr float PICK_DISTANCE_SQUARED = 25.0f;
  static constexpr unsigned int PICK_TIME_MS = 200;

  SpriteDragger();
  ~SpriteDragger() override;

  // 2003 and 2004 from a flying draggable.
  void onCallback(int id, intptr_t value) override;
  virtual void addDraggable(Qel::SmartPtr<Draggable> draggable);
  virtual void addDraggables(const Qel::List<Qel::SmartPtr<Draggable>>& draggables);
  virtual void removeDraggable(Qel::SmartPtr<Draggable> draggable);
  virtual void removeAllDraggables();
  virtual bool hasDraggable(Qel::SmartPtr<Draggable> draggable);
  virtual void setCallbackTarget(ICallbackTarget* target);
  virtual void setDragArea(const Rect& area);
  virtual Rect getDragArea();
  virtual void setDropOutsideArea(bool drop);
  virtual bool getDropOutsideArea();
  virtual void bringDraggedToFront();
  virtual void shuffleLayers();
  virtual void sendToBack(Qel::SmartPtr<Draggable> draggable);
  virtual bool isDragging();
  virtual bool isFlyingBack();
  virtual Qel::SmartPtr<Draggable> getDraggable();
  virtual Point getDragStartPosition();
  virtual Point getDragStartMouse();
  virtual void setDraggable(Qel::SmartPtr<Draggable> draggable, bool moveToMouse);
  virtual void setPickSample(Qel::SmartPtr<SoundSample> sample);
  virtual void setDropSample(Qel::SmartPtr<SoundSample> sample);
  virtual void setMoveSample(Qel::SmartPtr<SoundSample> sample);

  bool onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;

  void setStyle(int style) { m_nStyle = style; }
  int getStyle() const { return m_nStyle; }
  int getState() const { return m_nState; }
  const Qel::List<Qel::SmartPtr<Draggable>>& getDraggables() const { return m_lDraggables; }
  void beginDrag(Qel::SmartPtr<Draggable> draggable, const Point& mouse);
  void endDrag();
  // The enabled draggable drawn topmost at p, null when none.
  Qel::SmartPtr<Draggable> findDraggableAt(const Point& p);
  // The layers of the registered draggables, highest first.
  Qel::List<int> getSortedLayers();

 private:
  void sortDraggables();
  void assignLayers(const Qel::List<int>& layers);
  // The picture a hit draggable shows under the pointer (a set's hit member's).
  static Qel::SmartPtr<Sprite> drawnSpriteOf(const Qel::SmartPtr<Draggable>& d);
  // Whether a is drawn over b; without pictures the draggables' layers decide.
  static bool drawnAbove(const Qel::SmartPtr<Sprite>& a, const Qel::SmartPtr<Sprite>& b, int layerA, int layerB);

  Qel::List<Qel::SmartPtr<Draggable>> m_lDraggables;
  ICallbackTarget* m_pCallbackTarget = nullptr;
  Qel::SmartPtr<Draggable> m_pDraggable;
  Qel::SmartPtr<Draggable> m_pPressed;
  int m_nStyle = STYLE_DRAG_DROP | STYLE_PICK_DROP;
  int m_nState = STATE_IDLE;
  bool m_bDropOutsideArea = false;
  Point m_ptDragStartPosition;
  unsigned int m_nDragStartTime = 0;
  Rect m_rcDragArea;
  Point m_ptDragStartMouse;
  Qel::SmartPtr<SoundSample> m_pPickSample;
  Qel::SmartPtr<SoundSample> m_pDropSample;
  Qel::SmartPtr<SoundSample> m_pMoveSample;
};
