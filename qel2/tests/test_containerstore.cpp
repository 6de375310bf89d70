/*
 * Checks the byte form in which lists and hashes are stored, and that older forms and damaged data
 * are handled as expected. stored() runs a writing streamer and returns its bytes without the
 * leading format byte; load() puts that byte back and runs a reading streamer, so the output of
 * one can feed the other. Expected bytes are written out by hand, with u32le() and u32be() for
 * integers in either byte order. expectMessage() pins the exact exception class and text of a
 * failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qel2/containerstore.h"
#include "qel2/error.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"
#include "stream_test_util.h"

using namespace Qel;
using qeltest::Bytes;
using qeltest::bytesOf;
using qeltest::operator+;
using qeltest::VectorStream;

namespace storetest {

// The destruction count is shared by the whole program, so a test must compare it with a value
// taken beforehand and not with a fixed number.
struct Item : RefCountedObject {
  ~Item() override { ++s_destroyed; }
  static inline int s_destroyed = 0;
  int n = 0;
  void persistTo(ObjectStreamer& s) { s.writeInt(n); }
  void persistFrom(ObjectStreamer& s) { s.readInt(n); }
};

}  // namespace storetest

// Stands at global scope with the qualified name, which is why the namespace is closed before it
// and reopened after.
QEL_DEFINE_STREAMED_CLASS(storetest::Item)

namespace storetest {
namespace {

Bytes u32le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes u32be(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// The values a writing streamer leaves after its format byte.
Bytes stored(const std::function<void(ObjectStreamer&)>& body, bool order = true) {
  MemStream m;
  m.setByteOrder(order);
  {
    ObjectStreamer s(&m, false);
    body(s);
  }
  Bytes all = bytesOf(m);
  // Skips the streamer's format byte, leaving just what body wrote.
  return Bytes(all.begin() + 1, all.end());
}

// Runs fn with a reading streamer over 05 followed by the bytes.
void load(const Bytes& values, const std::function<void(ObjectStreamer&)>& fn, bool order = true) {
  Bytes all = Bytes{0x05} + values;
  MemStream in(all.data(), static_cast<int>(all.size()));
  in.setByteOrder(order);
  ObjectStreamer r(&in, false);
  fn(r);
}

// Takes any callable. An exception not derived from Exception is not caught here and fails the
// test by itself, while a callable that returns normally is recorded as a failure and the test
// goes on.
template <class Fn>
void expectMessage(Fn fn, const char* kind, const char* message) {
  try {
    fn();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const Exception& e) {
    EXPECT_STREQ(e.getClassName(), kind);
    EXPECT_STREQ(e.getMessage(), message);
  }
}

// A container is a tag, 14 for a list or 13 for a hash, then a count and the elements. A string is
// 12, its length and its characters. Integers take four bytes in the stream's byte order, as the
// "le" and "be" cases show, while the short counts look the same in both.
TEST(ContainerStore, CurrentFormsAreByteExact) {
  List<String> strings(String("a"), String("bc"));
  Hash<String, bool> flags;
  flags.set("x", true);
  Hash<String, int> numbers;
  numbers.set("k", 5);
  List<List<String>> nested;
  nested.add(List<String>(String("a")));
  // The empty inner list still takes three bytes: 00 before the element, then the tag 14 and the
  // count 00. The same 00 leads the "by value" case, which goes through persistTo() instead of
  // storeList().
  nested.add(List<String>());
  // Two elements, 1 and -1, not one copy of -1: the expected bytes carry the count 2.
  List<int> ints(1, -1);
  struct Case {
    const char* name;
    bool order;
    std::function<void(ObjectStreamer&)> write;
    Bytes expected;
  } cases[] = {
      {"empty list", true, [](ObjectStreamer& s) { storeList(s, List<int>()); }, {0x14, 0x00}},
      {"empty hash", true, [](ObjectStreamer& s) { storeHash(s, Hash<String, int>()); }, {0x13, 0x00}},
      {"strings", true, [&](ObjectStreamer& s) { storeList(s, strings); },
       {0x14, 0x02, 0x12, 0x01, 'a', 0x12, 0x02, 'b', 'c'}},
      {"flags", true, [&](ObjectStreamer& s) { storeHash(s, flags); }, {0x13, 0x01, 0x12, 0x01, 'x', 0x01}},
      {"numbers le", true, [&](ObjectStreamer& s) { storeHash(s, numbers); },
       {0x13, 0x01, 0x12, 0x01, 'k', 0x05, 0x00, 0x00, 0x00}},
      {"numbers be", false, [&](ObjectStreamer& s) { storeHash(s, numbers); },
       {0x13, 0x01, 0x12, 0x01, 'k', 0x00, 0x00, 0x00, 0x05}},
      {"ints be", false, [&](ObjectStreamer& s) { storeList(s, ints); },
       {0x14, 0x02, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"nested", true, [&](ObjectStreamer& s) { storeList(s, nested); },
       {0x14, 0x02, 0x00, 0x14, 0x01, 0x12, 0x01, 'a', 0x00, 0x14, 0x00}},
      {"by value", true, [&](ObjectStreamer& s) { persistTo(s, strings); },
       {0x00, 0x14, 0x02, 0x12, 0x01, 'a', 0x12, 0x02, 'b', 'c'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stored(c.write, c.order), c.expected);
  }
}

TEST(ContainerStore, WholeObjectStreamWithHashByValue) {
  Hash<String, String> h;
  h.set("a", "b");
  MemStream m;
  {
    ObjectStreamer s(&m, false);
    persistTo(s, h);
  }
  EXPECT_EQ(bytesOf(m), (Bytes{0x05, 0x00, 0x13, 0x01, 0x12, 0x01, 'a', 0x12, 0x01, 'b'}));

  std::unique_ptr<MemStream> in(m.createReader());
  ObjectStreamer r(in.get(), false);
  Hash<String, String> back;
  // Reading replaces the contents, so this entry must be gone and the size must be 1.
  back.set("old", "gone");
  persistFrom(r, back);
  EXPECT_EQ(back.size(), 1);
  EXPECT_STREQ(back.get("a").getChars(), "b");
}

TEST(ContainerStore, RoundTripsNestedContainers) {
  // The reader is set to the writer's byte order by hand in each round; integers would come out
  // reversed otherwise.
  for (bool order : {true, false}) {
    Hash<String, List<int>> h;
    for (int i = 0; i < 100; ++i) h.set(String::format("k%d", i), List<int>(i, -i));
    Hash<int, Hash<String, bool>> tables;
    // Indexing with an absent key creates its entry, here an empty inner hash that is then filled
    // in place.
    tables[3].set("yes", true);
    tables[-7].set("no", false);
    MemStream m;
    m.setByteOrder(order);
    {
      ObjectStreamer s(&m, false);
      storeHash(s, h);
      storeHash(s, tables);
    }
    std::unique_ptr<MemStream> in(m.createReader());
    in->setByteOrder(order);
    ObjectStreamer r(in.get(), false);
    Hash<String, List<int>> h2;
    Hash<int, Hash<String, bool>> tables2;
    // Both tables share one streamer, so they have to be read in the order in which they were
    // written.
    loadHash(r, h2);
    loadHash(r, tables2);
    EXPECT_EQ(h2.size(), 100);
    EXPECT_EQ(h2.getBucketCount(), 197);
    EXPECT_EQ(h2.get("k42").get(1), -42);
    EXPECT_EQ(tables2.size(), 2);
    EXPECT_TRUE(tables2.get(3).get("yes"));
    EXPECT_FALSE(tables2.get(-7).get("no"));
    // Nothing may be left over: a reader that took too few bytes would still stand before the end.
    EXPECT_EQ(in->tell(), in->size());
  }
}

TEST(ContainerStore, CurrentHashIsRehashedAfterReading) {
  // The count says 3, but the pairs are a = 1, b = 0 and a = 0. The repeated key leaves 2 entries.
  Bytes b = {0x13, 0x03, 0x12, 0x01, 'a', 0x01, 0x12, 0x01, 'b', 0x00, 0x12, 0x01, 'a', 0x00};
  load(b, [](ObjectStreamer& r) {
    Hash<String, bool> h;
    loadHash(r, h);
    EXPECT_EQ(h.getBucketCount(), 5);
    EXPECT_EQ(h.size(), 2);
    EXPECT_FALSE(h.get("a"));  // a key that comes twice keeps the value read last
  });
}

TEST(ContainerStore, ReadsOlderListForm) {
  for (bool order : {true, false}) {
    // The older form opens with a four-byte marker in place of the tag and stores the count as a
    // full integer, so 2 is 02 00 00 00 or 00 00 00 02 depending on the byte order. The strings
    // are stored as they are in the current form.
    Bytes b = Bytes{0x01, 0x74, 0x73, 0x4C} + (order ? u32le(2) : u32be(2)) +
              Bytes{0x12, 0x01, 'p', 0x12, 0x02, 'q', 'r'};
    load(
        b,
        [](ObjectStreamer& r) {
          List<String> l;
          loadList(r, l);
          ASSERT_EQ(l.size(), 2);
          EXPECT_STREQ(l[0].getChars(), "p");
          EXPECT_STREQ(l[1].getChars(), "qr");
        },
        order);
  }
}

// This form holds a list of all keys and then a list of all values, each after a 00 byte, and
// pairs them by position: "a" with 1 and "b" with 2. Here the keys use the current list form and
// the values the older one, so the two can be mixed.
TEST(ContainerStore, ReadsSecondOlderHashForm) {
  Bytes keys = Bytes{0x14, 0x02, 0x12, 0x01, 'a', 0x12, 0x01, 'b'};
  Bytes values = Bytes{0x01, 0x74, 0x73, 0x4C} + u32le(2) + u32le(1) + u32le(2);
  load(Bytes{0x02, 0x68, 0x73, 0x48, 0x00} + keys + Bytes{0x00} + values, [](ObjectStreamer& r) {
    Hash<String, int> h;
    loadHash(r, h);
    EXPECT_EQ(h.size(), 2);
    EXPECT_EQ(h.get("a"), 1);
    EXPECT_EQ(h.get("b"), 2);
    EXPECT_EQ(h.getBucketCount(), 5);
  });
  // Fewer values than keys: the list's index error.
  Bytes shortValues = {0x14, 0x01, 0x01, 0x00, 0x00, 0x00};
  load(Bytes{0x02, 0x68, 0x73, 0x48, 0x00} + keys + Bytes{0x00} + shortValues, [](ObjectStreamer& r) {
    Hash<String, int> h;
    expectMessage([&] { loadHash(r, h); }, "FatalErrorException", "List index out of range : 1 (have 1)");
  });
}

// First older hash form: bucket count, then per bucket a byte and a list of
// node pointers.
Bytes oldHashV1() {
  // A node is 00 for a new object, its id, its key and its value. Later mentions of the same node
  // need just 01 and the id.
  Bytes node0 = Bytes{0x00} + u32le(0) + Bytes{0x12, 0x01, 'x'} + u32le(10);
  Bytes node1 = Bytes{0x00} + u32le(1) + Bytes{0x12, 0x01, 'y'} + u32le(20);
  Bytes node2 = Bytes{0x00} + u32le(2) + Bytes{0x12, 0x01, 'z'} + u32le(30);
  // Three buckets: the first lists node0 and node1, the second is empty, and the third uses the
  // older list form with a count of 2, for node2 and a null pointer written as 02.
  return Bytes{0x01, 0x68, 0x73, 0x48} + u32le(3) + Bytes{0x00, 0x14, 0x02} + node0 + node1 + Bytes{0x00, 0x14, 0x00} +
         Bytes{0x00, 0x01, 0x74, 0x73, 0x4C} + u32le(2) + node2 + Bytes{0x02};
}

TEST(ContainerStore, ReadsFirstOlderHashFormWithWarning) {
  load(oldHashV1(), [](ObjectStreamer& r) {
    Hash<String, int> h;
    // Stderr is captured so that the warning can be compared in full, including its line end.
    testing::internal::CaptureStderr();
    loadHash(r, h);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "WARNING : Hash::persistFrom : reading old format version 1\n");
    EXPECT_EQ(h.size(), 3);
    EXPECT_EQ(h.get("x"), 10);
    EXPECT_EQ(h.get("y"), 20);
    EXPECT_EQ(h.get("z"), 30);
    // The stored table had 3 buckets. The loaded one has 5, so the entries are placed anew and the
    // old layout is not kept.
    EXPECT_EQ(h.getBucketCount(), 5);
  });
}

TEST(ContainerStore, FirstOlderHashFormWithSharedOrForeignNodes) {
  // The node of id 0 listed again in a second bucket: one entry, freed once.
  Bytes shared = Bytes{0x01, 0x68, 0x73, 0x48} + u32le(2) + Bytes{0x00, 0x14, 0x01, 0x00} + u32le(0) +
                 Bytes{0x12, 0x01, 'x'} + u32le(10) + Bytes{0x00, 0x14, 0x01, 0x01} + u32le(0);
  load(shared, [](ObjectStreamer& r) {
    Hash<String, int> h;
    testing::internal::CaptureStderr();
    loadHash(r, h);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.size(), 1);
    EXPECT_EQ(h.get("x"), 10);
  });
  // A back-reference to an object that is not a node of this table.
  Bytes foreign = Bytes{0x01, 0x68, 0x73, 0x48} + u32le(1) + Bytes{0x00, 0x14, 0x01, 0x01} + u32le(9);
  // Id 9 is registered beforehand as a plain int, so the lookup succeeds and the reader has to
  // notice that the object is no node.
  load(foreign, [](ObjectStreamer& r) {
    int other = 0;
    r.addLoadedObject(9, &other);
    Hash<String, int> h;
    testing::internal::CaptureStderr();
    expectMessage([&] { loadHash(r, h); }, "BadStreamFormatException", "Hash::persistFrom : bad stream format\n");
    // Reached even though loading throws, because expectMessage() swallows the exception; the
    // capture has to be closed before another can start.
    testing::internal::GetCapturedStderr();
  });
}

// The first digit of a tag is its version and the second its kind: 24 is a list of an unknown
// version, while 13 is no list at all. A fault inside a nested value is reported by that value's
// reader, so bad keys in a hash give a List message and a bad string gives a Stream one.
TEST(ContainerStore, FormatErrors) {
  struct Case {
    const char* name;
    bool list;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"list tag 24", true, {0x24, 0x00}, "List::persistFrom : unknown format version\n"},
      {"list tag 13", true, {0x13, 0x00}, "List::persistFrom : bad stream format\n"},
      {"list Lsu", true, {0x01, 0x74, 0x73, 0x4D}, "List::persistFrom : bad stream format\n"},
      {"hash tag 14", false, {0x14, 0x00}, "Hash::persistFrom : bad stream format\n"},
      {"hash tag 23", false, {0x23, 0x00}, "Hash::persistFrom : unknown format version\n"},
      {"hash Hsi", false, {0x02, 0x68, 0x73, 0x49}, "Hash::persistFrom : bad stream format\n"},
      {"hash v2 bad keys", false, {0x02, 0x68, 0x73, 0x48, 0x00, 0x24}, "List::persistFrom : unknown format version\n"},
      {"string element", true, {0x14, 0x01, 0x13}, "Stream::readString : bad stream format\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.bytes, [&](ObjectStreamer& r) {
      List<String> l;
      Hash<String, String> h;
      expectMessage([&] { c.list ? loadList(r, l) : loadHash(r, h); }, "BadStreamFormatException", c.message);
    });
  }
}

TEST(ContainerStore, ErrorLeavesWhatWasRead) {
  // The third string has tag 22 instead of 12. By then "old" has been dropped and "a" and "b" are
  // stored, and they stay.
  Bytes b = {0x14, 0x03, 0x12, 0x01, 'a', 0x12, 0x01, 'b', 0x22, 0x00};
  load(b, [](ObjectStreamer& r) {
    List<String> l(String("old"));
    EXPECT_THROW(loadList(r, l), BadStreamFormatException);
    ASSERT_EQ(l.size(), 2);
    EXPECT_STREQ(l[1].getChars(), "b");
  });
}

// Counts come from the data, so one that is negative or larger than the data can fill must end in
// a format error. "truncated ints" promises 3 values but holds one and a single byte of the next;
// "truncated pairs" promises 2 pairs but holds just 1 = 2.
TEST(ContainerStore, DamagedCountsAndTruncationFail) {
  struct Case {
    const char* name;
    bool list;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"huge list count", true, {0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x01}, "List::persistFrom : bad stream format\n"},
      {"negative list count", true, Bytes{0x01, 0x74, 0x73, 0x4C} + u32le(0xFFFFFFFF),
       "List::persistFrom : bad stream format\n"},
      {"truncated ints", true, Bytes{0x14, 0x03} + u32le(1) + Bytes{0x02}, "List::persistFrom : bad stream format\n"},
      {"huge hash count", false, Bytes{0x13, 0xFF, 0xFF, 0xFF, 0x7F} + u32le(1), "Hash::persistFrom : bad stream format\n"},
      {"truncated pairs", false, Bytes{0x13, 0x02} + u32le(1) + u32le(2),
       "Hash::persistFrom : bad stream format\n"},
      {"huge v1 bucket count", false, Bytes{0x01, 0x68, 0x73, 0x48} + u32le(0x7FFFFFFF),
       "Hash::persistFrom : bad stream format\n"},
      {"negative v1 bucket count", false, Bytes{0x01, 0x68, 0x73, 0x48} + u32le(0x80000000),
       "Hash::persistFrom : bad stream format\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Over a memory stream (size known) and a stream of unknown size.
    for (bool known : {true, false}) {
      Bytes all = Bytes{0x05} + c.bytes;
      MemStream m(all.data(), static_cast<int>(all.size()));
      SmartPtr<VectorStream> v(new VectorStream(all));
      // The cast gives both branches the common type Stream*, which the conditional needs.
      Stream* in = known ? static_cast<Stream*>(&m) : v.get();
      ObjectStreamer r(in, false);
      List<int> l;
      Hash<int, int> h;
      // The first older hash form prints a warning, which is kept out of the test output; the text
      // is not checked here.
      testing::internal::CaptureStderr();
      expectMessage([&] { c.list ? loadList(r, l) : loadHash(r, h); }, "BadStreamFormatException", c.message);
      testing::internal::GetCapturedStderr();
    }
  }
}

// A list of raw pointers does not own its objects. Loading drops the old pointer without deleting
// it, so the test still deletes kept itself, as well as the new object that the reader made.
TEST(ContainerStore, PointerListReadingKeepsOldObjects) {
  Item* kept = new Item;
  // One element: 00 for a new object, id 0, then the 5 that Item reads into n.
  Bytes b = Bytes{0x14, 0x01, 0x00} + u32le(0) + u32le(5);
  load(b, [&](ObjectStreamer& r) {
    List<Item*> l;
    l.add(kept);
    int destroyed = Item::s_destroyed;
    loadList(r, l);
    EXPECT_EQ(Item::s_destroyed, destroyed);
    ASSERT_EQ(l.size(), 1);
    EXPECT_NE(l[0], kept);
    EXPECT_EQ(l[0]->n, 5);
    delete l[0];
  });
  delete kept;
}

TEST(ContainerStore, SharedSmartPtrElementsComeBackAsOneObject) {
  SmartPtr<Item> one(new Item);
  one->n = 3;
  List<SmartPtr<Item>> l;
  l.add(one);
  l.add(one);
  l.add(SmartPtr<Item>());
  Bytes b = stored([&](ObjectStreamer& s) { storeList(s, l); });
  // The first mention writes the object in full as 00, id 0 and n = 3; the second is just 01 and
  // id 0, and the null pointer is 02.
  EXPECT_EQ(b, (Bytes{0x14, 0x03, 0x00} + u32le(0) + u32le(3) + Bytes{0x01} + u32le(0) + Bytes{0x02}));
  load(b, [](ObjectStreamer& r) {
    List<SmartPtr<Item>> back;
    loadList(r, back);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0], back[1]);
    // The list's two, and the reader's own hold while it reads.
    EXPECT_EQ(back[0]->getRefCount(), 3);
    EXPECT_EQ(back[0]->n, 3);
    EXPECT_TRUE(isNULL(back[2]));
  });
}

TEST(ContainerStore, BackReferenceToUnreadIdFails) {
  // The first element is a new object with id 0, and the second refers back to id 1, which has not
  // been read. The list keeps the one good element.
  Bytes b = Bytes{0x14, 0x02, 0x00} + u32le(0) + u32le(1) + Bytes{0x01} + u32le(1);
  load(b, [](ObjectStreamer& r) {
    List<SmartPtr<Item>> back;
    expectMessage([&] { loadList(r, back); }, "FatalErrorException", "AlreadyLoaded failed");
    EXPECT_EQ(back.size(), 1);
  });
}

}  // namespace
}  // namespace storetest

// The members write the same bytes as storeList(), starting at the tag, without the 00 that the
// free persistTo() puts first.
TEST(ContainerStore, MembersWriteAndReadTheStoredForm) {
  using namespace storetest;
  List<String> list;
  list.add("a");
  list.add("bc");
  EXPECT_EQ(stored([&](ObjectStreamer& s) { list.persistTo(s); }),
            (Bytes{0x14, 0x02, 0x12, 0x01, 0x61, 0x12, 0x02, 0x62, 0x63}));
  List<String> back;
  load(Bytes{0x14, 0x02, 0x12, 0x01, 0x61, 0x12, 0x02, 0x62, 0x63}, [&](ObjectStreamer& s) { back.persistFrom(s); });
  ASSERT_EQ(back.size(), 2);
  EXPECT_STREQ(back.get(1).getChars(), "bc");

  Hash<String, String> table;
  table.set("a", "b");
  Bytes form = stored([&](ObjectStreamer& s) { table.persistTo(s); });
  Hash<String, String> copy;
  load(form, [&](ObjectStreamer& s) { copy.persistFrom(s); });
  EXPECT_STREQ(copy.get("a").getChars(), "b");
}
