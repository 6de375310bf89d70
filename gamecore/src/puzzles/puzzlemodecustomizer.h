// PuzzleModeCustomizer: what a classic puzzle shows around itself and how
// it reports its outcome. It owns the solve-later, skip and hint buttons,
// dims what lies below the puzzle and shows the puzzle's tip once, opens
// the in-game menu on Escape, counts wrong clicks for a penalty and passes
// the puzzle's end states and button ids on to its callback target. Games
// derive from it to change any of these steps.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/listeners.h"
#include "core/point.h"
#include "core/scriptreader.h"
#include "ui/button.h"
#include "ui/label.h"

class PuzzleMode;
class TipManager;

class PuzzleModeCustomizer : public ScriptReader, public ICallbackTarget {
 public:
  // Button ids; the buttons share one row and one layer.
  static constexpr int ID_SOLVE_LATER = 502;
  static constexpr int ID_SKIP = 503;
  static constexpr int ID_HINT = 504;
  static constexpr int ID_MENU = 1001;
  static constexpr int ID_MENU_OPTIONS = 50000;
  static constexpr int ID_MENU_SAVE_AND_EXIT = 50003;
  static constexpr int BUTTON_ROW = 550;
  static constexpr int BUTTON_LAYER = 10072;
  static constexpr int KEY_ESCAPE = 27;

  PuzzleModeCustomizer(ICallbackTarget* target, PuzzleMode* puzzle);
  ~PuzzleModeCustomizer() override;

  // Every line goes unchanged to the puzzle's own line handler.
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  void onCallback(int id, intptr_t value) override;

  // The dimming overlay, then the puzzle's tip once.
  virtual void showTip();
  // Called once the puzzle has read its script and built its board.
  virtual void onPuzzleBuilt() {}
  virtual void onBecomeTop() {}
  // The puzzle ends: its sprites are still there.
  virtual void onPuzzleEnd() {}
  virtual void onUpdate(float) {}
  virtual bool onKeyUp(int, int) { return false; }
  // Escape opens the in-game menu.
  virtual bool onKeyDown(int key, int modifiers);
  virtual bool onMouseButtonDown(int, int, int) { return false; }
  virtual bool onMouseMove(int, int) { return false; }
  virtual bool onMouseButtonUp(int, int, int) { return false; }
  // Answers the puzzle at once: its win sequence may start.
  virtual void requestCompletion();
  virtual void onWinSequence() {}
  // The puzzle is solved and shows its finished picture a while before its
  // win sequence.
  virtual void onFinishedPicture() {}
  // Show makes the button on first use; hide takes it out and drops it.
  virtual void showSolveLaterButton(bool show);
  virtual void showSkipButton(bool show);
  virtual void showHintButton(bool show);
  virtual void setSkipEnabled(bool enabled);
  // Needs a message label, which a derived customizer provides.
  virtual void setMessageText(const char* text);
  virtual void setTipManager(TipManager* manager);
  virtual ICallbackTarget* getCallbackTarget();
  virtual PuzzleMode* getPuzzleMode();
  // The count on the skip button; below 1 the button starts disabled.
  virtual int getSkipValue() { return 0; }
  virtual void onSkip() {}
  virtual void setUIOffset(const Point&) {}
  // Records a wrong click; true when it started the penalty.
  virtual bool addClickTime();
  virtual void clearClickTimes();
  virtual void doPenalty();
  virtual int getPenaltyClickCount() { return 5; }
  // Milliseconds.
  virtual int getPenaltyInterval() { return 5000; }
  virtual bool isClickBlocked() { return false; }

  Qel::SmartPtr<Button> getSolveLaterButton() const { return m_pSolveLaterButton; }
  Qel::SmartPtr<Button> getSkipButton() const { return m_pSkipButton; }
  Qel::SmartPtr<Button> getHintButton() const { return m_pHintButton; }
  const Qel::List<int>& getClickTimes() const { return m_lClickTimes; }

  // The skip button's text: the format with the count in place of its
  // first "%d"; any other "%" stays as written.
  static Qel::String formatSkipText(const char* format, int count);

 protected:
  Qel::SmartPtr<Label> m_pMessageLabel;
  Qel::SmartPtr<Button> m_pSolveLaterButton;
  Qel::SmartPtr<Button> m_pSkipButton;
  Qel::SmartPtr<Button> m_pHintButton;
  PuzzleMode* m_pPuzzle;
  TipManager* m_pTipManager = nullptr;
  ICallbackTarget* m_pTarget;
  Qel::List<int> m_lClickTimes;

 private:
  // Opens the in-game menu over the puzzle.
  void openInGameMenu();
  // Shows the tip through the tip manager, once per player.
  void showTipOnce(const Qel::String& key);
  void hideButton(Qel::SmartPtr<Button>& button);
};
