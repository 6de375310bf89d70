/*
 * Holds two replaceable functions, one resolving resource names and one fetching resources, and
 * forwards requests to whichever is installed. With no function installed, or a null name, the
 * answer is an empty string or null pointer and nothing is raised.
 */
#include "platform/resourceloader.h"

#include "qel2/resource.h"

namespace {
ResourceNameResolver s_resolver = nullptr;
ResourceFetcher s_fetcher = nullptr;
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

void setResourceFetcher(ResourceFetcher fetcher) {
  QTRACE();
  s_fetcher = fetcher;
}

ResourceFetcher getResourceFetcher() {
  QTRACE();
  return s_fetcher;
}

Qel::SmartPtr<Qel::Resource> fetchResource(const char* name) {
  QTRACE();
  if (!s_fetcher || !name) return Qel::SmartPtr<Qel::Resource>();
  return s_fetcher(name);
}
