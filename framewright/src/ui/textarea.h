// TextArea: a text of any length in a box of fixed size, drawn with the
// largest size of its theme font at which the wrapped text fits the box,
// into an image exactly the size of the box.
#pragma once

#include "core/color.h"
#include "graphics/font.h"
#include "graphics/rect.h"
#include "qel2/str.h"
#include "ui/control.h"

class TextArea : public Control {
 public:
  TextArea(const char* themeFontName, const char* text, int width, int height);
  ~TextArea() override;

  // The box size, whatever the image.
  int getWidth() override;
  int getHeight() override;
  void updateAppearance() override;
  // An equal text changes nothing.
  virtual void setText(const char* text);

  Qel::String getText() const { return m_sText; }
  // The part of the box (in the box's own coordinates) the text is drawn on.
  Rect getTextRect();
  using Control::setSize;
  // The box size; lays out again.
  void setSize(int width, int height);
  // Takes that theme font's text colour.
  void setFont(const char* themeFontName);
  // Places the image's insertion point; redraws without a new fit.
  void setAlignment(int flags);
  int getAlignment() const { return m_nAlign; }
  Qel::SmartPtr<Font> getFont() const { return m_pFont; }
  int getFontSize() const { return m_pFont->getSize(); }
  int getThemeFontSize() const;

 private:
  void relayout();

  Qel::SmartPtr<Font> m_pFont;
  Qel::String m_sFontName;
  Qel::String m_sText;
  int m_nWidth;
  int m_nHeight;
  int m_nAlign = 9;
  Color m_textColor;
};
