/*
 * Checks how a byte stream encodes and decodes numbers and strings, down to the exact bytes.
 * Fixed-width integers follow the stream's byte-order flag, where true means little-endian, while
 * floats, doubles and variable-length integers keep one layout under either setting. Writing is
 * tested by filling a MemStream and comparing its content. Reading uses both MemStream, which
 * knows its size, and VectorStream, which reports its remaining bytes as unknown. The later tests
 * fix what happens when bytes run out: numeric reads fill up with zeros, writers return false, and
 * a malformed string header throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/stream.h"
#include "stream_test_util.h"

using namespace Qel;
using qeltest::Bytes;
using qeltest::bytesOf;
using qeltest::operator+;
using qeltest::VectorStream;

namespace {

// One row of the write table: the byte order to set, a call that returns the writer's success
// flag, and the full content expected in a fresh stream afterwards.
struct WriteCase {
  const char* name;
  bool order;
  std::function<bool(Stream&)> write;
  Bytes expected;
};

TEST(Stream, WritesExactBytesInBothOrders) {
  // Variable-length integers hold seven bits a byte, lowest first, with the top bit set while more
  // follow. 300 is 2 * 128 + 44, so it becomes 0x2C | 0x80 = 0xAC, then 0x02. Negative values go
  // out as their 32-bit pattern, so -1 takes five bytes just like the largest unsigned value.
  // writeString puts 0x12 and such a length before the bytes, whereas writeText writes the bare
  // bytes; neither adds a terminator.
  const WriteCase cases[] = {
      {"int le", true, [](Stream& s) { return s.writeInt(1); }, {0x01, 0x00, 0x00, 0x00}},
      {"int be", false, [](Stream& s) { return s.writeInt(1); }, {0x00, 0x00, 0x00, 0x01}},
      {"int -2 be", false, [](Stream& s) { return s.writeInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"short le", true, [](Stream& s) { return s.writeShort(1); }, {0x01, 0x00}},
      {"short be", false, [](Stream& s) { return s.writeShort(1); }, {0x00, 0x01}},
      {"float le", true, [](Stream& s) { return s.writeFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"float be", false, [](Stream& s) { return s.writeFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"double be", false, [](Stream& s) { return s.writeDouble(1.0); },
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
      {"byte", false, [](Stream& s) { return s.writeByte(0xAB); }, {0xAB}},
      {"var 0", true, [](Stream& s) { return s.writeVarInt(0); }, {0x00}},
      {"var 127", true, [](Stream& s) { return s.writeVarInt(127); }, {0x7F}},
      {"var 128", true, [](Stream& s) { return s.writeVarInt(128); }, {0x80, 0x01}},
      {"var 300", false, [](Stream& s) { return s.writeVarInt(300); }, {0xAC, 0x02}},
      {"var max", true, [](Stream& s) { return s.writeVarInt(2147483647); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
      {"var -1", true, [](Stream& s) { return s.writeVarInt(-1); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {"varu max", true, [](Stream& s) { return s.writeVarUInt(4294967295u); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {"string empty", true, [](Stream& s) { return s.writeString(""); }, {0x12, 0x00}},
      {"string abc", false, [](Stream& s) { return s.writeString("abc"); }, {0x12, 0x03, 'a', 'b', 'c'}},
      {"text", true, [](Stream& s) { return s.writeText("ab"); }, {'a', 'b'}},
      {"text empty", true, [](Stream& s) { return s.writeText(""); }, {}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemStream out;
    out.setByteOrder(c.order);
    EXPECT_TRUE(c.write(out));
    EXPECT_EQ(bytesOf(out), c.expected);
    // A writer that switches the order for its own use has to restore it, or the fields written
    // after it would change layout.
    EXPECT_EQ(out.getByteOrder(), c.order);
  }
}

TEST(Stream, ReadsValuesInBothOrders) {
  // The order has to be set before the first read. The returned SmartPtr is a temporary that lives
  // to the end of the full expression, so the stream is still there while the value is read.
  auto reader = [](const Bytes& b, bool order) {
    VectorStream* s = new VectorStream(b);
    s->setByteOrder(order);
    return SmartPtr<VectorStream>(s);
  };
  EXPECT_EQ(reader({0xFF, 0x7F}, true)->readShort(), 32767);
  // Big-endian makes this 0xFF7F, and 65407 - 65536 = -129, so the sign has to be extended from 16
  // bits.
  EXPECT_EQ(reader({0xFF, 0x7F}, false)->readShort(), -129);
  EXPECT_EQ(reader({0xFF, 0xFF}, true)->readShort(), -1);
  EXPECT_EQ(reader({0x01, 0x02, 0x03, 0x04}, true)->readInt(), 0x04030201);
  EXPECT_EQ(reader({0x01, 0x02, 0x03, 0x04}, false)->readInt(), 0x01020304);
  EXPECT_EQ(reader({0x00, 0x00, 0x80, 0x3F}, false)->readFloat(), 1.0f);
  EXPECT_EQ(reader({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, false)->readDouble(), 1.0);
  EXPECT_EQ(reader({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true)->readVarInt(), -1);
  EXPECT_EQ(reader({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true)->readVarUInt(), 4294967295u);
  EXPECT_EQ(reader({0xAC, 0x02}, false)->readVarInt(), 300);
}

TEST(Stream, RoundTripsEveryKindInBothOrders) {
  for (bool order : {true, false}) {
    MemStream out;
    out.setByteOrder(order);
    out.writeByte(7);
    out.writeShort(-12345);
    out.writeInt(-123456789);
    out.writeFloat(3.25f);
    out.writeDouble(-1e300);
    out.writeVarInt(-70000);
    out.writeVarUInt(3000000000u);
    out.writeString("h\xC3\xA9llo");
    SmartPtr<MemStream> in(out.createReader());
    // Nothing in the written bytes records the order, so a reader has to be given the same one as
    // the writer.
    in->setByteOrder(order);
    EXPECT_EQ(in->readByte(), 7);
    EXPECT_EQ(in->readShort(), -12345);
    EXPECT_EQ(in->readInt(), -123456789);
    EXPECT_EQ(in->readFloat(), 3.25f);
    EXPECT_EQ(in->readDouble(), -1e300);
    EXPECT_EQ(in->readVarInt(), -70000);
    EXPECT_EQ(in->readVarUInt(), 3000000000u);
    EXPECT_STREQ(in->readString().getChars(), "h\xC3\xA9llo");
    // Ending exactly at the size shows that the reads together took as many bytes as the writes
    // produced.
    EXPECT_EQ(in->tell(), in->size());
  }
}

TEST(Stream, ReadsStringForms) {
  // Two stored forms are accepted. The current one is 0x12 plus a variable-length count; the older
  // one is four fixed marker bytes plus a four-byte count. Only that count follows the byte order,
  // so the marker is the same in both older rows. A count larger than the data gives an empty
  // string, not a partial one.
  struct Case {
    const char* name;
    bool order;
    Bytes bytes;
    const char* expected;
  } cases[] = {
      {"empty", true, {0x12, 0x00}, ""},
      {"current", true, {0x12, 0x02, 'h', 'i'}, "hi"},
      {"older le", true, {0x01, 0x72, 0x74, 0x53, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}, "abc"},
      {"older be", false, {0x01, 0x72, 0x74, 0x53, 0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c'}, "abc"},
      {"short bytes", true, {0x12, 0x05, 'a', 'b'}, ""},
      {"huge length", true, {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemStream in(c.bytes.data(), static_cast<int>(c.bytes.size()));
    in.setByteOrder(c.order);
    EXPECT_STREQ(in.readString().getChars(), c.expected);
    // Over a stream of unknown size too.
    SmartPtr<VectorStream> v(new VectorStream(c.bytes));
    v->setByteOrder(c.order);
    // remainingBytes gives -1 for this kind of stream, so the count of 2147483647 in the last row
    // can't be checked against what is left, yet the result must still be empty.
    EXPECT_STREQ(v->readString().getChars(), c.expected);
  }
}

TEST(Stream, ReadStringErrors) {
  // 0x22 and 0x02 share the low four bits of the valid 0x12 and fail as a version, while 0x13
  // differs in those bits and fails as a format. The "got" number shows the three bytes after 0x01
  // in reverse, followed by 00: 72 74 54 prints as 54747200. The last two rows carry negative
  // counts, which throw, unlike counts that are merely too large.
  struct Case {
    Bytes bytes;
    const char* message;
  } cases[] = {
      {{0x22, 0x00}, "Stream::readString : unknown format version\n"},
      {{0x02, 0x00}, "Stream::readString : unknown format version\n"},
      {{0x13, 0x00}, "Stream::readString : bad stream format\n"},
      {{}, "Stream::readString : bad stream format\n"},
      {{0x01, 0x72, 0x74, 0x54}, "Stream::readString : bad stream format : 00727453, got 54747200"},
      {{0x01, 0xAA, 0xBB, 0xCC}, "Stream::readString : bad stream format : 00727453, got CCBBAA00"},
      {{0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "Stream::readString : bad stream format\n"},
      {{0x01, 0x72, 0x74, 0x53, 0xFE, 0xFF, 0xFF, 0xFF}, "Stream::readString : bad stream format\n"},
  };
  for (const Case& c : cases) {
    MemStream in(c.bytes.data(), static_cast<int>(c.bytes.size()));
    try {
      in.readString();
      // Without this line a read that returned normally would let the row pass.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const BadStreamFormatException& e) {
      EXPECT_STREQ(e.getMessage(), c.message);
    }
  }
}

TEST(Stream, ShortReadsGiveZeroBytes) {
  SmartPtr<VectorStream> s(new VectorStream({0x01, 0x02}));
  // The two missing bytes count as zero. No order was set, so 0x0201 also shows that a new
  // VectorStream starts out little-endian.
  EXPECT_EQ(s->readInt(), 0x0201);
  EXPECT_EQ(s->readInt(), 0);
  EXPECT_EQ(s->readByte(), 0);
  EXPECT_EQ(s->readDouble(), 0.0);
  SmartPtr<VectorStream> be(new VectorStream({0x01}));
  be->setByteOrder(false);
  // The one byte present is the high one in big-endian, so the zero fills the low half.
  EXPECT_EQ(be->readShort(), 0x0100);
}

TEST(Stream, VarIntStopsAtEndAndAfterFiveBytes) {
  SmartPtr<VectorStream> cut(new VectorStream({0x81, 0x80}));
  // 0x81 supplies the value 1 and 0x80 adds nothing but asks for another byte; the end of the data
  // then ends the number without an error.
  EXPECT_EQ(cut->readVarInt(), 1);
  EXPECT_EQ(cut->tell(), 2);
  SmartPtr<VectorStream> longer(new VectorStream({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
  EXPECT_EQ(longer->readVarUInt(), 0xFFFFFFFFu);
  // The fifth byte still has its top bit set, but reading stops there because 32 bits are full,
  // leaving 0x01 for the next read.
  EXPECT_EQ(longer->tell(), 5);
}

TEST(Stream, WritersReportShortWrites) {
  SmartPtr<VectorStream> s(new VectorStream({}, 2));
  // The calls share this budget of three bytes, so their order matters: the first 300 takes two
  // and the second uses up the last one before failing.
  s->limit = 3;
  EXPECT_TRUE(s->writeVarInt(300));
  EXPECT_FALSE(s->writeVarInt(300));  // second byte does not fit
  EXPECT_FALSE(s->writeInt(1));
  EXPECT_FALSE(s->writeString("x"));
  EXPECT_FALSE(s->writeText("abc"));
  // Writing nothing succeeds even on a full stream.
  EXPECT_TRUE(s->writeText(""));
}

TEST(Stream, RemainingBytesOnlyWhereSizeIsKnown) {
  Bytes b = {1, 2, 3};
  MemStream view(b.data(), 3);
  view.readByte();
  EXPECT_EQ(view.remainingBytes(), 2);
  view.seek(10);
  // A position at or past the end gives 0, never a negative count, which keeps -1 free to mean an
  // unknown size.
  EXPECT_EQ(view.remainingBytes(), 0);
  SmartPtr<VectorStream> v(new VectorStream(b));
  EXPECT_EQ(v->remainingBytes(), -1);
}

}  // namespace
