/*
 * Opens TrueType fonts from memory and draws or measures text with them, keeping recently used
 * ones for reuse. The factory turns a spec into a cache key; on a miss it loads the font through a
 * counted data object that also keeps SDL_ttf running, and on a hit it goes straight to the cached
 * font. Either way the caller gets a clone with its own settings that shares the opened font, so
 * evicting a cache entry leaves clones already handed out usable. The cache counters are static
 * and so shared by all factories.
 */
#include "platform/sdlttffont.h"

#include <cstdio>

#include "platform/resourceservices.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

int SDLTTFData::s_nTTFUseCount = 0;
int SDLTTFFactory::s_nFontCacheHits = 0;
int SDLTTFFactory::s_nFontCacheMisses = 0;

// --- SDLTTFData ---

SDLTTFData::SDLTTFData() {
  // If TTF_Init fails, the exception leaves before the count is raised. The destructor does not
  // run for a half-built object, so the count stays balanced.
  QTRACE();
  if (!TTF_WasInit()) {
    QASSERT(s_nTTFUseCount == 0);
    if (TTF_Init() < 0) QTHROWF(Qel::FatalErrorException, "TTF_Init failed : %s", TTF_GetError());
  }
  ++s_nTTFUseCount;
}

SDLTTFData::~SDLTTFData() {
  QTRACE();
  // The order matters: the font still reads glyphs from the stream, and the stream reads the
  // resource's bytes without a copy. The resource member is released after this body, so the bytes
  // outlive both.
  if (font) TTF_CloseFont(font);
  if (stream) SDL_FreeRW(stream);
  // A destructor cannot raise: a broken use count is reported and SDL_ttf
  // is left as it is.
  if (!TTF_WasInit()) {
    std::fprintf(stderr, "Assertion failed : TTF_WasInit()\n");
  } else if (s_nTTFUseCount <= 0) {
    std::fprintf(stderr, "Assertion failed : s_nTTFUseCount > 0\n");
  } else if (--s_nTTFUseCount == 0) {
    TTF_Quit();
  }
}

// --- SDLTrueTypeFont ---

SDLTrueTypeFont::SDLTrueTypeFont() {}

SDLTrueTypeFont::~SDLTrueTypeFont() {}

// The copy shares m_pData, so cloning opens no file and the font closes with its last user. The
// factory pointer is copied too; it is null on a cached font, which is why create sets it again.
SmartPtr<Font> SDLTrueTypeFont::clone() {
  QTRACE();
  SmartPtr<SDLTrueTypeFont> copy(new SDLTrueTypeFont());
  copy->m_pData = m_pData;
  copy->copyTrueTypeSettings(this);
  copy->setSpec(getFactory(), getSpec());
  copy->m_sName = m_sName;
  return copy;
}

namespace {

TTF_Font* openedFont(const SmartPtr<SDLTTFData>& data) {
  QASSERT(notNULL(data) && data->font);
  return data->font;
}

void renderLine(TTF_Font* font, Image* target, int x, int y, const char* text, Color color) {
  SDL_Color c = {color.r, color.g, color.b, 0};
  // SDL_ttf takes UTF-8 and returns a new surface with per-pixel alpha, so the blit blends the
  // glyph edges into the target.
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, c);
  // Nothing to draw when SDL_ttf renders nothing (a text without width).
  if (!surface) return;
  SmartPtr<Image> line(new SDLImage(surface));
  target->blit(line.get(), x, y);
}

}  // namespace

void SDLTrueTypeFont::draw(SmartPtr<Image> target, int x, int y, const char* text) {
  QTRACE();
  if (!text || !*text) return;
  TTF_Font* font = openedFont(m_pData);
  // The shadow goes first so that the text covers it where they overlap.
  if (getDrawShadow()) {
    const int offset = getShadowOffset();
    renderLine(font, target.get(), x + offset, y + offset, text, getShadowColor());
  }
  renderLine(font, target.get(), x, y, text, getTextColor());
}

bool SDLTrueTypeFont::hasGlyph(char) { return true; }

// The width is that of the widest line. For "ab\ncde" the pieces are characters 0 to 1 and 3 to 5;
// blank lines are skipped and count as 0.
int SDLTrueTypeFont::getTextWidth(const char* text) {
  QTRACE();
  if (!text || !*text) return 0;
  TTF_Font* font = openedFont(m_pData);
  String all(text);
  const int length = all.length();
  int widest = 0;
  int start = 0;
  while (start < length) {
    int newline = all.findChar('\n', start);
    int end = newline < 0 ? length : newline;
    if (end > start) {
      String piece = all.substring(start, end - 1);
      int w = 0, h = 0;
      if (TTF_SizeUTF8(font, piece.getChars(), &w, &h) != 0)
        QTHROWF(Qel::FatalErrorException, "TTF_SizeUTF8 failed : %s\n", SDL_GetError());
      if (w > widest) widest = w;
    }
    if (newline < 0) break;
    start = newline + 1;
  }
  return widest;
}

int SDLTrueTypeFont::getLineHeight() {
  QTRACE();
  return TTF_FontHeight(openedFont(m_pData));
}

int SDLTrueTypeFont::getSize() { return m_iSize; }

String SDLTrueTypeFont::getName() { return m_sName; }

void SDLTrueTypeFont::copyTrueTypeSettings(SDLTrueTypeFont* other) {
  QTRACE();
  copySettings(other);
  m_iSize = other->m_iSize;
  m_iStyle = other->m_iStyle;
}

void SDLTrueTypeFont::load(const char* name, int size, int style) {
  QTRACE();
  load(name, getResourceServices()->getResource(name), size, style);
}

// The new data stays local until the font is open. If opening fails, its destructor frees the
// stream and m_pData keeps the earlier font.
void SDLTrueTypeFont::load(const char* name, SmartPtr<Qel::Resource> pResource, int size, int style) {
  QTRACE();
  m_sName = name;
  QASSERT(pResource);
  SmartPtr<SDLTTFData> data(new SDLTTFData());
  data->resource = pResource;
  SDL_RWops* pRWOps = SDL_RWFromMem(pResource->getData(), pResource->getSize());
  QASSERT(pRWOps);
  data->stream = pRWOps;
  {
    Qel::PhaseTimer timer("fonts");
    // The 0 tells SDL_ttf not to free the stream, which SDLTTFData closes itself.
    data->font = TTF_OpenFontRW(pRWOps, 0, size);
  }
  if (!data->font) QTHROWF(Qel::ResourceException, "Can't open font '%s' : %s", name, TTF_GetError());
  m_pData = data;
  m_iSize = size;
  m_iStyle = style;
  // The style belongs to the opened font and so shows in all clones sharing it. A new font starts
  // plain, so 0 needs no call.
  if (style != 0) TTF_SetFontStyle(data->font, style);
}

// --- SDLTTFFactory ---

SDLTTFFactory::SDLTTFFactory() {}

SDLTTFFactory::~SDLTTFFactory() {}

SmartPtr<Font> SDLTTFFactory::create(const List<String>& spec) {
  QTRACE();
  const String file = spec.get(0);
  // The key joins the resolved name with the size and style words, such as "::12::bold", in lower
  // case. Word order counts: "bold italic" and "italic bold" are cached separately.
  String key = getResourceServices()->findResourceName(file.getChars(), nullptr) + "::";
  if (spec.size() > 1) key += spec.joinRange("::", 1, -1);
  key = key.lower();

  if (m_hCache.hasKey(key)) {
    ++s_nFontCacheHits;
    // Moving the key to the tail keeps the list in order of use, so eviction takes the head.
    m_lRecent.remove(key);
    m_lRecent.add(key);
    SmartPtr<Font> copy = m_hCache.get(key)->clone();
    copy->setSpec(this, copy->getSpec());
    return copy;
  }

  ++s_nFontCacheMisses;
  SmartPtr<SDLTrueTypeFont> font(new SDLTrueTypeFont());
  int style = 0;
  // Style words start at token 2, after name and size; unknown words add no style but still form
  // part of the key.
  for (int i = 2; i < spec.size(); ++i) {
    String word = spec.get(i).lower();
    if (word == "bold")
      style |= SDLTrueTypeFont::STYLE_BOLD;
    else if (word == "italic")
      style |= SDLTrueTypeFont::STYLE_ITALIC;
    else if (word == "underline")
      style |= SDLTrueTypeFont::STYLE_UNDERLINE;
  }
  const int size = Qel::stringToInt(spec.get(1).getChars());
  const String fileKey = file.lower();
  if (!m_hFiles.hasKey(fileKey)) m_hFiles.set(fileKey, getResourceServices()->getResource(file.getChars()));
  font->load(file.getChars(), m_hFiles.get(fileKey), size, style);
  // Cached only after load returns, so a font that fails to open leaves no entry behind.
  m_hCache.set(key, font);
  m_lRecent.add(key);
  while (m_lRecent.size() > CACHE_SIZE) m_hCache.remove(m_lRecent.removeHead());
  // The cached font keeps the font spec without the factory (the factory holds
  // the cache); every font handed out carries both.
  font->setSpec(nullptr, spec);
  SmartPtr<Font> copy = font->clone();
  copy->setSpec(this, spec);
  return copy;
}

// Changes the spec alone; a font of the new size comes from passing that spec to create.
bool SDLTTFFactory::setParameter(List<String>& spec, int which, int value) {
  QTRACE();
  if (which != 0) return false;
  spec.set(1, String::format("%d", value));
  return true;
}

int SDLTTFFactory::getParameter(const List<String>& spec, int which) {
  QTRACE();
  if (which != 0) return -1;
  return Qel::stringToInt(spec.get(1).getChars());
}

String formatFontCacheStats(int hits, int misses) {
  QTRACE();
  // The test avoids dividing by zero before the first lookup. With 3 hits and 1 miss the result is
  // 75.0.
  double percent = hits + misses > 0 ? hits * 100.0 / (hits + misses) : 0.0;
  return String::format("S: Font cache : %d hits (%.1lf%%), %d misses\n", hits, percent, misses);
}

String getFontCacheStatsLine() {
  return formatFontCacheStats(SDLTTFFactory::s_nFontCacheHits, SDLTTFFactory::s_nFontCacheMisses);
}
