/*
 * Lays out and draws text using a few measuring and drawing calls that subclasses supply. wrapText
 * breaks the text into lines, layOut gives each line a position, and both the drawing and the
 * bounds queries use that result, so they agree on where lines start. The text settings held in
 * the font are read through virtual getters at each call, so a change affects the next layout.
 * fitFontToBox remakes a font at smaller sizes from the factory and spec stored by setSpec. A
 * name-keyed table supplies factories to createFont, so a factory must be registered before fonts
 * of its class are requested.
 */
#include "graphics/font.h"

#include <algorithm>

#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// --- FontFactory ---

FontFactory::~FontFactory() {}

// The defaults refuse every parameter and leave the spec untouched; a factory overrides those it
// supports.
bool FontFactory::setParameter(List<String>&, int, int) {
  QTRACE();
  return false;
}

bool FontFactory::setTextParameter(List<String>&, int, const char*) {
  QTRACE();
  return false;
}

// The -1 also ends fitFontToBox's search before its first pass, so a font whose factory keeps this
// default comes back as a plain clone.
int FontFactory::getParameter(const List<String>&, int) {
  QTRACE();
  return -1;
}

String FontFactory::getTextParameter(const List<String>&, int) {
  QTRACE();
  return String();
}

// --- Font ---

Font::Font() {}

Font::~Font() {}

// Works on a copy because the measuring call overwrites its rectangle, and this caller's must stay
// unchanged.
void Font::drawText(SmartPtr<Image> target, const Rect& rect, const char* text) {
  QTRACE();
  Rect r = rect;
  drawTextAndMeasure(target, r, text);
}

List<Font::LaidLine> Font::layOut(const Rect& rect, const char* text) {
  const int width = rect.right - rect.left;
  List<String> lines = wrapText(text, width);
  const int n = lines.size();
  const int lineHeight = getLineHeight();
  const int extra = getExtraLineSpacing();
  const int align = getTextAlign();
  const bool justify = (align & ALIGN_JUSTIFY) == ALIGN_JUSTIFY;
  // Needs the line count, so wrapping has to be finished before any line gets a position.
  int y = firstLineTop(rect, n);
  List<LaidLine> laid;
  for (int i = 0; i < n; ++i) {
    String line = lines[i];
    // Read before trimming, which may remove the line break that marks the end of a paragraph.
    const bool closesParagraph = line.length() > 0 && line.at(line.length() - 1) == '\n';
    if (getTrimLines()) line = line.trim();
    const int w = getTextWidth(line.getChars());
    int x = rect.left;
    if (!justify) {
      if (align & ALIGN_HCENTER)
        x = rect.left + (width - w) / 2;
      else if (align & ALIGN_RIGHT)
        x = rect.right - w;
    }
    // Under justification x stays at the left edge. A line that closes a paragraph keeps its
    // natural width and is not spread.
    laid.add(LaidLine{line, x, y, justify && !closesParagraph ? width : w, justify && !closesParagraph});
    y += lineHeight + extra;
  }
  return laid;
}

void Font::drawTextAndMeasure(SmartPtr<Image> target, Rect& rect, const char* text) {
  QTRACE();
  const List<LaidLine> lines = layOut(rect, text);
  const int shadow = getDrawShadow() ? getShadowOffset() : 0;
  int coveredRight = rect.left;
  for (int i = 0; i < lines.size(); ++i) {
    const LaidLine& line = lines[i];
    if (line.justified)
      drawJustified(target, line.x, line.y, line.width, line.text.getChars());
    else
      draw(target, line.x, line.y, line.text.getChars());
    coveredRight = std::max(coveredRight, line.x + line.width + shadow);
  }
  // Justified text reports the full width of the rectangle, even if its lines are short or there
  // are none.
  if ((getTextAlign() & ALIGN_JUSTIFY) == ALIGN_JUSTIFY) coveredRight = rect.right + shadow;
  const int n = lines.size();
  // The old rect is still read here, before the assignment replaces it. The top stays at the
  // rectangle's own top even when the text is centred lower, and the bottom includes the extra
  // spacing after the last line, which getTextBounds leaves out.
  rect = Rect(rect.left, rect.top, coveredRight, firstLineTop(rect, n) + n * (getLineHeight() + getExtraLineSpacing()));
}

// Spacing counts only between lines. Three lines of height 10 with spacing 2 take 34, so in a
// rectangle 100 high they start 33 below the top. Text taller than the rectangle gives a negative
// offset and starts above it.
int Font::firstLineTop(const Rect& rect, int lines) {
  if (!(getTextAlign() & ALIGN_VCENTER)) return rect.top;
  return rect.top + ((rect.bottom - rect.top) - getExtraLineSpacing() * (lines - 1) - getLineHeight() * lines) / 2;
}

Rect Font::getTextBounds(const Rect& rect, const char* text) {
  QTRACE();
  const List<LaidLine> lines = layOut(rect, text);
  if (lines.isEmpty()) return Rect(rect.left, rect.top, rect.left, rect.top);
  const int shadow = getDrawShadow() ? getShadowOffset() : 0;
  Rect bounds(lines[0].x, lines[0].y, lines[0].x + lines[0].width + shadow, lines[0].y + getLineHeight() + shadow);
  for (int i = 1; i < lines.size(); ++i) {
    bounds.left = std::min(bounds.left, lines[i].x);
    bounds.right = std::max(bounds.right, lines[i].x + lines[i].width + shadow);
    bounds.bottom = lines[i].y + getLineHeight() + shadow;
  }
  return bounds;
}

void Font::setTrimLines(bool trim) { m_bTrimLines = trim; }

bool Font::getTrimLines() { return m_bTrimLines; }

void Font::setTextColor(Color color) { m_textColor = color; }

Color Font::getTextColor() { return m_textColor; }

void Font::setDrawShadow(bool draw) { m_bDrawShadow = draw; }

bool Font::getDrawShadow() { return m_bDrawShadow; }

void Font::setShadowColor(Color color) { m_shadowColor = color; }

Color Font::getShadowColor() { return m_shadowColor; }

void Font::setShadowOffset(int offset) { m_iShadowOffset = offset; }

int Font::getShadowOffset() { return m_iShadowOffset; }

void Font::setTextAlign(int flags) { m_iTextAlign = flags; }

int Font::getTextAlign() { return m_iTextAlign; }

int Font::getExtraLineSpacing() { return m_iExtraLineSpacing; }

void Font::setExtraLineSpacing(int pixels) { m_iExtraLineSpacing = pixels; }

// Goes through the virtual accessors on both sides, so overrides take part. Spec and factory are
// not copied; other must not be null.
void Font::copySettings(Font* other) {
  QTRACE();
  setTrimLines(other->getTrimLines());
  setTextColor(other->getTextColor());
  setShadowColor(other->getShadowColor());
  setDrawShadow(other->getDrawShadow());
  setShadowOffset(other->getShadowOffset());
  setTextAlign(other->getTextAlign());
  setExtraLineSpacing(other->getExtraLineSpacing());
}

void Font::setSpec(SmartPtr<FontFactory> factory, const List<String>& spec) {
  QTRACE();
  m_pFactory = factory;
  m_lSpec = spec;
}

List<String> Font::getSpec() {
  QTRACE();
  return m_lSpec;
}

SmartPtr<FontFactory> Font::getFactory() { return m_pFactory; }

void Font::drawJustified(SmartPtr<Image> target, int x, int y, int width, const char* line) {
  QTRACE();
  String text(line);
  List<String> words = text.split(" ");
  const int n = words.size();
  if (n == 0) return;
  if (n == 1) {
    draw(target, x, y, line);
    return;
  }
  List<int> widths;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    int w = getTextWidth(words[i].getChars());
    widths.add(w);
    sum += w;
  }
  // At least two words remain here, so the divisor is never zero. The division drops the
  // remainder: words 20, 25 and 30 wide in a width of 100 get gaps of 12 and end at 99. Words
  // wider in total than width give a negative gap and overlap.
  const int gap = (width - sum) / (n - 1);
  for (int i = 0; i < n; ++i) {
    draw(target, x, y, words[i].getChars());
    x += widths[i] + gap;
  }
}

// Greedy: each token joins the current line while the joined text, measured whole and untrimmed,
// still fits. If widths simply add, tokens of 30, 30 and 20 at maxWidth 50 give two lines, the
// second exactly 50 wide.
List<String> Font::wrapText(const char* text, int maxWidth) {
  QTRACE();
  List<String> lines;
  if (!text || !*text) return lines;
  List<String> classes;
  classes.add(" ");
  List<String> tokens = String(text).tokenize(classes, "\n");
  const int n = tokens.size();
  String current;
  for (int i = 0; i < n; ++i) {
    const String& token = tokens[i];
    String candidate = current.length() == 0 ? token : current + token;
    if (getTextWidth(candidate.getChars()) > maxWidth) {
      // A word too wide for an empty line starts its own line: no empty
      // line is emitted above it.
      if (current.length() > 0) lines.add(current);
      current = token;
    } else {
      current = candidate;
    }
    // A line break or the last token closes the line at once. One pass can therefore add two
    // lines: the one the token did not fit on, then the token's own.
    if ((current.length() > 0 && current.at(current.length() - 1) == '\n') || i == n - 1) {
      lines.add(current);
      current = String();
    }
  }
  return lines;
}

Rect Font::getWrappedTextRect(Rect rect, const char* text) {
  QTRACE();
  const int n = wrapText(text, rect.right - rect.left).size();
  // Spacing counts only between lines, and the result is cut at the rectangle's bottom, so it can
  // be shorter than the text needs.
  const int height = n * getLineHeight() + (n - 1) * getExtraLineSpacing();
  return Rect(rect.left, rect.top, rect.right, std::min(rect.bottom, rect.top + height));
}

SmartPtr<Font> fitFontToBox(SmartPtr<Font> font, int maxWidth, int maxHeight, const char* text, String* wrappedText,
                            bool countLines) {
  QTRACE();
  List<String> spec = font->getSpec();
  SmartPtr<FontFactory> factory = font->getFactory();
  if (isNULL(factory)) return SmartPtr<Font>();
  // Parameter 0 of the spec is used as the size. Each pass builds a new font, and the first size
  // that fits wins, which makes it the largest.
  for (int size = factory->getParameter(spec, 0); size > 5; --size) {
    factory->setParameter(spec, 0, size);
    SmartPtr<Font> candidate = factory->create(spec);
    List<String> lines = candidate->wrapText(text, maxWidth);
    const int n = lines.size();
    int widest = 0;
    // Wrapping alone doesn't ensure the width, because wrapText lets a token wider than maxWidth
    // through on its own line.
    for (int i = 0; i < n; ++i) widest = std::max(widest, candidate->getTextWidth(lines[i].getChars()));
    const int height = n * candidate->getLineHeight() + (n - 1) * candidate->getExtraLineSpacing();
    const bool fits = widest <= maxWidth && (countLines ? n <= maxHeight : height <= maxHeight);
    if (!fits) continue;
    if (wrappedText) {
      // A line that closes a paragraph already ends with its line break.
      for (int i = 0; i < n; ++i) {
        String& line = lines[i];
        // Without this, the join would double the break: "a\n" and "b" must become "a\nb".
        if (line.length() > 0 && line.at(line.length() - 1) == '\n') line = line.left(-1);
      }
      *wrappedText = lines.join("\n");
    }
    candidate->copySettings(font.get());
    return candidate;
  }
  // wrappedText is left unwritten on this path.
  return font->clone();
}

// --- factory registry ---

Qel::Hash<String, SmartPtr<FontFactory>>& getFontFactories() {
  // Built on the first call, so factories can register during static initialisation in any order.
  static Qel::Hash<String, SmartPtr<FontFactory>> s_factories(97);
  return s_factories;
}

void registerFontFactory(String name, SmartPtr<FontFactory> factory) {
  QTRACE();
  // Registration, removal and lookup all lower-case the name, so "Abc" and "abc" are the same
  // entry.
  getFontFactories().set(name.lower(), factory);
}

void unregisterFontFactory(String name) {
  QTRACE();
  String key = name.lower();
  if (getFontFactories().hasKey(key)) getFontFactories().remove(key);
}

SmartPtr<Font> createFont(String name, List<String> spec) {
  QTRACE();
  String key = name.lower();
  if (!getFontFactories().hasKey(key))
    QTHROWF(Qel::FatalErrorException, "Can't find factory for font class '%s'", key.getChars());
  SmartPtr<FontFactory> factory = getFontFactories().get(key);
  return factory->create(spec);
}
