// Hash<K,V>: a chained hash table mapping each key to one value. The buckets
// are lists of node pointers; a key's bucket is hashKey(key) modulo the bucket
// count. Tables start with 97 buckets and change size only through rehash().
//
// A key type needs hashKey(key) -> uint32_t, keyToString(key) -> String (the
// key's text in messages) and ==. Key types of other modules declare their
// hashKey and keyToString overloads in their own namespace; the table finds
// them by argument-dependent lookup.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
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
// lookups. Four bytes per step: h * 31^4 + b0 * 31^3 + b1 * 31^2 + b2 * 31 + b3
// is four single steps, wrapping the same way.
inline uint32_t hashText(const char* text) {
  if (!text) return 0;
  const size_t n = std::strlen(text);
  const signed char* p = reinterpret_cast<const signed char*>(text);
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    h = h * 923521u + static_cast<uint32_t>(p[i]) * 29791u + static_cast<uint32_t>(p[i + 1]) * 961u +
        static_cast<uint32_t>(p[i + 2]) * 31u + static_cast<uint32_t>(p[i + 3]);
  for (; i < n; ++i) h = h * 31u + static_cast<uint32_t>(p[i]);
  return h * 31u;  // the terminating zero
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
  // hashKey(key), kept by the table when it adds the node.
  uint32_t hash = 0;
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
  int size() const;
  bool isEmpty() const;
  // Keys and values in table order: buckets from the last to the first, each
  // bucket in the order its entries were added.
  List<K> getKeys() const;
  List<V> getValues() const;
  void addAll(const Hash& other);
  void rehash();
  static int chooseBucketCount(int n);
  void initBuckets(int n);

  int getBucketCount() const { return m_nBucketCount; }
  Bucket& getBucket(int i) { return allocatedBuckets()[i]; }
  const Bucket& getBucket(int i) const;

  int bucketIndex(const K& key) const;
  Node* findNode(const K& key) const;
  // Append a new entry without looking for the key first.
  void addKey(const K& key);
  void insert(const K& key, const V& value);

 private:
  // True when filterKey is this class's own, which returns the key itself.
  bool keysUnfiltered() const { return typeid(*this) == typeid(Hash); }
  // findNode without call-trace frames, for the members that open their own.
  Node* lookup(const K& key) const;
  // Keeps the node's hash and lists it at the tail of its bucket list.
  void append(std::unique_ptr<Node> node);
  // The bucket lists, made on first use.
  Bucket* allocatedBuckets();

  // Null until the first entry: an empty table costs no bucket lists.
  Bucket* m_pBuckets = nullptr;
  int32_t m_nBucketCount = 0;
};

}  // namespace Qel

#include "qel2/hash_impl.h"
