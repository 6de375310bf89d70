/*
 * Turns numbers and strings into bytes and back on top of the read, write, size and tell
 * operations of a stream. Shorts and fixed-size ints pass through readOrdered and writeOrdered,
 * which obey the byte order flag; floats and doubles keep the host's order whatever the flag says.
 * Variable-length ints go byte by byte. The flag must be the same for writing and reading. Numeric
 * reads do not report a short stream, but readString throws on a bad header.
 */
#include "qel2/stream.h"

#include <cstring>
#include <vector>

#include "qel2/error.h"
#include "qel2/trace.h"

namespace Qel {

namespace {

// Longest piece of a string read in one go: a damaged length costs at most
// this much memory beyond the bytes that are really there.
constexpr int kStringChunk = 65536;

void reverseBytes(int n, unsigned char* bytes) {
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    unsigned char t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
}

}  // namespace

Stream::Stream() {
  QTRACE();
}

Stream::~Stream() {
  QTRACE();
}

// True leaves the bytes in host order, false reverses them. On a little-endian host with false,
// the stored bytes 01 02 read as the short 258.
void Stream::setByteOrder(bool flag) {
  QTRACE();
  m_byteOrder = flag;
}

void Stream::readOrdered(int n, unsigned char* bytes) {
  QTRACE();
  // Bytes that read does not deliver stay zero, so a number read at the end of the stream is 0 and
  // not leftover memory.
  std::memset(bytes, 0, n);
  read(n, bytes);
  if (!m_byteOrder) reverseBytes(n, bytes);
}

bool Stream::writeOrdered(int n, const unsigned char* bytes) {
  QTRACE();
  // The reversal works on a copy because the caller's bytes are const. The copy has eight bytes,
  // so n must not exceed 8.
  unsigned char out[8];
  std::memcpy(out, bytes, n);
  if (!m_byteOrder) reverseBytes(n, out);
  return write(n, out) == n;
}

unsigned char Stream::readByte() {
  QTRACE();
  // At the end of the stream the result is 0, which the caller cannot tell from a stored zero.
  unsigned char b = 0;
  read(1, &b);
  return b;
}

bool Stream::writeByte(unsigned char value) {
  QTRACE();
  return write(1, &value) == 1;
}

short Stream::readShort() {
  QTRACE();
  unsigned char b[2];
  readOrdered(2, b);
  int16_t v;
  std::memcpy(&v, b, 2);
  return v;
}

bool Stream::writeShort(short value) {
  QTRACE();
  unsigned char b[2];
  std::memcpy(b, &value, 2);
  return writeOrdered(2, b);
}

int Stream::readInt() {
  QTRACE();
  unsigned char b[4];
  readOrdered(4, b);
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

bool Stream::writeInt(int value) {
  QTRACE();
  unsigned char b[4];
  std::memcpy(b, &value, 4);
  return writeOrdered(4, b);
}

float Stream::readFloat() {
  QTRACE();
  unsigned char b[4] = {0, 0, 0, 0};
  read(4, b);
  float v;
  std::memcpy(&v, b, 4);
  return v;
}

bool Stream::writeFloat(float value) {
  QTRACE();
  return write(4, &value) == 4;
}

double Stream::readDouble() {
  QTRACE();
  unsigned char b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  read(8, b);
  double v;
  std::memcpy(&v, b, 8);
  return v;
}

bool Stream::writeDouble(double value) {
  QTRACE();
  return write(8, &value) == 8;
}

// Writes neither length nor terminator, so a reader must know the size by other means; writeString
// stores it.
bool Stream::writeText(const char* text) {
  QTRACE();
  int n = text ? static_cast<int>(std::strlen(text)) : 0;
  if (n == 0) return true;
  return write(n, text) == n;
}

unsigned int Stream::readVarUInt() {
  QTRACE();
  uint32_t result = 0;
  // At most five bytes carry the 32 bits; the end of the stream also ends it.
  for (int shift = 0; shift <= 28; shift += 7) {
    unsigned char b;
    if (read(1, &b) != 1) break;
    // Each byte carries seven bits, lowest group first, and its high bit announces another byte.
    // The bytes AC 02 give 44 + (2 << 7) = 300.
    result |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return result;
}

int Stream::readVarInt() {
  QTRACE();
  return static_cast<int>(readVarUInt());
}

bool Stream::writeVarUInt(unsigned int value) {
  QTRACE();
  uint32_t v = value;
  // The test comes last so that zero still writes one byte.
  do {
    unsigned char b = v & 0x7F;
    v >>= 7;
    if (v != 0) b |= 0x80;
    if (write(1, &b) != 1) return false;
  } while (v != 0);
  return true;
}

bool Stream::writeVarInt(int value) {
  QTRACE();
  // A negative value becomes a large unsigned one and takes five bytes; readVarInt casts it back.
  return writeVarUInt(static_cast<unsigned int>(value));
}

String Stream::readString() {
  QTRACE();
  unsigned char tag = readByte();
  int length;
  // Two layouts are accepted: 0x01 with three fixed bytes and a four-byte length, or a single tag
  // with 2 in its low half and version 1 in its high half, followed by a variable-length size. At
  // the end of the stream the tag reads as 0 and is rejected.
  if (tag == 0x01) {
    unsigned char word[3] = {0, 0, 0};
    read(3, word);
    if (word[0] != 0x72 || word[1] != 0x74 || word[2] != 0x53) {
      uint32_t found = (uint32_t(word[0]) << 16) | (uint32_t(word[1]) << 8) | word[2];
      uint32_t shown = (found >> 24) | ((found >> 8) & 0xFF00) | ((found << 8) & 0xFF0000) | (found << 24);
      QTHROWF(BadStreamFormatException, "Stream::readString : bad stream format : %08X, got %08X", 0x727453u,
              shown);
    }
    length = readInt();
  } else {
    if ((tag & 0x0F) != 0x02) QTHROW(BadStreamFormatException, "Stream::readString : bad stream format\n");
    if ((tag >> 4) != 0x01) QTHROW(BadStreamFormatException, "Stream::readString : unknown format version\n");
    length = readVarInt();
  }
  // Either layout can yield a negative length, because stored values from 2^31 upwards turn
  // negative as int.
  if (length < 0) QTHROW(BadStreamFormatException, "Stream::readString : bad stream format\n");

  // Read in pieces so that a length beyond the data allocates no more than
  // the data itself; bytes that come short give the empty text.
  std::vector<char> buffer;
  int have = 0;
  while (have < length) {
    int piece = length - have < kStringChunk ? length - have : kStringChunk;
    buffer.resize(static_cast<size_t>(have) + piece);
    int got = read(piece, buffer.data() + have);
    if (got != piece) return String();
    have += piece;
  }
  // The String constructor stops at the first zero, so this terminator is required, and a zero
  // byte inside the data ends the text early.
  buffer.push_back(0);
  return String(buffer.data());
}

bool Stream::writeString(const char* text) {
  QTRACE();
  if (!writeByte(kTagString)) return false;
  int n = text ? static_cast<int>(std::strlen(text)) : 0;
  writeVarInt(n);
  if (n == 0) return true;
  return write(n, text) == n;
}

int Stream::remainingBytes() {
  QTRACE();
  // -1 means the size is unknown, as opposed to 0 for nothing left; a position beyond the end also
  // gives 0.
  if (!m_sizeKnown) return -1;
  int left = size() - tell();
  return left < 0 ? 0 : left;
}

}  // namespace Qel
