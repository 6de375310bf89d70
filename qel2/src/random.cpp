/*
 * Generates pseudo-random numbers with the Mersenne Twister MT19937. Seeding fills the state
 * array, nextUInt32 renews it whenever it is used up, and the double and range methods each
 * consume one 32-bit output. The same seed therefore repeats the same sequence as long as the
 * calls are the same.
 */
#include "qel2/random.h"

#include <cstring>
#include <ctime>

namespace Qel {

namespace {
constexpr int kMiddle = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kMatrixA = 0x9908B0DFu;

// The clock counts whole seconds, so generators seeded from it within one second produce equal
// sequences.
uint32_t clockSeed() { return static_cast<uint32_t>(std::time(nullptr)); }

Random::SeedSource s_seedSource = nullptr;

inline uint32_t twist(uint32_t upper, uint32_t lower, uint32_t far) {
  uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}
}  // namespace

Random::Random() {
  QTRACE();
  seed(s_seedSource ? s_seedSource() : clockSeed());
}

Random::~Random() {}

// Affects generators constructed or default-seeded afterwards; null brings back the clock.
void Random::setSeedSource(SeedSource source) {
  QTRACE();
  s_seedSource = source;
}

void Random::seed(uint32_t s) {
  QTRACE();
  m_state[0] = s;
  for (int i = 1; i < kStateSize; ++i) {
    uint32_t prev = m_state[i - 1];
    m_state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
  }
  // Marks the state as used up, so the first draw renews it before giving anything out.
  m_index = kStateSize;

  // Which 32-bit word of a double holds its exponent decides how
  // nextDouble lays out its two words.
  double one = 1.0;
  uint32_t words[2];
  std::memcpy(words, &one, sizeof one);
  m_bLowWordFirst = words[1] == 0x3FF00000u;
}

uint32_t Random::nextUInt32() {
  QTRACE();
  if (m_index >= kStateSize) {
    int k = 0;
    for (; k < kStateSize - kMiddle; ++k)
      m_state[k] = twist(m_state[k], m_state[k + 1], m_state[k + kMiddle]);
    // Here the far word wraps around to the front and is one already renewed by the loop above, so
    // the order of these steps is part of the sequence.
    for (; k < kStateSize - 1; ++k)
      m_state[k] = twist(m_state[k], m_state[k + 1], m_state[k + kMiddle - kStateSize]);
    m_state[kStateSize - 1] = twist(m_state[kStateSize - 1], m_state[0], m_state[kMiddle - 1]);
    m_index = 0;
  }
  uint32_t y = m_state[m_index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

// Builds a double from 1 up to but not including 2, then subtracts 1. For b = 0x80000000 the words
// are 0x3FF80000 and 0, which is 1.5, so the result is 0.5.
double Random::nextDouble() {
  QTRACE();
  uint32_t b = nextUInt32();
  // 1 + b / 2^32: exponent 0x3FF, b in the top 32 fraction bits.
  uint32_t high = 0x3FF00000u | (b >> 12);
  uint32_t low = b << 20;
  uint32_t words[2];
  if (m_bLowWordFirst) {
    words[0] = low;
    words[1] = high;
  } else {
    words[0] = high;
    words[1] = low;
  }
  double d;
  std::memcpy(&d, words, sizeof d);
  return d - 1.0;
}

int Random::getInt(int min, int max) {
  QTRACE();
  double x = nextDouble();
  // In 64 bits so that the widest ranges neither overflow nor collapse.
  int64_t span = static_cast<int64_t>(max) - min + 1;
  // For 1 to 6 the span is 6, and x = 0.5 gives 1 + 3 = 4; both ends can come up. With min above
  // max, r lands above max and max is returned.
  int64_t r = min + static_cast<int64_t>(x * static_cast<double>(span));
  if (r > max) return max;
  return static_cast<int>(r);
}

double Random::getDouble(double min, double max) {
  QTRACE();
  double x = nextDouble();
  return min + x * (max - min);
}

}  // namespace Qel
