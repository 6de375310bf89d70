// GridRotate: picture tiles on a square or hexagonal grid, each turned by a
// random angle; a click turns a tile by one step. Every tile standing
// upright shows its done image; a row (or, on the square grid, a column)
// whose tiles all stand upright is locked; the puzzle is solved when every
// tile is locked.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "graphics/grid.h"

// One tile.
struct PuzzleGridItem {
  Qel::SmartPtr<Sprite> pSprite;
  Qel::SmartPtr<Image> pDoneImage;
  Qel::SmartPtr<Image> pPlayImage;
  bool bUnlocked = true;
  bool bHalf = false;
  bool bFake = false;
};

class PuzzleGridRotate : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "GridRotate";
  static constexpr int ITEM_LAYER = 10;

  explicit PuzzleGridRotate(const Qel::List<Qel::String>& args);
  ~PuzzleGridRotate() override;

  // The registry's factory.
  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  // Turns the tile under the pointer; always handled.
  bool onMouseButtonUp(int button, int x, int y) override;

  virtual bool isSolved();
  virtual void checkLines();

  // Whether the tile stands upright; half tiles also at 180 with half.
  static bool isUpright(const PuzzleGridItem* item, bool half);
  const Qel::List<PuzzleGridItem*>& getItems() const { return m_lItems; }
  Grid* getSquareGrid() const { return m_pGrid.get(); }
  HexGrid* getHexGrid() const { return m_pHexGrid; }
  bool getLockItems() const { return m_bLockItems; }

 private:
  // Locks the tiles [first, first + count) with the stride when all
  // non-fake ones stand upright; true when one was unlocked.
  bool lockLine(int first, int count, int stride, bool half);
  // Locks every line whose tiles stand upright, then shows each tile's
  // done image while it stands upright; true when a tile was newly locked.
  bool lockUprightLines();
  void showUprightTiles();

  bool m_bLockItems = true;
  Qel::String m_sScriptName;
  Qel::SmartPtr<Grid> m_pGrid;
  HexGrid* m_pHexGrid = nullptr;
  Qel::List<PuzzleGridItem*> m_lItems;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxCorrect;
};
