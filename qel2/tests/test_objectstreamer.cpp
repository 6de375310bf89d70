/*
 * Checks how object graphs are written to a byte stream and rebuilt from it. A streamer puts a
 * format header first; then each pointer is stored as a new object with an id and a body, as a
 * reference to an earlier id, or as null. The bodies call back into the streamer for their own
 * pointers, so a chain is handled by recursion, and the reader keeps a table of loaded ids to
 * resolve references. Reads must follow the order of the writes and use the same byte order. The
 * tests also fix who owns the streams and the objects read, and which error each kind of bad input
 * gives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"
#include "stream_test_util.h"

using namespace Qel;
using qeltest::Bytes;
using qeltest::bytesOf;
using qeltest::operator+;
using qeltest::textBytes;
using qeltest::VectorStream;

namespace streamertest {

// A stored class with a pointer to its own kind.
struct Link {
  int value = 0;
  Link* next = nullptr;
  void persistTo(ObjectStreamer& s);
  void persistFrom(ObjectStreamer& s);
};

struct Shared : RefCountedObject {
  unsigned char tag = 0;
  void persistTo(ObjectStreamer& s) { s.writeUChar(tag); }
  void persistFrom(ObjectStreamer& s) { s.readUChar(tag); }
};

// Counts its live objects.
struct Tracked : RefCountedObject {
  // Shared by all instances, so tests compare it with a value taken earlier or first make sure
  // that it is 0.
  static inline int alive = 0;
  Tracked() { ++alive; }
  ~Tracked() override { --alive; }
  unsigned char tag = 0;
  void persistTo(ObjectStreamer& s) { s.writeUChar(tag); }
  void persistFrom(ObjectStreamer& s) { s.readUChar(tag); }
};

}  // namespace streamertest

// Declared ahead of the member bodies, which already use writeObject<Link> and readObject<Link>
// before the definition further down.
QEL_DECLARE_STREAMED_CLASS(streamertest::Link)

namespace streamertest {

// Writing next runs this method again for the following link, so a whole chain ends up nested
// inside the body of its first link. persistFrom must read the same fields in the same order.
void Link::persistTo(ObjectStreamer& s) {
  s.writeInt(value);
  ObjectStreamer::writeObject<Link>(s, next);
}

// Nests one level per link, which is what lets a long chain reach the reader's depth limit.
void Link::persistFrom(ObjectStreamer& s) {
  s.readInt(value);
  ObjectStreamer::readObject<Link>(s, next);
}

// Has to equal the line of the Link definition below, because a failed lookup reports that line.
// Adding or removing a line between the two breaks UnknownBackReferenceFails.
const int kPairLine = __LINE__ + 3;
}  // namespace streamertest

QEL_DEFINE_STREAMED_CLASS(streamertest::Link)
QEL_DEFINE_STREAMED_CLASS(streamertest::Shared)
QEL_DEFINE_STREAMED_CLASS(streamertest::Tracked)

namespace streamertest {
namespace {

Bytes u32be(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes u32le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Bytes that a writing streamer leaves in a memory stream.
Bytes written(const std::function<void(ObjectStreamer&)>& body, bool order = true) {
  MemStream m;
  m.setByteOrder(order);
  {
    // The inner block ends the streamer before the bytes are collected, and false leaves the
    // stream with this function.
    ObjectStreamer s(&m, false);
    body(s);
  }
  return bytesOf(m);
}

template <class Fn>
void expectMessage(Fn fn, const char* kind, const char* message) {
  try {
    fn();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const Exception& e) {
    // The catch is by base class, so the class name is what tells the exact kind of exception.
    EXPECT_STREQ(e.getClassName(), kind);
    EXPECT_STREQ(e.getMessage(), message);
  }
}

TEST(ObjectStreamer, EmptyStreamHoldsOnlyTheFormatByte) {
  EXPECT_EQ(written([](ObjectStreamer&) {}), (Bytes{0x05}));
}

TEST(ObjectStreamer, TypedValuesInBothOrders) {
  for (bool order : {true, false}) {
    SCOPED_TRACE(order);
    Bytes b = written(
        [](ObjectStreamer& s) {
          EXPECT_EQ(s.writeChar('A'), 1);
          s.writeUChar(0xF0);
          EXPECT_TRUE(s.writeBool(true));
          s.writeBool(false);
          EXPECT_EQ(s.writeShort(-2), 2);
          s.writeUShort(0xBEEF);
          EXPECT_EQ(s.writeInt(-3), 4);
          s.writeUInt(0xDEADBEEF);
          s.writeLong(-4);
          s.writeULong(0x01020304);
          s.writeFloat(1.0f);
          EXPECT_EQ(s.writeDouble(2.0), 8);
          s.writeVarInt(300);
          s.writeVarUInt(4294967295u);
          s.writeString("hi");
          s.writeString(String("yo"));
        },
        order);
    // The 16-bit values are given high byte first and swapped when order is true, since true means
    // low byte first.
    auto o16 = [&](Bytes x) { return order ? Bytes{x[1], x[0]} : x; };
    auto o32 = [&](uint32_t v) { return order ? u32le(v) : u32be(v); };
    // The float and the double are low byte first in both orders, unlike the integers. 300 is 2 *
    // 128 + 44, so its variable-length form is 0xAC (44 with the high bit set), then 0x02; the
    // largest 32-bit value needs five bytes. Each string has its length, 2, just before its
    // characters.
    Bytes expected = Bytes{0x05, 'A', 0xF0, 0x01, 0x00} + o16({0xFF, 0xFE}) + o16({0xBE, 0xEF}) +
                     o32(0xFFFFFFFD) + o32(0xDEADBEEF) + o32(0xFFFFFFFC) + o32(0x01020304) +
                     Bytes{0x00, 0x00, 0x80, 0x3F} + Bytes{0, 0, 0, 0, 0, 0, 0, 0x40} + Bytes{0xAC, 0x02} +
                     Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F} + Bytes{0x12, 0x02, 'h', 'i', 0x12, 0x02, 'y', 'o'};
    EXPECT_EQ(b, expected);

    MemStream in(b.data(), static_cast<int>(b.size()));
    // The stream doesn't record its byte order, as the first byte is 0x05 either way, so the
    // reader has to be told.
    in.setByteOrder(order);
    ObjectStreamer r(&in, false);
    char c;
    unsigned char uc;
    bool t, f;
    short sh;
    unsigned short us;
    int i;
    unsigned int ui;
    int32_t l;
    uint32_t ul;
    float fl;
    double d;
    String s1, s2;
    r.readChar(c);
    r.readUChar(uc);
    r.readBool(t);
    r.readBool(f);
    r.readShort(sh);
    r.readUShort(us);
    r.readInt(i);
    r.readUInt(ui);
    r.readLong(l);
    r.readULong(ul);
    r.readFloat(fl);
    r.readDouble(d);
    EXPECT_EQ(r.readVarInt(), 300);
    EXPECT_EQ(r.readVarUInt(), 4294967295u);
    r.readString(s1);
    r.readString(s2);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(uc, 0xF0);
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(sh, -2);
    EXPECT_EQ(us, 0xBEEF);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(ui, 0xDEADBEEFu);
    EXPECT_EQ(l, -4);
    EXPECT_EQ(ul, 0x01020304u);
    EXPECT_EQ(fl, 1.0f);
    EXPECT_EQ(d, 2.0);
    EXPECT_STREQ(s1.getChars(), "hi");
    EXPECT_STREQ(s2.getChars(), "yo");
  }
}

TEST(ObjectStreamer, ReadBoolIsTrueOnlyForOne) {
  Bytes b = {0x05, 0x01, 0x02, 0xFF, 0x00};
  MemStream in(b.data(), 5);
  ObjectStreamer r(&in, false);
  bool v[4];
  for (bool& x : v) r.readBool(x);
  EXPECT_TRUE(v[0]);
  EXPECT_FALSE(v[1]);
  EXPECT_FALSE(v[2]);
  EXPECT_FALSE(v[3]);
}

TEST(ObjectStreamer, SharedObjectIsStoredOnceAndReadOnce) {
  Link a;
  a.value = 7;
  Bytes b = written([&](ObjectStreamer& s) {
    ObjectStreamer::writeObject<Link>(s, &a);
    ObjectStreamer::writeObject<Link>(s, &a);
    ObjectStreamer::writeObject<Link>(s, nullptr);
  });
  // After the format byte: 00, id 0, value 7 and 02 for the null next; then 01 with id 0 for the
  // second write of the same object; then a lone 02 for the null pointer.
  EXPECT_EQ(b, (Bytes{0x05} + Bytes{0x00} + u32le(0) + u32le(7) + Bytes{0x02} + Bytes{0x01} + u32le(0) + Bytes{0x02}));

  MemStream in(b.data(), static_cast<int>(b.size()));
  ObjectStreamer r(&in, false);
  Link* p1 = nullptr;
  Link* p2 = nullptr;
  // Starts out non-null so that the check below proves a stored null overwrites the destination.
  Link* p3 = &a;
  ObjectStreamer::readObject<Link>(r, p1);
  ObjectStreamer::readObject<Link>(r, p2);
  int before = in.tell();
  ObjectStreamer::readObject<Link>(r, p3);
  EXPECT_EQ(in.tell(), before + 1);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1->value, 7);
  EXPECT_EQ(p1->next, nullptr);
  EXPECT_EQ(p3, nullptr);
  // Both pointers name one object that isn't counted, so it is deleted once.
  delete p1;
}

TEST(ObjectStreamer, IdsFollowFirstMeetingAndRestartPerStreamer) {
  Link c;
  Link b;
  b.next = &c;
  Link a;
  a.next = &b;
  // The second round writes the same objects through a new streamer and must get the same ids, so
  // no numbering carries over.
  for (int round = 0; round < 2; ++round) {
    Bytes bytes = written([&](ObjectStreamer& s) {
      ObjectStreamer::writeObject<Link>(s, &a);
      EXPECT_EQ(s.getObjectId(&a), 0);
      EXPECT_EQ(s.getObjectId(&b), 1);
      EXPECT_EQ(s.getObjectId(&c), 2);
      // An address that was never written has no id and gives -1.
      EXPECT_EQ(s.getObjectId(&round), -1);
    });
    // One format byte, three links of 9 bytes (marker, 4-byte id, 4-byte value) and the null
    // marker that ends the chain: 29 bytes.
    EXPECT_EQ(bytes.size(), 1u + 3 * 9 + 1);
  }
}

TEST(ObjectStreamer, SmartPtrTargetsAreShared) {
  SmartPtr<Shared> one(new Shared);
  one->tag = 9;
  Bytes b = written([&](ObjectStreamer& s) {
    persistTo(s, one);
    persistTo(s, one);
  });
  MemStream in(b.data(), static_cast<int>(b.size()));
  SmartPtr<Shared> x, y;
  {
    ObjectStreamer r(&in, false);
    persistFrom(r, x);
    persistFrom(r, y);
  }
  ASSERT_TRUE(notNULL(x));
  EXPECT_EQ(x, y);
  // Counted after the streamer has gone, as it holds a reference of its own to objects read into
  // smart pointers; x and y are what remains.
  EXPECT_EQ(x->getRefCount(), 2);
  EXPECT_EQ(x->tag, 9);
}

// An object the reader lets go of (a value replaced under the same key)
// lives on while the stream is read, so that a later reference to it never
// meets freed memory; it goes with the streamer.
TEST(ObjectStreamer, AnObjectLetGoDuringTheReadLivesForItsLaterReferences) {
  SmartPtr<Tracked> one(new Tracked);
  one->tag = 7;
  Bytes b = written([&](ObjectStreamer& s) {
    persistTo(s, one);
    persistTo(s, one);
  });
  // The original has to go first, so that the counts below cover only the object that is read
  // back.
  one = nullptr;
  ASSERT_EQ(Tracked::alive, 0);
  MemStream in(b.data(), static_cast<int>(b.size()));
  {
    ObjectStreamer r(&in, false);
    SmartPtr<Tracked> first, second;
    persistFrom(r, first);
    first = nullptr;
    // No smart pointer of the test holds the object now; the streamer alone keeps it alive.
    EXPECT_EQ(Tracked::alive, 1);
    persistFrom(r, second);
    ASSERT_TRUE(notNULL(second));
    EXPECT_EQ(second->tag, 7);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

// An object read into a plain pointer is its reader's: the streamer's end
// leaves it alone.
TEST(ObjectStreamer, AnObjectReadIntoAPlainPointerOutlivesTheStreamer) {
  Tracked one;
  one.tag = 4;
  Bytes b = written([&](ObjectStreamer& s) {
    Tracked* p = &one;
    ObjectStreamer::writeObject<Tracked>(s, p);
  });
  // Already counts the local object that was written, so the read one must add exactly 1.
  const int before = Tracked::alive;
  MemStream in(b.data(), static_cast<int>(b.size()));
  Tracked* read = nullptr;
  {
    ObjectStreamer r(&in, false);
    ObjectStreamer::readObject<Tracked>(r, read);
  }
  ASSERT_EQ(Tracked::alive, before + 1);
  EXPECT_EQ(read->tag, 4);
  delete read;
}

TEST(ObjectStreamer, UnknownBackReferenceFails) {
  // A reference to id 3 in a stream that has stored no object at all.
  Bytes b = Bytes{0x05, 0x01} + u32le(3);
  MemStream in(b.data(), static_cast<int>(b.size()));
  ObjectStreamer r(&in, false);
  Link* p = nullptr;
  try {
    ObjectStreamer::readObject<Link>(r, p);
    ADD_FAILURE();
  } catch (const FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "AlreadyLoaded failed");
    EXPECT_NE(std::strstr(e.getFile(), "test_objectstreamer"), nullptr);
    EXPECT_EQ(e.getLine(), kPairLine);
  }
}

TEST(ObjectStreamer, SelfReferenceWritesButDoesNotRead) {
  Link self;
  self.next = &self;
  // Writing works because the object gets its id before its body is written, so the inner pointer
  // finds id 0 and becomes a reference. A reader enters an object in its table only after the body
  // is complete, so that same reference is still unknown when it is met.
  Bytes b = written([&](ObjectStreamer& s) { ObjectStreamer::writeObject<Link>(s, &self); });
  EXPECT_EQ(b, (Bytes{0x05, 0x00} + u32le(0) + u32le(0) + Bytes{0x01} + u32le(0)));
  MemStream in(b.data(), static_cast<int>(b.size()));
  ObjectStreamer r(&in, false);
  Link* p = nullptr;
  expectMessage([&] { ObjectStreamer::readObject<Link>(r, p); }, "FatalErrorException", "AlreadyLoaded failed");
  // The object whose body failed is in its destination.
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(r.hasObject(0));
  delete p;
}

TEST(ObjectStreamer, DeepNestingIsRefused) {
  Bytes b = {0x05};
  // The bound is inclusive, so the chain is one link deeper than the limit. Each link is a marker,
  // its id and a value equal to the id.
  for (uint32_t id = 0; id <= kMaxObjectNesting; ++id) {
    b.push_back(0x00);
    for (const Bytes& part : {u32le(id), u32le(id)}) b.insert(b.end(), part.begin(), part.end());
  }
  b.push_back(0x02);
  MemStream in(b.data(), static_cast<int>(b.size()));
  ObjectStreamer r(&in, false);
  Link* p = nullptr;
  expectMessage([&] { ObjectStreamer::readObject<Link>(r, p); }, "BadStreamFormatException",
                "ObjectStreamer::readObject : objects nested too deeply\n");
  // Bodies that failed stay reachable through their destinations.
  while (p) {
    Link* next = p->next;
    delete p;
    p = next;
  }
}

TEST(ObjectStreamer, Headers) {
  // The long header: eight bytes, the last of them 0x12 or 18, the length of the text that
  // follows.
  Bytes first = Bytes{0x01, 0x72, 0x74, 0x53, 0x00, 0x00, 0x00, 0x12} + textBytes("Qel2 Object Stream");
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;
    // The byte expected right after the header, which proves that the constructor consumed the
    // header exactly, be it one byte or the long form.
    int nextByte;
  } cases[] = {
      {"current", {0x05, 0x2A}, nullptr, 0x2A},
      {"first", first + Bytes{0x2B}, nullptr, 0x2B},
      {"other", {0x07, 0x2C}, nullptr, 0x2C},
      {"bad first", Bytes{0x01, 0x72, 0x74, 0x53, 0x00, 0x00, 0x00, 0x12} + textBytes("Qel2 Object Strean"),
       "Wrong ObjectStreamer signature", 0},
      {"cut first", {0x01, 0x72, 0x74}, "Wrong ObjectStreamer signature", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemStream in(c.bytes.data(), static_cast<int>(c.bytes.size()));
    if (c.error) {
      // The header is read in the constructor, so a wrong or cut one fails before there is a
      // streamer to use.
      expectMessage([&] { ObjectStreamer r(&in, false); }, "FatalErrorException", c.error);
    } else {
      ObjectStreamer r(&in, false);
      unsigned char next = 0;
      r.readUChar(next);
      EXPECT_EQ(next, c.nextByte);
    }
  }
}

TEST(ObjectStreamer, RefusesBidirectionalStreams) {
  SmartPtr<VectorStream> both(new VectorStream({0x05}, 3));
  expectMessage([&] { ObjectStreamer r(both.get(), false); }, "FatalErrorException",
                "Qel::ObjectStreamer : Bidirectional streams not supported");
  // The refusal comes before any header is read or written, so the stream is left untouched.
  EXPECT_EQ(both->pos, 0u);
  EXPECT_TRUE(both->writes.empty());
}

TEST(ObjectStreamer, OwnedStreamIsDeleted) {
  bool destroyed = false;
  // A plain pointer, because passing true below hands the stream to the streamer, which deletes
  // it.
  VectorStream* v = new VectorStream({}, 2);
  v->destroyed = &destroyed;
  { ObjectStreamer s(v, true); }
  EXPECT_TRUE(destroyed);

  bool kept = false;
  SmartPtr<VectorStream> w(new VectorStream({}, 2));
  w->destroyed = &kept;
  { ObjectStreamer s(w.get(), false); }
  EXPECT_FALSE(kept);
  // The stream outlives its streamer and holds the format byte, although no value was written.
  EXPECT_EQ(w->data, (Bytes{0x05}));
}

TEST(ObjectStreamer, LoadedObjectTable) {
  Bytes b = {0x05};
  MemStream in(b.data(), 1);
  ObjectStreamer r(&in, false);
  int x = 0, y = 0;
  // The id is above the largest signed 32-bit value, so the table has to treat ids as unsigned.
  EXPECT_FALSE(r.hasObject(4000000000u));
  r.addLoadedObject(4000000000u, &x);
  EXPECT_TRUE(r.hasObject(4000000000u));
  EXPECT_EQ(r.getObject(4000000000u), &x);
  // Adding an id again replaces the earlier entry instead of failing.
  r.addLoadedObject(4000000000u, &y);
  EXPECT_EQ(r.getObject(4000000000u), &y);
  EXPECT_THROW(r.getObject(5), FatalErrorException);
}

}  // namespace
}  // namespace streamertest

namespace classcheck {

struct Apple : RefCountedObject {
  int seeds = 0;
  void persistTo(ObjectStreamer& s) { s.writeInt(seeds); }
  void persistFrom(ObjectStreamer& s) { s.readInt(seeds); }
};

struct Pear : RefCountedObject {
  Pear* next = nullptr;
  void persistTo(ObjectStreamer&) {}
  void persistFrom(ObjectStreamer&) {}
};

// A counted class whose counted part does not sit at the object's start.
struct Padding {
  // The virtual destructor gives this base its own table pointer, so together with pad it takes up
  // the start of BigBasket and pushes Basket to a later address.
  virtual ~Padding() = default;
  int pad = 7;
};
struct Basket : RefCountedObject {
  int size = 0;
  void persistTo(ObjectStreamer& s) { s.writeInt(size); }
  void persistFrom(ObjectStreamer& s) { s.readInt(size); }
};
// Takes its persistTo and persistFrom from Basket, so pad is not stored.
struct BigBasket : Padding, Basket {};

}  // namespace classcheck

QEL_DEFINE_STREAMED_CLASS(classcheck::Apple)
QEL_DEFINE_STREAMED_CLASS(classcheck::Pear)
QEL_DEFINE_STREAMED_CLASS(classcheck::Basket)
QEL_DEFINE_STREAMED_CLASS(classcheck::BigBasket)

TEST(ObjectStreamerClassCheck, AReferenceAsAnotherClassIsRefused) {
  using namespace classcheck;
  MemStream m;
  Apple apple;
  apple.seeds = 5;
  {
    ObjectStreamer w(&m, false);
    ObjectStreamer::writeObject<Apple>(w, &apple);
    ObjectStreamer::writeObject<Apple>(w, &apple);  // a reference to the first
  }
  // A second stream over the same bytes is needed since m can only be written; it is a view, so m
  // must stay alive and unchanged while it is read.
  MemStream in(m.getData(), m.size());
  ObjectStreamer r(&in, false);
  Apple* first = nullptr;
  ObjectStreamer::readObject<Apple>(r, first);
  // Takes over the object that was read into a plain pointer, so it is freed even when a check
  // below fails.
  SmartPtr<Apple> hold(first);
  Pear* wrong = nullptr;
  try {
    ObjectStreamer::readObject<Pear>(r, wrong);
    FAIL() << "read an Apple as a Pear";
  } catch (const BadStreamFormatException& e) {
    EXPECT_STREQ(e.getMessage(), "ObjectStreamer::readObject : object stored as another class\n");
  }
  // The class is checked before the destination is set, so a refused reference leaves the pointer
  // as it was.
  EXPECT_EQ(wrong, nullptr);
}

TEST(ObjectStreamerClassCheck, AReferenceThroughABaseClassFindsTheBase) {
  using namespace classcheck;
  MemStream m;
  BigBasket basket;
  basket.size = 12;
  {
    ObjectStreamer w(&m, false);
    ObjectStreamer::writeObject<BigBasket>(w, &basket);
    ObjectStreamer::writeObject<BigBasket>(w, &basket);  // a reference, read back as its base
  }
  MemStream in(m.getData(), m.size());
  ObjectStreamer r(&in, false);
  BigBasket* big = nullptr;
  ObjectStreamer::readObject<BigBasket>(r, big);
  // Holding the object through its base is enough to free all of it, as the counted base has a
  // virtual destructor.
  SmartPtr<Basket> hold(big);
  Basket* base = nullptr;
  ObjectStreamer::readObject<Basket>(r, base);
  // The cast moves the address past Padding. Handing back the stored BigBasket address unchanged
  // would make base point at the padding, and size would be read from the wrong place.
  EXPECT_EQ(base, static_cast<Basket*>(big));
  EXPECT_EQ(base->size, 12);
}
