/*
 * Draws text from a glyph sheet in the font's colours, tinting a glyph when a colour first needs
 * it. A SimpleFontCore owns the plain glyph table and one table of tinted copies per colour; fonts
 * hold the core through a counted pointer and a clone shares it, so a glyph tinted for one is
 * ready for the other. Drawing first has ensureColour fill in the glyphs of the text and then
 * places them from left to right.
 */
#include "graphics/simplefont.h"

#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// --- SimpleFontCore ---

SimpleFontCore::SimpleFontCore() {}

SimpleFontCore::~SimpleFontCore() {
  // The hash holds plain pointers to arrays made with new[], so they have to be freed here before
  // it is cleared.
  List<SmartPtr<Image>*> tables = m_hColourSets.getValues();
  for (int i = 0; i < tables.size(); ++i) delete[] tables[i];
  m_hColourSets.clear();
  delete[] m_pGlyphs;
}

int SimpleFontCore::getLineHeight() { return m_iLineHeight; }

int SimpleFontCore::getSpacing() { return m_iSpacing; }

int SimpleFontCore::getSpaceWidth() { return m_iSpaceWidth; }

void SimpleFontCore::build(SmartPtr<Image> sheet, const SimpleFontCore* cut) {
  QTRACE();
  SmartPtr<Image>* glyphs;
  // Glyphs are taken over only from a core cut from the very same Image object. The images are
  // shared but the array is new, because both cores delete their own.
  if (cut && cut->m_pGlyphs && notNULL(sheet) && cut->m_pSheet.get() == sheet.get()) {
    glyphs = new SmartPtr<Image>[256];
    for (int i = 0; i < 256; ++i) glyphs[i] = cut->m_pGlyphs[i];
    m_iSpacing = cut->m_iSpacing;
    m_iSpaceWidth = cut->m_iSpaceWidth;
    m_iLineHeight = cut->m_iLineHeight;
  } else {
    glyphs = loadGlyphSheet(sheet, &m_iSpacing, &m_iSpaceWidth, &m_iLineHeight);
  }
  // The old table goes last, so it can still be read above even when cut is this core.
  delete[] m_pGlyphs;
  m_pGlyphs = glyphs;
  m_pSheet = sheet;
}

SmartPtr<Image>* SimpleFontCore::ensureColour(Color colour, const char* text) {
  QTRACE();
  SmartPtr<Image>* table;
  if (m_hColourSets.hasKey(colour)) {
    table = m_hColourSets.get(colour);
  } else {
    table = new SmartPtr<Image>[256];
    // Stored before any glyph is tinted, so the destructor finds the table even if tinting throws.
    m_hColourSets.set(colour, table);
  }
  // Bytes are read as unsigned because they index the 256 entries; a signed char above 127 would
  // give a negative index.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    Image* glyph = m_pGlyphs ? m_pGlyphs[*p].get() : nullptr;
    // A byte without a glyph stays null in the table, and a letter that was tinted before is not
    // tinted again.
    if (!glyph || notNULL(table[*p])) continue;
    SmartPtr<Image> tinted(
        getResourceServices()->getImageFactory()->create(glyph->getWidth(), glyph->getHeight(), false));
    // The fill covers the whole copy, so the mask that gives it the glyph's shape has to follow.
    tinted->fill(colour);
    tinted->applyAlphaMask(glyph, 0);
    tinted->setInsPointXY(glyph->getInsX(), glyph->getInsY());
    table[*p] = tinted;
  }
  return table;
}

void SimpleFontCore::draw(SmartPtr<Image> target, int x, int y, const char* text, BitmapFontBase* font) {
  QTRACE();
  if (!text) return;
  SmartPtr<Image>* textGlyphs = ensureColour(font->getTextColor(), text);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (font->getDrawShadow()) {
    // textGlyphs points to the array, not into the hash, so it stays valid when this call adds
    // another table.
    SmartPtr<Image>* shadowGlyphs = ensureColour(font->getShadowColor(), text);
    const int offset = font->getShadowOffset();
    for (; *p; ++p) {
      // The shadow goes first to lie under its glyph, and its advance is dropped; x moves by the
      // text glyph alone, so text is spaced the same with and without a shadow.
      drawGlyph(target, *p, x + offset, y + offset, font, shadowGlyphs);
      x += drawGlyph(target, *p, x, y, font, textGlyphs);
    }
  } else {
    for (; *p; ++p) x += drawGlyph(target, *p, x, y, font, textGlyphs);
  }
}

// --- SimpleFont ---

SimpleFont::SimpleFont() {}

SimpleFont::~SimpleFont() {}

SmartPtr<Font> SimpleFont::clone() {
  QTRACE();
  SmartPtr<SimpleFont> copy(new SimpleFont());
  // setCore writes the core's metrics into the copy, so it has to run before this font's own
  // settings are copied over.
  copy->setCore(m_pCore);
  copy->copySheetSettings(this);
  copy->setSpec(getFactory(), getSpec());
  copy->m_sName = m_sName;
  return copy;
}

void SimpleFont::draw(SmartPtr<Image> target, int x, int y, const char* text) {
  QTRACE();
  if (isNULL(m_pCore)) return;
  m_pCore->draw(target, x, y, text, this);
}

String SimpleFont::getName() { return m_sName; }

void SimpleFont::loadSheet(SmartPtr<Image> sheet) { loadSheet(sheet, SmartPtr<SimpleFontCore>()); }

void SimpleFont::loadSheet(SmartPtr<Image> sheet, SmartPtr<SimpleFontCore> cut) {
  QTRACE();
  QASSERT(notNULL(sheet));
  m_sName = sheet->getName();
  // A new core is made instead of refilling the present one, which clones may still be using.
  SmartPtr<SimpleFontCore> core(new SimpleFontCore());
  core->build(sheet, cut.get());
  setCore(core);
}

SmartPtr<Image>* SimpleFont::getGlyphs() { return notNULL(m_pCore) ? m_pCore->getGlyphs() : nullptr; }

void SimpleFont::setCore(SmartPtr<SimpleFontCore> core) {
  QTRACE();
  m_pCore = core;
  // A null core is stored as well; the font then keeps its metrics and draws nothing.
  if (isNULL(core)) return;
  setSpacing(core->getSpacing());
  setSpaceWidth(core->getSpaceWidth());
  setLineHeight(core->getLineHeight());
}

// --- SimpleFontFactory ---

SmartPtr<Font> SimpleFontFactory::create(const List<String>& spec) {
  QTRACE();
  SmartPtr<SimpleFont> font(new SimpleFont());
  font->loadSheet(getResourceServices()->getImage(spec.get(0).getChars()));
  return font;
}

void registerSimpleFontFactory() {
  QTRACE();
  registerFontFactory("SimpleFont", new SimpleFontFactory());
}
