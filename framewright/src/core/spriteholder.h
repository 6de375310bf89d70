// The sprite lists of a mode (ISpriteHolder and the layered list behind it)
// and MethodShortcuts, the application services a mode calls as its own.
#pragma once

#include <vector>

#include "core/point.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "graphics/sprite.h"

class GameApp;
class Image;
class Sample;

// Sprites sorted into one list per layer number: the layer lists ascend,
// and a sprite inserted into a layer goes to its front. Each sprite records
// where it sits through the membership record that the accessor picks, so
// insertion and removal never search.
class LayeredSpriteList {
 public:
  using Membership = SpriteMembership& (Sprite::*)();

  explicit LayeredSpriteList(Membership membership);
  ~LayeredSpriteList();
  LayeredSpriteList(const LayeredSpriteList&) = delete;
  LayeredSpriteList& operator=(const LayeredSpriteList&) = delete;

  bool contains(Sprite* sprite) const;
  // A sprite that is already in the list stays where it is.
  void insert(const Qel::SmartPtr<Sprite>& sprite);
  // Nothing happens for a sprite that is not in the list.
  void remove(Sprite* sprite);
  // Clears every sprite's record and drops every layer list.
  void clear();
  // Layers ascending, each layer in list order.
  Qel::List<Qel::SmartPtr<Sprite>> flatten() const;
  // The same order appended to a vector: one allocation for a whole frame's
  // walk instead of one node per sprite.
  void appendTo(std::vector<Qel::SmartPtr<Sprite>>& out) const;
  Qel::List<SpriteList*>& getLayers() { return m_lLayers; }

 private:
  Membership m_membership;
  Qel::List<SpriteList*> m_lLayers;
};

class ISpriteHolder : public virtual Qel::RefCountedObject {
 public:
  ~ISpriteHolder() override;
  virtual bool hasSprite(Qel::SmartPtr<Sprite> sprite) = 0;
  virtual Qel::SmartPtr<Sprite> addSprite(Qel::SmartPtr<Sprite> sprite) = 0;
  virtual void removeSprite(Qel::SmartPtr<Sprite> sprite) = 0;
  virtual bool hasControl(Qel::SmartPtr<Sprite> sprite) = 0;
  virtual Qel::SmartPtr<Sprite> addControl(Qel::SmartPtr<Sprite> sprite) = 0;
  virtual void removeControl(Qel::SmartPtr<Sprite> sprite) = 0;
  virtual Qel::List<Qel::SmartPtr<Sprite>> getSprites() = 0;
  virtual void addSprites(const Qel::List<Qel::SmartPtr<Sprite>>& sprites);
  virtual void removeSprites(const Qel::List<Qel::SmartPtr<Sprite>>& sprites);
  virtual void removeAllSprites();
  // The sprite of the list on the highest layer whose content bounds hold p
  // (and, with pixelTest, whose pixel there is above the threshold); on equal
  // layers the first one found. Null when none.
  virtual Qel::SmartPtr<Sprite> findSpriteAt(const Point& p, const Qel::List<Qel::SmartPtr<Sprite>>& sprites,
                                             bool pixelTest, int alphaThreshold);
};

class MethodShortcuts {
 public:
  virtual ~MethodShortcuts();
  virtual GameApp* getApp();
  virtual Qel::SmartPtr<Image> createImage(int width, int height, bool alpha);
  virtual Qel::SmartPtr<Image> getImage(const char* name);
  virtual const char* getString(const char* key);
  virtual Qel::SmartPtr<Sample> getSample(const char* name);
  virtual Qel::SmartPtr<Image> getCursor(const char* name);
};
