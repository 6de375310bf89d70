// Resources: named blocks of bytes handed out by resource providers. The
// folder provider reads files from one folder; the memory provider keeps a
// table of resources; packs (resourcefile.h) are the third kind.
#pragma once

#include <cstdint>

#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/memstream.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

struct stat;

namespace Qel {

class Resource : public RefCountedObject {
 public:
  // With data null, a buffer of size bytes is allocated (contents
  // undefined). Bytes that the resource owns are freed with delete[].
  Resource(int size, void* data, bool ownsData);
  ~Resource() override;

  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  unsigned char* getData() const { return m_data; }
  int getSize() const { return m_size; }
  // The bytes as text, up to the first zero byte.
  String toString() const;
  // A new read-only view over the bytes, owned by the caller; the resource
  // must outlive it.
  MemStream* createStream() const;

 private:
  unsigned char* m_data = nullptr;
  int32_t m_size = 0;
  bool m_ownsData = false;
};

class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;

  virtual bool hasResource(const String& name) = 0;
  // The index of the first of count names that the provider has, or -1;
  // lowered[i] is the lower-cased form (String::lower) of names[i], for the
  // providers that find names without regard to case.
  virtual int findFirstResource(const char* const* names, const char* const* lowered, int count);
  // A resource that the caller holds in a SmartPtr.
  virtual Resource* getResource(const String& name) = 0;
  virtual List<String> getResourceNames() = 0;
  // The provider's own form of a name; getResource accepts it as well.
  virtual String getResourcePath(const String& name) = 0;
};

// Files of one folder. Only the part of a name after its last "/" or "\" is
// used, so nothing outside the folder can be reached; "", "." and ".." name
// nothing. Names are found without regard to letter case, as in packs: a
// file of exactly that name first, else the folder's file whose lower-cased
// name matches (the first in byte order when several do).
class FilesystemResourceProvider : public ResourceProvider {
 public:
  // An empty folder means the working folder.
  explicit FilesystemResourceProvider(const char* folder);
  ~FilesystemResourceProvider() override;

  // The file name a resource name maps to.
  String getFileName(const String& name) const;

  bool hasResource(const String& name) override;
  int findFirstResource(const char* const* names, const char* const* lowered, int count) override;
  // Raises FileAccessException for a missing file or a short read.
  Resource* getResource(const String& name) override;
  // Empty: the folder is not enumerated.
  List<String> getResourceNames() override;
  // root + the file's own name when the folder holds it, else root +
  // getFileName(name).
  String getResourcePath(const String& name) override;

  const String& getRoot() const { return m_root; }

 private:
  // findFirstResource, with found set to the file's own name (pointing into
  // the name or into the names read from the folder, valid until the next
  // lookup). The folder is looked at once for all the names.
  int findFirstFile(const char* const* names, const char* const* lowered, int count, const char*& found);
  // The folder's file for one resource name; null when none.
  const char* findFileOf(const String& name);
  // Whether the names read from the folder are still its names, by the
  // folder's stat info.
  bool namesStillCurrent(const struct ::stat& info) const;
  // Reads the folder's names; info is its stat from just before.
  void readNames(const struct ::stat& info);
  // Whether root + fileName is a file that opens.
  bool isFile(const char* fileName);

  String m_root;
  // The folder as stat and opendir take it.
  String m_folder;
  // Lower-cased file name to the file's own name, the folder's modification
  // and change times when it was read, and the second of the reading.
  Hash<String, String> m_names;
  bool m_bNamesRead = false;
  int64_t m_namesSeconds = 0;
  int64_t m_namesNanoseconds = 0;
  int64_t m_changeSeconds = 0;
  int64_t m_changeNanoseconds = 0;
  int64_t m_namesReadSeconds = 0;
  // root + a file name, made again for each check.
  String m_path;
};

// Resources kept in memory, found without regard to letter case.
class MemoryResourceProvider : public ResourceProvider {
 public:
  MemoryResourceProvider();
  ~MemoryResourceProvider() override;

  bool hasResource(const String& name) override;
  int findFirstResource(const char* const* names, const char* const* lowered, int count) override;
  // The stored resource itself (the table keeps it alive).
  Resource* getResource(const String& name) override;
  // The lower-cased names.
  List<String> getResourceNames() override;
  String getResourcePath(const String& name) override;

  // Stores the resource under the lower-cased name, replacing any other.
  virtual void addResource(const String& name, Resource* resource);

 private:
  Hash<String, SmartPtr<Resource>> m_resources;
};

}  // namespace Qel
