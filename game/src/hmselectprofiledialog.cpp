/*
 * Builds the profile chooser's picture, six name rows and buttons when the mode begins, and keeps
 * a scroll thumb in step with the list held by the base class. Position flows both ways:
 * onListChanged turns the first visible row into a thumb height, and a drag in onMouseMove turns
 * the mouse height back into a first row through setFirstVisible. A press on the thumb starts the
 * drag and a button release ends it.
 */
#include "hmselectprofiledialog.h"

#include "core/gameapp.h"
#include "hmcreateprofiledialog.h"
#include "hmcursormanager.h"
#include "hmdeleteprofiledialog.h"
#include "qel2/trace.h"
#include "ui/theme.h"
#include "ui/uitable.h"

using Qel::SmartPtr;

void addProfileDialogBackground(GameMode* mode, const char* name) {
  GameApp* app = GameApp::getInstance();
  SmartPtr<Sprite> sprite = new Sprite(name, app->getScreenWidth() / 2, app->getScreenHeight() / 2, 0);
  if (sprite->getImage()) sprite->getImage()->alignInsPoint(36);
  mode->addSprite(sprite);
}

SmartPtr<CustomButton> addProfileDialogButton(GameMode* mode, int id, const char* base, int x, int y) {
  SmartPtr<CustomButton> button = new CustomButton(id, base);
  button->setPositionInts(x, y);
  button->setLayer(1);
  mode->addControl(button);
  return button;
}

HMSelectProfileDialog::HMSelectProfileDialog(ProfileManager* manager, intptr_t value)
    : SelectProfileDialog(manager, value != 0) {
  addFlags(FLAG_UPDATE_THROUGH);
  // The same ROWS sizes the loop in onBeginMode that fills m_lNameButtons, so the base's row count
  // and the buttons agree.
  setVisibleRows(ROWS);
}

HMSelectProfileDialog::~HMSelectProfileDialog() {}

void HMSelectProfileDialog::onBeginMode() {
  QTRACE();
  // SelectProfileDialog's own onBeginMode is bypassed: the rows, arrows and buttons are made here
  // and stored in the inherited members.
  DialogMode::onBeginMode();
  // The game draws its own picture in place of the theme frame.
  getTable()->setShowFrame(false);
  addProfileDialogBackground(this, "popup_select_player");
  for (int i = 0; i < ROWS; ++i) {
    SmartPtr<ToggleButton> row = new ToggleButton("-", ID_FIRST_NAME + i);
    if (GameApp::getInstance()->getTheme()->hasButtonStyle("PlayerListboxItem")) row->setStyle("PlayerListboxItem");
    row->setPositionInts(374, 238 + 43 * i);
    row->setLayer(1);
    row->setHitTestMode(2);
    addControl(row);
    m_lNameButtons.add(row);
  }
  m_pUpButton = addProfileDialogButton(this, ID_UP, "arrow_up_normal", 658, 224);
  m_pDownButton = addProfileDialogButton(this, ID_DOWN, "arrow_down_normal", 658, 458);
  // Later moves keep this x; the y is replaced by the first onListChanged or drag.
  m_pScrollThumb = addSprite(new Sprite("slider_select_player", 663, 225, 1));
  m_pNewButton = addProfileDialogButton(this, ID_CREATE, "btn_new_", 335, 508);
  addProfileDialogButton(this, ID_DELETE, "btn_delete_", 455, 508);
  addProfileDialogButton(this, ID_SELECT, "btn_select_", 574, 508);
  addProfileDialogButton(this, ID_PLAY, "btn_play_", 421, 554);
}

void HMSelectProfileDialog::onBecomeTop() {
  QTRACE();
  SelectProfileDialog::onBecomeTop();
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", true);
  // Checked again on each return to the top, since a create or delete dialog above may have
  // changed the count.
  if (m_pNewButton) m_pNewButton->setEnabled(m_pManager->getProfileCount() < MAX_PROFILES);
}

void HMSelectProfileDialog::onLosingTop(GameMode* newTop) {
  QTRACE();
  SelectProfileDialog::onLosingTop(newTop);
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", false);
}

void HMSelectProfileDialog::onEndMode() {
  QTRACE();
  SelectProfileDialog::onEndMode();
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", false);
}

void HMSelectProfileDialog::onListChanged() {
  QTRACE();
  if (!m_pScrollThumb) return;
  // With nothing to scroll the thumb rests at the top, which also avoids a division by zero.
  // Otherwise the 193 pixels of travel are shared out: first row 1 of at most 4 gives 193 * 1 / 4
  // = 48, so y is 297.
  const int offset = m_iMaxFirst < 1 ? 0 : (THUMB_BOTTOM - THUMB_TOP) * m_iFirst / m_iMaxFirst;
  int x = 0, y = 0;
  m_pScrollThumb->getPositionInts(x, y);
  m_pScrollThumb->setPositionInts(x, THUMB_TOP + offset);
}

bool HMSelectProfileDialog::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (m_pScrollThumb && m_pScrollThumb->getImage()) {
    int tx = 0, ty = 0;
    m_pScrollThumb->getPositionInts(tx, ty);
    // The picture's bounds are relative to the sprite's position, so that is added before
    // comparing; the right and bottom edges are outside.
    const Rect canvas = m_pScrollThumb->getImage()->getBounds();
    if (x >= tx + canvas.left && x < tx + canvas.right && y >= ty + canvas.top && y < ty + canvas.bottom) {
      m_bDragging = true;
      return true;
    }
  }
  return SelectProfileDialog::onMouseButtonDown(button, x, y);
}

bool HMSelectProfileDialog::onMouseMove(int, int y) {
  QTRACE();
  if (!m_bDragging || !m_pScrollThumb) return false;
  int tx = 0, ty = 0;
  m_pScrollThumb->getPositionInts(tx, ty);
  if (y == ty) return false;
  // The thumb stops at the ends of its track however far the mouse goes beyond them.
  int pinned = y < THUMB_TOP ? THUMB_TOP : (y > THUMB_BOTTOM ? THUMB_BOTTOM : y);
  m_pScrollThumb->setPositionInts(tx, pinned);
  // The inverse of onListChanged, rounded down: y 300 with at most 4 gives 51 * 4 / 193 = 1. The
  // last position is therefore reached only at THUMB_BOTTOM.
  setFirstVisible((pinned - THUMB_TOP) * m_iMaxFirst / (THUMB_BOTTOM - THUMB_TOP));
  // The base's refresh put the thumb on the row; the drag keeps it under the mouse.
  m_pScrollThumb->setPositionInts(tx, pinned);
  return true;
}

bool HMSelectProfileDialog::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  // Cleared wherever the release falls, so a drag also ends with the mouse off the thumb.
  m_bDragging = false;
  return DialogMode::onMouseButtonUp(button, x, y);
}

void HMSelectProfileDialog::openCreateDialog(ProfileManager* manager, bool allowCancel) {
  QTRACE();
  HMCreateProfileDialog* dialog = new HMCreateProfileDialog(manager, this);
  if (!allowCancel) dialog->disallowCancel();
  GameApp::getInstance()->pushMode(dialog);
}

void HMSelectProfileDialog::openDeleteDialog(const char* displayName) {
  QTRACE();
  GameApp::getInstance()->pushMode(new HMDeleteProfileDialog(this, displayName));
}
