/*
 * Draws a text into an image and hands that to the control through setImage(). Changes of text,
 * font, width, line count or background are stored first and end in updateAppearance(), which
 * rebuilds the picture from the stored values. The call is virtual, so a derived class such as
 * EditBox can add its own drawing. setMask() alone does not redraw: a new mask shows from the next
 * redraw on.
 */
#include "ui/label.h"

#include "core/gameapp.h"
#include "graphics/rect.h"
#include "qel2/list.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;
using Qel::String;

Label::Label(const char* text) : Control(0, 0, 0, false), m_sText(text) { init(0); }

Label::Label(String text, int x, int y, int layer) : Control(x, y, layer, false), m_sText(text) { init(0); }

Label::Label(const char* text, const Point& position, int layer)
    : Control(static_cast<int>(position.x), static_cast<int>(position.y), layer, false), m_sText(text) {
  init(0);
}

Label::Label(String text, int x, int y, int layer, int textWidth, int enabled)
    : Control(x, y, layer, enabled != 0), m_sText(text) {
  init(textWidth);
}

Label::Label(String text, int x, int y, int layer, SmartPtr<Image> background, int enabled)
    : Control(x, y, layer, enabled != 0), m_sText(text), m_pBackground(background) {
  init(0);
}

Label::~Label() {}

void Label::init(int textWidth) {
  setHitTestMode(HIT_CONTENT);
  m_nTextWidth = textWidth;
  // The font has to be in place before the first drawing, which measures with it.
  m_pFont = getThemeFont("Theme::Default");
  m_nLineCount = 1;
  m_nTextOffset = -1;
  setTakesFocus(false);
  // Not virtual here: a derived class redraws once it is built.
  Label::updateAppearance();
}

void Label::setText(const char* text) {
  QTRACE();
  if (m_sText == (text ? text : "")) return;
  m_sText = text;
  updateAppearance();
}

String Label::getDisplayText() const {
  if (m_sMask.length() == 0) return m_sText;
  String shown;
  // Counts characters, not bytes, so a three-character text with the mask "*" shows "***" even if
  // it holds multi-byte characters.
  for (int i = m_sText.charCount(); i > 0; --i) shown += m_sMask;
  return shown;
}

int Label::getTextOffsetY() {
  if (m_nTextOffset >= 0) return m_nTextOffset;
  int lh = m_pFont->getLineHeight();
  if (notNULL(m_pBackground)) {
    int bh = m_pBackground->getHeight();
    // Centres a single line: a background 40 high and a line height of 20 give 10. A background
    // lower than the line gives 0, never a negative margin.
    return bh < lh ? 0 : (bh - lh) / 2;
  }
  return lh / 6;
}

void Label::setTextOffsetY(int offset) {
  m_nTextOffset = offset;
  updateAppearance();
}

int Label::getTextWidth() {
  if (m_nTextWidth != 0) return m_nTextWidth;
  return m_pFont->getTextWidth(m_sText.getChars());
}

void Label::setTextWidth(int width, bool updateLines) {
  m_nTextWidth = width;
  // updateLineCount() redraws through setLineCount(); the call below still has to redraw for
  // callers that leave the line count alone.
  if (updateLines) updateLineCount();
  updateAppearance();
}

void Label::setLineCount(int count) {
  m_nLineCount = count;
  updateAppearance();
}

void Label::updateLineCount() {
  int lines = 1;
  if (m_nTextWidth != 0) {
    int n = m_pFont->wrapText(m_sText.getChars(), m_nTextWidth).size();
    if (n > 1) lines = n;
  }
  setLineCount(lines);
}

void Label::setFont(const char* themeFontName) { setFont(getThemeFont(themeFontName)); }

void Label::setFont(SmartPtr<Font> font) {
  m_pFont = font;
  updateAppearance();
}

void Label::setTextAlign(int flags) {
  // Other holders of the same font must not change with this label. Cloning the current font also
  // keeps stylings set earlier.
  SmartPtr<Font> copy = m_pFont->clone();
  copy->setTextAlign(flags);
  setFont(copy);
}

void Label::setTextColor(Color color) {
  SmartPtr<Font> copy = m_pFont->clone();
  copy->setTextColor(color);
  setFont(copy);
}

void Label::setShadowColor(Color color) {
  SmartPtr<Font> copy = m_pFont->clone();
  copy->setDrawShadow(true);
  copy->setShadowColor(color);
  setFont(copy);
}

void Label::setBackground(SmartPtr<Image> background) {
  m_pBackground = background;
  updateAppearance();
}

void Label::setBackgroundFrame(int width, int height, const char* frameStyle, int insertionX, int insertionY) {
  SmartPtr<Image> frame = GameApp::getInstance()->getTheme()->createFrameImage(width, height, frameStyle);
  frame->setInsPointXY(insertionX, insertionY);
  setBackground(frame);
}

void Label::updateAppearance() {
  QTRACE();
  int pad = getTextOffsetY();
  int w = getTextWidth();
  int lh = m_pFont->getLineHeight();
  // A text width of 100 with a margin of 4 gives 108; a background then caps the size at its own.
  int width = w + 2 * pad;
  int height = m_nLineCount * lh + 2 * pad;
  if (notNULL(m_pBackground)) {
    if (width > m_pBackground->getWidth()) width = m_pBackground->getWidth();
    if (height > m_pBackground->getHeight()) height = m_pBackground->getHeight();
  }
  String shown = getDisplayText();
  Rect box = m_pFont->getWrappedTextRect(Rect(0, 0, w, height), shown.getChars());
  box.offset(pad, pad);
  int h = box.getBottom() - box.getTop();
  // A text box without height still gets an image one line high.
  if (h == 0) h = lh;
  // Drawing goes to a new image each time; on the background itself, the old text would stay under
  // the new one.
  SmartPtr<Image> target;
  if (notNULL(m_pBackground))
    target = m_pBackground->clone(true);
  else
    target = GameApp::getInstance()->createImage(width, h + 2 * pad, true);
  m_pFont->drawText(target, box, shown.getChars());
  setImage(target);
}
