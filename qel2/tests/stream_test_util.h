// Test streams and byte helpers shared by the stream, memory stream, object
// streamer and container store tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qel2/memstream.h"
#include "qel2/stream.h"

namespace qeltest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const Qel::MemStream& m, int size) {
  const uint8_t* p = m.getData();
  return p ? Bytes(p, p + size) : Bytes();
}

inline Bytes bytesOf(Qel::MemStream& m) { return bytesOf(m, m.size()); }

inline Bytes textBytes(const char* text) {
  return Bytes(reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + std::strlen(text));
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A stream over a byte vector whose size is not known to the readers (like a
// filter over another stream). mode is what can() reports; writes that would
// pass limit fail; every write's length is recorded.
class VectorStream : public Qel::Stream {
 public:
  explicit VectorStream(Bytes bytes = {}, int mode = 1) : data(std::move(bytes)), m_mode(mode) {}
  ~VectorStream() override {
    if (destroyed) *destroyed = true;
  }

  int read(int size, void* buffer) override {
    int n = 0;
    while (n < size && pos < data.size()) static_cast<uint8_t*>(buffer)[n++] = data[pos++];
    return n;
  }
  int write(int size, const void* buffer) override {
    writes.push_back(size);
    if (data.size() + size > limit) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    data.insert(data.end(), p, p + size);
    return size;
  }
  int tell() override { return static_cast<int>(pos); }
  void seek(int position) override { pos = static_cast<size_t>(position); }
  int size() override { return static_cast<int>(data.size()); }
  bool can(int mode) override { return (mode & m_mode) == mode; }

  Bytes data;
  size_t pos = 0;
  size_t limit = SIZE_MAX;
  std::vector<int> writes;
  bool* destroyed = nullptr;

 private:
  int m_mode;
};

}  // namespace qeltest
