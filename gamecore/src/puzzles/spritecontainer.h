// Sprite containers: a tree of sprites for the tree-script puzzles. A leaf
// wraps one sprite, a group holds child containers in drawing order. Every
// node has a position relative to its parent and a band of layers laid out
// from the root; the dragger moves nodes and flies them back.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/random.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/color.h"
#include "core/listeners.h"
#include "core/point.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"

// Builds a tree in which one interface drives a single sprite or a whole group of them.
// ISpriteContainer keeps the state both kinds share: position, layer band, fly-back flag and
// parent. SpriteContainer and SpriteGroup supply the operations, and a group's elements may be
// groups themselves. References are counted downward only, from group to element to sprite, while
// the way up is a bare pointer. A drag runs from dragStart() to dragEnd(), and a group also keeps
// a count of fly-backs still pending.
class PuzzlePieceDragger;
class SpriteGroup;

class ISpriteContainer : public Qel::RefCountedObject {
 public:
  ISpriteContainer() = default;
  ~ISpriteContainer() override;

  Point getPosition() const { return m_position; }
  Point localToGlobal(const Point& p) const;
  // The node's own position goes in, so localToGlobal() is given a point in the parent's space
  // here, not one measured from this node.
  Point getGlobalPosition() const { return localToGlobal(m_position); }
  Point globalToLocal(const Point& p) const;
  // Only records the choice: nothing moves until a drag ends. The flag starts off, so a node that
  // should fly back must be switched on first.
  void setFlyBackEnabled(bool on) { m_bFlyBack = on; }
  bool isFlyBackEnabled() const { return m_bFlyBack; }
  // Null until a parent is set. The pointer holds no reference, so a caller that keeps it must
  // make sure the group stays alive.
  SpriteGroup* getParent() const { return m_pParent; }

  // Neither subclass here overrides this or the two getters below, so the band is kept the same
  // way for leaf and group; what differs between them belongs in updateLayers().
  virtual void setStartLayer(int layer);
  virtual int getStartLayer();
  virtual int getLastLayer();
  virtual void refresh() = 0;
  virtual void updateLayers() = 0;
  virtual Qel::SmartPtr<Sprite> findSprite(const Point& p, const Qel::List<Qel::SmartPtr<Sprite>>& exclude) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setClipRect(const Rect& r) = 0;
  virtual void clearClipRect() = 0;
  // A void pointer carries neither type nor ownership: cast it back to the type that was stored,
  // and keep the object alive for as long as the key may be read.
  virtual void setUserData(const char* key, void* value) = 0;
  virtual void* getUserData(const char* key) = 0;
  // Takes a point relative to the parent, unlike moveTo(), which takes a global one. Mixing them
  // up goes unnoticed by the compiler, since both are plain Points.
  virtual void setPosition(const Point& local) = 0;
  virtual void translate(const Point& offset) = 0;
  virtual void setRotation(float degrees) = 0;
  virtual float getRotation() = 0;
  virtual void rotate(float degrees) = 0;
  virtual void setAlpha(float alpha) = 0;
  virtual void setScale(float scaleX, float scaleY) = 0;
  virtual void setTint(Color tint) = 0;
  virtual bool isUnder(const Point& p) = 0;
  virtual void setUnderBehavior(int mode) = 0;
  virtual Rect getContentsRect() = 0;
  virtual bool isPositionValid(const Rect& area) = 0;
  // Moves to the global point when every sprite stays inside the area.
  virtual bool moveTo(const Point& global, const Rect& area) = 0;
  virtual void dragStart(PuzzlePieceDragger* dragger) = 0;
  // Flies back to the drag start when fly-back is enabled; reports 2003 and
  // 2004 to the target (the dragger when null).
  virtual void dragEnd(PuzzlePieceDragger* dragger, ICallbackTarget* target) = 0;
  // Takes the list by reference, so one list can be handed down through nested groups. A subclass
  // must redeclare both overloads, because overriding one hides the other on the derived type.
  virtual void getSprites(Qel::List<Qel::SmartPtr<Sprite>>& out) = 0;
  virtual Qel::List<Qel::SmartPtr<Sprite>> getSprites() = 0;
  virtual void setParent(SpriteGroup* parent);

 protected:
  // Keeps position within an area or puts the kept one back.
  bool moveInside(const Point& global, const Rect& area);
  // Writes the field and nothing else. The field is private, so a setPosition() override records
  // the point through this and has to move its sprites itself.
  void storePosition(const Point& p) { m_position = p; }
  // Lets subclasses record the end of their band, as the field is private; the start goes through
  // the public setStartLayer().
  void setLastLayer(int layer) { m_iLastLayer = layer; }

 private:
  int m_iStartLayer = 0;
  int m_iLastLayer = 0;
  Point m_position;
  bool m_bFlyBack = false;
  // The group already counts its elements, so a counted pointer back would close a cycle that
  // reference counting could not free. It is valid only while the group lives.
  SpriteGroup* m_pParent = nullptr;  // not counted
};

class SpriteContainer : public ISpriteContainer {
 public:
  // Explicit, so a sprite pointer is not silently turned into a new container where one is
  // expected.
  explicit SpriteContainer(Qel::SmartPtr<Sprite> sprite);
  ~SpriteContainer() override;

  Qel::SmartPtr<Sprite> getSprite() const { return m_pSprite; }

  void refresh() override;
  void updateLayers() override;
  Qel::SmartPtr<Sprite> findSprite(const Point& p, const Qel::List<Qel::SmartPtr<Sprite>>& exclude) override;
  void setVisible(bool visible) override;
  void setClipRect(const Rect& r) override;
  void clearClipRect() override;
  void setUserData(const char* key, void* value) override;
  void* getUserData(const char* key) override;
  void setPosition(const Point& local) override;
  void translate(const Point& offset) override;
  void setRotation(float degrees) override;
  float getRotation() override;
  void rotate(float degrees) override;
  void setAlpha(float alpha) override;
  void setScale(float scaleX, float scaleY) override;
  void setTint(Color tint) override;
  bool isUnder(const Point& p) override;
  void setUnderBehavior(int mode) override;
  Rect getContentsRect() override;
  bool isPositionValid(const Rect& area) override;
  bool moveTo(const Point& global, const Rect& area) override;
  void dragStart(PuzzlePieceDragger* dragger) override;
  void dragEnd(PuzzlePieceDragger* dragger, ICallbackTarget* target) override;
  void getSprites(Qel::List<Qel::SmartPtr<Sprite>>& out) override;
  Qel::List<Qel::SmartPtr<Sprite>> getSprites() override;

 private:
  Qel::SmartPtr<Sprite> m_pSprite;
};

// As an ICallbackTarget, a group can itself be passed as the target of an element's dragEnd() and
// hear of the landing in onCallback().
class SpriteGroup : public ISpriteContainer, public ICallbackTarget {
 public:
  SpriteGroup(const char* name, const Qel::List<Qel::SmartPtr<ISpriteContainer>>& elements);
  ~SpriteGroup() override;

  void addElement(Qel::SmartPtr<ISpriteContainer> element, bool onTop);
  void removeElement(Qel::SmartPtr<ISpriteContainer> element);
  // An element not in the group raises the list's index error.
  void replaceElement(Qel::SmartPtr<ISpriteContainer> oldElement, Qel::SmartPtr<ISpriteContainer> newElement);
  void removeAll();
  Qel::List<Qel::SmartPtr<ISpriteContainer>> getElements() const { return m_lElements; }
  void shuffle();
  Qel::String getName() const { return m_sName; }
  bool isFlyingBack() const { return m_iPendingFlyBacks > 0; }

  // The generator shared by all shuffles; made and seeded from the clock on
  // first use.
  static Qel::Random& getShuffleRandom();

  void onCallback(int id, intptr_t value) override;

  void refresh() override;
  void updateLayers() override;
  Qel::SmartPtr<Sprite> findSprite(const Point& p, const Qel::List<Qel::SmartPtr<Sprite>>& exclude) override;
  void setVisible(bool visible) override;
  void setClipRect(const Rect& r) override;
  void clearClipRect() override;
  void setUserData(const char* key, void* value) override;
  void* getUserData(const char* key) override;
  void setPosition(const Point& local) override;
  void translate(const Point& offset) override;
  void setRotation(float degrees) override;
  float getRotation() override;
  void rotate(float degrees) override;
  void setAlpha(float alpha) override;
  void setScale(float scaleX, float scaleY) override;
  void setTint(Color tint) override;
  bool isUnder(const Point& p) override;
  void setUnderBehavior(int mode) override;
  Rect getContentsRect() override;
  bool isPositionValid(const Rect& area) override;
  bool moveTo(const Point& global, const Rect& area) override;
  void dragStart(PuzzlePieceDragger* dragger) override;
  void dragEnd(PuzzlePieceDragger* dragger, ICallbackTarget* target) override;
  void getSprites(Qel::List<Qel::SmartPtr<Sprite>>& out) override;
  Qel::List<Qel::SmartPtr<Sprite>> getSprites() override;

 private:
  void finishFlyBack();

  // These counted references keep the elements alive; one taken out lives on only if somebody else
  // holds it.
  Qel::List<Qel::SmartPtr<ISpriteContainer>> m_lElements;
  Qel::String m_sName;
  // A count and not a flag, so that several elements can be in flight at once and isFlyingBack()
  // stays true until the last is taken off.
  int m_iPendingFlyBacks = 0;
  // Must outlive the pending fly-backs, since the raw pointer keeps nothing alive.
  ICallbackTarget* m_pFlyBackTarget = nullptr;  // not owned
};
