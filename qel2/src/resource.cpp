#include "qel2/resource.h"

#include <dirent.h>
#include <sys/stat.h>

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

FilesystemResourceProvider::FilesystemResourceProvider(const char* folder) : m_root(folder), m_names(97) {
  QTRACE();
  int n = m_root.length();
  if (n > 0 && m_root.at(n - 1) != '\\' && m_root.at(n - 1) != '/') m_root += "/";
}

FilesystemResourceProvider::~FilesystemResourceProvider() {
  QTRACE();
}

String FilesystemResourceProvider::getFileName(const String& name) const {
  QTRACE();
  int back = name.rfindChar('\\');
  int slash = name.rfindChar('/');
  int last = back > slash ? back : slash;
  return last >= 0 ? name.mid(last + 1) : name;
}

namespace {

// Names that would reach the folder itself or its parent.
bool namesNothing(const String& fileName) {
  QTRACE();
  return fileName == "" || fileName == "." || fileName == "..";
}

}  // namespace

void FilesystemResourceProvider::refreshNames() {
  QTRACE();
  String folder = m_root.length() > 0 ? m_root : String(".");
  struct stat info;
  if (stat(folder.getChars(), &info) != 0) {
    m_names.clear();
    m_bNamesRead = false;
    return;
  }
  // A reading in the same second as the last change may have missed a file
  // created in the same clock tick: it is trusted only once it is older.
  if (m_bNamesRead && info.st_mtim.tv_sec == m_namesSeconds && info.st_mtim.tv_nsec == m_namesNanoseconds &&
      m_namesReadSeconds > m_namesSeconds)
    return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  m_names.clear();
  m_bNamesRead = false;
  DIR* dir = opendir(folder.getChars());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    String name(entry->d_name);
    if (namesNothing(name)) continue;
    String key = name.lower();
    if (!m_names.hasKey(key) || name < m_names.get(key).getChars()) m_names.set(key, name);
  }
  closedir(dir);
  m_bNamesRead = true;
  m_namesSeconds = info.st_mtim.tv_sec;
  m_namesNanoseconds = info.st_mtim.tv_nsec;
  m_namesReadSeconds = now.tv_sec;
}

String FilesystemResourceProvider::findFile(const String& name) {
  QTRACE();
  String fileName = getFileName(name);
  if (namesNothing(fileName)) return String();
  if (fileExists((m_root + fileName).getChars())) return fileName;
  refreshNames();
  String key = fileName.lower();
  if (!m_names.hasKey(key)) return String();
  String found = m_names.get(key);
  return fileExists((m_root + found).getChars()) ? found : String();
}

bool FilesystemResourceProvider::hasResource(const String& name) {
  QTRACE();
  return findFile(name).length() > 0;
}

Resource* FilesystemResourceProvider::getResource(const String& name) {
  QTRACE();
  String fileName = findFile(name);
  if (fileName.length() == 0) fileName = getFileName(name);
  String path = m_root + fileName;
  if (namesNothing(fileName)) QTHROWF(FileAccessException, "File::File : '%s' does not exist", path.getChars());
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
  String fileName = findFile(name);
  return m_root + (fileName.length() > 0 ? fileName : getFileName(name));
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
