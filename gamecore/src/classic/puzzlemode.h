// PuzzleMode: the base of the classic line-script puzzles. This is the part
// its customizer works with: the mode name, the customizer relays (buttons,
// tip, input, update and script lines), the common button keywords and the
// end-state protocol from solved or skipped to the report of the end state.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/scriptreader.h"
#include "core/timer.h"
#include "puzzles/suspendablemode.h"

class PuzzleModeCustomizer;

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

  // The mode name is the part of name before the first "%".
  explicit PuzzleMode(const char* name);
  ~PuzzleMode() override;

  // Reports the end state to the customizer and ends the mode.
  virtual void finish();
  virtual PuzzleModeCustomizer* getCustomizer();
  // Not owned; required from onBeginMode on.
  virtual void setCustomizer(PuzzleModeCustomizer* customizer);
  virtual Qel::String getModeName();
  virtual void playWinSequence();
  virtual void requestCompletion();

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onBecomeTop() override;
  bool onKeyDown(int key, int modifiers) override;
  bool onKeyUp(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;

  // Script lines go to the customizer when one is set.
  ScriptReader* getHandler() override;
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // Both bases read strings and images: the string table's and the script's.
  using MethodShortcuts::getImage;
  using MethodShortcuts::getString;
  using ScriptReader::getImage;
  using ScriptReader::getString;

  int getEndState() const { return m_nEndState; }
  bool isEnded() const { return m_bEnded; }

 protected:
  // The customizer; raises when there is none.
  PuzzleModeCustomizer* customizer();

  Qel::String m_sModeName;
  PuzzleModeCustomizer* m_pCustomizer = nullptr;
  bool m_bEnded = false;
  Qel::SmartPtr<Timer> m_pTimeToEndTimer;
  float m_fTimeToEnd = 3.0f;
  int m_nEndState = END_NONE;
};
