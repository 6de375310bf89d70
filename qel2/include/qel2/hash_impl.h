// Bodies of the Hash<K,V> members.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "qel2/hash.h"

namespace Qel {

template <class K, class V>
Hash<K, V>::Hash() {
  QTRACE();
  initBuckets(97);
}

template <class K, class V>
Hash<K, V>::Hash(int bucketCount) {
  QTRACE();
  initBuckets(bucketCount);
}

template <class K, class V>
Hash<K, V>::Hash(const Hash& other) : RefCountedObject() {
  QTRACE();
  initBuckets(other.m_nBucketCount);
  try {
    addAll(other);
  } catch (...) {
    clear();
    delete[] m_pSlots;
    throw;
  }
}

template <class K, class V>
Hash<K, V>& Hash<K, V>::operator=(const Hash& other) {
  QTRACE();
  if (this == &other) return *this;
  clear();
  addAll(other);
  return *this;
}

template <class K, class V>
Hash<K, V>::~Hash() {
  QTRACE();
  clear();
  delete[] m_pSlots;
  m_pSlots = nullptr;
}

template <class K, class V>
V& Hash<K, V>::get(const K& key) {
  QTRACE();
  Node* node = keysUnfiltered() ? lookup(key) : lookup(filterKey(key));
  if (!node) [[unlikely]]
    keyNotFound(key);
  return node->value;
}

template <class K, class V>
void Hash<K, V>::keyNotFound(const K& key) const {
  QTHROW(FatalErrorException, String("Hash key not found : ") + keyToString(key));
}

template <class K, class V>
void Hash<K, V>::set(const K& key, const V& value) {
  QTRACE();
  if (keysUnfiltered()) {
    // hasKey and get are this class's own: one lookup does for both.
    if (Node* node = lookup(key))
      node->value = value;
    else
      insert(key, value);
    return;
  }
  const K filtered = filterKey(key);
  if (hasKey(filtered))
    get(filtered) = value;
  else
    insert(filtered, value);
}

template <class K, class V>
V& Hash<K, V>::operator[](const K& key) {
  if (!hasKey(key)) {
    // Stored under the filtered key, so that the get below finds it.
    addKey(filterKey(key));
    onKeyAdded(key);
  }
  return get(key);
}

template <class K, class V>
bool Hash<K, V>::hasKey(const K& key) const {
  QTRACE();
  return (keysUnfiltered() ? lookup(key) : lookup(filterKey(key))) != nullptr;
}

template <class K, class V>
V Hash<K, V>::remove(const K& key) {
  QTRACE();
  if (!m_pSlots) return V();
  auto take = [&](const K& filtered) {
    const uint32_t hash = detail::lookupHash(filtered);
    for (Node** link = slotOf(hash); *link; link = &(*link)->chain) {
      Node* node = *link;
      if (node->lookupHash == hash && detail::tableKeysEqual(node->key, filtered)) {
        V value(node->value);
        unlink(node, link);
        delete node;
        return value;
      }
    }
    return V();
  };
  return keysUnfiltered() ? take(key) : take(filterKey(key));
}

template <class K, class V>
void Hash<K, V>::unlink(Node* node, Node** link) {
  *link = node->chain;
  (node->before ? node->before->after : m_pFirst) = node->after;
  (node->after ? node->after->before : m_pLast) = node->before;
  --m_nCount;
}

// Every entry is taken out first, then deleted in table order: a value whose
// destructor reaches the table finds it empty.
template <class K, class V>
void Hash<K, V>::clear() {
  QTRACE();
  if (m_nCount == 0) return;
  withTableOrder([&](Node* const* nodes, int n) {
    std::fill(m_pSlots, m_pSlots + (size_t(1) << (32 - m_nSlotShift)), nullptr);
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
    for (int i = 0; i < n; ++i) delete nodes[i];
  });
}

template <class K, class V>
void Hash<K, V>::deleteAll()
  requires(std::is_pointer_v<V> && std::is_object_v<std::remove_pointer_t<V>>)
{
  QTRACE();
  withTableOrder([](Node* const* nodes, int n) {
    for (int i = 0; i < n; ++i) {
      V object = nodes[i]->value;
      nodes[i]->value = nullptr;
      delete object;
    }
  });
  clear();
}

// The entries sorted by bucket, the last bucket first, each bucket in the
// order its entries came: a stable counting sort, or for a small table an
// insertion sort in place.
template <class K, class V>
template <class F>
void Hash<K, V>::withTableOrder(F f) const {
  const uint32_t buckets = static_cast<uint32_t>(m_nBucketCount);
  if (m_nCount <= kSmallTable) {
    Node* nodes[kSmallTable];
    int n = 0;
    for (Node* node = m_pFirst; node; node = node->after) {
      const uint32_t b = node->hash % buckets;
      int at = n++;
      for (; at > 0 && nodes[at - 1]->hash % buckets < b; --at) nodes[at] = nodes[at - 1];
      nodes[at] = node;
    }
    f(nodes, n);
    return;
  }
  // start[b]: where the entries of bucket b begin.
  std::vector<int32_t> start(buckets + 1, 0);
  for (Node* node = m_pFirst; node; node = node->after) ++start[node->hash % buckets];
  int32_t at = 0;
  for (uint32_t b = buckets; b-- > 0;) {
    const int32_t count = start[b];
    start[b] = at;
    at += count;
  }
  std::vector<Node*> nodes(static_cast<size_t>(m_nCount));
  for (Node* node = m_pFirst; node; node = node->after) nodes[start[node->hash % buckets]++] = node;
  f(nodes.data(), m_nCount);
}

template <class K, class V>
template <class F>
void Hash<K, V>::forEachNode(F f) const {
  withTableOrder([&](Node* const* nodes, int n) {
    for (int i = 0; i < n; ++i) f(*nodes[i]);
  });
}

template <class K, class V>
List<K> Hash<K, V>::getKeys() const {
  QTRACE();
  List<K> keys;
  forEachNode([&](const Node& node) { keys.add(node.key); });
  return keys;
}

template <class K, class V>
List<V> Hash<K, V>::getValues() const {
  QTRACE();
  List<V> values;
  forEachNode([&](const Node& node) { values.add(node.value); });
  return values;
}

template <class K, class V>
void Hash<K, V>::addAll(const Hash& other) {
  QTRACE();
  if (&other == this) return;
  if (other.keysUnfiltered()) {
    // The other's get is its own: its entries are its values.
    other.forEachNode([&](const Node& node) { set(node.key, node.value); });
    return;
  }
  List<K> keys = other.getKeys();
  int n = keys.size();
  for (int i = 0; i < n; ++i) {
    const K& key = keys[i];
    set(key, other.get(key));
  }
}

template <class K, class V>
void Hash<K, V>::rehash() {
  QTRACE();
  const int n = chooseBucketCount(m_nCount);
  if (n == m_nBucketCount) return;
  if (!keysUnfiltered()) {
    // Through the subclass's own set, as the entries would come back.
    List<K> keys = getKeys();
    List<V> values = getValues();
    clear();
    initBuckets(n);
    int count = keys.size();
    for (int i = 0; i < count; ++i) set(keys[i], values[i]);
    return;
  }
  // The entries come again in the old table order; the index stays.
  withTableOrder([&](Node* const* nodes, int count) {
    Node* previous = nullptr;
    for (int i = 0; i < count; ++i) {
      nodes[i]->before = previous;
      nodes[i]->after = nullptr;
      (previous ? previous->after : m_pFirst) = nodes[i];
      previous = nodes[i];
    }
    m_pLast = previous;
  });
  m_nBucketCount = n;
}

template <class K, class V>
int Hash<K, V>::chooseBucketCount(int n) {
  QTRACE();
  return detail::chooseBucketCount(n);
}

template <class K, class V>
void Hash<K, V>::initBuckets(int n) {
  QTRACE();
  QASSERT(n >= 1);
  clear();
  delete[] m_pSlots;
  m_pSlots = nullptr;
  m_nSlotShift = 32;
  m_nBucketCount = n;
}

template <class K, class V>
typename Hash<K, V>::Bucket Hash<K, V>::getBucket(int i) const {
  Bucket bucket;
  for (Node* n = m_pFirst; n; n = n->after)
    if (n->hash % static_cast<uint32_t>(m_nBucketCount) == static_cast<uint32_t>(i)) bucket.add(n);
  return bucket;
}

template <class K, class V>
int Hash<K, V>::bucketIndex(const K& key) const {
  QTRACE();
  return static_cast<int>(detail::tableHash(key) % static_cast<uint32_t>(m_nBucketCount));
}

template <class K, class V>
HashNode<K, V>* Hash<K, V>::findNode(const K& key) const {
  QTRACE();
  return lookup(key);
}

template <class K, class V>
HashNode<K, V>* Hash<K, V>::findText(const char* text) const
  requires std::is_same_v<K, String>
{
  QTRACE();
  if (!text) text = "";
  if (!keysUnfiltered()) return lookup(filterKey(K(text)));
  if (!m_pSlots) return nullptr;
  const uint32_t hash = detail::lookupHashText(text);
  for (Node* node = *slotOf(hash); node; node = node->chain)
    if (node->lookupHash == hash && std::strcmp(node->key.getChars(), text) == 0) return node;
  return nullptr;
}

// The chain is walked from its head, which holds the earliest entry: each
// entry's kept hash is compared before its key.
template <class K, class V>
inline HashNode<K, V>* Hash<K, V>::lookup(const K& key) const {
  if (!m_pSlots) return nullptr;
  const uint32_t hash = detail::lookupHash(key);
  for (Node* node = *slotOf(hash); node; node = node->chain)
    if (node->lookupHash == hash && detail::tableKeysEqual(node->key, key)) return node;
  return nullptr;
}

// Chains are rebuilt from the last entry to the first, each node put at its
// chain's head, so every chain lists its entries in the order they came.
template <class K, class V>
void Hash<K, V>::buildIndex(int bits) {
  const size_t slots = size_t(1) << bits;
  Node** index = new Node*[slots]();
  delete[] m_pSlots;
  m_pSlots = index;
  m_nSlotShift = 32 - bits;
  for (Node* n = m_pLast; n; n = n->before) {
    Node** slot = slotOf(n->lookupHash);
    n->chain = *slot;
    *slot = n;
  }
}

// The index doubles once the entries outnumber its chains.
template <class K, class V>
void Hash<K, V>::append(std::unique_ptr<Node> node) {
  node->hash = detail::tableHash(node->key);
  if constexpr (std::is_same_v<K, String>)
    node->lookupHash = detail::lookupHash(node->key);
  else
    node->lookupHash = node->hash;
  if (!m_pSlots) buildIndex(3);
  Node* n = node.release();
  n->before = m_pLast;
  (m_pLast ? m_pLast->after : m_pFirst) = n;
  m_pLast = n;
  ++m_nCount;
  const int bits = 32 - m_nSlotShift;
  if (m_nCount > (1 << bits) && bits < 30) {
    buildIndex(bits + 1);
    return;
  }
  Node** link = slotOf(n->lookupHash);
  while (*link) link = &(*link)->chain;
  *link = n;
}

template <class K, class V>
void Hash<K, V>::addKey(const K& key) {
  QTRACE();
  std::unique_ptr<Node> node(new Node);
  node->key = key;
  append(std::move(node));
}

template <class K, class V>
void Hash<K, V>::insert(const K& key, const V& value) {
  QTRACE();
  std::unique_ptr<Node> node(new Node);
  node->key = key;
  node->value = value;
  append(std::move(node));
}

}  // namespace Qel
