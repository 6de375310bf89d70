// The smoke kit's contact sheet: a run's screens in order, each scaled into
// a tile with its name under it, six to a row under the run's title.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "smokekit.h"

namespace smoke {

namespace {

// Builds one RGB buffer for the whole sheet, draws into it in place and hands it to writePng.
// writeSheet works out the grid from the number of pictures and fills the buffer with the backdrop
// before the two helpers write to it. label clips to the sheet, while tile checks no bounds and
// relies on writeSheet's cell positions.
constexpr int kTileWidth = 320, kTileHeight = 240, kMargin = 4, kLabel = 20, kTitle = 30, kColumns = 6;
constexpr uint8_t kBackdrop = 0x20;

// Lays text in white over the sheet, its top left corner at x, y, cut at
// the width.
void label(TTF_Font* font, const std::string& text, int x, int y, int width, Picture& sheet) {
  if (!font || text.empty()) return;
  SDL_Color white = {255, 255, 255, 0};
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  if (!glyphs) return;
  SDL_LockSurface(glyphs);
  const SDL_PixelFormat* format = glyphs->format;
  for (int gy = 0; gy < glyphs->h; ++gy)
    for (int gx = 0; gx < std::min(glyphs->w, width); ++gx) {
      const int sx = x + gx, sy = y + gy;
      if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
      // The pitch counts bytes, so the row is found before the cast to 32-bit pixels.
      const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) +
                                                                gy * glyphs->pitch)[gx];
      const uint8_t alpha = static_cast<uint8_t>((pixel & format->Amask) >> format->Ashift);
      uint8_t* out = &sheet.rgb[(static_cast<size_t>(sy) * sheet.width + sx) * 3];
      // The text is white, so its alpha alone sets the blend: alpha 128 over the backdrop's 32
      // gives 32 + 223 * 128 / 255 = 143.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(out[c] + (255 - out[c]) * alpha / 255);
    }
  SDL_UnlockSurface(glyphs);
  SDL_FreeSurface(glyphs);
}

// The picture scaled to fit the tile (each tile pixel the mean of the
// pixels it covers), centred in it.
void tile(const Picture& picture, int left, int top, Picture& sheet) {
  if (picture.width <= 0 || picture.height <= 0) return;
  const double scale = std::min(double(kTileWidth) / picture.width, double(kTileHeight) / picture.height);
  // At least one pixel, or a very flat or narrow picture would vanish: 3000 x 5 scales to a height
  // of 0.53, cut to 0.
  const int w = std::max(1, static_cast<int>(picture.width * scale));
  const int h = std::max(1, static_cast<int>(picture.height * scale));
  left += (kTileWidth - w) / 2;
  top += (kTileHeight - h) / 2;
  for (int ty = 0; ty < h; ++ty) {
    // The spans meet without gaps: 768 rows on 240 give 0-3, 3-6, 6-9, 9-12, 12-16. When
    // enlarging, a span can come out empty; the + 1 keeps one source pixel in it, so n is never
    // zero.
    const int y0 = ty * picture.height / h, y1 = std::max(y0 + 1, (ty + 1) * picture.height / h);
    for (int tx = 0; tx < w; ++tx) {
      const int x0 = tx * picture.width / w, x1 = std::max(x0 + 1, (tx + 1) * picture.width / w);
      unsigned sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += picture.at(x, y)[c];
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      uint8_t* out = &sheet.rgb[(static_cast<size_t>(top + ty) * sheet.width + left + tx) * 3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
}

}  // namespace

bool writeSheet(const std::string& file, const std::string& title,
                const std::vector<std::pair<std::string, const Picture*>>& pictures) {
  if (pictures.empty()) return false;
  // Tried once per process and kept open; if it fails, later sheets are drawn without text too.
  static TTF_Font* const font = [] {
    if (!TTF_WasInit() && TTF_Init() != 0) return static_cast<TTF_Font*>(nullptr);
    return TTF_OpenFont(HM_SHEET_FONT, 14);
  }();
  const int cellWidth = kTileWidth + 2 * kMargin, cellHeight = kTileHeight + kLabel + 2 * kMargin;
  // Rounded up: 7 pictures give 12 / 6 = 2 rows.
  const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
  Picture sheet;
  sheet.width = kColumns * cellWidth;
  sheet.height = kTitle + rows * cellHeight;
  sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, kBackdrop);
  label(font, title, kMargin, kMargin, sheet.width, sheet);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int left = static_cast<int>(i % kColumns) * cellWidth + kMargin;
    const int top = kTitle + static_cast<int>(i / kColumns) * cellHeight + kMargin;
    tile(*pictures[i].second, left, top, sheet);
    // Cut at the tile's width so a long name stays out of the next column.
    label(font, pictures[i].first, left, top + kTileHeight + 2, kTileWidth, sheet);
  }
  return writePng(file, sheet.width, sheet.height, sheet.rgb);
}

}  // namespace smoke
