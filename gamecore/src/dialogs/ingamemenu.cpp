/*
 * Lays out the menu once in onBeginMode() and afterwards passes button ids on to the owner.
 * Options, Instructions and the two extra ids leave the menu open underneath.
 */
#include "dialogs/ingamemenu.h"

#include "core/gameapp.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

InGameMenu::InGameMenu(ICallbackTarget* owner, const char* text, int flags)
    : DialogMode(true), m_pOwner(owner), m_iFlags(flags), m_sText(text ? text : "") {}

InGameMenu::~InGameMenu() {}

void InGameMenu::onBeginMode() {
  QTRACE();
  DialogMode::onBeginMode();
  SmartPtr<Table> table = getTable();
  table->addRow();
  addTitle("IGM_Title", 36);
  if (m_sText.length() > 0) {
    table->addRow();
    addLabel(m_sText.getChars(), 36)->setTextAlign(36);
  }
  // The array order is the order on screen. Restart needs its flag set, while Options and
  // Instructions need theirs clear: flags 5 give Restart, Instructions, Quit and Continue.
  const struct {
    const char* key;
    int id;
    bool shown;
  } rows[] = {
      {"IGM_Restart", ID_RESTART, (m_iFlags & FLAG_RESTART) != 0},
      {"IGM_Options", ID_OPTIONS, (m_iFlags & FLAG_NO_OPTIONS) == 0},
      {"IGM_Instructions", ID_INSTRUCTIONS, (m_iFlags & FLAG_NO_INSTRUCTIONS) == 0},
      {"IGM_Quit", ID_QUIT, true},
      {"IGM_Continue", ID_CONTINUE, true},
  };
  for (const auto& row : rows) {
    if (!row.shown) continue;
    table->addRow();
    table->addItem(makeButton(row.key, row.id), 36);
  }
}

void InGameMenu::onBecomeTop() {
  QTRACE();
  DialogMode::onBecomeTop();
  GameApp::getInstance()->showCursor(true);
}

void InGameMenu::onCallback(int id, intptr_t) {
  QTRACE();
  switch (id) {
    case ID_OPTIONS:
    case ID_INSTRUCTIONS:
    case ID_EXTRA1:
    case ID_EXTRA2:
      m_pOwner->onCallback(id, 0);
      break;
    case ID_RESTART:
    case ID_QUIT:
      // The menu ends itself before the owner hears the id, so a mode the owner opens in reply
      // comes after endMode().
      endMode();
      m_pOwner->onCallback(id, 0);
      break;
    case ID_CONTINUE:
      endMode();
      break;
    default:
      break;
  }
}

bool InGameMenu::onKeyUp(int key, int) {
  QTRACE();
  if (key != KEY_ESCAPE) return false;
  endMode();
  return true;
}
