// The list of controllers that a sprite or a composite controller owns.
#pragma once

#include "qel2/list.h"

class SpriteController;

// Owned sprite controllers, in order, in one array; the first two sit
// inside the object itself.
class ControllerArray {
 public:
  ControllerArray() = default;
  explicit ControllerArray(const Qel::List<SpriteController*>& children);
  // Deletes the children.
  ~ControllerArray();
  ControllerArray(const ControllerArray&) = delete;
  ControllerArray& operator=(const ControllerArray&) = delete;

  int size() const { return m_iCount; }
  bool isEmpty() const { return m_iCount == 0; }
  // Raises FatalErrorException "List index out of range : <index> (have
  // <size>)" outside 0 .. size() - 1.
  SpriteController* operator[](int index) const {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_iCount)) [[unlikely]]
      rangeError(index);
    return m_pItems[index];
  }
  // The child at an index already known to be in range.
  SpriteController* item(int index) const { return m_pItems[index]; }
  void add(SpriteController* child);
  // Takes the child out (not deleted), keeping the order of the others.
  void removeAt(int index);
  // The first occurrence; nothing when it is not there.
  void remove(SpriteController* child);
  // Empties the array first, then deletes the children in order.
  void deleteAll();

 private:
  [[noreturn]] void rangeError(int index) const;

  SpriteController* m_aInline[2];
  SpriteController** m_pItems = m_aInline;
  int m_iCount = 0;
  int m_iCapacity = 2;
};
