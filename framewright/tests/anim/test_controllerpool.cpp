#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "anim/controllerpool.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "qel2/error.h"

namespace {

// Controllers of sizes no engine kind has, so no other test's blocks mix in.
template <size_t N>
class Padded : public SpriteController {
 public:
  Padded() { std::memset(bytes, 0x5a, sizeof(bytes)); }
  unsigned char bytes[N];
};
using Big = Padded<212>;    // 240 bytes, one of the last pooled class
using Huge = Padded<400>;   // from the heap
static_assert(sizeof(Big) == 240, "one block of the 240-byte class");

class ControllerPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ControllerPool::isPooled()) GTEST_SKIP() << "the heap serves controllers in sanitizer builds";
  }
};

TEST_F(ControllerPoolTest, ControllersMadeTogetherLieTogether) {
  // Enough that some come from fresh slab space, one after another.
  std::vector<Big*> made;
  for (int i = 0; i < 600; ++i) made.push_back(new Big());
  int adjacent = 0;
  for (size_t i = 1; i < made.size(); ++i)
    if (reinterpret_cast<uintptr_t>(made[i]) - reinterpret_cast<uintptr_t>(made[i - 1]) == 240) ++adjacent;
  EXPECT_GT(adjacent, 500);
  for (Big* b : made) {
    for (unsigned char c : b->bytes) ASSERT_EQ(c, 0x5a);
    delete b;
  }
}

TEST_F(ControllerPoolTest, ADroppedControllerIsReusedOnlyByOneOfItsSize) {
  SpriteController* big = new Big();
  void* at = big;
  delete big;  // through the base: the pool hears the derived size
  SpriteController* other = new Padded<8>();
  EXPECT_NE(static_cast<void*>(other), at);
  SpriteController* again = new Big();
  EXPECT_EQ(static_cast<void*>(again), at);
  delete again;
  delete other;
}

TEST_F(ControllerPoolTest, LargeControllersAndFailedConstructionsGoBackToTheirSource) {
  Huge* huge = new Huge();
  EXPECT_EQ(huge->bytes[399], 0x5a);
  delete huge;
  // The block of a constructor that throws goes back by its own size and
  // is the next one handed out.
  SCLinearPath* path = new SCLinearPath(Point(1.0f, 1.0f), 1.0f, SCLinearPath::BY_DURATION);
  void* at = path;
  delete path;
  EXPECT_THROW(new SCLinearPath(Point(1.0f, 1.0f), 1.0f, 7), Qel::FatalErrorException);
  path = new SCLinearPath(Point(1.0f, 1.0f), 1.0f, SCLinearPath::BY_DURATION);
  EXPECT_EQ(static_cast<void*>(path), at);
  delete path;
}

}  // namespace
