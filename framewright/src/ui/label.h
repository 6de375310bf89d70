// Label: a control showing a text drawn with a theme font into a fresh
// image (or onto a copy of a background image) whenever its look changes.
// Styling changes work on a private copy of the font.
#pragma once

#include "core/color.h"
#include "core/point.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "qel2/str.h"
#include "ui/control.h"

class Label : public Control {
 public:
  explicit Label(const char* text);
  Label(Qel::String text, int x, int y, int layer);
  Label(const char* text, const Point& position, int layer);
  Label(Qel::String text, int x, int y, int layer, int textWidth, int enabled);
  Label(Qel::String text, int x, int y, int layer, Qel::SmartPtr<Image> background, int enabled);
  ~Label() override;

  void updateAppearance() override;
  // Redraws only when the text differs.
  virtual void setText(const char* text);
  // The margin on every side of the text; automatic while below 0.
  virtual int getTextOffsetY();
  virtual void setTextOffsetY(int offset);
  // The fixed text width, or the measured width of the text.
  virtual int getTextWidth();

  Qel::String getText() const { return m_sText; }
  // The text, or the mask once per UTF-8 character while a mask is set.
  Qel::String getDisplayText() const;
  void setMask(Qel::String mask) { m_sMask = mask; }
  void setTextWidth(int width, bool updateLines);
  // The stored width: 0 when the text is measured.
  int getFixedTextWidth() const { return m_nTextWidth; }
  void setLineCount(int count);
  int getLineCount() const { return m_nLineCount; }
  void updateLineCount();
  void setFont(const char* themeFontName);
  void setFont(Qel::SmartPtr<Font> font);
  Qel::SmartPtr<Font> getFont() const { return m_pFont; }
  void setTextAlign(int flags);
  void setTextColor(Color color);
  void setShadowColor(Color color);
  void setBackground(Qel::SmartPtr<Image> background);
  Qel::SmartPtr<Image> getBackground() const { return m_pBackground; }
  void setBackgroundFrame(int width, int height, const char* frameStyle, int insertionX, int insertionY);

 private:
  void init(int textWidth);

  Qel::String m_sText;
  Qel::SmartPtr<Font> m_pFont;
  Qel::SmartPtr<Image> m_pBackground;
  int m_nTextWidth = 0;
  int m_nLineCount = 1;
  int m_nTextOffset = -1;
  Qel::String m_sMask;
};
