// A read-only memory stream that remembers whether a read asked for more
// bytes than were left, so that a reader of a stored form can tell a complete
// read from one that ran off the end (the stream fills missing bytes with 0).
#pragma once

#include "qel2/memstream.h"

class CheckedMemReader : public Qel::MemStream {
 public:
  CheckedMemReader(const void* bytes, int count) : Qel::MemStream(bytes, count) {}

  int read(int size, void* buffer) override {
    int got = Qel::MemStream::read(size, buffer);
    if (got < size) m_bShort = true;
    return got;
  }

  bool ranShort() const { return m_bShort; }
  void clearShort() { m_bShort = false; }

 private:
  bool m_bShort = false;
};
