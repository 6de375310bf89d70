// Bodies of the List<T> members.
#pragma once

#include <cstdlib>

#include "qel2/list.h"

namespace Qel {

// Keeps a doubly linked chain of owned nodes with its head, tail and count. Insertions end in
// linkAfter, single removals in removeNode, while clear and deleteAll take nodes off the front
// through unlinkHead. Methods that work by index go through locate, which leaves the cursor on the
// node it found. Changing the chain's order or length invalidates that pairing, so the index is
// then set to -1 and the stored cursor node no longer counts. init frees nothing and so suits only
// a new list or one whose nodes were taken over.
template <class T>
void List<T>::init() {
  m_pHead = nullptr;
  m_pTail = nullptr;
  m_nCount = 0;
  m_pIterNode = nullptr;
  m_nIterIndex = -1;
  m_pCursorNode = nullptr;
  m_nCursorIndex = -1;
}

template <class T>
List<T>::~List() {
  QTRACE();
  clear();
}

template <class T>
List<T>& List<T>::operator=(const List& other) {
  // Without this test clear() would empty the source before it is copied.
  if (this == &other) return *this;
  clear();
  int n = other.size();
  for (int i = 0; i < n; ++i) add(other[i]);
  return *this;
}

template <class T>
List<T>& List<T>::operator=(List&& other) {
  if (this == &other) return *this;
  clear();
  takeNodes(other);
  return *this;
}

// Overwrites this list's own links without freeing them, so callers must have emptied it first.
template <class T>
void List<T>::takeNodes(List& other) noexcept {
  m_pHead = other.m_pHead;
  m_pTail = other.m_pTail;
  m_nCount = other.m_nCount;
  m_pIterNode = other.m_pIterNode;
  m_nIterIndex = other.m_nIterIndex;
  m_pCursorNode = other.m_pCursorNode;
  m_nCursorIndex = other.m_nCursorIndex;
  // Both lists would otherwise delete the same nodes.
  other.init();
}

template <class T>
void List<T>::rangeError(int index) const {
  QTHROWF(FatalErrorException, "List index out of range : %d (have %d)", index, m_nCount);
}

template <class T>
ListNode<T>* List<T>::locate(int index) const {
  if (index < 0 || index >= m_nCount) [[unlikely]]
    rangeError(index);
  // From the nearest of the head, the cursor and the tail: the last element
  // is found at once also after an insertion dropped the cursor.
  Node* node = m_pHead;
  int i = 0;
  int steps = index;
  // With 10 elements and index 7 the head is 7 steps away and the tail 2; a cursor on index 6 is 1
  // step away and wins below.
  if (m_nCount - 1 - index < steps) {
    node = m_pTail;
    i = m_nCount - 1;
    steps = i - index;
  }
  if (m_nCursorIndex != -1 && std::abs(index - m_nCursorIndex) < steps) {
    node = m_pCursorNode;
    i = m_nCursorIndex;
  }
  for (; i < index; ++i) node = node->next;
  for (; i > index; --i) node = node->prev;
  // Even a const lookup writes the cursor.
  m_pCursorNode = node;
  m_nCursorIndex = index;
  return node;
}

template <class T>
ListNode<T>* List<T>::nodeAt(int index) {
  QTRACE();
  return locate(index);
}

template <class T>
const ListNode<T>* List<T>::nodeAt(int index) const {
  QTRACE();
  return locate(index);
}

// Exchanges the values, not the nodes, so links, cursor and iteration position need no repair.
template <class T>
void List<T>::swap(int i, int j) {
  if (i == j) return;
  Node* a = locate(i);
  Node* b = locate(j);
  T held(a->value);
  a->value = b->value;
  b->value = held;
}

template <class T>
T List<T>::getHead() const {
  if (!m_pHead) rangeError(0);
  return m_pHead->value;
}

template <class T>
T List<T>::getTail() const {
  if (!m_pTail) rangeError(-1);
  return m_pTail->value;
}

template <class T>
ListNode<T>* List<T>::insertAfter(Node* after, const T& value) {
  return linkAfter(after, new Node(value));
}

// A null after means the front. The reference stands for whichever pointer leads to the new node,
// so one path serves both cases; after must belong to this list.
template <class T>
ListNode<T>* List<T>::linkAfter(Node* after, Node* node) {
  Node*& link = after ? after->next : m_pHead;
  node->next = link;
  link = node;
  node->prev = after;
  if (node->next)
    node->next->prev = node;
  else
    m_pTail = node;
  ++m_nCount;
  m_nCursorIndex = -1;
  return node;
}

// An index equal to size() appends: with three elements, insert(3) finds node 2 and links behind
// it, while insert(4) raises the range error.
template <class T>
ListNode<T>* List<T>::insert(int index, const T& value) {
  if (index == 0) return insertAfter(nullptr, value);
  return insertAfter(locate(index - 1), value);
}

template <class T>
void List<T>::addAll(const List& other) {
  QTRACE();
  // The size is read once, so adding a list to itself doubles it and ends.
  int n = other.size();
  for (int i = 0; i < n; ++i) add(other.get(i));
}

// Runs from last to first because each addHead goes in front of the one before: [1, 2] put before
// [3] adds 2, then 1, giving [1, 2, 3].
template <class T>
void List<T>::addAllAtHead(const List& other) {
  QTRACE();
  if (&other == this) {
    // Every addHead shifts the indexes of the source: copy it first.
    const List copy(other);
    for (int i = copy.size() - 1; i >= 0; --i) addHead(copy.get(i));
    return;
  }
  for (int i = other.size() - 1; i >= 0; --i) addHead(other.get(i));
}

// The value is copied out before the node is freed. The iteration position is not moved, so a node
// it stands on should go through iterRemove.
template <class T>
T List<T>::removeNode(Node* node) {
  T result(node->value);
  if (node->prev)
    node->prev->next = node->next;
  else
    m_pHead = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    m_pTail = node->prev;
  delete node;
  --m_nCount;
  m_nCursorIndex = -1;
  return result;
}

template <class T>
T List<T>::removeHead() {
  if (!m_pHead) rangeError(0);
  return removeNode(m_pHead);
}

// Removes the first equal element only; a value not found changes nothing.
template <class T>
void List<T>::remove(const T& value) {
  QTRACE();
  int i = indexOf(value);
  if (i != -1) removeAt(i);
}

// Takes the first node out of the chain, keeping the list consistent for
// element destructors that look at it.
template <class T>
ListNode<T>* List<T>::unlinkHead() {
  // Callers check that the list is not empty, and they own the returned node.
  Node* node = m_pHead;
  m_pHead = node->next;
  if (m_pHead)
    m_pHead->prev = nullptr;
  else
    m_pTail = nullptr;
  --m_nCount;
  return node;
}

template <class T>
void List<T>::clear() {
  m_nCursorIndex = -1;
  m_pIterNode = nullptr;
  while (m_pHead) delete unlinkHead();
  // Reset again because an element's destructor may have used the list during the loop.
  m_pIterNode = nullptr;
  m_nCursorIndex = -1;
}

template <class T>
void List<T>::deleteAll()
  requires std::is_pointer_v<T>
{
  m_nCursorIndex = -1;
  m_pIterNode = nullptr;
  while (m_pHead) {
    Node* node = unlinkHead();
    T object = node->value;
    node->value = nullptr;
    delete node;
    // Deleted last, when its node has left the list, so a destructor that looks at the list does
    // not meet its own object.
    delete object;
  }
  m_pIterNode = nullptr;
  m_nCursorIndex = -1;
}

template <class T>
int List<T>::indexOf(const T& value) const {
  int n = size();
  for (int i = 0; i < n; ++i)
    if (locate(i)->value == value) return i;
  return -1;
}

template <class T>
bool List<T>::containsValue(const T& value) const {
  QTRACE();
  return indexOf(value) != -1;
}

// Bottom-up merge sort that relinks nodes in passes over runs of 1, 2, 4 and so on, without
// copying values. [3, 1, 2] becomes [1, 3, 2] after the first pass and [1, 2, 3] after the second.
template <class T>
template <class Compare>
void List<T>::sort(Compare compare, intptr_t user) {
  QTRACE();
  if (!m_pHead) return;
  int run = 1;
  for (;;) {
    Node* p = m_pHead;
    m_pHead = nullptr;
    m_pTail = nullptr;
    int merges = 0;
    while (p) {
      ++merges;
      Node* q = p;
      int pSize = 0;
      for (int k = 0; k < run; ++k) {
        ++pSize;
        q = q->next;
        if (!q) break;
      }
      // An upper limit: the right run may be shorter or missing at the end of the chain, hence the
      // tests of q.
      int qSize = run;
      while (pSize > 0 || (qSize > 0 && q)) {
        Node* e;
        bool takeLeft;
        if (pSize == 0) {
          takeLeft = false;
        } else if (qSize == 0 || !q) {
          takeLeft = true;
        } else {
          try {
            takeLeft = compare(p->value, q->value, user);
          } catch (...) {
            // Put the nodes not yet merged back behind the rebuilt chain so
            // that no element is lost, then let the error through.
            Node* rest = q;
            // Counted by pSize because the left run's last node links on into the right run.
            for (; pSize > 0; --pSize) {
              Node* next = p->next;
              p->next = nullptr;
              if (m_pTail) m_pTail->next = p; else m_pHead = p;
              p->prev = m_pTail;
              m_pTail = p;
              p = next;
            }
            while (rest) {
              Node* next = rest->next;
              if (m_pTail) m_pTail->next = rest; else m_pHead = rest;
              rest->prev = m_pTail;
              m_pTail = rest;
              rest = next;
            }
            m_pTail->next = nullptr;
            m_nCursorIndex = -1;
            throw;
          }
        }
        if (takeLeft) {
          e = p;
          p = p->next;
          --pSize;
        } else {
          e = q;
          q = q->next;
          --qSize;
        }
        if (m_pTail)
          m_pTail->next = e;
        else
          m_pHead = e;
        e->prev = m_pTail;
        m_pTail = e;
      }
      // q now stands on the first node behind both runs.
      p = q;
    }
    // The last merged node may still point to one now placed earlier: sorting [3, 1] would leave 3
    // linked to 1, a cycle.
    m_pTail->next = nullptr;
    // A single merge covered the whole chain, so it is in order.
    if (merges <= 1) break;
    run *= 2;
  }
  m_nCursorIndex = -1;
}

template <class T>
void List<T>::sort() {
  QTRACE();
  sort([](const T& a, const T& b, intptr_t) { return detail::listLess(a, b); }, 0);
}

template <class T>
void List<T>::reverse() {
  QTRACE();
  Node* node = m_pHead;
  while (node) {
    // Read before the links are exchanged, as next is overwritten.
    Node* next = node->next;
    node->next = node->prev;
    node->prev = next;
    node = next;
  }
  Node* head = m_pHead;
  m_pHead = m_pTail;
  m_pTail = head;
  m_nCursorIndex = -1;
}

// Walks both lists in step, and each element of b cancels at most one equal element of a: [1, 2,
// 2, 3] less [2, 4] gives [1, 2, 3]. Unsorted input would miss matches.
template <class T>
List<T> List<T>::difference(const List& a, const List& b) {
  QTRACE();
  List result;
  int na = a.size();
  int nb = b.size();
  int i = 0;
  int j = 0;
  while (i < na) {
    if (j >= nb) {
      for (; i < na; ++i) result.add(a[i]);
      break;
    }
    const T& x = a[i];
    const T& y = b[j];
    if (detail::listLess(y, x)) {
      ++j;
    } else if (y == x) {
      ++i;
      ++j;
    } else {
      result.add(x);
      ++i;
    }
  }
  return result;
}

template <class T>
String List<T>::join(const String& separator) const
  requires std::is_same_v<T, String>
{
  QTRACE();
  String result;
  if (!isEmpty()) {
    result = (*this)[0];
    int n = size();
    for (int i = 1; i < n; ++i) result += separator + (*this)[i];
  }
  return result;
}

// For last -1 the limit becomes size(), and the loop's own size test stops at the final element. A
// last below first still yields the first element; an empty list returns before first is checked.
template <class T>
String List<T>::joinRange(const String& separator, int first, int last) const
  requires std::is_same_v<T, String>
{
  QTRACE();
  String result;
  if (!isEmpty()) {
    if (last == -1) last = size();
    result = (*this)[first];
    for (int i = first + 1; i < size() && i <= last; ++i) result += separator + (*this)[i];
  }
  return result;
}

template <class T>
T List<T>::iterValue() const {
  if (!m_pIterNode) rangeError(m_nIterIndex);
  return m_pIterNode->value;
}

template <class T>
T List<T>::iterRemove() {
  if (!m_pIterNode) rangeError(m_nIterIndex);
  // Read before removeNode frees the node. The successor inherits the removed index, so calling
  // iterNext right after a removal would skip it.
  Node* next = m_pIterNode->next;
  T value = removeNode(m_pIterNode);
  m_pIterNode = next;
  return value;
}

}  // namespace Qel
