// TrueType fonts through SDL_ttf. SDLTTFData owns one opened font with the
// memory stream and resource bytes it reads; SDLTrueTypeFont measures and
// renders UTF-8 text with it; SDLTTFFactory (font class "TrueType") opens
// each font file, size and style once and hands out clones of the fifteen
// most recently used fonts. SDL_ttf is up while any font data exists.
#pragma once

#include <SDL_ttf.h>

#include "graphics/font.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/resource.h"

class SDLTTFData : public Qel::RefCountedObject {
 public:
  // Starts SDL_ttf for the first live data.
  SDLTTFData();
  // Closes the font and its stream; stops SDL_ttf with the last live data.
  ~SDLTTFData() override;
  SDLTTFData(const SDLTTFData&) = delete;
  SDLTTFData& operator=(const SDLTTFData&) = delete;

  TTF_Font* font = nullptr;
  SDL_RWops* stream = nullptr;
  Qel::SmartPtr<Qel::Resource> resource;

  // Live SDLTTFData objects.
  static int s_nTTFUseCount;
};

class SDLTrueTypeFont : public Font {
 public:
  static constexpr int STYLE_BOLD = 1;
  static constexpr int STYLE_ITALIC = 2;
  static constexpr int STYLE_UNDERLINE = 4;

  SDLTrueTypeFont();
  ~SDLTrueTypeFont() override;

  Qel::SmartPtr<Font> clone() override;
  // Renders the line in the shadow colour at (x + offset, y + offset), then
  // in the text colour at (x, y); y is the top of the line.
  void draw(Qel::SmartPtr<Image> target, int x, int y, const char* text) override;
  bool hasGlyph(char c) override;
  int getTextWidth(const char* text) override;
  int getLineHeight() override;
  int getSize() override;
  Qel::String getName() override;
  // The text settings, then size and style.
  virtual void copyTrueTypeSettings(SDLTrueTypeFont* other);

  // Opens the font resource at a point size with style bits. A resource that
  // is missing raises ResourceException; one that SDL_ttf cannot open raises
  // ResourceException "Can't open font '<name>' : <reason>".
  void load(const char* name, int size, int style);
  // The same over the font file's bytes, read already.
  void load(const char* name, Qel::SmartPtr<Qel::Resource> bytes, int size, int style);
  Qel::SmartPtr<SDLTTFData> getData() const { return m_pData; }
  int getStyle() const { return m_iStyle; }

 private:
  Qel::SmartPtr<SDLTTFData> m_pData;
  int m_iSize = 0;
  int m_iStyle = 0;
  Qel::String m_sName;
};

class SDLTTFFactory : public FontFactory {
 public:
  static constexpr int CACHE_SIZE = 15;

  SDLTTFFactory();
  ~SDLTTFFactory() override;

  // Spec: font resource name, size in points, then style words ("bold",
  // "italic", "underline"). The result is a clone of the cached font.
  Qel::SmartPtr<Font> create(const Qel::List<Qel::String>& spec) override;
  // Parameter 0 is the size (token 1).
  bool setParameter(Qel::List<Qel::String>& spec, int which, int value) override;
  int getParameter(const Qel::List<Qel::String>& spec, int which) override;

  // Cache keys, least recently used first.
  const Qel::List<Qel::String>& getRecent() const { return m_lRecent; }

  // Process-wide counters of the cache.
  static int s_nFontCacheHits;
  static int s_nFontCacheMisses;

 private:
  Qel::Hash<Qel::String, Qel::SmartPtr<Font>> m_hCache{97};
  Qel::List<Qel::String> m_lRecent;
  // The font files read so far, by resource name: each size of a font opens
  // the same bytes, unpacked once.
  Qel::Hash<Qel::String, Qel::SmartPtr<Qel::Resource>> m_hFiles{97};
};

// The log line of the cache counters written at platform shutdown:
// "S: Font cache : <hits> hits (<percent>%), <misses> misses\n".
Qel::String formatFontCacheStats(int hits, int misses);
// The same for the current counters.
Qel::String getFontCacheStatsLine();
