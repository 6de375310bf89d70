/*
 * Keeps sprites grouped by layer and offers the lookups and app shortcuts that go with them. A
 * LayeredSpriteList is a list of per-layer lists in ascending layer order, and each sprite's
 * membership record points back at its nodes, so testing and removing need no search.
 * ISpriteHolder builds its bulk operations on adding and removing single sprites and picks the
 * topmost sprite at a point. MethodShortcuts forwards to the GameApp instance.
 */
#include "core/spriteholder.h"

#include "core/gameapp.h"
#include "graphics/image.h"
#include "platform/iaudiodriver.h"
#include "qel2/trace.h"
#include "ui/theme.h"

// ---------------------------------------------------------------------------
// LayeredSpriteList

LayeredSpriteList::LayeredSpriteList(Membership membership) : m_membership(membership) {}

// Sprites may outlive the list, so clear() must reset their records before the nodes go.
LayeredSpriteList::~LayeredSpriteList() {
  QTRACE();
  clear();
}

// The record chosen by m_membership answers this, so two lists that use the same record can't
// share a sprite.
bool LayeredSpriteList::contains(Sprite* sprite) const {
  if (!sprite) return false;
  return (sprite->*m_membership)().spriteNode != nullptr;
}

void LayeredSpriteList::insert(const Qel::SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (!sprite || contains(sprite.get())) return;
  const int layer = sprite->getLayer();
  Qel::ListNode<SpriteList*>* prev = nullptr;
  Qel::ListNode<SpriteList*>* node = m_lLayers.isEmpty() ? nullptr : m_lLayers.getNode(0);
  // A layer's number is read from its head sprite, so no empty layer list may stay here, and a
  // sprite's layer must not change while it is inserted. With layers 0 and 5, inserting layer 3
  // stops at 5 with prev at 0, and the new list goes between them.
  while (node && node->value->getHead()->getLayer() < layer) {
    prev = node;
    node = node->next;
  }
  if (!node || node->value->getHead()->getLayer() != layer) node = m_lLayers.insertAfter(prev, new SpriteList());
  SpriteMembership& record = (sprite.get()->*m_membership)();
  record.layerNode = node;
  // The newest sprite comes first within its layer.
  record.spriteNode = node->value->addHead(sprite);
}

void LayeredSpriteList::remove(Sprite* sprite) {
  QTRACE();
  if (!contains(sprite)) return;
  Qel::SmartPtr<Sprite> hold(sprite);  // the layer list may hold the last reference
  SpriteMembership& record = (sprite->*m_membership)();
  Qel::ListNode<SpriteList*>* layerNode = record.layerNode;
  Qel::ListNode<Qel::SmartPtr<Sprite>>* spriteNode = record.spriteNode;
  // The record is emptied before the nodes are freed, so it never points at a dead node.
  record.layerNode = nullptr;
  record.spriteNode = nullptr;
  SpriteList* layer = layerNode->value;
  layer->removeNode(spriteNode);
  if (layer->isEmpty()) {
    m_lLayers.removeNode(layerNode);
    delete layer;
  }
}

void LayeredSpriteList::clear() {
  QTRACE();
  // Take the lists out first: releasing a sprite may run code that looks at
  // this list again.
  Qel::List<SpriteList*> layers = m_lLayers;
  // This drops only the pointers; the layer lists live on in the local copy until the last loop.
  m_lLayers.clear();
  for (int i = 0; i < layers.size(); ++i) {
    SpriteList* layer = layers.get(i);
    for (Qel::ListNode<Qel::SmartPtr<Sprite>>* n = layer->isEmpty() ? nullptr : layer->getNode(0); n; n = n->next) {
      SpriteMembership& record = (n->value.get()->*m_membership)();
      record.layerNode = nullptr;
      record.spriteNode = nullptr;
    }
  }
  // Deleting starts only after every record is reset, so code run by a sprite's release finds none
  // of these sprites still listed.
  for (int i = 0; i < layers.size(); ++i) delete layers.get(i);
}

Qel::List<Qel::SmartPtr<Sprite>> LayeredSpriteList::flatten() const {
  QTRACE();
  Qel::List<Qel::SmartPtr<Sprite>> result;
  for (const Qel::ListNode<SpriteList*>* l = m_lLayers.isEmpty() ? nullptr : m_lLayers.getNode(0); l; l = l->next)
    result.addAll(*l->value);
  return result;
}

// Lower layers come first: A then B inserted in layer 0 and C in layer 1 give B, A, C. Existing
// entries of out are kept.
void LayeredSpriteList::appendTo(std::vector<Qel::SmartPtr<Sprite>>& out) const {
  QTRACE();
  for (const Qel::ListNode<SpriteList*>* l = m_lLayers.isEmpty() ? nullptr : m_lLayers.getNode(0); l; l = l->next)
    for (const Qel::ListNode<Qel::SmartPtr<Sprite>>* n = l->value->isEmpty() ? nullptr : l->value->getNode(0); n;
         n = n->next)
      out.push_back(n->value);
}

// ---------------------------------------------------------------------------
// ISpriteHolder

ISpriteHolder::~ISpriteHolder() {}

void ISpriteHolder::addSprites(const Qel::List<Qel::SmartPtr<Sprite>>& sprites) {
  QTRACE();
  for (int i = 0; i < sprites.size(); ++i) addSprite(sprites.get(i));
}

void ISpriteHolder::removeSprites(const Qel::List<Qel::SmartPtr<Sprite>>& sprites) {
  QTRACE();
  for (int i = 0; i < sprites.size(); ++i) removeSprite(sprites.get(i));
}

void ISpriteHolder::removeAllSprites() {
  QTRACE();
  removeSprites(getSprites());
}

Qel::SmartPtr<Sprite> ISpriteHolder::findSpriteAt(const Point& p, const Qel::List<Qel::SmartPtr<Sprite>>& sprites,
                                                  bool pixelTest, int alphaThreshold) {
  QTRACE();
  Qel::SmartPtr<Sprite> best;
  for (int i = 0; i < sprites.size(); ++i) {
    Qel::SmartPtr<Sprite> s = sprites.get(i);
    if (!s || !s->getContentBounds().contains(p)) continue;
    // The pixel test runs only for sprites whose bounds contain the point.
    if (pixelTest && !s->hitTestPixels(p, alphaThreshold)) continue;
    // The comparison is strict, so the earlier sprite wins a tie: hits on layers 2, 5, 5 return
    // the first 5. Without a hit the result is null.
    if (!best || s->getLayer() > best->getLayer()) best = s;
  }
  return best;
}

// ---------------------------------------------------------------------------
// MethodShortcuts

MethodShortcuts::~MethodShortcuts() {}

GameApp* MethodShortcuts::getApp() { return GameApp::getInstance(); }

Qel::SmartPtr<Image> MethodShortcuts::createImage(int width, int height, bool alpha) {
  QTRACE();
  return GameApp::getInstance()->createImage(width, height, alpha);
}

Qel::SmartPtr<Image> MethodShortcuts::getImage(const char* name) {
  QTRACE();
  return GameApp::getInstance()->getImage(name);
}

const char* MethodShortcuts::getString(const char* key) {
  QTRACE();
  return GameApp::getInstance()->getString(key);
}

Qel::SmartPtr<Sample> MethodShortcuts::getSample(const char* name) {
  QTRACE();
  return GameApp::getInstance()->getSample(name);
}

Qel::SmartPtr<Image> MethodShortcuts::getCursor(const char* name) {
  QTRACE();
  return GameApp::getInstance()->getTheme()->getCursor(name);
}
