// Makes the game's sample case: draws every picture, writes the sounds and the
// logo movie, adds the text sources of the content folder and packs each
// pack folder into its resource pack.
// Usage: makecontent <content sources> <output folder> <font file> <bold font file>
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "makemovie.h"
#include "packtool.h"
#include "qel2/error.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
  int r, g, b, a = 255;
};

Rgba mix(Rgba a, Rgba b, double t) {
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
  void box(int x0, int y0, int w, int h, int radius, Rgba top, Rgba bottom, Rgba edge, int edgeWidth) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double dx = std::max({radius - x - 0.5, x + 0.5 - (w - radius), 0.0});
        double dy = std::max({radius - y - 0.5, y + 0.5 - (h - radius), 0.0});
        double d = (dx > 0 && dy > 0) ? std::hypot(dx, dy) - radius : std::max(dx, dy) - radius;
        // d: distance outside the rounded outline (negative inside).
        double inner = std::min({x + 0.5, w - x - 0.5, y + 0.5, h - y - 0.5});
        if (dx > 0 && dy > 0) inner = radius - std::hypot(dx, dy);
        double cover = std::clamp(0.5 - d, 0.0, 1.0);
        if (cover <= 0) continue;
        Rgba c = inner < edgeWidth ? edge : mix(top, bottom, y / double(std::max(1, h - 1)));
        blend(x0 + x, y0 + y, c, cover);
      }
  }

  void disc(double cx, double cy, double r, Rgba c) { ellipse(cx, cy, r, r, c); }

  void ellipse(double cx, double cy, double rx, double ry, Rgba c) {
    for (int y = static_cast<int>(cy - ry - 1); y <= cy + ry + 1; ++y)
      for (int x = static_cast<int>(cx - rx - 1); x <= cx + rx + 1; ++x) {
        double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
        double d = (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
        blend(x, y, c, 0.5 - d);
      }
  }

  void ring(double cx, double cy, double r, double width, Rgba c) {
    const double reach = r + width / 2 + 2;
    for (int y = static_cast<int>(cy - reach); y <= cy + reach; ++y)
      for (int x = static_cast<int>(cx - reach); x <= cx + reach; ++x) {
        double d = std::fabs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r) - width / 2;
        blend(x, y, c, 0.5 - d);
      }
  }

  // A soft blob that fades out towards its edge (fog, glow).
  void glow(double cx, double cy, double rx, double ry, Rgba c) {
    for (int y = static_cast<int>(cy - ry); y <= cy + ry; ++y)
      for (int x = static_cast<int>(cx - rx); x <= cx + rx; ++x) {
        double nx = (x - cx) / rx, ny = (y - cy) / ry;
        double d = nx * nx + ny * ny;
        if (d < 1) blend(x, y, c, (1 - d) * (1 - d));
      }
  }

  void line(double x1, double y1, double x2, double y2, double width, Rgba c) {
    int minx = static_cast<int>(std::min(x1, x2) - width), maxx = static_cast<int>(std::max(x1, x2) + width);
    int miny = static_cast<int>(std::min(y1, y2) - width), maxy = static_cast<int>(std::max(y1, y2) + width);
    double lx = x2 - x1, ly = y2 - y1, len2 = std::max(lx * lx + ly * ly, 1e-9);
    for (int y = miny; y <= maxy; ++y)
      for (int x = minx; x <= maxx; ++x) {
        double px = x + 0.5 - x1, py = y + 0.5 - y1;
        double t = std::clamp((px * lx + py * ly) / len2, 0.0, 1.0);
        double d = std::hypot(px - t * lx, py - t * ly) - width / 2;
        blend(x, y, c, 0.5 - d);
      }
  }

  void polygon(const std::vector<std::pair<double, double>>& pts, Rgba c) {
    double miny = 1e9, maxy = -1e9;
    for (auto& p : pts) miny = std::min(miny, p.second), maxy = std::max(maxy, p.second);
    for (int y = std::max(0, static_cast<int>(miny)); y <= std::min<double>(m_h - 1, maxy); ++y) {
      std::vector<double> xs;
      double sy = y + 0.5;
      for (size_t i = 0; i < pts.size(); ++i) {
        auto a = pts[i], b = pts[(i + 1) % pts.size()];
        if ((a.second <= sy && b.second > sy) || (b.second <= sy && a.second > sy))
          xs.push_back(a.first + (sy - a.second) / (b.second - a.second) * (b.first - a.first));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = static_cast<int>(xs[i] + 0.5); x < xs[i + 1] + 0.5; ++x) blend(x, y, c);
    }
  }

  // Text centred on (cx, cy), with a dark outline so it reads on any ground.
  void text(TTF_Font* font, const std::string& s, int cx, int cy, Rgba c, Rgba outline = {0, 0, 0, 200}) {
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, s.c_str(), white);
    if (!glyphs) throw std::runtime_error(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
    SDL_LockSurface(glyphs);
    int x0 = cx - glyphs->w / 2, y0 = cy - glyphs->h / 2;
    auto alphaAt = [&](int x, int y) -> double {
      if (x < 0 || y < 0 || x >= glyphs->w || y >= glyphs->h) return 0;
      uint32_t p = static_cast<uint32_t*>(glyphs->pixels)[y * (glyphs->pitch / 4) + x];
      return ((p & glyphs->format->Amask) >> glyphs->format->Ashift) / 255.0;
    };
    if (outline.a > 0)
      for (int y = -2; y < glyphs->h + 2; ++y)
        for (int x = -2; x < glyphs->w + 2; ++x) {
          double a = 0;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) a = std::max(a, alphaAt(x + dx, y + dy));
          blend(x0 + x, y0 + y, outline, a);
        }
    for (int y = 0; y < glyphs->h; ++y)
      for (int x = 0; x < glyphs->w; ++x) blend(x0 + x, y0 + y, c, alphaAt(x, y));
    SDL_UnlockSurface(glyphs);
    SDL_FreeSurface(glyphs);
  }

  void savePng(const fs::path& path) {
    fs::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) throw std::runtime_error("can't write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      throw std::runtime_error("libpng failed on " + path.string());
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, m_w, m_h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(m_w) * 4);
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        Rgba c = get(x, y);
        row[x * 4] = static_cast<png_byte>(c.r);
        row[x * 4 + 1] = static_cast<png_byte>(c.g);
        row[x * 4 + 2] = static_cast<png_byte>(c.b);
        row[x * 4 + 3] = static_cast<png_byte>(c.a);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) throw std::runtime_error("can't write " + path.string());
  }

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

class Fonts {
 public:
  Fonts(const std::string& regular, const std::string& bold) : m_regular(regular), m_bold(bold) {}
  ~Fonts() {
    for (auto& f : m_open) TTF_CloseFont(f.font);
  }
  TTF_Font* get(int size, bool bold = false) {
    for (auto& f : m_open)
      if (f.size == size && f.bold == bold) return f.font;
    TTF_Font* font = TTF_OpenFont((bold ? m_bold : m_regular).c_str(), size);
    if (!font) throw std::runtime_error(std::string("TTF_OpenFont: ") + TTF_GetError());
    m_open.push_back({size, bold, font});
    return font;
  }

 private:
  struct Open {
    int size;
    bool bold;
    TTF_Font* font;
  };
  std::string m_regular, m_bold;
  std::vector<Open> m_open;
};

// ---------------------------------------------------------------------------
// The pictures

class Painter {
 public:
  Painter(const fs::path& stage, Fonts& fonts) : m_stage(stage), m_fonts(fonts) {}

  void save(Canvas& c, const std::string& pack, const std::string& name) {
    c.savePng(m_stage / pack / (name + ".png"));
    ++m_count;
  }
  int count() const { return m_count; }

  // Saves only the painted box of the picture with a ".spec" side file
  // that places it in the full canvas, so its stored pixels are that box.
  void saveTrimmed(Canvas& c, const std::string& pack, const std::string& name) {
    int left = c.w(), top = c.h(), right = -1, bottom = -1;
    for (int y = 0; y < c.h(); ++y)
      for (int x = 0; x < c.w(); ++x)
        if (c.get(x, y).a > 0) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                               bottom = std::max(bottom, y);
    if (right < 0) left = top = right = bottom = 0;
    Canvas box(right - left + 1, bottom - top + 1);
    for (int y = 0; y < box.h(); ++y)
      for (int x = 0; x < box.w(); ++x) box.at(x, y) = c.at(left + x, top + y);
    save(box, pack, name);
    std::ofstream spec(m_stage / pack / (name + ".spec"));
    spec << "vcanvas " << c.w() << " " << c.h() << " " << left << " " << top << "\n";
  }

  // A state picture set: the face differs per state (lighter when
  // highlighted, darker and shifted when pressed, grey when disabled).
  enum State { NORMAL, PUSHED, HIGHLIGHT, DISABLED };

  void drawButton(Canvas& c, int x, int y, int w, int h, const std::string& label, State s, Rgba face,
                  int fontSize = 22) {
    Rgba top = mix(face, {255, 255, 255}, 0.35), bottom = mix(face, {0, 0, 0}, 0.35), edge = {240, 210, 140};
    int shift = 0;
    if (s == HIGHLIGHT) top = mix(top, {255, 250, 200}, 0.45), bottom = mix(bottom, {255, 230, 150}, 0.3),
                        edge = {255, 255, 210};
    if (s == PUSHED) std::swap(top, bottom), edge = {170, 130, 70}, shift = 2;
    if (s == DISABLED) top = {120, 120, 120}, bottom = {80, 80, 80}, edge = {150, 150, 150};
    c.box(x, y, w, h, std::min(h / 2, 14), top, bottom, edge, 3);
    Rgba ink = s == DISABLED ? Rgba{190, 190, 190} : s == HIGHLIGHT ? Rgba{255, 255, 200} : Rgba{255, 255, 255};
    if (!label.empty()) c.text(m_fonts.get(fontSize, true), label, x + w / 2 + shift, y + h / 2 + shift, ink);
  }

  // "base_normal", "base_pushed", "base_highlight" (and "base_disabled")
  // pictures of a w x h button.
  void buttonSet(const std::string& pack, const std::string& base, int w, int h, const std::string& label,
                 Rgba face, bool disabled = false, int fontSize = 22) {
    const char* suffix[] = {"normal", "pushed", "highlight", "disabled"};
    for (int s = 0; s < (disabled ? 4 : 3); ++s) {
      Canvas c(w, h);
      drawButton(c, 0, 0, w, h, label, static_cast<State>(s), face, fontSize);
      save(c, pack, base + "_" + suffix[s]);
    }
  }

  // A dialog frame with a title.
  // A pop-up frame with its title; a question line under it and a name field
  // (its top-left corner and width) where the dialog puts its edit box.
  // A dialog's picture: a framed box with its title and question, and an
  // empty text field when fieldX is not -1.
  void drawPopup(Canvas& c, const std::string& title, const std::string& question = "", int fieldX = -1,
                 int fieldY = 0, int fieldW = 0) {
    const int w = c.w(), h = c.h();
    c.box(0, 0, w, h, 24, {70, 60, 90}, {30, 24, 44}, {210, 180, 110}, 5);
    c.box(14, 14, w - 28, h - 28, 16, {52, 44, 70, 255}, {36, 30, 52, 255}, {120, 100, 70}, 2);
    for (int i = 0; i < 4; ++i) {
      int cx = i % 2 ? w - 22 : 22, cy = i / 2 ? h - 22 : 22;
      c.disc(cx, cy, 9, {230, 200, 120});
      c.disc(cx, cy, 4, {120, 80, 30});
    }
    if (!title.empty()) c.text(m_fonts.get(30, true), title, w / 2, 48, {250, 225, 160});
    if (!question.empty()) c.text(m_fonts.get(22, false), question, w / 2, 100, {235, 225, 205});
    if (fieldX >= 0) c.box(fieldX, fieldY, fieldW, 38, 6, {18, 14, 26, 255}, {34, 28, 46, 255}, {200, 170, 110}, 2);
  }

  void popup(const std::string& pack, const std::string& name, int w, int h, const std::string& title,
             const std::string& question = "", int fieldX = -1, int fieldY = 0, int fieldW = 0) {
    Canvas c(w, h);
    drawPopup(c, title, question, fieldX, fieldY, fieldW);
    save(c, pack, name);
  }

  // The options screen's picture with the words of its controls, which the
  // dialog places at fixed screen points: the picture is centred on the
  // 1024 x 768 screen, so a screen point (x, y) is (x - 252, y - 174) in it.
  void optionsPopup() {
    const int w = 520, h = 460, left = (1024 - w) / 2, top = (768 - h) / 2;
    Canvas c(w, h);
    drawPopup(c, "Options");
    TTF_Font* font = m_fonts.get(20, true);
    const Rgba ink = {235, 225, 205};
    // Words ending at the screen point (x, cy), or starting there.
    auto before = [&](const std::string& word, int x, int cy) {
      int tw = 0, th = 0;
      TTF_SizeUTF8(font, word.c_str(), &tw, &th);
      c.text(font, word, x - left - tw / 2, cy - top, ink);
    };
    auto after = [&](const std::string& word, int x, int cy) {
      int tw = 0, th = 0;
      TTF_SizeUTF8(font, word.c_str(), &tw, &th);
      c.text(font, word, x - left + tw / 2, cy - top, ink);
    };
    // The sliders (bars of 16 at (530, 274) and (530, 306)).
    before("Music", 518, 282);
    before("Sound", 518, 314);
    // The round buttons (28 x 28): screen mode, difficulty, own cursor.
    after("Full screen", 367, 381);
    after("Window", 567, 381);
    after("Casual", 367, 451);
    after("Expert", 567, 451);
    before("Game cursor", 523, 516);
    after("On", 567, 516);
    after("Off", 649, 516);
    save(c, "common", "popup_game_options");
  }

  void cursor(const std::string& name, int kind) {
    Canvas c(32, 32);
    Rgba ink = {255, 255, 255}, edge = {0, 0, 0};
    switch (kind) {
      case 0: {  // arrow
        c.polygon({{1, 1}, {1, 24}, {7, 18}, {12, 28}, {16, 26}, {11, 17}, {19, 17}}, edge);
        c.polygon({{3, 5}, {3, 19}, {7, 15}, {12, 25}, {13, 24}, {9, 15}, {14, 15}}, ink);
        break;
      }
      case 1: {  // hourglass
        c.polygon({{6, 2}, {26, 2}, {17, 16}, {26, 30}, {6, 30}, {15, 16}}, edge);
        c.polygon({{9, 4}, {23, 4}, {16, 15}}, {230, 200, 120});
        c.polygon({{16, 18}, {23, 28}, {9, 28}}, {230, 200, 120});
        break;
      }
      case 2: {  // examine: an eye
        c.ellipse(16, 16, 14, 9, edge);
        c.ellipse(16, 16, 12, 7, ink);
        c.disc(16, 16, 5, {60, 120, 200});
        c.disc(16, 16, 2, edge);
        break;
      }
      case 3: {  // gears
        for (int i = 0; i < 8; ++i) {
          double a = i * kPi / 4;
          c.line(16, 16, 16 + 13 * std::cos(a), 16 + 13 * std::sin(a), 5, edge);
        }
        c.disc(16, 16, 10, edge);
        c.disc(16, 16, 8, {200, 200, 210});
        c.disc(16, 16, 3, edge);
        break;
      }
      case 4: {  // zoom in: a magnifier with a plus
        c.line(20, 20, 29, 29, 6, edge);
        c.disc(13, 13, 11, edge);
        c.disc(13, 13, 8, {200, 230, 255});
        c.line(8, 13, 18, 13, 2.5, edge);
        c.line(13, 8, 13, 18, 2.5, edge);
        break;
      }
      default: {  // left, right, up, down: a thick arrow
        double a = (kind - 5) == 0 ? kPi : (kind - 5) == 1 ? 0 : (kind - 5) == 2 ? -kPi / 2 : kPi / 2;
        auto p = [&](double x, double y) {
          return std::make_pair(16 + x * std::cos(a) - y * std::sin(a), 16 + x * std::sin(a) + y * std::cos(a));
        };
        c.polygon({p(15, 0), p(2, -13), p(2, -6), p(-14, -6), p(-14, 6), p(2, 6), p(2, 13)}, edge);
        c.polygon({p(12, 0), p(4, -8), p(4, -4), p(-12, -4), p(-12, 4), p(4, 4), p(4, 8)}, {255, 230, 120});
        break;
      }
    }
    save(c, "common", name);
  }

  void tree(Canvas& c, double x, double base, double height, Rgba colour, Random& r) {
    c.line(x, base, x, base - height, height / 12, mix(colour, {0, 0, 0}, 0.3));
    int tiers = 4;
    for (int t = 0; t < tiers; ++t) {
      double ty = base - height * (0.25 + 0.2 * t), w = height * (0.32 - 0.06 * t) * r.range(0.9, 1.1);
      c.polygon({{x, ty - height * 0.3}, {x - w, ty}, {x + w, ty}}, colour);
    }
  }

  void ghost(Canvas& c, double cx, double cy, double s, Rgba colour) {
    c.glow(cx, cy, s * 1.6, s * 1.9, {colour.r, colour.g, colour.b, 60});
    c.ellipse(cx, cy - s * 0.3, s * 0.7, s * 0.8, colour);
    std::vector<std::pair<double, double>> body = {{cx - s * 0.7, cy - s * 0.3}, {cx + s * 0.7, cy - s * 0.3}};
    for (int i = 0; i <= 6; ++i) {
      double x = cx + s * 0.7 - i * s * 1.4 / 6;
      body.push_back({x, cy + s * (i % 2 ? 0.9 : 1.2)});
    }
    c.polygon(body, colour);
    c.ellipse(cx - s * 0.25, cy - s * 0.4, s * 0.12, s * 0.18, {20, 20, 40, 230});
    c.ellipse(cx + s * 0.25, cy - s * 0.4, s * 0.12, s * 0.18, {20, 20, 40, 230});
  }

  void mainMenu() {
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {16, 22, 52}, {54, 70, 80});
      Random r(1);
      for (int i = 0; i < 120; ++i) c.disc(r.range(0, 1024), r.range(0, 380), r.range(0.6, 1.8), {255, 255, 230, 220});
      c.disc(820, 120, 60, {240, 240, 215});
      c.disc(800, 108, 58, {30, 38, 70, 120});
      save(c, "hud", "mm_layer_m_background");
    }
    struct Fog {
      const char* name;
      int seed;
      double y;
      Rgba colour;
    } fogs[] = {{"mm_layer_l_fog_02", 2, 420, {200, 210, 230, 90}}, {"mm_layer_d_fog_01", 3, 620, {220, 225, 240, 110}}};
    for (const Fog& f : fogs) {
      Canvas c(1024, 768);
      Random r(f.seed);
      for (int i = 0; i < 40; ++i) c.glow(r.range(-50, 1074), f.y + r.range(-60, 60), r.range(80, 200), r.range(30, 60), f.colour);
      save(c, "hud", f.name);
    }
    struct Ghost {
      const char* name;
      double x, y, s;
    } ghosts[] = {{"mm_layer_j_ghost_03", 180, 380, 28}, {"mm_layer_h_ghost_02", 640, 330, 36}, {"mm_layer_e_ghost_01", 880, 470, 48}};
    for (const Ghost& g : ghosts) {
      Canvas c(1024, 768);
      ghost(c, g.x, g.y, g.s, {225, 235, 255, 190});
      save(c, "hud", g.name);
    }
    struct Trees {
      const char* name;
      int seed, count;
      double base, height;
      Rgba colour;
    } trees[] = {{"mm_layer_k_trees_04", 4, 22, 520, 160, {44, 60, 72}},
                 {"mm_layer_i_trees_03", 5, 16, 590, 230, {30, 46, 52}},
                 {"mm_layer_g_trees_02", 6, 10, 680, 330, {20, 32, 36}},
                 {"mm_layer_f_trees_01", 7, 6, 800, 460, {10, 18, 20}}};
    for (const Trees& t : trees) {
      Canvas c(1024, 768);
      Random r(t.seed);
      for (int i = 0; i < t.count; ++i) {
        double x = (i + r.range(0.1, 0.9)) * 1024.0 / t.count;
        // Keep the middle open for the menu buttons on the nearer layers.
        if (t.count <= 10 && x > 300 && x < 720) continue;
        tree(c, x, t.base, t.height * r.range(0.8, 1.2), t.colour, r);
      }
      c.vgradient(0, static_cast<int>(t.base) - 4, 1024, 768 - static_cast<int>(t.base) + 4, t.colour, mix(t.colour, {0, 0, 0}, 0.5));
      save(c, "hud", t.name);
    }
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 200, {0, 0, 20, 140}, {0, 0, 20, 0});
      c.vgradient(0, 600, 1024, 168, {0, 0, 20, 0}, {0, 0, 20, 170});
      save(c, "hud", "mm_layer_c_gradient_overlay");
    }
    {
      Canvas c(1024, 768);  // the seer: a hooded figure with a lantern
      c.polygon({{110, 760}, {150, 520}, {190, 470}, {230, 520}, {270, 760}}, {60, 30, 70});
      c.ellipse(190, 470, 36, 42, {70, 36, 80});
      c.ellipse(190, 478, 20, 26, {20, 14, 24});
      c.disc(182, 474, 3, {250, 230, 150});
      c.disc(198, 474, 3, {250, 230, 150});
      c.line(250, 600, 300, 560, 8, {70, 36, 80});
      c.line(300, 560, 300, 590, 3, {120, 100, 60});
      c.glow(300, 610, 60, 60, {255, 220, 120, 160});
      c.box(288, 590, 24, 34, 6, {255, 240, 170}, {230, 170, 60}, {120, 90, 40}, 2);
      save(c, "hud", "mm_layer_b_seer");
    }
    {
      Canvas c(1024, 768);
      c.glow(512, 110, 330, 70, {20, 10, 40, 150});
      c.text(m_fonts.get(78, true), "Hollowmere", 512, 100, {250, 225, 150}, {40, 20, 10, 230});
      c.text(m_fonts.get(24), "The Brightwell Mysteries", 512, 168, {210, 220, 240});
      save(c, "hud", "mm_layer_a_logo_02");
    }
    // The bee: six wing frames.
    for (int f = 1; f <= 6; ++f) {
      Canvas c(64, 64);
      double wing = std::sin(f * kPi / 3) * 10;
      c.ellipse(26, 22 - wing / 2, 10, 14 + wing / 3, {220, 240, 255, 170});
      c.ellipse(40, 22 - wing / 2, 10, 14 + wing / 3, {220, 240, 255, 170});
      c.ellipse(33, 38, 18, 12, {240, 190, 30});
      for (int s = 0; s < 3; ++s) c.line(24 + s * 8, 28, 24 + s * 8, 48, 3, {30, 20, 10});
      c.disc(50, 36, 7, {30, 20, 10});
      save(c, "hud", "mm_bee_" + std::to_string(f));
    }
    // The menu buttons: full-screen pictures with the button at its place.
    struct Menu {
      const char* base;
      const char* label;
      int x, y, w, h;
    } menus[] = {{"mm_play", "Play", 402, 300, 220, 64},
                 {"mm_options", "Options", 412, 384, 200, 54},
                 {"mm_exit", "Exit", 412, 458, 200, 54},
                 {"mm_change_profile", "Change player", 752, 690, 240, 48}};
    const char* suffix[] = {"normal", "pushed", "highlight"};
    for (const Menu& m : menus)
      for (int s = 0; s < 3; ++s) {
        Canvas c(1024, 768);
        drawButton(c, m.x, m.y, m.w, m.h, m.label, static_cast<State>(s), {90, 60, 130}, m.h > 50 ? 28 : 20);
        save(c, "hud", std::string(m.base) + "_" + suffix[s]);
      }
  }

  void logos() {
    {
      Canvas c(32, 32);
      c.box(0, 0, 32, 32, 8, {80, 110, 200}, {30, 40, 100}, {240, 210, 140}, 2);
      c.disc(16, 16, 8, {250, 230, 150});
      c.disc(19, 13, 7, {50, 70, 150});
      save(c, "common", "icon");
    }
    struct Splash {
      const char* name;
      const char* title;
      const char* sub;
      Rgba top, bottom;
    } splashes[] = {{"splash1", "Brightwell Games", "presents", {10, 30, 60}, {40, 90, 130}},
                    {"splash2", "Made with Framewright", "2D game engine", {40, 20, 10}, {120, 70, 30}},
                    {"splash_quarrystone", "Quarrystone", "publishing", {20, 40, 20}, {70, 110, 60}}};
    int i = 0;
    for (const Splash& s : splashes) {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, s.top, s.bottom);
      Random r(20 + i);
      for (int k = 0; k < 30; ++k) c.glow(r.range(0, 1024), r.range(0, 768), r.range(40, 140), r.range(40, 140), {255, 255, 255, 25});
      c.ring(512, 330, 110, 10, {240, 220, 160});
      if (i == 0) c.disc(512, 330, 70, {250, 240, 190});
      if (i == 1) for (int g = 0; g < 8; ++g) c.line(512, 330, 512 + 95 * std::cos(g * kPi / 4), 330 + 95 * std::sin(g * kPi / 4), 14, {230, 200, 140});
      if (i == 2) c.polygon({{452, 400}, {512, 250}, {572, 400}}, {200, 200, 190});
      c.text(m_fonts.get(56, true), s.title, 512, 520, {255, 245, 220});
      c.text(m_fonts.get(28), s.sub, 512, 590, {230, 230, 230});
      save(c, "common", s.name);
      ++i;
    }
    {
      Canvas back(600, 36);
      back.box(0, 0, 600, 36, 18, {30, 30, 40}, {60, 60, 80}, {200, 180, 120}, 3);
      save(back, "common", "loadingbar_back");
      Canvas front(600, 36);
      front.box(0, 0, 600, 36, 18, {250, 220, 120}, {200, 120, 40}, {255, 240, 200}, 3);
      for (int x = 20; x < 600; x += 40) front.line(x, 8, x + 14, 28, 4, {255, 250, 210, 120});
      save(front, "common", "loadingbar_front");
    }
  }

  void interface() {
    optionsPopup();
    popup("common", "popup_menu", 360, 320, "Menu");
    popup("common", "popup_quit", 440, 260, "Quit", "Do you really want to quit?");
    {
      // The chooser: its title above the first name (y 238), the list's
      // groove between the arrows at x 658, the buttons down to y 596.
      const int w = 520, h = 470, left = (1024 - w) / 2, top = (768 - h) / 2;
      Canvas c(w, h);
      drawPopup(c, "Select player");
      c.box(663 - left, 249 - top, 30, 209, 8, {24, 20, 34}, {36, 30, 50}, {120, 100, 70}, 1);
      save(c, "common", "popup_select_player");
    }
    popup("common", "popup_create_profile", 440, 260, "New player", "Please enter your name:", 79, 124, 262);
    popup("common", "popup_delete_player", 440, 260, "Delete player", "Delete this player?");
    popup("common", "popup_tip", 440, 280, "");  // the game writes the tip on it
    popup("common", "interface_popup_bg", 600, 420, "");
    {
      // The task list's strike line and bullet.
      Canvas strike(100, 4);
      strike.line(0, 2, 100, 2, 3, {150, 40, 30});
      save(strike, "common", "strike");
      Canvas bullet(12, 12);
      bullet.disc(6, 6, 4.5, {230, 190, 90});
      save(bullet, "common", "bullet");
    }
    Rgba blue = {50, 80, 150}, green = {50, 120, 60}, red = {150, 50, 50};
    struct Btn {
      const char* base;
      const char* label;
      int w;
      Rgba face;
    } btns[] = {{"btn_ok", "OK", 110, green},        {"btn_yes", "Yes", 110, green},
                {"btn_no", "No", 110, red},          {"btn_options", "Options", 200, blue},
                {"btn_save_exit", "Save & exit", 200, blue}, {"btn_continue", "Continue", 200, blue},
                {"btn_next", "Next", 120, blue},     {"btn_new", "New", 110, blue},
                {"btn_delete", "Delete", 110, red},  {"btn_select", "Select", 110, green},
                {"btn_play", "Play", 170, green},    {"back_button", "Menu", 110, {110, 80, 40}}};
    for (const Btn& b : btns) buttonSet("common", b.base, b.w, 42, b.label, b.face, true, 20);
    buttonSet("common", "button", 140, 40, "", blue, true);
    for (int sel = 0; sel < 2; ++sel) {
      Canvas c(28, 28);
      c.disc(14, 14, 13, {240, 210, 140});
      c.disc(14, 14, 10, {40, 30, 60});
      if (sel) c.disc(14, 14, 6, {250, 230, 120});
      save(c, "common", sel ? "btn_round_selected" : "btn_round_unselected");
    }
    {
      // The options' volume sliders: the handle runs from 8 to 141 on a
      // bar of 150, and the two sliders lie 32 apart.
      Canvas h(20, 28);
      h.box(0, 0, 20, 28, 7, {250, 230, 160}, {180, 130, 50}, {90, 60, 20}, 2);
      save(h, "common", "slider_handle");
      Canvas full(150, 16);
      full.box(0, 0, 150, 16, 8, {250, 210, 100}, {200, 120, 40}, {90, 60, 20}, 2);
      save(full, "common", "slider_full_bar");
      Canvas empty(150, 16);
      empty.box(0, 0, 150, 16, 8, {40, 40, 50}, {70, 70, 80}, {90, 60, 20}, 2);
      save(empty, "common", "slider_empty_bar");
      // The player list's scroll thumb: it runs at x 663 between the arrows
      // (y 254 to 458), its top from 249 to 442.
      Canvas sel(30, 16);
      sel.box(0, 0, 30, 16, 6, {250, 220, 150}, {180, 140, 70}, {90, 60, 20}, 2);
      save(sel, "common", "slider_select_player");
    }
    for (int up = 0; up < 2; ++up) {
      Canvas c(40, 24);  // the up arrow ends where the thumb's run begins
      c.box(0, 0, 40, 24, 8, {70, 60, 100}, {40, 30, 60}, {240, 210, 140}, 2);
      c.polygon(up ? std::vector<std::pair<double, double>>{{20, 5}, {31, 19}, {9, 19}}
                   : std::vector<std::pair<double, double>>{{9, 5}, {31, 5}, {20, 19}},
                {250, 230, 150});
      save(c, "common", up ? "arrow_up_normal" : "arrow_down_normal");
    }
    for (int f = 1; f <= 4; ++f) {  // the help arrow bobs
      Canvas c(64, 80);
      double dy = std::sin(f * kPi / 2) * 6;
      c.polygon({{32, 74 + dy}, {6, 40 + dy}, {20, 40 + dy}, {20, 6 + dy}, {44, 6 + dy}, {44, 40 + dy}, {58, 40 + dy}},
                {30, 20, 10});
      c.polygon({{32, 68 + dy}, {12, 43 + dy}, {23, 43 + dy}, {23, 9 + dy}, {41, 9 + dy}, {41, 43 + dy}, {52, 43 + dy}},
                {250, 200, 60});
      save(c, "common", "help_arrow_" + std::to_string(f));
    }
    {
      Canvas c(4, 4);  // "empty": a barely visible dot, the stand-in the game uses for nothing
      c.set(1, 1, {255, 255, 255, 8});
      save(c, "common", "empty");
    }
    // Frame parts of the theme's dialog frame.
    {
      Canvas corner(24, 24);
      corner.box(0, 0, 24, 24, 8, {220, 190, 120}, {150, 110, 60}, {90, 60, 20}, 2);
      save(corner, "common", "frame_corner");
      Canvas edge(24, 24);
      edge.vgradient(0, 0, 24, 24, {160, 120, 70}, {120, 90, 50});
      edge.line(0, 12, 24, 12, 2, {230, 200, 140});
      save(edge, "common", "frame_edge");
      Canvas back(64, 64);
      back.vgradient(0, 0, 64, 64, {50, 42, 68}, {36, 30, 52});
      save(back, "common", "frame_back");
    }
    cursor("cursor_arrow", 0);
    cursor("cursor_hourglass", 1);
    cursor("cursor-examine", 2);
    cursor("cursor-gears", 3);
    cursor("cursor-zoomin", 4);
    cursor("cursor-left", 5);
    cursor("cursor-right", 6);
    cursor("cursor-up", 7);
    cursor("cursor-down", 8);
  }

  void face(Canvas& c, double cx, double cy, double s, Rgba hair, Rgba coat, int mood) {
    c.ellipse(cx, cy + s * 1.6, s * 1.1, s * 0.9, coat);
    c.ellipse(cx, cy, s * 0.72, s * 0.85, {235, 200, 170});
    c.ellipse(cx, cy - s * 0.55, s * 0.78, s * 0.42, hair);
    c.disc(cx - s * 0.28, cy - s * 0.05, s * 0.09, {30, 30, 40});
    c.disc(cx + s * 0.28, cy - s * 0.05, s * 0.09, {30, 30, 40});
    if (mood == 0) {  // smile
      for (int i = -4; i <= 4; ++i) c.disc(cx + i * s * 0.06, cy + s * 0.35 + (16 - i * i) * s * 0.006, s * 0.035, {140, 50, 50});
    } else if (mood == 1) {  // worried
      for (int i = -4; i <= 4; ++i) c.disc(cx + i * s * 0.06, cy + s * 0.45 - (16 - i * i) * s * 0.006, s * 0.035, {140, 50, 50});
      c.line(cx - s * 0.4, cy - s * 0.3, cx - s * 0.15, cy - s * 0.22, s * 0.05, {60, 40, 30});
      c.line(cx + s * 0.4, cy - s * 0.3, cx + s * 0.15, cy - s * 0.22, s * 0.05, {60, 40, 30});
    } else {  // surprised
      c.ellipse(cx, cy + s * 0.4, s * 0.12, s * 0.16, {140, 50, 50});
    }
  }

  void characters() {
    struct Who {
      const char* name;
      Rgba hair, coat;
    } who[] = {{"mara", {120, 60, 30}, {60, 90, 150}}, {"elder", {220, 220, 220}, {90, 60, 40}}};
    const char* moods[] = {"normal", "worried", "surprised"};
    for (const Who& w : who) {
      Canvas p(128, 128);
      p.box(0, 0, 128, 128, 14, {90, 80, 110}, {40, 34, 60}, {230, 200, 130}, 4);
      face(p, 64, 56, 34, w.hair, w.coat, 0);
      save(p, "characters", std::string("portrait_") + w.name);
      for (int m = 0; m < 3; ++m) {
        Canvas c(320, 560);
        face(c, 160, 150, 90, w.hair, w.coat, m);
        c.polygon({{60, 300}, {260, 300}, {290, 560}, {30, 560}}, w.coat);
        // No lettering: a pose is mirrored on the right side of a dialogue.
        c.line(48, 470, 272, 470, 10, {50, 36, 24});
        c.disc(160, 470, 12, {210, 180, 90});
        save(c, "characters", std::string(w.name) + "_" + moods[m]);
      }
    }
    for (int side = 0; side < 2; ++side) {
      Canvas c(700, 170);
      c.box(0, 0, 700, 170, 20, {250, 240, 215, 235}, {225, 210, 175, 235}, {120, 90, 50}, 4);
      c.polygon(side ? std::vector<std::pair<double, double>>{{640, 168}, {690, 168}, {660, 130}}
                     : std::vector<std::pair<double, double>>{{10, 168}, {60, 168}, {40, 130}},
                {120, 90, 50});
      save(c, "characters", side ? "dialog_box_r" : "dialog_box_l");
    }
  }

  void journal() {
    {
      Canvas c(900, 640);
      c.box(0, 0, 900, 640, 20, {110, 70, 40}, {70, 40, 20}, {200, 160, 90}, 6);
      c.box(30, 24, 410, 592, 8, {250, 240, 215}, {235, 220, 185}, {160, 130, 90}, 2);
      c.box(460, 24, 410, 592, 8, {250, 240, 215}, {235, 220, 185}, {160, 130, 90}, 2);
      for (int y = 80; y < 600; y += 32) {
        c.line(50, y, 420, y, 1, {180, 170, 200});
        c.line(480, y, 850, y, 1, {180, 170, 200});
      }
      c.text(m_fonts.get(28, true), "Journal", 235, 52, {90, 50, 30}, {0, 0, 0, 0});
      save(c, "journal", "journal_bg");
    }
    {
      Canvas c(44, 44);
      c.disc(22, 22, 20, {120, 40, 30});
      c.ring(22, 22, 19, 3, {240, 210, 140});
      c.line(14, 14, 30, 30, 5, {255, 255, 255});
      c.line(30, 14, 14, 30, 5, {255, 255, 255});
      save(c, "journal", "journal_close");
    }
    for (int right = 0; right < 2; ++right) {
      Canvas c(60, 40);
      double d = right ? 1 : -1;
      c.polygon({{30 + 26 * d, 20}, {30 + 4 * d, 2}, {30 + 4 * d, 12}, {30 - 24 * d, 12}, {30 - 24 * d, 28},
                 {30 + 4 * d, 28}, {30 + 4 * d, 38}},
                {110, 70, 40});
      save(c, "journal", right ? "journal_rightarrow" : "journal_leftarrow");
    }
    // The pages of case 1: handwriting on the right-hand page.
    struct Page {
      const char* name;
      std::vector<std::string> lines;
    } pages[] = {{"journal_c01_page1", {"The bell of Brightwell", "rang at midnight,", "though it drowned in the", "lake forty years ago."}},
                 {"journal_c01_page2", {"At the old bridge: a key.", "In the mill: a candle", "that never burns down.", "Who rings the bell?"}}};
    for (const Page& p : pages) {
      Canvas c(900, 640);
      for (size_t i = 0; i < p.lines.size(); ++i)
        c.text(m_fonts.get(24), p.lines[i], 665, 120 + static_cast<int>(i) * 48, {60, 40, 90}, {0, 0, 0, 0});
      save(c, "journal", p.name);
    }
    {
      Canvas c(900, 640);  // a sketch of the bell on the left-hand page
      c.polygon({{235, 160}, {330, 420}, {140, 420}}, {120, 90, 60, 200});
      c.ring(235, 440, 22, 6, {80, 60, 40});
      c.line(235, 120, 235, 160, 5, {80, 60, 40});
      c.text(m_fonts.get(20), "the drowned bell", 235, 520, {80, 60, 40}, {0, 0, 0, 0});
      save(c, "journal", "journal_c01_sketch");
    }
    {
      Canvas c(20, 20);
      c.disc(10, 10, 9, {110, 70, 40});
      c.disc(10, 10, 5, {250, 230, 160});
      save(c, "journal", "journal_pagecircle");
    }
  }

  // The case map: land, a river, paths between the locations.
  struct Location {
    const char* image;
    const char* label;
    int x, y;
  };
  static constexpr Location kLocations[] = {
      {"loc_bridge", "Old bridge", 300, 420}, {"loc_mill", "Water mill", 690, 300}, {"loc_room", "Back room", 830, 580},
      {"loc_archive", "Archives", 170, 230}};

  void caseMap() {
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {150, 170, 110}, {110, 130, 80});
      Random r(40);
      for (int i = 0; i < 60; ++i) c.glow(r.range(0, 1024), r.range(0, 768), r.range(20, 70), r.range(20, 70), {80, 110, 60, 80});
      std::vector<std::pair<double, double>> river;
      for (int y = 0; y <= 768; y += 16) river.push_back({470 + 60 * std::sin(y / 120.0), double(y)});
      for (size_t i = 1; i < river.size(); ++i)
        c.line(river[i - 1].first, river[i - 1].second, river[i].first, river[i].second, 34, {70, 120, 180});
      // Dashed paths.
      auto path = [&](double x1, double y1, double x2, double y2) {
        int n = static_cast<int>(std::hypot(x2 - x1, y2 - y1) / 24);
        for (int k = 0; k < n; k += 1)
          if (k % 2 == 0)
            c.line(x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n, x1 + (x2 - x1) * (k + 1) / n,
                   y1 + (y2 - y1) * (k + 1) / n, 6, {120, 80, 40});
      };
      path(100, 700, 300, 420);
      path(300, 420, 690, 300);
      path(690, 300, 900, 120);
      for (int t = 0; t < 25; ++t) {
        double x = r.range(20, 1000), y = r.range(40, 740);
        if (std::fabs(x - 480) < 90) continue;
        // Clear of the plate, the locations and their names.
        bool clear = !(x > 250 && x < 775 && y < 150) && !(std::fabs(x - 620) < 110 && y > 665);
        for (const Location& l : kLocations)
          if (std::fabs(x - l.x) < 80 && y > l.y - 60 && y < l.y + 165) clear = false;
        if (!clear) continue;
        tree(c, x, y, 50, {40, 80, 40}, r);
      }
      // The village's name on the land by the river (the case's plate
      // takes the top of the screen).
      c.text(m_fonts.get(22, true), "Brightwell", 620, 690, {60, 40, 20}, {240, 225, 190, 160});
      // Compass rose.
      c.polygon({{950, 640}, {960, 680}, {950, 720}, {940, 680}}, {60, 40, 30});
      c.polygon({{910, 680}, {950, 670}, {990, 680}, {950, 690}}, {60, 40, 30});
      c.text(m_fonts.get(16, true), "N", 950, 626, {255, 255, 255});
      save(c, "case1", "case01_map");
    }
    {
      // The case's plate, drawn at (0, 0) over the map: a screen canvas
      // with the plate at the top middle.
      Canvas c(1024, 768);
      c.box(282, 14, 460, 70, 14, {240, 225, 190}, {200, 180, 140}, {110, 80, 40}, 4);
      c.text(m_fonts.get(28, true), "Case 1: The Drowned Bell", 512, 49, {90, 50, 30}, {0, 0, 0, 0});
      saveTrimmed(c, "case1", "case01_map_label");
    }
    {
      Canvas c(16, 16);  // the emitters' spark
      c.glow(8, 8, 8, 8, {255, 240, 160, 255});
      c.disc(8, 8, 2, {255, 255, 255});
      save(c, "case1", "spark");
    }
    const char* suffix[] = {"", "_p", "_h"};
    int li = 0;
    for (const Location& l : kLocations) {
      for (int s = 0; s < 3; ++s) {
        Canvas c(1024, 768);
        Rgba roof = s == 2 ? Rgba{230, 120, 80} : Rgba{170, 60, 40};
        int d = s == 1 ? 3 : 0;
        if (s == 2) c.glow(l.x, l.y, 90, 80, {255, 240, 150, 160});
        c.disc(l.x + d, l.y + d, 52, s == 1 ? Rgba{180, 150, 100} : Rgba{240, 220, 170});
        c.ring(l.x + d, l.y + d, 52, 5, {110, 70, 30});
        if (li == 0) {
          c.line(l.x - 36 + d, l.y + 10 + d, l.x + 36 + d, l.y + 10 + d, 8, {120, 90, 60});
          c.ring(l.x + d, l.y + 34 + d, 30, 6, {120, 90, 60});
        } else if (li == 2) {  // a door with a puzzle star
          c.box(l.x - 20 + d, l.y - 30 + d, 40, 58, 6, {120, 80, 50}, {80, 50, 30}, {50, 30, 20}, 3);
          c.disc(l.x + 12 + d, l.y + d, 4, {240, 210, 120});
          c.polygon({{l.x + d + 0.0, l.y - 22.0 + d}, {l.x + 6.0 + d, l.y - 10.0 + d}, {l.x + d + 0.0, l.y + 2.0 + d},
                     {l.x - 6.0 + d, l.y - 10.0 + d}},
                    roof);
        } else if (li == 3) {  // a bookcase lit by a lantern
          c.box(l.x - 28 + d, l.y - 30 + d, 44, 60, 3, {90, 60, 40}, {70, 45, 30}, {40, 25, 15}, 2);
          for (int row = 0; row < 3; ++row)
            for (int b = 0; b < 5; ++b)
              c.box(l.x - 24 + b * 8 + d, l.y - 26 + row * 19 + d, 6, 15, 1,
                    b % 2 ? Rgba{60, 90, 150} : Rgba{150, 50, 50}, {40, 30, 30}, {30, 20, 15}, 1);
          c.glow(l.x + 28 + d, l.y - 4 + d, 14, 14, {255, 220, 120, 200});
          c.disc(l.x + 28 + d, l.y - 4 + d, 6, s == 2 ? Rgba{255, 250, 200} : Rgba{250, 210, 110});
          c.ring(l.x + 28 + d, l.y - 4 + d, 9, 2, {70, 50, 30});
        } else {
          c.box(l.x - 24 + d, l.y - 8 + d, 48, 36, 3, {220, 200, 160}, {180, 160, 120}, {80, 60, 40}, 2);
          c.polygon({{l.x - 30.0 + d, l.y - 8.0 + d}, {l.x + d + 0.0, l.y - 34.0 + d}, {l.x + 30.0 + d, l.y - 8.0 + d}}, roof);
          c.ring(l.x + 32 + d, l.y + 10 + d, 14, 4, {90, 60, 40});
        }
        // Trimmed: the map centres the location's name under the picture's
        // painted box.
        saveTrimmed(c, "case1", std::string(l.image) + suffix[s]);
      }
      ++li;
    }
  }

  // A hidden-object scene: a painted room and its items.
  void scenes() {
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 420, {120, 160, 210}, {200, 210, 220});
      c.vgradient(0, 420, 1024, 348, {90, 120, 70}, {50, 70, 40});
      for (int y = 430; y < 768; y += 30) c.line(0, y, 1024, y, 1, {60, 90, 50, 120});
      c.polygon({{0, 460}, {1024, 440}, {1024, 520}, {0, 540}}, {70, 120, 170});
      c.box(200, 380, 620, 50, 8, {150, 110, 70}, {110, 80, 50}, {70, 50, 30}, 3);
      for (int x = 220; x < 820; x += 60) c.line(x, 430, x, 560, 14, {110, 80, 50});
      // Clutter to hide the items among: stones, reeds, tufts of grass.
      Random r(50);
      for (int i = 0; i < 40; ++i)
        c.ellipse(r.range(0, 1024), r.range(560, 760), r.range(10, 30), r.range(6, 16),
                  mix({110, 110, 100}, {160, 150, 130}, r.next()));
      for (int i = 0; i < 70; ++i) {
        double x = r.range(0, 1024), y = r.range(430, 768);
        for (int k = -2; k <= 2; ++k) c.line(x, y, x + k * 5 + r.range(-3, 3), y - r.range(15, 35), 2, {40, 90, 40});
      }
      for (int i = 0; i < 8; ++i) c.glow(r.range(0, 1024), r.range(60, 300), r.range(60, 140), r.range(20, 40), {255, 255, 255, 150});
      save(c, "case1", "c01_01a_bg");
    }
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {110, 80, 60}, {70, 50, 40});
      for (int x = 0; x < 1024; x += 90) c.line(x, 0, x, 768, 3, {60, 40, 30});
      c.disc(760, 300, 180, {90, 70, 50});
      for (int k = 0; k < 8; ++k)
        c.line(760, 300, 760 + 170 * std::cos(k * kPi / 4), 300 + 170 * std::sin(k * kPi / 4), 12, {140, 110, 80});
      c.box(80, 500, 420, 200, 6, {160, 120, 80}, {120, 90, 60}, {60, 40, 30}, 4);
      // Sacks, barrels and shelves.
      c.box(100, 100, 360, 14, 3, {150, 110, 70}, {120, 90, 60}, {60, 40, 30}, 2);
      c.box(100, 200, 360, 14, 3, {150, 110, 70}, {120, 90, 60}, {60, 40, 30}, 2);
      Random r(60);
      for (int i = 0; i < 9; ++i) {
        double x = 120 + i * 38;
        c.box(static_cast<int>(x), 60, 26, 40, 4, mix({120, 140, 160}, {200, 160, 100}, r.next()), {90, 80, 70}, {50, 40, 30}, 2);
        c.disc(x + 14, 180, r.range(10, 16), mix({180, 60, 50}, {90, 130, 70}, r.next()));
      }
      for (int i = 0; i < 6; ++i) {
        double x = r.range(540, 980), y = r.range(540, 700);
        c.ellipse(x, y, 40, 55, {200, 180, 130});
        c.line(x - 10, y - 50, x + 10, y - 50, 6, {140, 110, 70});
      }
      for (int i = 0; i < 3; ++i)
        c.box(600 + i * 110, 380, 80, 120, 20, {130, 90, 50}, {90, 60, 30}, {50, 30, 20}, 4);
      save(c, "case1", "c01_02a_bg");
    }
    // Each item: "<name>_f" (its icon) and "<name>_p" (the item at its place
    // in the scene, scene-sized).
    struct Item {
      const char* name;
      int kind;
      Rgba colour;
      int x, y;
    } items[] = {{"key", 0, {230, 190, 60}, 260, 600},   {"bell", 1, {200, 150, 60}, 700, 340},
                 {"feather", 2, {240, 240, 250}, 520, 650}, {"cup", 3, {200, 80, 70}, 180, 520},
                 {"coin", 4, {250, 210, 90}, 380, 560},  {"candle", 5, {250, 240, 210}, 760, 120},
                 {"jarshelf", 6, {200, 60, 60}, 860, 560}, {"tilebox", 7, {230, 170, 40}, 60, 360}};
    for (const Item& it : items) {
      Canvas c(64, 64);
      switch (it.kind) {
        case 0:
          c.ring(18, 32, 12, 6, it.colour);
          c.line(30, 32, 58, 32, 6, it.colour);
          c.line(50, 32, 50, 44, 5, it.colour);
          break;
        case 1:
          c.polygon({{32, 6}, {50, 46}, {14, 46}}, it.colour);
          c.disc(32, 50, 6, {90, 60, 20});
          break;
        case 2:
          c.ellipse(32, 30, 10, 26, it.colour);
          c.line(32, 6, 32, 60, 2, {120, 120, 130});
          break;
        case 3:
          c.box(16, 18, 30, 36, 6, it.colour, mix(it.colour, {0, 0, 0}, 0.4), {80, 30, 20}, 2);
          c.ring(50, 34, 8, 4, it.colour);
          break;
        case 4:
          c.disc(32, 32, 20, it.colour);
          c.ring(32, 32, 15, 2, {160, 120, 40});
          break;
        case 6:  // three jars: starts the SwapSort puzzle
          for (int j = 0; j < 3; ++j) c.box(4 + 20 * j, 24, 16, 34, 4, mix(it.colour, {60, 160, 200}, j * 0.4), it.colour, {40, 30, 20}, 2);
          break;
        case 7:  // a box of tiles: starts the RemovePairs puzzle
          c.box(6, 14, 52, 40, 6, {240, 230, 200}, {200, 190, 160}, {90, 70, 40}, 2);
          c.disc(22, 34, 8, it.colour);
          c.disc(42, 34, 8, it.colour);
          break;
        default:
          c.box(24, 20, 16, 40, 4, it.colour, {220, 210, 180}, {150, 140, 120}, 2);
          c.glow(32, 12, 10, 14, {255, 200, 80, 220});
          break;
      }
      save(c, "case1", std::string(it.name) + "_f");
      Canvas placed(1024, 768);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) placed.blend(it.x + x, it.y + y, c.get(x, y));
      save(placed, "case1", std::string(it.name) + "_p");
    }
  }

  // The puzzle room's things, one per sample puzzle: each a scene item
  // picture at its place in the scene, trimmed.
  void puzzleRoom() {
    struct Thing {
      const char* name;
      int kind;
      Rgba colour;
      int x, y;
    } things[] = {{"cup", 0, {200, 80, 70}, 120, 470},      {"candle", 1, {250, 240, 210}, 250, 110},
                  {"brooch", 2, {230, 190, 60}, 420, 470},  {"jars", 3, {200, 60, 60}, 560, 110},
                  {"tiles", 4, {230, 170, 40}, 720, 470},   {"easel", 5, {170, 120, 70}, 860, 110},
                  {"frame", 6, {150, 100, 50}, 120, 290},   {"matches", 7, {240, 200, 120}, 300, 290},
                  {"blocks", 8, {210, 170, 60}, 480, 290},  {"crates", 9, {160, 120, 80}, 660, 290},
                  {"gears", 10, {180, 180, 190}, 840, 290}, {"basket", 11, {190, 140, 80}, 880, 470}};
    for (const Thing& t : things) {
      Canvas c(1024, 768);
      const int x = t.x, y = t.y;
      const Rgba dark = mix(t.colour, {0, 0, 0}, 0.45);
      switch (t.kind) {
        case 0:  // a cup
          c.box(x, y + 10, 50, 60, 8, t.colour, dark, {80, 30, 20}, 3);
          c.ring(x + 60, y + 38, 14, 6, t.colour);
          break;
        case 1:  // a candle with its flame
          c.box(x, y + 30, 26, 70, 4, t.colour, {220, 210, 180}, {150, 140, 120}, 2);
          c.glow(x + 13, y + 16, 14, 20, {255, 200, 80, 230});
          break;
        case 2:  // a brooch: a ring with a stone
          c.ring(x + 36, y + 36, 30, 9, t.colour);
          c.disc(x + 36, y + 8, 10, {80, 160, 220});
          break;
        case 3:  // three jars
          for (int j = 0; j < 3; ++j)
            c.box(x + 30 * j, y + 20, 24, 54, 5, mix(t.colour, {60, 160, 200}, j * 0.4), t.colour, {40, 30, 20}, 2);
          break;
        case 4:  // a box of tiles
          c.box(x, y + 10, 90, 60, 6, {240, 230, 200}, {200, 190, 160}, {90, 70, 40}, 3);
          c.disc(x + 28, y + 40, 12, t.colour);
          c.disc(x + 62, y + 40, 12, t.colour);
          break;
        case 5:  // an easel with a picture
          c.line(x + 10, y + 100, x + 45, y, 6, t.colour);
          c.line(x + 80, y + 100, x + 45, y, 6, t.colour);
          c.box(x + 12, y + 20, 66, 50, 2, {120, 170, 220}, {90, 150, 80}, {60, 40, 20}, 3);
          break;
        case 6:  // an empty picture frame
          c.box(x, y, 90, 70, 3, t.colour, dark, {60, 40, 20}, 3);
          c.box(x + 14, y + 14, 62, 42, 2, {230, 220, 190}, {210, 200, 170}, {90, 70, 40}, 1);
          break;
        case 7:  // matchsticks
          for (int j = 0; j < 3; ++j) {
            c.line(x + 20 * j, y + 70, x + 20 * j + 30, y + 10, 5, t.colour);
            c.disc(x + 20 * j + 30, y + 10, 6, {200, 50, 40});
          }
          break;
        case 8:  // a gold block and a brown one
          c.box(x, y + 20, 50, 50, 4, t.colour, dark, {80, 60, 20}, 2);
          c.box(x + 56, y, 30, 70, 4, {140, 90, 50}, {100, 60, 30}, {60, 40, 20}, 2);
          break;
        case 9:  // two crates
          c.box(x, y + 30, 50, 44, 3, t.colour, dark, {60, 40, 20}, 2);
          c.box(x + 40, y, 46, 40, 3, t.colour, dark, {60, 40, 20}, 2);
          break;
        case 10:  // two gears
          for (int j = 0; j < 2; ++j) {
            const double cx = x + 28 + 46 * j, cy = y + 36 + 10 * j;
            for (int k = 0; k < 8; ++k)
              c.line(cx, cy, cx + 30 * std::cos(k * kPi / 4), cy + 30 * std::sin(k * kPi / 4), 8, t.colour);
            c.disc(cx, cy, 22, t.colour);
            c.disc(cx, cy, 7, dark);
          }
          break;
        default:  // a basket
          c.ellipse(x + 45, y + 50, 45, 28, t.colour);
          c.ring(x + 45, y + 28, 34, 5, dark);
          break;
      }
      saveTrimmed(c, "case1", t.name);
    }
  }

  // The dark archives (two object sets, the darkness and the spotlight's
  // frame), the strongbox close-up, and the leaves of the wind.
  void archives() {
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {70, 55, 45}, {40, 30, 25});
      for (int row = 0; row < 4; ++row) {
        const int y = 120 + row * 150;
        c.box(60, y, 904, 16, 3, {130, 95, 60}, {100, 70, 45}, {50, 35, 20}, 2);
        Random r(70 + row);
        for (int x = 70; x < 950; x += static_cast<int>(r.range(14, 24)))
          c.box(x, y - static_cast<int>(r.range(50, 90)), 12, 90, 2, mix({120, 40, 40}, {40, 70, 120}, r.next()),
                mix({90, 30, 30}, {30, 50, 90}, r.next()), {30, 20, 15}, 1);
      }
      save(c, "case1", "c01_04c_bg");
    }
    {
      Canvas c(1024, 768);
      c.fill({5, 5, 15, 240});
      save(c, "case1", "c01_04c_overlay");
    }
    {
      // The lantern's frame: a warm rim round a clear 200 x 160 hole.
      Canvas c(200, 160);
      for (int k = 0; k < 6; ++k) {
        Rgba rim = mix({255, 210, 120, 220}, {255, 180, 80, 0}, k / 6.0);
        for (int x = k; x < 200 - k; ++x) c.blend(x, k, rim), c.blend(x, 159 - k, rim);
        for (int y = k; y < 160 - k; ++y) c.blend(k, y, rim), c.blend(199 - k, y, rim);
      }
      save(c, "case1", "c01_04c_hole");
    }
    // The archives' items in both sets: "<name>_<set>_f" and, scene-sized,
    // "<name>_<set>_p".
    struct SetItem {
      const char* name;
      const char* set;
      Rgba colour;
      int x, y;
    } setItems[] = {{"book", "a", {60, 120, 200}, 300, 290},   {"book", "b", {200, 60, 60}, 700, 440},
                    {"scroll", "a", {230, 220, 170}, 820, 140}, {"scroll", "b", {230, 220, 170}, 180, 590}};
    for (const SetItem& it : setItems) {
      Canvas c(64, 64);
      if (std::string(it.name) == "book") {
        c.box(12, 10, 40, 46, 4, it.colour, mix(it.colour, {0, 0, 0}, 0.4), {40, 30, 20}, 2);
        c.line(18, 14, 18, 52, 3, {240, 220, 150});
      } else {
        c.box(8, 20, 48, 24, 10, it.colour, mix(it.colour, {120, 100, 60}, 0.3), {120, 90, 50}, 2);
        c.disc(32, 32, 6, {180, 40, 40});
      }
      const std::string base = std::string(it.name) + "_" + it.set;
      save(c, "case1", base + "_f");
      Canvas placed(1024, 768);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) placed.blend(it.x + x, it.y + y, c.get(x, y));
      save(placed, "case1", base + "_p");
    }
    {
      Canvas c(16, 10);
      c.ellipse(8, 5, 7, 4, {150, 170, 60});
      c.line(1, 5, 15, 5, 1, {90, 110, 40});
      save(c, "case1", "leaf");
    }
    // The strongbox close-up: its background, two items, the close-up frame
    // and its close button.
    {
      Canvas c(600, 400);
      c.box(0, 0, 600, 400, 16, {110, 80, 50}, {70, 50, 30}, {40, 25, 15}, 6);
      c.box(60, 60, 480, 280, 8, {60, 45, 30}, {40, 30, 20}, {150, 120, 60}, 4);
      save(c, "case1", "c01_01a_hos_bg");
    }
    struct CloseUpItem {
      const char* name;
      Rgba colour;
      int x, y;
    } closeUpItems[] = {{"ring", {240, 200, 80}, 150, 150}, {"seal", {180, 40, 40}, 380, 220}};
    for (const CloseUpItem& it : closeUpItems) {
      Canvas c(48, 48);
      if (std::string(it.name) == "ring")
        c.ring(24, 24, 16, 6, it.colour);
      else
        c.disc(24, 24, 18, it.colour), c.ring(24, 24, 12, 2, {120, 20, 20});
      save(c, "case1", std::string(it.name) + "_f");
      Canvas placed(600, 400);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) placed.blend(it.x + x, it.y + y, c.get(x, y));
      save(placed, "case1", std::string(it.name) + "_p");
    }
    const char* closeNames[] = {"interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                                "interface_zoomin_close_highlight"};
    for (int s = 0; s < 3; ++s) {
      Canvas c(48, 48);
      c.disc(24, 24, 22, s == 2 ? Rgba{220, 90, 70} : Rgba{180, 60, 40});
      c.line(14 + s, 14 + s, 34 + s, 34 + s, 5, {255, 240, 220});
      c.line(34 + s, 14 + s, 14 + s, 34 + s, 5, {255, 240, 220});
      save(c, "common", closeNames[s]);
    }
  }

  void cutscene() {
    for (int s = 0; s < 3; ++s) {
      Canvas c(110, 40);
      drawButton(c, 0, 0, 110, 40, "Skip", static_cast<State>(s), {60, 60, 90}, 18);
      const char* names[] = {"cs_btn_skip_normal", "cs_btn_skip_pressed", "cs_btn_skip_high"};
      save(c, "cinematics", names[s]);
    }
    {
      // Drawn at the screen's corner: the panel under the spoken lines.
      Canvas c(1024, 768);
      c.vgradient(0, 568, 1024, 200, {10, 10, 20, 0}, {10, 10, 20, 220});
      c.line(0, 608, 1024, 608, 2, {220, 190, 120, 200});
      save(c, "cinematics", "ui_cutscene_dialogue_bg");
    }
    {
      // The speaker's name plate; the name is written on it by the game.
      Canvas c(240, 50);
      c.box(0, 0, 240, 50, 14, {60, 40, 70, 230}, {30, 20, 40, 230}, {230, 200, 130}, 3);
      save(c, "cinematics", "ssp_top_label");
    }
    {
      Canvas c(1024, 768);  // the timeline cutscene's backdrop: the village at night
      c.vgradient(0, 0, 1024, 768, {10, 14, 40}, {50, 40, 70});
      Random r(77);
      for (int i = 0; i < 14; ++i) {
        double x = i * 75 + r.range(0, 30), h = r.range(80, 200);
        c.box(static_cast<int>(x), static_cast<int>(640 - h), 60, static_cast<int>(h) + 130, 2, {30, 26, 40}, {20, 16, 30}, {10, 8, 16}, 2);
        c.box(static_cast<int>(x) + 20, static_cast<int>(660 - h), 18, 22, 2, {255, 220, 120}, {230, 170, 60}, {60, 40, 20}, 1);
      }
      c.disc(200, 140, 50, {240, 240, 220});
      save(c, "cinematics", "cs_village_night");
    }
    for (int k = 0; k < 2; ++k) {  // the bell, swinging
      Canvas c(120, 140);
      double a = (k ? 1 : -1) * 0.25;
      c.line(60, 0, 60 + 40 * std::sin(a), 40, 4, {80, 60, 40});
      c.polygon({{60 + 40 * std::sin(a), 30}, {100 + 40 * std::sin(a), 120}, {20 + 40 * std::sin(a), 120}}, {200, 150, 60});
      c.disc(60 + 40 * std::sin(a), 126, 9, {90, 60, 20});
      save(c, "cinematics", std::string("cs_bell_") + std::to_string(k + 1));
    }
  }

  // The game's puzzle and close-up dressing (the frame drawn at (-10, -18)
  // round the screen, close button, disabled skip) and
  // the sample differences puzzle: one scene twice, its differences as
  // pieces over the right half, and the ring of a found one.
  void gamePuzzles() {
    {
      Canvas c(1044, 786);
      const Rgba top = {110, 85, 55}, bottom = {70, 50, 30};
      c.vgradient(0, 0, 1044, 40, top, bottom);
      c.vgradient(0, 746, 1044, 40, top, bottom);
      c.vgradient(0, 40, 40, 706, bottom, top);
      c.vgradient(1004, 40, 40, 706, bottom, top);
      c.line(40, 40, 1004, 40, 3, {220, 190, 120});
      c.line(40, 746, 1004, 746, 3, {220, 190, 120});
      c.line(40, 40, 40, 746, 3, {220, 190, 120});
      c.line(1004, 40, 1004, 746, 3, {220, 190, 120});
      save(c, "common", "interface_zoomin_frame");
    }
    const char* closeNames[] = {"interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                                "interface_zoomin_close_highlight"};
    const Rgba closeFaces[] = {{170, 50, 40}, {120, 30, 25}, {220, 90, 70}};
    for (int s = 0; s < 3; ++s) {
      Canvas c(40, 40);
      c.disc(20, 20, 19, {60, 30, 20});
      c.disc(20, 20, 16, closeFaces[s]);
      c.line(12, 12, 28, 28, 4, {255, 240, 220});
      c.line(28, 12, 12, 28, 4, {255, 240, 220});
      save(c, "common", closeNames[s]);
    }
    {
      Canvas c(110, 40);
      drawButton(c, 0, 0, 110, 40, "Skip", DISABLED, {60, 60, 90}, 18);
      save(c, "cinematics", "cs_btn_skip_disabled");
    }
    {
      Canvas c(800, 600);
      for (int half = 0; half < 2; ++half) {
        const int x = half * 400;
        c.vgradient(x, 0, 400, 380, {120, 170, 220}, {200, 220, 240});
        c.vgradient(x, 380, 400, 220, {80, 140, 60}, {50, 100, 40});
        c.disc(x + 320, 80, 40, {250, 220, 100});
        c.box(x + 100, 220, 180, 170, 6, {200, 150, 110}, {170, 120, 90}, {90, 60, 40}, 4);
        c.polygon({{x + 90.0, 225.0}, {x + 190.0, 140.0}, {x + 290.0, 225.0}}, {150, 60, 50});
        c.box(x + 170, 300, 40, 90, 4, {110, 70, 40}, {90, 55, 30}, {60, 40, 20}, 2);
        c.line(x + 399.0, 0, x + 399.0, 600, 2, {40, 30, 20});
      }
      save(c, "puzzles", "pz_diffs_bg");
    }
    const Rgba motifs[] = {{240, 80, 120}, {60, 60, 70}, {255, 240, 150}};
    for (int s = 0; s < 3; ++s) {
      Canvas c(40, 40);
      if (s == 0) {  // a flower
        for (int k = 0; k < 5; ++k)
          c.disc(20 + 9 * std::cos(k * 1.2566), 20 + 9 * std::sin(k * 1.2566), 7, motifs[s]);
        c.disc(20, 20, 5, {250, 210, 60});
      } else if (s == 1) {  // a bird
        c.line(6, 16, 20, 24, 4, motifs[s]);
        c.line(20, 24, 34, 16, 4, motifs[s]);
        c.disc(20, 22, 5, motifs[s]);
      } else {  // a lit window
        c.box(6, 6, 28, 28, 3, motifs[s], {230, 200, 90}, {90, 60, 40}, 3);
      }
      save(c, "puzzles", "pz_diffs_spot_" + std::to_string(s + 1));
    }
    {
      Canvas c(40, 40);
      c.ring(20, 20, 18, 3, {250, 40, 40});
      save(c, "puzzles", "pz_diffs_ring");
    }
  }

  void puzzle() {
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {60, 50, 40}, {30, 24, 20});
      c.box(262, 134, 500, 500, 20, {120, 100, 70}, {90, 70, 50}, {200, 170, 100}, 6);
      c.text(m_fonts.get(28, true), "Turn the bell wheels", 512, 80, {250, 230, 170});
      save(c, "puzzles", "pz_bells_bg");
    }
    const Rgba colours[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
    for (int s = 0; s < 3; ++s) {
      Canvas c(120, 120);
      c.disc(60, 60, 56, {60, 40, 30});
      c.disc(60, 60, 50, colours[s]);
      c.text(m_fonts.get(40, true), std::to_string(s + 1), 60, 60, {255, 255, 255});
      save(c, "puzzles", "pz_wheel_" + std::to_string(s + 1));
    }
    {
      Canvas c(400, 120);
      c.box(0, 0, 400, 120, 20, {250, 230, 150}, {220, 170, 60}, {120, 80, 20}, 4);
      c.text(m_fonts.get(36, true), "Solved!", 200, 60, {255, 255, 255});
      save(c, "puzzles", "pz_solved");
    }
    // SwapSort: three jars (plain and lit) and a ball for each, with a ring
    // as the shared selection highlight.
    const Rgba jars[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
    for (int s = 0; s < 3; ++s) {
      Canvas jar(90, 110);
      jar.box(5, 10, 80, 95, 14, mix(jars[s], {255, 255, 255}, 0.3), jars[s], {40, 30, 20}, 4);
      save(jar, "puzzles", "pz_ss_jar_" + std::to_string(s + 1));
      Canvas lit(90, 110);
      lit.box(5, 10, 80, 95, 14, mix(jars[s], {255, 255, 255}, 0.6), jars[s], {250, 230, 150}, 6);
      save(lit, "puzzles", "pz_ss_jarlit_" + std::to_string(s + 1));
      Canvas ball(60, 60);
      ball.disc(30, 30, 27, {40, 30, 20});
      ball.disc(30, 30, 23, jars[s]);
      save(ball, "puzzles", "pz_ss_ball_" + std::to_string(s + 1));
    }
    {
      Canvas c(72, 72);
      c.ring(36, 36, 33, 5, {250, 230, 120});
      save(c, "puzzles", "pz_ss_ring");
    }
    // RemovePairs: three symbols, each twice on the board, and the shared
    // selected, matched and error frames.
    for (int s = 0; s < 3; ++s) {
      Canvas c(80, 80);
      c.box(2, 2, 76, 76, 10, {240, 230, 200}, {200, 190, 160}, {90, 70, 40}, 3);
      if (s == 0) c.disc(40, 40, 22, {230, 170, 40});
      if (s == 1) c.polygon({{40, 12}, {66, 62}, {14, 62}}, {70, 140, 70});
      if (s == 2) c.box(20, 20, 40, 40, 4, {70, 90, 200}, {50, 70, 160}, {20, 30, 80}, 2);
      save(c, "puzzles", "pz_rp_symbol_" + std::to_string(s + 1));
    }
    const Rgba frames[] = {{250, 230, 120}, {120, 230, 120}, {230, 70, 60}};
    const char* frameNames[] = {"pz_rp_selected", "pz_rp_matched", "pz_rp_error"};
    for (int s = 0; s < 3; ++s) {
      Canvas c(80, 80);
      c.ring(40, 40, 37, 5, frames[s]);
      save(c, "puzzles", frameNames[s]);
    }
  }

  // The outline puzzle: a ring to trace once round, its mask in four flat
  // colour sections with hard edges (a blended edge pixel would be a colour
  // of its own), the picture that fades in when it is traced, the brush and
  // the cursor.
  void outline() {
    const double cx = 512, cy = 400, inner = 115, outer = 165;
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {40, 50, 60}, {20, 26, 30});
      c.box(302, 190, 420, 420, 20, {235, 225, 200}, {215, 200, 170}, {200, 170, 100}, 6);
      c.ring(cx, cy, (inner + outer) / 2, 3, {150, 130, 100});
      c.text(m_fonts.get(28, true), "Trace the ring", 512, 80, {250, 230, 170});
      save(c, "puzzles", "pz_outline_bg");
    }
    {
      Canvas c(1024, 768);
      const Rgba sections[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
      for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
          const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, r = std::sqrt(dx * dx + dy * dy);
          if (r < inner || r > outer) continue;
          c.set(x, y, sections[dy < 0 ? (dx < 0 ? 0 : 1) : (dx < 0 ? 3 : 2)]);
        }
      save(c, "puzzles", "pz_outline_mask");
    }
    {
      Canvas c(1024, 768);
      c.ring(cx, cy, (inner + outer) / 2, outer - inner, {220, 170, 60});
      c.ring(cx, cy, (inner + outer) / 2, 8, {255, 235, 160});
      save(c, "puzzles", "pz_outline_solved");
    }
    {
      Canvas c(12, 12);
      c.disc(6, 6, 5.5, {120, 60, 30});
      save(c, "puzzles", "pz_outline_brush");
    }
    {
      Canvas c(16, 16);
      c.disc(8, 8, 4, {250, 250, 250});
      save(c, "puzzles", "pz_outline_cursor");
    }
  }

  // The jigsaw: a 300 x 300 picture drawn here, cut into four quarters.
  // Each piece is a picture-sized layer holding only its quarter; its strip
  // look is the quarter at half size.
  // The HUD over scenes: full-screen pictures with each part at its place,
  // the moon meter's parts at their own positions.
  void hudArt() {
    {
      Canvas c(1024, 768);
      c.vgradient(0, 684, 1024, 84, {40, 30, 56, 235}, {18, 12, 28, 245});
      saveTrimmed(c, "hud", "interface_bg");
    }
    {
      Canvas c(1024, 768);
      c.line(0, 684, 1024, 684, 3, {220, 190, 120});
      saveTrimmed(c, "hud", "interface_frame_decoration");
    }
    {
      Canvas c(1024, 768);
      c.box(140, 688, 744, 76, 12, {52, 44, 70, 120}, {36, 30, 52, 120}, {150, 120, 80}, 2);
      saveTrimmed(c, "hud", "interface_frame_hidden_object");
    }
    {
      Canvas c(1024, 768);
      c.disc(122, 700, 5, {240, 210, 140});
      c.disc(902, 700, 5, {240, 210, 140});
      saveTrimmed(c, "hud", "hud_clues");
    }
    const char* suffix[] = {"normal", "pushed", "highlight", "disabled"};
    struct Btn {
      const char* base;
      const char* label;
      int x, y, w, h;
    } btns[] = {{"interface_menu", "Menu", 900, 692, 112, 32},
                {"interface_map", "Map", 900, 730, 112, 32},
                {"interface_hint", "Hint", 22, 736, 78, 26}};
    for (const Btn& b : btns)
      for (int s = 0; s < 4; ++s) {
        Canvas c(1024, 768);
        drawButton(c, b.x, b.y, b.w, b.h, b.label, static_cast<State>(s), {90, 60, 130}, 16);
        saveTrimmed(c, "hud", std::string(b.base) + "_" + suffix[s]);
      }
    {
      Canvas c(1024, 768);
      c.box(140, 678, 744, 90, 16, {74, 56, 40, 250}, {44, 32, 24, 250}, {220, 190, 120}, 3);
      for (int i = 0; i < 7; ++i) c.box(190 + i * 92, 690, 84, 64, 8, {30, 22, 16}, {50, 38, 28}, {120, 90, 60}, 2);
      saveTrimmed(c, "hud", "interface_frame_inventory");
    }
    for (int side = 0; side < 2; ++side)
      for (int s = 0; s < 4; ++s) {
        Canvas c(1024, 768);
        const double x = side ? 862 : 162;
        const double d = side ? 12 : -12;
        Rgba ink = s == DISABLED ? Rgba{110, 110, 110} : s == HIGHLIGHT ? Rgba{255, 250, 200} : Rgba{240, 210, 140};
        c.polygon({{x + d, 722}, {x - d, 706}, {x - d, 738}}, ink);
        saveTrimmed(c, "hud", std::string(side ? "hud_arrow_2_" : "hud_arrow_1_") + suffix[s]);
      }
    {
      Canvas c(110, 112);
      c.disc(55, 56, 50, {30, 34, 60});
      c.ring(55, 56, 50, 4, {200, 190, 150});
      save(c, "hud", "hud_moon_empty");
      Canvas mask(100, 104);
      mask.disc(45, 51, 45, {255, 255, 255});
      save(mask, "hud", "moon_fill_mask");
      for (int f = 1; f <= 2; ++f) {
        Canvas fill(92, 110);
        fill.vgradient(0, 0, 92, 110, {255, 240, 170}, {230, 190, 90});
        for (int i = 0; i < 6; ++i) fill.disc(10 + i * 15, f == 1 ? 6 : 10, 9, {255, 250, 210});
        save(fill, "hud", "moon_fill_" + std::to_string(f));
      }
      Canvas cover(100, 104);
      cover.ring(45, 51, 45, 4, {200, 190, 150});
      cover.disc(30, 36, 7, {255, 255, 255, 40});
      save(cover, "hud", "moon_cover");
      Canvas glow(150, 150);
      glow.glow(75, 75, 70, 70, {255, 240, 160, 200});
      save(glow, "hud", "moon_glow2");
      Canvas full(110, 112);
      full.glow(55, 56, 54, 54, {255, 240, 170, 120});
      full.disc(55, 56, 50, {255, 238, 170});
      full.disc(40, 44, 8, {235, 210, 140});
      full.disc(68, 70, 6, {235, 210, 140});
      full.ring(55, 56, 50, 3, {255, 250, 220});
      save(full, "hud", "hud_moon_normal");
      Canvas spark(16, 16);
      spark.glow(8, 8, 8, 8, {255, 240, 170, 255});
      save(spark, "hud", "hint_spark");
      Canvas penalty(24, 24);
      penalty.glow(12, 12, 12, 12, {255, 80, 60, 255});
      save(penalty, "hud", "penalty_spark");
    }
  }

  // The sample case's inventory: the rope of the bridge's boat, the mill's
  // cupboard close-up with the oil can and nails, and the places they are
  // used on.
  void sampleInventory() {
    {
      Canvas c(64, 64);
      c.ring(32, 34, 20, 7, {190, 150, 90});
      c.ring(32, 34, 11, 5, {170, 130, 70});
      c.line(44, 48, 58, 60, 6, {190, 150, 90});
      save(c, "case1", "rope");
      Canvas oil(64, 64);
      oil.box(14, 22, 30, 36, 6, {90, 110, 120}, {60, 70, 80}, {30, 30, 40}, 2);
      oil.line(40, 28, 58, 12, 5, {90, 110, 120});
      oil.disc(29, 18, 6, {60, 70, 80});
      save(oil, "case1", "oilcan");
      Canvas nail(64, 64);
      nail.line(20, 10, 44, 54, 5, {170, 170, 180});
      nail.ellipse(19, 9, 9, 4, {140, 140, 150});
      save(nail, "case1", "nail");
    }
    {
      // The close-up's close button (the frame is the one puzzles have too).
      const char* states[] = {"normal", "pressed", "highlight"};
      for (int s = 0; s < 3; ++s) {
        Canvas close(40, 40);
        Rgba face = s == 2 ? Rgba{200, 80, 70} : Rgba{160, 50, 40};
        close.disc(20, 20, 18, face);
        close.line(12, 12, 28, 28, 4, {250, 230, 210});
        close.line(28, 12, 12, 28, 4, {250, 230, 210});
        save(close, "case1", std::string("interface_zoomin_close_") + states[s]);
      }
    }
    struct Placed {
      const char* name;
      int kind, x, y;
    } placed[] = {{"boat", 0, 520, 440}, {"post", 1, 880, 420}, {"cupboard", 2, 470, 250}, {"wheel", 3, 720, 260}};
    for (const Placed& p : placed) {
      Canvas c(1024, 768);
      switch (p.kind) {
        case 0:
          c.polygon({{p.x + 0.0, p.y + 20.0}, {p.x + 160.0, p.y + 20.0}, {p.x + 130.0, p.y + 60.0}, {p.x + 30.0, p.y + 60.0}},
                    {120, 80, 40});
          c.line(p.x + 10, p.y + 22, p.x + 150, p.y + 22, 4, {80, 50, 25});
          c.ring(p.x + 80, p.y + 32, 10, 4, {190, 150, 90});
          break;
        case 1:
          c.box(p.x, p.y, 26, 120, 6, {130, 95, 60}, {90, 60, 35}, {50, 35, 20}, 3);
          break;
        case 2:
          c.box(p.x, p.y, 110, 140, 8, {140, 100, 60}, {100, 70, 40}, {60, 40, 20}, 4);
          c.line(p.x + 55, p.y + 8, p.x + 55, p.y + 132, 3, {60, 40, 20});
          c.disc(p.x + 47, p.y + 70, 5, {220, 190, 90});
          c.disc(p.x + 63, p.y + 70, 5, {220, 190, 90});
          break;
        default:
          c.disc(p.x + 40, p.y + 40, 40, {110, 90, 70});
          c.ring(p.x + 40, p.y + 40, 30, 6, {160, 130, 90});
          c.disc(p.x + 40, p.y + 40, 10, {60, 45, 30});
          break;
      }
      saveTrimmed(c, "case1", p.name);
    }
    {
      // The close-up's 600 x 400 picture at its place on the screen.
      Canvas c(1024, 768);
      c.vgradient(212, 184, 600, 400, {120, 90, 60}, {80, 60, 40});
      for (int y = 264; y < 584; y += 110) c.box(232, y, 560, 14, 3, {150, 110, 70}, {110, 80, 50}, {60, 40, 30}, 2);
      Random r(70);
      for (int i = 0; i < 14; ++i)
        c.box(static_cast<int>(r.range(242, 752)), static_cast<int>(r.range(214, 544)), 24, 30, 4,
              mix({130, 150, 170}, {210, 170, 110}, r.next()), {90, 80, 70}, {50, 40, 30}, 2);
      saveTrimmed(c, "case1", "c01_02b_bg");
    }
    struct Item {
      const char* name;
      int x, y;
      Rgba colour;
    } items[] = {{"rag", 330, 250, {200, 60, 60}}, {"jar", 620, 420, {120, 170, 200}}};
    for (const Item& it : items) {
      Canvas c(64, 64);
      if (it.name[0] == 'r') {
        c.polygon({{8, 20}, {56, 14}, {50, 50}, {12, 54}}, it.colour);
        c.line(12, 30, 52, 26, 2, {150, 40, 40});
      } else {
        c.box(16, 14, 32, 44, 8, it.colour, mix(it.colour, {0, 0, 0}, 0.4), {40, 60, 80}, 2);
        c.box(18, 8, 28, 8, 3, {150, 110, 70}, {110, 80, 50}, {60, 40, 30}, 1);
      }
      save(c, "case1", std::string(it.name) + "_f");
      Canvas placedItem(1024, 768);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) placedItem.blend(it.x + x, it.y + y, c.get(x, y));
      saveTrimmed(placedItem, "case1", std::string(it.name) + "_p");
    }
  }

  void jigsaw() {
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {40, 50, 60}, {20, 26, 30});
      c.box(352, 114, 320, 320, 10, {70, 60, 50}, {50, 40, 30}, {200, 170, 100}, 4);
      c.text(m_fonts.get(28, true), "Put the picture together", 512, 60, {250, 230, 170});
      save(c, "puzzles", "pz_jigsaw_bg");
    }
    Canvas picture(300, 300);
    picture.vgradient(0, 0, 300, 300, {120, 170, 230}, {250, 210, 150});
    picture.disc(210, 90, 40, {255, 230, 120});
    picture.ellipse(90, 250, 130, 60, {70, 130, 60});
    picture.ellipse(250, 270, 110, 45, {50, 110, 50});
    picture.box(110, 150, 80, 70, 4, {190, 90, 60}, {150, 70, 50}, {80, 40, 30}, 3);
    picture.polygon({{100, 155}, {150, 105}, {200, 155}}, {120, 50, 40});
    save(picture, "puzzles", "pz_jigsaw_end");
    for (int k = 0; k < 4; ++k) {
      const int qx = (k % 2) * 150, qy = (k / 2) * 150;
      Canvas piece(300, 300);
      for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) piece.blend(qx + x, qy + y, picture.get(qx + x, qy + y));
      save(piece, "puzzles", "pz_jigsaw_" + std::to_string(k));
      Canvas small(75, 75);
      for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 75; ++x) small.blend(x, y, picture.get(qx + 2 * x, qy + 2 * y));
      save(small, "puzzles", "pz_jigsaw_" + std::to_string(k) + "_inv");
      // The framework jigsaw's quarter: at its place in the picture's box
      // on the screen (the puzzle's offset is 0), trimmed.
      Canvas placed(1024, 768);
      for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) placed.blend(362 + qx + x, 124 + qy + y, picture.get(qx + x, qy + y));
      saveTrimmed(placed, "puzzles", "pz2_jigsaw_" + std::to_string(k));
    }
  }

  // The placing puzzles: Matchsticks, Klotski, ItemPlacing, Gears and
  // Classification, each with a plain board to play on.
  void placingPuzzles() {
    auto board = [&](Canvas& c, const char* title) {
      c.vgradient(0, 0, 1024, 768, {50, 60, 50}, {24, 30, 24});
      c.text(m_fonts.get(28, true), title, 512, 60, {250, 230, 170});
    };
    {
      Canvas c(1024, 768);
      const std::string name = "pz_ms_bg";
      board(c, "Move one stick: three different sticks in the row");
      for (int k = 0; k < 3; ++k) c.box(312 + 140 * k, 250, 120, 40, 8, {90, 80, 60}, {70, 60, 40}, {140, 120, 80}, 2);
      save(c, "puzzles", name);
    }
    const Rgba sticks[] = {{220, 180, 90}, {200, 120, 70}, {160, 110, 200}};
    const char* stickNames[] = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k)
      for (int look = 0; look < 3; ++look) {
        Canvas c(110, 24);
        const Rgba edge = look == 1 ? Rgba{80, 220, 80} : look == 2 ? Rgba{230, 60, 50} : Rgba{60, 40, 20};
        c.box(0, 4, 110, 16, 6, mix(sticks[k], {255, 255, 255}, 0.3), sticks[k], edge, look ? 3 : 2);
        c.disc(100, 12, 8, {200, 40, 30});
        save(c, "puzzles", std::string("pz_ms_stick_") + stickNames[k] + (look == 1 ? "_r" : look == 2 ? "_w" : ""));
      }
    for (int used = 0; used < 2; ++used) {
      Canvas c(40, 40);
      c.disc(20, 20, 17, used ? Rgba{90, 80, 70} : Rgba{250, 220, 90});
      save(c, "puzzles", used ? "pz_ms_chance_used" : "pz_ms_chance");
    }
    {
      // Klotski: six by five cells of 80 from (272, 184), walled round;
      // the goal cell at (4, 2).
      Canvas c(1024, 768);
      const std::string name = "pz_kl_bg";
      board(c, "Slide the gold block onto the gold mark");
      c.box(272, 184, 480, 400, 10, {90, 70, 50}, {70, 50, 30}, {40, 30, 20}, 6);
      c.box(352, 264, 320, 240, 4, {200, 190, 160}, {180, 170, 140}, {120, 110, 90}, 2);
      c.disc(632, 384, 24, {250, 220, 90});
      save(c, "puzzles", name);
    }
    {
      Canvas gold(80, 80);
      gold.box(2, 2, 76, 76, 10, {250, 220, 90}, {220, 170, 40}, {120, 80, 20}, 3);
      save(gold, "puzzles", "pz_kl_gold");
      Canvas done(80, 80);
      done.box(2, 2, 76, 76, 10, {160, 250, 140}, {90, 200, 80}, {40, 100, 30}, 3);
      save(done, "puzzles", "pz_kl_gold_done");
      Canvas block(80, 80);
      block.box(2, 2, 76, 76, 10, {150, 110, 80}, {120, 80, 50}, {60, 40, 20}, 3);
      save(block, "puzzles", "pz_kl_block");
    }
    {
      // ItemPlacing: a tray of 300 by 200 at (362, 150) and three crates
      // that fill it exactly.
      Canvas c(1024, 768);
      const std::string name = "pz_ip_bg";
      board(c, "Fit every crate into the tray");
      c.box(356, 144, 312, 212, 6, {60, 50, 40}, {50, 40, 30}, {150, 120, 80}, 4);
      save(c, "puzzles", name);
      const Rgba crates[] = {{190, 140, 80}, {170, 120, 70}, {150, 110, 60}};
      const int widths[] = {150, 150, 300};
      for (int k = 0; k < 3; ++k) {
        Canvas crate(widths[k], 100);
        crate.box(2, 2, widths[k] - 4, 96, 6, mix(crates[k], {255, 255, 255}, 0.2), crates[k], {80, 50, 20}, 3);
        save(crate, "puzzles", "pz_ip_crate_" + std::to_string(k + 1));
      }
    }
    {
      // Gears: five by three pegs 80 apart from (352, 304).
      Canvas c(1024, 768);
      const std::string name = "pz_gr_bg";
      board(c, "Set the gears so that the brass gear turns clockwise");
      c.box(302, 254, 420, 260, 12, {80, 70, 60}, {60, 50, 40}, {30, 24, 20}, 4);
      for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 3; ++row) c.disc(352 + 80 * col, 304 + 80 * row, 5, {30, 24, 20});
      save(c, "puzzles", name);
      const Rgba metals[] = {{170, 170, 180}, {220, 170, 70}};
      for (int k = 0; k < 2; ++k) {
        Canvas gear(84, 84);
        for (int t = 0; t < 10; ++t) {
          const double a = t * 3.14159265 / 5;
          gear.line(42, 42, 42 + 38 * std::cos(a), 42 + 38 * std::sin(a), 12, metals[k]);
        }
        gear.disc(42, 42, 32, metals[k]);
        gear.disc(42, 42, 8, {40, 30, 20});
        gear.line(42, 42, 42, 14, 4, {40, 30, 20});
        save(gear, "puzzles", k ? "pz_gr_brass" : "pz_gr_steel");
      }
    }
    {
      // Classification: the basket on the left takes fruit, the box on the
      // right tools.
      Canvas c(1024, 768);
      const std::string name = "pz_cl_bg";
      board(c, "Fruit into the basket, tools into the box");
      c.box(162, 200, 300, 260, 20, {170, 130, 70}, {140, 100, 50}, {80, 50, 20}, 6);
      c.box(562, 200, 300, 260, 6, {110, 110, 120}, {80, 80, 90}, {40, 40, 50}, 6);
      save(c, "puzzles", name);
      Canvas apple(70, 70);
      apple.disc(35, 38, 28, {210, 40, 40});
      apple.line(35, 12, 40, 2, 4, {80, 50, 20});
      save(apple, "puzzles", "pz_cl_apple");
      Canvas pear(70, 70);
      pear.disc(35, 46, 22, {170, 200, 60});
      pear.disc(35, 24, 14, {170, 200, 60});
      save(pear, "puzzles", "pz_cl_pear");
      Canvas hammer(70, 70);
      hammer.line(20, 60, 45, 20, 8, {140, 100, 60});
      hammer.box(30, 6, 34, 18, 3, {150, 150, 160}, {110, 110, 120}, {50, 50, 60}, 2);
      save(hammer, "puzzles", "pz_cl_hammer");
      Canvas key(70, 70);
      key.ring(20, 35, 12, 6, {220, 190, 80});
      key.line(32, 35, 64, 35, 6, {220, 190, 80});
      key.line(56, 35, 56, 46, 5, {220, 190, 80});
      save(key, "puzzles", "pz_cl_key");
    }
  }

  // The framework puzzles' backgrounds: rings for the placing puzzle's
  // balls, a frame for the grid-rotate tiles.
  void frameworkPuzzles() {
    {
      // The board only: it is drawn at the puzzle's offset, its rings
      // at the spots.
      Canvas c(600, 500);
      c.box(0, 0, 600, 500, 20, {110, 100, 80}, {80, 70, 55}, {200, 170, 100}, 6);
      c.text(m_fonts.get(28, true), "Put each ball in its ring", 300, 462, {250, 230, 170});
      const Rgba rings[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
      for (int s = 0; s < 3; ++s) c.ring(150 + 150 * s, 200, 38, 6, rings[s]);
      save(c, "puzzles", "pz2_placing_bg");
    }
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {60, 50, 60}, {30, 24, 30});
      c.box(412, 284, 200, 200, 12, {90, 80, 90}, {70, 60, 70}, {200, 170, 100}, 5);
      c.text(m_fonts.get(28, true), "Turn the tiles upright", 512, 200, {250, 230, 170});
      save(c, "puzzles", "pz2_gridrotate_bg");
    }
  }

  // The back room's things that start the framework puzzles: a boxed
  // picture in pieces (the jigsaw), a tray of three balls (the placing) and
  // a board of tiles turned askew (the grid rotate), on the top shelf.
  void frameworkPuzzleItems() {
    {
      Canvas c(1024, 768);
      const int x = 90, y = 120;
      c.box(x, y + 10, 80, 70, 6, {150, 110, 70}, {110, 80, 50}, {60, 40, 20}, 3);
      const Rgba parts[] = {{120, 170, 220}, {90, 150, 80}, {230, 200, 90}, {200, 90, 80}};
      for (int j = 0; j < 4; ++j)
        c.box(x + 8 + 34 * (j % 2) + (j == 3 ? 6 : 0), y + 18 + 28 * (j / 2) - (j == 3 ? 4 : 0), 30, 24, 3, parts[j],
              mix(parts[j], {0, 0, 0}, 0.3), {40, 30, 20}, 1);
      saveTrimmed(c, "case1", "picturebox");
    }
    {
      Canvas c(1024, 768);
      const int x = 380, y = 130;
      c.ellipse(x + 45, y + 56, 48, 16, {130, 95, 60});
      const Rgba balls[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
      for (int j = 0; j < 3; ++j) c.disc(x + 17 + 28 * j, y + 40, 13, balls[j]);
      saveTrimmed(c, "case1", "balltray");
    }
    {
      Canvas c(1024, 768);
      const int x = 700, y = 120;
      c.box(x, y + 4, 84, 84, 6, {90, 80, 90}, {70, 60, 70}, {200, 170, 100}, 3);
      for (int j = 0; j < 4; ++j) {
        const int tx = x + 8 + 36 * (j % 2), ty = y + 12 + 36 * (j / 2);
        c.box(tx, ty, 32, 32, 3, {200, 190, 210}, {160, 150, 170}, {60, 50, 60}, 1);
        if (j % 2)
          c.line(tx + 16, ty + 6, tx + 16, ty + 26, 4, {200, 70, 60});
        else
          c.line(tx + 6, ty + 16, tx + 26, ty + 16, 4, {200, 70, 60});
      }
      saveTrimmed(c, "case1", "turnboard");
    }
  }

  // The back room's door, high on the wall between the shelves and the
  // wheel: it lets the player out once the room's puzzles are done.
  void roomDoor() {
    Canvas c(1024, 768);
    const int x = 482, y = 8;
    c.box(x, y, 62, 104, 6, {120, 80, 45}, {85, 55, 30}, {45, 30, 15}, 4);
    for (int j = 0; j < 2; ++j) c.box(x + 10, y + 12 + 46 * j, 42, 36, 3, {140, 95, 55}, {105, 70, 40}, {60, 40, 20}, 2);
    c.line(x + 4, y + 30, x + 58, y + 30, 5, {70, 70, 80});
    c.line(x + 4, y + 78, x + 58, y + 78, 5, {70, 70, 80});
    c.disc(x + 50, y + 56, 5, {230, 200, 90});
    saveTrimmed(c, "case1", "roomdoor");
  }

  // The order, schedule, pipes and tile puzzles: their boards, pieces and
  // looks, and the room's things that start them.
  void orderAndTilePuzzles() {
    auto board = [&](Canvas& c, const char* title, const char* rule = nullptr) {
      c.vgradient(0, 0, 1024, 768, {56, 50, 44}, {26, 22, 20});
      c.text(m_fonts.get(28, true), title, 512, 60, {250, 230, 170});
      if (rule) c.text(m_fonts.get(20), rule, 512, 104, {230, 220, 200});
    };
    {
      // RemoveInOrder: a crate under two planks and a sack; each piece a
      // screen-sized picture trimmed to its box, with a red look for a
      // blocked click.
      Canvas c(1024, 768);
      board(c, "Clear the crate: take off whatever lies on top first");
      c.box(300, 560, 424, 24, 6, {90, 70, 50}, {70, 50, 30}, {40, 30, 20}, 2);
      save(c, "puzzles", "pz_ro_bg");
      const Rgba wrong{230, 60, 50};
      auto piece = [&](const std::string& name, const std::function<void(Canvas&, bool)>& draw) {
        for (int look = 0; look < 2; ++look) {
          Canvas p(1024, 768);
          draw(p, look == 1);
          saveTrimmed(p, "puzzles", name + (look ? "_w" : ""));
        }
      };
      piece("pz_ro_crate", [&](Canvas& p, bool w) {
        p.box(392, 360, 240, 200, 6, w ? wrong : Rgba{180, 130, 70}, {130, 90, 40}, {70, 45, 20}, 4);
        p.line(400, 368, 624, 552, 10, {110, 75, 35});
        p.line(624, 368, 400, 552, 10, {110, 75, 35});
      });
      piece("pz_ro_plank_a", [&](Canvas& p, bool w) {
        p.box(352, 420, 320, 44, 6, w ? wrong : Rgba{210, 170, 110}, {170, 130, 80}, {90, 60, 30}, 3);
        for (int k = 0; k < 4; ++k) p.disc(372 + 93 * k, 442, 4, {60, 50, 40});
      });
      piece("pz_ro_plank_b", [&](Canvas& p, bool w) {
        p.box(580, 320, 44, 250, 6, w ? wrong : Rgba{190, 150, 100}, {150, 110, 70}, {90, 60, 30}, 3);
        for (int k = 0; k < 3; ++k) p.disc(602, 340 + 100 * k, 4, {60, 50, 40});
      });
      piece("pz_ro_sack", [&](Canvas& p, bool w) {
        p.ellipse(470, 420, 56, 48, w ? wrong : Rgba{200, 190, 150});
        p.ellipse(470, 372, 18, 10, {150, 130, 90});
        p.text(m_fonts.get(18, true), "FLOUR", 470, 426, {90, 70, 40}, {0, 0, 0, 0});
      });
    }
    {
      // Schedule: four slots of 160 x 80 from (192, 520), the second
      // (noon) closed; three task cards and their placed forms.
      Canvas c(1024, 768);
      board(c, "Plan the miller's day", "Bake after milling, sell after baking. The mill rests at noon.");
      c.box(172, 170, 680, 290, 12, {80, 70, 60}, {60, 50, 40}, {120, 100, 70}, 3);
      const char* hours[] = {"Dawn", "Noon", "Afternoon", "Evening"};
      for (int s = 0; s < 4; ++s) {
        const int x = 192 + 160 * s;
        const bool closed = s == 1;
        c.box(x + 2, 520, 156, 80, 6, closed ? Rgba{110, 60, 60} : Rgba{200, 190, 160},
              closed ? Rgba{80, 40, 40} : Rgba{170, 160, 130}, {60, 50, 40}, 2);
        c.text(m_fonts.get(18, true), hours[s], x + 80, 626, {240, 220, 180});
        if (closed) {
          c.line(x + 20, 530, x + 140, 590, 5, {200, 80, 70});
          c.line(x + 140, 530, x + 20, 590, 5, {200, 80, 70});
        }
      }
      save(c, "puzzles", "pz_sc_bg");
      const struct {
        const char* name;
        const char* label;
        Rgba colour;
      } tasks[] = {{"mill", "Mill", {120, 160, 210}}, {"bake", "Bake", {220, 150, 80}}, {"sell", "Sell", {120, 190, 110}}};
      for (const auto& t : tasks) {
        Canvas card(140, 70);
        card.box(2, 2, 136, 66, 10, mix(t.colour, {255, 255, 255}, 0.3), t.colour, {50, 40, 30}, 3);
        card.text(m_fonts.get(24, true), t.label, 70, 35, {255, 255, 255});
        save(card, "puzzles", std::string("pz_sc_") + t.name);
        Canvas placed(160, 80);
        placed.box(4, 4, 152, 72, 6, t.colour, mix(t.colour, {0, 0, 0}, 0.3), {40, 30, 20}, 3);
        placed.text(m_fonts.get(24, true), t.label, 80, 40, {255, 255, 255});
        save(placed, "puzzles", std::string("pz_sc_") + t.name + "_p");
      }
    }
    {
      // Pipes: the tank's outlet at (252, 300) facing right, the wheel's
      // inlet at (732, 300) facing left; three straight pieces of 160 x 40.
      Canvas c(1024, 768);
      board(c, "Lay the pipe from the tank to the water wheel");
      c.box(92, 200, 150, 200, 10, {90, 120, 150}, {60, 90, 120}, {30, 40, 60}, 4);
      c.text(m_fonts.get(20, true), "Tank", 167, 300, {230, 240, 250});
      c.box(232, 284, 20, 32, 2, {140, 140, 150}, {100, 100, 110}, {40, 40, 50}, 2);
      c.box(732, 284, 20, 32, 2, {140, 140, 150}, {100, 100, 110}, {40, 40, 50}, 2);
      c.disc(842, 300, 90, {120, 85, 50});
      c.disc(842, 300, 70, {60, 50, 40});
      for (int k = 0; k < 8; ++k)
        c.line(842, 300, 842 + 86 * std::cos(k * kPi / 4), 300 + 86 * std::sin(k * kPi / 4), 8, {150, 110, 60});
      c.text(m_fonts.get(20, true), "Wheel", 842, 420, {240, 220, 180});
      save(c, "puzzles", "pz_pp_bg");
      for (int look = 0; look < 2; ++look) {
        Canvas pipe(160, 40);
        pipe.box(0, 4, 160, 32, 4, {170, 170, 180}, {110, 110, 120}, {50, 50, 60}, 2);
        pipe.box(0, 0, 14, 40, 3, {140, 140, 150}, {90, 90, 100}, {40, 40, 50}, 2);
        pipe.box(146, 0, 14, 40, 3, {140, 140, 150}, {90, 90, 100}, {40, 40, 50}, 2);
        if (look) pipe.box(16, 14, 128, 12, 4, {120, 190, 240}, {60, 130, 220}, {40, 90, 160}, 1);
        save(pipe, "puzzles", look ? "pz_pp_pipe_h" : "pz_pp_pipe");
      }
    }
    {
      // PictureLogic: three by two cells of 130 centred from (382, 314);
      // each tile shows its left and right edges as coloured tabs.
      Canvas c(1024, 768);
      board(c, "Swap the tiles until every touching pair of tabs matches");
      c.box(302, 234, 420, 290, 14, {70, 60, 70}, {50, 40, 50}, {160, 130, 90}, 4);
      save(c, "puzzles", "pz_pl_bg");
      const Rgba tabs[] = {{0, 0, 0}, {220, 60, 50}, {70, 170, 70}, {60, 100, 220}, {230, 190, 50}, {170, 80, 200}};
      const struct {
        char name;
        int left, right;
      } tiles[] = {{'a', 1, 2}, {'b', 2, 3}, {'c', 3, 4}, {'d', 4, 5}, {'e', 5, 1}, {'f', 1, 3}};
      for (const auto& t : tiles) {
        Canvas tile(120, 120);
        tile.box(0, 0, 120, 120, 8, {200, 190, 170}, {160, 150, 130}, {80, 70, 60}, 3);
        tile.ellipse(8, 60, 16, 24, tabs[t.left]);
        tile.ellipse(112, 60, 16, 24, tabs[t.right]);
        tile.text(m_fonts.get(36, true), std::string(1, static_cast<char>(t.name - 32)), 60, 60, {90, 70, 50},
                  {0, 0, 0, 0});
        save(tile, "puzzles", std::string("pz_pl_") + t.name);
      }
      // The markers: a green dot at the matched side.
      const struct {
        const char* name;
        int x, y;
      } marks[] = {{"mt", 60, 10}, {"mb", 60, 110}, {"ml", 28, 60}, {"mr", 92, 60}};
      for (const auto& m : marks) {
        Canvas mark(120, 120);
        mark.disc(m.x, m.y, 7, {40, 80, 30});
        mark.disc(m.x, m.y, 5, {120, 230, 90});
        save(mark, "puzzles", std::string("pz_pl_") + m.name);
      }
      // The frames round each tile: dim while its row is unmatched, gold
      // once every side of it matches.
      const Rgba clear{0, 0, 0, 0};
      Canvas off(128, 128);
      off.box(1, 1, 126, 126, 10, clear, clear, {30, 24, 30, 220}, 3);
      save(off, "puzzles", "pz_pl_lamp_off");
      Canvas active(128, 128);
      active.box(0, 0, 128, 128, 12, clear, clear, {250, 210, 70}, 6);
      active.box(4, 4, 120, 120, 9, clear, clear, {255, 250, 200}, 2);
      save(active, "puzzles", "pz_pl_lamp_active");
      Canvas sel(128, 128);
      sel.box(0, 0, 128, 128, 10, {0, 0, 0, 0}, {0, 0, 0, 0}, {120, 200, 255}, 5);
      save(sel, "puzzles", "pz_pl_sel");
    }
    // The room's things, trimmed to their place, each with an icon and a
    // scene-sized placed picture.
    const struct {
      const char* name;
      int x, y;
    } things[] = {{"planks", 170, 620}, {"calendar", 370, 620}, {"pipework", 570, 620}, {"mosaic", 770, 620}};
    for (int k = 0; k < 4; ++k) {
      Canvas icon(64, 64);
      switch (k) {
        case 0:  // planks on a crate
          icon.box(10, 28, 44, 32, 3, {180, 130, 70}, {130, 90, 40}, {70, 45, 20}, 2);
          icon.box(2, 18, 60, 10, 3, {210, 170, 110}, {170, 130, 80}, {90, 60, 30}, 1);
          break;
        case 1:  // a day planner
          icon.box(6, 8, 52, 50, 4, {240, 235, 220}, {210, 200, 180}, {90, 70, 50}, 2);
          for (int s = 0; s < 4; ++s) icon.box(10 + 12 * s, 30, 10, 20, 2, s == 1 ? Rgba{200, 80, 70} : Rgba{120, 160, 210}, {90, 120, 170}, {40, 40, 50}, 1);
          icon.box(6, 8, 52, 12, 4, {200, 70, 60}, {160, 50, 40}, {90, 40, 30}, 1);
          break;
        case 2:  // a bent pipe
          icon.box(4, 10, 40, 14, 3, {170, 170, 180}, {110, 110, 120}, {50, 50, 60}, 2);
          icon.box(30, 10, 14, 48, 3, {170, 170, 180}, {110, 110, 120}, {50, 50, 60}, 2);
          icon.disc(52, 52, 8, {80, 140, 220});
          break;
        default:  // a tile mosaic
          for (int t = 0; t < 4; ++t)
            icon.box(6 + 27 * (t % 2), 6 + 27 * (t / 2), 25, 25, 3, {200, 190, 170}, {160, 150, 130}, {80, 70, 60}, 2);
          icon.disc(31, 19, 5, {220, 60, 50});
          icon.disc(31, 46, 5, {70, 170, 70});
          break;
      }
      save(icon, "case1", std::string(things[k].name) + "_f");
      Canvas placed(1024, 768);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) placed.blend(things[k].x + x - 32, things[k].y + y - 64, icon.get(x / 2, y / 2));
      saveTrimmed(placed, "case1", things[k].name);
      save(placed, "case1", std::string(things[k].name) + "_p");
    }
  }

  // The click puzzles of the puzzle room: Memory cards, the GridRotate
  // tiles, the combination Lock, the Differences and the small hidden-object
  // scene, each with its thing in the room (placed on its own row).
  void clickPuzzles() {
    auto board = [&](Canvas& c, const char* title, Rgba top, Rgba bottom) {
      c.vgradient(0, 0, 1024, 768, top, bottom);
      c.text(m_fonts.get(28, true), title, 512, 60, {250, 230, 170});
    };
    // Memory: five cards of 100 on three columns from (347, 284).
    {
      Canvas c(1024, 768);
      board(c, "Open two cards at a time: find the pairs", {40, 50, 70}, {20, 24, 36});
      c.box(322, 259, 380, 270, 14, {70, 60, 50}, {50, 42, 34}, {170, 140, 90}, 5);
      save(c, "puzzles", "pz_mm_bg");
      Canvas cover(100, 100);
      cover.box(2, 2, 96, 96, 10, {70, 90, 160}, {40, 50, 110}, {220, 200, 140}, 4);
      cover.ring(50, 50, 30, 4, {220, 200, 140});
      cover.text(m_fonts.get(40, true), "?", 50, 50, {250, 240, 200});
      save(cover, "puzzles", "pz_mm_cover");
      auto face = [&](Canvas& card) { card.box(2, 2, 96, 96, 10, {250, 245, 230}, {225, 215, 190}, {120, 100, 60}, 4); };
      Canvas sun(100, 100);
      face(sun);
      for (int k = 0; k < 12; ++k) {
        const double a = k * kPi / 6;
        sun.line(50, 50, 50 + 36 * std::cos(a), 50 + 36 * std::sin(a), 4, {240, 150, 30});
      }
      sun.disc(50, 50, 22, {250, 200, 50});
      save(sun, "puzzles", "pz_mm_sun");
      Canvas moon(100, 100);
      face(moon);
      moon.disc(50, 50, 30, {80, 100, 170});
      moon.disc(64, 42, 26, {245, 238, 220});
      save(moon, "puzzles", "pz_mm_moon");
      Canvas star(100, 100);
      face(star);
      std::vector<std::pair<double, double>> points;
      for (int k = 0; k < 10; ++k) {
        const double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 15 : 38;
        points.push_back({50 + r * std::cos(a), 52 + r * std::sin(a)});
      }
      star.polygon(points, {230, 60, 70});
      save(star, "puzzles", "pz_mm_star");
    }
    // GridRotate: a picture cut into three by three tiles of 100, centred
    // 104 apart from (408, 300); upright tiles get a green edge.
    {
      Canvas c(1024, 768);
      board(c, "Turn each tile upright: left click one way, right click the other", {50, 40, 60}, {26, 20, 30});
      c.box(346, 238, 332, 332, 12, {90, 80, 90}, {70, 60, 70}, {200, 170, 100}, 5);
      save(c, "puzzles", "pz_gt_bg");
      Canvas picture(300, 300);
      picture.vgradient(0, 0, 300, 300, {110, 170, 230}, {240, 220, 170});
      picture.disc(230, 60, 34, {255, 220, 90});
      picture.ellipse(150, 290, 190, 80, {70, 140, 60});
      picture.box(80, 130, 140, 110, 4, {200, 110, 70}, {160, 80, 50}, {80, 40, 30}, 4);
      picture.polygon({{66, 136}, {150, 56}, {234, 136}}, {130, 50, 40});
      picture.box(130, 180, 40, 60, 3, {90, 60, 40}, {70, 40, 20}, {40, 20, 10}, 2);
      picture.text(m_fonts.get(30, true), "UP", 150, 26, {255, 255, 255});
      for (int k = 0; k < 9; ++k) {
        const int qx = (k % 3) * 100, qy = (k / 3) * 100;
        for (int done = 0; done < 2; ++done) {
          Canvas tile(100, 100);
          for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) tile.blend(x, y, picture.get(qx + x, qy + y));
          const Rgba edge = done ? Rgba{90, 220, 90} : Rgba{60, 50, 40};
          for (int e = 0; e < (done ? 4 : 2); ++e) {
            tile.line(e, 0, e, 100, 1, edge);
            tile.line(99 - e, 0, 99 - e, 100, 1, edge);
            tile.line(0, e, 100, e, 1, edge);
            tile.line(0, 99 - e, 100, 99 - e, 1, edge);
          }
          save(tile, "puzzles", "pz_gt_" + std::to_string(k) + (done ? "_done" : ""));
        }
      }
    }
    // Lock: three reels of four digits (reel r at x 392 + 100 r), the note
    // with the combination, a brass frame over the reels, the open lock.
    {
      Canvas c(1024, 768);
      board(c, "Set the lock to the number on the note", {60, 50, 40}, {30, 24, 18});
      c.box(332, 250, 360, 300, 30, {200, 160, 70}, {150, 110, 40}, {90, 60, 20}, 6);
      c.ring(512, 230, 90, 22, {170, 170, 180});
      c.box(742, 300, 200, 150, 4, {250, 245, 215}, {230, 220, 180}, {160, 140, 100}, 2);
      c.text(m_fonts.get(22, false), "The code:", 842, 340, {60, 40, 20}, {0, 0, 0, 0});
      c.text(m_fonts.get(40, true), "3 1 4", 842, 395, {150, 30, 30}, {0, 0, 0, 0});
      save(c, "puzzles", "pz_lk_bg");
      for (int r = 1; r <= 3; ++r)
        for (int p = 1; p <= 4; ++p) {
          Canvas reel(1024, 768);
          const int x = 292 + 100 * r;
          reel.box(x, 330, 80, 120, 8, {250, 250, 245}, {190, 185, 175}, {60, 50, 40}, 3);
          reel.line(x + 8, 352, x + 72, 352, 2, {150, 140, 130});
          reel.line(x + 8, 428, x + 72, 428, 2, {150, 140, 130});
          reel.text(m_fonts.get(48, true), std::to_string(p), x + 40, 390, {40, 30, 20}, {0, 0, 0, 0});
          saveTrimmed(reel, "puzzles", "pz_lk_r" + std::to_string(r) + "p" + std::to_string(p));
        }
      Canvas front(1024, 768);
      for (int r = 1; r <= 3; ++r) {
        const int x = 292 + 100 * r;
        front.line(x - 4, 326, x + 84, 326, 5, {120, 80, 20});
        front.line(x - 4, 454, x + 84, 454, 5, {120, 80, 20});
      }
      saveTrimmed(front, "puzzles", "pz_lk_front");
      Canvas open(1024, 768);
      open.box(332, 250, 360, 300, 30, {220, 190, 90}, {170, 130, 50}, {90, 60, 20}, 6);
      open.ring(600, 190, 90, 22, {190, 190, 200});
      open.text(m_fonts.get(40, true), "Open!", 512, 400, {255, 250, 220});
      saveTrimmed(open, "puzzles", "pz_lk_open");
    }
    // Differences: two copies of a garden side by side, 512 apart; the
    // bird is only on the right, the flower changes colour, the window is
    // lit only on the left.
    {
      // A difference's picture lies at the puzzle's origin and its markers
      // go to the middle of its canvas: the canvas reaches twice as far as
      // the middle of the painted box, with only that box stored.
      auto saveSpot = [&](Canvas& c, const std::string& name) {
        int left = c.w(), top = c.h(), right = -1, bottom = -1;
        for (int y = 0; y < c.h(); ++y)
          for (int x = 0; x < c.w(); ++x)
            if (c.get(x, y).a > 0) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                                   bottom = std::max(bottom, y);
        Canvas box(right - left + 1, bottom - top + 1);
        for (int y = 0; y < box.h(); ++y)
          for (int x = 0; x < box.w(); ++x) box.at(x, y) = c.at(left + x, top + y);
        save(box, "puzzles", name);
        std::ofstream spec(m_stage / "puzzles" / (name + ".spec"));
        spec << "vcanvas " << left + right + 1 << " " << top + bottom + 1 << " " << left << " " << top << "\n";
      };
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {30, 40, 30}, {16, 20, 16});
      for (int side = 0; side < 2; ++side) {
        const int x = 512 * side;
        c.vgradient(x + 16, 120, 480, 560, {140, 190, 240}, {230, 230, 200});
        c.ellipse(x + 256, 680, 300, 140, {80, 150, 70});
        c.box(x + 150, 330, 200, 170, 4, {220, 200, 160}, {190, 170, 130}, {90, 70, 50}, 4);
        c.polygon({{x + 136.0, 336}, {x + 250.0, 240}, {x + 364.0, 336}}, {150, 60, 50});
        c.box(x + 230, 420, 44, 80, 3, {120, 80, 50}, {90, 60, 30}, {50, 30, 20}, 2);
        c.box(x + 180, 360, 40, 40, 2, {60, 70, 90}, {40, 50, 70}, {90, 70, 50}, 3);
        c.line(x + 420, 640, x + 420, 560, 5, {60, 120, 50});
      }
      // The hills end at the pictures' edges.
      for (const auto& [x0, w] : {std::pair{0, 16}, std::pair{496, 32}, std::pair{1008, 16}})
        for (int y = 0; y < 768; ++y)
          for (int x = x0; x < x0 + w; ++x) c.set(x, y, mix({30, 40, 30}, {16, 20, 16}, y / 767.0));
      for (int y = 680; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) c.set(x, y, mix({30, 40, 30}, {16, 20, 16}, y / 767.0));
      c.text(m_fonts.get(28, true), "Find the three differences", 512, 60, {250, 230, 170});
      save(c, "puzzles", "pz_df_bg");
      Canvas bird(1024, 768);
      bird.ellipse(512 + 110, 200, 26, 14, {60, 60, 70});
      bird.disc(512 + 132, 192, 9, {60, 60, 70});
      bird.polygon({{512 + 140.0, 190}, {512 + 152.0, 194}, {512 + 140.0, 197}}, {240, 170, 40});
      bird.polygon({{512 + 96.0, 196}, {512 + 118.0, 170}, {512 + 118.0, 200}}, {40, 40, 50});
      saveSpot(bird, "pz_df_bird");
      const Rgba petals[] = {{230, 60, 80}, {80, 110, 230}};
      for (int side = 0; side < 2; ++side) {
        Canvas flower(1024, 768);
        const double x = 512 * side + 420;
        for (int k = 0; k < 6; ++k)
          flower.disc(x + 16 * std::cos(k * kPi / 3), 548 + 16 * std::sin(k * kPi / 3), 11, petals[side]);
        flower.disc(x, 548, 9, {250, 220, 80});
        saveSpot(flower, side ? "pz_df_flower_r" : "pz_df_flower_l");
      }
      Canvas window(1024, 768);
      window.box(180, 360, 40, 40, 2, {255, 240, 150}, {250, 200, 90}, {90, 70, 50}, 3);
      window.line(200, 362, 200, 398, 3, {90, 70, 50});
      saveSpot(window, "pz_df_window");
      Canvas mark(64, 64);
      mark.ring(32, 32, 26, 6, {240, 60, 40});
      save(mark, "puzzles", "pz_df_mark");
      Canvas hint(90, 90);
      hint.glow(45, 45, 44, 44, {255, 240, 140, 230});
      hint.ring(45, 45, 36, 3, {255, 250, 200});
      save(hint, "puzzles", "pz_df_hint");
    }
    // The hidden-object scene: a table top with a shell, a spoon and an
    // acorn to find; each "<name>_f" its icon, "<name>_p" at its place.
    {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {120, 90, 60}, {70, 50, 30});
      for (int k = 0; k < 6; ++k) c.line(0, 140 + 110 * k, 1024, 150 + 110 * k, 3, {60, 40, 25});
      c.box(120, 180, 260, 200, 8, {200, 190, 160}, {170, 160, 130}, {90, 80, 60}, 4);
      c.text(m_fonts.get(20, false), "Notes", 250, 210, {60, 50, 40}, {0, 0, 0, 0});
      c.box(600, 420, 300, 180, 20, {150, 60, 60}, {110, 40, 40}, {60, 20, 20}, 5);
      c.disc(760, 250, 80, {170, 170, 180});
      c.disc(760, 250, 64, {210, 210, 220});
      c.text(m_fonts.get(28, true), "Find the shell, the spoon and the acorn", 512, 60, {250, 230, 170});
      save(c, "puzzles", "pz_ho_bg");
      struct Find {
        const char* name;
        int x, y;
      } finds[] = {{"pzho_shell", 300, 520}, {"pzho_spoon", 720, 220}, {"pzho_acorn", 180, 280}};
      for (int k = 0; k < 3; ++k) {
        Canvas icon(64, 64);
        if (k == 0) {
          for (int j = 0; j < 5; ++j) icon.line(32, 54, 10 + 11 * j, 14 + (j == 2 ? -4 : 0), 9, {240, 200, 180});
          icon.ellipse(32, 34, 24, 20, {250, 215, 190});
          for (int j = 0; j < 5; ++j) icon.line(32, 54, 14 + 9 * j, 18, 2, {200, 150, 130});
        } else if (k == 1) {
          icon.ellipse(32, 18, 13, 16, {200, 200, 210});
          icon.ellipse(29, 15, 5, 7, {235, 235, 245});
          icon.line(32, 30, 32, 62, 7, {170, 170, 185});
        } else {
          icon.ellipse(32, 40, 16, 20, {170, 110, 50});
          icon.ellipse(32, 22, 20, 10, {120, 80, 40});
          icon.line(32, 12, 36, 4, 4, {90, 60, 30});
        }
        save(icon, "puzzles", std::string(finds[k].name) + "_f");
        Canvas placed(1024, 768);
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x) placed.blend(finds[k].x + x, finds[k].y + y, icon.get(x, y));
        saveTrimmed(placed, "puzzles", std::string(finds[k].name) + "_p");
      }
    }
    // The room's things for these puzzles, on a row of their own.
    struct Thing {
      const char* name;
      int x;
    } things[] = {{"cards", 130}, {"tileboard", 300}, {"padlock", 470}, {"twinpictures", 640}, {"tabletop", 810}};
    for (const Thing& t : things) {
      Canvas c(1024, 768);
      const int x = t.x, y = 620;
      if (std::string(t.name) == "cards") {
        for (int j = 0; j < 3; ++j) c.box(x + 22 * j, y + 6 * j, 44, 60, 5, {70, 90, 160}, {40, 50, 110}, {220, 200, 140}, 2);
      } else if (std::string(t.name) == "tileboard") {
        for (int j = 0; j < 4; ++j)
          c.box(x + 36 * (j % 2), y + 36 * (j / 2), 34, 34, 3, {200, 110, 70}, {160, 80, 50}, {60, 40, 20}, 2);
        c.line(x + 10, y + 14, x + 24, y + 8, 3, {250, 240, 200});
      } else if (std::string(t.name) == "padlock") {
        c.ring(x + 40, y + 26, 22, 9, {170, 170, 180});
        c.box(x + 8, y + 26, 64, 50, 8, {220, 180, 80}, {170, 130, 50}, {90, 60, 20}, 3);
        c.disc(x + 40, y + 48, 6, {60, 40, 20});
      } else if (std::string(t.name) == "twinpictures") {
        for (int j = 0; j < 2; ++j) {
          c.box(x + 46 * j, y + 10, 42, 56, 3, {120, 170, 220}, {90, 150, 80}, {110, 70, 40}, 4);
          c.disc(x + 46 * j + 21, y + 44, 8, j ? Rgba{80, 110, 230} : Rgba{230, 60, 80});
        }
      } else {
        c.box(x, y + 30, 90, 40, 6, {150, 110, 70}, {110, 80, 50}, {60, 40, 20}, 3);
        c.ellipse(x + 24, y + 26, 14, 10, {250, 215, 190});
        c.ellipse(x + 62, y + 24, 9, 12, {170, 110, 50});
      }
      saveTrimmed(c, "case1", t.name);
    }
  }

  // Outline, OddOneOut, NewsPropagation and GraphWalking: their boards and
  // pieces, and the room's items that start them.
  void networkPuzzles() {
    auto board = [&](Canvas& c, const char* title, Rgba top, Rgba bottom) {
      c.vgradient(0, 0, 1024, 768, top, bottom);
      c.text(m_fonts.get(28, true), title, 512, 60, {250, 230, 170});
    };
    {
      // Outline: a 400 by 400 card at (312, 124). A square band (outer
      // [40, 360), inner [90, 310)) in four sections and a round band
      // (radius 55 to 85 round (200, 200)) in three.
      Canvas c(1024, 768);
      board(c, "Trace round each band without leaving it", {40, 50, 70}, {20, 24, 36});
      c.box(302, 114, 420, 420, 16, {235, 225, 200}, {215, 200, 170}, {200, 170, 100}, 6);
      save(c, "puzzles", "pz_tr_bg");
      auto square = [](int x, int y) { return x >= 40 && x < 360 && y >= 40 && y < 360 && !(x >= 90 && x < 310 && y >= 90 && y < 310); };
      auto circle = [](int x, int y) {
        const double r = std::hypot(x + 0.5 - 200, y + 0.5 - 200);
        return r >= 55 && r <= 85;
      };
      Canvas mask1(400, 400), mask2(400, 400), art(400, 400), reveal1(400, 400), reveal2(400, 400);
      const Rgba sections[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
          if (square(x, y)) {
            mask1.set(x, y, sections[y < 90 ? 0 : x >= 310 ? 1 : y >= 310 ? 2 : 3]);
            art.set(x, y, {200, 185, 150, 160});
            reveal1.set(x, y, mix({250, 215, 110}, {200, 140, 50}, y / 400.0));
          }
          if (circle(x, y)) {
            const double a = std::atan2(y + 0.5 - 200, x + 0.5 - 200);
            mask2.set(x, y, sections[a < -kPi / 3 ? 0 : a < kPi / 3 ? 1 : 2]);
            art.set(x, y, {180, 190, 200, 160});
            reveal2.set(x, y, mix({170, 210, 250}, {70, 120, 200}, y / 400.0));
          }
        }
      for (Canvas* r : {&art, &reveal1}) {
        r->line(40, 40, 360, 40, 2, {110, 80, 50});
        r->line(360, 40, 360, 360, 2, {110, 80, 50});
        r->line(360, 360, 40, 360, 2, {110, 80, 50});
        r->line(40, 360, 40, 40, 2, {110, 80, 50});
        r->line(90, 90, 310, 90, 2, {110, 80, 50});
        r->line(310, 90, 310, 310, 2, {110, 80, 50});
        r->line(310, 310, 90, 310, 2, {110, 80, 50});
        r->line(90, 310, 90, 90, 2, {110, 80, 50});
      }
      for (Canvas* r : {&art, &reveal2}) {
        r->ring(200, 200, 55, 2, {60, 70, 90});
        r->ring(200, 200, 85, 2, {60, 70, 90});
      }
      save(mask1, "puzzles", "pz_tr_mask_square");
      save(mask2, "puzzles", "pz_tr_mask_round");
      save(art, "puzzles", "pz_tr_art");
      save(reveal1, "puzzles", "pz_tr_done_square");
      save(reveal2, "puzzles", "pz_tr_done_round");
      Canvas brush(12, 12);
      brush.disc(6, 6, 5.5, {90, 40, 120});
      save(brush, "puzzles", "pz_tr_brush");
      Canvas pen(28, 28);
      pen.line(4, 4, 24, 24, 6, {60, 60, 70});
      pen.polygon({{2, 2}, {10, 4}, {4, 10}}, {20, 20, 20});
      save(pen, "puzzles", "pz_tr_pen");
    }
    {
      // OddOneOut: two rows of three cells, 160 apart, the first centred
      // at (352, 264).
      Canvas c(1024, 768);
      board(c, "One of them is not like the others: pick it", {60, 45, 40}, {30, 22, 20});
      c.box(262, 174, 500, 340, 14, {110, 85, 60}, {85, 65, 45}, {200, 160, 90}, 5);
      save(c, "puzzles", "pz_oo_bg");
      const struct {
        const char* name;
        Rgba edge;
      } cells[] = {{"pz_oo_cell", {120, 100, 70}}, {"pz_oo_cell_ok", {90, 230, 90}}, {"pz_oo_cell_no", {230, 70, 60}}};
      for (const auto& cell : cells) {
        Canvas box(150, 150);
        box.box(2, 2, 146, 146, 12, {230, 215, 185}, {200, 185, 150}, cell.edge, 6);
        save(box, "puzzles", cell.name);
      }
      Canvas apple(100, 100), apple2(100, 100), key(100, 100), key2(100, 100);
      apple.disc(50, 56, 34, {210, 40, 40});
      apple.line(50, 24, 56, 8, 5, {90, 55, 20});
      apple.ellipse(66, 18, 12, 6, {70, 160, 60});
      apple2.disc(50, 56, 34, {210, 40, 40});
      apple2.line(50, 24, 56, 8, 5, {90, 55, 20});  // no leaf, and bitten
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
          if (std::hypot(x + 0.5 - 86, y + 0.5 - 50) < 16) apple2.set(x, y, {0, 0, 0, 0});
      key.ring(28, 50, 16, 8, {220, 180, 60});
      for (Canvas* k : {&key, &key2}) k->line(44, 50, 90, 50, 8, {220, 180, 60});
      key.line(80, 50, 80, 66, 7, {220, 180, 60});
      key.line(68, 50, 68, 62, 7, {220, 180, 60});
      key2.line(80, 50, 80, 66, 7, {220, 180, 60});  // one tooth short
      key2.line(14, 36, 42, 36, 8, {220, 180, 60});  // a square bow
      key2.line(42, 36, 42, 64, 8, {220, 180, 60});
      key2.line(42, 64, 14, 64, 8, {220, 180, 60});
      key2.line(14, 64, 14, 36, 8, {220, 180, 60});
      save(apple, "puzzles", "pz_oo_apple");
      save(apple2, "puzzles", "pz_oo_apple_b");
      save(key, "puzzles", "pz_oo_key");
      save(key2, "puzzles", "pz_oo_key_b");
    }
    {
      // NewsPropagation: six villagers' houses (140 by 80 from their
      // positions); the arrows show who tells whom.
      Canvas c(1024, 768);
      board(c, "Tell two villagers: everyone but the miller must hear", {40, 60, 45}, {20, 30, 22});
      const struct {
        const char* name;
        const char* label;
        int x, y;
        Rgba colour;
      } houses[] = {{"baker", "Baker", 202, 200, {220, 170, 100}},  {"smith", "Smith", 442, 200, {150, 150, 170}},
                    {"miller", "Miller", 682, 200, {200, 90, 80}},  {"weaver", "Weaver", 202, 420, {170, 130, 200}},
                    {"farmer", "Farmer", 442, 420, {130, 190, 90}}, {"potter", "Potter", 682, 420, {200, 140, 90}}};
      auto arrow = [&](double x1, double y1, double x2, double y2) {
        const double len = std::hypot(x2 - x1, y2 - y1), ux = (x2 - x1) / len, uy = (y2 - y1) / len;
        c.line(x1, y1, x2 - 14 * ux, y2 - 14 * uy, 6, {240, 220, 160});
        c.polygon({{x2, y2}, {x2 - 20 * ux - 10 * uy, y2 - 20 * uy + 10 * ux}, {x2 - 20 * ux + 10 * uy, y2 - 20 * uy - 10 * ux}},
                  {240, 220, 160});
      };
      arrow(350, 240, 434, 240);  // baker to smith
      arrow(590, 240, 674, 240);  // smith to miller
      arrow(257, 288, 257, 412);  // baker to weaver
      arrow(287, 412, 287, 288);  // weaver to baker
      arrow(590, 460, 674, 460);  // farmer to potter
      arrow(752, 412, 752, 288);  // potter to miller
      save(c, "puzzles", "pz_nw_bg");
      for (const auto& h : houses) {
        const Rgba looks[] = {h.colour, mix(h.colour, {255, 240, 120}, 0.6), mix(h.colour, {120, 230, 120}, 0.6)};
        const char* suffix[] = {"", "_s", "_r"};
        for (int k = 0; k < 3; ++k) {
          Canvas house(140, 80);
          house.box(2, 2, 136, 76, 10, mix(looks[k], {255, 255, 255}, 0.25), looks[k],
                    k == 1 ? Rgba{255, 240, 120} : k == 2 ? Rgba{90, 220, 90} : Rgba{60, 40, 30}, k ? 5 : 3);
          house.text(m_fonts.get(22, true), h.label, 70, 40, {255, 255, 255});
          save(house, "puzzles", std::string("pz_nw_") + h.name + suffix[k]);
        }
      }
      Canvas panel(200, 60);
      panel.box(0, 0, 200, 60, 10, {90, 70, 50}, {60, 45, 30}, {200, 160, 90}, 3);
      save(panel, "puzzles", "pz_nw_panel");
      Canvas token(40, 40);
      token.disc(20, 20, 17, {250, 220, 90});
      token.text(m_fonts.get(18, true), "!", 20, 20, {120, 60, 20}, {0, 0, 0, 0});
      save(token, "puzzles", "pz_nw_token");
    }
    {
      // GraphWalking: five stones joined by paths; every stone once.
      Canvas c(1024, 768);
      board(c, "Walk along the paths and step on every stone once", {35, 45, 60}, {18, 22, 30});
      c.box(262, 110, 500, 420, 20, {70, 90, 70}, {50, 70, 50}, {30, 40, 30}, 5);
      save(c, "puzzles", "pz_gw_bg");
      const Rgba stones[] = {{250, 220, 110}, {120, 160, 220}, {90, 90, 100}};
      const char* stoneNames[] = {"pz_gw_reach", "pz_gw_stone", "pz_gw_left"};
      for (int k = 0; k < 3; ++k) {
        Canvas s(64, 64);
        s.disc(32, 32, 29, mix(stones[k], {0, 0, 0}, 0.4));
        s.disc(32, 30, 25, stones[k]);
        s.disc(24, 22, 7, mix(stones[k], {255, 255, 255}, 0.5));
        save(s, "puzzles", stoneNames[k]);
      }
      const Rgba paths[] = {{250, 210, 90}, {170, 140, 100}, {60, 50, 40}, {230, 60, 50}};
      const char* pathNames[] = {"pz_gw_path_open", "pz_gw_path", "pz_gw_path_closed", "pz_gw_path_wrong"};
      for (int k = 0; k < 4; ++k) {
        Canvas p(14, 40);
        p.box(1, 0, 12, 40, 3, mix(paths[k], {255, 255, 255}, 0.2), paths[k], mix(paths[k], {0, 0, 0}, 0.4), 2);
        save(p, "puzzles", pathNames[k]);
      }
    }
    // The room's items.
    {
      Canvas c(1024, 768);
      c.box(150, 620, 90, 90, 6, {235, 225, 200}, {210, 195, 165}, {110, 80, 50}, 3);
      c.line(170, 640, 220, 640, 6, {220, 60, 50});
      c.line(220, 640, 220, 690, 6, {60, 170, 70});
      c.line(220, 690, 170, 690, 6, {60, 90, 210});
      c.line(170, 690, 170, 640, 6, {230, 200, 50});
      c.line(200, 700, 250, 650, 6, {60, 60, 70});
      saveTrimmed(c, "case1", "stencil");
    }
    {
      Canvas c(1024, 768);
      for (int j = 0; j < 3; ++j) c.ellipse(370 + 40 * j, 680, 20, 12, j == 1 ? Rgba{90, 140, 210} : Rgba{210, 120, 60});
      c.disc(410, 650, 10, {210, 40, 40});
      saveTrimmed(c, "case1", "bowls");
    }
    {
      Canvas c(1024, 768);
      for (int j = 0; j < 2; ++j) {
        c.box(540 + 24 * j, 630 + 14 * j, 80, 54, 3, {245, 240, 225}, {220, 210, 190}, {120, 100, 70}, 2);
        c.line(542 + 24 * j, 632 + 14 * j, 580 + 24 * j, 660 + 14 * j, 2, {120, 100, 70});
        c.line(618 + 24 * j, 632 + 14 * j, 580 + 24 * j, 660 + 14 * j, 2, {120, 100, 70});
      }
      c.disc(604, 688, 8, {190, 40, 40});
      saveTrimmed(c, "case1", "letters");
    }
    {
      Canvas c(1024, 768);
      c.line(780, 710, 780, 620, 8, {120, 85, 50});
      c.polygon({{750, 630}, {830, 630}, {845, 645}, {830, 660}, {750, 660}}, {200, 160, 100});
      c.polygon({{810, 668}, {740, 668}, {725, 683}, {740, 698}, {810, 698}}, {180, 140, 90});
      saveTrimmed(c, "case1", "signpost");
    }
  }

  // The control puzzles: Sliders (a lamp's glass set by two sliders),
  // VisualMatch (words found on a ledger's two pages), TV (a picture's
  // strips rolled back by two knobs) and Simon (four chimes to repeat);
  // and the puzzle room's things that start them.
  void controlPuzzles() {
    auto board = [&](Canvas& c, const char* title) {
      c.vgradient(0, 0, 1024, 768, {48, 52, 64}, {22, 24, 32});
      c.text(m_fonts.get(28, true), title, 512, 60, {250, 230, 170});
    };
    // A picture placed at (x, y) of a w x h canvas, stored as its own box.
    auto savePlaced = [&](Canvas& box, const std::string& name, int w, int h, int x, int y) {
      save(box, "puzzles", name);
      std::ofstream spec(m_stage / "puzzles" / (name + ".spec"));
      spec << "vcanvas " << w << " " << h << " " << x << " " << y << "\n";
    };
    {
      // Sliders: the lamp's housing on the board, the glass in it.
      Canvas c(1024, 768);
      board(c, "Make the lamp shine green, with a moon on its glass");
      c.box(392, 110, 240, 330, 30, {70, 60, 50}, {45, 38, 30}, {150, 120, 70}, 6);
      c.ring(512, 270, 104, 10, {150, 120, 70});
      c.line(512, 110, 512, 98, 8, {150, 120, 70});
      c.ring(512, 92, 9, 4, {150, 120, 70});
      // The sliders' grooves with a mark at each of their three values.
      for (int k = 0; k < 2; ++k) {
        const int y = 470 + 160 * k;
        c.text(m_fonts.get(22, true), k ? "Sign" : "Colour", 300, y + 12, {240, 220, 180});
        c.box(372, y + 2, 310, 20, 10, {30, 26, 22}, {60, 52, 42}, {150, 120, 70}, 2);
        for (int v = 0; v < 3; ++v) c.line(377 + 150 * v, y + 38, 377 + 150 * v, y + 48, 3, {150, 120, 70});
      }
      save(c, "puzzles", "pz_sl_board");
      const struct {
        const char* name;
        Rgba colour;
      } colours[] = {{"red", {230, 70, 60}}, {"green", {80, 210, 100}}, {"blue", {80, 130, 240}}};
      for (const auto& col : colours)
        for (const char* sign : {"star", "moon", "sun"}) {
          Canvas g(1024, 768);
          g.glow(512, 270, 130, 130, {col.colour.r, col.colour.g, col.colour.b, 120});
          g.disc(512, 270, 96, mix(col.colour, {255, 255, 255}, 0.25));
          g.ring(512, 270, 92, 6, mix(col.colour, {0, 0, 0}, 0.3));
          const Rgba ink = mix(col.colour, {0, 0, 0}, 0.6);
          if (std::string(sign) == "star") {
            std::vector<std::pair<double, double>> pts;
            for (int k = 0; k < 10; ++k) {
              const double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 22 : 54;
              pts.push_back({512 + r * std::cos(a), 270 + r * std::sin(a)});
            }
            g.polygon(pts, ink);
          } else if (std::string(sign) == "moon") {
            g.disc(512, 270, 50, ink);
            g.disc(532, 258, 44, mix(col.colour, {255, 255, 255}, 0.25));
          } else {
            for (int k = 0; k < 12; ++k)
              g.line(512, 270, 512 + 62 * std::cos(k * kPi / 6), 270 + 62 * std::sin(k * kPi / 6), 5, ink);
            g.disc(512, 270, 32, ink);
          }
          saveTrimmed(g, "puzzles", std::string("pz_sl_glass_") + col.name + "_" + sign);
        }
      Canvas track(300, 24);
      track.box(0, 2, 300, 20, 10, {40, 36, 30}, {70, 62, 50}, {150, 120, 70}, 2);
      save(track, "puzzles", "pz_sl_track");
      Canvas full(300, 24);
      full.box(0, 2, 300, 20, 10, {250, 220, 120}, {200, 160, 60}, {150, 120, 70}, 2);
      save(full, "puzzles", "pz_sl_full");
      Canvas thumb(30, 44);
      thumb.box(2, 2, 26, 40, 8, {230, 230, 235}, {150, 150, 160}, {60, 60, 70}, 2);
      thumb.line(15, 10, 15, 34, 3, {90, 90, 100});
      save(thumb, "puzzles", "pz_sl_thumb");
    }
    {
      // VisualMatch: a ledger's two pages, the words to find on them, the
      // list of words under the book and the page tabs.
      const struct {
        const char* word;
        int x, y;
      } words[] = {{"lamp", 300, 240}, {"rope", 560, 380}, {"wheel", 420, 310}};
      for (int p = 0; p < 2; ++p) {
        Canvas c(1024, 768);
        c.vgradient(0, 0, 1024, 768, {70, 50, 36}, {40, 28, 20});
        c.box(162, 90, 700, 440, 8, {245, 235, 205}, {225, 212, 178}, {120, 90, 50}, 4);
        c.text(m_fonts.get(26, true), p ? "The miller's ledger: stores" : "The miller's ledger: tools", 512, 140,
               {90, 60, 30}, {0, 0, 0, 0});
        const char* lines[2][5] = {{"Sacks of flour, three dozen", "", "Spare millstone, cracked", "",
                                    "Paid the carter on Monday"},
                                   {"Oats for the horse, two bushels", "Grease for the axle", "",
                                    "Candles, a box of twelve", "Owed to the smith: four pence"}};
        for (int l = 0; l < 5; ++l)
          if (lines[p][l][0])
            c.text(m_fonts.get(20), lines[p][l], 512, 190 + 70 * l, {70, 50, 30}, {0, 0, 0, 0});
        save(c, "puzzles", p ? "pz_vm_page2" : "pz_vm_page1");
      }
      {
        Canvas c(1024, 768);
        c.box(0, 0, 1024, 768, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {110, 80, 50}, 10);
        c.box(162, 610, 700, 96, 12, {60, 44, 32, 230}, {40, 30, 22, 230}, {180, 140, 80}, 3);
        c.text(m_fonts.get(20, true), "Find:", 220, 658, {250, 230, 170});
        save(c, "puzzles", "pz_vm_front");
      }
      for (int k = 0; k < 3; ++k) {
        const std::string w = words[k].word;
        for (int lit = 0; lit < 2; ++lit) {
          Canvas c(120, 40);
          if (lit) c.box(0, 4, 120, 32, 8, {255, 240, 110, 230}, {250, 220, 80, 230}, {200, 160, 40}, 2);
          else c.box(0, 4, 120, 32, 8, {238, 227, 196}, {236, 224, 192}, {237, 225, 194}, 1);
          // Unfound, the word reads like the page's own text.
          c.text(m_fonts.get(lit ? 22 : 20, lit), w, 60, 20, lit ? Rgba{120, 60, 10} : Rgba{70, 50, 30}, {0, 0, 0, 0});
          save(c, "puzzles", "pz_vm_kw_" + w + (lit ? "_highlighted" : "_normal"));
        }
        Canvas entry(1024, 768);
        entry.text(m_fonts.get(22, true), w, 360 + 160 * k, 658, {255, 240, 200});
        saveTrimmed(entry, "puzzles", "pz_vm_" + w);
      }
      for (int t = 0; t < 2; ++t)
        for (int cur = 0; cur < 2; ++cur) {
          Canvas c(1024, 768);
          const int x = 200 + 150 * t;
          c.box(x, 52, 136, 40, 8, cur ? Rgba{245, 235, 205} : Rgba{170, 150, 120},
                cur ? Rgba{235, 222, 190} : Rgba{140, 120, 90}, {120, 90, 50}, 3);
          c.text(m_fonts.get(20, true), "Page " + std::to_string(t + 1), x + 68, 72,
                 cur ? Rgba{90, 60, 30} : Rgba{250, 240, 220}, cur ? Rgba{0, 0, 0, 0} : Rgba{0, 0, 0, 200});
          saveTrimmed(c, "puzzles", "pz_vm_tab" + std::to_string(t + 1) + (cur ? "_cur" : ""));
        }
    }
    {
      // TV: the set's cabinet, the picture in six strips of 50 (two sets
      // of three rows; each strip's canvas is centred on the strip, so a
      // set's rows stand in their places), the static and the knobs.
      Canvas c(1024, 768);
      board(c, "Turn the knobs until the picture is whole");
      c.box(192, 110, 640, 400, 30, {130, 90, 55}, {95, 62, 36}, {60, 40, 20}, 6);
      c.box(232, 140, 420, 320, 16, {20, 20, 24}, {10, 10, 12}, {40, 40, 44}, 4);
      c.box(692, 150, 110, 300, 10, {80, 55, 32}, {70, 46, 26}, {50, 32, 18}, 3);
      save(c, "puzzles", "pz_tv_bg");
      Canvas pic(400, 300);
      pic.vgradient(0, 0, 400, 190, {120, 170, 230}, {220, 210, 190});
      pic.disc(320, 60, 30, {255, 220, 120});
      pic.ellipse(110, 230, 200, 80, {90, 150, 70});
      pic.ellipse(330, 240, 170, 70, {70, 130, 60});
      pic.box(0, 250, 400, 50, 0, {60, 110, 170}, {40, 80, 140}, {40, 80, 140}, 0);
      pic.box(170, 120, 70, 120, 4, {200, 190, 170}, {160, 150, 130}, {80, 70, 60}, 3);
      pic.polygon({{160, 124}, {205, 80}, {250, 124}}, {150, 60, 50});
      for (int k = 0; k < 4; ++k)
        pic.line(205, 110, 205 + 95 * std::cos(k * kPi / 2 + 0.5), 110 + 95 * std::sin(k * kPi / 2 + 0.5), 9,
                 {110, 80, 50});
      pic.disc(205, 110, 9, {60, 40, 20});
      pic.box(190, 190, 30, 50, 4, {90, 60, 40}, {70, 45, 30}, {40, 25, 15}, 2);
      for (int r = 0; r < 6; ++r)
        for (int dull = 0; dull < 2; ++dull) {
          Canvas strip(400, 50);
          for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 400; ++x) {
              Rgba p = pic.get(x, 50 * r + y);
              if (dull) {
                const int grey = (p.r + p.g + p.b) / 3;
                p = mix(p, {grey, grey, grey}, 0.7);
                p = mix(p, {0, 0, 0}, 0.3);
              }
              strip.set(x, y, p);
            }
          const int top = 50 * (r % 3);
          savePlaced(strip, "pz_tv_row" + std::to_string(r) + (dull ? "_dull" : ""), 400, 2 * top + 50, 0, top);
        }
      for (int f = 0; f < 3; ++f) {
        Canvas noise(400, 300);
        Random rnd(480 + f);
        for (int y = 0; y < 300; y += 2)
          for (int x = 0; x < 400; x += 2) {
            const int v = static_cast<int>(rnd.range(120, 255)), a = static_cast<int>(rnd.range(0, 60));
            for (int d = 0; d < 4; ++d) noise.set(x + d % 2, y + d / 2, {v, v, v, a});
          }
        save(noise, "puzzles", "pz_tv_static" + std::to_string(f));
      }
      Canvas knob(70, 70);
      knob.disc(35, 35, 33, {40, 36, 30});
      knob.disc(35, 35, 28, {200, 190, 170});
      knob.ring(35, 35, 28, 3, {90, 80, 60});
      save(knob, "puzzles", "pz_tv_knob");
      for (int f = 0; f < 3; ++f) {
        Canvas face(70, 70);
        const double a = -kPi / 2 + f * 2 * kPi / 3;
        face.line(35, 35, 35 + 24 * std::cos(a), 35 + 24 * std::sin(a), 6, {120, 40, 30});
        face.disc(35, 35, 6, {120, 40, 30});
        save(face, "puzzles", "pz_tv_face" + std::to_string(f));
      }
    }
    {
      // Simon: four chimes in a row on a frame.
      Canvas c(1024, 768);
      board(c, "Listen to the chimes, then play them back");
      c.box(172, 220, 680, 240, 20, {110, 80, 50}, {80, 56, 34}, {180, 140, 80}, 6);
      c.line(192, 250, 832, 250, 8, {60, 40, 20});
      save(c, "puzzles", "pz_sm_bg");
      const Rgba chimes[] = {{220, 70, 60}, {235, 190, 60}, {80, 190, 90}, {80, 120, 230}};
      for (int k = 0; k < 4; ++k)
        for (int look = 0; look < 3; ++look) {
          Canvas key(140, 140);
          const Rgba base = look == 1 ? mix(chimes[k], {255, 255, 230}, 0.45) : mix(chimes[k], {0, 0, 0}, 0.35);
          if (look == 1) key.glow(70, 70, 70, 70, {255, 250, 200, 200});
          key.disc(70, 70, 58, base);
          key.ring(70, 70, 58, look == 2 ? 7 : 4, look == 2 ? Rgba{255, 250, 210} : mix(chimes[k], {0, 0, 0}, 0.6));
          key.text(m_fonts.get(34, true), std::to_string(k + 1), 70, 70, {255, 255, 240});
          save(key, "puzzles", "pz_sm_key" + std::to_string(k + 1) + (look == 1 ? "_lit" : look == 2 ? "_hov" : ""));
        }
    }
    // The room's things: a lamp (Sliders), a ledger (VisualMatch), a
    // television set (TV) and chimes (Simon), along the floor.
    for (int t = 0; t < 4; ++t) {
      Canvas c(1024, 768);
      const int x = 100 + 180 * t, y = 640;
      switch (t) {
        case 0:
          c.box(x + 10, y, 60, 80, 12, {70, 60, 50}, {45, 38, 30}, {150, 120, 70}, 3);
          c.disc(x + 40, y + 40, 22, {120, 220, 130});
          break;
        case 1:
          c.box(x, y + 20, 100, 60, 4, {150, 50, 40}, {110, 35, 28}, {60, 20, 15}, 3);
          c.box(x + 8, y + 26, 84, 44, 2, {245, 235, 205}, {225, 212, 178}, {120, 90, 50}, 1);
          c.line(x + 50, y + 26, x + 50, y + 70, 2, {120, 90, 50});
          break;
        case 2:
          c.box(x, y + 10, 110, 80, 10, {130, 90, 55}, {95, 62, 36}, {60, 40, 20}, 3);
          c.box(x + 10, y + 20, 70, 56, 8, {150, 170, 190}, {80, 90, 100}, {30, 30, 30}, 2);
          c.disc(x + 95, y + 34, 7, {200, 190, 170});
          c.disc(x + 95, y + 60, 7, {200, 190, 170});
          break;
        default:
          c.line(x, y + 10, x + 110, y + 10, 5, {110, 80, 50});
          for (int k = 0; k < 4; ++k) {
            const Rgba tube = mix({220, 70, 60}, {80, 120, 230}, k / 3.0);
            c.box(x + 6 + 27 * k, y + 14, 18, 50 + 8 * k, 6, tube, mix(tube, {0, 0, 0}, 0.3), {40, 30, 20}, 2);
          }
          break;
      }
      saveTrimmed(c, "case1", t == 0 ? "lampbox" : t == 1 ? "ledger" : t == 2 ? "tvset" : "chimes");
    }
  }

  // The game's own framework puzzles of the back room: the four riders, the
  // tiles to clear in sets, the colours to mix, the route finder's laptop
  // and the signs to paint, with the room's things that start them.
  void gamePuzzleTrees() {
    auto board = [&](Canvas& c, const char* title, Rgba top, Rgba bottom) {
      c.vgradient(0, 0, 1024, 768, top, bottom);
      c.text(m_fonts.get(28, true), title, 512, 100, {250, 230, 170});
    };
    // Riders: four riders asleep and awake, their things and the lantern.
    {
      Canvas c(1024, 768);
      board(c, "Give each sleeping rider the thing that is theirs", {50, 44, 60}, {24, 20, 30});
      c.box(60, 500, 904, 150, 16, {120, 85, 55}, {90, 62, 40}, {60, 40, 25}, 4);
      save(c, "puzzles", "pz2_riders_bg");
    }
    const char* riders[] = {"war", "famine", "plague", "death"};
    const char* names[] = {"War", "Famine", "Plague", "Death"};
    const Rgba riderColours[] = {{200, 60, 50}, {210, 170, 60}, {90, 160, 80}, {120, 130, 180}};
    for (int r = 0; r < 4; ++r)
      for (int awake = 0; awake < 2; ++awake) {
        Canvas c(160, 240);
        const Rgba body = awake ? riderColours[r] : mix(riderColours[r], {40, 40, 50}, 0.55);
        if (awake) c.glow(80, 110, 80, 110, {255, 240, 180, 160});
        c.box(30, 90, 100, 110, 30, body, mix(body, {0, 0, 0}, 0.35), mix(body, {0, 0, 0}, 0.6), 3);
        c.disc(80, 60, 38, mix(body, {240, 220, 200}, 0.5));
        if (awake) {
          c.disc(66, 54, 5, {30, 20, 20});
          c.disc(94, 54, 5, {30, 20, 20});
          for (int k = 0; k < 8; ++k) {
            const double a1 = kPi * (0.15 + 0.7 * k / 8.0), a2 = kPi * (0.15 + 0.7 * (k + 1) / 8.0);
            c.line(80 + 18 * std::cos(a1), 66 + 14 * std::sin(a1), 80 + 18 * std::cos(a2), 66 + 14 * std::sin(a2), 3,
                   {120, 30, 30});
          }
        } else {
          c.line(58, 56, 74, 56, 3, {40, 30, 30});
          c.line(86, 56, 102, 56, 3, {40, 30, 30});
          c.text(m_fonts.get(22, true), "Z z", 130, 22, {220, 220, 255});
        }
        c.text(m_fonts.get(22, true), names[r], 80, 222, awake ? Rgba{255, 250, 220} : Rgba{190, 185, 170});
        save(c, "puzzles", std::string("pz2_rider_") + riders[r] + (awake ? "_happy" : ""));
      }
    for (int r = 0; r < 4; ++r) {
      Canvas c(100, 100);
      c.disc(50, 50, 46, {240, 230, 200, 90});
      const Rgba k = riderColours[r];
      switch (r) {
        case 0:  // a sword
          c.line(50, 12, 50, 70, 9, {215, 215, 225});
          c.line(30, 70, 70, 70, 8, k);
          c.line(50, 70, 50, 92, 8, mix(k, {0, 0, 0}, 0.4));
          break;
        case 1:  // a sheaf of wheat
          for (int s = -1; s <= 1; ++s) {
            c.line(50, 92, 50 + 16 * s, 30, 4, {160, 130, 50});
            c.ellipse(50 + 18 * s, 26, 8, 16, k);
          }
          break;
        case 2:  // a flask
          c.disc(50, 62, 30, k);
          c.box(40, 12, 20, 26, 3, {200, 220, 210}, {170, 190, 180}, {60, 80, 70}, 2);
          break;
        default:  // an hourglass
          c.polygon({{24, 14}, {76, 14}, {50, 50}}, k);
          c.polygon({{50, 50}, {76, 88}, {24, 88}}, k);
          c.line(20, 12, 80, 12, 5, {110, 80, 50});
          c.line(20, 90, 80, 90, 5, {110, 80, 50});
          break;
      }
      save(c, "puzzles", std::string("pz2_gift_") + riders[r]);
    }
    {
      Canvas c(100, 100);
      c.ring(50, 50, 40, 3, {240, 230, 200, 120});
      save(c, "puzzles", "pz2_gift_given");
    }
    for (int lit = 0; lit < 2; ++lit) {
      Canvas c(100, 130);
      if (lit) c.glow(50, 75, 50, 55, {255, 220, 120, 220});
      c.line(50, 0, 50, 22, 3, {90, 80, 70});
      c.box(22, 22, 56, 86, 10, lit ? Rgba{255, 230, 140} : Rgba{70, 70, 80}, lit ? Rgba{240, 180, 70} : Rgba{45, 45, 55},
            {40, 35, 30}, 4);
      c.box(30, 104, 40, 14, 3, {90, 80, 70}, {60, 55, 50}, {40, 35, 30}, 2);
      save(c, "puzzles", lit ? "pz2_riders_lamp_lit" : "pz2_riders_lamp");
    }

    // Remove pairs: a board of tiles in four kinds, each with its looks.
    {
      Canvas c(1024, 768);
      board(c, "Clear the board: choose all the tiles of one kind", {44, 56, 50}, {20, 28, 24});
      c.box(272, 150, 480, 480, 18, {120, 95, 65}, {90, 70, 45}, {200, 170, 100}, 6);
      save(c, "puzzles", "pz2_rmvpairs_bg");
    }
    const char* kinds[] = {"sun", "moon", "star", "leaf"};
    const char* looks[] = {"", "_sel", "_wrong", "_ok"};
    const Rgba edges[] = {{90, 70, 40}, {250, 220, 60}, {230, 50, 40}, {70, 200, 80}};
    for (int k = 0; k < 4; ++k)
      for (int l = 0; l < 4; ++l) {
        Canvas c(120, 120);
        const Rgba face = l == 2 ? Rgba{250, 210, 200} : l == 3 ? Rgba{215, 245, 210} : Rgba{245, 235, 210};
        c.box(2, 2, 116, 116, 12, face, mix(face, {0, 0, 0}, 0.12), edges[l], l ? 8 : 3);
        switch (k) {
          case 0:
            for (int ray = 0; ray < 12; ++ray) {
              const double a = ray * kPi / 6;
              c.line(60 + 26 * std::cos(a), 60 + 26 * std::sin(a), 60 + 40 * std::cos(a), 60 + 40 * std::sin(a), 4,
                     {240, 170, 30});
            }
            c.disc(60, 60, 22, {250, 200, 40});
            break;
          case 1:
            c.disc(60, 60, 34, {120, 130, 170});
            c.disc(76, 50, 30, face);
            break;
          case 2: {
            std::vector<std::pair<double, double>> pts;
            for (int p = 0; p < 10; ++p) {
              const double a = -kPi / 2 + p * kPi / 5, r = p % 2 ? 16 : 40;
              pts.push_back({60 + r * std::cos(a), 62 + r * std::sin(a)});
            }
            c.polygon(pts, {230, 120, 40});
            break;
          }
          default:
            c.ellipse(60, 56, 20, 36, {70, 160, 60});
            c.line(60, 24, 60, 100, 3, {40, 100, 40});
            break;
        }
        save(c, "puzzles", std::string("pz2_rp_") + kinds[k] + looks[l]);
      }

    // Colours: the painting with its three blank patches, the bowls in
    // each colour and the three paint pots.
    const char* colourNames[] = {"red", "blue", "yellow", "violet", "orange", "green"};
    const Rgba colours[] = {{210, 50, 40}, {50, 90, 210}, {240, 210, 50}, {140, 70, 180}, {240, 140, 40}, {60, 160, 70}};
    {
      Canvas c(1024, 768);
      board(c, "Mix the three colours the painting lacks", {60, 50, 44}, {28, 22, 20});
      c.box(150, 340, 724, 200, 20, {130, 95, 60}, {100, 70, 45}, {60, 40, 25}, 4);
      save(c, "puzzles", "pz2_colors_bg");
    }
    {
      Canvas c(300, 200);
      c.box(0, 0, 300, 200, 6, {170, 120, 60}, {120, 80, 40}, {70, 45, 20}, 4);
      c.vgradient(14, 14, 272, 172, {180, 210, 240}, {240, 240, 220});
      c.ellipse(150, 200, 170, 50, {120, 170, 90});
      save(c, "puzzles", "pz2_col_painting");
    }
    for (int k = 3; k < 6; ++k)
      for (int done = 0; done < 2; ++done) {
        Canvas c(80, 80);
        if (done)
          c.box(0, 0, 80, 80, 8, colours[k], mix(colours[k], {0, 0, 0}, 0.25), mix(colours[k], {0, 0, 0}, 0.5), 3);
        else
          c.box(0, 0, 80, 80, 8, {225, 225, 220}, {200, 200, 195}, colours[k], 5);
        c.text(m_fonts.get(16, true), colourNames[k], 40, 40, done ? Rgba{255, 255, 255} : colours[k],
               done ? Rgba{0, 0, 0, 200} : Rgba{255, 255, 255, 200});
        save(c, "puzzles", std::string("pz2_col_patch_") + colourNames[k] + (done ? "_done" : ""));
      }
    for (int k = -1; k < 6; ++k) {
      Canvas c(160, 110);
      c.ellipse(80, 60, 78, 46, {215, 210, 200});
      c.ellipse(80, 44, 72, 27, {150, 145, 140});
      c.ellipse(80, 44, 68, 23, k < 0 ? Rgba{120, 115, 110} : colours[k]);
      save(c, "puzzles", std::string("pz2_col_bowl_") + (k < 0 ? "empty" : colourNames[k]));
    }
    for (int k = 0; k < 3; ++k) {
      Canvas c(100, 110);
      c.box(10, 20, 80, 86, 12, {230, 225, 215}, {200, 195, 185}, {90, 80, 70}, 3);
      c.box(4, 8, 92, 20, 6, mix(colours[k], {0, 0, 0}, 0.3), mix(colours[k], {0, 0, 0}, 0.5), {40, 30, 20}, 2);
      c.disc(50, 64, 28, colours[k]);
      save(c, "puzzles", std::string("pz2_col_pot_") + colourNames[k]);
    }

    // The route finder: a laptop whose map lacks two squares, the squares
    // of the strip, the gaps' faint looks and the two arrows.
    const Rgba grass = {150, 200, 120}, road = {120, 115, 110}, river = {70, 130, 210};
    {
      Canvas c(1024, 768);
      board(c, "Find the two squares that complete the route", {40, 46, 56}, {18, 22, 28});
      c.box(112, 120, 800, 540, 24, {70, 72, 80}, {45, 46, 52}, {20, 20, 24}, 5);
      c.box(80, 652, 864, 40, 10, {90, 92, 100}, {60, 62, 70}, {20, 20, 24}, 3);
      c.vgradient(152, 150, 720, 470, {30, 60, 90}, {20, 40, 60});
      c.box(182, 160, 660, 290, 6, grass, mix(grass, {0, 0, 0}, 0.1), {40, 70, 40}, 2);
      c.box(642, 160, 40, 290, 0, river, river, river, 0);
      c.line(182, 260, 312, 260, 24, road);
      c.line(362, 310, 362, 340, 24, road);
      c.line(362, 340, 612, 340, 24, road);
      c.line(712, 340, 842, 340, 24, road);
      c.disc(200, 260, 12, {220, 60, 50});
      c.disc(826, 340, 12, {60, 180, 70});
      c.box(232, 465, 560, 130, 10, {50, 70, 90}, {40, 55, 70}, {120, 150, 180}, 3);
      save(c, "puzzles", "pz2_gps_bg");
    }
    auto square = [&](Canvas& c, const std::string& kind, int alpha) {
      auto a = [&](Rgba x) { return Rgba{x.r, x.g, x.b, alpha}; };
      c.box(0, 0, 100, 100, 4, a(grass), a(mix(grass, {0, 0, 0}, 0.1)), a({40, 70, 40}), 2);
      if (kind == "bridge") {
        c.box(30, 0, 40, 100, 0, a(river), a(river), a(river), 0);
        c.line(0, 50, 100, 50, 24, a(road));
        c.line(26, 36, 74, 36, 4, a({110, 70, 40}));
        c.line(26, 64, 74, 64, 4, a({110, 70, 40}));
        return;
      }
      if (kind == "end") {
        c.line(0, 50, 50, 50, 24, a(road));
        c.disc(50, 50, 16, a({200, 90, 60}));
        return;
      }
      c.line(0, 50, kind == "curve" ? 50 : 100, 50, 24, a(road));
      if (kind == "curve" || kind == "tee" || kind == "cross") c.line(50, 50, 50, 100, 24, a(road));
      if (kind == "cross") c.line(50, 0, 50, 50, 24, a(road));
    };
    for (const char* kind : {"straight", "curve", "cross", "tee", "end", "bridge"}) {
      Canvas c(100, 100);
      square(c, kind, 255);
      save(c, "puzzles", std::string("pz2_gps_tile_") + kind);
    }
    for (const char* kind : {"curve", "bridge"}) {
      Canvas c(100, 100);
      c.box(0, 0, 100, 100, 4, {40, 50, 40}, {30, 40, 30}, {250, 230, 120}, 3);
      square(c, kind, 70);
      c.text(m_fonts.get(40, true), "?", 50, 50, {250, 230, 120});
      save(c, "puzzles", std::string("pz2_gps_gap_") + kind);
    }
    for (int forward = 0; forward < 2; ++forward) {
      Canvas c(1024, 768);
      const double x = forward ? 806 : 218, d = forward ? 1 : -1;
      c.polygon({{x - 14 * d, 502}, {x + 22 * d, 530}, {x - 14 * d, 558}}, {250, 220, 110});
      save(c, "puzzles", forward ? "pz_gps_arrow_1_normal" : "pz_gps_arrow_2_normal");
    }

    // Symbol paint: a ring and a square, each a band in four flat-coloured
    // sections, its faint guide, its painted look and its brush.
    {
      Canvas c(1024, 768);
      board(c, "Paint each sign in one stroke round its guide", {60, 56, 48}, {30, 28, 24});
      c.box(130, 220, 764, 400, 20, {235, 225, 200}, {215, 200, 170}, {200, 170, 100}, 6);
      c.text(m_fonts.get(20), "First the ring, then the square", 512, 150, {230, 220, 200});
      save(c, "puzzles", "pz2_symbolpaint_bg");
    }
    const double rcx = 320, scx = 704, cy = 420, inner = 80, outer = 130;
    auto inRing = [&](double x, double y) {
      const double r = std::hypot(x - rcx, y - cy);
      return r >= inner && r <= outer;
    };
    auto inSquare = [&](double x, double y) {
      const double m = std::max(std::fabs(x - scx), std::fabs(y - cy));
      return m >= inner && m <= outer;
    };
    for (int s = 0; s < 2; ++s) {
      const double cx = s ? scx : rcx;
      auto in = [&](double x, double y) { return s ? inSquare(x, y) : inRing(x, y); };
      const Rgba paint = s ? Rgba{60, 90, 200} : Rgba{190, 60, 50};
      Canvas mask(1024, 768), guide(1024, 768), solved(1024, 768);
      const Rgba sections[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
      for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
          if (!in(x + 0.5, y + 0.5)) continue;
          const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
          mask.set(x, y, sections[dy < 0 ? (dx < 0 ? 0 : 1) : (dx < 0 ? 3 : 2)]);
          guide.set(x, y, {150, 140, 120, 150});
          solved.set(x, y, paint);
        }
      save(mask, "puzzles", "pz2_sp_mask_" + std::to_string(s + 1));
      save(guide, "puzzles", "pz2_sp_guide_" + std::to_string(s + 1));
      save(solved, "puzzles", "pz2_sp_solved_" + std::to_string(s + 1));
      Canvas brush(12, 12);
      brush.disc(6, 6, 5.5, mix(paint, {0, 0, 0}, 0.2));
      save(brush, "puzzles", "pz2_sp_brush_" + std::to_string(s + 1));
    }

    // The room's things, on the wall under the frame: paint pots (colours),
    // a small laptop (route finder), four figures (riders), a sheet with a
    // sign and a brush (symbol paint) and a tray of tokens (remove pairs).
    const int y = 388;
    {
      Canvas c(1024, 768);
      for (int k = 0; k < 3; ++k) {
        c.box(110 + 27 * k, y + 30, 24, 44, 5, {225, 220, 210}, {195, 190, 180}, {80, 70, 60}, 2);
        c.disc(122 + 27 * k, y + 54, 8, colours[k]);
        c.box(108 + 27 * k, y + 22, 28, 10, 3, colours[k], mix(colours[k], {0, 0, 0}, 0.4), {40, 30, 20}, 1);
      }
      saveTrimmed(c, "case1", "paintpots");
    }
    {
      Canvas c(1024, 768);
      c.box(208, y + 12, 76, 52, 5, {70, 72, 80}, {45, 46, 52}, {20, 20, 24}, 3);
      c.box(214, y + 18, 64, 40, 2, grass, mix(grass, {0, 0, 0}, 0.1), {40, 70, 40}, 1);
      c.line(218, y + 38, 274, y + 38, 5, road);
      c.box(200, y + 62, 92, 12, 4, {90, 92, 100}, {60, 62, 70}, {20, 20, 24}, 2);
      saveTrimmed(c, "case1", "laptop");
    }
    {
      Canvas c(1024, 768);
      for (int r = 0; r < 4; ++r) {
        const int x = 306 + 21 * r;
        c.box(x, y + 34, 18, 38, 6, riderColours[r], mix(riderColours[r], {0, 0, 0}, 0.35), {40, 30, 20}, 1);
        c.disc(x + 9, y + 26, 8, mix(riderColours[r], {240, 220, 200}, 0.5));
      }
      saveTrimmed(c, "case1", "figurines");
    }
    {
      Canvas c(1024, 768);
      c.box(398, y + 10, 66, 64, 2, {240, 232, 210}, {220, 210, 185}, {150, 130, 100}, 2);
      c.ring(420, y + 42, 12, 4, {190, 60, 50});
      c.box(436, y + 30, 22, 22, 0, {60, 90, 200}, {60, 90, 200}, {60, 90, 200}, 0);
      c.box(441, y + 35, 12, 12, 0, {240, 232, 210}, {240, 232, 210}, {240, 232, 210}, 0);
      c.line(470, y + 8, 456, y + 62, 5, {150, 100, 50});
      c.line(456, y + 62, 454, y + 70, 6, {60, 40, 30});
      saveTrimmed(c, "case1", "signpaper");
    }
    {
      Canvas c(1024, 768);
      c.box(492, y + 26, 80, 48, 6, {120, 85, 55}, {90, 62, 40}, {60, 40, 25}, 2);
      const Rgba tokens[] = {{250, 200, 40}, {120, 130, 170}, {250, 200, 40}, {120, 130, 170}};
      for (int k = 0; k < 4; ++k) c.disc(507 + 17 * k, y + 50, 8, tokens[k]);
      saveTrimmed(c, "case1", "tokentray");
    }
  }

 private:
  fs::path m_stage;
  Fonts& m_fonts;
  int m_count = 0;
};

// ---------------------------------------------------------------------------
// Sounds: 16-bit mono WAV.

void writeWav(const fs::path& path, const std::vector<int16_t>& samples, int rate) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.put(v & 0xFF).put((v >> 8) & 0xFF).put((v >> 16) & 0xFF).put(v >> 24); };
  auto u16 = [&](uint16_t v) { out.put(v & 0xFF).put(v >> 8); };
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out << "RIFF";
  u32(36 + data);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(data);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  if (!out) throw std::runtime_error("can't write " + path.string());
}

constexpr int kRate = 22050;

// Notes (frequency, start, length in seconds) with a soft attack and decay.
std::vector<int16_t> tones(const std::vector<std::array<double, 3>>& notes, double total, double volume) {
  std::vector<double> mixed(static_cast<size_t>(total * kRate), 0.0);
  for (const auto& n : notes) {
    size_t start = static_cast<size_t>(n[1] * kRate), len = static_cast<size_t>(n[2] * kRate);
    for (size_t i = 0; i < len && start + i < mixed.size(); ++i) {
      double t = i / double(kRate), env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / n[2]);
      mixed[start + i] += env * (std::sin(2 * kPi * n[0] * t) + 0.3 * std::sin(4 * kPi * n[0] * t));
    }
  }
  std::vector<int16_t> out(mixed.size());
  for (size_t i = 0; i < mixed.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(mixed[i] * volume, -1.0, 1.0) * 32000);
  return out;
}

// A short tune over a scale, looped by the soundtrack.
std::vector<int16_t> tune(const std::vector<int>& steps, double base, double beat) {
  std::vector<std::array<double, 3>> notes;
  for (size_t i = 0; i < steps.size(); ++i) {
    double f = base * std::pow(2.0, steps[i] / 12.0);
    notes.push_back({f, i * beat, beat * 1.8});
    if (i % 4 == 0) notes.push_back({f / 2, i * beat, beat * 3.5});
  }
  return tones(notes, steps.size() * beat + 0.5, 0.3);
}

// A voice line: a gliding, buzzy tone shaped like syllables.
std::vector<int16_t> voice(double pitch, int syllables) {
  double total = syllables * 0.22 + 0.2;
  std::vector<int16_t> out(static_cast<size_t>(total * kRate));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i / double(kRate), syl = std::fmod(t, 0.22) / 0.22;
    double f = pitch * (1 + 0.15 * std::sin(t * 7) + 0.1 * std::sin(t * 23));
    phase += 2 * kPi * f / kRate;
    double env = t < syllables * 0.22 ? std::sin(kPi * syl) : 0;
    double s = 0;
    for (int h = 1; h <= 5; ++h) s += std::sin(phase * h) / h;
    out[i] = static_cast<int16_t>(std::clamp(s * env * 0.35, -1.0, 1.0) * 32000);
  }
  return out;
}

void writeSounds(const fs::path& stage) {
  writeWav(stage / "audio" / "button_click.wav", tones({{880, 0, 0.05}, {1320, 0.02, 0.05}}, 0.12, 0.5), kRate);
  writeWav(stage / "audio" / "pop_up_open.wav", tones({{523, 0, 0.1}, {659, 0.06, 0.1}, {784, 0.12, 0.15}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "pop_up_close.wav", tones({{784, 0, 0.1}, {659, 0.06, 0.1}, {523, 0.12, 0.15}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "item_found.wav", tones({{1046, 0, 0.1}, {1568, 0.08, 0.2}}, 0.35, 0.4), kRate);
  // Scene play: held item, task-list strike, the five find sounds and the ghost face.
  writeWav(stage / "audio" / "get_interactive_item.wav", tones({{660, 0, 0.08}}, 0.12, 0.4), kRate);
  writeWav(stage / "audio" / "get_object.wav", tones({{784, 0, 0.1}, {1175, 0.06, 0.12}}, 0.25, 0.4), kRate);
  for (int i = 1; i <= 5; ++i)
    writeWav(stage / "audio" / ("item_found" + std::to_string(i) + ".wav"),
             tones({{900.0 + 60.0 * i, 0, 0.1}, {1400.0 + 60.0 * i, 0.08, 0.2}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "face_found.wav", tones({{330, 0, 0.2}, {494, 0.1, 0.3}}, 0.45, 0.4), kRate);
  // Scene play's and puzzles' own sounds.
  writeWav(stage / "audio" / "bees.wav", tones({{220, 0, 0.6}, {233, 0.05, 0.6}, {247, 0.1, 0.6}}, 0.8, 0.25), kRate);
  writeWav(stage / "audio" / "chaos_loop.wav", tones({{110, 0, 1.0}, {165, 0.2, 0.8}, {98, 0.5, 0.5}}, 1.0, 0.3), kRate);
  writeWav(stage / "audio" / "click_penalty.wav", tones({{180, 0, 0.25}, {140, 0.15, 0.3}}, 0.5, 0.4), kRate);
  writeWav(stage / "audio" / "collect_object_inventory.wav", tones({{523, 0, 0.08}, {784, 0.07, 0.12}}, 0.25, 0.4), kRate);
  writeWav(stage / "audio" / "correct.wav", tones({{660, 0, 0.1}, {990, 0.08, 0.15}}, 0.3, 0.4), kRate);
  writeWav(stage / "audio" / "incorrect.wav", tones({{200, 0, 0.2}, {160, 0.1, 0.2}}, 0.35, 0.4), kRate);
  writeWav(stage / "audio" / "wrong_click.wav", tones({{150, 0, 0.12}}, 0.15, 0.35), kRate);
  writeWav(stage / "audio" / "evil_laugh.wav", tones({{300, 0, 0.15}, {260, 0.2, 0.15}, {220, 0.4, 0.2}}, 0.7, 0.35), kRate);
  writeWav(stage / "audio" / "hm_sting_ho_complete.wav", tones({{523, 0, 0.2}, {659, 0.15, 0.2}, {784, 0.3, 0.4}}, 0.8, 0.4), kRate);
  writeWav(stage / "audio" / "hm_sting_scene_complete.wav",
           tones({{392, 0, 0.25}, {523, 0.2, 0.25}, {659, 0.4, 0.25}, {784, 0.6, 0.5}}, 1.2, 0.4), kRate);
  writeWav(stage / "audio" / "st_reveal.wav", tones({{880, 0, 0.3}, {1320, 0.1, 0.3}}, 0.5, 0.3), kRate);
  writeWav(stage / "audio" / "hint_recharged.wav", tones({{659, 0, 0.1}, {880, 0.08, 0.1}, {1318, 0.16, 0.2}}, 0.4, 0.4), kRate);
  writeWav(stage / "audio" / "bell.wav", tones({{392, 0, 1.5}, {784, 0, 1.2}, {1176, 0, 0.8}}, 1.6, 0.35), kRate);
  writeWav(stage / "music" / "music_mainmenu.wav", tune({0, 3, 7, 10, 7, 3, 5, 8, 12, 8, 5, 2}, 220, 0.4), kRate);
  writeWav(stage / "music" / "music_map.wav", tune({0, 2, 4, 7, 9, 7, 4, 2, 0, 4, 7, 12}, 262, 0.35), kRate);
  writeWav(stage / "music" / "music_cinematic.wav", tune({0, 1, 5, 8, 7, 5, 1, 0}, 196, 0.5), kRate);
  writeWav(stage / "music" / "music_scene.wav", tune({0, 5, 7, 12, 7, 5, 3, 0, 3, 7}, 247, 0.3), kRate);
  writeWav(stage / "characters" / "vo_mara_01.wav", voice(240, 6), kRate);
  writeWav(stage / "characters" / "vo_elder_01.wav", voice(120, 5), kRate);
  writeWav(stage / "characters" / "vo_mara_02.wav", voice(260, 4), kRate);
  // The chimes of the Simon puzzle.
  for (int k = 0; k < 4; ++k) {
    const double f = 523.25 * std::pow(2.0, (k == 0 ? 0 : k == 1 ? 4 : k == 2 ? 7 : 12) / 12.0);
    writeWav(stage / "audio" / ("pz_sm_note" + std::to_string(k + 1) + ".wav"),
             tones({{f, 0, 0.6}, {2 * f, 0, 0.3}}, 0.7, 0.35), kRate);
  }
}

void copyTree(const fs::path& from, const fs::path& to) {
  if (!fs::exists(from)) return;
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    fs::path target = to / fs::relative(e.path(), from);
    fs::create_directories(target.parent_path());
    fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: makecontent <content sources> <output folder> <font file> <bold font file>\n";
    return 2;
  }
  fs::path sources(argv[1]), out(argv[2]);
  fs::path stage = out / "content-stage";
  try {
    if (SDL_Init(0) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    fs::remove_all(stage);
    {
      Fonts fonts(argv[3], argv[4]);
      Painter painter(stage, fonts);
      painter.logos();
      painter.interface();
      painter.mainMenu();
      painter.characters();
      painter.journal();
      painter.caseMap();
      painter.scenes();
      painter.puzzleRoom();
      painter.archives();
      painter.cutscene();
      painter.puzzle();
      painter.jigsaw();
      painter.hudArt();
      painter.sampleInventory();
      painter.outline();
      painter.placingPuzzles();
      painter.gamePuzzles();
      painter.frameworkPuzzles();
      painter.frameworkPuzzleItems();
      painter.orderAndTilePuzzles();
      painter.roomDoor();
      painter.clickPuzzles();
      painter.networkPuzzles();
      painter.controlPuzzles();
      painter.gamePuzzleTrees();
      std::cout << "makecontent: " << painter.count() << " pictures\n";
    }
    writeSounds(stage);
    fs::copy_file(argv[3], stage / "common" / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
    fs::copy_file(argv[4], stage / "common" / "DejaVuSans-Bold.ttf", fs::copy_options::overwrite_existing);
    for (const char* pack : {"common", "scripts", "music", "audio", "hud", "journal", "characters", "case1", "case2",
                             "puzzles", "cinematics", "cutscenes"}) {
      copyTree(sources / pack, stage / pack);
      fs::create_directories(stage / pack);
      QarPack::createPack((out / (std::string(pack) + ".dat")).string(), (stage / pack).string(),
                          QarPack::CreateOptions(), std::cerr);
    }
    fs::create_directories(out / "lang");
    copyTree(sources / "lang", out / "lang");
    makeLogoMovie((out / "brightwell.ogv").string());
    fs::remove_all(stage);
    TTF_Quit();
    SDL_Quit();
  } catch (const Qel::Exception& e) {
    std::cerr << "makecontent: " << e.getMessage() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "makecontent: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
