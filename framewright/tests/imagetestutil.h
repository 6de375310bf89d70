// Helpers for image tests: pictures made in memory (PNG and BMP bytes) and
// image services over a memory resource provider, so that nothing needs a
// window or files.
#pragma once

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/color.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "platform/sdlimage.h"
#include "qel2/hash.h"
#include "qel2/resource.h"

namespace imagetest {

using PixelFn = std::function<Color(int x, int y)>;

inline void putBE32(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v >> 24));
  s.push_back(static_cast<char>(v >> 16));
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}

inline void putChunk(std::string& out, const char* type, const std::string& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  std::string td = std::string(type, 4) + data;
  out += td;
  putBE32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), td.size())));
}

inline std::string pngFromRows(int w, int h, int colorType, const std::string& raw,
                               const std::string& palette = std::string(),
                               const std::string& transparency = std::string());

// One colour everywhere; makePng knows it and copies its first row down.
struct Solid {
  Color c;
  Color operator()(int, int) const { return c; }
};

// PNG bytes: colour type 6 (RGBA), 2 (RGB) or 0 (grey, from the red channel).
// A colour key for type 2 is a transparency chunk naming that colour. The
// test programs are built without optimisation, so the rows are written in
// place, and a picture of one colour is made once per program.
inline std::string makePng(int w, int h, int colorType, const PixelFn& pixel, const Color* key = nullptr) {
  const Solid* one = pixel.target<Solid>();
  using Key = std::tuple<int, int, int, uint32_t, bool, uint32_t>;
  static std::map<Key, std::string> made;
  const Key name{w, h, colorType, one ? one->c.toKey() : 0u, key != nullptr, key ? key->toKey() : 0u};
  if (one && made.count(name)) return made[name];
  const size_t channels = colorType == 0 ? 1 : colorType == 6 ? 4 : 3;
  const size_t rowBytes = 1 + static_cast<size_t>(w) * channels;
  std::string raw(rowBytes * static_cast<size_t>(h), '\0');
  for (int y = 0; y < h; ++y) {
    char* out = &raw[static_cast<size_t>(y) * rowBytes];
    if (one && y > 0) {
      std::memcpy(out, out - rowBytes, rowBytes);
      continue;
    }
    *out++ = 0;
    for (int x = 0; x < w; ++x) {
      const Color c = pixel(x, y);
      *out++ = static_cast<char>(c.r);
      if (colorType == 0) continue;
      *out++ = static_cast<char>(c.g);
      *out++ = static_cast<char>(c.b);
      if (colorType == 6) *out++ = static_cast<char>(c.a);
    }
  }
  std::string transparency;
  if (key) {
    for (uint8_t v : {key->r, key->g, key->b}) {
      transparency.push_back(0);
      transparency.push_back(static_cast<char>(v));
    }
  }
  std::string png = pngFromRows(w, h, colorType, raw, std::string(), transparency);
  if (one) made[name] = png;
  return png;
}

// Palette PNG bytes (colour type 3): pixel gives the index; alphas holds the
// alpha of the first entries (a transparency chunk when not empty).
inline std::string makePalettePng(int w, int h, const std::vector<Color>& colors, const std::vector<uint8_t>& alphas,
                                  const std::function<int(int x, int y)>& index) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) raw.push_back(static_cast<char>(index(x, y)));
  }
  std::string palette;
  for (const Color& c : colors) {
    palette.push_back(static_cast<char>(c.r));
    palette.push_back(static_cast<char>(c.g));
    palette.push_back(static_cast<char>(c.b));
  }
  return pngFromRows(w, h, 3, raw, palette, std::string(alphas.begin(), alphas.end()));
}

inline std::string pngFromRows(int w, int h, int colorType, const std::string& raw, const std::string& palette,
                               const std::string& transparency) {
  uLongf n = compressBound(raw.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  z.resize(n);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  putBE32(ihdr, static_cast<uint32_t>(w));
  putBE32(ihdr, static_cast<uint32_t>(h));
  ihdr.push_back(8);
  ihdr.push_back(static_cast<char>(colorType));
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(0);
  putChunk(png, "IHDR", ihdr);
  if (!palette.empty()) putChunk(png, "PLTE", palette);
  if (!transparency.empty()) putChunk(png, "tRNS", transparency);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", "");
  return png;
}

// BMP bytes written by SDL_SaveBMP_RW from a 24-bit surface.
inline std::string makeBmp(int w, int h, const PixelFn& pixel) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = pixel(x, y);
      uint32_t v = SDL_MapRGB(s->format, c.r, c.g, c.b);
      uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 3;
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
    }
  SDL_UnlockSurface(s);
  std::vector<char> buf(static_cast<size_t>(w * h * 4 + 1024));
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  SDL_SaveBMP_RW(s, rw, 0);
  int size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buf.data(), static_cast<size_t>(size));
}

// Uncompressed true-colour TGA bytes, 24 bits (blue, green, red), rows from
// the top.
inline std::string makeTga(int w, int h, const PixelFn& pixel) {
  std::string tga(18, '\0');
  tga[2] = 2;  // true colour, no compression
  tga[12] = static_cast<char>(w & 255);
  tga[13] = static_cast<char>(w >> 8);
  tga[14] = static_cast<char>(h & 255);
  tga[15] = static_cast<char>(h >> 8);
  tga[16] = 24;
  tga[17] = 0x20;  // first row at the top
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = pixel(x, y);
      tga.push_back(static_cast<char>(c.b));
      tga.push_back(static_cast<char>(c.g));
      tga.push_back(static_cast<char>(c.r));
    }
  return tga;
}

inline PixelFn solid(Color c) { return Solid{c}; }

// Image services over a memory provider with an image cache, counting the
// pictures loaded through the cache.
class MemoryResourceServices : public ResourceServices {
 public:
  void add(const char* name, const std::string& bytes) {
    Qel::Resource* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(r->getData()));
    provider.addResource(name, r);
  }
  bool hasResource(const char* name) override { return provider.hasResource(name); }
  Qel::SmartPtr<Qel::Resource> getResource(const char* name) override {
    if (!provider.hasResource(name)) return ResourceServices::getResource(name);
    return Qel::SmartPtr<Qel::Resource>(provider.getResource(name));
  }
  Qel::String findResourceName(const char* name, const char* const* suffixes) override {
    lookups.push_back(name);
    if (!suffixes) return provider.hasResource(name) ? Qel::String(name) : Qel::String();
    for (int i = 0; suffixes[i]; ++i) {
      Qel::String candidate = Qel::String(name) + suffixes[i];
      if (provider.hasResource(candidate)) return candidate;
    }
    return Qel::String();
  }
  Qel::SmartPtr<Image> getImage(const char* name) override {
    Qel::String key = Qel::String(name).lower();
    if (cache.hasKey(key)) return cache.get(key);
    ++cacheLoads;
    Qel::SmartPtr<Image> image(getImageFactory()->load(key.getChars()));
    cache.set(key, image);
    return image;
  }
  int getFrameCounter() override { return frame; }

  Qel::MemoryResourceProvider provider;
  Qel::Hash<Qel::String, Qel::SmartPtr<Image>> cache;
  std::vector<std::string> lookups;
  int cacheLoads = 0;
  int frame = 0;
};

// Installs the services for the life of the object. Surfaces need no video
// subsystem; should anything open one, it is SDL's dummy driver.
class ScopedResourceServices {
 public:
  ScopedResourceServices() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setResourceServices(&services);
  }
  ~ScopedResourceServices() { setResourceServices(nullptr); }
  MemoryResourceServices services;
};

// A blank image filled pixel by pixel.
inline Qel::SmartPtr<Image> makeImage(int w, int h, bool alpha, const PixelFn& pixel) {
  Qel::SmartPtr<Image> image(getResourceServices()->getImageFactory()->create(w, h, alpha));
  image->lock();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->setPixel(x, y, pixel(x, y));
  image->unlock();
  return image;
}

}  // namespace imagetest
