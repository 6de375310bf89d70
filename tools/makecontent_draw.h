// The drawing helpers of makecontent: colours, a canvas with alpha to paint
// on and save as PNG, deterministic noise and the fonts.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace makecontent {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
  int r, g, b, a = 255;
};

inline Rgba mix(Rgba a, Rgba b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t), static_cast<int>(a.a + (b.a - a.a) * t)};
}

// A 32-bit picture with alpha that the drawing helpers paint on.
class Canvas {
 public:
  Canvas(int w, int h) : m_w(w), m_h(h) {
    m_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!m_surface) throw std::runtime_error(std::string("SDL_CreateRGBSurface: ") + SDL_GetError());
    SDL_FillRect(m_surface, nullptr, 0);
  }
  ~Canvas() { SDL_FreeSurface(m_surface); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int w() const { return m_w; }
  int h() const { return m_h; }

  // The smallest box holding every pixel with some alpha; empty (right <
  // left) when nothing is painted.
  struct Box {
    int left, top, right, bottom;  // inclusive
    bool empty() const { return right < left; }
  };
  Box paintedBox();

  uint32_t& at(int x, int y) {
    return static_cast<uint32_t*>(m_surface->pixels)[y * (m_surface->pitch / 4) + x];
  }

  Rgba get(int x, int y) {
    uint32_t p = at(x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
            static_cast<int>(p >> 24)};
  }

  // Paints c over the pixel with the given coverage (0..1), alpha blended.
  void blend(int x, int y, Rgba c, double cover = 1.0) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    double sa = c.a / 255.0 * std::clamp(cover, 0.0, 1.0);
    if (sa <= 0) return;
    Rgba d = get(x, y);
    double da = d.a / 255.0;
    double oa = sa + da * (1 - sa);
    auto ch = [&](int s, int dd) { return static_cast<int>((s * sa + dd * da * (1 - sa)) / oa + 0.5); };
    set(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<int>(oa * 255 + 0.5)});
  }

  void set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    at(x, y) = (static_cast<uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b;
  }

  void fill(Rgba c) {
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x) set(x, y, c);
  }

  void vgradient(int x0, int y0, int w, int h, Rgba top, Rgba bottom) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) blend(x0 + x, y0 + y, mix(top, bottom, h > 1 ? y / double(h - 1) : 0));
  }

  // A rounded box with a gradient face and an outline.
  void box(int x0, int y0, int w, int h, int radius, Rgba top, Rgba bottom, Rgba edge, int edgeWidth);
  void disc(double cx, double cy, double r, Rgba c) { ellipse(cx, cy, r, r, c); }
  void ellipse(double cx, double cy, double rx, double ry, Rgba c);
  void ring(double cx, double cy, double r, double width, Rgba c);
  // The disc (cx, cy, r) less the disc (bx, by, br): a crescent over what
  // lies beneath.
  void crescent(double cx, double cy, double r, double bx, double by, double br, Rgba c);

  // A soft blob that fades out towards its edge (fog, glow).
  void glow(double cx, double cy, double rx, double ry, Rgba c);
  void line(double x1, double y1, double x2, double y2, double width, Rgba c);
  void polygon(const std::vector<std::pair<double, double>>& pts, Rgba c);

  // Text centred on (cx, cy), with a dark outline so it reads on any ground.
  void text(TTF_Font* font, const std::string& s, int cx, int cy, Rgba c, Rgba outline = {0, 0, 0, 200});
  // Writes the pixels of the box (all of them when not given) as a PNG.
  void savePng(const fs::path& path) { savePng(path, {0, 0, m_w - 1, m_h - 1}); }
  void savePng(const fs::path& path, const Box& box);

 private:
  int m_w, m_h;
  SDL_Surface* m_surface = nullptr;
};

// Deterministic noise for trees, fog and stars.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state & 0xFFFFFF) / double(0x1000000);
  }
  double range(double a, double b) { return a + (b - a) * next(); }
};

// The regular and bold fonts, opened once per size.
class Fonts {
 public:
  Fonts(const std::string& regular, const std::string& bold) : m_regular(regular), m_bold(bold) {}
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  TTF_Font* get(int size, bool bold = false);

 private:
  struct Open {
    int size;
    bool bold;
    TTF_Font* font;
  };
  std::string m_regular, m_bold;
  std::vector<Open> m_open;
};

}  // namespace makecontent
