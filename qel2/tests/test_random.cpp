/*
 * Checks Qel::Random against a reference Mersenne Twister, then checks how doubles, ranged
 * integers, random list elements and shuffles are derived from its raw 32-bit outputs. Many tests
 * run a twin with the same seed beside the generator under test: the twin's output tells which
 * value a draw must give, and the two stay in step only if each call used up the expected number
 * of outputs. The list helpers draw from generators of their own, which the tests seed through
 * accessors. The seed source is shared by all generators, so the fixture resets it.
 */
#include "qel2/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <random>
#include <set>

using Qel::List;
using Qel::Random;
using Qel::String;

namespace {

// Restores the clock as the seed source after each test.
class RandomTest : public ::testing::Test {
 protected:
  void TearDown() override { Random::setSeedSource(nullptr); }
};

TEST_F(RandomTest, Seed5489GivesReferenceOutputs) {
  Random r;
  r.seed(5489);
  const uint32_t expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u,
                               4161255391u, 3922919429u, 949333985u,  2715962298u, 1323567403u};
  for (uint32_t e : expected) EXPECT_EQ(r.nextUInt32(), e);
  // The 10000th output of the reference generator with its default seed.
  for (int i = 11; i < 10000; ++i) r.nextUInt32();
  // Ten outputs were compared and the loop dropped 9989 more (i = 11 to 9999), so this is draw
  // 10000.
  EXPECT_EQ(r.nextUInt32(), 4123659995u);
}

TEST_F(RandomTest, MatchesStandardEngineAcrossRegenerations) {
  for (uint32_t s : {0u, 1u, 19650218u, 0xFFFFFFFFu}) {
    Random r;
    r.seed(s);
    std::mt19937 ref(s);
    // The twister works on 624 state words at a time; 1877 draws cross the ends of three such
    // blocks, at 624, 1248 and 1872.
    for (int i = 0; i < 3 * 624 + 5; ++i) ASSERT_EQ(r.nextUInt32(), ref()) << "seed " << s << " draw " << i;
  }
}

TEST_F(RandomTest, SeedRestartsSequence) {
  Random r;
  r.seed(42);
  uint32_t first = r.nextUInt32();
  for (int i = 0; i < 1000; ++i) r.nextUInt32();
  r.seed(42);
  EXPECT_EQ(r.nextUInt32(), first);
}

// A twin generator with the same seed shows which raw output each draw used.
TEST_F(RandomTest, NextDoubleIsOutputOver2To32) {
  Random r, twin;
  r.seed(7);
  twin.seed(7);
  for (int i = 0; i < 2000; ++i) {
    double d = r.nextDouble();
    uint32_t b = twin.nextUInt32();
    // Exact comparison is sound: a 32-bit integer fits a double's 53-bit mantissa, and ldexp
    // changes only the exponent.
    ASSERT_EQ(d, std::ldexp(static_cast<double>(b), -32));
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  // The largest output maps below 1.
  EXPECT_LT(std::ldexp(static_cast<double>(0xFFFFFFFFu), -32), 1.0);
}

TEST_F(RandomTest, GetIntSplitsOutputsAtHalfForZeroOne) {
  Random r, twin;
  r.seed(99);
  twin.seed(99);
  for (int i = 0; i < 2000; ++i) {
    int v = r.getInt(0, 1);
    uint32_t b = twin.nextUInt32();
    // The top bit decides: 0x7FFFFFFF gives 0 and 0x80000000 gives 1.
    ASSERT_EQ(v, b < 0x80000000u ? 0 : 1);
  }
}

TEST_F(RandomTest, GetIntDegenerateAndReversedRanges) {
  Random r;
  r.seed(1);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(r.getInt(3, 3), 3);
    // A reversed range yields its second argument, not a value between the two.
    ASSERT_EQ(r.getInt(5, 1), 1);
    ASSERT_EQ(r.getInt(INT_MAX, INT_MIN), INT_MIN);
    ASSERT_EQ(r.getInt(INT_MAX, INT_MAX), INT_MAX);
    ASSERT_EQ(r.getInt(INT_MIN, INT_MIN), INT_MIN);
  }
}

// The full int range spans 2^32 values: each draw maps one output onto it.
TEST_F(RandomTest, GetIntExtremeRangesUseWholeSpan) {
  Random r, twin;
  r.seed(2024);
  twin.seed(2024);
  for (int i = 0; i < 2000; ++i) {
    uint32_t b = twin.nextUInt32();
    // The sum needs 64 bits, as b may exceed INT_MAX: b = 0 gives INT_MIN and b = 0xFFFFFFFF gives
    // INT_MAX.
    ASSERT_EQ(r.getInt(INT_MIN, INT_MAX), static_cast<int>(static_cast<int64_t>(INT_MIN) + b));
    b = twin.nextUInt32();
    // This range has 2^31 values, so two neighbouring outputs share one: 6 and 7 both give 3.
    ASSERT_EQ(r.getInt(0, INT_MAX), static_cast<int>(b >> 1));
    b = twin.nextUInt32();
    ASSERT_EQ(r.getInt(INT_MIN, -1), static_cast<int>(static_cast<int64_t>(INT_MIN) + (b >> 1)));
  }
}

TEST_F(RandomTest, GetIntCoversEveryValueOfSmallRange) {
  Random r;
  r.seed(3);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.getInt(-5, 5);
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 11u);
}

TEST_F(RandomTest, GetDoubleScalesNextDouble) {
  Random r, twin;
  r.seed(11);
  twin.seed(11);
  for (int i = 0; i < 1000; ++i) {
    double v = r.getDouble(2.0, 6.0);
    ASSERT_EQ(v, 2.0 + twin.nextDouble() * 4.0);
    ASSERT_GE(v, 2.0);
    ASSERT_LT(v, 6.0);
  }
  EXPECT_EQ(r.getDouble(3.5, 3.5), 3.5);
}

TEST_F(RandomTest, SeedSourceHookSeedsNewGenerators) {
  Random::setSeedSource([]() -> uint32_t { return 5489; });
  Random a, b;
  EXPECT_EQ(a.nextUInt32(), 3499211612u);
  EXPECT_EQ(b.nextUInt32(), 3499211612u);
}

TEST_F(RandomTest, DefaultSeedIsCalendarSeconds) {
  // Retried in the unlikely case that a second boundary falls in between.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::time_t before = std::time(nullptr);
    Random made;
    std::time_t after = std::time(nullptr);
    // Equal readings on both sides of the construction prove which second seeded the generator.
    if (before != after) continue;
    Random ref;
    ref.seed(static_cast<uint32_t>(before));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(made.nextUInt32(), ref.nextUInt32());
    return;
  }
  FAIL() << "clock kept changing";
}

TEST_F(RandomTest, RandomElementUsesItsOwnGenerator) {
  List<int> list(10, 20, 30, 40, 50);
  Qel::randomElementGenerator<int>().seed(77);
  Random twin;
  twin.seed(77);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Qel::randomElement(list), list.get(twin.getInt(0, 4)));

  // Every element comes up.
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) seen.insert(Qel::randomElement(list));
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(RandomTest, RandomElementOfEmptyListRaisesRangeError) {
  List<String> empty;
  try {
    Qel::randomElement(empty);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    // For an empty list the index range 0 to size - 1 is 0 to -1; being reversed, it yields -1,
    // which the list refuses.
    EXPECT_STREQ(e.getMessage(), "List index out of range : -1 (have 0)");
  }
}

TEST_F(RandomTest, ShuffleListMovesDrawnElementsToTail) {
  List<int> list(1, 2, 3, 4, 5, 6);
  List<int> model(list);
  Qel::shuffleListGenerator<int>().seed(123);
  Random twin;
  twin.seed(123);
  Qel::shuffleList(list);
  // Each round moves the element at a drawn index to the end. The size is 6 again after every
  // round, so the index range stays 0 to 5.
  for (int n = 0; n < 12; ++n) model.add(model.removeAt(twin.getInt(0, 5)));
  // The generator made exactly 2 * size draws.
  EXPECT_EQ(Qel::shuffleListGenerator<int>().nextUInt32(), twin.nextUInt32());
  ASSERT_EQ(list.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.get(i), model.get(i));
  // Sorting back to 1 to 6 shows that no element was lost or doubled.
  list.sort();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.get(i), i + 1);
}

TEST_F(RandomTest, ShuffleListOfOneOrNoElements) {
  List<String> one(String("only"));
  Qel::shuffleList(one);
  ASSERT_EQ(one.size(), 1);
  EXPECT_STREQ(one.get(0).getChars(), "only");

  List<String> empty;
  Qel::shuffleListGenerator<String>().seed(5489);
  Qel::shuffleList(empty);
  EXPECT_EQ(empty.size(), 0);
  // The first output for this seed is still to come, so shuffling an empty list drew nothing.
  EXPECT_EQ(Qel::shuffleListGenerator<String>().nextUInt32(), 3499211612u);
}

}  // namespace
