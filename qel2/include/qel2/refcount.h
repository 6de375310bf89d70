// Intrusive reference counting: the count lives in the object, SmartPtr holds
// one unit of it and deletes the object when the last handle lets go.
#pragma once

#include <cstdint>

namespace Qel {

class RefCountedObject;
// Deletes an object whose last handle let go (out of line on purpose).
void destroyRefCounted(RefCountedObject* o);

class RefCountedObject {
 public:
  RefCountedObject() = default;
  // A copied object starts with its own count of 0.
  RefCountedObject(const RefCountedObject&) {}
  RefCountedObject& operator=(const RefCountedObject&) { return *this; }
  virtual ~RefCountedObject() = default;

  int32_t getRefCount() const { return m_refCount; }

 private:
  template <class T>
  friend class SmartPtr;
  int32_t m_refCount = 0;
};

template <class T>
class SmartPtr {
 public:
  SmartPtr() = default;
  SmartPtr(T* p) : m_p(p) { acquire(m_p); }
  SmartPtr(const SmartPtr& other) : m_p(other.m_p) { acquire(m_p); }
  ~SmartPtr() { release(); }

  SmartPtr& operator=(const SmartPtr& other) {
    if (other.m_p == m_p) return *this;
    // Read the source first: it may live inside the object released below.
    T* p = other.m_p;
    acquire(p);
    release();
    m_p = p;
    return *this;
  }

  template <class U>
  operator SmartPtr<U>() const {
    return SmartPtr<U>(static_cast<U*>(m_p));
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  bool operator==(const SmartPtr& other) const { return m_p == other.m_p; }
  bool operator!=(const SmartPtr& other) const { return m_p != other.m_p; }

  // Drops the reference now; deletes the object when it was the last.
  void release() {
    T* p = m_p;
    if (!p) return;
    m_p = nullptr;
    RefCountedObject* o = static_cast<RefCountedObject*>(p);
    if (--o->m_refCount == 0) destroyRefCounted(o);
  }

 private:
  static void acquire(T* p) {
    if (p) ++static_cast<RefCountedObject*>(p)->m_refCount;
  }

  T* m_p = nullptr;
};

template <class T>
inline bool notNULL(const SmartPtr<T>& p) {
  return p.get() != nullptr;
}
template <class T>
inline bool isNULL(const SmartPtr<T>& p) {
  return p.get() == nullptr;
}

template <class U, class T>
inline SmartPtr<U> dynamicCast(T* p) {
  return SmartPtr<U>(p ? dynamic_cast<U*>(p) : nullptr);
}
template <class U, class T>
inline SmartPtr<U> dynamicCast(const SmartPtr<T>& p) {
  return dynamicCast<U>(p.get());
}

}  // namespace Qel
