// A growable contiguous array that doubles when full. It owns its slots, not
// the objects its elements may point at. No index checks.
#pragma once

#include <cstdint>
#include <new>

template <class T>
class ArrayList {
 public:
  explicit ArrayList(int capacity);
  virtual ~ArrayList();

  // Copying would share or duplicate ownership of the slots.
  ArrayList(const ArrayList&) = delete;
  ArrayList& operator=(const ArrayList&) = delete;

  void add(T value) {
    if (m_count >= m_capacity) grow();
    m_items[m_count++] = value;
  }
  T get(int index) const { return m_items[index]; }
  int size() const { return m_count; }
  int getCapacity() const { return m_capacity; }

  void grow();

 private:
  T* m_items = nullptr;
  int32_t m_capacity = 0;
  int32_t m_count = 0;
};

template <class T>
ArrayList<T>::ArrayList(int capacity) {
  if (capacity < 1) capacity = 1;
  m_items = new T[capacity]();
  m_capacity = capacity;
}

template <class T>
ArrayList<T>::~ArrayList() {
  delete[] m_items;
  m_items = nullptr;
}

template <class T>
void ArrayList<T>::grow() {
  if (m_capacity > INT32_MAX / 2) throw std::bad_alloc();
  int32_t newCapacity = m_capacity * 2;
  T* items = new T[newCapacity]();
  for (int32_t i = 0; i < m_capacity; ++i) items[i] = m_items[i];
  delete[] m_items;
  m_items = items;
  m_capacity = newCapacity;
}
