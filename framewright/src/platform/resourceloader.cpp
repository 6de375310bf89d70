#include "platform/resourceloader.h"

namespace {
ResourceNameResolver s_resolver = nullptr;
}  // namespace

void setResourceNameResolver(ResourceNameResolver resolver) {
  QTRACE();
  s_resolver = resolver;
}

ResourceNameResolver getResourceNameResolver() {
  QTRACE();
  return s_resolver;
}

Qel::String resolveResourceName(const char* name, const char* const* suffixes) {
  QTRACE();
  if (!s_resolver || !name) return Qel::String();
  return s_resolver(name, suffixes);
}
