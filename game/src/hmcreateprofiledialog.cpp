/*
 * Builds the name entry over its own picture and makes OK store the new profile. onBeginMode lays
 * out the buttons and the edit box, whose changes come back through onCallback; the base class
 * handles the callbacks, and OK gets a check and a save on top.
 */
#include "hmcreateprofiledialog.h"

#include "core/gameapp.h"
#include "hmprofile.h"
#include "hmselectprofiledialog.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "ui/custombutton.h"
#include "ui/uitable.h"

using Qel::SmartPtr;
using Qel::String;

HMCreateProfileDialog::HMCreateProfileDialog(ProfileManager* manager, SelectProfileDialog* chooser)
    : CreateProfileDialog(manager, chooser) {
  addFlags(FLAG_UPDATE_THROUGH);
}

HMCreateProfileDialog::~HMCreateProfileDialog() {}

void HMCreateProfileDialog::onBeginMode() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  // Calls DialogMode directly, past CreateProfileDialog, so the controls have to be made here.
  DialogMode::onBeginMode();
  // The game draws its own picture in place of the theme frame.
  getTable()->setShowFrame(false);
  addProfileDialogBackground(this, "popup_create_profile");
  m_pOkButton = addProfileDialogButton(this, ID_OK, "btn_ok", 385, 433);
  // Without a cancel button, OK moves from x 385 to 465, between the two usual places.
  if (m_bAllowCancel)
    addProfileDialogButton(this, ID_CANCEL, "btn_cancel", 553, 433);
  else
    m_pOkButton->setPositionInts(465, 433);

  m_pEditBox = m_bBadConfig ? new EditBox(262, 333, 2, 240, 1) : new EditBox(381, 385, 2, 240, 1);
  addControl(m_pEditBox);
  m_pEditBox->setFont("HM::CreatePlayer");
  // 20 is the fallback when the string table sets no length.
  m_pEditBox->setMaxLength(20);
  if (app->hasString("CPD_MaxNameLength"))
    m_pEditBox->setMaxLength(Qel::stringToInt(app->getString("CPD_MaxNameLength")));
  if (app->hasString("SPD_AllowedChars")) m_pEditBox->setAllowedChars(app->getString("SPD_AllowedChars"));
  if (app->hasString("SPD_ForbiddenChars")) m_pEditBox->setForbiddenChars(app->getString("SPD_ForbiddenChars"));
  m_pEditBox->setCallbackId(ID_CHANGED);
  m_pEditBox->setFocus();
  // Runs the change handling once for the initial text, so the edit box must exist by now.
  onCallback(ID_CHANGED, 0);
}

void HMCreateProfileDialog::onBecomeTop() {
  QTRACE();
  CreateProfileDialog::onBecomeTop();
}

void HMCreateProfileDialog::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != ID_OK) {
    CreateProfileDialog::onCallback(id, value);
    return;
  }
  // Read before the base class handles OK, so the check uses the name as entered, without outer
  // spaces.
  const String name = m_pEditBox->getText().trim();
  CreateProfileDialog::onCallback(id, value);
  if (!m_pManager->hasProfile(name.getChars()))
    QTHROW(Qel::AssertFailException, "Assertion failed : g_pPM->getProfile(m_pEditBox->getText().trim())");
  m_pManager->saveProfiles();
}
