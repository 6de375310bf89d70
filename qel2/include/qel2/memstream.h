// MemStream: a Stream over bytes in memory. Made empty it is an owning
// writer that grows its own buffer (can(2)); made over somebody else's bytes
// it is a read-only view that never frees or changes them (can(1)).
#pragma once

#include <cstdint>

#include "qel2/str.h"
#include "qel2/stream.h"

namespace Qel {

class MemStream : public Stream {
 public:
  // Owning writer, empty.
  MemStream();
  // View over count bytes at bytes; they are not copied and must outlive it.
  MemStream(const void* bytes, int count);
  ~MemStream() override;

  MemStream(const MemStream&) = delete;
  MemStream& operator=(const MemStream&) = delete;

  int read(int size, void* buffer) override;
  // A view takes no bytes: it returns 0.
  int write(int size, const void* buffer) override;
  int tell() override;
  void seek(int position) override;
  int size() override;
  bool can(int mode) override;

  // The buffer itself (null for an owning stream never written to).
  const unsigned char* getData() const { return m_data; }
  int getCapacity() const { return m_capacity; }
  // A new view over this stream's bytes, owned by the caller; valid while
  // this stream lives and is not written to.
  MemStream* createReader();

 private:
  void grow(int64_t end);

  int32_t m_capacity = 0;
  int32_t m_size = 0;
  int32_t m_position = 0;
  unsigned char* m_data = nullptr;
  int32_t m_mode = 0;
};

// The n bytes as text: 0x00 becomes 01 01, 0x01 becomes 01 02, every other
// byte stays, so the result never holds a zero byte.
String escapeBytes(const void* bytes, int n);
// A new owning MemStream (the caller deletes it) holding the bytes decoded
// from an escapeBytes text.
MemStream* unescapeToMemStream(const char* text);

namespace detail {
// Decodes text into out in writes of at most 509 bytes.
void unescapeInto(const char* text, Stream& out);
}  // namespace detail

}  // namespace Qel
