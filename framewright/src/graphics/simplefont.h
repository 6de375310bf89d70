// SimpleFont: the glyph-sheet font that draws in colour. The sheet supplies
// only the shape of each glyph; the glyphs are drawn in the font's text
// colour over a shadow. SimpleFontCore holds the loaded glyphs and one
// recoloured glyph table per colour drawn, shared by a font and its clones;
// a glyph is recoloured when it is first drawn in the colour.
#pragma once

#include "graphics/bitmapfont.h"
#include "qel2/hash.h"

class SimpleFontCore : public Qel::RefCountedObject {
 public:
  SimpleFontCore();
  ~SimpleFontCore() override;
  SimpleFontCore(const SimpleFontCore&) = delete;
  SimpleFontCore& operator=(const SimpleFontCore&) = delete;

  virtual int getLineHeight();
  virtual int getSpacing();
  virtual int getSpaceWidth();
  // Draws the text in the font's colour, each glyph after its shadow when
  // the font draws shadows.
  virtual void draw(Qel::SmartPtr<Image> target, int x, int y, const char* text, BitmapFontBase* font);

  // Loads the glyphs and metrics from a sheet; a core built from the same
  // sheet before (cut) lends its glyphs instead of a second cut.
  void build(Qel::SmartPtr<Image> sheet, const SimpleFontCore* cut = nullptr);
  // The glyph table of the colour (all four bytes), made on first use and
  // kept for the life of the core, with the glyphs of text in it.
  Qel::SmartPtr<Image>* ensureColour(Color colour, const char* text);
  Qel::SmartPtr<Image>* getGlyphs() const { return m_pGlyphs; }
  const Qel::Hash<Color, Qel::SmartPtr<Image>*>& getColourSets() const { return m_hColourSets; }

 private:
  Qel::Hash<Color, Qel::SmartPtr<Image>*> m_hColourSets{97};
  Qel::SmartPtr<Image> m_pSheet;
  Qel::SmartPtr<Image>* m_pGlyphs = nullptr;
  int m_iSpacing = 0;
  int m_iLineHeight = 0;
  int m_iSpaceWidth = 0;
};

class SimpleFont : public BitmapFontBase {
 public:
  SimpleFont();
  ~SimpleFont() override;

  Qel::SmartPtr<Font> clone() override;
  void draw(Qel::SmartPtr<Image> target, int x, int y, const char* text) override;
  Qel::String getName() override;
  void loadSheet(Qel::SmartPtr<Image> sheet) override;
  // As loadSheet, with the glyphs of cut when it was built from the same
  // sheet (see SimpleFontCore::build).
  void loadSheet(Qel::SmartPtr<Image> sheet, Qel::SmartPtr<SimpleFontCore> cut);
  Qel::SmartPtr<Image>* getGlyphs() override;

  // Shares the core and takes its metrics.
  void setCore(Qel::SmartPtr<SimpleFontCore> core);
  Qel::SmartPtr<SimpleFontCore> getCore() const { return m_pCore; }

 private:
  Qel::SmartPtr<SimpleFontCore> m_pCore;
  Qel::String m_sName;
};

class SimpleFontFactory : public FontFactory {
 public:
  // Token 0 names the sheet image.
  Qel::SmartPtr<Font> create(const Qel::List<Qel::String>& spec) override;
};

void registerSimpleFontFactory();
