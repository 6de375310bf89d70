// Bodies of the Hash<K,V> members.
#pragma once

#include <memory>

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
    delete[] m_pBuckets;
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
  delete[] m_pBuckets;
  m_pBuckets = nullptr;
}

template <class K, class V>
V& Hash<K, V>::get(const K& key) {
  QTRACE();
  Node* node = keysUnfiltered() ? lookup(key) : lookup(filterKey(key));
  if (!node) QTHROW(FatalErrorException, String("Hash key not found : ") + keyToString(key));
  return node->value;
}

template <class K, class V>
void Hash<K, V>::set(const K& key, const V& value) {
  QTRACE();
  auto store = [&](const K& filtered) {
    if (hasKey(filtered))
      get(filtered) = value;
    else
      insert(filtered, value);
  };
  if (keysUnfiltered())
    store(key);
  else
    store(filterKey(key));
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
  if (!m_pBuckets) return V();
  auto take = [&](const K& filtered) {
    const uint32_t hash = detail::tableHash(filtered);
    Bucket& bucket = m_pBuckets[hash % static_cast<uint32_t>(m_nBucketCount)];
    for (bucket.iterFirst(); !bucket.iterAtEnd(); bucket.iterNext()) {
      Node* node = bucket.iterValue();
      if (node->hash == hash && detail::tableKeysEqual(node->key, filtered)) {
        V value(node->value);
        bucket.iterRemove();
        delete node;
        return value;
      }
    }
    return V();
  };
  return keysUnfiltered() ? take(key) : take(filterKey(key));
}

template <class K, class V>
void Hash<K, V>::clear() {
  QTRACE();
  if (!m_pBuckets) return;
  for (int i = m_nBucketCount - 1; i >= 0; --i) m_pBuckets[i].deleteAll();
}

template <class K, class V>
void Hash<K, V>::deleteAll()
  requires(std::is_pointer_v<V> && std::is_object_v<std::remove_pointer_t<V>>)
{
  QTRACE();
  if (m_pBuckets) {
    for (int i = m_nBucketCount - 1; i >= 0; --i) {
      Bucket& bucket = m_pBuckets[i];
      for (int j = 0; j < bucket.size(); ++j) {
        Node* node = bucket[j];
        V object = node->value;
        node->value = nullptr;
        delete object;
      }
    }
  }
  clear();
}

template <class K, class V>
int Hash<K, V>::size() const {
  QTRACE();
  int n = 0;
  if (m_pBuckets)
    for (int i = m_nBucketCount - 1; i >= 0; --i) n += m_pBuckets[i].size();
  return n;
}

template <class K, class V>
bool Hash<K, V>::isEmpty() const {
  QTRACE();
  if (!m_pBuckets) return true;
  for (int i = 0; i < m_nBucketCount; ++i)
    if (!m_pBuckets[i].isEmpty()) return false;
  return true;
}

template <class K, class V>
List<K> Hash<K, V>::getKeys() const {
  QTRACE();
  List<K> keys;
  if (m_pBuckets) {
    for (int i = m_nBucketCount - 1; i >= 0; --i) {
      const Bucket& bucket = m_pBuckets[i];
      int n = bucket.size();
      for (int j = 0; j < n; ++j) keys.add(bucket[j]->key);
    }
  }
  return keys;
}

template <class K, class V>
List<V> Hash<K, V>::getValues() const {
  QTRACE();
  List<V> values;
  if (m_pBuckets) {
    for (int i = m_nBucketCount - 1; i >= 0; --i) {
      const Bucket& bucket = m_pBuckets[i];
      int n = bucket.size();
      for (int j = 0; j < n; ++j) values.add(bucket[j]->value);
    }
  }
  return values;
}

template <class K, class V>
void Hash<K, V>::addAll(const Hash& other) {
  QTRACE();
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
  List<K> keys = getKeys();
  int n = chooseBucketCount(keys.size());
  if (n == m_nBucketCount) return;
  List<V> values = getValues();
  clear();
  initBuckets(n);
  int count = keys.size();
  for (int i = 0; i < count; ++i) set(keys[i], values[i]);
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
  if (m_pBuckets) {
    clear();
    delete[] m_pBuckets;
    m_pBuckets = nullptr;
  }
  m_nBucketCount = n;
}

template <class K, class V>
typename Hash<K, V>::Bucket* Hash<K, V>::allocatedBuckets() {
  if (!m_pBuckets) m_pBuckets = new Bucket[m_nBucketCount];
  return m_pBuckets;
}

template <class K, class V>
const typename Hash<K, V>::Bucket& Hash<K, V>::getBucket(int i) const {
  static const Bucket empty;
  return m_pBuckets ? m_pBuckets[i] : empty;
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

// The bucket list is walked from its head: each entry's kept hash is
// compared before its key.
template <class K, class V>
inline HashNode<K, V>* Hash<K, V>::lookup(const K& key) const {
  if (!m_pBuckets) return nullptr;
  const uint32_t hash = detail::tableHash(key);
  const Bucket& bucket = m_pBuckets[hash % static_cast<uint32_t>(m_nBucketCount)];
  for (const typename Bucket::Node* entry = bucket.getHeadNode(); entry; entry = entry->next) {
    Node* node = entry->value;
    if (node->hash == hash && detail::tableKeysEqual(node->key, key)) return node;
  }
  return nullptr;
}

template <class K, class V>
void Hash<K, V>::append(std::unique_ptr<Node> node) {
  node->hash = detail::tableHash(node->key);
  allocatedBuckets()[node->hash % static_cast<uint32_t>(m_nBucketCount)].add(node.get());
  node.release();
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
