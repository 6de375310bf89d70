#include "ui/radiobutton.h"

#include "ui/label.h"

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;

namespace {

constexpr int kNoHighlightSound = Button::FLAG_NO_HIGHLIGHT_SOUND;
constexpr int kVCenter = 0x20;
const char* const kDefaultFont = "Theme::Default";

SmartPtr<Font> themeFont() { return GameApp::getInstance()->getTheme()->getFont(kDefaultFont); }

// One line of text drawn with the font into an image of its size.
SmartPtr<Image> textImage(SmartPtr<Font> font, const char* text) {
  GameApp* app = GameApp::getInstance();
  SmartPtr<Image> image = app->createImage(font->getTextWidth(text), font->getLineHeight(), true);
  if (text[0] && image->getWidth() > 0) font->draw(image, 0, 0, text);
  return image;
}

}  // namespace

RadioCustomButton::RadioCustomButton(RadioCustomButton* partner, int id, SmartPtr<Image> normal,
                                     SmartPtr<Image> pushed, SmartPtr<Image> highlight, SmartPtr<Image> disabled)
    : CustomToggleButton(id, normal, pushed, highlight, disabled), m_pPartner(partner) {
  if (partner) setChecked(partner->isChecked());
}

RadioCustomButton::~RadioCustomButton() {
  if (m_pPartner && m_pPartner->m_pPartner == this) m_pPartner->m_pPartner = nullptr;
}

void RadioCustomButton::setChecked(bool checked) {
  ToggleButton::setChecked(checked);
  if (m_pPartner && m_pPartner->isChecked() != checked) m_pPartner->setChecked(checked);
}

// ---------------------------------------------------------------------------

RadioButton::RadioButton(GameMode* owner, SmartPtr<Image> unchecked, SmartPtr<Image> checked, const char* key, int id)
    : Table(owner) {
  init(unchecked, checked, key, id);
}

RadioButton::RadioButton(GameMode* owner, const char* key, int id) : Table(owner) {
  SmartPtr<Image> unchecked, checked;
  GameApp::getInstance()->getTheme()->getRadioButtonImages(unchecked, checked);
  init(unchecked, checked, key, id);
}

RadioButton::~RadioButton() {}

void RadioButton::init(SmartPtr<Image> unchecked, SmartPtr<Image> checked, const char* key, int id) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  GameMode* owner = getMode();
  const char* name = key ? key : "";
  setName((Qel::String("Radio::") + name).getChars());
  const bool imageLabel = app->imageExists(name);
  Qel::String labelText;
  if (!imageLabel) labelText = app->hasString(name) ? app->getString(name) : name;

  addCell(1);
  m_pBox = new RadioCustomButton(nullptr, id, unchecked, checked, unchecked, SmartPtr<Image>());
  m_pBox->setFlags(kNoHighlightSound);
  owner->addControl(m_pBox);
  addItem(m_pBox, kVCenter);

  SmartPtr<Image> label = imageLabel ? app->getImage(name) : textImage(themeFont(), "");
  addCell(1);
  m_pLabelButton = new RadioCustomButton(m_pBox.get(), id, label, label, label, label);
  m_pLabelButton->setFlags(kNoHighlightSound);
  owner->addControl(m_pLabelButton);
  addItem(m_pLabelButton, kVCenter);

  m_pBox->setPartner(m_pLabelButton.get());
  m_pBox->setChecked(m_pLabelButton->isChecked());
  if (!imageLabel) setText(labelText.getChars());
  m_pBox->setHitTestMode(Sprite::HIT_CONTENT);
  m_pLabelButton->setHitTestMode(Sprite::HIT_CONTENT);
}

int RadioButton::getValue() { return m_pBox->getCallbackId(); }

void RadioButton::setValue(int id) {
  m_pBox->setCallbackId(id);
  m_pLabelButton->setCallbackId(id);
}

bool RadioButton::isChecked() { return m_pBox->isChecked(); }

void RadioButton::setChecked(bool checked) { m_pBox->setChecked(checked); }

void RadioButton::setText(const char* text) {
  QTRACE();
  m_sText = text ? text : "";
  SmartPtr<Label> label(new Label(m_sText.getChars()));
  if (m_pFont) label->setFont(m_pFont);
  SmartPtr<Image> image = label->getImage();
  m_pLabelButton->setImages(image, image, image, image);
}

void RadioButton::setFont(SmartPtr<Font> font) {
  m_pFont = font;
  setText(m_sText.getChars());
}

void RadioButton::setSizeInts(int, int) {}

// ---------------------------------------------------------------------------

bool RadioGroup::select(int id) {
  QTRACE();
  bool any = false;
  for (int i = 0; i < size(); ++i) {
    SmartPtr<RadioButton> radio = get(i);
    const bool match = radio->getValue() == id;
    radio->setChecked(match);
    any = any || match;
  }
  return any;
}
