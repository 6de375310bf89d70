// Glyph-sheet fonts: a 256-entry table of glyph images, one per byte value,
// cut out of a sheet picture. BitmapFontBase measures and draws lines glyph
// by glyph; BitmapFont draws the glyphs in the sheet's own pixels.
//
// Sheet format: seven glyph rows (glyphsheetrows.h), each framed by a pair of
// opaque marker pixels in the leftmost column. Between the markers the
// glyphs of the row stand side by side, separated by fully transparent
// columns; a row may end early. A glyph's insertion point puts the top of its
// row's leading "A" at the drawing y.
#pragma once

#include "graphics/font.h"

class BitmapFontBase : public Font {
 public:
  BitmapFontBase();
  ~BitmapFontBase() override;

  bool hasGlyph(char c) override;
  int getTextWidth(const char* text) override;
  int getLineHeight() override;
  // The line height.
  int getSize() override;
  virtual void loadSheet(Qel::SmartPtr<Image> sheet) = 0;
  virtual int getSpacing();
  virtual void setSpacing(int spacing);
  virtual void setSpaceWidth(int width);
  virtual int getSpaceWidth();
  // The text settings, then space width, spacing and line height.
  virtual void copySheetSettings(BitmapFontBase* other);
  // The 256 entries of the glyph table; null before a sheet is loaded.
  virtual Qel::SmartPtr<Image>* getGlyphs() = 0;

 protected:
  void setLineHeight(int height) { m_iLineHeight = height; }

 private:
  int m_iSpacing = 0;
  int m_iLineHeight = 0;
  int m_iSpaceWidth = 0;
};

// Owns a 256-entry glyph table.
class ImagePtrArrayWrapper : public Qel::RefCountedObject {
 public:
  ImagePtrArrayWrapper();
  ~ImagePtrArrayWrapper() override;
  ImagePtrArrayWrapper(const ImagePtrArrayWrapper&) = delete;
  ImagePtrArrayWrapper& operator=(const ImagePtrArrayWrapper&) = delete;

  Qel::SmartPtr<Image>* get() const { return m_pArray; }
  // Takes ownership of a table made with new[]; frees the previous one.
  void set(Qel::SmartPtr<Image>* array);

 private:
  Qel::SmartPtr<Image>* m_pArray = nullptr;
};

class BitmapFont : public BitmapFontBase {
 public:
  BitmapFont();
  ~BitmapFont() override;

  Qel::SmartPtr<Font> clone() override;
  // No colour and no shadow: the glyphs keep the sheet's pixels.
  void draw(Qel::SmartPtr<Image> target, int x, int y, const char* text) override;
  Qel::String getName() override;
  void loadSheet(Qel::SmartPtr<Image> sheet) override;
  Qel::SmartPtr<Image>* getGlyphs() override;

 private:
  Qel::SmartPtr<ImagePtrArrayWrapper> m_pGlyphs;
  Qel::String m_sName;
};

class BitmapFontFactory : public FontFactory {
 public:
  // Token 0 names the sheet image.
  Qel::SmartPtr<Font> create(const Qel::List<Qel::String>& spec) override;
};

// Cuts a sheet into a new 256-entry glyph table (made with new[], owned by
// the caller) and reports the metrics. Rows that fail to load are reported
// on the standard error stream and skipped; a sheet without seven marker
// pairs raises BadStreamFormatException.
Qel::SmartPtr<Image>* loadGlyphSheet(Qel::SmartPtr<Image> sheet, int* spacing, int* spaceWidth, int* lineHeight);
// Draws the glyph of byte c from the table with its insertion point at
// (x, y) and returns the advance.
int drawGlyph(Qel::SmartPtr<Image> target, unsigned char c, int x, int y, BitmapFontBase* font,
              Qel::SmartPtr<Image>* glyphs);
void registerBitmapFontFactory();
