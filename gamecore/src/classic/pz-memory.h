// Memory: covered cards in a grid, uncovered two at a time. A pair of equal
// names is taken off after a pause, other pairs close again; once every pair
// is found the last card turns over by itself, seen turning, and the
// puzzle is solved.
#pragma once

#include <qel2/list.h>
#include <qel2/random.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

// One card.
struct MemoryPiece {
  Qel::SmartPtr<Image> pImage;
  Qel::SmartPtr<Image> pMatchedImage;
  Qel::SmartPtr<Sprite> pPicture;
  Qel::SmartPtr<Sprite> pCover;
  Qel::String sName;
  bool bFound = false;
};

class PuzzleMemory : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Memory";
  static constexpr int PICTURE_LAYER = 10070;
  static constexpr int COVER_LAYER = 10071;
  static constexpr int OPEN_COVER_LAYER = 10072;
  // The last card's turn: its cover narrows to its middle, then its face
  // widens from there; the final pause follows the turn.
  static constexpr float TURN_SECONDS = 0.5f;
  // A wrong pair stands face up at least this long, to be seen and
  // remembered, before both turn back.
  static constexpr float WRONG_PAIR_SECONDS = 1.5f;

  explicit PuzzleMemory(const Qel::List<Qel::String>& args);
  ~PuzzleMemory() override;

  // The registry's factory.
  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  void onUpdate(float dt) override;

  virtual void matchPair(MemoryPiece* a, MemoryPiece* b);
  virtual void revealPiece(MemoryPiece* piece);
  virtual void hidePiece(MemoryPiece* piece);

  // The card under the point that is not found yet, null when none.
  MemoryPiece* findPieceAt(const Point& p);
  const Qel::List<MemoryPiece*>& getPieces() const { return m_lPieces; }
  MemoryPiece* getLastPiece() const { return m_pLastPiece; }
  int getOpenState() const { return m_nOpenState; }
  int getPairsFound() const { return m_nPairsFound; }
  int getPairsTotal() const { return m_nPairsTotal; }
  int getColumns() const { return m_nColumns; }
  bool getClickInsideContents() const { return m_bClickInsideContents; }
  bool getRemoveCovers() const { return m_bRemoveCovers; }
  Qel::SmartPtr<SoundSample> getSfxSelect() const { return m_pSfxSelect; }
  Qel::SmartPtr<SoundSample> getSfxCorrect() const { return m_pSfxCorrect; }
  Qel::SmartPtr<SoundSample> getSfxWrong() const { return m_pSfxWrong; }

 private:
  void makePiece(const Qel::String& image, const Qel::String& matched);
  // The last card as it stands the given seconds into its turn.
  void turnLastPiece(float seconds);

  Qel::String m_sScriptName;
  bool m_bClickInsideContents = true;
  bool m_bRemoveCovers = false;
  Qel::Random m_random;
  int m_nOpenState = 0;
  int m_nPairsFound = 0;
  Qel::SmartPtr<Timer> m_pTimer;
  Qel::List<MemoryPiece*> m_lPieces;
  MemoryPiece* m_pFirstOpen = nullptr;
  MemoryPiece* m_pSecondOpen = nullptr;
  int m_nPieceCount = 0;
  int m_nPairsTotal = 0;
  int m_nColumns = 0;
  int m_ptPiecesOffsetX = 0, m_ptPiecesOffsetY = 0;
  int m_ptPiecesSeparationX = 0, m_ptPiecesSeparationY = 0;
  float m_fRevealTime = 1.0f;
  Qel::String m_sCoverImage;
  Qel::String m_sCoverOpenImage;
  MemoryPiece* m_pLastPiece = nullptr;
  Point m_ptLastHome;  // where the last card was dealt
  bool m_bLastShown = false;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxCorrect;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
};
