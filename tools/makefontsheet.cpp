// makefontsheet: renders the engine's built-in glyph sheet from a TrueType
// font through SDL_ttf and writes it as a PNG file (8-bit grey with alpha)
// and/or as a C++ source holding the PNG bytes.
//
//   makefontsheet --font DejaVuSans.ttf [--size 12] [--png out.png] [--cpp out.cpp] [--verbose]
//
// The sheet is 377 x 108 pixels. Column 0 holds one pair of opaque marker
// pixels per glyph row; the glyphs of a row sit side by side between its
// markers, black with anti-aliased alpha, separated by fully transparent
// columns. The strip heights, the marker rows and the sum of the gaps are
// fixed so that the loaded font has a space width of 4 and a line height of
// 16; the third row shows only "A" and the digits.
#include <SDL.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/glyphsheetrows.h"

namespace {

constexpr int kSheetWidth = 377;
constexpr int kSheetHeight = 108;
// Upper and lower marker rows of the seven glyph rows.
constexpr int kMarkers[kGlyphSheetRowCount][2] = {{1, 17}, {18, 32}, {34, 44}, {49, 62}, {63, 76}, {78, 92}, {94, 106}};
// Characters shown per row; -1 means the whole row.
constexpr int kShown[kGlyphSheetRowCount] = {-1, -1, 11, -1, -1, -1, -1};
constexpr int kGapSum = 499;
constexpr int kMinGap = 3;
constexpr int kMaxGap = 7;
constexpr int kFirstGlyphX = 2;

bool g_verbose = false;

struct Glyph {
  int width = 0;
  int height = 0;
  int top = 0;  // first row relative to the baseline
  std::vector<uint8_t> alpha;

  uint8_t at(int x, int y) const { return alpha[static_cast<size_t>(y * width + x)]; }
  uint8_t& at(int x, int y) { return alpha[static_cast<size_t>(y * width + x)]; }
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "makefontsheet: %s\n", message.c_str());
  std::exit(1);
}

std::string latin1ToUtf8(unsigned char c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Renders one character and crops it to its inked pixels.
Glyph renderGlyph(TTF_Font* font, unsigned char c) {
  SDL_Color black = {0, 0, 0, 0};
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, latin1ToUtf8(c).c_str(), black);
  if (!s) fail(std::string("cannot render a glyph: ") + TTF_GetError());
  SDL_LockSurface(s);
  std::vector<uint8_t> a(static_cast<size_t>(s->w * s->h));
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, alpha;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &alpha);
      a[static_cast<size_t>(y * s->w + x)] = alpha;
    }
  }
  SDL_UnlockSurface(s);
  int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (a[static_cast<size_t>(y * s->w + x)]) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) fail("a glyph renders without ink: " + latin1ToUtf8(c));
  Glyph g;
  g.width = x1 - x0 + 1;
  g.height = y1 - y0 + 1;
  g.top = y0 - TTF_FontAscent(font);
  g.alpha.resize(static_cast<size_t>(g.width * g.height));
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) g.at(x, y) = a[static_cast<size_t>((y + y0) * s->w + x + x0)];
  SDL_FreeSurface(s);
  return g;
}

// Cuts the glyph to the baseline-relative rows [top, top + height), then
// trims empty edge columns.
Glyph cropRows(const Glyph& g, int top, int height) {
  int from = std::max(g.top, top);
  int to = std::min(g.top + g.height, top + height);
  Glyph out;
  out.top = from;
  out.height = std::max(0, to - from);
  int x0 = g.width, x1 = -1;
  for (int y = from; y < to; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.at(x, y - g.top)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
      }
  if (x1 < 0) fail("a glyph lost all its ink to the strip height");
  out.width = x1 - x0 + 1;
  out.alpha.resize(static_cast<size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y) = g.at(x + x0, y + from - g.top);
  return out;
}

int alphaLostByCrop(const Glyph& g, int top, int height) {
  int lost = 0;
  for (int y = 0; y < g.height; ++y) {
    int row = g.top + y;
    if (row >= top && row < top + height) continue;
    for (int x = 0; x < g.width; ++x) lost += g.at(x, y);
  }
  return lost;
}

// The loader splits glyphs at fully transparent columns: join the parts of
// a glyph with a barely visible pixel in each empty column between them.
void bridgeColumns(Glyph& g) {
  int row = g.height / 2;
  for (int x = 0; x < g.width; ++x) {
    bool empty = true;
    for (int y = 0; y < g.height && empty; ++y) empty = g.at(x, y) == 0;
    if (empty) g.at(x, row) = 1;
  }
}

// Gaps between neighbouring glyphs: each within [kMinGap, kMaxGap], kGapSum
// in all, rows that have the most room per gap widened first.
std::vector<std::vector<int>> assignGaps(const std::vector<std::vector<Glyph>>& rows) {
  std::vector<std::vector<int>> gaps(rows.size());
  std::vector<int> room(rows.size());
  int sum = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    int ink = 0;
    for (const Glyph& g : rows[r]) ink += g.width;
    int count = static_cast<int>(rows[r].size()) - 1;
    gaps[r].assign(static_cast<size_t>(std::max(count, 0)), kMinGap);
    room[r] = kSheetWidth - kFirstGlyphX - ink - count * kMinGap;
    if (room[r] < 0) fail("glyph row " + std::to_string(r + 1) + " does not fit the sheet width");
    sum += count * kMinGap;
  }
  while (sum < kGapSum) {
    int best = -1;
    double bestRoom = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (gaps[r].empty() || room[r] == 0) continue;
      if (*std::min_element(gaps[r].begin(), gaps[r].end()) >= kMaxGap) continue;
      double perGap = static_cast<double>(room[r]) / static_cast<double>(gaps[r].size());
      if (best < 0 || perGap > bestRoom) {
        best = static_cast<int>(r);
        bestRoom = perGap;
      }
    }
    if (best < 0) fail("the gaps cannot reach their sum within the sheet width");
    auto smallest = std::min_element(gaps[best].begin(), gaps[best].end());
    ++*smallest;
    --room[best];
    ++sum;
  }
  return gaps;
}

struct Sheet {
  std::vector<uint8_t> alpha = std::vector<uint8_t>(static_cast<size_t>(kSheetWidth * kSheetHeight), 0);
  uint8_t& at(int x, int y) { return alpha[static_cast<size_t>(y * kSheetWidth + x)]; }
  uint8_t get(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSheetWidth || y >= kSheetHeight) return 0;
    return alpha[static_cast<size_t>(y * kSheetWidth + x)];
  }
};

Sheet buildSheet(TTF_Font* font) {
  std::vector<std::vector<Glyph>> rows(kGlyphSheetRowCount);
  std::vector<int> windowTop(kGlyphSheetRowCount);
  for (int r = 0; r < kGlyphSheetRowCount; ++r) {
    const unsigned char* chars = reinterpret_cast<const unsigned char*>(kGlyphSheetRows[r]);
    int count = kShown[r] < 0 ? static_cast<int>(std::strlen(kGlyphSheetRows[r])) : kShown[r];
    std::vector<Glyph> glyphs;
    for (int i = 0; i < count; ++i) glyphs.push_back(renderGlyph(font, chars[i]));
    int stripHeight = kMarkers[r][1] - kMarkers[r][0] - 1;
    int top = glyphs[0].top, bottom = glyphs[0].top + glyphs[0].height;
    for (const Glyph& g : glyphs) {
      top = std::min(top, g.top);
      bottom = std::max(bottom, g.top + g.height);
    }
    int window;
    if (bottom - top <= stripHeight) {
      window = top - (stripHeight - (bottom - top)) / 2;
    } else {
      // Too tall for the strip: keep the rows that lose the least ink.
      window = top;
      int bestLoss = -1;
      for (int w = top; w + stripHeight <= bottom; ++w) {
        int loss = 0;
        for (const Glyph& g : glyphs) loss += alphaLostByCrop(g, w, stripHeight);
        if (bestLoss < 0 || loss < bestLoss) {
          bestLoss = loss;
          window = w;
        }
      }
      if (g_verbose)
        std::fprintf(stderr, "makefontsheet: row %d is %d pixels high, cut to %d\n", r + 1, bottom - top, stripHeight);
    }
    for (Glyph& g : glyphs) {
      g = cropRows(g, window, stripHeight);
      bridgeColumns(g);
    }
    rows[static_cast<size_t>(r)] = std::move(glyphs);
    windowTop[static_cast<size_t>(r)] = window;
  }

  std::vector<std::vector<int>> gaps = assignGaps(rows);
  Sheet sheet;
  for (int r = 0; r < kGlyphSheetRowCount; ++r) {
    sheet.at(0, kMarkers[r][0]) = 255;
    sheet.at(0, kMarkers[r][1]) = 255;
    int stripTop = kMarkers[r][0] + 1;
    int x = kFirstGlyphX;
    const std::vector<Glyph>& glyphs = rows[static_cast<size_t>(r)];
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      int y0 = stripTop + g.top - windowTop[static_cast<size_t>(r)];
      for (int y = 0; y < g.height; ++y)
        for (int gx = 0; gx < g.width; ++gx) sheet.at(x + gx, y0 + y) = g.at(gx, y);
      x += g.width;
      if (i + 1 < glyphs.size()) x += gaps[static_cast<size_t>(r)][i];
    }
  }
  return sheet;
}

// Reads the sheet back the way the engine's loader does and checks the
// metrics: glyph counts per row, the gaps and the line height.
void checkSheet(const Sheet& sheet) {
  int y = 0, gapSum = 0, gapCount = 0, lastStrip = 0;
  for (int r = 0; r < kGlyphSheetRowCount; ++r) {
    int upper = -1, lower = -1;
    for (; y < kSheetHeight && lower < 0; ++y)
      if (sheet.get(0, y)) (upper < 0 ? upper : lower) = y;
    if (lower < 0) fail("marker pair missing");
    int top = upper + 1, height = lower - upper - 1;
    auto columnEmpty = [&](int x) {
      for (int yy = top; yy < top + height; ++yy)
        if (sheet.get(x, yy)) return false;
      return true;
    };
    int x = 0, end = 0, loaded = 0;
    int expected = kShown[r] < 0 ? static_cast<int>(std::strlen(kGlyphSheetRows[r])) : kShown[r];
    for (;;) {
      while (x < kSheetWidth && columnEmpty(x)) ++x;
      if (x >= kSheetWidth) break;
      int start = x;
      if (loaded > 0) {
        int gap = start - end;
        if (gap < kMinGap || gap > kMaxGap) fail("gap out of range");
        gapSum += gap;
        ++gapCount;
      }
      while (x < kSheetWidth && !columnEmpty(x)) ++x;
      if (x >= kSheetWidth) fail("glyph touches the right edge");
      end = x;
      ++loaded;
    }
    if (loaded != expected) fail("row " + std::to_string(r + 1) + " shows " + std::to_string(loaded) + " glyphs");
    lastStrip = height;
  }
  int spaceWidth = gapCount ? gapSum / gapCount : 6;
  if (g_verbose)
    std::fprintf(stderr, "makefontsheet: %d gaps, %d pixels; space width %d, line height %d\n", gapCount, gapSum,
                 spaceWidth, lastStrip + 5);
  if (spaceWidth != 4 || lastStrip + 5 != 16 || gapSum != kGapSum) fail("sheet metrics are off");
}

void putBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  putBE32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// PNG, colour type 4: grey 0 with the sheet's alpha.
std::string encodePng(const Sheet& sheet) {
  std::string raw;
  for (int y = 0; y < kSheetHeight; ++y) {
    raw.push_back(0);
    for (int x = 0; x < kSheetWidth; ++x) {
      raw.push_back(0);
      raw.push_back(static_cast<char>(sheet.get(x, y)));
    }
  }
  uLongf size = compressBound(raw.size());
  std::string z(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&z[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) !=
      Z_OK)
    fail("compression failed");
  z.resize(size);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  putBE32(header, kSheetWidth);
  putBE32(header, kSheetHeight);
  header += std::string("\x08\x04\x00\x00\x00", 5);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", "");
  return png;
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("cannot write " + path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) fail("cannot write " + path);
}

std::string cppSource(const std::string& png) {
  std::string s =
      "// Generated by makefontsheet: the built-in font's glyph sheet as PNG bytes.\n"
      "#include \"graphics/systemfontsheet.h\"\n\n"
      "namespace {\nconst unsigned char kSheet[] = {";
  char buf[8];
  for (size_t i = 0; i < png.size(); ++i) {
    if (i % 16 == 0) s += "\n   ";
    std::snprintf(buf, sizeof buf, " %u,", static_cast<unsigned>(static_cast<unsigned char>(png[i])));
    s += buf;
  }
  s += "\n};\n}  // namespace\n\n"
       "const unsigned char* getSystemFontSheetData() { return kSheet; }\n\n"
       "int getSystemFontSheetSize() { return static_cast<int>(sizeof kSheet); }\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath, pngPath, cppPath;
  int size = 12;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--verbose") {
      g_verbose = true;
      continue;
    }
    if (i + 1 >= argc) fail("missing value after " + arg);
    if (arg == "--font")
      fontPath = argv[++i];
    else if (arg == "--size")
      size = std::atoi(argv[++i]);
    else if (arg == "--png")
      pngPath = argv[++i];
    else if (arg == "--cpp")
      cppPath = argv[++i];
    else
      fail("unknown option " + arg);
  }
  if (fontPath.empty() || (pngPath.empty() && cppPath.empty()))
    fail("usage: makefontsheet --font file.ttf [--size n] [--png out.png] [--cpp out.cpp] [--verbose]");

  if (TTF_Init() < 0) fail(std::string("TTF_Init failed: ") + TTF_GetError());
  TTF_Font* font = TTF_OpenFont(fontPath.c_str(), size);
  if (!font) fail("cannot open " + fontPath + ": " + TTF_GetError());
  Sheet sheet = buildSheet(font);
  TTF_CloseFont(font);
  TTF_Quit();

  checkSheet(sheet);
  std::string png = encodePng(sheet);
  if (!pngPath.empty()) writeFile(pngPath, png);
  if (!cppPath.empty()) writeFile(cppPath, cppSource(png));
  return 0;
}
