// A fixed-capacity set of bits in 32-bit words. Sizing for n bits gives
// n / 32 + 1 words; resizing empties the array.
#pragma once

#include <cstdint>

namespace Qel {

class BitArray {
 public:
  BitArray();
  explicit BitArray(unsigned bits);
  BitArray(const BitArray& other);
  virtual ~BitArray();

  BitArray& operator=(const BitArray& other);

  void resize(unsigned bits);
  void clear();

  void set(int index, bool value) {
    uint32_t mask = 1u << (index & 31);
    if (value)
      m_words[index >> 5] |= mask;
    else
      m_words[index >> 5] &= ~mask;
  }
  bool get(int index) const { return (m_words[index >> 5] & (1u << (index & 31))) != 0; }

  int getWordCount() const { return m_wordCount; }

 private:
  uint32_t* m_words = nullptr;
  int32_t m_wordCount = 0;
};

}  // namespace Qel
