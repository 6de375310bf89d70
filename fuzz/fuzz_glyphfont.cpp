// Glyph-sheet fonts: a sheet picture described by the input is loaded by
// the bitmap font's or the built-in font's factory, through the resource
// services' image lookup as the engine loads one, and a text of the input is
// measured and drawn. Layout (glyphsheet.h):
//   byte 0     flags: 1 the built-in font's kind, 2 shadow, 4 trimmed lines,
//              the rest the text alignment
//   byte 1     canvas margins: left and right (low 4 bits), top and bottom
//   bytes 2-5  width and height - 1, 16 bits each (little-endian, mod 512)
//   byte 6     text length n, then n bytes of text
//   the rest   alpha runs: a count c and an alpha a give c + 1 pixels of
//              alpha a, row by row; pixels after the runs are clear.
// A sheet without its seven marker pairs is the loader's bad-format error;
// anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gameapp.h"
#include "enginekit.h"
#include "glyphsheet.h"
#include "graphics/bitmapfont.h"
#include "graphics/image.h"
#include "graphics/simplefont.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"

namespace {

// The application's services, but the image "sheet" is the input's.
class SheetServices : public ResourceServices {
 public:
  explicit SheetServices(ResourceServices* next, Qel::SmartPtr<Image> sheet) : m_pNext(next), m_pSheet(sheet) {}
  bool hasResource(const char* name) override { return m_pNext->hasResource(name); }
  Qel::SmartPtr<Qel::Resource> getResource(const char* name) override { return m_pNext->getResource(name); }
  Qel::String findResourceName(const char* name, const char* const* suffixes) override {
    return m_pNext->findResourceName(name, suffixes);
  }
  Qel::SmartPtr<Image> getImage(const char* name) override {
    if (Qel::String(name) == "sheet") return m_pSheet;
    return m_pNext->getImage(name);
  }
  ImageFactory* getImageFactory() override { return m_pNext->getImageFactory(); }
  int getFrameCounter() override { return m_pNext->getFrameCounter(); }

 private:
  ResourceServices* m_pNext;
  Qel::SmartPtr<Image> m_pSheet;
};

class ServicesScope {
 public:
  explicit ServicesScope(ResourceServices* services) : m_pOld(getResourceServices()) { setResourceServices(services); }
  ~ServicesScope() { setResourceServices(m_pOld); }
  ServicesScope(const ServicesScope&) = delete;
  ServicesScope& operator=(const ServicesScope&) = delete;

 private:
  ResourceServices* m_pOld;
};

Qel::SmartPtr<Image> makeSheet(GameApp* app, const fuzz::GlyphSheet& s) {
  Qel::SmartPtr<Image> sheet = app->createImage(s.width, s.height, true);
  sheet->lock();
  // A new sheet is clear.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint8_t a = s.alpha[static_cast<size_t>(y * s.width + x)];
      if (a) sheet->setPixel(x, y, Color(255, 255, 255, a));
    }
  sheet->unlock();
  sheet->setCanvas(s.marginX, s.marginY, s.width + 2 * s.marginX, s.height + 2 * s.marginY);
  return sheet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameApp* app = fuzz::app();
  fuzz::GlyphSheet input;
  if (!fuzz::decodeGlyphSheet(data, size, input)) return 0;
  SheetServices services(getResourceServices(), makeSheet(app, input));
  ServicesScope scope(&services);

  Qel::List<Qel::String> spec;
  spec.add("sheet");
  Qel::SmartPtr<Font> font;
  try {
    if (input.flags & 1)
      font = SimpleFontFactory().create(spec);
    else
      font = BitmapFontFactory().create(spec);
  } catch (const Qel::BadStreamFormatException&) {
    return 0;
  }
  if (!font || font->getLineHeight() < 5) __builtin_trap();
  font->setDrawShadow((input.flags & 2) != 0);
  font->setShadowColor(Color(10, 20, 30, 200));
  font->setTextColor(Color(200, 100, 50, 255));
  font->setTrimLines((input.flags & 4) != 0);
  font->setTextAlign(input.flags >> 3);

  const char* text = input.text.c_str();
  if (font->getTextWidth(text) < 0) __builtin_trap();
  Qel::SmartPtr<Image> target = app->createImage(96, 48, true);
  font->draw(target, 3, 5, text);
  Qel::SmartPtr<Font> copy = font->clone();
  Rect box(2, 2, 90, 44, false);
  copy->drawTextAndMeasure(target, box, text);
  copy->drawText(target, Rect(-10, -10, 30, 20, false), text);
  return 0;
}
