// Building the scene: placing items, the pool draw and the hit test.
#include <cmath>

#include "anim/effectcontrollers.h"
#include "core/gameapp.h"
#include "graphics/hitmask.h"
#include "hocore/hiddenobjectcore.h"
#include "hocore/scopeeffect.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// Turns the loaded items into a live scene and answers which item lies under a point. buildScene
// picks the items, with or without a random draw, and passes them to addItemToScene, which lists
// each one, adds its sprite if there is one and queues its "Add" action. hitTest later searches
// the same inventory and scene lists through topmostAt and pixelsAt. The item state ties these
// together: setItemShown writes it, the hit test filters scene items by it and countItemsToFind
// counts by it.
void HiddenObjectCore::addItemToScene(SmartPtr<HOItem> item) {
  QTRACE();
  if (item->nClass == HO_INVENTORY) {
    m_lInventory.add(item);
    m_hInventory.set(item->sName, item);
  } else {
    if (item->nClass == HO_HIDDENOBJECT) {
      // countItemsToFind walks this list when it gets no group, so a group listed twice would be
      // counted twice.
      if (item->pGroup && !m_lActiveGroups.containsValue(item->pGroup)) m_lActiveGroups.add(item->pGroup);
      // buildScene lists some fixed items and then hides them. Adding such an item again only
      // shows it: the early return keeps it from being listed twice or queueing a second "Add".
      if (item->nState == HO_STATE_HIDDEN) {
        setItemShown(item, true);
        return;
      }
    }
    m_lSceneItems.add(item);
    m_hSceneItems.set(item->sName, item);
    SmartPtr<Sprite> sprite;
    if (item->pAnimSprite) {
      sprite = item->pAnimSprite;
      addSprite(sprite);
      item->pAnimSprite->addController(new SCPlayAnimation(false, false));
      String sequence = item->sSavedSequence.length() > 0 ? item->sSavedSequence : String("default");
      item->pAnimSprite->play(sequence.getChars(), 0.0f, -1, 0.0f, 0.0f);
      item->pAnimSprite->setFrameIndex(item->nSavedFrame, -1.0f);
    } else if (item->pSprite) {
      sprite = item->pSprite;
      addSprite(sprite);
    }
    if (sprite) {
      sprite->setLayer(item->nLayer + ITEM_LAYER_BASE);
      resetItemPosition(item);
      // The offset comes after resetItemPosition, which sets the position outright and would
      // discard it.
      sprite->setPosition(sprite->getPosition() + item->ptOffset);
    }
  }
  if (item->nState == HO_STATE_SUSPENDED) item->nPendingResult = HO_RESULT_SUSPEND;
  queueItemAction(item, "Add", SmartPtr<HOItem>());
}

void HiddenObjectCore::setItemShown(SmartPtr<HOItem> item, bool shown) {
  QTRACE();
  // Shown does not mean wanted: the item becomes NOTTOFIND, which countItemsToFind leaves out.
  item->nState = shown ? HO_STATE_NOTTOFIND : HO_STATE_HIDDEN;
  if (item->pSprite) item->pSprite->setVisible(shown);
  if (item->pAnimSprite) item->pAnimSprite->setVisible(shown);
}

// A negative pool size means no draw, and every item of a starting group goes in. Zero places the
// fixed groups but no other hidden objects; above zero, that many items or groups are drawn at
// random.
void HiddenObjectCore::buildScene() {
  QTRACE();
  auto starting = [](const SmartPtr<HOItem>& item) { return item->pGroup && item->pGroup->bStarting; };
  if (m_nPoolSize < 0) {
    for (int i = 0; i < m_lItems.size(); ++i) {
      SmartPtr<HOItem> item = m_lItems[i];
      if (starting(item)) {
        addItemToScene(item);
      } else if (item->pGroup && m_lFixedGroups.containsValue(item->pGroup)) {
        addItemToScene(item);
        // Hiding follows adding, because addItemToScene takes a hidden object already in the
        // hidden state as one to be shown again.
        setItemShown(item, false);
      }
    }
    return;
  }

  List<SmartPtr<HOItem>> candidates;
  for (int i = 0; i < m_lItems.size(); ++i) {
    SmartPtr<HOItem> item = m_lItems[i];
    if (!starting(item)) continue;
    if (item->nClass != HO_HIDDENOBJECT)
      addItemToScene(item);
    else if (!m_lFixedGroups.containsValue(item->pGroup) && m_nPoolSize > 0)
      candidates.add(item);
  }

  List<SmartPtr<HOItem>> drawn;
  if (m_nPoolSize > 0) {
    List<SmartPtr<HOItem>> left;
    // A group is drawn whole and may overshoot. With a pool of 5 and groups of 3, 3 and 2, drawing
    // both threes leaves remaining at -1 and the draw starts afresh, while 3 and 2 end at 0. After
    // 100 tries the last draw stands.
    for (int attempt = 0; attempt < 100; ++attempt) {
      left = candidates;
      drawn.clear();
      int remaining = m_nPoolSize;
      while (remaining > 0 && !left.isEmpty()) {
        // The group is reached through a random item, so its chance grows with the members it has
        // left.
        SmartPtr<HOGroup> group = left[m_random.getInt(0, left.size() - 1)]->pGroup;
        for (int j = 0; j < group->lItems.size(); ++j) {
          SmartPtr<HOItem> member = group->lItems[j];
          if (!left.containsValue(member)) continue;
          drawn.add(member);
          left.remove(member);
          if (!m_bGroupPool) --remaining;
        }
        if (m_bGroupPool) --remaining;
      }
      // Running out of candidates also ends the draw, with remaining still above zero and fewer
      // items than the pool asks for.
      if (remaining >= 0) break;
    }
    // Fixed items keep their order, spread among the drawn ones; with
    // nothing drawn after them they follow in order.
    int from = 0;
    for (int g = 0; g < m_lFixedGroups.size(); ++g) {
      const List<SmartPtr<HOItem>>& members = m_lFixedGroups[g]->lItems;
      for (int j = 0; j < members.size(); ++j) {
        int last = drawn.size() - 1;
        // With A B C drawn and X Y fixed, index 1 gives A X B C and from becomes 2; Y then goes to
        // 2 or 3, never before X.
        int index = last >= from ? m_random.getInt(from, last) : from;
        drawn.insert(index, members[j]);
        from = index + 1;
      }
    }
  } else {
    for (int g = 0; g < m_lFixedGroups.size(); ++g) drawn.addAll(m_lFixedGroups[g]->lItems);
  }

  for (int i = 0; i < drawn.size(); ++i) {
    SmartPtr<HOItem> item = drawn[i];
    addItemToScene(item);
    if (!item->pGroup->bStarting && m_lFixedGroups.containsValue(item->pGroup)) setItemShown(item, false);
  }
  // Candidates that were not drawn still enter the scene, but as NOTTOFIND, so they are seen and
  // not counted.
  for (int i = 0; i < candidates.size(); ++i) {
    SmartPtr<HOItem> item = candidates[i];
    if (drawn.containsValue(item)) continue;
    addItemToScene(item);
    item->nState = HO_STATE_NOTTOFIND;
  }
}

SmartPtr<HOItem> HiddenObjectCore::hitTest(Point p, const List<int>& states) {
  QTRACE();
  // A thing drawn under the click comes before one whose outline or margin
  // reaches there: a margin never takes a click from a neighbour's drawing.
  SmartPtr<HOItem> best = topmostAt(p, states, true);
  return best ? best : topmostAt(p, states, false);
}

SmartPtr<HOItem> HiddenObjectCore::topmostAt(Point p, const List<int>& states, bool drawnOnly) {
  SmartPtr<HOItem> best;
  int bestLayer = 0;
  // Inventory items win over scene items whatever the layers, and neither states nor drawnOnly is
  // applied to them.
  for (int i = 0; i < m_lInventory.size(); ++i) {
    const SmartPtr<HOItem>& item = m_lInventory[i];
    if (!isPointOnItem(item, p)) continue;
    int layer = item->pSprite->getLayer();
    // On equal layers the item earlier in the list is kept.
    if (!best || layer > bestLayer) {
      best = item;
      bestLayer = layer;
    }
  }
  if (best) return best;
  for (const auto* node = m_lSceneItems.getHeadNode(); node; node = node->next) {
    const SmartPtr<HOItem>& item = node->value;
    // The picture test first: the tag lookup is dearer and rarely needed.
    if (!states.containsValue(item->nState)) continue;
    if (!(drawnOnly ? pixelsAt(item, p, false) : isPointOnItem(item, p)) || !isClickable(item)) continue;
    int layer = item->pSprite->getLayer();
    if (!best || layer > bestLayer) {
      best = item;
      bestLayer = layer;
    }
  }
  return best;
}

bool HiddenObjectCore::isPointOnItem(SmartPtr<HOItem> item, Point p) { return pixelsAt(item, p, true); }

bool HiddenObjectCore::pixelsAt(SmartPtr<HOItem> item, Point p, bool outline) {
  if (!item->pSprite) return false;
  SmartPtr<Image> image = item->pHitImage ? item->pHitImage : item->pSprite->getImage();
  if (!image) return false;
  const int threshold = item->pHitImage ? 128 : 0;
  // The outline: a click counts within a few pixels of the drawing and
  // inside the holes it encloses, so rings and thin rims are hit where a
  // player clicks them.
  constexpr int kMargin = 4;
  SmartPtr<HitMask> mask = outline ? image->getHitMask(threshold, kMargin) : SmartPtr<HitMask>();
  auto at = [&](const Point& screen) {
    const Point local = item->pSprite->screenToLocal(screen);
    // Far off (or a sprite scaled to nothing): no picture is that large.
    constexpr float kFar = 1.0e8f;
    // Written as a negated test so that NaN is refused too; neither NaN nor a huge value may reach
    // the casts to int.
    if (!(std::fabs(local.x) < kFar && std::fabs(local.y) < kFar)) return false;
    // floor, because a bare cast would turn -0.5 into 0 and hit the first column from outside the
    // picture.
    const int x = static_cast<int>(std::floor(local.x));
    const int y = static_cast<int>(std::floor(local.y));
    return mask ? mask->contains(x, y) : !image->isTransparentAtXY(x, y, threshold);
  };
  if (at(p)) return true;
  // Seen enlarged through a scope effect, it is clicked where it is seen.
  for (int i = 0; i < m_lScopeEffects.size(); ++i) {
    Point spot;
    if (m_lScopeEffects[i]->sceneSpotOf(item->pSprite, p, spot) && at(spot)) return true;
  }
  return false;
}

// The item must have a sprite with an image; neither is checked here.
Point HiddenObjectCore::getItemCenter(SmartPtr<HOItem> item) {
  QTRACE();
  SmartPtr<Image> image = item->pSprite->getImage();
  // The data rectangle is measured from the insertion point.
  return item->pSprite->localToScreen(image->getDataRect().getCenter() + image->getInsPoint());
}

int HiddenObjectCore::countItemsToFind(SmartPtr<HOGroup> group) {
  QTRACE();
  int count = 0;
  auto countIn = [&count](const SmartPtr<HOGroup>& g) {
    for (int i = 0; i < g->lItems.size(); ++i) {
      int state = g->lItems[i]->nState;
      // Hidden and suspended items of the group are still counted.
      if (state != HO_STATE_FOUND && state != HO_STATE_NOTTOFIND) ++count;
    }
  };
  if (group)
    countIn(group);
  else
    for (int i = 0; i < m_lActiveGroups.size(); ++i) countIn(m_lActiveGroups[i]);
  return count;
}

void HiddenObjectCore::resetItemPosition(SmartPtr<HOItem> item) {
  QTRACE();
  const int centre = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;
  Point base = basePoint();
  if (item->pAnimSprite) {
    if (item->pAnimSprite->getAnimation()) {
      List<SmartPtr<Image>> images = item->pAnimSprite->getAnimation()->getImages();
      for (int i = 0; i < images.size(); ++i) images[i]->alignInsPoint(centre);
    }
  } else if (item->pSprite && item->pSprite->getImage()) {
    item->pSprite->getImage()->alignInsPoint(centre);
  }
  if (!item->pSprite) return;
  item->pSprite->setPosition(base);
  // The anchor comes from the bounds as drawn at the new position, so it is set after the move.
  if (item->nClass == HO_HIDDENOBJECT) item->pSprite->setAnchorPosition(item->pSprite->getDrawnBounds().getCenter(), true);
}
