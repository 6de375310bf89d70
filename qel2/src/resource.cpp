#include "qel2/resource.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "qel2/error.h"
#include "qel2/file.h"
#include "qel2/trace.h"

namespace Qel {

Resource::Resource(int size, void* data, bool ownsData)
    : m_data(static_cast<unsigned char*>(data)), m_size(size > 0 ? size : 0), m_ownsData(ownsData) {
  QTRACE();
  if (!m_data) m_data = new unsigned char[m_size > 0 ? m_size : 1];
}

Resource::~Resource() {
  QTRACE();
  if (m_ownsData) delete[] m_data;
  m_data = nullptr;
}

String Resource::toString() const {
  QTRACE();
  return String(reinterpret_cast<const char*>(m_data), m_size);
}

MemStream* Resource::createStream() const {
  QTRACE();
  return new MemStream(m_data, m_size);
}

int ResourceProvider::findFirstResource(const char* const* names, const char* const* /*lowered*/, int count) {
  QTRACE();
  for (int i = 0; i < count; ++i)
    if (hasResource(String(names[i]))) return i;
  return -1;
}

namespace {

// Where the file name of a resource name starts: after its last "/" or "\".
int fileNameStart(const char* name) {
  const char* start = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') start = p + 1;
  return static_cast<int>(start - name);
}

// Names that would reach the folder itself or its parent.
bool namesNothing(const char* fileName) {
  return !*fileName || std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0;
}

}  // namespace

FilesystemResourceProvider::FilesystemResourceProvider(const char* folder) : m_root(folder), m_names(97) {
  QTRACE();
  int n = m_root.length();
  if (n > 0 && m_root.at(n - 1) != '\\' && m_root.at(n - 1) != '/') m_root += "/";
  m_folder = m_root.length() > 0 ? m_root : String(".");
}

FilesystemResourceProvider::~FilesystemResourceProvider() {
  QTRACE();
}

String FilesystemResourceProvider::getFileName(const String& name) const {
  QTRACE();
  return String(name.getChars() + fileNameStart(name.getChars()));
}

bool FilesystemResourceProvider::namesStillCurrent(const struct ::stat& info) const {
  QTRACE();
  // Adding, removing or renaming a file stamps both times. A reading in the
  // same second as the last change may have missed a file created in the
  // same clock tick: it is trusted only once it is older.
  return m_bNamesRead && info.st_mtim.tv_sec == m_namesSeconds && info.st_mtim.tv_nsec == m_namesNanoseconds &&
         info.st_ctim.tv_sec == m_changeSeconds && info.st_ctim.tv_nsec == m_changeNanoseconds &&
         m_namesReadSeconds > m_namesSeconds;
}

void FilesystemResourceProvider::readNames(const struct ::stat& info) {
  QTRACE();
  // The clock that the folder's times are taken from: a change after the
  // reading is stamped no earlier than this.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  m_names.clear();
  m_bNamesRead = false;
  DIR* dir = opendir(m_folder.getChars());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (namesNothing(entry->d_name)) continue;
    String name(entry->d_name);
    String key = name.lower();
    if (!m_names.hasKey(key) || name < m_names.get(key).getChars()) m_names.set(key, name);
  }
  closedir(dir);
  m_bNamesRead = true;
  m_namesSeconds = info.st_mtim.tv_sec;
  m_namesNanoseconds = info.st_mtim.tv_nsec;
  m_changeSeconds = info.st_ctim.tv_sec;
  m_changeNanoseconds = info.st_ctim.tv_nsec;
  m_namesReadSeconds = now.tv_sec;
}

bool FilesystemResourceProvider::isFile(const char* fileName) {
  QTRACE();
  m_path.reserve(m_root.length() + static_cast<int>(std::strlen(fileName)) + 1);
  m_path += m_root;
  m_path += fileName;
  return fileExists(m_path.getChars());
}

int FilesystemResourceProvider::findFirstFile(const char* const* names, const char* const* lowered, int count,
                                              const char*& found) {
  QTRACE();
  found = nullptr;
  struct stat info;
  bool looked = false;
  bool there = false;
  // While the folder is as it was when its names were read, they answer
  // for it: a name none of them folds to is no file, in any case.
  bool current = false;
  for (int i = 0; i < count; ++i) {
    const int start = fileNameStart(names[i]);
    const char* fileName = names[i] + start;
    if (namesNothing(fileName)) continue;
    if (!looked) {
      looked = true;
      there = stat(m_folder.getChars(), &info) == 0;
      if (!there) {
        m_names.clear();
        m_bNamesRead = false;
      }
      current = there && namesStillCurrent(info);
    }
    bool exactChecked = false;
    if (!current) {
      if (isFile(fileName)) {
        found = fileName;
        return i;
      }
      if (!there) continue;
      exactChecked = true;
      readNames(info);
      // Just read: they answer for the rest of this lookup.
      current = m_bNamesRead;
    }
    const HashNode<String, String>* node = m_names.findText(lowered[i] + start);
    if (!node) continue;
    const char* name = node->value.getChars();
    // The file of exactly that name before the first one of its folded name.
    if (!exactChecked && std::strcmp(name, fileName) != 0 && isFile(fileName)) {
      found = fileName;
      return i;
    }
    if (isFile(name)) {
      found = name;
      return i;
    }
  }
  return -1;
}

const char* FilesystemResourceProvider::findFileOf(const String& name) {
  QTRACE();
  const String lowered = name.lower();
  const char* names[] = {name.getChars()};
  const char* loweredNames[] = {lowered.getChars()};
  const char* found = nullptr;
  findFirstFile(names, loweredNames, 1, found);
  return found;
}

bool FilesystemResourceProvider::hasResource(const String& name) {
  QTRACE();
  return findFileOf(name) != nullptr;
}

int FilesystemResourceProvider::findFirstResource(const char* const* names, const char* const* lowered, int count) {
  QTRACE();
  const char* found = nullptr;
  return findFirstFile(names, lowered, count, found);
}

Resource* FilesystemResourceProvider::getResource(const String& name) {
  QTRACE();
  const char* found = findFileOf(name);
  String fileName = found ? String(found) : getFileName(name);
  String path = m_root + fileName;
  if (namesNothing(fileName.getChars()))
    QTHROWF(FileAccessException, "File::File : '%s' does not exist", path.getChars());
  File file(path.getChars(), 1);
  int size = file.size();
  if (size < 0) QTHROWF(FileAccessException, "FilesystemResourceProvider::getResource : can't size %s", path.getChars());
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size > 0 ? size : 1]);
  int got = file.read(size, bytes.get());
  // A file that shrank under us or a failed read is not a resource.
  if (got != size)
    QTHROWF(FileAccessException, "FilesystemResourceProvider::getResource : read %d of %d bytes from %s", got, size,
            path.getChars());
  return new Resource(size, bytes.release(), true);
}

List<String> FilesystemResourceProvider::getResourceNames() {
  QTRACE();
  return List<String>();
}

String FilesystemResourceProvider::getResourcePath(const String& name) {
  QTRACE();
  const char* found = findFileOf(name);
  return m_root + (found ? found : name.getChars() + fileNameStart(name.getChars()));
}

MemoryResourceProvider::MemoryResourceProvider() : m_resources(97) {
  QTRACE();
}

MemoryResourceProvider::~MemoryResourceProvider() {
  QTRACE();
}

bool MemoryResourceProvider::hasResource(const String& name) {
  QTRACE();
  return m_resources.hasKey(name.lower());
}

int MemoryResourceProvider::findFirstResource(const char* const* /*names*/, const char* const* lowered, int count) {
  QTRACE();
  for (int i = 0; i < count; ++i)
    if (m_resources.findText(lowered[i])) return i;
  return -1;
}

Resource* MemoryResourceProvider::getResource(const String& name) {
  QTRACE();
  return m_resources.get(name.lower()).get();
}

List<String> MemoryResourceProvider::getResourceNames() {
  QTRACE();
  return m_resources.getKeys();
}

String MemoryResourceProvider::getResourcePath(const String& name) {
  QTRACE();
  return name;
}

void MemoryResourceProvider::addResource(const String& name, Resource* resource) {
  QTRACE();
  m_resources.set(name.lower(), SmartPtr<Resource>(resource));
}

}  // namespace Qel
