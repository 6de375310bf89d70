// Hash<K,V>: a hash table mapping each key to one value.
//
// The bucket count (97 at first, changed only by rehash() and initBuckets())
// fixes the table order that getKeys(), saved tables and copies follow: the
// buckets from the last to the first (a key's bucket is hashKey(key) modulo
// the count), each bucket in the order its entries were added. Lookups do not
// walk these buckets: they go through an index of their own, a power of two
// of chains that doubles as entries are added, so a lookup stays one or two
// steps however large the table grows.
//
// A key type needs hashKey(key) -> uint32_t, keyToString(key) -> String (the
// key's text in messages) and ==. Key types of other modules declare their
// hashKey and keyToString overloads in their own namespace; the table finds
// them by argument-dependent lookup.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <type_traits>
#include <typeinfo>

#include "qel2/error.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/trace.h"

namespace Qel {

// Text: h = h * 31 + byte over the bytes read as signed values and the
// terminating zero.
uint32_t hashKey(const char* text);
uint32_t hashKey(int value);
// Addresses hash to their low 32 bits.
uint32_t hashKey(const void* address);
inline uint32_t hashKey(unsigned int value) { return hashKey(static_cast<int>(value)); }
inline uint32_t hashKey(long value) { return hashKey(static_cast<int>(value)); }
inline uint32_t hashKey(unsigned long value) { return hashKey(static_cast<int>(value)); }
inline uint32_t hashKey(const String& text) { return hashKey(text.getChars()); }
template <class T>
inline uint32_t hashKey(const SmartPtr<T>& p) {
  return hashKey(static_cast<const void*>(p.get()));
}

// The text between double quotes.
String keyToString(const char* text);
// "%d"; unsigned and long values print as the 32-bit int they hash as.
String keyToString(int value);
// "0x%08X" of the address.
String keyToString(const void* address);
inline String keyToString(unsigned int value) { return keyToString(static_cast<int>(value)); }
inline String keyToString(long value) { return keyToString(static_cast<int>(value)); }
inline String keyToString(unsigned long value) { return keyToString(static_cast<int>(value)); }
inline String keyToString(const String& text) { return keyToString(text.getChars()); }
template <class T>
inline String keyToString(const SmartPtr<T>& p) {
  return keyToString(static_cast<const void*>(p.get()));
}

namespace detail {
// hashKey(const char*) without a call-trace frame, for the table's own
// use. Eight bytes per step: h * 31^8 + b0 * 31^7 + ... + b7 is eight single
// steps, wrapping the same way.
inline uint32_t hashText(const char* text) {
  if (!text) return 0;
  const size_t n = std::strlen(text);
  const signed char* p = reinterpret_cast<const signed char*>(text);
  auto b = [p](size_t i) { return static_cast<uint32_t>(static_cast<int32_t>(p[i])); };
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    h = h * 2487512833u + b(i) * 1742810335u + b(i + 1) * 887503681u + b(i + 2) * 28629151u +
        b(i + 3) * 923521u + b(i + 4) * 29791u + b(i + 5) * 961u + b(i + 6) * 31u + b(i + 7);
  for (; i < n; ++i) h = h * 31u + b(i);
  return h * 31u;  // the terminating zero
}

// A hash of the text's bytes for a table's index of lookups (the table's
// order is hashKey's): eight bytes per step.
inline uint32_t lookupHashText(const char* text) {
  if (!text) text = "";
  const size_t n = std::strlen(text);
  constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  uint64_t w = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(&w, text + i, 8);
    h = (h ^ w) * kMix;
    h ^= h >> 31;
  }
  if (i < n) {
    if (n >= 8) {
      // The last eight bytes, overlapping the step before.
      std::memcpy(&w, text + n - 8, 8);
    } else if (n >= 4) {
      uint32_t a, z;
      std::memcpy(&a, text, 4);
      std::memcpy(&z, text + n - 4, 4);
      w = (static_cast<uint64_t>(a) << 32) | z;
    } else {
      w = 0;
      for (; i < n; ++i) w = (w << 8) | static_cast<unsigned char>(text[i]);
    }
    h = (h ^ w) * kMix;
  }
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// The hash of a table key: hashKey, found by argument-dependent lookup,
// inline and without frames for text and integer keys.
template <class K>
inline uint32_t tableHash(const K& key) {
  if constexpr (std::is_integral_v<K>)
    return static_cast<uint32_t>(static_cast<int>(key));
  else
    return hashKey(key);
}
inline uint32_t tableHash(const String& key) { return hashText(key.getChars()); }

// The hash a table's index of lookups takes: the table hash, but for texts
// one of eight bytes per step.
template <class K>
inline uint32_t lookupHash(const K& key) {
  return tableHash(key);
}
inline uint32_t lookupHash(const String& key) { return lookupHashText(key.getChars()); }

// Key equality in the table: ==, with texts compared inline.
template <class K>
inline bool tableKeysEqual(const K& a, const K& b) {
  return a == b;
}
inline bool tableKeysEqual(const String& a, const String& b) {
  return std::strcmp(a.getChars(), b.getChars()) == 0;
}

// The bucket count for n entries: the first of 5, 11, 23, ..., 6421 that is
// not smaller than n; 6421 above that.
int chooseBucketCount(int n);
}  // namespace detail

template <class K, class V>
struct HashNode {
  HashNode() : key(), value() {}

  void persistFrom(ObjectStreamer& streamer) { loadHashNode(streamer, *this); }

  K key;
  V value;
  // hashKey(key), kept by the table when it adds the node: the table order.
  uint32_t hash = 0;
  // lookupHash(key): the node's index chain.
  uint32_t lookupHash = 0;
  // The next node of the same index chain.
  HashNode* chain = nullptr;
  // Neighbours in the order the entries were added.
  HashNode* after = nullptr;
  HashNode* before = nullptr;
};

template <class K, class V>
class Hash : public RefCountedObject {
 public:
  using Node = HashNode<K, V>;
  using Bucket = List<Node*>;

  Hash();
  explicit Hash(int bucketCount);
  Hash(const Hash& other);
  Hash& operator=(const Hash& other);
  ~Hash() override;

  // Stored form in an object stream.
  void persistTo(ObjectStreamer& streamer) const { storeHash(streamer, *this); }
  void persistFrom(ObjectStreamer& streamer) { loadHash(streamer, *this); }

  // The key that the table stores and looks up.
  virtual K filterKey(const K& key) const { return key; }
  // A missing key raises FatalErrorException "Hash key not found : <key>".
  virtual V& get(const K& key);
  const V& get(const K& key) const { return const_cast<Hash*>(this)->get(key); }
  virtual void set(const K& key, const V& value);
  // Run by operator[] after it added a key.
  virtual void onKeyAdded(const K&) {}
  // The value, adding the key with a default value first when it is absent.
  virtual V& operator[](const K& key);
  virtual bool hasKey(const K& key) const;
  // Removes the key's entry and returns its value; a default value when the
  // key is absent.
  virtual V remove(const K& key);

  void clear();
  // Deletes every value object, then clears the table.
  void deleteAll()
    requires(std::is_pointer_v<V> && std::is_object_v<std::remove_pointer_t<V>>);
  int size() const { return m_nCount; }
  bool isEmpty() const { return m_nCount == 0; }
  // Keys and values in table order: buckets from the last to the first, each
  // bucket in the order its entries were added.
  List<K> getKeys() const;
  List<V> getValues() const;
  // Calls f(node) for every entry in table order; f must not change the table.
  template <class F>
  void forEachNode(F f) const;
  void addAll(const Hash& other);
  // Sets the bucket count that fits the number of entries (the table order
  // changes with it); lookups need no rehash.
  void rehash();
  static int chooseBucketCount(int n);
  // Drops every entry and sets the bucket count.
  void initBuckets(int n);

  int getBucketCount() const { return m_nBucketCount; }
  // The entries of bucket i, in the order they were added.
  Bucket getBucket(int i) const;

  int bucketIndex(const K& key) const;
  Node* findNode(const K& key) const;
  // For text keys: findNode for the key of these bytes (null as ""), without
  // making a String unless the table filters its keys.
  Node* findText(const char* text) const
    requires std::is_same_v<K, String>;
  // Append a new entry without looking for the key first.
  void addKey(const K& key);
  void insert(const K& key, const V& value);

 private:
  // True when filterKey is this class's own, which returns the key itself.
  bool keysUnfiltered() const { return typeid(*this) == typeid(Hash); }
  // findNode without call-trace frames, for the members that open their own.
  Node* lookup(const K& key) const;
  // The index chain of a hash.
  Node** slotOf(uint32_t hash) const { return &m_pSlots[(hash * 0x9E3779B9u) >> m_nSlotShift]; }
  // Keeps the node's hash and adds it after the last entry.
  void append(std::unique_ptr<Node> node);
  // Unlinks the node from its chain and the order; the node is not deleted.
  void unlink(Node* node, Node** link);
  // Makes the index 2^bits chains long.
  void buildIndex(int bits);
  // Calls f(nodes, n) with the entries in table order.
  template <class F>
  void withTableOrder(F f) const;
  // Tables of this many entries or fewer are ordered without the heap.
  static constexpr int kSmallTable = 16;
  [[noreturn]] void keyNotFound(const K& key) const;

  // The index: 2^(32 - m_nSlotShift) chains; null until the first entry, so
  // an empty table costs no more than the object.
  Node** m_pSlots = nullptr;
  int32_t m_nSlotShift = 32;
  int32_t m_nCount = 0;
  // The entries in the order they were added.
  Node* m_pFirst = nullptr;
  Node* m_pLast = nullptr;
  int32_t m_nBucketCount = 97;
};

}  // namespace Qel

#include "qel2/hash_impl.h"
