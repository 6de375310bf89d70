// Key functions of the hash table and its bucket-count table.
#include "qel2/hash.h"

#include <cinttypes>

namespace Qel {

uint32_t hashKey(const char* text) {
  QTRACE();
  return detail::hashText(text);
}

uint32_t hashKey(int value) {
  QTRACE();
  return static_cast<uint32_t>(value);
}

// Only the low 32 bits are kept, so on a 64-bit platform two addresses that differ only above them
// hash alike; equal hashes don't prove equal keys.
uint32_t hashKey(const void* address) {
  QTRACE();
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

String keyToString(const char* text) {
  QTRACE();
  String s("\"");
  s += text;
  s += '"';
  return s;
}

String keyToString(int value) {
  QTRACE();
  return String::format("%d", value);
}

String keyToString(const void* address) {
  QTRACE();
  return String::format("0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(address));
}

namespace detail {

// Takes the first listed count not below n, which needs the list in ascending order: 24 gives 47,
// zero or less gives 5, and above 6421 the answer stays 6421.
int chooseBucketCount(int n) {
  static const int kCounts[] = {5, 11, 23, 47, 97, 197, 397, 797, 1597, 3203, 6421};
  for (int count : kCounts)
    if (count >= n) return count;
  return 6421;
}

}  // namespace detail

}  // namespace Qel
