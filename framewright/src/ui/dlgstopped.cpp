#include "ui/dlgstopped.h"

#include "core/gameapp.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;

DlgStopped::DlgStopped(const char* title, const char* text)
    : CommonDialog(nullptr), m_sTitle(title ? title : ""), m_sText(text ? text : "") {
  // OK and Return answer it; the answer reaches nobody.
  m_iOkId = ID_OK;
}

DlgStopped::~DlgStopped() {}

void DlgStopped::onBeginMode() {
  QTRACE();
  // The title in the theme's title font, measured in it.
  const SmartPtr<Font> textFont = getLabelFont();
  SmartPtr<Theme> theme = GameApp::getInstance()->getTheme();
  if (theme) setLabelFont(theme->getFont("Theme::DialogTitle"));
  addLabel(m_sTitle.getChars(), 4);
  setLabelFont(textFont);
  SmartPtr<Label> label = addLabel(m_sText.getChars(), 1);
  label->setTextWidth(600, true);
  SmartPtr<Button> ok = new Button("OK", ID_OK);
  addControl(ok);
  addButton(ok);
  layout();
  DialogMode::onBeginMode();
}
