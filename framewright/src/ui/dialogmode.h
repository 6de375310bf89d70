// Dialog modes: a dialog is a mode of its own, pushed over the current
// screen. It dims what lies below, shows its content centred in a framed
// table, takes the input while on top and ends itself once answered.
// CommonDialog adds a content area over a row of buttons and four answers
// told to a target after the dialog ended; DlgYesNo and DlgMessage are the
// ready-made yes/no question and message.
#pragma once

#include <cstdint>

#include "core/gamemode.h"
#include "graphics/font.h"
#include "qel2/str.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/uitable.h"

class DialogMode : public GameMode {
 public:
  // Key codes of the platform the dialogs answer to.
  static constexpr int KEY_RETURN = 13;
  static constexpr int KEY_ESCAPE = 27;
  static constexpr int KEY_SPACE = 32;
  static constexpr int KEY_KP_ENTER = 271;

  // The modes below stay drawn; they keep updating unless pauseBelow.
  explicit DialogMode(bool pauseBelow);
  ~DialogMode() override;

  // The 0.5 screen dimmer.
  void onBeginMode() override;
  // Hides the table.
  void onEndMode() override;
  // Shows the cursor and centres the table.
  void onBecomeTop() override;

  virtual Qel::SmartPtr<Table> getTable();
  // Measures, centres on the screen (halves truncated) and shows the table.
  virtual void layout();
  virtual void addImageToTable(Qel::SmartPtr<Table> table, Qel::SmartPtr<Image> image, int align);
  // Raises the loader's resource error for a missing image.
  virtual void addNamedImageToTable(Qel::SmartPtr<Table> table, const char* imageName, int align);
  virtual void addImage(Qel::SmartPtr<Image> image, int align);
  virtual void addNamedImage(const char* imageName, int align);
  // A label wider than the maximum label width is wrapped to it.
  virtual Qel::SmartPtr<Label> addLabelToTable(Qel::SmartPtr<Table> table, const char* text, int align);
  virtual Qel::SmartPtr<Label> addLabel(const char* text, int align);
  // The image of that name (answering null), else the string-table text of
  // the key, else the key itself as a label.
  virtual Qel::SmartPtr<Label> addItemToTable(Qel::SmartPtr<Table> table, const char* key, int align);
  virtual Qel::SmartPtr<Label> addItem(const char* key, int align);

  void setMaxLabelWidth(int width) { m_iMaxLabelWidth = width; }
  int getMaxLabelWidth() const { return m_iMaxLabelWidth; }
  void setLabelFont(Qel::SmartPtr<Font> font) { m_pLabelFont = font; }
  Qel::SmartPtr<Font> getLabelFont() const { return m_pLabelFont; }
  void setFrameStyle(const char* style);

 protected:
  // A title row item: a label gets the theme's dialog title font.
  Qel::SmartPtr<Label> addTitle(const char* key, int align);
  // A button of the key and id, added to the dialog as a control.
  Qel::SmartPtr<Button> makeButton(const char* key, int id);

 private:
  Qel::SmartPtr<Table> m_pTable;
  int m_iMaxLabelWidth;
  Qel::SmartPtr<Font> m_pLabelFont;
};

class CommonDialog : public DialogMode {
 public:
  // Button ids inside the dialog.
  static constexpr int ID_OK = 1;
  static constexpr int ID_YES = 2;
  static constexpr int ID_CANCEL = 3;
  static constexpr int ID_NO = 4;

  // target may be null: the answers then reach nobody.
  explicit CommonDialog(ICallbackTarget* target);
  ~CommonDialog() override;

  // Maps the button ids to the answers.
  void onCallback(int id, intptr_t value) override;
  // Return answers yes (else ok), Escape cancel (else no).
  bool onKeyDown(int key, int modifiers) override;

  // Each ends the dialog, then tells the target the answer's id unless -1.
  virtual void onYes();
  virtual void onNo();
  virtual void onOk();
  virtual void onCancel();
  virtual Qel::SmartPtr<Table> getContentTable();
  virtual Qel::SmartPtr<Table> getButtonTable();
  // Adds the button to the dialog when not yet there, then a cell of the
  // button row.
  virtual void addButton(Qel::SmartPtr<Button> button);

  // Images and labels added this way get a row of the content table each.
  void addNamedImage(const char* imageName, int align) override;
  Qel::SmartPtr<Label> addLabel(const char* text, int align) override;

  int getYesId() const { return m_iYesId; }
  int getNoId() const { return m_iNoId; }
  int getOkId() const { return m_iOkId; }
  int getCancelId() const { return m_iCancelId; }
  ICallbackTarget* getTarget() const { return m_pTarget; }

 protected:
  int m_iYesId;
  int m_iNoId;
  int m_iOkId;
  int m_iCancelId;

 private:
  void answer(int id);

  ICallbackTarget* m_pTarget;  // not owned
  Qel::SmartPtr<Table> m_pContentTable;
  Qel::SmartPtr<Table> m_pButtonTable;
};

// A question with "yes" and "no"; its content is built by the constructor.
class DlgYesNo : public CommonDialog {
 public:
  DlgYesNo(ICallbackTarget* target, const char* text, int yesId, int noId);
  ~DlgYesNo() override;
};

// A message wrapped at 600 pixels with an "ok" button.
class DlgMessage : public CommonDialog {
 public:
  DlgMessage(ICallbackTarget* target, const char* text, int okId);
  ~DlgMessage() override;
  void onBeginMode() override;
  const Qel::String& getText() const { return m_sText; }

 private:
  Qel::String m_sText;
};
