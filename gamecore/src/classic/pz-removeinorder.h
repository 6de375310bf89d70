// RemoveInOrder: a pile of overlapping objects taken away one click at a
// time; an object can be taken only once every object named as its
// predecessor is gone. A blocked click flashes the object's wrong image.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

// One object of the pile.
struct OrderItem {
  Qel::String sImageName;
  Qel::String sRemovedImage;
  Qel::String sWrongImage;
  Qel::SmartPtr<Sprite> pSprite;
  // Indexes into the puzzle's items, in script order.
  Qel::List<int> lPredecessors;
  bool bRemoved = false;
};

class RemoveInOrderContext : public PuzzleModeContext {
 public:
  // The object of the latest OrderItem line.
  OrderItem* pItem = nullptr;
};

class PuzzleRemoveInOrder : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "RemoveInOrder";
  // Layers of the objects sit this far above the script's.
  static constexpr int ITEM_LAYER_BASE = 11;

  explicit PuzzleRemoveInOrder(const Qel::List<Qel::String>& args);
  ~PuzzleRemoveInOrder() override;

  // The registry's factory.
  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  // Takes or refuses the object under the pointer; always handled.
  bool onMouseButtonUp(int button, int x, int y) override;

  // The object under the point, null when none: the highest layer wins,
  // then the earlier object.
  OrderItem* findItemAt(const Point& p);
  const Qel::List<OrderItem*>& getItems() const { return m_lItems; }
  Qel::SmartPtr<SoundSample> getSfxCorrect() const { return m_pSfxCorrect; }
  Qel::SmartPtr<SoundSample> getSfxWrong() const { return m_pSfxWrong; }

 private:
  // The wrong-click flash over the object and its cross-fade.
  void flashWrong(OrderItem* item);
  void takeItem(OrderItem* item);

  Qel::List<OrderItem*> m_lItems;
  Qel::String m_sScriptName;
  Qel::SmartPtr<SoundSample> m_pSfxCorrect;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
};
