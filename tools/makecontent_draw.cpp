/*
 * Paints shapes and text pixel by pixel into a canvas with alpha and writes a box of it as a PNG.
 * Boxes, ellipses, crescents, rings and lines work alike: they measure a signed distance d from
 * each pixel's centre to the outline, negative inside, and hand blend a coverage of 0.5 - d, which
 * gives edges one pixel of softness. blend drops pixels outside the canvas, so shapes may overhang
 * it, and later calls lie over earlier ones. Fonts for the text come from a cache that owns them.
 * Failures in fonts, files or libpng are thrown as runtime_error.
 */
#include "makecontent_draw.h"

#include <png.h>

#include <cstdio>

namespace makecontent {

// The box starts inside out, so the first painted pixel sets all four sides; with none painted,
// right stays -1 and empty() holds.
Canvas::Box Canvas::paintedBox() {
  Box b{m_w, m_h, -1, -1};
  for (int y = 0; y < m_h; ++y)
    for (int x = 0; x < m_w; ++x)
      if (at(x, y) >> 24) b.left = std::min(b.left, x), b.right = std::max(b.right, x), b.top = std::min(b.top, y),
                          b.bottom = std::max(b.bottom, y);
  return b;
}

// A rounded box with a gradient face and an outline.
void Canvas::box(int x0, int y0, int w, int h, int radius, Rgba top, Rgba bottom, Rgba edge, int edgeWidth) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // dx and dy are how far the pixel's centre lies beyond the straight part of each side,
      // towards the edge; both are above 0 only in a corner square.
      double dx = std::max({radius - x - 0.5, x + 0.5 - (w - radius), 0.0});
      double dy = std::max({radius - y - 0.5, y + 0.5 - (h - radius), 0.0});
      // d: distance outside the rounded outline (negative inside).
      double inner = std::min({x + 0.5, w - x - 0.5, y + 0.5, h - y - 0.5});
      // With radius 8, corner pixel (0, 0) has dx = dy = 7.5, so d is about 2.6 and it is skipped;
      // pixel (2, 2) has 5.5 each, so d is about -0.22 and its coverage 0.72.
      double d = (dx > 0 && dy > 0) ? std::hypot(dx, dy) - radius
                 : (dx > 0 || dy > 0) ? std::max(dx, dy) - radius
                                      : -std::max(inner, static_cast<double>(radius));
      // In a corner the depth is measured from the arc, so the outline keeps its width round the
      // bend. It can fall slightly below 0 on the soft fringe, which therefore takes the edge
      // colour even when edgeWidth is 0.
      if (dx > 0 && dy > 0) inner = radius - std::hypot(dx, dy);
      double cover = std::clamp(0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      Rgba c = inner < edgeWidth ? edge : mix(top, bottom, y / double(std::max(1, h - 1)));
      blend(x0 + x, y0 + y, c, cover);
    }
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, Rgba c) {
  for (int y = static_cast<int>(cy - ry - 1); y <= cy + ry + 1; ++y)
    for (int x = static_cast<int>(cx - rx - 1); x <= cx + rx + 1; ++x) {
      double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      // Scaling by the smaller radius turns the normalised distance into pixels: exact for a
      // circle, an approximation otherwise. Both radii are divisors and must not be 0.
      double d = (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
      blend(x, y, c, 0.5 - d);
    }
}

void Canvas::crescent(double cx, double cy, double r, double bx, double by, double br, Rgba c) {
  for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
    for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
      const double in = std::clamp(0.5 - (std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r), 0.0, 1.0);
      // The opposite sign makes this the coverage outside the second disc; the product keeps both
      // rims soft and leaves the cut-out untouched instead of painting over it.
      const double out = std::clamp(0.5 + (std::hypot(x + 0.5 - bx, y + 0.5 - by) - br), 0.0, 1.0);
      blend(x, y, c, in * out);
    }
}

void Canvas::ring(double cx, double cy, double r, double width, Rgba c) {
  const double reach = r + width / 2 + 2;
  for (int y = static_cast<int>(cy - reach); y <= cy + reach; ++y)
    for (int x = static_cast<int>(cx - reach); x <= cx + reach; ++x) {
      double d = std::fabs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r) - width / 2;
      blend(x, y, c, 0.5 - d);
    }
}

// A soft blob that fades out towards its edge (fog, glow).
void Canvas::glow(double cx, double cy, double rx, double ry, Rgba c) {
  for (int y = static_cast<int>(cy - ry); y <= cy + ry; ++y)
    for (int x = static_cast<int>(cx - rx); x <= cx + rx; ++x) {
      double nx = (x - cx) / rx, ny = (y - cy) / ry;
      // d is the squared distance, 1 at the rim. Halfway out it is 0.25, giving a coverage of 0.75
      // * 0.75, about 0.56.
      double d = nx * nx + ny * ny;
      if (d < 1) blend(x, y, c, (1 - d) * (1 - d));
    }
}

void Canvas::line(double x1, double y1, double x2, double y2, double width, Rgba c) {
  int minx = static_cast<int>(std::min(x1, x2) - width), maxx = static_cast<int>(std::max(x1, x2) + width);
  int miny = static_cast<int>(std::min(y1, y2) - width), maxy = static_cast<int>(std::max(y1, y2) + width);
  // The floor on the squared length avoids dividing by zero: a line whose ends coincide becomes a
  // round dot.
  double lx = x2 - x1, ly = y2 - y1, len2 = std::max(lx * lx + ly * ly, 1e-9);
  for (int y = miny; y <= maxy; ++y)
    for (int x = minx; x <= maxx; ++x) {
      double px = x + 0.5 - x1, py = y + 0.5 - y1;
      // t is the nearest point along the segment; clamping it gives round ends. A level line at y
      // 10.5 of width 1 fills row 10 (d = -0.5) and leaves rows 9 and 11 clear (d = 0.5).
      double t = std::clamp((px * lx + py * ly) / len2, 0.0, 1.0);
      double d = std::hypot(px - t * lx, py - t * ly) - width / 2;
      blend(x, y, c, 0.5 - d);
    }
}

// Even-odd scanline fill with hard edges: each row collects its crossings with the sides, sorts
// them and fills between pairs. The last point joins the first, and an empty list paints nothing.
void Canvas::polygon(const std::vector<std::pair<double, double>>& pts, Rgba c) {
  double miny = 1e9, maxy = -1e9;
  for (auto& p : pts) miny = std::min(miny, p.second), maxy = std::max(maxy, p.second);
  for (int y = std::max(0, static_cast<int>(miny)); y <= std::min<double>(m_h - 1, maxy); ++y) {
    std::vector<double> xs;
    double sy = y + 0.5;
    for (size_t i = 0; i < pts.size(); ++i) {
      // The test below counts one end of a side but not the other, so a corner exactly on the
      // sample line isn't counted twice along a continuing outline, and level sides, which would
      // divide by zero, are skipped.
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
void Canvas::text(TTF_Font* font, const std::string& s, int cx, int cy, Rgba c, Rgba outline) {
  SDL_Color white = {255, 255, 255, 0};
  // Only the alpha of the rendered glyphs is read, so the colour given here doesn't show; c and
  // outline are applied when blending.
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, s.c_str(), white);
  if (!glyphs) throw std::runtime_error(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
  SDL_LockSurface(glyphs);
  int x0 = cx - glyphs->w / 2, y0 = cy - glyphs->h / 2;
  auto alphaAt = [&](int x, int y) -> double {
    if (x < 0 || y < 0 || x >= glyphs->w || y >= glyphs->h) return 0;
    uint32_t p = static_cast<uint32_t*>(glyphs->pixels)[y * (glyphs->pitch / 4) + x];
    return ((p & glyphs->format->Amask) >> glyphs->format->Ashift) / 255.0;
  };
  // The outline takes the strongest alpha within two pixels each way, thickening the letters by 2.
  // It goes first so the letters lie on top, and alphaAt returns 0 beyond the glyphs, which lets
  // the loops run past their edges.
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

void Canvas::savePng(const fs::path& path, const Box& box) {
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  // The box is inclusive and must lie within the canvas. An empty paintedBox has a negative width
  // and throws here, before any file is created.
  if (w < 1 || h < 1 || box.left < 0 || box.top < 0 || box.right >= m_w || box.bottom >= m_h)
    throw std::runtime_error("no pixels to write to " + path.string());
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) throw std::runtime_error("can't write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so later write failures end in the same
  // cleanup as a failed allocation.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("libpng failed on " + path.string());
  }
  // A picture opaque all over has no alpha channel: the game draws it
  // without blending.
  bool opaque = true;
  // Only the box being written counts: one pixel below full alpha keeps the alpha channel for the
  // whole picture.
  for (int y = box.top; y <= box.bottom && opaque; ++y)
    for (int x = box.left; x <= box.right && opaque; ++x) opaque = (at(x, y) >> 24) == 255;
  const int channels = opaque ? 3 : 4;
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(w) * channels);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgba c = get(box.left + x, box.top + y);
      png_byte* p = &row[static_cast<size_t>(x) * channels];
      p[0] = static_cast<png_byte>(c.r);
      p[1] = static_cast<png_byte>(c.g);
      p[2] = static_cast<png_byte>(c.b);
      if (!opaque) p[3] = static_cast<png_byte>(c.a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only on closing, so a failure here also means an incomplete
  // file.
  if (std::fclose(f) != 0) throw std::runtime_error("can't write " + path.string());
}

// Pointers handed out by get end here; SDL_ttf must still be running at this point.
Fonts::~Fonts() {
  for (auto& f : m_open) TTF_CloseFont(f.font);
}

// The caller borrows the font and must not close it. A failed open throws before anything is
// stored, so the cache holds no null fonts.
TTF_Font* Fonts::get(int size, bool bold) {
  for (auto& f : m_open)
    if (f.size == size && f.bold == bold) return f.font;
  TTF_Font* font = TTF_OpenFont((bold ? m_bold : m_regular).c_str(), size);
  if (!font) throw std::runtime_error(std::string("TTF_OpenFont: ") + TTF_GetError());
  m_open.push_back({size, bold, font});
  return font;
}

}  // namespace makecontent
