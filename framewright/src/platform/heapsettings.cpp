/*
 * Pins malloc's mapping threshold through mallopt, once per process even when threads race.
 */
#include "platform/heapsettings.h"

#include <malloc.h>

#include <mutex>

namespace {

constexpr int kMappedBlockBytes = 128 * 1024;

}  // namespace

void applyHeapSettings() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes); });
}
