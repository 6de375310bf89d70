// QAR packs: the bytes are written to a file, opened as a pack, and every
// entry the index lists is read, whole by name and in pieces.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "qel2/error.h"
#include "qel2/refcount.h"
#include "qel2/resource.h"
#include "qel2/resourcefile.h"

namespace {

// One in-memory file for the whole run, reached through its /proc path.
const std::string& packPath() {
  static const std::string path = [] {
    int fd = memfd_create("fuzz-pack.qar", 0);
    if (fd < 0) {
      std::perror("memfd_create");
      __builtin_trap();
    }
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

int packFd() {
  static const int fd = std::stoi(packPath().substr(std::string("/proc/self/fd/").size()));
  return fd;
}

bool storePack(const uint8_t* data, size_t size) {
  int fd = packFd();
  if (ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!storePack(data, size)) __builtin_trap();
  std::unique_ptr<Qel::ResourceFile> pack;
  try {
    pack.reset(new Qel::ResourceFile(packPath().c_str()));
  } catch (const Qel::Exception&) {
    return 0;
  }
  Qel::List<Qel::String> names = pack->getResourceNames();
  std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> entries(pack->getEntries());
  if (entries->size() != names.size()) __builtin_trap();
  for (int i = 0; i < names.size(); ++i) {
    if (!pack->hasResource(names[i])) __builtin_trap();
    try {
      int expected = pack->getResourceSize(names[i]);
      Qel::SmartPtr<Qel::Resource> resource(pack->getResource(names[i]));
      if (resource->getSize() != expected) __builtin_trap();
    } catch (const Qel::Exception&) {
    }
  }
  // In pieces, every entry of the index (hidden ones too): a read that
  // succeeds gives exactly the entry's size.
  std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> index(pack->getIndexEntries());
  if (index->size() < entries->size()) __builtin_trap();
  for (int i = 0; i < index->size(); ++i) {
    const Qel::ResourceFileEntry* entry = (*index)[i];
    int64_t total = 0;
    try {
      pack->readEntry(entry, [&](const void*, int n) {
        if (n <= 0 || n > Qel::ResourceFile::kPieceSize) __builtin_trap();
        total += n;
      });
    } catch (const Qel::Exception&) {
      continue;
    }
    if (total != entry->getSize()) __builtin_trap();
  }
  return 0;
}
