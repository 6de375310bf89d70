#include "platform/soundfile.h"

#include <algorithm>
#include <cstring>

#include "qel2/trace.h"

namespace SoundFile {

namespace {

struct Chunk {
  char id[4];
  size_t body;      // offset of the chunk's bytes
  size_t declared;  // length its header gives
  size_t length;    // bytes present, the declared length at most
};

uint32_t read32(const uint8_t* p, bool bigEndian) {
  if (bigEndian)
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
  return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

void put32(std::vector<uint8_t>& out, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

void putId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// A chunk whose pad byte, when it has one, is counted in its length, so that
// a reader that ignores padding still finds the next chunk.
void putEvenChunk(std::vector<uint8_t>& out, const char* id, const uint8_t* body, size_t length, bool bigEndian) {
  putId(out, id);
  put32(out, static_cast<uint32_t>(length + (length & 1)), bigEndian);
  out.insert(out.end(), body, body + length);
  if (length & 1) out.push_back(0);
}

// The chunks after the 12-byte form header, up to the first one that does
// not fit (kept, cut to the bytes present, as the last).
std::vector<Chunk> walk(const uint8_t* data, size_t size, bool bigEndian) {
  std::vector<Chunk> chunks;
  for (size_t pos = 12; pos + 8 <= size;) {
    Chunk c;
    std::memcpy(c.id, data + pos, 4);
    c.declared = read32(data + pos + 4, bigEndian);
    c.body = pos + 8;
    c.length = std::min(c.declared, size - c.body);
    chunks.push_back(c);
    if (c.length < c.declared) break;
    pos = c.body + c.declared + (c.declared & 1);
  }
  return chunks;
}

bool is(const Chunk& c, const char* id) { return std::memcmp(c.id, id, 4) == 0; }

int find(const std::vector<Chunk>& chunks, const char* id) {
  for (size_t i = 0; i < chunks.size(); ++i)
    if (is(chunks[i], id)) return static_cast<int>(i);
  return -1;
}

void setFormLength(std::vector<uint8_t>& out, bool bigEndian) {
  std::vector<uint8_t> length;
  put32(length, static_cast<uint32_t>(out.size() - 8), bigEndian);
  std::copy(length.begin(), length.end(), out.begin() + 4);
}

// SDL's WAVE readers take "LIST" and "fact" chunks before the format, then
// look for the sound data after it, stepping over declared lengths.
Check prepareWave(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& reason) {
  const std::vector<Chunk> chunks = walk(data, size, false);
  const int format = find(chunks, "fmt ");
  const int sound = find(chunks, "data");
  if (format < 0) {
    reason = "WAVE file without a format chunk";
    return Check::Broken;
  }
  if (sound < 0) {
    reason = "WAVE file without a data chunk";
    return Check::Broken;
  }
  bool readable = sound > format;
  for (int i = 0; i < format; ++i)
    if (!is(chunks[i], "LIST") && !is(chunks[i], "fact")) readable = false;
  for (int i = 0; i < sound; ++i)
    if (chunks[i].declared & 1) readable = false;
  if (readable) return Check::Unchanged;
  out.clear();
  out.reserve(chunks[format].length + chunks[sound].length + 30);
  putId(out, "RIFF");
  put32(out, 0, false);
  putId(out, "WAVE");
  const Chunk& f = chunks[format];
  putEvenChunk(out, "fmt ", data + f.body, f.length, false);
  const Chunk& d = chunks[sound];
  putId(out, "data");
  put32(out, static_cast<uint32_t>(d.length), false);
  out.insert(out.end(), data + d.body, data + d.body + d.length);
  if (d.length & 1) out.push_back(0);
  setFormLength(out, false);
  return Check::Rewritten;
}

// SDL's AIFF readers walk every chunk, stepping over declared lengths, until
// they have "COMM" and "SSND"; a chunk of length 0 ends their walk.
Check prepareAiff(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& reason) {
  const std::vector<Chunk> chunks = walk(data, size, true);
  const int common = find(chunks, "COMM");
  const int sound = find(chunks, "SSND");
  if (common < 0) {
    reason = "AIFF file without a COMM chunk";
    return Check::Broken;
  }
  if (sound < 0) {
    reason = "AIFF file without an SSND chunk";
    return Check::Broken;
  }
  bool readable = true;
  for (int i = 0; i < std::max(common, sound); ++i)
    if ((chunks[i].declared & 1) || chunks[i].declared == 0) readable = false;
  if (readable) return Check::Unchanged;
  // The sound chunk: offset and block size, then the samples from the offset.
  const Chunk& s = chunks[sound];
  const size_t offset = s.length >= 8 ? read32(data + s.body, true) : 0;
  if (s.length < 8 || offset > s.length - 8) {
    reason = "AIFF file with a cut SSND chunk";
    return Check::Broken;
  }
  out.clear();
  out.reserve(chunks[common].length + s.length + 30);
  putId(out, "FORM");
  put32(out, 0, true);
  putId(out, "AIFF");
  const Chunk& c = chunks[common];
  putEvenChunk(out, "COMM", data + c.body, c.length, true);
  const size_t samples = s.length - 8 - offset;
  putId(out, "SSND");
  put32(out, static_cast<uint32_t>(samples + 8), true);
  put32(out, 0, true);
  put32(out, 0, true);
  const uint8_t* from = data + s.body + 8 + offset;
  out.insert(out.end(), from, from + samples);
  if (samples & 1) out.push_back(0);
  setFormLength(out, true);
  return Check::Rewritten;
}

}  // namespace

Check prepare(const uint8_t* data, size_t size, std::vector<uint8_t>& rewritten, std::string& reason) {
  QTRACE();
  if (!data || size < 12) return Check::Unchanged;
  if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
    return prepareWave(data, size, rewritten, reason);
  if (std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "AIFF", 4) == 0)
    return prepareAiff(data, size, rewritten, reason);
  return Check::Unchanged;
}

}  // namespace SoundFile
