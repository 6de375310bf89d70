// The held item and its cursor sprite, wrong clicks and the penalty, hints.
#include <qel2/random.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr int kMaxClickTimes = 5;
constexpr uint32_t kPenaltyWindowMs = 5000;
constexpr int kCursorLayer = 11212;
constexpr int kHintLayer = 10011;

}  // namespace

void HiddenObjectCore::setCurrentItem(SmartPtr<HOItem> item) {
  QTRACE();
  GameApp* app = GameMode::getApp();
  if (m_pCursorSprite) {
    removeSprite(m_pCursorSprite);
    m_pCursorSprite = SmartPtr<Sprite>();
  }
  bool deselected = false;
  if (m_pCurrentItem && m_pCurrentItem != item) {
    queueItemAction(m_pCurrentItem, "Deselect", SmartPtr<HOItem>());
    deselected = true;
  }
  if (item) {
    SmartPtr<Image> icon = item->pIcon ? item->pIcon : (item->pSprite ? item->pSprite->getImage() : SmartPtr<Image>());
    if (!icon) QTHROWF(Qel::FatalErrorException, "setCurrentItem: item '%s' has no picture", item->sName.getChars());
    bool changed = m_pCurrentItem != item;
    m_pCurrentItem = item;
    if (changed) queueItemAction(item, "Select", SmartPtr<HOItem>());
    m_pCursorSprite = makeCursorSprite(item, icon);
    app->showCursor(false);
  } else {
    app->showCursor(true);
    m_pCurrentItem = SmartPtr<HOItem>();
  }
  updateCursor();
  if (deselected && !m_pProcessingItem && !m_bProcessingCommand && !m_bInProcessCommands) processCommands();
}

SmartPtr<Sprite> HiddenObjectCore::makeCursorSprite(SmartPtr<HOItem> item, SmartPtr<Image> icon) {
  QTRACE();
  SmartPtr<Image> picture = icon->clone(true);
  if (item->nSelectedOffsetX == -1 && item->nSelectedOffsetY == -1)
    picture->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  else
    picture->setInsPointXY(item->nSelectedOffsetX, item->nSelectedOffsetY);
  SmartPtr<Sprite> sprite(new Sprite(picture, GameMode::getApp()->getMousePoint(), kCursorLayer));
  addSprite(sprite);
  return sprite;
}

SmartPtr<HOItem> HiddenObjectCore::getCurrentItem() { return m_pCurrentItem; }

void HiddenObjectCore::updateCursor() {
  QTRACE();
  GameMode::getApp()->showCursor(!m_pCurrentItem);
  if (m_pCurrentItem && m_pCursorSprite) m_pCursorSprite->setVisible(true);
  updateScopeEffect();
}

bool HiddenObjectCore::useWith(SmartPtr<HOItem> item) {
  QTRACE();
  if (item == m_pCurrentItem) {
    item->nPendingResult = item->nState;
    return false;
  }
  if (item->nState != HO_STATE_SUSPENDED && item->nState != HO_STATE_NOTTOFIND) {
    clearClickTimes();
    queueItemAction(item, "UsedWith", m_pCurrentItem);
    item->nPendingResult = item->nState;
  }
  return true;
}

bool HiddenObjectCore::onMissWithHeldItem() {
  QTRACE();
  addClickTime();
  return true;
}

bool HiddenObjectCore::addClickTime() {
  QTRACE();
  m_lClickTimes.add(static_cast<int>(GameMode::getApp()->getTicks()));
  while (m_lClickTimes.size() > kMaxClickTimes) m_lClickTimes.removeHead();
  if (m_lClickTimes.size() != kMaxClickTimes) return false;
  // Unsigned difference: correct across the wrap of the tick counter.
  uint32_t span = static_cast<uint32_t>(m_lClickTimes.getTail()) - static_cast<uint32_t>(m_lClickTimes.getHead());
  if (span >= kPenaltyWindowMs) return false;
  doPenalty();
  return true;
}

void HiddenObjectCore::clearClickTimes() { m_lClickTimes.clear(); }

void HiddenObjectCore::doPenalty() {
  QTRACE();
  clearClickTimes();
}

List<SmartPtr<HOItem>> HiddenObjectCore::getHintableItems() {
  List<SmartPtr<HOItem>> candidates;
  for (int i = 0; i < m_lSceneItems.size(); ++i)
    if (isItemHintable(m_lSceneItems[i])) candidates.add(m_lSceneItems[i]);
  return candidates;
}

bool HiddenObjectCore::showRandomHint() {
  QTRACE();
  List<SmartPtr<HOItem>> candidates = getHintableItems();
  if (candidates.isEmpty()) return false;
  showHint(Qel::randomElement(candidates));
  return true;
}

void HiddenObjectCore::showHint(SmartPtr<HOItem> item) {
  QTRACE();
  if (!item->pSprite || !item->pSprite->getImage())
    QTHROWF(Qel::FatalErrorException, "showHint: item '%s' has no sprite", item->sName.getChars());
  SmartPtr<Sprite> hint(new Sprite(item->pSprite->getImage()->clone(true), basePoint(), kHintLayer));
  hint->setAnchorPosition(item->pSprite->getDrawnBounds().getCenter(), true);
  addSprite(hint);
  float s = item->pSprite->getScaleX();
  SCQueue* queue = new SCQueue();
  queue->add(new SCScale(s, 1.8f * s, 0.15f));
  queue->add(new SCScale(1.8f * s, s, 0.15f));
  queue->add(new SCLinearFade(1.0f, 0.0f, 1.0f, true));
  queue->add(new SCRemoveWhenDone());
  hint->addController(queue);
}
