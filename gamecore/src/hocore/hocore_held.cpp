// The held item and its cursor sprite, wrong clicks and the penalty, hints.
#include <qel2/random.h>

#include <algorithm>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Keeps the held item, shows it as a ringed sprite in place of the system cursor, counts wrong
// clicks and shows hints. setCurrentItem swaps the held item, queues the Select and Deselect
// actions and has makeCursorSprite build the picture; updateCursor then brings the cursor into
// line. Click times gather in m_lClickTimes until a use of the held item clears them or
// addClickTime sees enough within the window. Hints animate a separate sprite, so the item's own
// sprite stays as it is.
constexpr int kMaxClickTimes = 5;
constexpr uint32_t kPenaltyWindowMs = 5000;
constexpr int kCursorLayer = 11212;
constexpr int kHintLayer = 10011;
// The width of the ring round a held thing's picture: a dark line of two
// pixels, then a light rim.
constexpr int kRingWidth = 4;

}  // namespace

void HiddenObjectCore::setCurrentItem(SmartPtr<HOItem> item) {
  QTRACE();
  GameApp* app = GameMode::getApp();
  if (m_pCursorSprite) {
    removeSprite(m_pCursorSprite);
    m_pCursorSprite = SmartPtr<Sprite>();
  }
  bool deselected = false;
  // Deselect goes into the queue ahead of the new item's Select. Setting the same item again
  // queues neither and just rebuilds the cursor sprite.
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
  // Started here only when nothing is running; otherwise the run in progress reaches the queued
  // actions. A first selection, with no Deselect, is left to the caller to run, as onItemClicked
  // does.
  if (deselected && !m_pProcessingItem && !m_bProcessingCommand && !m_bInProcessCommands) processCommands();
}

namespace {

// The picture ringed by a dark line and a light rim outside it, so a held
// thing shows over any ground: a grey nail on a grey wall, or over its own
// slot. The insertion point stays on the same pixel of the picture.
SmartPtr<Image> ringedPicture(GameApp* app, const SmartPtr<Image>& picture) {
  int dx = 0, dy = 0, dw = 0, dh = 0;
  picture->getDataOffsetXY(dx, dy);
  picture->getDataSize(dw, dh);
  if (dw <= 0 || dh <= 0) return picture;
  // The margin leaves room for the ring on each side: a 20 by 10 picture becomes 28 by 18.
  const int w = dw + 2 * kRingWidth, h = dh + 2 * kRingWidth;
  std::vector<uint8_t> solid(static_cast<size_t>(w) * h, 0);
  std::vector<Color> colours(static_cast<size_t>(w) * h, Color(0, 0, 0, 0));
  picture->lockForRead();
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const Color c = picture->getPixel(x, y);
      const size_t at = static_cast<size_t>(y + kRingWidth) * w + x + kRingWidth;
      colours[at] = c;
      solid[at] = c.a >= 128;
    }
  picture->unlock();
  SmartPtr<Image> ringed = app->createImage(w, h, true);
  const Color dark(24, 16, 10, 235), light(255, 246, 214, 215);
  ringed->lock();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The nearest solid pixel within the ring's reach, squared.
      int nearest = kRingWidth * kRingWidth + 1;
      // A start value of 17 means nothing solid in reach. A solid pixel one right and one down
      // gives 2, hence dark; three right and one down gives 10, hence light.
      for (int j = -kRingWidth; j <= kRingWidth && nearest > 0; ++j)
        for (int i = -kRingWidth; i <= kRingWidth; ++i) {
          const int sx = x + i, sy = y + j;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h || !solid[static_cast<size_t>(sy) * w + sx]) continue;
          nearest = std::min(nearest, i * i + j * j);
        }
      const Color own = colours[static_cast<size_t>(y) * w + x];
      Color c(0, 0, 0, 0);
      if (nearest <= kRingWidth * kRingWidth) c = nearest <= 4 ? dark : light;
      // Solid pixels cover the ring, but soft edge pixels give way to it and survive only where it
      // left nothing.
      if (own.a >= 128 || (own.a > 0 && c.a == 0)) c = own;
      ringed->setPixel(x, y, c);
    }
  ringed->unlock();
  const Point ins = picture->getInsPoint();
  // The data offset goes out and the margin comes in: an insertion x of 40 with an offset of 10
  // becomes 40 - 10 + 4 = 34.
  ringed->setInsPointXY(static_cast<int>(ins.x) - dx + kRingWidth, static_cast<int>(ins.y) - dy + kRingWidth);
  return ringed;
}

}  // namespace

SmartPtr<Sprite> HiddenObjectCore::makeCursorSprite(SmartPtr<HOItem> item, SmartPtr<Image> icon) {
  QTRACE();
  // Worked on as a copy, because the insertion point is changed and the icon belongs to the item.
  // The point must be set before ringedPicture, which carries it over.
  SmartPtr<Image> picture = icon->clone(true);
  // Only both offsets at -1 together ask for centring; a single -1 is used as a real coordinate.
  if (item->nSelectedOffsetX == -1 && item->nSelectedOffsetY == -1)
    picture->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  else
    picture->setInsPointXY(item->nSelectedOffsetX, item->nSelectedOffsetY);
  picture = ringedPicture(GameMode::getApp(), picture);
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
  // Clicking the held item with itself queues nothing, and false makes onItemClicked return
  // without running the queue.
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

// Returns true when five clicks fall within the window. Clicks at 0, 1000, 2000, 3000 and 4000
// span 4000, under 5000, so doPenalty runs; a span of exactly 5000 does not count. Older times
// drop off the head, so the window slides.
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
  // The hint pulses relative to the item's own scale: 0.5 grows to 0.9 and returns, then the hint
  // fades and removes itself.
  float s = item->pSprite->getScaleX();
  SCQueue* queue = new SCQueue();
  queue->add(new SCScale(s, 1.8f * s, 0.15f));
  queue->add(new SCScale(1.8f * s, s, 0.15f));
  queue->add(new SCLinearFade(1.0f, 0.0f, 1.0f, true));
  queue->add(new SCRemoveWhenDone());
  hint->addController(queue);
}
