// Loaders that make resources by name: the image factory and the audio
// driver's sample and music loaders.
#pragma once

#include <type_traits>

#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/trace.h"
#include "platform/resourceservices.h"

template <class T>
class IResourceLoader {
 public:
  virtual ~IResourceLoader() {}
  // A new object with a reference count of 0; the caller wraps it in a
  // SmartPtr. May raise the exceptions of the object it builds.
  virtual T* load(const char* name) = 0;
  virtual bool canLoad(const char* name) = 0;
};

// A loader for resources of kind T made as Impl: built from the name when
// Impl takes one (a real sample or music), without it otherwise (a silent one).
template <class T, class Impl>
class ResourceLoaderImpl : public IResourceLoader<T> {
 public:
  // endings: null-terminated list of file-name endings, or null for none;
  // not copied, so it must outlive the loader.
  explicit ResourceLoaderImpl(const char* const* endings) : m_pEndings(endings) {}

  T* load(const char* name) override {
    QTRACE();
    if constexpr (std::is_constructible_v<Impl, const char*>)
      return new Impl(name);
    else
      return new Impl();
  }

  bool canLoad(const char* name) override {
    QTRACE();
    return name && getResourceServices()->findResourceName(name, m_pEndings).length() > 0;
  }

  const char* const* getEndings() const { return m_pEndings; }

 private:
  const char* const* m_pEndings;
};
