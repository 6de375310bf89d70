// Differences: two nearly equal pictures side by side; every difference is
// a set of small pictures over the background. A click on one marks it;
// other clicks count as wrong. An optional second cursor mirrors the
// pointer onto the other picture and clicks are then tested there too.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

// One difference.
struct Diff {
  bool bFound = false;
  Qel::SmartPtr<Image> pUIMarker;
  Qel::List<Qel::SmartPtr<Sprite>> lSprites;
};

class PuzzleDifferences : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Differences";
  static constexpr int DIFF_LAYER_BASE = 10;
  static constexpr int MARKER_LAYER = 110;
  static constexpr int UI_MARKER_LAYER = 10070;
  static constexpr int SECOND_CURSOR_LAYER = 2000;

  explicit PuzzleDifferences(const Qel::List<Qel::String>& args);
  ~PuzzleDifferences() override;

  // The registry's factory.
  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  void onBecomeTop() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;

  virtual void markFound(Diff* pDiff);
  virtual void updateSecondCursor(int x, int y);
  // Keeps the pointer's copy on the pointer's current picture.
  void onUpdate(float dt) override;
  // Points at a random difference not found yet; false when none is left
  // or the script gives no hint picture.
  bool showHint() override;

  // The difference whose topmost picture holds the point, null when none.
  Diff* findDiffAt(const Point& p);
  const Qel::List<Diff*>& getDiffs() const { return m_lDiffs; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getMarkers() const { return m_lMarkers; }
  Qel::SmartPtr<Sprite> getHintSprite() const { return m_pHintSprite; }
  Qel::SmartPtr<Sprite> getSecondCursor() const { return m_pSecondCursor; }
  int getHalfWidth() const { return m_nHalfWidth; }
  Rect getBackgroundRect() const { return m_rcBackground; }

 private:
  Qel::String m_sScriptName;
  Qel::List<Diff*> m_lDiffs;
  Qel::List<Qel::SmartPtr<Sprite>> m_lDiffSprites;
  Qel::SmartPtr<Sprite> m_pHintSprite;
  Qel::List<Qel::SmartPtr<Sprite>> m_lMarkers;
  Qel::String m_sMarkerImage;
  Qel::String m_sHintImage;
  bool m_bUIMarkers = true;
  Qel::SmartPtr<Sprite> m_pSecondCursor;
  Qel::SmartPtr<Image> m_pMirrored;  // the pointer's picture the copy shows
  // The copy takes the pointer's picture when it changed; false without one.
  bool mirrorCursorPicture();
  Qel::SmartPtr<Sprite> m_pBand;  // the last background: the pictures' band
  Rect m_rcBackground;
  int m_nHalfWidth = 512;
  Qel::SmartPtr<SoundSample> m_pSfxCorrect;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
};
