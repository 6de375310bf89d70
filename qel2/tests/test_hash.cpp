/*
 * Exercises Hash through what callers can observe: the hash and bucket of a key, the order in
 * which keys and values are listed, lookups and their error texts, and what becomes of values on
 * copying, clearing and deleting. Listing runs from the last bucket to the first, with the entries
 * of one bucket in adding order, so the expected orders follow from hash modulo bucket count,
 * which is 97 by default. Small helpers turn key lists into standard vectors and errors into
 * strings for comparison. The tests share no objects, but the calls within a test build on each
 * other, so moving one changes later expectations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qel2/hash.h"

using Qel::FatalErrorException;
using Qel::Hash;
using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// A colour-like key type of the tests' own, with its key functions declared
// next to it, as a key type of another module would.
namespace hashtest {

// The int arguments are narrowed to bytes, so a channel of 256 would be stored as 0. A
// default-constructed colour is opaque black.
struct Rgba {
  Rgba() = default;
  Rgba(int red, int green, int blue, int alpha = 255) : r(red), g(green), b(blue), a(alpha) {}
  virtual ~Rgba() = default;
  // Red takes the top byte, then alpha, blue and green: Rgba(1, 2, 3) with its default alpha of
  // 255 gives 0x01FF0302. The four ranges do not overlap, so different colours get different keys.
  // The casts come before the shifts because a byte is otherwise promoted to int, where a red of
  // 128 or more shifted by 24 would reach the sign bit.
  uint32_t toKey() const {
    return (uint32_t(r) << 24) | (uint32_t(a) << 16) | (uint32_t(b) << 8) | uint32_t(g);
  }
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Comparing the packed keys keeps equality and hashKey in step: equal colours must hash alike, or
// a lookup would search the wrong bucket. Alpha counts too.
bool operator==(const Rgba& x, const Rgba& y) { return x.toKey() == y.toKey(); }
// This and keyToString stand in the namespace of Rgba so that an unqualified call with an Rgba
// argument finds them by argument-dependent lookup.
uint32_t hashKey(const Rgba& c) { return c.toKey(); }
String keyToString(const Rgba& c) { return String::format("(%d, %d, %d, %d)", c.r, c.g, c.b, c.a); }

}  // namespace hashtest

namespace {

using hashtest::Rgba;

struct Shared : Qel::RefCountedObject {};
struct Widget {};

// Adds one to the caller's counter on destruction. The counter is borrowed, so it must outlive the
// object.
struct Counted {
  explicit Counted(int* deaths) : m_deaths(deaths) {}
  virtual ~Counted() { ++*m_deaths; }
  int* m_deaths;
};

// Keeps the listing order, which the order tests compare directly. The overload for int keys below
// is chosen by the key type of the table.
template <class V>
std::vector<std::string> keysOf(const Hash<String, V>& h) {
  List<String> keys = h.getKeys();
  std::vector<std::string> v;
  for (int i = 0; i < keys.size(); ++i) v.push_back(keys[i].getChars());
  return v;
}

template <class V>
std::vector<int> keysOf(const Hash<int, V>& h) {
  List<int> keys = h.getKeys();
  std::vector<int> v;
  for (int i = 0; i < keys.size(); ++i) v.push_back(keys[i]);
  return v;
}

// Catches just FatalErrorException; an exception of another type passes through and fails the
// calling test. The text is copied into the returned string before the exception object goes away.
std::string missingKeyMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalErrorException& e) {
    return e.getMessage();
  }
  return "(nothing raised)";
}

// Looks keys up through filterKey in lower case and counts operator[] additions.
class LowerCaseHash : public Hash<String, int> {
 public:
  // A lookup for "aBc" becomes one for "abc", so spellings that differ in case reach the same
  // entry.
  String filterKey(const String& key) const override { return key.lower(); }
  void onKeyAdded(const String&) override { ++added; }
  int added = 0;
};

}  // namespace

TEST(HashKeys, TextHashAndBuckets) {
  struct Case {
    const char* text;
    uint32_t hash;
    int bucket97;
  } cases[] = {{"", 0u, 0}, {"a", 3007u, 0}, {"ab", 96255u, 31}, {"abc", 2986974u, 53}, {"\xE9", 4294966583u, 1}};
  // The table stays empty: bucketIndex needs just the bucket count. For "ab" the hash is (97 * 31
  // + 98) * 31 = 96255, and 96255 % 97 = 31. The byte 0xE9 counts as -23, giving -713 modulo 2^32.
  Hash<String, int> h;
  for (const Case& c : cases) {
    EXPECT_EQ(Qel::hashKey(c.text), c.hash) << c.text;
    EXPECT_EQ(Qel::hashKey(String(c.text)), c.hash) << c.text;
    EXPECT_EQ(h.bucketIndex(c.text), c.bucket97) << c.text;
  }
}

// Texts of every length up to 40, with bytes above 0x7F: the hash, and
// each text found again in a table of them all (and its prefixes apart).
TEST(HashKeys, TextHashOfEveryLengthIsTheBytewiseOne) {
  // Grows by one byte per round, so round n sees a text of n bytes and the table ends up with 41
  // keys, the empty text included, each a prefix of the next.
  std::string text;
  Hash<String, int> prefixes;
  for (int n = 0; n <= 40; ++n) {
    uint32_t expected = 0;
    // The cast to signed char fixes the sign of bytes above 0x7F whether or not plain char is
    // signed on the platform. The first byte added is 0x80, so the text of length 1 hashes to -128
    // * 31 modulo 2^32, which is 4294963328.
    for (char c : text) expected = expected * 31 + static_cast<uint32_t>(static_cast<signed char>(c));
    expected *= 31;
    EXPECT_EQ(Qel::hashKey(text.c_str()), expected) << n;
    EXPECT_EQ((Hash<String, int>().bucketIndex(text.c_str())), static_cast<int>(expected % 97)) << n;
    prefixes.set(text.c_str(), n);
    // Every third byte lies above 0x7F; the largest, at n = 39, is 0x80 + 117 = 245 and still fits
    // in a byte.
    text.push_back(static_cast<char>(n % 3 == 0 ? 0x80 + n * 3 : 'a' + n % 26));
  }
  ASSERT_EQ(prefixes.size(), 41);
  for (int n = 0; n <= 40; ++n) EXPECT_EQ(prefixes.get(text.substr(0, n).c_str()), n) << n;
}

TEST(HashKeys, IntegerAndPointerKeys) {
  EXPECT_EQ((Hash<int, int>().bucketIndex(-1)), 34);  // -1 divides as 4294967295
  EXPECT_EQ((Hash<unsigned long, int>().bucketIndex(4294967295ul)), 34);
  EXPECT_EQ(Qel::hashKey(123), 123u);
  // A made-up address that is hashed and printed but must not be dereferenced.
  auto* w = reinterpret_cast<Widget*>(uintptr_t(0xABCDEF));
  EXPECT_EQ(Qel::hashKey(w), 0xABCDEFu);
  EXPECT_STREQ(Qel::keyToString(w).getChars(), "0x00ABCDEF");
  SmartPtr<Shared> p(new Shared);
  // A handle hashes by the address it holds, so two handles to the same object are the same key.
  EXPECT_EQ(Qel::hashKey(p), Qel::hashKey(static_cast<const void*>(p.get())));
}

TEST(HashKeys, ChooseBucketCount) {
  struct Case {
    int n, expected;
  } cases[] = {{-3, 5}, {0, 5}, {5, 5}, {6, 11}, {11, 11}, {12, 23}, {97, 97},
               {98, 197}, {3203, 3203}, {6421, 6421}, {6422, 6421}, {100000, 6421}};
  // The result is the smallest available size not below n, with 5 as the floor and 6421 as the
  // ceiling. So 98 goes up to 197, while 6422 and 100000 both stay at 6421 and buckets then have
  // to share more entries.
  for (const Case& c : cases) EXPECT_EQ((Hash<String, int>::chooseBucketCount(c.n)), c.expected) << c.n;
}

TEST(HashOrder, IntKeysBeforeAndAfterSetRemoveRehash) {
  Hash<int, String> h;
  EXPECT_EQ(h.getBucketCount(), 97);
  for (int k : {1, 98, 2, 0}) h.set(k, String::format("v%d", k));
  EXPECT_EQ(keysOf(h), (std::vector<int>{2, 1, 98, 0}));  // bucket 2, bucket 1 in adding order, bucket 0
  // Removing 1 and setting it again moves it behind 98 in bucket 1, because a key that was absent
  // is appended to its bucket.
  h.remove(1);
  EXPECT_EQ(keysOf(h), (std::vector<int>{2, 98, 0}));
  h.set(1, "again");
  EXPECT_EQ(keysOf(h), (std::vector<int>{2, 98, 1, 0}));
  h.set(98, "new");  // a present key keeps its place
  EXPECT_EQ(keysOf(h), (std::vector<int>{2, 98, 1, 0}));
  EXPECT_STREQ(h.get(98).getChars(), "new");

  List<String> values = h.getValues();
  ASSERT_EQ(values.size(), 4);
  EXPECT_STREQ(values[0].getChars(), "v2");
  EXPECT_STREQ(values[1].getChars(), "new");
  EXPECT_STREQ(values[2].getChars(), "again");
  EXPECT_STREQ(values[3].getChars(), "v0");

  // Entries are moved in listing order: 2, 98, 1, 0 land in buckets 2, 3, 1 and 0 of 5, and
  // reading from the last bucket down gives 98, 2, 1, 0.
  h.rehash();  // 4 entries: 5 buckets
  EXPECT_EQ(h.getBucketCount(), 5);
  EXPECT_EQ(keysOf(h), (std::vector<int>{98, 2, 1, 0}));
  EXPECT_STREQ(h.get(1).getChars(), "again");
}

TEST(HashOrder, StringKeysBeforeAndAfterSetRemoveRehash) {
  Hash<String, int> h;
  h.set("a", 1);
  h.set("ab", 2);
  h.set("abc", 3);
  h.set("", 4);  // shares bucket 0 with "a", behind it
  EXPECT_EQ(keysOf(h), (std::vector<std::string>{"abc", "ab", "a", ""}));
  h.remove("");
  EXPECT_EQ(keysOf(h), (std::vector<std::string>{"abc", "ab", "a"}));
  // With 5 buckets "abc" goes to 2986974 % 5 = 4, "a" to 3007 % 5 = 2 and "ab" to 96255 % 5 = 0,
  // so "a" and "ab" change places although no entry was touched.
  h.rehash();
  EXPECT_EQ(h.getBucketCount(), 5);
  EXPECT_EQ(keysOf(h), (std::vector<std::string>{"abc", "a", "ab"}));
  h.set("b", 5);  // bucket 3 of 5
  EXPECT_EQ(keysOf(h), (std::vector<std::string>{"abc", "b", "a", "ab"}));
  h.remove("a");
  h.set("ab", 20);
  EXPECT_EQ(keysOf(h), (std::vector<std::string>{"abc", "b", "ab"}));
  EXPECT_EQ(h.get("ab"), 20);
  EXPECT_EQ(h.get("abc"), 3);
}

// A table holds no bucket lists until its first entry; until then every
// member answers as for 97 empty buckets.
TEST(HashOrder, AnUnfilledTableAnswersAsEmptyBuckets) {
  const Hash<String, int> empty;
  EXPECT_EQ(empty.getBucketCount(), 97);
  EXPECT_TRUE(empty.getBucket(96).isEmpty());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.size(), 0);
  EXPECT_FALSE(empty.hasKey("a"));
  EXPECT_EQ(empty.findNode("a"), nullptr);
  EXPECT_EQ(empty.getKeys().size(), 0);
  EXPECT_THROW(empty.get("a"), FatalErrorException);

  // Copying, removing, clearing and rehashing must all cope with a table that has had no entry
  // yet. The rehash changes the count from 97 to 5 even so, and the first addition must then use
  // the new count.
  Hash<String, int> copy(empty);
  EXPECT_EQ(copy.remove("a"), 0);
  copy.clear();
  copy.rehash();
  EXPECT_EQ(copy.getBucketCount(), 5);
  copy["b"] = 2;  // bucket 3 of 5
  EXPECT_EQ(copy.getBucket(3).size(), 1);
  EXPECT_EQ(copy.get("b"), 2);

  copy.initBuckets(11);  // drops the entries, keeps the new count
  EXPECT_EQ(copy.getBucketCount(), 11);
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(copy.getBucket(10).isEmpty());
  copy.set("b", 3);
  EXPECT_EQ(keysOf(copy), (std::vector<std::string>{"b"}));
  EXPECT_EQ(copy.get("b"), 3);
}

// The table beside a model of what its order is made of: the entries in the
// order they were added and the bucket count. Adds, replacements, removals
// and rehashes of thousands of keys, with the index growing many times, must
// keep the model's order (buckets from the last, each in adding order) and
// find every key.
TEST(HashOrder, GrowingTableKeepsTheOrderOfItsBuckets) {
  // A slow reference for the order: it keeps the adding order in a vector and derives the listing
  // from it on demand, sharing just hashKey and chooseBucketCount with the table under test.
  struct Model {
    std::vector<std::string> added;  // in adding order
    std::map<std::string, int> values;
    uint32_t buckets = 97;
    std::vector<std::string> order() const {
      std::vector<std::pair<uint32_t, std::string>> byBucket;
      for (const std::string& key : added) byBucket.emplace_back(Qel::hashKey(key.c_str()) % buckets, key);
      // Sorts by descending bucket. The sort must be stable, since entries of one bucket compare
      // as equal and have to stay in adding order.
      std::stable_sort(byBucket.begin(), byBucket.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      std::vector<std::string> keys;
      for (const auto& entry : byBucket) keys.push_back(entry.second);
      return keys;
    }
    void set(const std::string& key, int value) {
      // A present key gets its new value without a second place in the adding order.
      if (!values.count(key)) added.push_back(key);
      values[key] = value;
    }
    void remove(const std::string& key) {
      if (!values.erase(key)) return;
      added.erase(std::find(added.begin(), added.end(), key));
    }
    void rehash() {
      const uint32_t n = static_cast<uint32_t>(Hash<String, int>::chooseBucketCount(static_cast<int>(added.size())));
      if (n == buckets) return;
      // The moved entries are re-added in the listing order of the old buckets, so that order has
      // to be taken before the count changes. With the same count the listing would come out
      // unchanged, hence the early return.
      added = order();
      buckets = n;
    }
  };
  Hash<String, int> h;
  Model model;
  // An ASSERT in here ends just this lambda, not the test, so the steps after a failed check still
  // run.
  auto check = [&](const char* step) {
    ASSERT_EQ(keysOf(h), model.order()) << step;
    ASSERT_EQ(h.size(), static_cast<int>(model.added.size())) << step;
    ASSERT_EQ(h.getBucketCount(), static_cast<int>(model.buckets)) << step;
    for (const auto& [key, value] : model.values) ASSERT_EQ(h.get(key.c_str()), value) << step << " " << key;
    List<int> values = h.getValues();
    std::vector<std::string> keys = model.order();
    for (int i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], h.get(keys[i].c_str())) << step;
  };
  for (int i = 0; i < 3000; ++i) {
    // 7 and 3001 have no common factor, so the 3000 keys are distinct and arrive out of numeric
    // order. The one number below 3001 left out is 2994.
    const std::string key = "key" + std::to_string(i * 7 % 3001);
    h.set(key.c_str(), i);
    model.set(key, i);
  }
  check("added");
  // Key 2994 was not added, so this loop also removes an absent key: 999 entries go and 2001 stay.
  for (int i = 0; i < 3000; i += 3) {
    const std::string key = "key" + std::to_string(i);
    h.remove(key.c_str());
    model.remove(key);
  }
  for (int i = 0; i < 600; i += 2) {
    const std::string key = "key" + std::to_string(i);
    h.set(key.c_str(), -i);  // removed keys come back at the end, others keep their place
    model.set(key, -i);
  }
  check("removed and set again");
  h.rehash();
  model.rehash();
  check("rehashed");
  for (int i = 0; i < 5000; ++i) {
    const std::string key = "more" + std::to_string(i);
    h.set(key.c_str(), i);
    model.set(key, i);
  }
  check("added after the rehash");
  Hash<String, int> copy(h);
  EXPECT_EQ(keysOf(copy), keysOf(h));
  // Emptying the copy by initBuckets must also drop whatever the lookups use to find keys, or
  // "more1" would still be reported.
  copy.initBuckets(11);
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_FALSE(copy.hasKey("more1"));
}

// Entries appended without a look for their key (addKey, insert): the one
// added first is found, and removing it leaves the next.
TEST(HashOrder, DuplicateEntriesFindTheFirstAdded) {
  Hash<int, int> h;
  for (int i = 0; i < 40; ++i) h.insert(i, i);
  // Key 7 now has three entries with the values 7, 100 and 200 in that order, so the size is 42
  // for 40 distinct keys.
  h.insert(7, 100);
  h.insert(7, 200);
  EXPECT_EQ(h.size(), 42);
  EXPECT_EQ(h.get(7), 7);
  EXPECT_EQ(h.remove(7), 7);
  EXPECT_EQ(h.get(7), 100);
  h.addKey(200);
  EXPECT_TRUE(h.hasKey(200));
}

TEST(HashOrder, RehashBucketCounts) {
  struct Case {
    int entries, buckets;
  } cases[] = {{0, 5}, {3, 5}, {50, 97}, {98, 197}, {7000, 6421}};
  // With 7000 entries the count stops at 6421, so some buckets must hold several entries and every
  // key still has to be found.
  for (const Case& c : cases) {
    Hash<int, int> h;
    for (int i = 0; i < c.entries; ++i) h.set(i * 3, i);
    h.rehash();
    EXPECT_EQ(h.getBucketCount(), c.buckets) << c.entries;
    ASSERT_EQ(h.size(), c.entries);
    for (int i = 0; i < c.entries; ++i) ASSERT_EQ(h.get(i * 3), i);
  }
}

TEST(HashOrder, CopyKeepsOrderAssignmentUsesTargetBuckets) {
  Hash<String, int> source;
  source.set("a", 1);
  source.set("ab", 2);
  source.set("abc", 3);
  source.rehash();  // 5 buckets
  Hash<String, int> copy(source);
  EXPECT_EQ(copy.getBucketCount(), 5);
  EXPECT_EQ(keysOf(copy), keysOf(source));

  Hash<String, int> target;
  target.set("old", 9);
  // Assignment replaces the content but keeps the target's 97 buckets, whereas the copy
  // constructor took over the 5 of the source. The order therefore becomes that of 97 buckets:
  // "abc" in 53, "ab" in 31, "a" in 0.
  target = source;
  EXPECT_EQ(target.getBucketCount(), 97);
  EXPECT_EQ(keysOf(target), (std::vector<std::string>{"abc", "ab", "a"}));
  EXPECT_FALSE(target.hasKey("old"));

  Hash<String, int>& alias = target;
  // Assigning a table to itself must not clear it before its entries are read.
  target = alias;
  EXPECT_EQ(keysOf(target), (std::vector<std::string>{"abc", "ab", "a"}));
  // Adding a table to itself meets keys that are already present, so values are replaced and the
  // size stays 3.
  target.addAll(target);
  EXPECT_EQ(target.size(), 3);
  EXPECT_EQ(target.get("ab"), 2);
}

// Text keys are quoted, integers are printed as signed decimals, so 4294967295 shows as -1, and
// addresses get at least eight hexadecimal digits. The handle's message is built at run time
// because its address differs from run to run.
TEST(HashAccess, MissingKeyMessagesPerKeyType) {
  Hash<String, int> byName;
  Hash<int, int> byNumber;
  Hash<unsigned long, int> byId;
  Hash<Widget*, int> byAddress;
  Hash<SmartPtr<Shared>, int> byHandle;
  Hash<Rgba, int> byColour;
  SmartPtr<Shared> p(new Shared);
  const Hash<String, int>& constByName = byName;
  struct Case {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[&] { byName.get("abc"); }, "Hash key not found : \"abc\""},
      {[&] { constByName.get(""); }, "Hash key not found : \"\""},
      {[&] { byNumber.get(42); }, "Hash key not found : 42"},
      {[&] { byNumber.get(-7); }, "Hash key not found : -7"},
      {[&] { byId.get(4294967295ul); }, "Hash key not found : -1"},
      {[&] { byAddress.get(reinterpret_cast<Widget*>(uintptr_t(0x1234))); }, "Hash key not found : 0x00001234"},
      {[&] { byHandle.get(p); },
       String::format("Hash key not found : 0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(p.get())).getChars()},
      {[&] { byColour.get(Rgba(1, 2, 3)); }, "Hash key not found : (1, 2, 3, 255)"},
  };
  for (const Case& c : cases) EXPECT_EQ(missingKeyMessage(c.call), c.message);
  EXPECT_EQ(byName.size(), 0);
  EXPECT_FALSE(byName.hasKey("abc"));
}

TEST(HashAccess, IndexOperatorAddsMissingKeysOnly) {
  Hash<String, String> names;
  // The missing key is added with an empty string first and += then works on the stored value, so
  // the result is "abc" and not a change to a temporary.
  names["x"] += "abc";
  EXPECT_EQ(names.size(), 1);
  EXPECT_STREQ(names.get("x").getChars(), "abc");
  EXPECT_STREQ(names["x"].getChars(), "abc");
  EXPECT_EQ(names.size(), 1);
  EXPECT_STREQ(names["y"].getChars(), "");
  EXPECT_EQ(names.size(), 2);

  Hash<int, int> counts;
  EXPECT_EQ(counts[5], 0);  // a new plain value starts at zero
  counts[5] += 2;
  EXPECT_EQ(counts.get(5), 2);
  Hash<int, Widget*> pointers;
  EXPECT_EQ(pointers[1], nullptr);
}

TEST(HashAccess, ColourKeysThroughTheirOwnOverloads) {
  Hash<Rgba, String> h;
  h.set(Rgba(255, 0, 0), "red");
  h.set(Rgba(0, 255, 0), "green");
  h.set(Rgba(255, 0, 0), "still red");
  EXPECT_EQ(h.size(), 2);
  EXPECT_STREQ(h.get(Rgba(255, 0, 0)).getChars(), "still red");
  // Alpha is part of the key, so the half-transparent red is a different colour from the stored
  // opaque one.
  EXPECT_FALSE(h.hasKey(Rgba(255, 0, 0, 128)));
  // With green 1 and the other channels 0 the packed key is 1, hence bucket 1 of 97.
  EXPECT_EQ(h.bucketIndex(Rgba(0, 1, 0, 0)), 1);
  EXPECT_STREQ(h.remove(Rgba(0, 255, 0)).getChars(), "green");
  EXPECT_EQ(h.size(), 1);
}

TEST(HashAccess, FilterKeyAndOnKeyAddedHooks) {
  LowerCaseHash h;
  h.set("ABC", 1);
  EXPECT_EQ(h.added, 0);  // set does not run the hook
  EXPECT_TRUE(h.hasKey("abc"));
  EXPECT_EQ(h.get("aBc"), 1);
  // The key is found through its lower-case form, so the index operator adds nothing and the hook
  // stays silent.
  EXPECT_EQ(h["Abc"], 1);
  EXPECT_EQ(h.added, 0);
  h["NEW"] = 5;
  EXPECT_EQ(h.added, 1);
  EXPECT_EQ(h.get("new"), 5);
  EXPECT_EQ(h.size(), 2);
  EXPECT_EQ(h.findText("nEw")->value, 5);
  EXPECT_EQ(h.remove("ABC"), 1);
  // The message quotes the key as the caller wrote it, not its filtered form.
  EXPECT_EQ(missingKeyMessage([&] { h.get("Gone"); }), "Hash key not found : \"Gone\"");
}

TEST(HashAccess, KeysOfEqualHashStayApart) {
  // Both first steps give the same sum, 65 * 31 + 97 = 66 * 31 + 66 = 2112, so the two texts share
  // hash and bucket, and just comparing the texts themselves can separate them.
  ASSERT_EQ(Qel::hashKey("Aa"), Qel::hashKey("BB"));
  Hash<String, int> h;
  h.set("Aa", 1);
  h.set("BB", 2);
  EXPECT_EQ(h.get("Aa"), 1);
  EXPECT_EQ(h.get("BB"), 2);
  EXPECT_FALSE(h.hasKey("Ab"));
  EXPECT_EQ(h.findText("BB")->value, 2);
  EXPECT_EQ(h.findText("Ab"), nullptr);
  EXPECT_EQ(h.findText(nullptr), nullptr);
  EXPECT_EQ(h.remove("BB"), 2);
  EXPECT_FALSE(h.hasKey("BB"));
  EXPECT_TRUE(h.hasKey("Aa"));
}

TEST(HashAccess, SubclassKeepingTheKeysFindsThem) {
  struct Counting : Hash<String, int> {
    void onKeyAdded(const String&) override { ++added; }
    int added = 0;
  } h;
  // The index operator runs the hook and set does not, so two additions leave the counter at 1.
  h["a"] = 1;
  h.set("b", 2);
  EXPECT_EQ(h.added, 1);
  EXPECT_EQ(h.get("a"), 1);
  EXPECT_TRUE(h.hasKey("b"));
  EXPECT_EQ(h.remove("a"), 1);
  EXPECT_EQ(h.size(), 1);
}

TEST(HashAccess, LookupsKeepTheirCallTraceFrame) {
  Hash<String, int> h;
  h.set("x", 1);
  int depth = Qel::TraceFrame::depth();
  EXPECT_EQ(h.get("x"), 1);
  EXPECT_TRUE(h.hasKey("x"));
  EXPECT_EQ(Qel::TraceFrame::depth(), depth);
  try {
    h.get("y");
    FAIL();
  } catch (const FatalErrorException& e) {
    const Qel::TraceSnapshot& trace = e.getTrace();
    // The lookup's own frame is the last one in the trace taken when the error was raised.
    // Checking the count first also makes the index below valid, since depth + 1 is at least 1
    // here.
    ASSERT_EQ(trace.count, depth + 1);
    EXPECT_NE(std::string(trace.names[trace.count - 1]).find("::get("), std::string::npos)
        << trace.names[trace.count - 1];
  }
  // Unwinding must have popped the frame that the failed lookup pushed.
  EXPECT_EQ(Qel::TraceFrame::depth(), depth);
}

TEST(HashLifecycle, ClearAndIsEmpty) {
  Hash<String, int> h(11);
  EXPECT_TRUE(h.isEmpty());
  EXPECT_EQ(h.size(), 0);
  h.set("a", 1);
  EXPECT_FALSE(h.isEmpty());
  h.clear();
  EXPECT_TRUE(h.isEmpty());
  EXPECT_EQ(h.size(), 0);
  EXPECT_EQ(h.getBucketCount(), 11);
  EXPECT_THROW((Hash<String, int>(0)), Qel::AssertFailException);
}

TEST(HashLifecycle, RemoveReturnsValueOrDefault) {
  Hash<String, SmartPtr<Shared>> h;
  h.set("k", SmartPtr<Shared>(new Shared));
  SmartPtr<Shared> got = h.remove("k");
  ASSERT_TRUE(got);
  // The table gave up its reference on removal, so the returned handle is the sole owner.
  EXPECT_EQ(got->getRefCount(), 1);
  EXPECT_EQ(h.size(), 0);
  EXPECT_FALSE(h.remove("k"));
  Hash<int, int> numbers;
  numbers.set(0, 7);
  // 97 % 97 = 0 puts the absent key in the bucket of key 0; the default 0 comes back instead of
  // the stored 7.
  EXPECT_EQ(numbers.remove(97), 0);  // absent, though bucket 0 holds an entry
  EXPECT_EQ(numbers.size(), 1);
}

TEST(HashLifecycle, DeleteAllDeletesEachValueOnce) {
  int deaths = 0;
  Hash<String, Counted*> h;
  for (const char* k : {"a", "b", "c", "d"}) h.set(k, new Counted(&deaths));
  // deleteAll has to get past a null value, which adds nothing to the deaths. It makes five
  // entries, so the rehash picks 5 buckets.
  h.set("none", nullptr);
  h.rehash();
  Hash<String, Counted*> copy(h);  // shares the objects; must not delete them
  // The copy holds the same pointers, so clearing it before h.deleteAll() also leaves no dangling
  // pointers behind in it.
  copy.clear();
  EXPECT_EQ(deaths, 0);
  h.deleteAll();
  EXPECT_EQ(deaths, 4);
  EXPECT_TRUE(h.isEmpty());
  EXPECT_EQ(h.getBucketCount(), 5);
}

TEST(HashLifecycle, ContainerValuesAreDeepCopies) {
  Hash<String, List<String>> lists;
  lists["k"].add("one");
  Hash<String, List<String>> listsCopy(lists);
  listsCopy["k"].add("two");
  EXPECT_EQ(lists.get("k").size(), 1);
  EXPECT_EQ(listsCopy.get("k").size(), 2);

  Hash<String, Hash<String, int>> tables;
  tables["outer"].set("inner", 1);
  EXPECT_EQ(tables.get("outer").getBucketCount(), 97);
  Hash<String, Hash<String, int>> tablesCopy;
  // Assignment has to copy the inner tables as well, or setting "inner" through the copy would
  // change the original.
  tablesCopy = tables;
  tablesCopy["outer"].set("inner", 2);
  EXPECT_EQ(tables.get("outer").get("inner"), 1);
  EXPECT_EQ(tablesCopy.get("outer").get("inner"), 2);

  SmartPtr<Shared> p(new Shared);
  {
    SmartPtr<Hash<SmartPtr<Shared>, int>> held(new Hash<SmartPtr<Shared>, int>);
    held->set(p, 1);
    // One reference is p, the other the key stored in the table. Destroying the table at the end
    // of the block gives the latter back.
    EXPECT_EQ(p->getRefCount(), 2);
    EXPECT_EQ(held->get(p), 1);
  }
  EXPECT_EQ(p->getRefCount(), 1);
}
