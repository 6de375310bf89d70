// List<T>: a doubly linked list of owned nodes that holds its elements by
// value. An index lookup remembers the node it found (the cursor) and the next
// lookup walks from the nearest of the head, the cursor and the tail, so
// reading indexes 0, 1, 2, ... (or backwards) costs one step per element and
// the last element is found at once. A separate iteration position supports
// removing the current node while walking.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "qel2/error.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/trace.h"

namespace Qel {

template <class T>
struct ListNode {
  explicit ListNode(const T& v) : value(v) {}
  template <class... A>
  explicit ListNode(std::in_place_t, A&&... args) : value(std::forward<A>(args)...) {}

  ListNode* next = nullptr;
  ListNode* prev = nullptr;
  T value;
};

namespace detail {
// Ordering used by sort() and difference(): the element's own <, pointers by
// address.
template <class T>
inline bool listLess(const T& a, const T& b) {
  if constexpr (std::is_pointer_v<T>)
    return std::less<T>()(a, b);
  else
    return a < b;
}
}  // namespace detail

class ObjectStreamer;

template <class T>
class List : public RefCountedObject {
 public:
  using Node = ListNode<T>;

  List() { init(); }
  List(const List& other) : RefCountedObject() {
    init();
    *this = other;
  }
  // Takes the other list's nodes; the other list is left empty.
  List(List&& other) noexcept : RefCountedObject() {
    init();
    takeNodes(other);
  }
  // A list of 1 to 10 elements, added in argument order.
  template <class... A>
    requires(sizeof...(A) >= 1 && sizeof...(A) <= 10 && (std::is_convertible_v<const A&, T> && ...))
  explicit List(const A&... values) {
    init();
    (add(values), ...);
  }
  ~List() override;

  List& operator=(const List& other);
  List& operator=(List&& other);

  // Stored form in an object stream.
  void persistTo(ObjectStreamer& streamer) const { storeList(streamer, *this); }
  void persistFrom(ObjectStreamer& streamer) { loadList(streamer, *this); }

  int size() const { return m_nCount; }
  bool isEmpty() const { return m_pHead == nullptr; }

  // Access by index; an index outside 0 .. size() - 1 raises
  // FatalErrorException "List index out of range : <index> (have <size>)".
  Node* getNode(int index) { return locate(index); }
  const Node* getNode(int index) const { return locate(index); }
  Node* nodeAt(int index);
  const Node* nodeAt(int index) const;
  T& operator[](int index) { return locate(index)->value; }
  const T& operator[](int index) const { return locate(index)->value; }
  T get(int index) const { return locate(index)->value; }
  void set(int index, const T& value) { locate(index)->value = value; }
  void swap(int i, int j);
  T getHead() const;
  T getTail() const;
  // The first node, null when the list is empty; the cursor stays.
  const Node* getHeadNode() const { return m_pHead; }

  // Insertion; each returns the new node.
  Node* insertAfter(Node* after, const T& value);
  Node* add(const T& value) { return insertAfter(m_pTail, value); }
  // Adds an element made from the arguments in its node, without a copy.
  template <class... A>
  Node* emplaceAdd(A&&... args) {
    return linkAfter(m_pTail, new Node(std::in_place, std::forward<A>(args)...));
  }
  Node* addHead(const T& value) { return insertAfter(nullptr, value); }
  Node* insert(int index, const T& value);
  void addAll(const List& other);
  void addAllAtHead(const List& other);

  // Removal. clear() destroys the elements; the objects that pointer
  // elements point to are deleted only by deleteAll().
  T removeNode(Node* node);
  T removeHead();
  T removeAt(int index) { return removeNode(locate(index)); }
  void remove(const T& value);
  void clear();
  void deleteAll()
    requires std::is_pointer_v<T>;

  int indexOf(const T& value) const;
  bool containsValue(const T& value) const;

  // Merge sort of the nodes. compare(left, right, user) answers true when the
  // left element goes first; equal elements for which it answers false come
  // out right one first.
  template <class Compare>
  void sort(Compare compare, intptr_t user);
  void sort();
  void reverse();
  // The elements of a that b does not cancel; both in ascending order.
  static List difference(const List& a, const List& b);
  String join(const String& separator) const
    requires std::is_same_v<T, String>;
  // Elements first .. last (last -1: to the end) joined with the separator.
  String joinRange(const String& separator, int first, int last) const
    requires std::is_same_v<T, String>;

  // Iteration position, independent of the cursor.
  Node* iterFirst() {
    m_pIterNode = m_pHead;
    m_nIterIndex = 0;
    return m_pIterNode;
  }
  bool iterAtEnd() const { return m_pIterNode == nullptr; }
  T iterValue() const;
  Node* iterNext() {
    if (m_pIterNode) {
      m_pIterNode = m_pIterNode->next;
      ++m_nIterIndex;
    }
    return m_pIterNode;
  }
  // Removes the current node; the position moves to its successor and keeps
  // its index.
  T iterRemove();
  int getIterIndex() const { return m_nIterIndex; }

  void resetCursor() const { m_nCursorIndex = -1; }
  bool hasCursor() const { return m_nCursorIndex != -1; }

 private:
  void init();
  void takeNodes(List& other) noexcept;
  Node* linkAfter(Node* after, Node* node);
  Node* locate(int index) const;
  [[noreturn]] void rangeError(int index) const;
  Node* unlinkHead();

  Node* m_pHead;
  Node* m_pTail;
  int32_t m_nCount;
  Node* m_pIterNode;
  int32_t m_nIterIndex;
  mutable Node* m_pCursorNode;
  mutable int32_t m_nCursorIndex;
};

}  // namespace Qel

#include "qel2/list_impl.h"
#include "qel2/containerstore.h"
