/*
 * Exercises an in-memory stream in two forms, a growing buffer of its own and a read-only view of
 * the caller's bytes, plus the escaping that turns binary data into zero-free text and back. One
 * position serves both reading and writing, so a test seeks back before it reads what it wrote.
 * The refused reads and writes tested here return 0 instead of throwing, and a read across the end
 * returns the shorter count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qel2/memstream.h"
#include "stream_test_util.h"

using namespace Qel;
using qeltest::Bytes;
using qeltest::bytesOf;
using qeltest::operator+;
using qeltest::VectorStream;

namespace {

TEST(MemStream, NewOwningStreamIsEmptyWriteOnly) {
  MemStream m;
  EXPECT_EQ(m.size(), 0);
  EXPECT_EQ(m.tell(), 0);
  EXPECT_EQ(m.getData(), nullptr);
  char b;
  EXPECT_EQ(m.read(1, &b), 0);
  EXPECT_FALSE(m.can(1));
  EXPECT_TRUE(m.can(2));
  EXPECT_FALSE(m.can(3));
  EXPECT_TRUE(m.can(0));
}

TEST(MemStream, GrowthSequence) {
  MemStream m;
  std::vector<int> capacities;
  std::vector<char> chunk(1000, 'x');
  while (m.size() < 200000) {
    m.write(1000, chunk.data());
    if (capacities.empty() || capacities.back() != m.getCapacity()) capacities.push_back(m.getCapacity());
  }
  // Each step is 1.75 times the old capacity, rounded down, plus 1: 32768 gives 57344 + 1, and
  // 57345 gives 100353 + 1.
  EXPECT_EQ(capacities, (std::vector<int>{32768, 57345, 100354, 175620, 307336}));
}

TEST(MemStream, GrowsWhenEndOnlyReachesCapacity) {
  MemStream m;
  std::vector<char> bytes(32768, 'a');
  m.write(32000, bytes.data());
  EXPECT_EQ(m.getCapacity(), 32768);
  // 32000 + 768 is exactly 32768, so the data would still fit; the buffer grows as soon as the end
  // reaches the capacity, not only when it passes it.
  m.write(768, bytes.data());
  EXPECT_EQ(m.getCapacity(), 57345);
  EXPECT_EQ(m.size(), 32768);
}

TEST(MemStream, LargeFirstWriteTakesExactCapacity) {
  MemStream m;
  std::vector<char> bytes(40000, 'b');
  EXPECT_EQ(m.write(40000, bytes.data()), 40000);
  EXPECT_EQ(m.getCapacity(), 40000);
}

TEST(MemStream, ReadBackAfterSeek) {
  MemStream m;
  m.write(5, "hello");
  m.seek(0);
  char b[8] = {};
  EXPECT_EQ(m.read(8, b), 5);  // straddles the end
  EXPECT_STREQ(b, "hello");
  EXPECT_EQ(m.tell(), 5);
  EXPECT_EQ(m.read(1, b), 0);
}

TEST(MemStream, SeekPastEndFillsGapWithZeros) {
  MemStream m;
  m.write(2, "ab");
  m.seek(0);
  m.write(1, "z");  // inside the data: size stays
  EXPECT_EQ(m.size(), 2);
  m.seek(6);
  char b;
  EXPECT_EQ(m.read(1, &b), 0);
  EXPECT_EQ(m.write(2, "cd"), 2);
  EXPECT_EQ(m.size(), 8);
  // Positions 2 to 5 were never written, and the write at 6 is what fills them; the seek alone
  // leaves the size at 2.
  EXPECT_EQ(bytesOf(m), (Bytes{'z', 'b', 0, 0, 0, 0, 'c', 'd'}));
}

TEST(MemStream, NegativePositionReadsAndWritesNothing) {
  MemStream m;
  m.write(3, "abc");
  m.seek(-2);
  char b[4] = {};
  EXPECT_EQ(m.read(2, b), 0);
  EXPECT_EQ(m.write(2, "xy"), 0);
  EXPECT_EQ(m.size(), 3);
  EXPECT_EQ(m.tell(), -2);
  EXPECT_EQ(bytesOf(m), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(m.read(-1, b), 0);
  m.seek(0);
  EXPECT_EQ(m.write(-1, "x"), 0);
}

TEST(MemStream, ViewReadsCallerBytesAndIsNeverWritten) {
  const Bytes source = {1, 2, 3, 4};
  Bytes copy = source;
  MemStream v(copy.data(), 4);
  EXPECT_TRUE(v.can(1));
  EXPECT_FALSE(v.can(2));
  EXPECT_FALSE(v.can(3));
  EXPECT_EQ(v.write(2, "xy"), 0);
  v.seek(3);
  // One byte would fit at position 3, but a view refuses the whole write rather than storing part
  // of it.
  EXPECT_EQ(v.write(4, "wxyz"), 0);
  EXPECT_EQ(copy, source);
  EXPECT_EQ(v.size(), 4);
  v.seek(1);
  uint8_t b[4] = {};
  EXPECT_EQ(v.read(4, b), 3);
  EXPECT_EQ(Bytes(b, b + 3), (Bytes{2, 3, 4}));
}

TEST(MemStream, CreateReader) {
  MemStream empty;
  std::unique_ptr<MemStream> r0(empty.createReader());
  EXPECT_EQ(r0->getData(), nullptr);
  EXPECT_EQ(r0->size(), 0);
  EXPECT_TRUE(r0->can(1));

  MemStream m;
  m.writeInt(0x11223344);
  std::unique_ptr<MemStream> r(m.createReader());
  // The reader looks at the writer's own buffer, not at a copy, so the writer has to outlive it.
  EXPECT_EQ(r->getData(), m.getData());
  EXPECT_EQ(r->size(), 4);
  EXPECT_EQ(r->readInt(), 0x11223344);
}

TEST(Escaping, EscapeBytes) {
  const uint8_t b[] = {0x00, 0x01, 0x02};
  String e = escapeBytes(b, 3);
  // 00 becomes 01 01, 01 becomes 01 02, and 02 stays as it is.
  EXPECT_EQ(qeltest::textBytes(e.getChars()), (Bytes{0x01, 0x01, 0x01, 0x02, 0x02}));
  EXPECT_EQ(escapeBytes(b, 0).length(), 0);
}

TEST(Escaping, RoundTripsEveryByte) {
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  all.push_back(0);
  all.push_back(1);
  String e = escapeBytes(all.data(), static_cast<int>(all.size()));
  // 258 bytes go in; the two zeros and the two ones each take one extra byte, which makes 262.
  EXPECT_EQ(e.length(), 256 + 2 + 2 + 2);
  std::unique_ptr<MemStream> m(unescapeToMemStream(e.getChars()));
  EXPECT_TRUE(m->can(2));
  EXPECT_EQ(bytesOf(*m), all);
}

TEST(Escaping, UnescapeEdgeCases) {
  struct Case {
    const char* text;
    Bytes expected;
  } cases[] = {
      {"", {}},
      {"\x01", {0x01}},            // a trailing 01 stands for itself
      {"a\x01\x01" "b", {'a', 0x00, 'b'}},
      {"\x01" "c", {0x01}},        // 01 and any other byte give 01
  };
  for (const Case& c : cases) {
    std::unique_ptr<MemStream> m(unescapeToMemStream(c.text));
    EXPECT_EQ(bytesOf(*m), c.expected);
  }
}

TEST(Escaping, UnescapeWritesInBlocksOf509) {
  Bytes raw(1200);
  // Two of every three bytes need an escape pair, so the blocks below are shown to count decoded
  // bytes: the text is 2000 characters long, yet the writes add up to 1200.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i % 3);  // 0, 1, 2 ...
  String e = escapeBytes(raw.data(), 1200);
  SmartPtr<VectorStream> out(new VectorStream({}, 2));
  detail::unescapeInto(e.getChars(), *out);
  EXPECT_EQ(out->writes, (std::vector<int>{509, 509, 182}));
  EXPECT_EQ(out->data, raw);

  SmartPtr<VectorStream> none(new VectorStream({}, 2));
  detail::unescapeInto("", *none);
  EXPECT_TRUE(none->writes.empty());
}

}  // namespace
