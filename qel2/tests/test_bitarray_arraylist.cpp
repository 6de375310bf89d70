/*
 * Checks the word counts, bit access and copying of BitArray, and the growth and element ownership
 * of ArrayList. Each test builds its own arrays, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "qel2/arraylist.h"
#include "qel2/bitarray.h"

using Qel::BitArray;

// The count is bits / 32 + 1, so 31 bits take 1 word, 32 take 2 and 100 take 4. Every bit of the
// spare room must read as clear too.
TEST(BitArray, SizingGivesOneWordMoreThanNeeded) {
  struct Case {
    unsigned bits;
    int words;
  } cases[] = {{0, 1}, {31, 1}, {32, 2}, {33, 2}, {100, 4}};
  for (const Case& c : cases) {
    BitArray a(c.bits);
    EXPECT_EQ(a.getWordCount(), c.words) << c.bits;
    for (int i = 0; i < c.words * 32; ++i) ASSERT_FALSE(a.get(i));
  }
}

TEST(BitArray, SetGetClearAndResize) {
  BitArray a(64);
  a.set(5, true);
  a.set(5, true);
  a.set(7, false);
  // Bit 32 is the first bit of the second word, so bits 0 and 33 show whether a neighbour or the
  // other word was touched.
  a.set(32, true);
  EXPECT_TRUE(a.get(5));
  EXPECT_FALSE(a.get(4));
  EXPECT_FALSE(a.get(6));
  EXPECT_FALSE(a.get(7));
  EXPECT_TRUE(a.get(32));
  EXPECT_FALSE(a.get(0));
  EXPECT_FALSE(a.get(33));
  a.set(5, false);
  EXPECT_FALSE(a.get(5));
  a.clear();
  EXPECT_FALSE(a.get(32));
  a.set(3, true);
  a.resize(100);
  EXPECT_FALSE(a.get(3)) << "resizing empties the array";
}

TEST(BitArray, CopiesGetOneExtraClearWord) {
  BitArray a(33);  // 2 words
  a.set(0, true);
  a.set(63, true);
  BitArray b(a);
  EXPECT_EQ(b.getWordCount(), 3);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(b.get(i), a.get(i)) << i;
  for (int i = 64; i < 96; ++i) EXPECT_FALSE(b.get(i)) << i;
  BitArray& same = b;
  b = same;
  EXPECT_EQ(b.getWordCount(), 3);
  EXPECT_TRUE(b.get(63)) << "self-assignment keeps the bits";

  // A default array has no words at all, yet its copy gets the extra one, which makes bit 31
  // readable.
  BitArray empty;
  empty.clear();
  EXPECT_EQ(empty.getWordCount(), 0);
  BitArray fromEmpty(empty);
  EXPECT_EQ(fromEmpty.getWordCount(), 1);
  EXPECT_FALSE(fromEmpty.get(31));
}

TEST(ArrayList, GrowsByDoublingAndKeepsOrder) {
  int objects[40];
  ArrayList<int*> list(16);
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.getCapacity(), 16);
  for (int i = 0; i < 16; ++i) list.add(&objects[i]);
  EXPECT_EQ(list.getCapacity(), 16);
  list.add(&objects[16]);
  EXPECT_EQ(list.getCapacity(), 32);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(list.get(i), &objects[i]);

  // Starting from 1, the second add doubles to 2 and the third to 4.
  ArrayList<int*> small(1);
  int caps[3];
  for (int i = 0; i < 3; ++i) {
    small.add(&objects[i]);
    caps[i] = small.getCapacity();
  }
  EXPECT_EQ(caps[0], 1);
  EXPECT_EQ(caps[1], 2);
  EXPECT_EQ(caps[2], 4);

  ArrayList<int*> zero(0);
  EXPECT_EQ(zero.getCapacity(), 1) << "a capacity below 1 becomes 1";
  zero.add(&objects[0]);
  zero.add(&objects[1]);
  EXPECT_EQ(zero.get(1), &objects[1]);
}

TEST(ArrayList, DestroyingFreesNoElement) {
  struct Probe {
    int* deaths;
    ~Probe() { ++*deaths; }
  };
  // Probe counts destructor runs, so 0 after the list is gone shows that the pointers stay the
  // caller's to delete.
  int deaths = 0;
  Probe* p = new Probe{&deaths};
  {
    ArrayList<Probe*> list(2);
    list.add(p);
  }
  EXPECT_EQ(deaths, 0);
  delete p;
  EXPECT_EQ(deaths, 1);
  static_assert(!std::is_copy_constructible_v<ArrayList<int*>>);
}
