// The glyph-sheet font target's input (fuzz_glyphfont.cpp): a sheet picture
// as runs of alpha values, a text and a few flags. Shared with the seed
// writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct GlyphSheet {
  static constexpr int kMaxSide = 512;

  int flags = 0;
  int marginX = 0;
  int marginY = 0;
  int width = 1;
  int height = 1;
  std::string text;
  std::vector<uint8_t> alpha;  // width * height, row by row
};

// False when the input is too short for the header.
bool decodeGlyphSheet(const uint8_t* data, size_t size, GlyphSheet& out);
std::string encodeGlyphSheet(const GlyphSheet& sheet);

}  // namespace fuzz
