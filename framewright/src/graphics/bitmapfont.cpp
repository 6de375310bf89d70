/*
 * Cuts a sheet picture into glyph images and uses them to measure and draw text byte by byte.
 * Loading a sheet stores the new table in a reference-counted wrapper and takes over the metrics
 * found while cutting; measuring and drawing then look up each byte in that table. Clones share
 * the wrapper instead of copying the images. Without a table, each byte other than a line break is
 * measured as a space.
 */
#include "graphics/bitmapfont.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "graphics/glyphsheetrows.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Transparency in canvas coordinates: pixels outside the stored ones are
// transparent.
bool columnTransparent(Image* image, int x) {
  int dx, dy;
  image->getDataOffsetXY(dx, dy);
  int px = x - dx;
  if (px < 0 || px >= image->getDataWidth()) return true;
  return image->isColumnTransparent(px, 0);
}

bool rowTransparent(Image* image, int y) {
  int dx, dy;
  image->getDataOffsetXY(dx, dy);
  int py = y - dy;
  if (py < 0 || py >= image->getDataHeight()) return true;
  return image->isRowTransparent(py, 0);
}

}  // namespace

// --- BitmapFontBase ---

BitmapFontBase::BitmapFontBase() {}

BitmapFontBase::~BitmapFontBase() {}

bool BitmapFontBase::hasGlyph(char c) {
  QTRACE();
  SmartPtr<Image>* glyphs = getGlyphs();
  // The cast matters where char is signed: a byte above 127 would otherwise index in front of the
  // table.
  return glyphs && notNULL(glyphs[static_cast<unsigned char>(c)]);
}

int BitmapFontBase::getTextWidth(const char* text) {
  QTRACE();
  if (!text) return 0;
  SmartPtr<Image>* glyphs = getGlyphs();
  int width = 0;
  int widest = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    Image* glyph = glyphs ? glyphs[*p].get() : nullptr;
    if (glyph) {
      // Spacing is added after the last glyph as well, so glyphs 5 and 7 wide with spacing 1
      // measure 14.
      width += glyph->getWidth() + m_iSpacing;
    } else if (*p == '\r' || *p == '\n') {
      // The result is the widest line. The "\n" of a "\r\n" closes an empty line, which cannot
      // raise the maximum.
      if (width > widest) widest = width;
      width = 0;
    } else {
      width += m_iSpaceWidth;
    }
  }
  return width > widest ? width : widest;
}

int BitmapFontBase::getLineHeight() { return m_iLineHeight; }

int BitmapFontBase::getSize() { return m_iLineHeight; }

int BitmapFontBase::getSpacing() { return m_iSpacing; }

void BitmapFontBase::setSpacing(int spacing) { m_iSpacing = spacing; }

void BitmapFontBase::setSpaceWidth(int width) { m_iSpaceWidth = width; }

int BitmapFontBase::getSpaceWidth() { return m_iSpaceWidth; }

void BitmapFontBase::copySheetSettings(BitmapFontBase* other) {
  QTRACE();
  copySettings(other);
  m_iSpaceWidth = other->m_iSpaceWidth;
  m_iSpacing = other->m_iSpacing;
  m_iLineHeight = other->m_iLineHeight;
}

// --- ImagePtrArrayWrapper ---

ImagePtrArrayWrapper::ImagePtrArrayWrapper() {}

ImagePtrArrayWrapper::~ImagePtrArrayWrapper() { delete[] m_pArray; }

void ImagePtrArrayWrapper::set(SmartPtr<Image>* array) {
  QTRACE();
  // Setting the same table again must not free it.
  if (array == m_pArray) return;
  delete[] m_pArray;
  m_pArray = array;
}

// --- BitmapFont ---

BitmapFont::BitmapFont() {}

BitmapFont::~BitmapFont() {}

SmartPtr<Font> BitmapFont::clone() {
  QTRACE();
  SmartPtr<BitmapFont> copy(new BitmapFont());
  copy->m_pGlyphs = m_pGlyphs;
  copy->copySheetSettings(this);
  copy->setSpec(getFactory(), getSpec());
  copy->m_sName = m_sName;
  return copy;
}

void BitmapFont::draw(SmartPtr<Image> target, int x, int y, const char* text) {
  QTRACE();
  if (!text) return;
  SmartPtr<Image>* glyphs = getGlyphs();
  // The text is drawn as a single line: y never changes, and a line break without a glyph advances
  // x like a space.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    x += drawGlyph(target, *p, x, y, this, glyphs);
}

String BitmapFont::getName() { return m_sName; }

void BitmapFont::loadSheet(SmartPtr<Image> sheet) {
  QTRACE();
  QASSERT(notNULL(sheet));
  m_sName = sheet->getName();
  // A new wrapper, not a new table in the old one, because clones may share the old one and must
  // keep their glyphs.
  m_pGlyphs = new ImagePtrArrayWrapper();
  int spacing = 0, spaceWidth = 0, lineHeight = 0;
  m_pGlyphs->set(loadGlyphSheet(sheet, &spacing, &spaceWidth, &lineHeight));
  setSpacing(spacing);
  setSpaceWidth(spaceWidth);
  setLineHeight(lineHeight);
}

SmartPtr<Image>* BitmapFont::getGlyphs() { return notNULL(m_pGlyphs) ? m_pGlyphs->get() : nullptr; }

// --- BitmapFontFactory ---

SmartPtr<Font> BitmapFontFactory::create(const List<String>& spec) {
  QTRACE();
  SmartPtr<BitmapFont> font(new BitmapFont());
  font->loadSheet(getResourceServices()->getImage(spec.get(0).getChars()));
  return font;
}

void registerBitmapFontFactory() {
  QTRACE();
  registerFontFactory("BitmapFont", new BitmapFontFactory());
}

// --- sheet loader and glyph drawing ---

SmartPtr<Image>* loadGlyphSheet(SmartPtr<Image> sheet, int* spacing, int* spaceWidth, int* lineHeight) {
  QTRACE();
  QASSERT(notNULL(sheet));
  // Entries start null, which marks a byte without a glyph. The unique_ptr frees the table if an
  // exception leaves the function.
  std::unique_ptr<SmartPtr<Image>[]> table(new SmartPtr<Image>[256]);
  const int sheetWidth = sheet->getWidth();
  const int sheetHeight = sheet->getHeight();
  // The truncated mean of the gaps between neighbouring glyphs becomes the space width: gaps of 3,
  // 4 and 4 give 11 / 3 = 3. With no gap measured it is 6.
  int gapSum = 0;
  int gapCount = 0;
  // Kept across rows, so the search for each marker pair goes on just below the previous pair.
  int scanY = 0;

  for (int row = 0; row < kGlyphSheetRowCount; ++row) {
    // The row's marker pair in the leftmost column; the search stops at the
    // bottom of the sheet.
    int upper = -1;
    int lower = -1;
    for (; scanY < sheetHeight && lower < 0; ++scanY) {
      if (sheet->isTransparentAtXY(0, scanY, 0)) continue;
      if (upper < 0)
        upper = scanY;
      else
        lower = scanY;
    }
    // Thrown outside the row's try block, so a missing marker pair ends the whole load, while a
    // fault inside a row does not.
    if (lower < 0)
      QTHROWF(Qel::BadStreamFormatException, "Glyph sheet '%s' has %d rows of glyphs, expecting %d",
              sheet->getName().getChars(), row, kGlyphSheetRowCount);

    const char* chars = kGlyphSheetRows[row];
    const int expected = static_cast<int>(std::strlen(chars));
    int loaded = 0;
    try {
      // The strip excludes both marker lines: markers at y 0 and 21 give a strip from y 1 with
      // height 20.
      SmartPtr<Image> strip = sheet->copyRegion(0, upper + 1, sheetWidth, lower - upper - 1, false);
      const int width = strip->getWidth();
      const int height = strip->getHeight();
      int x = 0;
      while (x < width && !columnTransparent(strip.get(), x)) ++x;
      int previousEnd = 0;
      int reference = 0;
      for (int i = 0; i < expected; ++i) {
        const unsigned char c = static_cast<unsigned char>(chars[i]);
        const int searchFrom = x;
        try {
          while (x < width && columnTransparent(strip.get(), x)) ++x;
        } catch (Qel::Exception& e) {
          e.setMessage(String::format("%s\nWhen loading line %d, character %d [%c], looking for start from %d",
                                      e.getMessage(), row, i, c, searchFrom)
                           .getChars());
          throw;
        }
        if (x >= width) break;
        const int start = x;
        if (i > 0) {
          gapSum += start - previousEnd;
          ++gapCount;
        }
        int end = start + 1;
        try {
          while (end < width && !columnTransparent(strip.get(), end)) ++end;
        } catch (Qel::Exception& e) {
          e.setMessage(String::format("%s\nWhen loading line %d, character %d [%c], looking for end from %d",
                                      e.getMessage(), row, i, c, start)
                           .getChars());
          throw;
        }
        // A glyph needs a transparent column after it. One that reaches the right edge ends the
        // row and is not stored.
        if (end >= width) break;

        SmartPtr<Image> glyph = strip->copyRegion(start, 0, end - start, height, false);
        if (i == 0) {
          // Counts the transparent rows above the row's first glyph. If there are 4, every glyph
          // stored from this row gets insertion y 4, so its strip row 4 lands on the drawing y and
          // taller parts rise above it.
          reference = 0;
          while (reference < height && rowTransparent(glyph.get(), reference)) ++reference;
        }
        // The first glyph of the first row only serves as its reference.
        if (row > 0 || i > 0) {
          glyph->setInsPointXY(0, reference);
          table[c] = glyph;
        }
        x = end;
        previousEnd = end;
        ++loaded;
      }
    } catch (Qel::Exception&) {
      // Glyphs stored before the fault stay in the table, and the next row is still read since its
      // search position is already past this row's markers.
      String text = String::format("Loading font : line %d has %d chars, expecting %d\n", row, loaded, expected);
      std::fprintf(stderr, "WARNING : %s\n", text.getChars());
    }
  }

  *spacing = 1;
  *spaceWidth = gapCount > 0 ? gapSum / gapCount : 6;
  // Glyphs keep the full height of their strip, so this measures the row holding "A", not the
  // letter itself: height 20 gives a line height of 25, and a missing "A" gives 5.
  SmartPtr<Image> reference = table[static_cast<unsigned char>('A')];
  *lineHeight = (notNULL(reference) ? reference->getHeight() : 0) + 5;
  return table.release();
}

int drawGlyph(SmartPtr<Image> target, unsigned char c, int x, int y, BitmapFontBase* font, SmartPtr<Image>* glyphs) {
  QTRACE();
  Image* glyph = glyphs ? glyphs[c].get() : nullptr;
  // A byte without a glyph draws nothing and advances by the space width alone, with no spacing
  // added, just as getTextWidth counts it.
  if (!glyph) return font->getSpaceWidth();
  target->blit(glyph, x, y);
  return font->getSpacing() + glyph->getWidth();
}
