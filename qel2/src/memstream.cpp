/*
 * Keeps a stream in memory, either in a growable buffer of its own or as a read-only view of bytes
 * that belong to someone else. One position serves both reading and writing, so data just written
 * is read back only after a seek. The rest turns bytes into text without zero bytes and back,
 * collecting the decoded bytes in small blocks before handing them to a stream.
 */
#include "qel2/memstream.h"

#include <cstring>
#include <limits>

#include "qel2/trace.h"

namespace Qel {

namespace {

constexpr int32_t kModeView = 1;
constexpr int32_t kModeOwner = 2;
constexpr int32_t kFirstCapacity = 0x8000;
constexpr int kUnescapeBlock = 509;

}  // namespace

MemStream::MemStream() : m_mode(kModeOwner) {
  QTRACE();
  setSizeKnown(true);
}

MemStream::MemStream(const void* bytes, int count)
    : m_capacity(count > 0 ? count : 0),
      m_size(count > 0 ? count : 0),
      // A view never writes: the pointer is only read through.
      m_data(static_cast<unsigned char*>(const_cast<void*>(bytes))),
      m_mode(kModeView) {
  QTRACE();
  setSizeKnown(true);
}

MemStream::~MemStream() {
  QTRACE();
  if (m_mode == kModeOwner) delete[] m_data;
  m_data = nullptr;
  m_capacity = 0;
  m_size = 0;
  m_position = 0;
  m_mode = 0;
}

// The first buffer holds 32768 bytes and the next 57345 (32768 * 1.75 + 1), unless end needs more.
// The old buffer is freed only after its bytes are copied, so a failed allocation leaves the
// stream as it was. Pointers into the old buffer, including those of readers, die here.
void MemStream::grow(int64_t end) {
  QTRACE();
  int64_t capacity = m_capacity == 0 ? kFirstCapacity : static_cast<int64_t>(m_capacity * 1.75 + 1);
  if (capacity > std::numeric_limits<int32_t>::max()) capacity = std::numeric_limits<int32_t>::max();
  if (capacity < end) capacity = end;
  unsigned char* data = new unsigned char[capacity];
  if (m_size > 0) std::memcpy(data, m_data, m_size);
  delete[] m_data;
  m_data = data;
  m_capacity = static_cast<int32_t>(capacity);
}

int MemStream::write(int size, const void* buffer) {
  QTRACE();
  if (m_mode != kModeOwner || size < 0 || m_position < 0) return 0;
  // The sum is made in 64 bits so that a position near the int limit can't wrap; write refuses an
  // end past that limit before anything changes.
  int64_t end = int64_t(m_position) + size;
  if (end > std::numeric_limits<int32_t>::max()) return 0;
  if (end >= m_size) {
    if (end >= m_capacity) grow(end);
    // Bytes skipped by a seek past the end read as zero.
    if (m_position > m_size) std::memset(m_data + m_size, 0, m_position - m_size);
    m_size = static_cast<int32_t>(end);
  }
  if (size > 0) std::memcpy(m_data + m_position, buffer, size);
  m_position = static_cast<int32_t>(end);
  return size;
}

int MemStream::read(int size, void* buffer) {
  QTRACE();
  if (size <= 0 || m_position < 0) return 0;
  // Cuts the request to what is left: with 10 bytes held and the position at 7, asking for 5 gives
  // 3. A position past the end makes the count negative, which reads nothing.
  int64_t count = int64_t(m_position) + size > m_size ? int64_t(m_size) - m_position : size;
  if (count <= 0) return 0;
  std::memcpy(buffer, m_data + m_position, count);
  m_position += static_cast<int32_t>(count);
  return static_cast<int>(count);
}

int MemStream::tell() {
  QTRACE();
  return m_position;
}

void MemStream::seek(int position) {
  QTRACE();
  // Any position is accepted here; read and write turn down negative ones themselves.
  m_position = position;
}

int MemStream::size() {
  QTRACE();
  return m_size;
}

bool MemStream::can(int mode) {
  QTRACE();
  return (mode & m_mode) == mode;
}

// The caller owns the new reader, but its bytes stay ours: it sees the size of this moment and
// must not be used after this stream grows or is destroyed.
MemStream* MemStream::createReader() {
  QTRACE();
  return new MemStream(m_data, m_size);
}

// Byte 00 becomes 01 01 and byte 01 becomes 01 02, so 41 00 01 turns into 41 01 01 01 02. At worst
// each byte doubles, and the closing zero still fits.
String escapeBytes(const void* bytes, int n) {
  QTRACE();
  if (!bytes || n <= 0) return String();
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  char* out = new char[2 * static_cast<size_t>(n) + 2];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    unsigned char b = in[i];
    if (b == 0x00 || b == 0x01) {
      out[k++] = 0x01;
      out[k++] = static_cast<char>(b + 1);
    } else {
      out[k++] = static_cast<char>(b);
    }
  }
  out[k] = 0;
  String result(out);
  delete[] out;
  return result;
}

void detail::unescapeInto(const char* text, Stream& out) {
  QTRACE();
  if (!text) return;
  unsigned char block[kUnescapeBlock];
  int n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned char b = *p++;
    if (b == 0x01) {
      unsigned char next = *p;
      if (next == 0) {
        // A trailing 01 stands for itself and ends the text.
      } else {
        // The byte after 01 is consumed as its partner: 01 01 gives 00, while 01 with any other
        // byte gives 01.
        ++p;
        if (next == 0x01) b = 0x00;
      }
    }
    block[n++] = b;
    if (n == kUnescapeBlock) {
      out.write(n, block);
      n = 0;
    }
  }
  if (n > 0) out.write(n, block);
}

MemStream* unescapeToMemStream(const char* text) {
  QTRACE();
  MemStream* stream = new MemStream();
  detail::unescapeInto(text, *stream);
  return stream;
}

}  // namespace Qel
