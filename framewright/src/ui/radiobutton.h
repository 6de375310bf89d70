// Radio buttons: one option of a set, a one-row table of a box and a label,
// two toggle buttons that mirror each other. Exclusivity is kept by the
// owner through a RadioGroup.
#pragma once

#include "graphics/font.h"
#include "qel2/list.h"
#include "ui/custombutton.h"
#include "ui/uitable.h"

class GameMode;

class RadioCustomButton : public CustomToggleButton {
 public:
  // Starts with the partner's checked state when there is a partner.
  RadioCustomButton(RadioCustomButton* partner, int id, Qel::SmartPtr<Image> normal, Qel::SmartPtr<Image> pushed,
                    Qel::SmartPtr<Image> highlight, Qel::SmartPtr<Image> disabled);
  // The partner forgets this button.
  ~RadioCustomButton() override;

  // The partner follows when it differs.
  void setChecked(bool checked) override;
  RadioCustomButton* getPartner() const { return m_pPartner; }
  void setPartner(RadioCustomButton* partner) { m_pPartner = partner; }

 private:
  RadioCustomButton* m_pPartner;  // not counted
};

class RadioButton : public Table {
 public:
  // The box images unchecked and checked.
  RadioButton(GameMode* owner, Qel::SmartPtr<Image> unchecked, Qel::SmartPtr<Image> checked, const char* key, int id);
  // The box images of the theme.
  RadioButton(GameMode* owner, const char* key, int id);
  ~RadioButton() override;

  // The buttons' callback id.
  int getValue();
  void setValue(int id);
  bool isChecked();
  void setChecked(bool checked);
  void setText(const char* text);
  const Qel::String& getText() const { return m_sText; }
  // Null is the theme font "Theme::Default".
  void setFont(Qel::SmartPtr<Font> font);

  // A radio button keeps its own size.
  void setSizeInts(int w, int h) override;

  Qel::SmartPtr<RadioCustomButton> getBox() const { return m_pBox; }
  Qel::SmartPtr<RadioCustomButton> getLabelButton() const { return m_pLabelButton; }

 private:
  void init(Qel::SmartPtr<Image> unchecked, Qel::SmartPtr<Image> checked, const char* key, int id);

  Qel::SmartPtr<RadioCustomButton> m_pBox;
  Qel::SmartPtr<RadioCustomButton> m_pLabelButton;
  Qel::SmartPtr<Font> m_pFont;
  Qel::String m_sText;
};

class RadioGroup : public Qel::List<Qel::SmartPtr<RadioButton>> {
 public:
  // Checks every option whose value is id and unchecks the others; answers
  // whether any has that value.
  bool select(int id);
};
