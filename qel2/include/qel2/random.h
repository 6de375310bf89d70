// Random: the 32-bit Mersenne Twister MT19937, with integer and real ranges
// built on a real number in [0, 1). Also the list helpers randomElement and
// shuffleList, which draw from generators of their own.
#pragma once

#include <cstdint>

#include "qel2/list.h"
#include "qel2/trace.h"

namespace Qel {

class Random {
 public:
  // Source of the seed of new generators: seconds since 1970, cut to 32 bits.
  using SeedSource = uint32_t (*)();

  // Seeds from the current calendar time (see setSeedSource).
  Random();
  virtual ~Random();

  // MT19937 init_genrand; restarts the sequence.
  void seed(uint32_t s);
  // MT19937 genrand_int32.
  uint32_t nextUInt32();
  // One output b as b / 2^32, in [0, 1 - 2^-32].
  double nextDouble();
  // An integer in [min, max], both ends included; max when min > max.
  int getInt(int min, int max);
  // min + x * (max - min) with x = nextDouble().
  double getDouble(double min, double max);

  // Test hook: new generators take their seed from source instead of the
  // clock. nullptr restores the clock.
  static void setSeedSource(SeedSource source);

 private:
  static constexpr int kStateSize = 624;

  uint32_t m_state[kStateSize];
  int32_t m_index = kStateSize;
  bool m_bLowWordFirst = true;
};

// The generator behind randomElement<T>: one per element type, made and
// seeded on first use. Exposed so that tests can seed it.
template <class T>
Random& randomElementGenerator() {
  static Random s_random;
  return s_random;
}

// The generator behind shuffleList<T>, one per element type.
template <class T>
Random& shuffleListGenerator() {
  static Random s_random;
  return s_random;
}

// A copy of a uniformly chosen element. An empty list raises the list's
// index-out-of-range error (index -1).
template <class T>
T randomElement(const List<T>& list) {
  QTRACE();
  Random& g = randomElementGenerator<T>();
  return list.get(g.getInt(0, list.size() - 1));
}

// Reorders the list in place: 2 * size times, a random element is taken out
// and appended at the tail.
template <class T>
void shuffleList(List<T>& list) {
  QTRACE();
  Random& g = shuffleListGenerator<T>();
  int rounds = 2 * list.size();
  for (int n = 0; n < rounds; ++n) {
    int i = g.getInt(0, list.size() - 1);
    list.add(list.removeAt(i));
  }
}

}  // namespace Qel
