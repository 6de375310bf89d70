/*
 * Holds a list of draggables and the index of the first one shown, and places the items of that
 * window in equal slots. scroll() and refresh() bring the index into range and then call layout(),
 * which shows, enables and moves the items. Adding, shuffling and setting the offset change only
 * the data, so a refresh() or layout() must follow before they show; removeItem() refreshes by
 * itself.
 */
#include "classic/inventory.h"

#include <algorithm>

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

using Qel::SmartPtr;

Inventory::Inventory(int visibleCount, Rect area) : m_nVisibleCount(visibleCount), m_rcArea(area) {
  QTRACE();
  // The slot width divides by the count.
  if (visibleCount < 1) QTHROWF(Qel::FatalErrorException, "Inventory needs at least one slot (have %d)", visibleCount);
}

Inventory::~Inventory() {}

void Inventory::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == ID_PREVIOUS)
    scroll(-1);
  else if (id == ID_NEXT)
    scroll(1);
}

void Inventory::addItem(SmartPtr<Draggable> item) { m_lItems.add(item); }

void Inventory::removeItem(SmartPtr<Draggable> item) {
  QTRACE();
  // Once out of the list the item is no longer reached by layout() and keeps its visibility and
  // place.
  m_lItems.removeAt(m_lItems.indexOf(item));
  refresh();
}

void Inventory::setButtons(SmartPtr<Button> previous, SmartPtr<Button> next) {
  QTRACE();
  m_pPrevButton = previous;
  m_pNextButton = next;
  if (m_pPrevButton) m_pPrevButton->setCallbackId(ID_PREVIOUS);
  if (m_pNextButton) m_pNextButton->setCallbackId(ID_NEXT);
}

void Inventory::shuffle() { Qel::shuffleList(m_lItems); }

void Inventory::setOffset(const Point& offset) { m_ptOffset = offset; }

void Inventory::clamp() {
  // The lower bound comes last: two items in three slots give -1 here, which the next line raises
  // to 0.
  m_nFirstVisible = std::min(m_nFirstVisible, m_lItems.size() - m_nVisibleCount);
  m_nFirstVisible = std::max(m_nFirstVisible, 0);
}

void Inventory::scroll(int delta) {
  QTRACE();
  m_nFirstVisible += delta;
  clamp();
  layout();
}

void Inventory::refresh() {
  QTRACE();
  clamp();
  layout();
}

void Inventory::layout() {
  QTRACE();
  const int count = m_lItems.size();
  for (int i = 0; i < count; ++i) {
    const bool shown = m_nFirstVisible <= i && i < m_nFirstVisible + m_nVisibleCount;
    SmartPtr<Draggable> item = m_lItems[i];
    if (SmartPtr<Sprite> sprite = item->getSprite()) sprite->setVisible(shown);
    item->setEnabled(shown);
  }
  // An area from 100 to 400 with three slots gives a width of 100 and centres at 150, 250 and 350.
  const int w = (m_rcArea.right - m_rcArea.left) / m_nVisibleCount;
  const int firstX = w / 2 + m_rcArea.left;
  const int slotY = (m_rcArea.top + m_rcArea.bottom) / 2;
  const int end = std::min(m_nFirstVisible + m_nVisibleCount, count);
  for (int i = m_nFirstVisible, k = 0; i < end; ++i, ++k) {
    const int x = static_cast<int>(static_cast<float>(firstX + k * w) + m_ptOffset.x);
    const int y = static_cast<int>(static_cast<float>(slotY) + m_ptOffset.y);
    m_lItems[i]->moveTo(x, y, false);
  }
}
