/*
 * Builds dialogs from a framed table centred on the screen. CommonDialog divides that table into a
 * content row and a button row, and leads clicks and keys alike through onCallback to onYes, onNo,
 * onOk or onCancel, which end the mode and report to the target. DlgYesNo fills its tables in the
 * constructor, DlgMessage when its mode begins. Contents should be in place before layout is
 * called, as the centring depends on the table's size.
 */
#include "ui/dialogmode.h"

#include "core/gameapp.h"
#include "graphics/image.h"
#include "graphics/rect.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;

// ---------------------------------------------------------------------------
// DialogMode

DialogMode::DialogMode(bool pauseBelow) : m_iMaxLabelWidth(500) {
  QTRACE();
  addFlags(FLAG_SEE_THROUGH);
  // The flag is left out when the mode below is to pause.
  if (!pauseBelow) addFlags(FLAG_UPDATE_THROUGH);
  m_pTable = new Table(this);
  m_pTable->setShowFrame(true);
  m_pTable->setSizeInts(1, 1);
}

DialogMode::~DialogMode() {
  QTRACE();
  m_pLabelFont.release();
  m_pTable.release();
}

void DialogMode::onBeginMode() {
  QTRACE();
  addScreenDimmer(0.5f);
}

void DialogMode::onEndMode() {
  QTRACE();
  m_pTable->setVisible(false);
}

void DialogMode::onBecomeTop() {
  QTRACE();
  GameApp::getInstance()->showCursor(true);
  // Repeated each time the dialog comes to the top, so the position follows the current table and
  // screen sizes.
  layout();
}

SmartPtr<Table> DialogMode::getTable() { return m_pTable; }

void DialogMode::layout() {
  QTRACE();
  // The first relayout settles the size that the centring needs, and the second arranges the items
  // at the final position. A 300 by 200 table on an 800 by 600 screen goes to 250, 200.
  m_pTable->relayout();
  int w = 0, h = 0;
  m_pTable->getSizeInts(w, h);
  GameApp* app = GameApp::getInstance();
  m_pTable->setPositionInts((app->getScreenWidth() - w) / 2, (app->getScreenHeight() - h) / 2);
  m_pTable->setVisible(true);
  m_pTable->relayout();
}

void DialogMode::addImageToTable(SmartPtr<Table> table, SmartPtr<Image> image, int align) {
  QTRACE();
  SmartPtr<Sprite> sprite = new Sprite(image, 0, 0, 0);
  addSprite(sprite);
  table->addItem(sprite, align);
}

void DialogMode::addNamedImageToTable(SmartPtr<Table> table, const char* imageName, int align) {
  QTRACE();
  addImageToTable(table, GameApp::getInstance()->getImage(imageName), align);
}

void DialogMode::addImage(SmartPtr<Image> image, int align) { addImageToTable(getTable(), image, align); }

void DialogMode::addNamedImage(const char* imageName, int align) {
  addNamedImageToTable(getTable(), imageName, align);
}

SmartPtr<Label> DialogMode::addLabelToTable(SmartPtr<Table> table, const char* text, int align) {
  QTRACE();
  SmartPtr<Label> label = new Label(text ? text : "");
  // The font must be set before the label is measured, since it affects the width.
  if (m_pLabelFont) label->setFont(m_pLabelFont);
  const Rect bounds = label->getBounds();
  // With the initial limit of 500, a label 620 wide is given a text width of 500 and one 480 wide
  // is left alone.
  if (bounds.right - bounds.left > m_iMaxLabelWidth) label->setTextWidth(m_iMaxLabelWidth, true);
  addSprite(label);
  table->addItem(label, align);
  return label;
}

SmartPtr<Label> DialogMode::addLabel(const char* text, int align) { return addLabelToTable(getTable(), text, align); }

SmartPtr<Label> DialogMode::addItemToTable(SmartPtr<Table> table, const char* key, int align) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  // An image of that name wins over a string-table entry, and a key that is neither is shown as
  // plain text. Null tells the caller that a picture was added and there is no label.
  if (app->imageExists(key)) {
    addNamedImageToTable(table, key, align);
    return SmartPtr<Label>();
  }
  if (app->hasString(key)) return addLabelToTable(table, app->getString(key), align);
  return addLabelToTable(table, key, align);
}

SmartPtr<Label> DialogMode::addItem(const char* key, int align) { return addItemToTable(getTable(), key, align); }

void DialogMode::setFrameStyle(const char* style) { m_pTable->setFrameStyle(style); }

SmartPtr<Label> DialogMode::addTitle(const char* key, int align) {
  QTRACE();
  SmartPtr<Label> label = addItem(key, align);
  // A title key that names an image yields no label, so there is no font to set.
  if (label) {
    SmartPtr<Theme> theme = GameApp::getInstance()->getTheme();
    if (theme) label->setFont(theme->getFont("Theme::DialogTitle"));
  }
  return label;
}

SmartPtr<Button> DialogMode::makeButton(const char* key, int id) {
  QTRACE();
  SmartPtr<Button> button = new Button(key, id);
  // The button joins the mode but no table; placing it is left to the caller.
  addControl(button);
  return button;
}

// ---------------------------------------------------------------------------
// CommonDialog

CommonDialog::CommonDialog(ICallbackTarget* target)
    : DialogMode(true), m_iYesId(-1), m_iNoId(-1), m_iOkId(-1), m_iCancelId(-1), m_pTarget(target) {
  // An id of -1 means the dialog has no such answer: the keys pass over it and answer() doesn't
  // report it. Subclasses set the ids they use.
  QTRACE();
  SmartPtr<Table> table = getTable();
  m_pContentTable = new Table(this);
  table->addRow();
  table->addCell(1);
  table->addItem(m_pContentTable, 1);
  m_pButtonTable = new Table(this);
  table->addRow();
  table->addCell(1);
  table->addItem(m_pButtonTable, 36);
}

CommonDialog::~CommonDialog() {
  QTRACE();
  m_pContentTable.release();
  m_pButtonTable.release();
}

void CommonDialog::onCallback(int id, intptr_t) {
  QTRACE();
  // Buttons send the dialog's fixed ids, and the handlers swap them for the caller's. In a
  // DlgYesNo made with yesId 7, the yes button arrives as ID_YES and the target receives 7.
  switch (id) {
    case ID_YES:
      onYes();
      break;
    case ID_NO:
      onNo();
      break;
    case ID_OK:
      onOk();
      break;
    case ID_CANCEL:
      onCancel();
      break;
    default:
      break;
  }
}

bool CommonDialog::onKeyDown(int key, int) {
  QTRACE();
  // Return prefers yes to ok, and Escape prefers cancel to no. A DlgMessage sets only the ok id,
  // so Return closes it while Escape is answered with false.
  if (key == KEY_RETURN) {
    if (m_iYesId != -1) {
      onCallback(ID_YES, 0);
      return true;
    }
    if (m_iOkId != -1) {
      onCallback(ID_OK, 0);
      return true;
    }
    return false;
  }
  if (key == KEY_ESCAPE) {
    if (m_iCancelId != -1) {
      onCallback(ID_CANCEL, 0);
      return true;
    }
    if (m_iNoId != -1) {
      onCallback(ID_NO, 0);
      return true;
    }
  }
  return false;
}

void CommonDialog::answer(int id) {
  QTRACE();
  // The mode is ended before the target hears the answer, so anything the target starts comes
  // after this dialog's end.
  endMode();
  if (id != -1 && m_pTarget) m_pTarget->onCallback(id, 0);
}

void CommonDialog::onYes() { answer(m_iYesId); }
void CommonDialog::onNo() { answer(m_iNoId); }
void CommonDialog::onOk() { answer(m_iOkId); }
void CommonDialog::onCancel() { answer(m_iCancelId); }

SmartPtr<Table> CommonDialog::getContentTable() { return m_pContentTable; }
SmartPtr<Table> CommonDialog::getButtonTable() { return m_pButtonTable; }

void CommonDialog::addButton(SmartPtr<Button> button) {
  QTRACE();
  // The dialogs below hand their buttons to the mode themselves, and this test keeps them from
  // being added twice.
  if (!hasSprite(button)) addControl(button);
  m_pButtonTable->addCell(1);
  m_pButtonTable->addItem(button, 36);
}

void CommonDialog::addNamedImage(const char* imageName, int align) {
  m_pContentTable->addRow();
  addNamedImageToTable(m_pContentTable, imageName, align);
}

SmartPtr<Label> CommonDialog::addLabel(const char* text, int align) {
  // Each label gets a row of its own, so the contents stack downwards.
  m_pContentTable->addRow();
  return addLabelToTable(m_pContentTable, text, align);
}

// ---------------------------------------------------------------------------
// DlgYesNo, DlgMessage

DlgYesNo::DlgYesNo(ICallbackTarget* target, const char* text, int yesId, int noId) : CommonDialog(target) {
  QTRACE();
  m_iYesId = yesId;
  m_iNoId = noId;
  // Null or empty text leaves the content table without a label.
  if (text && *text) addLabelToTable(getContentTable(), text, 1);
  SmartPtr<Button> yes = new Button("yes", ID_YES);
  addControl(yes);
  addButton(yes);
  SmartPtr<Button> no = new Button("no", ID_NO);
  addControl(no);
  addButton(no);
  layout();
}

DlgYesNo::~DlgYesNo() {}

DlgMessage::DlgMessage(ICallbackTarget* target, const char* text, int okId)
    : CommonDialog(target), m_sText(text && *text ? text : "") {
  QTRACE();
  m_iOkId = okId;
}

DlgMessage::~DlgMessage() {}

void DlgMessage::onBeginMode() {
  QTRACE();
  // The contents are built here and not in the constructor; a second begin of the same dialog
  // would add another label and button.
  if (m_sText.length() > 0) {
    SmartPtr<Label> label = addLabelToTable(getContentTable(), m_sText.getChars(), 1);
    // Replaces the limit that addLabelToTable may just have applied: a text 700 wide is first set
    // to 500 and then to 600.
    label->setTextWidth(600, true);
  }
  SmartPtr<Button> ok = new Button("ok", ID_OK);
  addControl(ok);
  addButton(ok);
  // Runs after the label and the button are in their tables, so that both count towards the size
  // being centred.
  layout();
  DialogMode::onBeginMode();
}
