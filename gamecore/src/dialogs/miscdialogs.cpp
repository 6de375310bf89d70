/*
 * Lays out three independent dialogs in onBeginMode() and turns buttons, keys and clicks into an
 * answer. The start-again and quit questions send their keys through their own onCallback(), so a
 * key and its button take the same path. The pause notice has no ids and ends itself from its
 * input handlers. The quit question may also hold a mode it owns, which is pushed on yes, deleted
 * on no, or deleted with the dialog.
 */
#include "dialogs/miscdialogs.h"

#include <cstdlib>

#include "core/gameapp.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;
using Qel::String;

// ---------------------------------------------------------------------------
// StartAgainDlg

StartAgainDlg::StartAgainDlg(ICallbackTarget* target, int cancelId, int startNewId, int continueId,
                             const char* extraText)
    : DialogMode(true),
      m_pTarget(target),
      m_iCancelId(cancelId),
      m_iStartNewId(startNewId),
      m_iContinueId(continueId),
      m_bHasExtraText(extraText != nullptr),
      m_sExtraText(extraText ? extraText : "") {}

StartAgainDlg::~StartAgainDlg() {}

void StartAgainDlg::onBeginMode() {
  QTRACE();
  DialogMode::onBeginMode();
  GameApp* app = GameApp::getInstance();
  setMaxLabelWidth(300);
  SmartPtr<Table> table = getTable();
  table->addRow();
  addTitle("SAD_Title", 36);
  table->addRow();
  addImage(app->getTheme()->getLongSeparator(), 36);
  table->addRow();
  // The label passes through the hook while the table is still being filled, so an override can
  // change it before the buttons are added.
  onMainTextLabel(addLabel(app->getString("SAD_MainText"), 36));
  // These ids are local to the dialog; onCallback() translates them into the ids the target gave.
  const struct {
    const char* key;
    int id;
  } buttons[] = {{"SAD_Continue", 2}, {"SAD_StartNew", 1}, {"SAD_Cancel", 0}};
  for (const auto& b : buttons) {
    table->addRow();
    SmartPtr<Button> button = makeButton(app->getString(b.key), b.id);
    if (app->hasString("SAD_ButtonStyle")) button->setStyle(app->getString("SAD_ButtonStyle"));
    table->addItem(button, 36);
  }
  if (m_bHasExtraText) {
    table->addRow();
    addLabel(m_sExtraText.getChars(), 36);
  }
}

void StartAgainDlg::onCallback(int id, intptr_t) {
  QTRACE();
  // With cancel, start-new and continue ids of 10, 11 and 12, the Continue button (2) tells the
  // target 12. An unknown id returns before endMode(), so the dialog stays open.
  int answer;
  if (id == 0)
    answer = m_iCancelId;
  else if (id == 1)
    answer = m_iStartNewId;
  else if (id == 2)
    answer = m_iContinueId;
  else
    return;
  endMode();
  m_pTarget->onCallback(answer, 0);
}

bool StartAgainDlg::onKeyDown(int key, int) {
  QTRACE();
  if (key == KEY_ESCAPE) onCallback(0, 0);
  return false;
}

void StartAgainDlg::onMainTextLabel(SmartPtr<Label>) {}

// ---------------------------------------------------------------------------
// GamePausedDlg

GamePausedDlg::GamePausedDlg(const char* text, bool closeOnKey, bool closeOnClick)
    : DialogMode(true), m_bCloseOnKey(closeOnKey), m_bCloseOnClick(closeOnClick), m_sText(text ? text : "") {}

GamePausedDlg::~GamePausedDlg() {}

void GamePausedDlg::onBeginMode() {
  QTRACE();
  DialogMode::onBeginMode();
  setMaxLabelWidth(300);
  SmartPtr<Table> table = getTable();
  table->addRow();
  addTitle("GPD_Title", 36);
  // Text made of nothing but blanks adds no row.
  if (m_sText.trim().length() > 0) {
    table->addRow();
    addLabel(m_sText.getChars(), 36)->setTextAlign(36);
  }
  table->addRow();
  addNamedImage("separator", 36);
  table->addRow();
  addLabel(GameApp::getInstance()->getString("GPD_Text"), 36);
}

void GamePausedDlg::onEndMode() {}

bool GamePausedDlg::onKeyDown(int, int) {
  QTRACE();
  if (!m_bCloseOnKey) return false;
  endMode();
  return true;
}

bool GamePausedDlg::onMouseButtonDown(int, int, int) {
  QTRACE();
  if (!m_bCloseOnClick) return false;
  endMode();
  return true;
}

// ---------------------------------------------------------------------------
// ExitConfirmMode

ExitConfirmMode::ExitConfirmMode(int queryCount)
    : DialogMode(true), m_iQueryCount(queryCount < 1 ? 1 : queryCount), m_pNextMode(nullptr) {}

ExitConfirmMode::~ExitConfirmMode() { delete m_pNextMode; }

void ExitConfirmMode::setNextMode(GameMode* mode) {
  // Setting the same mode again must not delete it, or the pointer stored next would dangle.
  if (m_pNextMode && m_pNextMode != mode) delete m_pNextMode;
  m_pNextMode = mode;
}

void ExitConfirmMode::onBeginMode() {
  QTRACE();
  DialogMode::onBeginMode();
  SmartPtr<Table> table = getTable();
  table->addRow();
  table->addCell(2);
  // With a count of 3 this gives 0 to 2, so the strings ECD_QueryExit0 to ECD_QueryExit2 are
  // needed. The constructor's minimum of 1 keeps the modulo from dividing by zero.
  const int n = std::rand() % m_iQueryCount;
  const String key = String::format("ECD_QueryExit%d", n);
  addLabel(GameApp::getInstance()->getString(key.getChars()), 36);
  table->addRow();
  table->addCell(1);
  table->addItem(makeButton("yes", 0), 36);
  table->addCell(1);
  table->addItem(makeButton("no", 1), 36);
  GameApp::getInstance()->showCursor(true);
  layout();
}

void ExitConfirmMode::onEndMode() {
  QTRACE();
  DialogMode::onEndMode();
  GameApp::getInstance()->resetExitConfirmation();
}

void ExitConfirmMode::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == 0)
    onConfirm();
  else if (id == 1)
    onCancel();
}

bool ExitConfirmMode::onKeyDown(int key, int) {
  QTRACE();
  if (key == KEY_ESCAPE) {
    onCallback(1, 0);
    return true;
  }
  if (key != KEY_RETURN && key != KEY_SPACE && key != KEY_KP_ENTER) return false;
  onCallback(0, 0);
  return true;
}

void ExitConfirmMode::onConfirm() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (m_pNextMode) {
    // The stack owns it from now on.
    GameMode* next = m_pNextMode;
    // Cleared before the push so that neither the destructor nor setNextMode() can delete a mode
    // the stack now owns.
    m_pNextMode = nullptr;
    app->pushMode(next);
  } else {
    app->stopRunning(0);
  }
}

void ExitConfirmMode::onCancel() {
  QTRACE();
  delete m_pNextMode;
  // Without this the destructor would delete the mode a second time.
  m_pNextMode = nullptr;
  endMode();
}
