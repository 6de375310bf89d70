/*
 * Turns bytes into a glyph sheet and back through one layout: a seven-byte head, the text, then
 * pairs of run length and alpha. Decoding bends the values it finds into range and refuses only
 * input shorter than the head. Encoding a decoded sheet and decoding the result gives an equal
 * sheet.
 */
#include "glyphsheet.h"

namespace fuzz {

namespace {
constexpr size_t kHeader = 7;
}

bool decodeGlyphSheet(const uint8_t* data, size_t size, GlyphSheet& out) {
  if (size < kHeader) return false;
  out.flags = data[0];
  out.marginX = data[1] & 15;
  out.marginY = data[1] >> 4;
  // Low byte first; the remainder plus one keeps a side within 1 to kMaxSide, so two zero bytes
  // give 1.
  out.width = (data[2] | data[3] << 8) % GlyphSheet::kMaxSide + 1;
  out.height = (data[4] | data[5] << 8) % GlyphSheet::kMaxSide + 1;
  size_t pos = kHeader;
  size_t textLength = data[6];
  if (textLength > size - pos) textLength = size - pos;
  out.text.assign(reinterpret_cast<const char*>(data + pos), textLength);
  pos += textLength;
  const size_t pixels = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
  // Pixels that no run reaches stay clear, which lets the encoder drop the clear tail.
  out.alpha.assign(pixels, 0);
  size_t at = 0;
  for (; pos + 1 < size && at < pixels; pos += 2) {
    size_t count = static_cast<size_t>(data[pos]) + 1;
    for (size_t i = 0; i < count && at < pixels; ++i) out.alpha[at++] = data[pos + 1];
  }
  return true;
}

std::string encodeGlyphSheet(const GlyphSheet& sheet) {
  std::string out;
  out.push_back(static_cast<char>(sheet.flags));
  out.push_back(static_cast<char>(sheet.marginX | sheet.marginY << 4));
  out.push_back(static_cast<char>((sheet.width - 1) & 0xFF));
  out.push_back(static_cast<char>((sheet.width - 1) >> 8));
  out.push_back(static_cast<char>((sheet.height - 1) & 0xFF));
  out.push_back(static_cast<char>((sheet.height - 1) >> 8));
  const std::string text = sheet.text.substr(0, 255);
  out.push_back(static_cast<char>(text.size()));
  out += text;
  // Runs up to the last pixel that is not clear.
  size_t end = sheet.alpha.size();
  while (end > 0 && sheet.alpha[end - 1] == 0) --end;
  for (size_t i = 0; i < end;) {
    size_t run = 1;
    while (i + run < end && run < 256 && sheet.alpha[i + run] == sheet.alpha[i]) ++run;
    // Stored less one, so a byte covers runs of 1 to 256: five equal pixels give 4.
    out.push_back(static_cast<char>(run - 1));
    out.push_back(static_cast<char>(sheet.alpha[i]));
    i += run;
  }
  return out;
}

}  // namespace fuzz
