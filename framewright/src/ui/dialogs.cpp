/*
 * Ends a message dialog on Return or on the release of mouse button 1 and reports other keys and
 * buttons as unhandled; a null text or frame name is stored as an empty string.
 */
#include "ui/dialogs.h"

#include "qel2/trace.h"

DialogMode::DialogMode() {}

DialogMode::~DialogMode() {}

void DialogMode::setFrameStyle(const char* name) {
  QTRACE();
  m_sFrameStyle = name ? name : "";
}

DlgMessage::DlgMessage(GameMode* owner, const char* text, int id, bool mostDerived)
    : m_pOwner(owner), m_sText(text ? text : ""), m_iId(id) {
  QTRACE();
  (void)mostDerived;
}

DlgMessage::~DlgMessage() {}

bool DlgMessage::onKeyDown(int key, int modifiers) {
  QTRACE();
  (void)modifiers;
  if (key != 13) return false;
  endMode();
  return true;
}

bool DlgMessage::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  (void)x;
  (void)y;
  if (button != 0x01) return false;
  endMode();
  return true;
}
