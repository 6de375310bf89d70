#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#include "platform/heapsettings.h"

// A large block freed raises the C library's own bar for mapping blocks on
// their own; under the settings a block of a megabyte is still mapped, so
// that freeing it gives its memory back.
TEST(HeapSettings, LargeBlocksStayMappedAfterALargerOneIsFreed) {
  applyHeapSettings();
  // Held in volatile pointers: the compiler may not leave the blocks out.
  void* volatile larger = std::malloc(8 << 20);
  ASSERT_TRUE(larger);
  std::free(larger);
  const size_t before = mallinfo2().hblkhd;
  void* volatile block = std::malloc(1 << 20);
  ASSERT_TRUE(block);
  EXPECT_GE(mallinfo2().hblkhd, before + (1u << 20));
  std::free(block);
  EXPECT_LT(mallinfo2().hblkhd, before + (1u << 20));
}
