// ResCache<T>: the application's cache of named images, samples or music.
// A name is loaded once through the loader and shared by reference while it
// is in use; objects added with keep are held a second time and never
// unloaded.
#pragma once

#include "platform/resourceloader.h"
#include "qel2/error.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/trace.h"

template <class T>
class ResCache {
 public:
  ResCache() : m_entries(97) {}
  virtual ~ResCache() {
    QTRACE();
    m_entries.clear();
    m_kept.clear();
  }

  ResCache(const ResCache&) = delete;
  ResCache& operator=(const ResCache&) = delete;

  // The loader is not owned.
  void setLoader(IResourceLoader<T>* loader) { m_pLoader = loader; }
  IResourceLoader<T>* getLoader() const { return m_pLoader; }

  // The cached object, else a newly loaded one (stored unless storing is
  // off). A loader failure reaches the caller.
  Qel::SmartPtr<T> get(const char* name) {
    QTRACE();
    Qel::String key(name);
    if (m_entries.hasKey(key)) return m_entries.get(key);
    if (!m_pLoader) QTHROWF(Qel::ResourceException, "No loader for '%s'", key.getChars());
    Qel::SmartPtr<T> object(m_pLoader->load(name));
    if (!m_bStoringOff) add(name, object, false);
    return object;
  }

  void add(const char* name, Qel::SmartPtr<T> object, bool keep) {
    QTRACE();
    m_entries.set(Qel::String(name), object);
    if (keep) m_kept.add(object);
  }

  // Removes the entry when nobody but the cache holds the object.
  bool unloadIfUnused(const char* name) {
    QTRACE();
    Qel::String key(name);
    if (!m_entries.hasKey(key)) return false;
    Qel::SmartPtr<T> local = m_entries.get(key);
    int nRef = local ? local->getRefCount() : 0;
    QASSERT(nRef >= 2);
    if (nRef < 3) {
      m_entries.remove(key);
      return true;
    }
    return false;
  }

  // Forgets every entry, kept ones too; objects in use stay with their users.
  void clear() {
    m_entries.clear();
    m_kept.clear();
  }

  bool has(const char* name) const { return m_entries.hasKey(Qel::String(name)); }
  // The cached object, or null; nothing is loaded.
  Qel::SmartPtr<T> find(const char* name) const {
    Qel::String key(name);
    if (!m_entries.hasKey(key)) return Qel::SmartPtr<T>();
    return m_entries.get(key);
  }
  // The names in the table's key order.
  Qel::List<Qel::String> getNames() const { return m_entries.getKeys(); }
  int size() const { return m_entries.size(); }

  // Switches storing of newly loaded objects; returns the previous state.
  bool setStoringEnabled(bool on) {
    bool was = !m_bStoringOff;
    m_bStoringOff = !on;
    return was;
  }
  bool isStoringEnabled() const { return !m_bStoringOff; }

 private:
  Qel::Hash<Qel::String, Qel::SmartPtr<T>> m_entries;
  Qel::List<Qel::SmartPtr<T>> m_kept;
  IResourceLoader<T>* m_pLoader = nullptr;
  bool m_bStoringOff = false;
};
