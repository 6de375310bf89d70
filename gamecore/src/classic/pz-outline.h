// Outline: the player traces, with the left button held, the outlines of
// shapes. Each shape has a mask on layer -1 whose outline is a band of
// opaque pixels in flat section colours. A stroke counts when it crosses
// every section (and, looping, comes back to its start); leaving the band
// or releasing the button throws it away. A custom cursor replaces the
// system one; free painting leaves fading dabs outside the shapes.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "puzzles/strokefeedback.h"

// One shape to trace.
class Outline : public Qel::RefCountedObject {
 public:
  Qel::SmartPtr<Sprite> pMaskSprite;
  Qel::List<Qel::SmartPtr<Sprite>> lStrokeSprites;
  // Colours a stroke may begin on when the puzzle is not looping.
  Qel::List<Color> lStartColours;
  Qel::List<Point> lHintWalk;  // worked out at the first hint
  int nSections = 0;
  bool bDone = false;
};

class OutlineCtx : public ScriptReaderContext {
 public:
  // The shape of the latest OutlineMask line.
  Qel::SmartPtr<Outline> pOutline;
};

class PuzzleOutline : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Outline";
  static constexpr int MASK_LAYER = -1;
  static constexpr int PICTURE_LAYER = 10;
  static constexpr int REVEAL_LAYER = 20;
  // Stroke sprites sit on the counter plus this; the counter wraps.
  static constexpr int STROKE_LAYER_BASE = 21;
  static constexpr int STROKE_LAYER_WRAP = 10010;
  static constexpr int HINT_LAYER = 10040;
  static constexpr int CURSOR_LAYER = 10010;
  // The move sound stops this long after the last move.
  static constexpr float MOVE_SOUND_TIME = 0.4f;
  // Back within this distance of the start closes a loop.
  static constexpr float LOOP_CLOSE_DISTANCE = 6.0f;

  explicit PuzzleOutline(const Qel::List<Qel::String>& args);
  ~PuzzleOutline() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  virtual void drawStrokeTo(Point to);
  virtual Qel::List<Point> interpolatePoints(Point to, Point from);
  virtual void resetTrace();
  virtual void completeOutline(int index);
  virtual void paintFree();
  virtual void onOutlinesDone();

  void onBeginMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  bool onKeyUp(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  void onUpdate(float dt) override;
  // A run of dots from a good start on the first unfinished outline toward
  // its next section.
  bool showHint() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  const Qel::List<Qel::SmartPtr<Outline>>& getOutlines() const { return m_lOutlines; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getRevealSprites() const { return m_lRevealSprites; }
  const Qel::List<Color>& getVisitedColours() const { return m_lVisitedColours; }
  Qel::SmartPtr<Sprite> getCursorSprite() const { return m_pCursorSprite; }
  int getCurrentOutline() const { return m_nCurrentOutline; }
  int getBrushStep() const { return m_nBrushStep; }
  int getStrokeLayer() const { return m_nStrokeLayer; }
  void setStrokeLayer(int layer) { m_nStrokeLayer = layer; }
  bool isTracing() const { return m_bTracing; }
  bool isLooping() const { return m_bLooping; }
  bool isSolved() const { return m_nOutlineState == 1; }
  const strokefeedback::Said& getSaid() const { return m_said; }
  Rect getBoundary() const { return m_rcBoundary; }
  Qel::SmartPtr<SoundSample> getSfxOutline() const { return m_pSfxOutline; }
  Qel::SmartPtr<SoundSample> getSfxWrong() const { return m_pSfxWrong; }
  Qel::SmartPtr<SoundSample> getSfxEndTarget() const { return m_pSfxEndTarget; }

 private:
  bool insideBoundary(int x, int y) const;
  // The mask pixel of the shape under a screen point.
  Color maskColour(const Outline* outline, const Point& p);
  Qel::SmartPtr<Sprite> addBrush(const Point& at);
  void nextStrokeLayer();
  void startMoveSound();
  void runCompletionTest();
  void setSample(Qel::SmartPtr<SoundSample>& field, Qel::List<Qel::String>& tokens);

  Qel::String m_sScriptName;
  Qel::List<Qel::SmartPtr<Outline>> m_lOutlines;
  int m_nCurrentOutline = -1;
  Qel::SmartPtr<Sprite> m_pCursorSprite;
  bool m_bLooping = true;
  bool m_bFreePainting = false;
  bool m_bFreePaintActive = false;
  bool m_bTracing = false;
  bool m_bOutlineJustCompleted = false;
  int m_nOutlineState = 0;
  Qel::List<Color> m_lVisitedColours;
  Qel::List<Color> m_lSectionColours;
  Point m_ptTraceStart;
  Color m_clrStartColour = Color(0, 0, 0, 255);
  Point m_ptCursorHotSpot;
  Point m_ptLastPaintPoint;
  Point m_ptPaintPoint;
  int m_nStrokeLayer = 0;
  Qel::SmartPtr<SoundSample> m_pSfxEndTarget;
  Qel::SmartPtr<SoundSample> m_pSfxOutline;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
  float m_fMoveTimer = 0.0f;
  Qel::String m_sLineImage;
  Qel::String m_sCursorImage;
  Rect m_rcBoundary;
  int m_nBrushStep = 0;
  Qel::List<Qel::SmartPtr<Sprite>> m_lRevealSprites;
  strokefeedback::Said m_said;
};
