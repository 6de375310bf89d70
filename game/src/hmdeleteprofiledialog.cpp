/*
 * Asks whether to delete a profile, with the game's own picture, the profile's name and two
 * buttons that carry the base dialog's confirm and cancel ids.
 */
#include "hmdeleteprofiledialog.h"

#include "core/gameapp.h"
#include "hmselectprofiledialog.h"
#include "qel2/trace.h"
#include "ui/textarea.h"
#include "ui/uitable.h"

using Qel::SmartPtr;

HMDeleteProfileDialog::HMDeleteProfileDialog(SelectProfileDialog* chooser, const char* name)
    : DeleteProfileDialog(chooser, name) {
  addFlags(FLAG_UPDATE_THROUGH);
}

HMDeleteProfileDialog::~HMDeleteProfileDialog() {}

void HMDeleteProfileDialog::onBeginMode() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  // Calls DialogMode directly and so passes over DeleteProfileDialog's own step; the picture, name
  // and buttons are all added below.
  DialogMode::onBeginMode();
  // The game draws its own picture in place of the theme frame.
  getTable()->setShowFrame(false);
  addProfileDialogBackground(this, "popup_delete_player");
  SmartPtr<TextArea> name = new TextArea("HM::DeletePlayer", m_sName.getChars(), 270, 40);
  name->setPositionInts(app->getScreenWidth() / 2 - name->getWidth() / 2, 379);
  name->setLayer(1);
  addSprite(name);
  addProfileDialogButton(this, ID_CONFIRM, "btn_yes", 394, 427);
  addProfileDialogButton(this, ID_CANCEL, "btn_no", 535, 427);
}
