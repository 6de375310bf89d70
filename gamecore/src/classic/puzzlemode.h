// PuzzleMode: the base of the classic line-script puzzles. It relays the
// buttons, tip, input, update and script lines to its customizer, reads the
// keywords every classic puzzle shares, owns the drag layer and runs the end
// sequence from solved or skipped through the end display and the win
// sequence to the report of the end state.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/scriptreader.h"
#include "core/timer.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"
#include "platform/soundsample.h"
#include "puzzles/suspendablemode.h"
#include "ui/label.h"

class PuzzleModeCustomizer;
class SpriteDragger;
class Label;

// The load context of classic puzzle scripts.
class PuzzleModeContext : public ScriptReaderContext {
 public:
  PuzzleModeContext() = default;
  ~PuzzleModeContext() override = default;

  // Left for derived contexts.
  Qel::SmartPtr<Qel::RefCountedObject> pFirst;
  // The label of the latest AddLabel or AddTextArea line.
  Qel::SmartPtr<Label> pLastLabel;
};

class PuzzleMode : public SuspendableMode, public virtual ScriptReader {
 public:
  // End states and the callback ids between a puzzle and its customizer.
  static constexpr int END_NONE = 500;
  static constexpr int ID_SOLVED = 501;
  static constexpr int ID_SOLVE_LATER = 502;
  static constexpr int ID_SKIP = 503;
  static constexpr int ID_HINT = 504;
  static constexpr int ID_COMPLETION_REQUEST = 506;
  static constexpr int ID_WIN_SEQUENCE = 507;
  // Foregrounds sit this far above their counter.
  static constexpr int FOREGROUND_LAYER_BASE = 10010;
  // Largest line count and width or height of a script label.
  static constexpr int MAX_LABEL_LINES = 100;
  static constexpr int MAX_LABEL_SIZE = 4096;
  // Most cells of a puzzle's grid, and the largest distance in pixels a
  // script may give for a position, size or spacing.
  static constexpr int MAX_GRID_CELLS = 4096;
  static constexpr int MAX_SCRIPT_DISTANCE = 100000;

  // The mode name is the part of name before the first "%".
  explicit PuzzleMode(const char* name);
  ~PuzzleMode() override;

  // Hides the buttons, ends the mode and reports the end state; runs once.
  virtual void finish();
  // Swaps the foregrounds-until-end for the end foregrounds.
  virtual void showEndDisplay();
  virtual PuzzleModeCustomizer* getCustomizer();
  // Not owned; required from onBeginMode on.
  virtual void setCustomizer(PuzzleModeCustomizer* customizer);
  virtual Qel::String getModeName();
  // Puts each sprite at a random place in area where it overlaps none
  // placed before it, trying at most tries places per sprite.
  virtual void scatterSprites(const Qel::List<Qel::SmartPtr<Sprite>>& sprites, Rect area, int tries);
  // The same, keeping clear of the given rectangles too (a board, its
  // places).
  void scatterSpritesClearOf(const Qel::List<Qel::SmartPtr<Sprite>>& sprites, Rect area, int tries,
                             const Qel::List<Rect>& keepClear);
  virtual void playWinSequence();
  // Keeps the win sequence going at least the seconds from its start, and
  // no click cuts it short sooner: what shows at the win is seen.
  void holdWinSequence(float seconds) { m_fWinHold = seconds; }
  // The first background, null without one.
  virtual Qel::SmartPtr<Sprite> getBackground();
  virtual void requestCompletion();
  // Shows the player where to go on; false when the puzzle has no hint to
  // give now.
  virtual bool showHint() { return false; }

  // A puzzle set aside to solve later plays on when resumed: its end state
  // goes back to none.
  void onActivate() override;
  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onBecomeTop() override;
  void onEndMode() override;
  bool onKeyDown(int key, int modifiers) override;
  bool onKeyUp(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;

  // Script lines go to the customizer when one is set.
  ScriptReader* getHandler() override;
  // The keywords every classic puzzle shares.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // Both bases read strings and images: the string table's and the script's.
  using MethodShortcuts::getImage;
  using MethodShortcuts::getString;
  using ScriptReader::getImage;
  using ScriptReader::getString;

  int getEndState() const { return m_nEndState; }
  bool isEnded() const { return m_bEnded; }
  bool isFinished() const { return m_bFinished; }
  SpriteDragger* getSpriteDragger() const { return m_pSpriteDragger; }
  Point getOffset() const { return m_ptOffset; }
  Rect getClipRect() const { return m_rcClipRect; }
  float getTimeToEnd() const { return m_fTimeToEnd; }
  float getTimeToEndSkipMin() const { return m_fTimeToEndSkipMin; }
  float getEndForegroundsTime() const { return m_fEndForegroundsTime; }
  bool getEndForegroundWaitClick() const { return m_bEndForegroundWaitClick; }
  bool getEndForegroundFadeIn() const { return m_bEndForegroundFadeIn; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getBackgrounds() const { return m_lBackgrounds; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getForegrounds() const { return m_lForegrounds; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getForegroundsUntilEnd() const { return m_lForegroundsUntilEnd; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getEndForegrounds() const { return m_lEndForegrounds; }
  Qel::SmartPtr<SoundSample> getSfxWin() const { return m_pSfxWin; }
  Qel::SmartPtr<SoundSample> getSfxEndForeground() const { return m_pSfxEndForeground; }

 protected:
  // The customizer; raises when there is none.
  PuzzleModeCustomizer* customizer();
  // For puzzles that replace the release handler: while the end display
  // waits for its click, the release goes to PuzzleMode::onMouseButtonUp
  // and the answer is true (the puzzle takes no move then).
  bool passEndDisplayClick(int button, int x, int y);
  // Raises FatalErrorException "<puzzle> : a grid of C x R cells" for fewer
  // than one column or row, or more than MAX_GRID_CELLS cells.
  static void requireGrid(const char* puzzle, int64_t columns, int64_t rows);
  // Raises FatalErrorException "<puzzle> : <what> <value> is out of range"
  // outside -MAX_SCRIPT_DISTANCE .. MAX_SCRIPT_DISTANCE.
  static void requireDistance(const char* puzzle, const char* what, int value);
  // A sprite of a Background, Foreground or EndForeground line.
  Qel::SmartPtr<Sprite> readPositionedSprite(Qel::List<Qel::String>& tokens, int layer);

  Point m_ptOffset;
  int m_nBackgroundLayer = 1;
  int m_nForegroundLayer = 1;
  Qel::SmartPtr<Sprite> m_pBackgroundSprite;
  Qel::List<Qel::SmartPtr<Sprite>> m_lBackgrounds;
  Qel::List<Qel::SmartPtr<Sprite>> m_lForegrounds;
  Qel::List<Qel::SmartPtr<Sprite>> m_lForegroundsUntilEnd;
  Qel::List<Qel::SmartPtr<Sprite>> m_lEndForegrounds;
  bool m_bEndForegroundFadeIn = false;
  Rect m_rcClipRect;
  Qel::String m_sModeName;
  PuzzleModeCustomizer* m_pCustomizer = nullptr;
  bool m_bEnded = false;
  Qel::SmartPtr<Timer> m_pTimeToEndTimer;
  float m_fTimeToEnd = 3.0f;
  float m_fTimeToEndSkipMin = -1.0f;
  float m_fWinHold = 0.0f;
  int m_nEndState = END_NONE;
  Qel::SmartPtr<SoundSample> m_pSfxWin;
  Qel::SmartPtr<SoundSample> m_pSfxEndForeground;
  Qel::SmartPtr<Timer> m_pEndForegroundTimer;
  float m_fEndForegroundsTime = 0.0f;
  bool m_bEndForegroundWaitClick = false;
  SpriteDragger* m_pSpriteDragger = nullptr;
  // finish has run; it runs once.
  bool m_bFinished = false;
};
