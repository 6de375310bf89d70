// Items added to and taken from the scene with their fades, and the
// inventory with its counts.
#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// The sprite a fade or hint works on; an item without one is a script error.
SmartPtr<Sprite> effectSprite(const SmartPtr<HOItem>& item, const char* what) {
  if (!item->pSprite)
    QTHROWF(Qel::FatalErrorException, "%s: item '%s' has no sprite", what, item->sName.getChars());
  return item->pSprite;
}

}  // namespace

// Places an item or shows a hidden one again, then readies its state and optional fade. A null or
// empty effect means no fade. An item already in the scene is accepted only while hidden;
// otherwise the call throws.
void HiddenObjectCore::addItem(SmartPtr<HOItem> item, const char* effect) {
  QTRACE();
  bool inScene = m_hSceneItems.hasKey(item->sName);
  if (inScene && item->nState != HO_STATE_HIDDEN)
    QTHROWF(Qel::FatalErrorException, "Item '%s' already in scene, state: %u", item->sName.getChars(),
            static_cast<unsigned>(item->nState));
  // Placing queues "Add" itself, except for a hidden object shown again.
  bool queued = true;
  if (inScene) {
    setItemShown(item, true);
    queued = false;
  } else {
    // A hidden object out of the scene is placed, not merely shown.
    if (item->nClass == HO_HIDDENOBJECT && item->nState == HO_STATE_HIDDEN) item->nState = HO_STATE_NOTTOFIND;
    addItemToScene(item);
  }
  // A found item stays found and a suspended one keeps its puzzle.
  if (item->nClass == HO_HIDDENOBJECT && item->nState != HO_STATE_FOUND && item->nState != HO_STATE_SUSPENDED)
    item->nState = HO_STATE_PLAY;
  // onItemCommandsDone turns the pending result into the state once the Add actions are through,
  // so a suspended item must ask for suspension again. This value also keeps processItem from
  // resuming the puzzle during those actions.
  item->nPendingResult = item->nState == HO_STATE_SUSPENDED ? HO_RESULT_SUSPEND : HO_RESULT_NONE;
  if (!queued) queueItemAction(item, "Add", SmartPtr<HOItem>());
  if (effect && *effect) fadeInItem(item, effect);
}

// Removes at once without an effect. With one, the item stays in the scene lists while it fades,
// and removal is left to the callback that fadeOutItem queues.
void HiddenObjectCore::removeItem(SmartPtr<HOItem> item, const char* effect) {
  QTRACE();
  if (!m_hSceneItems.hasKey(item->sName))
    QTHROWF(Qel::FatalErrorException, "Item '%s' not in scene", item->sName.getChars());
  if (effect && *effect) {
    // Comes before the tag is set: it throws on an unknown effect, and the item then stays
    // clickable.
    fadeOutItem(item, effect);
    if (!item->hTags.hasKey("notclickable")) item->hTags.set("notclickable", "true");
    return;
  }
  // Must leave the scene table before the group check, or the item would count itself as a
  // remaining member and its group would stay active.
  m_hSceneItems.remove(item->sName);
  if (!m_lSceneItems.containsValue(item))
    QTHROWF(Qel::FatalErrorException, "Item '%s' not in scene", item->sName.getChars());
  m_lSceneItems.remove(item);
  if (item->pGroup) {
    bool left = false;
    for (int i = 0; i < item->pGroup->lItems.size() && !left; ++i)
      left = m_hSceneItems.hasKey(item->pGroup->lItems[i]->sName);
    if (!left) m_lActiveGroups.remove(item->pGroup);
  }
  if (item->pSprite) removeSprite(item->pSprite);
  item->nPendingResult = HO_RESULT_NONE;
  queueItemAction(item, "Remove", SmartPtr<HOItem>());
}

void HiddenObjectCore::fadeInItem(SmartPtr<HOItem> item, String effect) {
  QTRACE();
  if (effect.lower() != "fadein") QTHROW(Qel::FatalErrorException, "Unknown effect");
  SmartPtr<Sprite> sprite = effectSprite(item, "fadein");
  // Set at once so the sprite is not drawn fully opaque before the fade first runs.
  sprite->setAlpha(0.25f);
  sprite->addController(new SCLinearFade(0.25f, 1.0f, 0.5f, true));
}

void HiddenObjectCore::fadeOutItem(SmartPtr<HOItem> item, String effect) {
  QTRACE();
  if (effect.lower() != "fadeout") QTHROW(Qel::FatalErrorException, "Unknown effect");
  SmartPtr<Sprite> sprite = effectSprite(item, "fadeout");
  SCQueue* queue = new SCQueue();
  queue->add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
  // The callback carries a raw pointer that holds no reference, so the item must outlive the fade.
  queue->add(new SCCallback(this, CB_REMOVE_ITEM, reinterpret_cast<intptr_t>(item.get())));
  sprite->addController(queue);
}

bool HiddenObjectCore::alreadyInInventory(const char* name) {
  if (!m_hInventory.hasKey(String(name))) return false;
  logPrintf("Inventory: %s is in the inventory already\n", name);
  return true;
}

void HiddenObjectCore::cmdAddToInventory(const char* name) {
  QTRACE();
  SmartPtr<HOItem> item = m_hItems.get(String(name));
  // Listed twice, the bag would be a saved state no load accepts.
  if (alreadyInInventory(item->sName.getChars())) return;
  addItemToScene(item);
}

void HiddenObjectCore::cmdDecrementInventory(const char* name) {
  QTRACE();
  SmartPtr<HOItem> counted = m_hItems.get(String(name));
  const String& key = counted->sName;
  // From 3 the count drops to 2; from 1 it reaches 0 and the item leaves the bag together with its
  // count. A held item without a count stays at this 0 and is removed as well.
  int count = 0;
  if (m_hInventoryCounts.hasKey(key)) {
    count = m_hInventoryCounts.get(key) - 1;
  } else {
    // One of an item held without a count: none left.
    logPrintf("Inventory: %s decremented without a count\n", key.getChars());
    if (!m_hInventory.hasKey(key)) return;
  }
  if (count > 0)
    m_hInventoryCounts.set(key, count);
  else
    cmdRemoveFromInventory(key.getChars());
}

void HiddenObjectCore::cmdIncrementInventory(const char* name) {
  QTRACE();
  SmartPtr<HOItem> item = m_hItems.get(String(name));
  if (m_hInventoryCounts.hasKey(item->sName)) {
    m_hInventoryCounts.set(item->sName, m_hInventoryCounts.get(item->sName) + 1);
    return;
  }
  // Counted and plainly added items must not mix: a held item without a count has no number to
  // raise.
  if (m_hInventory.hasKey(item->sName))
    QTHROWF(Qel::FatalErrorException,
            "Inventory Item: %s, being incremented after normally added. Just use incrementInventoryItem.",
            item->sName.getChars());
  m_hInventoryCounts.set(item->sName, 1);
  cmdAddToInventory(item->sName.getChars());
}

void HiddenObjectCore::cmdRemoveFromInventory(const char* name) {
  QTRACE();
  String key(name);
  // Let go of first, so the cursor does not go on showing an item that is no longer in the bag.
  if (m_pCurrentItem && m_pCurrentItem->sName == key) setCurrentItem(SmartPtr<HOItem>());
  if (m_hInventory.hasKey(key)) {
    m_lInventory.remove(m_hInventory.get(key));
    m_hInventory.remove(key);
  }
  if (m_hInventoryCounts.hasKey(key)) m_hInventoryCounts.remove(key);
}
