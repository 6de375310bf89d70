// Sprite: an image placed on the screen of one mode, with a layer,
// visibility, opacity, tint, scale, rotation, blending, an optional clip
// rectangle, sprite controllers that animate it, named user pointers, an
// optional tooltip and hit testing. IVisualObject is what sprites share with
// layout tables: size, position, layer, visibility and clipping.
#pragma once

#include <cstdint>

#include "anim/controllerarray.h"
#include "core/color.h"
#include "graphics/image.h"
#include "core/point.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "graphics/rect.h"

class GameMode;
class Sprite;
class SpriteController;
class Tooltip;

using SpriteList = Qel::List<Qel::SmartPtr<Sprite>>;

// Where a sprite sits in one layered list of its mode: the layer's entry in
// the outer list and the sprite's entry in that layer. Both null while the
// sprite is not in that list; kept by the mode.
struct SpriteMembership {
  Qel::ListNode<SpriteList*>* layerNode = nullptr;
  Qel::ListNode<Qel::SmartPtr<Sprite>>* spriteNode = nullptr;
};

// Per-sprite data of the renderer; the renderer derives from it. Deleted
// with the sprite.
class DrvSpriteData {
 public:
  virtual ~DrvSpriteData();
};

class IVisualObject : public Qel::RefCountedObject {
 public:
  ~IVisualObject() override;
  virtual Point getSize() = 0;
  virtual void getSizeInts(int& w, int& h) = 0;
  virtual void setSize(const Point& size) = 0;
  virtual void setSizeInts(int w, int h) = 0;
  virtual int getWidth();
  virtual int getHeight();
  virtual Point getPosition() = 0;
  virtual void getPositionFloats(float& x, float& y) = 0;
  virtual void getPositionInts(int& x, int& y) = 0;
  virtual void setPosition(const Point& p) = 0;
  virtual void setPositionFloats(float x, float y) = 0;
  virtual void setPositionInts(int x, int y) = 0;
  virtual void moveBy(const Point& d) = 0;
  virtual int getLayer() = 0;
  virtual void setLayer(int layer) = 0;
  virtual bool isVisible() = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setClipRect(const Rect& r) = 0;
  virtual void clearClipRect() = 0;
};

class Sprite : public IVisualObject {
 public:
  // Anchor flags of getAnchorPosition.
  static constexpr int ANCHOR_LEFT = 0x01;
  static constexpr int ANCHOR_RIGHT = 0x02;
  static constexpr int ANCHOR_HCENTER = 0x04;
  static constexpr int ANCHOR_TOP = 0x08;
  static constexpr int ANCHOR_BOTTOM = 0x10;
  static constexpr int ANCHOR_VCENTER = 0x20;
  static constexpr int ANCHOR_CONTENT = 0x40;

  // Hit test modes.
  static constexpr int HIT_PIXELS = 0;
  static constexpr int HIT_CONTENT = 1;
  static constexpr int HIT_BOUNDS = 2;

  // Draw mode bits.
  static constexpr int DRAW_COLOR = 0x1;
  static constexpr int DRAW_STENCIL_WRITE = 0x2;
  static constexpr int DRAW_STENCIL_CLEAR = 0x4;

  // A tooltip position that stands for "next to the mouse".
  static constexpr float NO_TOOLTIP_POSITION = -1000.0f;

  Sprite();
  Sprite(Qel::SmartPtr<Image> image, int x, int y, int layer);
  Sprite(Qel::SmartPtr<Image> image, const Point& position, int layer);
  Sprite(const char* imageName, int x, int y, int layer);
  Sprite(const char* imageName, const Point& position, int layer);
  Sprite(int x, int y, int layer);
  Sprite(const Point& position, int layer);
  ~Sprite() override;
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // IVisualObject.
  Point getSize() override;
  // The image's canvas size while visible with an image, else 0 x 0.
  void getSizeInts(int& w, int& h) override;
  void setSize(const Point& size) override;
  void setSizeInts(int w, int h) override;
  int getWidth() override;
  int getHeight() override;
  Point getPosition() override;
  void getPositionFloats(float& x, float& y) override;
  void getPositionInts(int& x, int& y) override;
  void setPosition(const Point& p) override;
  void setPositionFloats(float x, float y) override;
  void setPositionInts(int x, int y) override;
  void moveBy(const Point& d) override;
  int getLayer() override;
  // The owner re-sorts the sprite when the layer changes.
  void setLayer(int layer) override;
  bool isVisible() override;
  void setVisible(bool visible) override;
  void setClipRect(const Rect& r) override;
  void clearClipRect() override;

  virtual Point getAnchorPosition(int flags);
  // With moveInsPoint the image's insertion point moves under p, so the
  // picture stays where it is on screen.
  virtual void setAnchorPosition(const Point& p, bool moveInsPoint);
  virtual void setAnchorPositionInts(int x, int y, bool moveInsPoint);
  virtual void setAnchorPositionFloats(float x, float y, bool moveInsPoint);
  virtual void setAlpha(float alpha);
  virtual bool hitTest(const Point& p);
  virtual void setHitTestMode(int mode);
  virtual int getHitTestMode();
  virtual int getX();
  virtual int getY();
  // The canvas and the stored pixels of the displayed image on screen.
  virtual Rect getBounds();
  virtual Rect getContentBounds();
  // Where the sprite stands: the displayed image's stored pixels on screen,
  // shown or hidden. Things put at a picture (arrows, bursts, hints,
  // flights) go here, not to its canvas, which may be the whole screen.
  Rect getDrawnBounds();
  // The sprite owns its controllers; it must be held by a mode.
  virtual void addController(SpriteController* controller);
  virtual void removeController(SpriteController* controller);
  virtual void updateControllers(float dt);
  virtual void finishControllers();
  virtual int getControllerCount();
  // The list's own count, without a call: a mode asks it of every animated
  // sprite in every frame.
  bool hasControllers() const { return !m_controllers.isEmpty(); }
  virtual SpriteController* getController(int index);
  virtual void clearControllers();
  virtual bool areControllersPaused();
  virtual void pauseControllers();
  virtual void resumeControllers();
  // Control events; empty here, overridden by the user-interface controls.
  virtual void onMouseEnter();
  virtual void onMouseLeave();
  virtual void onMouseMove(int x, int y);
  virtual bool onMouseButtonDown(int button);
  virtual bool onMouseButtonUp(int button);
  virtual void onFocusGained();
  virtual void onFocusLost();
  virtual bool onKeyDown(int key, int modifiers);
  virtual bool onKeyUp(int key, int modifiers);
  virtual bool onChar(int character);
  // Called with the new position before it is stored.
  virtual void onPositionChanged(int x, int y);
  virtual void refresh();
  virtual void onAddedToMode();
  // Takes the tooltip out of the owner and forgets the owner.
  virtual void detach();
  virtual void updateTooltip();

  GameMode* getOwnerMode() const { return m_pOwner; }
  void setOwner(GameMode* owner);
  // The owner let the sprite go without taking its tooltip: forgets both,
  // telling the owner nothing.
  void forgetOwner();
  Qel::SmartPtr<Image> getImage() const { return m_pImage; }
  // The clipped copy while clipping, else the image.
  Qel::SmartPtr<Image> getDisplayImage() const;
  void setImage(Qel::SmartPtr<Image> image);
  void setImageByName(const char* name);
  float getRotation() const { return m_fRotation; }
  void setRotation(float degrees) { m_fRotation = degrees; }
  void rotateBy(float degrees) { m_fRotation += degrees; }
  float getAlpha() const { return m_fAlpha; }
  float getScaleX() const { return m_fScaleX; }
  float getScaleY() const { return m_fScaleY; }
  Point getScale() const { return Point(m_fScaleX, m_fScaleY); }
  void getScaleXY(float& x, float& y) const;
  bool isScaled() const { return m_fScaleX != 1.0f || m_fScaleY != 1.0f; }
  void setScale(float s);
  void setScaleXY(float x, float y);
  void setScale(const Point& s);
  Color getTint() const { return m_tint; }
  void setTint(Color tint) { m_tint = tint; }
  int getBlendingMode() const { return m_iBlendingMode; }
  void setBlendingMode(int mode) { m_iBlendingMode = mode; }
  int getDrawMode() const { return m_iDrawMode; }
  void setDrawMode(int mode) { m_iDrawMode = mode; }
  bool hasStencilTest() const { return m_bStencilTest; }
  void setStencilTest(bool on) { m_bStencilTest = on; }
  Qel::List<Point>& getPointList() { return m_lPoints; }
  int getPointListStamp() const { return m_iPointListStamp; }
  void setPointListStamp(int stamp) { m_iPointListStamp = stamp; }
  // A copy, or (0, 0, 0, 0) when not clipping.
  Rect getClipRect() const;
  bool hasClipRect() const { return m_pClipRect != nullptr; }
  void setProperty(const char* key, void* value);
  bool hasProperty(const char* key) const;
  // A missing key raises FatalErrorException "Hash key not found : <key>".
  void* getProperty(const char* key);
  // Position (-1000, -1000): the tooltip follows the mouse. Needs the owner.
  void setTooltip(const char* text, Point position);
  Tooltip* getTooltip() const { return m_pTooltip; }
  Point localToScreen(const Point& p);
  Point screenToLocal(const Point& p);
  bool hitTestBounds(const Point& p);
  bool hitTestBoundsXY(int x, int y);
  bool hitTestContent(const Point& p);
  bool hitTestPixels(const Point& p, int alphaThreshold);
  // Whether the hit shapes of both images overlap; both need an image.
  bool collidesWith(Qel::SmartPtr<Sprite> other, int alphaThreshold, int cellSize);
  // The first controller at or after startIndex that is a T, else null.
  template <class T>
  T* findController(int startIndex);
  // Image shared; no controllers, properties, tooltip or owner.
  Qel::SmartPtr<Sprite> clone();

  // Membership records of the owner's three layered lists.
  SpriteMembership& getLayerMembership() { return m_layerMembership; }
  SpriteMembership& getControlMembership() { return m_controlMembership; }
  SpriteMembership& getAnimatedMembership() { return m_animatedMembership; }
  DrvSpriteData* getDriverData() const { return m_pDriverData; }
  // Takes ownership of the renderer's data.
  void setDriverData(DrvSpriteData* data);

 private:
  // Moves a sprite of exactly this class on its controllers' walk.
  friend class SCLinearPath;

  void init();
  void applyClip();
  // setPosition on an object of exactly this class, whose own hooks then
  // run without virtual calls (its onPositionChanged does nothing).
  void setPositionOfBaseClass(const Point& p) {
    m_fX = p.x;
    m_fY = p.y;
    refreshOfBaseClass();
  }
  // What refresh does in this class.
  void refreshOfBaseClass() {
    if (m_pClipRect) applyClip();
    if (m_pTooltip) Sprite::updateTooltip();
  }
  // Takes the first entry equal to c off the list; deletes it when asked
  // (later, once no controller of the sprite runs).
  void takeController(SpriteController* c, bool destroy);
  // Takes entry i off the list, keeping each walk in progress at its place;
  // answers whether that controller is running in one of them.
  bool takeControllerAt(int i);
  // Deletes c now, or when it runs, once the outermost walk is over.
  void retireController(SpriteController* c, bool running);
  // Runs update (or finish) over the list from the controller at index
  // from, whose update goes on from its child at index fromChild (a set
  // that ran the ones before already); a controller taken off the list
  // while it runs is deleted afterwards.
  template <bool kFinishing>
  void walkControllers(float dt, int from, int fromChild);
  // The walk of a sprite of exactly this class up to the first controller
  // that needs the guarded one; answers its index (the count when none),
  // and in fromChild where that controller's update goes on.
  int walkControllersOnBaseSprite(float dt, int& fromChild);
  // Whether the object is of exactly this class, told at the first call.
  bool isOfBaseClass();
  // What the walks took off, once the outermost is over.
  void deleteRetiredControllers();
  struct ControllerWalk;
  Rect transformRect(const Rect& r);

  // What a frame's controller update reads and writes comes first, within
  // the object's first two cache lines: a mode walks thousands of sprites.
  ControllerArray m_controllers;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fAlpha = 1.0f;
  bool m_bControllersPaused = false;
  bool m_bVisible = true;
  // 0 until told, 1 of exactly this class, 2 of a derived one.
  uint8_t m_iOwnClass = 0;
  // Controller walks in progress, and what they took off to delete later.
  int m_iControllerWalks = 0;
  Qel::List<SpriteController*>* m_pRetiredControllers = nullptr;
  Rect* m_pClipRect = nullptr;
  Tooltip* m_pTooltip = nullptr;
  GameMode* m_pOwner = nullptr;
  SpriteMembership m_layerMembership;
  SpriteMembership m_controlMembership;
  SpriteMembership m_animatedMembership;
  Qel::Hash<Qel::String, void*> m_properties;
  Qel::SmartPtr<Image> m_pImage;
  int m_iLayer = 0;
  float m_fRotation = 0.0f;
  Color m_tint{255, 255, 255, 255};
  float m_fScaleX = 1.0f;
  float m_fScaleY = 1.0f;
  int m_iDrawMode = DRAW_COLOR;
  int m_iBlendingMode = 0;
  bool m_bStencilTest = false;
  Qel::List<Point> m_lPoints;
  int m_iPointListStamp = -1;
  Qel::SmartPtr<Image> m_pDisplayImage;
  int m_iHitTestMode = HIT_PIXELS;
  DrvSpriteData* m_pDriverData = nullptr;
};

template <class T>
T* Sprite::findController(int startIndex) {
  for (int i = startIndex; i < m_controllers.size(); ++i) {
    T* c = dynamic_cast<T*>(m_controllers[i]);
    if (c) return c;
  }
  return nullptr;
}
