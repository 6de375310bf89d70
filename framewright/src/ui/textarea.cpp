#include "ui/textarea.h"

#include "core/gameapp.h"
#include "graphics/rect.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;

TextArea::TextArea(const char* themeFontName, const char* text, int width, int height)
    : Control(0, 0, 0, false), m_sFontName(themeFontName), m_sText(text), m_nWidth(width), m_nHeight(height) {
  m_textColor = getThemeFont(themeFontName)->getTextColor();
  setHitTestMode(HIT_CONTENT);
  setTakesFocus(false);
  m_nAlign = 9;
  relayout();
}

TextArea::~TextArea() {}

int TextArea::getWidth() { return m_nWidth; }

int TextArea::getHeight() { return m_nHeight; }

Rect TextArea::getTextRect() { return m_pFont->getTextBounds(Rect(0, 0, m_nWidth, m_nHeight), m_sText.getChars()); }

int TextArea::getThemeFontSize() const { return getThemeFont(m_sFontName.getChars())->getSize(); }

void TextArea::setText(const char* text) {
  if (m_sText == (text ? text : "")) return;
  m_sText = text;
  relayout();
}

void TextArea::setSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  relayout();
}

void TextArea::setFont(const char* themeFontName) {
  m_sFontName = themeFontName;
  m_textColor = getThemeFont(themeFontName)->getTextColor();
  relayout();
}

void TextArea::setAlignment(int flags) {
  m_nAlign = flags;
  updateAppearance();
}

void TextArea::relayout() {
  QTRACE();
  m_pFont = findFittingFont(m_sFontName.getChars(), m_nWidth, m_nHeight, m_sText.getChars(), nullptr, false);
  m_pFont->setTextColor(m_textColor);
  updateAppearance();
}

void TextArea::updateAppearance() {
  QTRACE();
  SmartPtr<Image> image = GameApp::getInstance()->createImage(m_nWidth, m_nHeight, true);
  m_pFont->drawText(image, Rect(0, 0, m_nWidth, m_nHeight), m_sText.getChars());
  setImage(image);
  image->alignInsPoint(m_nAlign);
}
