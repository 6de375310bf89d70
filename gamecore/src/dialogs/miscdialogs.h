// The small ready-made dialogs: the start-again question, the pause notice
// and the quit confirmation.
#pragma once

#include <cstdint>

#include "qel2/str.h"
#include "ui/dialogmode.h"

// Continue (2), start new (1) or cancel (0), told to the target with the
// ids given; Escape answers cancel but is not reported as handled.
class StartAgainDlg : public DialogMode {
 public:
  // target must not be null; the extra text (may be null) is copied.
  StartAgainDlg(ICallbackTarget* target, int cancelId, int startNewId, int continueId, const char* extraText);
  ~StartAgainDlg() override;

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onKeyDown(int key, int modifiers) override;
  // Receives the main text's label once it is made.
  virtual void onMainTextLabel(Qel::SmartPtr<Label> label);

 protected:
  ICallbackTarget* m_pTarget;  // not owned
  int m_iCancelId;
  int m_iStartNewId;
  int m_iContinueId;
  bool m_bHasExtraText;
  Qel::String m_sExtraText;
};

// A notice without buttons; a key or a click ends it when so built.
class GamePausedDlg : public DialogMode {
 public:
  GamePausedDlg(const char* text, bool closeOnKey, bool closeOnClick);
  ~GamePausedDlg() override;

  void onBeginMode() override;
  // Keeps the table shown until the mode is deleted.
  void onEndMode() override;
  bool onKeyDown(int key, int modifiers) override;
  bool onMouseButtonDown(int button, int x, int y) override;

 protected:
  bool m_bCloseOnKey;
  bool m_bCloseOnClick;
  Qel::String m_sText;
};

// The quit question, one of "ECD_QueryExit0" .. by rand(). "yes" (Return,
// Space, keypad Enter) pushes the next mode when one is set, else stops the
// application; "no" ends the dialog. However it ends, the next quit request
// asks again.
class ExitConfirmMode : public DialogMode {
 public:
  // A count below 1 counts as 1.
  explicit ExitConfirmMode(int queryCount);
  // Deletes a next mode that was never pushed.
  ~ExitConfirmMode() override;

  // The dialog owns the mode until it pushes it; a next mode replaced before
  // that is deleted.
  void setNextMode(GameMode* mode);
  GameMode* getNextMode() const { return m_pNextMode; }
  int getQueryCount() const { return m_iQueryCount; }

  void onBeginMode() override;
  void onEndMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onKeyDown(int key, int modifiers) override;
  virtual void onConfirm();
  virtual void onCancel();

 protected:
  int m_iQueryCount;
  GameMode* m_pNextMode;  // owned until pushed
};
