// SwapSort: groups of containers at fixed places with one item in front of
// each, dealt scrambled. Two picks in one group swap the items; an item is
// right when the container at its place is one it belongs in. Solved when
// every sub-group of every group is complete.
#pragma once

#include <cstdint>

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

struct SwapSortGroup;
struct SwapSortSubGroup;

// The flag words a sub-group line may carry.
extern Qel::List<Qel::String> swapSortFlagWords;

struct SwapSortContainer : public Qel::RefCountedObject {
  Qel::String sName;
  Qel::SmartPtr<Sprite> pSprite;
  // Optional second look for a matched slot.
  Qel::SmartPtr<Sprite> pMatchedSprite;
};

struct SwapSortItem : public Qel::RefCountedObject {
  Qel::SmartPtr<Sprite> pMatchedSprite;
  Qel::SmartPtr<Sprite> pNormalSprite;
  Qel::SmartPtr<Sprite> pHighlight;
  Qel::List<Qel::String> lContainerNames;
  bool bMatched = false;
  Point ptLocation;
  // Owners; plain pointers so that the records do not hold each other.
  SwapSortGroup* pGroup = nullptr;
  SwapSortSubGroup* pSubGroup = nullptr;
};

struct SwapSortSubGroup : public Qel::RefCountedObject {
  SwapSortSubGroup() : hFlags(97) {}
  bool hasFlag(const char* flag) const { return hFlags.hasKey(Qel::String(flag)); }

  Qel::List<Qel::SmartPtr<SwapSortItem>> lItems;
  bool bComplete = false;
  Qel::List<Qel::SmartPtr<Sprite>> lForegrounds;
  Qel::Hash<Qel::String, Qel::String> hFlags;
};

struct SwapSortGroup : public Qel::RefCountedObject {
  Qel::List<Qel::SmartPtr<SwapSortContainer>> lContainers;
  Qel::List<Qel::SmartPtr<SwapSortItem>> lItems;
  Qel::List<Qel::SmartPtr<SwapSortSubGroup>> lSubGroups;
  Qel::List<Point> lContainerLocations;
  Qel::List<Point> lItemLocations;
  Qel::SmartPtr<Sprite> pHighlight1;
  Qel::SmartPtr<Sprite> pHighlight2;
  bool bRandomizeContainers = false;
  Qel::SmartPtr<SwapSortItem> pSelected1;
  Qel::SmartPtr<SwapSortItem> pSelected2;
  bool bBusy = false;
};

class SwapSortCtx : public PuzzleModeContext {
 public:
  Qel::SmartPtr<SwapSortGroup> pGroup;
  Qel::SmartPtr<SwapSortSubGroup> pSubGroup;
  Qel::SmartPtr<SwapSortItem> pItem;
};

class PuzzleSwapSort : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "SwapSort";
  // Callback of a finished swap; the value is the group.
  static constexpr int ID_SWAP_DONE = 0;
  static constexpr int HIGHLIGHT_LAYER = 102;
  static constexpr int ITEM_LAYER = 103;
  static constexpr int CONTAINER_LAYER = 153;
  static constexpr int SECOND_HIGHLIGHT_LAYER = 154;
  static constexpr int SECOND_ITEM_LAYER = 155;
  static constexpr int FIRST_HIGHLIGHT_LAYER = 156;
  static constexpr int FIRST_ITEM_LAYER = 157;
  static constexpr int GENERATED_HIGHLIGHT_LAYER = 158;
  static constexpr float SWAP_TIME = 0.5f;
  // The scramble's usual tries, and its hard stop when no order improves.
  static constexpr int SCRAMBLE_TRIES = 100;
  static constexpr int SCRAMBLE_MAX_TRIES = 1000;

  PuzzleSwapSort(const char* name, const Qel::List<Qel::String>& args);
  ~PuzzleSwapSort() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  void onUpdate(float dt) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  virtual Qel::SmartPtr<SwapSortGroup> createGroup();
  virtual Qel::SmartPtr<SwapSortSubGroup> createSubGroup();
  virtual Qel::SmartPtr<SwapSortItem> createItem();
  virtual void placeContainers();
  virtual void scrambleItems();
  virtual void placeItem(SwapSortItem* item, const Point& p);
  virtual bool checkGroup(SwapSortGroup* group);
  virtual void updateSubGroups(SwapSortGroup* group);
  virtual void setContainerMatched(SwapSortContainer* container);
  virtual void setItemMatched(SwapSortItem* item);
  virtual void setContainerUnmatched(SwapSortContainer* container);
  virtual void setItemUnmatched(SwapSortItem* item);
  virtual bool isGroupComplete(SwapSortGroup* group);
  virtual Qel::SmartPtr<Sprite> getItemSprite(SwapSortItem* item);
  virtual Qel::SmartPtr<Sprite> getHighlightSprite(SwapSortItem* item);
  virtual void refresh();
  virtual void selectFirst(SwapSortItem* item);
  virtual void deselect(SwapSortItem* item);
  virtual void selectSecond(SwapSortItem* item);
  virtual void swapItems(SwapSortItem* a, SwapSortItem* b);

  // Positions in the dealt order that hold an item belonging there.
  static int countInPlace(const Qel::List<Qel::SmartPtr<SwapSortItem>>& items,
                          const Qel::List<Qel::SmartPtr<SwapSortContainer>>& containers);

  const Qel::List<Qel::SmartPtr<SwapSortGroup>>& getGroups() const { return lGroups; }
  bool isSolved() const { return bSolved != 0; }
  bool getHighlightBoth() const { return bHighlightBoth != 0; }
  bool getIndividualLock() const { return bIndividualLock; }
  bool getAutogenerateHighlight() const { return bAutogenerateHighlight; }
  Qel::SmartPtr<SoundSample> getSfxPickUp() const { return pSfxPickUp; }
  Qel::SmartPtr<SoundSample> getSfxSwap() const { return pSfxSwap; }
  Qel::SmartPtr<SoundSample> getSfxCorrect() const { return pSfxCorrect; }

 protected:
  // A centred copy of the named picture at the offset.
  Qel::SmartPtr<Sprite> makeSprite(const Qel::String& picture, int layer);
  // Every group's items, containers and places pair up.
  void checkSlots();

  int32_t bSolved = 0;
  Qel::List<Qel::SmartPtr<SwapSortGroup>> lGroups;
  Qel::String m_sScriptFile;
  Qel::SmartPtr<SoundSample> pSfxPickUp;
  Qel::SmartPtr<SoundSample> pSfxSwap;
  Qel::SmartPtr<SoundSample> pSfxCorrect;
  int32_t bHighlightBoth = 0;
  bool bIndividualLock = false;
  bool bAutogenerateHighlight = false;
};
