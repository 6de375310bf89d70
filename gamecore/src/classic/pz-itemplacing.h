// ItemPlacing: pictures dragged into a play area so that every one lies
// wholly inside it and no two overlap (opaque pixels compared). Misplaced
// items pulse light red; dropped items may snap to a grid. Solved at the
// first drop after which every item is placed.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"
#include "graphics/grid.h"

struct IPItem {
  // Carries the property "Item" whose value is this record.
  Qel::SmartPtr<Sprite> pSprite;
  // Added to the snapped position.
  Point ptSnapOffset;
};

class PuzzleItemPlacing : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "ItemPlacing";
  static constexpr const char* ITEM_PROPERTY = "Item";
  static constexpr int ITEM_LAYER = 12;
  static constexpr int DRAG_LAYER = 62;
  static constexpr int COLLISION_CELL = 3;
  static constexpr int SCATTER_TRIES = 200;

  explicit PuzzleItemPlacing(const Qel::List<Qel::String>& args);
  ~PuzzleItemPlacing() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  void onCallback(int id, intptr_t value) override;

  // Marks every item placed or misplaced and starts or stops its pulse.
  void validate();
  // Moves the sprite onto the snap grid's cell of its top-left corner, then
  // validates.
  void snap(const Qel::SmartPtr<Sprite>& sprite);

  const Qel::List<IPItem*>& getItems() const { return m_lItems; }
  const Qel::List<bool>& getMisplaced() const { return m_lMisplaced; }
  Rect getPlayArea() const { return m_rcPlayArea; }
  Rect getDragArea() const { return m_rcDragArea; }
  Rect getStartArea() const { return m_rcStartArea; }
  bool getUseItemPosition() const { return m_bUseItemPosition; }
  int getMaxTransparentAlpha() const { return m_nMaxTransparentAlpha; }
  Grid* getSnapGrid() const { return m_pSnapGrid.get(); }

 private:
  // The rectangle of tokens 1 to 4, in order and moved by the offset.
  Rect readArea(const Qel::List<Qel::String>& tokens) const;

  bool m_bUseItemPosition = false;
  Qel::String m_sScriptName;
  Rect m_rcPlayArea;
  Rect m_rcDragArea;
  Rect m_rcStartArea;
  Qel::List<IPItem*> m_lItems;
  Qel::List<Qel::SmartPtr<Sprite>> m_lItemSprites;
  Qel::List<bool> m_lMisplaced;
  int m_nMaxTransparentAlpha = 25;
  Qel::SmartPtr<Grid> m_pSnapGrid;
};
