// PictureLogic: an edge-matching puzzle. Each tile of a grid carries a value
// per edge; the player swaps tiles two clicks at a time until every pair of
// side-by-side tiles matches. Matched edges show their markers, and a tile
// with all four markers showing turns to its active look.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

class PictureLogicTile : public virtual Qel::RefCountedObject {
 public:
  Qel::SmartPtr<Sprite> pSprite;
  // The cell the tile was made in; not updated by swaps.
  int nColumn = 0;
  int nRow = 0;
  int nTopEdge = 0;
  int nBottomEdge = 0;
  int nLeftEdge = 0;
  int nRightEdge = 0;
  Qel::SmartPtr<Sprite> pTopMarker;
  Qel::SmartPtr<Sprite> pBottomMarker;
  Qel::SmartPtr<Sprite> pLeftMarker;
  Qel::SmartPtr<Sprite> pRightMarker;
  Qel::SmartPtr<Sprite> pActiveSprite;
  Qel::SmartPtr<Sprite> pOffSprite;
};

class PictureLogicCtx : public ScriptReaderContext {
 public:
  // The tile of the latest Piece line.
  Qel::SmartPtr<PictureLogicTile> pCurrentTile;
};

class PuzzlePictureLogic : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "PictureLogic";
  static constexpr int ID_GLIDE_END = 0;
  static constexpr int TILE_LAYER = 11;
  static constexpr int MARKER_LAYER = 12;
  static constexpr int SELECTION_LAYER = 14;
  static constexpr float GLIDE_TIME = 0.5f;
  // m_nSwapState values.
  static constexpr int STATE_WAITING = 0;
  static constexpr int STATE_GLIDING = 1;
  static constexpr int STATE_SOLVED = 2;

  explicit PuzzlePictureLogic(const Qel::List<Qel::String>& args);
  ~PuzzlePictureLogic() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  // Selects, deselects or swaps; always handled.
  bool onMouseButtonUp(int button, int x, int y) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // Shows the markers of matched edges and the looks; true when every pair
  // of neighbours, side by side and one above the other, matches.
  bool checkTiles();

  const Qel::List<Qel::SmartPtr<PictureLogicTile>>& getTiles() const { return m_lTiles; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getSelectionMarkers() const { return m_lSelectionMarkers; }
  int getColumns() const { return m_nColumns; }
  int getSwapState() const { return m_nSwapState; }
  int getSelectedIndex() const { return m_nSelectedIndex; }
  int getMovesInFlight() const { return m_nMovesInFlight; }
  Point getGridOrigin() const { return m_ptGridOrigin; }

 private:
  // A copy of the image sharing its pixels, its insertion point centred.
  Qel::SmartPtr<Image> centredImage(const char* name);
  Qel::SmartPtr<Sprite> tileSprite(const char* image, const Point& at, int layer, bool visible);
  Point cellCentre(int column, int row) const;
  void moveTile(int index, const Point& target, Qel::SmartPtr<Sprite> marker);
  Qel::SmartPtr<Sprite> marker(int i);

  Qel::String m_sScriptName;
  int m_nColumns = 0;
  Qel::List<Qel::SmartPtr<PictureLogicTile>> m_lTiles;
  int m_nCellWidth = 0;
  int m_nCellHeight = 0;
  Point m_ptGridOrigin;
  Qel::String m_sActiveMarkerName;
  int m_nSwapState = STATE_WAITING;
  int m_nSelectedIndex = -1;
  int m_nMovesInFlight = 0;
  Qel::List<Qel::SmartPtr<Sprite>> m_lSelectionMarkers;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxSwap;
  Qel::SmartPtr<SoundSample> m_pSfxCorrect;
};
