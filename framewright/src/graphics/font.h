// Font: the abstract text renderer. It holds the text settings every kind
// of font shares, wraps text to a width and lays wrapped, aligned, shadowed
// and justified text out inside a rectangle of an image; the kinds of font
// measure and draw single lines. FontFactory makes fonts of one font class
// from spec tokens; the registry finds factories by class name.
#pragma once

#include "core/color.h"
#include "graphics/image.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "graphics/rect.h"

class Font;

class FontFactory : public Qel::RefCountedObject {
 public:
  ~FontFactory() override;
  virtual Qel::SmartPtr<Font> create(const Qel::List<Qel::String>& spec) = 0;
  // Writes parameter `which` into the font spec; false when there is no such
  // parameter.
  virtual bool setParameter(Qel::List<Qel::String>& spec, int which, int value);
  virtual bool setTextParameter(Qel::List<Qel::String>& spec, int which, const char* value);
  // -1 when there is no such parameter.
  virtual int getParameter(const Qel::List<Qel::String>& spec, int which);
  virtual Qel::String getTextParameter(const Qel::List<Qel::String>& spec, int which);
};

class Font : public Qel::RefCountedObject {
 public:
  // Alignment flags. The horizontal rule reads the low three bits: all three
  // justify, otherwise HCENTER wins over RIGHT and RIGHT over LEFT.
  static constexpr int ALIGN_LEFT = 1;
  static constexpr int ALIGN_RIGHT = 2;
  static constexpr int ALIGN_HCENTER = 4;
  static constexpr int ALIGN_TOP = 8;
  static constexpr int ALIGN_BOTTOM = 16;
  static constexpr int ALIGN_VCENTER = 32;
  static constexpr int ALIGN_MIDDLE = ALIGN_HCENTER | ALIGN_VCENTER;
  static constexpr int ALIGN_JUSTIFY = ALIGN_LEFT | ALIGN_RIGHT | ALIGN_HCENTER;

  Font();
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // An independent font of the same kind and data with the same settings.
  virtual Qel::SmartPtr<Font> clone() = 0;
  virtual void drawText(Qel::SmartPtr<Image> target, const Rect& rect, const char* text);
  // Wraps, aligns and draws the text inside rect; rect then holds the area
  // covered.
  virtual void drawTextAndMeasure(Qel::SmartPtr<Image> target, Rect& rect, const char* text);
  // Draws one line, its left end at x and its top at y, shadow included.
  virtual void draw(Qel::SmartPtr<Image> target, int x, int y, const char* text) = 0;
  virtual bool hasGlyph(char c) = 0;
  // Width of the widest line of the text.
  virtual int getTextWidth(const char* text) = 0;
  virtual int getLineHeight() = 0;
  virtual int getSize() = 0;
  virtual Qel::String getName() = 0;
  virtual void setTrimLines(bool trim);
  virtual bool getTrimLines();
  virtual void setTextColor(Color color);
  virtual Color getTextColor();
  virtual void setDrawShadow(bool draw);
  virtual bool getDrawShadow();
  virtual void setShadowColor(Color color);
  virtual Color getShadowColor();
  virtual void setShadowOffset(int offset);
  virtual int getShadowOffset();
  virtual void setTextAlign(int flags);
  virtual int getTextAlign();
  virtual int getExtraLineSpacing();
  virtual void setExtraLineSpacing(int pixels);
  // The text settings of the other font, through its getters.
  virtual void copySettings(Font* other);
  virtual void setSpec(Qel::SmartPtr<FontFactory> factory, const Qel::List<Qel::String>& spec);
  virtual Qel::List<Qel::String> getSpec();
  virtual Qel::SmartPtr<FontFactory> getFactory();
  // Draws the words of the line spread over width.
  virtual void drawJustified(Qel::SmartPtr<Image> target, int x, int y, int width, const char* line);

  // The lines of the text for a width; lines keep their blanks and their
  // closing "\n". A word wider than maxWidth stands alone on its line.
  Qel::List<Qel::String> wrapText(const char* text, int maxWidth);
  // The area the wrapped text needs inside the rectangle (its full width).
  Rect getWrappedTextRect(Rect rect, const char* text);
  // Where drawText puts the text's lines inside the rectangle: from the
  // left end of the leftmost line to the right end of the rightmost one
  // (shadow included), from the first line's top to the last one's bottom.
  // An empty text gives an empty rectangle at the rectangle's top left.
  Rect getTextBounds(const Rect& rect, const char* text);

 private:
  struct LaidLine {
    Qel::String text;
    int x, y, width;
    bool justified;
  };
  // The wrapped, trimmed and aligned lines of the text inside the rectangle.
  Qel::List<LaidLine> layOut(const Rect& rect, const char* text);
  int firstLineTop(const Rect& rect, int lines);

  bool m_bTrimLines = true;
  Color m_textColor{255, 255, 255, 255};
  bool m_bDrawShadow = true;
  Color m_shadowColor{0, 0, 0, 255};
  int m_iShadowOffset = 1;
  int m_iTextAlign = ALIGN_LEFT;
  int m_iExtraLineSpacing = 0;
  Qel::List<Qel::String> m_lSpec;
  Qel::SmartPtr<FontFactory> m_pFactory;
};

// The process-wide table of font factories, keyed by lower-cased font class
// name.
Qel::Hash<Qel::String, Qel::SmartPtr<FontFactory>>& getFontFactories();
// Stores the factory under the class name, replacing an earlier one.
void registerFontFactory(Qel::String name, Qel::SmartPtr<FontFactory> factory);
// An absent name is ignored.
void unregisterFontFactory(Qel::String name);
// Raises FatalErrorException "Can't find factory for font class '<name>'"
// for a class without factory.
Qel::SmartPtr<Font> createFont(Qel::String name, Qel::List<Qel::String> spec);

// The fitting step of findFittingFont: the font remade by its factory at the
// largest size from its own down to 6 at which the text, wrapped to maxWidth,
// fits maxHeight pixels (or maxHeight lines with countLines), with the font's
// settings; the wrapped lines go to wrappedText when given. When no size fits
// the result is the font's own clone. A font without factory gives null: the
// caller then uses the theme's default font.
Qel::SmartPtr<Font> fitFontToBox(Qel::SmartPtr<Font> font, int maxWidth, int maxHeight, const char* text,
                                 Qel::String* wrappedText, bool countLines);
