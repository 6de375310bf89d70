// Stored forms of List and Hash in an object stream. Each container writes
// its current form, tagged like a string (list 0x14, hash table 0x13, then
// the count as a variable-length int and the elements through their codecs),
// and reads that form and the older ones: the "Lst" list and the "Hsh" hash
// tables of versions 1 and 2.
//
// A count read from a damaged stream is refused when it exceeds the bytes the
// stream still holds, and reading stops with BadStreamFormatException as soon
// as an element takes no byte (the stream has ended).
#pragma once

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "qel2/error.h"
#include "qel2/objectstreamer.h"
#include "qel2/stream.h"
#include "qel2/trace.h"

namespace Qel {

template <class T>
class List;
template <class K, class V>
class Hash;
template <class K, class V>
struct HashNode;

template <class T>
void storeList(ObjectStreamer& streamer, const List<T>& list);
template <class T>
void loadList(ObjectStreamer& streamer, List<T>& list);
template <class K, class V>
void storeHash(ObjectStreamer& streamer, const Hash<K, V>& table);
template <class K, class V>
void loadHash(ObjectStreamer& streamer, Hash<K, V>& table);
template <class K, class V>
void loadHashNode(ObjectStreamer& streamer, HashNode<K, V>& node);

// A container held by value (inside another container, or a member of a
// stored class): byte 00, then its form.
template <class T>
void persistTo(ObjectStreamer& streamer, const List<T>& list) {
  streamer.writeChar(kObjectNew);
  storeList(streamer, list);
}
template <class T>
void persistFrom(ObjectStreamer& streamer, List<T>& list) {
  char marker = 0;
  streamer.readChar(marker);
  loadList(streamer, list);
}
template <class K, class V>
void persistTo(ObjectStreamer& streamer, const Hash<K, V>& table) {
  streamer.writeChar(kObjectNew);
  storeHash(streamer, table);
}
template <class K, class V>
void persistFrom(ObjectStreamer& streamer, Hash<K, V>& table) {
  char marker = 0;
  streamer.readChar(marker);
  loadHash(streamer, table);
}

namespace detail {

inline constexpr char kListBadFormat[] = "List::persistFrom : bad stream format\n";
inline constexpr char kListUnknownVersion[] = "List::persistFrom : unknown format version\n";
inline constexpr char kHashBadFormat[] = "Hash::persistFrom : bad stream format\n";
inline constexpr char kHashUnknownVersion[] = "Hash::persistFrom : unknown format version\n";

// Watches the stream position: every stored element takes at least one
// byte, so an element that took none was read past the end.
class ReadProgress {
 public:
  explicit ReadProgress(ObjectStreamer& streamer) : m_stream(streamer.getStream()), m_last(m_stream->tell()) {}
  bool advanced() {
    int now = m_stream->tell();
    bool moved = now != m_last;
    m_last = now;
    return moved;
  }

 private:
  Stream* m_stream;
  int m_last;
};

// A count of items that take at least one byte each.
inline void checkCount(ObjectStreamer& streamer, int count, const char* message) {
  QTRACE();
  if (count < 0) QTHROW(BadStreamFormatException, message);
  int left = streamer.getStream()->remainingBytes();
  if (left >= 0 && count > left) QTHROW(BadStreamFormatException, message);
}

// Reads three bytes and tells whether they are a, b, c.
inline bool readWord(ObjectStreamer& streamer, unsigned char a, unsigned char b, unsigned char c) {
  QTRACE();
  unsigned char w[3];
  for (unsigned char& x : w) streamer.readUChar(x);
  return w[0] == a && w[1] == b && w[2] == c;
}

// The tag and count of a list in either form.
inline int readListHeader(ObjectStreamer& streamer) {
  QTRACE();
  unsigned char tag = 0;
  streamer.readUChar(tag);
  int count = 0;
  if (tag == 0x01) {
    if (!readWord(streamer, 0x74, 0x73, 0x4C)) QTHROW(BadStreamFormatException, kListBadFormat);
    streamer.readInt(count);
  } else {
    if ((tag & 0x0F) != (kTagList & 0x0F)) QTHROW(BadStreamFormatException, kListBadFormat);
    if ((tag >> 4) != 1) QTHROW(BadStreamFormatException, kListUnknownVersion);
    count = streamer.readVarInt();
  }
  checkCount(streamer, count, kListBadFormat);
  return count;
}

// A hash-node pointer of the first older hash form; new nodes go to owned.
// Node ids stay out of the streamer's table: the nodes are freed once the
// table is built, so a later back-reference must not reach them.
template <class K, class V>
HashNode<K, V>* readNodePointer(ObjectStreamer& streamer, std::vector<HashNode<K, V>*>& owned,
                                std::unordered_map<uint32_t, HashNode<K, V>*>& nodes) {
  QTRACE();
  char tag = 0;
  streamer.readChar(tag);
  if (tag == kObjectNull) return nullptr;
  uint32_t id = 0;
  streamer.readULong(id);
  if (tag == kObjectNew) {
    HashNode<K, V>* node = new HashNode<K, V>();
    owned.push_back(node);
    loadHashNode(streamer, *node);
    nodes[id] = node;
    return node;
  }
  auto found = nodes.find(id);
  if (found != nodes.end()) return found->second;
  // Only a node read here may stand in a bucket.
  if (streamer.hasObject(id)) QTHROW(BadStreamFormatException, kHashBadFormat);
  QTHROW(FatalErrorException, "AlreadyLoaded failed");
}

// The buckets of the first older hash form, as keys and values in table
// order (the last bucket first).
template <class K, class V>
void readOldBuckets(ObjectStreamer& streamer, int bucketCount, List<K>& keys, List<V>& values) {
  QTRACE();
  std::vector<HashNode<K, V>*> owned;
  std::unordered_map<uint32_t, HashNode<K, V>*> nodes;
  try {
    std::vector<std::vector<HashNode<K, V>*>> buckets;
    ReadProgress progress(streamer);
    for (int b = 0; b < bucketCount; ++b) {
      char marker = 0;
      streamer.readChar(marker);
      if (!progress.advanced()) QTHROW(BadStreamFormatException, kHashBadFormat);
      int count = readListHeader(streamer);
      progress.advanced();
      std::vector<HashNode<K, V>*> bucket;
      for (int i = 0; i < count; ++i) {
        HashNode<K, V>* node = readNodePointer(streamer, owned, nodes);
        if (!progress.advanced()) QTHROW(BadStreamFormatException, kListBadFormat);
        if (node) bucket.push_back(node);
      }
      buckets.push_back(std::move(bucket));
    }
    for (size_t b = buckets.size(); b-- > 0;)
      for (HashNode<K, V>* node : buckets[b]) {
        keys.add(node->key);
        values.add(node->value);
      }
  } catch (...) {
    for (HashNode<K, V>* node : owned) delete node;
    throw;
  }
  for (HashNode<K, V>* node : owned) delete node;
}

}  // namespace detail

template <class T>
void storeList(ObjectStreamer& streamer, const List<T>& list) {
  QTRACE();
  streamer.writeUChar(kTagList);
  int n = list.size();
  streamer.writeVarInt(n);
  for (int i = 0; i < n; ++i) detail::persistElementTo(streamer, list[i]);
}

template <class T>
void loadList(ObjectStreamer& streamer, List<T>& list) {
  QTRACE();
  list.clear();
  int count = detail::readListHeader(streamer);
  detail::ReadProgress progress(streamer);
  for (int i = 0; i < count; ++i) {
    T value{};
    detail::persistElementFrom(streamer, value);
    if (!progress.advanced()) QTHROW(BadStreamFormatException, detail::kListBadFormat);
    list.add(value);
  }
}

template <class K, class V>
void storeHash(ObjectStreamer& streamer, const Hash<K, V>& table) {
  QTRACE();
  streamer.writeUChar(kTagHash);
  List<K> keys = table.getKeys();
  List<V> values = table.getValues();
  int n = keys.size();
  streamer.writeVarInt(n);
  for (int i = 0; i < n; ++i) {
    detail::persistElementTo(streamer, keys[i]);
    detail::persistElementTo(streamer, values[i]);
  }
}

template <class K, class V>
void loadHash(ObjectStreamer& streamer, Hash<K, V>& table) {
  QTRACE();
  table.clear();
  unsigned char tag = 0;
  streamer.readUChar(tag);
  if (tag == 0x01 || tag == 0x02) {
    if (!detail::readWord(streamer, 0x68, 0x73, 0x48)) QTHROW(BadStreamFormatException, detail::kHashBadFormat);
    List<K> keys;
    List<V> values;
    if (tag == 0x01) {
      std::fprintf(stderr, "WARNING : %s\n", "Hash::persistFrom : reading old format version 1");
      int bucketCount = 0;
      streamer.readInt(bucketCount);
      detail::checkCount(streamer, bucketCount, detail::kHashBadFormat);
      detail::readOldBuckets(streamer, bucketCount, keys, values);
    } else {
      char marker = 0;
      streamer.readChar(marker);
      loadList(streamer, keys);
      streamer.readChar(marker);
      loadList(streamer, values);
    }
    table.initBuckets(Hash<K, V>::chooseBucketCount(keys.size()));
    int n = keys.size();
    // A value list shorter than the keys ends in the list's index error.
    for (int j = 0; j < n; ++j) table.set(keys[j], values.get(j));
    return;
  }
  if ((tag & 0x0F) != (kTagHash & 0x0F)) QTHROW(BadStreamFormatException, detail::kHashBadFormat);
  if ((tag >> 4) != 1) QTHROW(BadStreamFormatException, detail::kHashUnknownVersion);
  int count = streamer.readVarInt();
  detail::checkCount(streamer, count, detail::kHashBadFormat);
  detail::ReadProgress progress(streamer);
  for (int i = 0; i < count; ++i) {
    K key{};
    V value{};
    detail::persistElementFrom(streamer, key);
    detail::persistElementFrom(streamer, value);
    if (!progress.advanced()) QTHROW(BadStreamFormatException, detail::kHashBadFormat);
    table.set(key, value);
  }
  table.rehash();
}

template <class K, class V>
void loadHashNode(ObjectStreamer& streamer, HashNode<K, V>& node) {
  QTRACE();
  detail::persistElementFrom(streamer, node.key);
  detail::persistElementFrom(streamer, node.value);
}

}  // namespace Qel
