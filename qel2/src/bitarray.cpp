/*
 * Keeps a set of bits in a heap array of 32-bit words that each object owns. Changing the size
 * drops the old contents and starts from zeroed words, so copying first sizes the target and then
 * fills it from the source.
 */
#include "qel2/bitarray.h"

#include <cstring>

#include "qel2/trace.h"

namespace Qel {

BitArray::BitArray() { QTRACE(); }

BitArray::BitArray(unsigned bits) {
  QTRACE();
  resize(bits);
}

BitArray::BitArray(const BitArray& other) {
  QTRACE();
  *this = other;
}

BitArray::~BitArray() {
  QTRACE();
  delete[] m_words;
  m_words = nullptr;
  m_wordCount = 0;
}

BitArray& BitArray::operator=(const BitArray& other) {
  QTRACE();
  // Without this, resize() would free the words about to be copied.
  if (this == &other) return *this;
  // One word more than the source has; the extra word stays clear.
  resize(static_cast<unsigned>(other.m_wordCount) * 32u);
  if (other.m_wordCount > 0)
    memcpy(m_words, other.m_words, static_cast<size_t>(other.m_wordCount) * sizeof(uint32_t));
  return *this;
}

void BitArray::resize(unsigned bits) {
  QTRACE();
  delete[] m_words;
  m_words = nullptr;
  m_wordCount = 0;
  // Rounding down and adding one always leaves room: 0 bits give 1 word, 33 give 2, 64 give 3.
  int32_t count = static_cast<int32_t>(bits / 32u + 1u);
  m_words = new uint32_t[count];
  m_wordCount = count;
  clear();
}

void BitArray::clear() {
  QTRACE();
  if (m_words) memset(m_words, 0, static_cast<size_t>(m_wordCount) * sizeof(uint32_t));
}

}  // namespace Qel
