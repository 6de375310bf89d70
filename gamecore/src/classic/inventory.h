// Inventory: a horizontal strip of draggables with a fixed number of visible
// slots, scrolled one slot at a time. Only the items in the visible window
// are shown and can be dragged.
#pragma once

#include <cstdint>

#include <qel2/list.h>

#include "classic/spritedragger.h"
#include "core/listeners.h"
#include "graphics/rect.h"
#include "ui/button.h"

class Inventory : public ICallbackTarget {
 public:
  static constexpr int ID_PREVIOUS = 0;
  static constexpr int ID_NEXT = 1;

  // A count below one slot raises FatalErrorException.
  Inventory(int visibleCount, Rect area);
  ~Inventory() override;

  // 0 scrolls back, 1 on.
  void onCallback(int id, intptr_t value) override;
  // No layout.
  virtual void addItem(Qel::SmartPtr<Draggable> item);
  // Closes the gap; an item not in the strip raises the list's index error.
  virtual void removeItem(Qel::SmartPtr<Draggable> item);
  // Gives the buttons the ids 0 and 1; their target stays as it was.
  virtual void setButtons(Qel::SmartPtr<Button> previous, Qel::SmartPtr<Button> next);
  virtual void shuffle();
  virtual void layout();
  virtual void setOffset(const Point& offset);
  virtual void scroll(int delta);
  virtual void refresh();

  int getFirstVisible() const { return m_nFirstVisible; }
  int getVisibleCount() const { return m_nVisibleCount; }
  const Qel::List<Qel::SmartPtr<Draggable>>& getItems() const { return m_lItems; }

 private:
  void clamp();

  Qel::List<Qel::SmartPtr<Draggable>> m_lItems;
  Qel::SmartPtr<Button> m_pPrevButton;
  Qel::SmartPtr<Button> m_pNextButton;
  int m_nFirstVisible = 0;
  int m_nVisibleCount;
  Rect m_rcArea;
  Point m_ptOffset;
};
