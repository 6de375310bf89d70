#include "packtool.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qel2/error.h"
#include "qel2/file.h"
#include "qel2/refcount.h"
#include "qel2/resourcefile.h"
#include "qel2/str.h"
#include "qel2/trace.h"

namespace QarPack {

namespace {

// --- files -------------------------------------------------------------------

// An open file descriptor, closed with the object.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : m_fd(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      m_fd = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return m_fd; }
  bool ok() const { return m_fd >= 0; }
  int release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

[[noreturn]] void failRead(const std::string& path, int error) {
  QTHROWF(Qel::FileAccessException, "qarpack : can't read '%s' (%s)", path.c_str(), std::strerror(error));
}

// An input that can't be read ends the run unless the user asked to skip it.
[[noreturn]] void failUnreadable(const std::string& path, int error) {
  QTHROWF(Qel::FileAccessException, "qarpack : can't read '%s' (%s); --skip-unreadable leaves such items out",
          path.c_str(), std::strerror(error));
}

[[noreturn]] void failWrite(const std::string& path, int error) {
  QTHROWF(Qel::FileAccessException, "qarpack : can't write '%s' (%s)", path.c_str(), std::strerror(error));
}

// Writes all of data at offset (at the file's position when offset < 0);
// returns 0, or the system's reason for failing.
int writeAll(int fd, const void* data, size_t size, off_t offset) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = offset < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing has no room left.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    p += n;
    size -= static_cast<size_t>(n);
    if (offset >= 0) offset += n;
  }
  return 0;
}

// Closing reports no failure. The descriptor itself stays open (and its
// lock held): a duplicate is closed.
void checkClose(int fd, const std::string& shownPath) {
  int copy = ::dup(fd);
  if (copy < 0 || ::close(copy) != 0) failWrite(shownPath, errno);
}

// A file of ours being written is named ".<final name>.qarpack-XXXXXX" and
// holds a lock for as long as it is open: one without a lock was left by an
// interrupted run.
const char kTempMark[] = ".qarpack-";
constexpr size_t kTempRandom = 6;
// Room for the mark in a name of at most NAME_MAX bytes.
constexpr size_t kTempNameKept = 200;

bool isTempName(const char* name) {
  size_t n = std::strlen(name);
  size_t mark = sizeof(kTempMark) - 1;
  if (name[0] != '.' || n < 1 + mark + kTempRandom) return false;
  if (std::strncmp(name + n - kTempRandom - mark, kTempMark, mark) != 0) return false;
  for (size_t i = n - kTempRandom; i < n; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes the temporary files that interrupted runs left in the folder.
void removeStaleTemps(int folder) {
  QTRACE();
  int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (struct dirent* item = ::readdir(dir)) {
    if (!isTempName(item->d_name)) continue;
    Fd file(::openat(folder, item->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (file.ok() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(folder, item->d_name, 0);
  }
  ::closedir(dir);
}

struct TempFile {
  Fd fd;
  std::string name;  // in its folder
};

// A new, locked temporary file in folder for the final name leaf.
TempFile makeTemp(int folder, const std::string& leaf, const std::string& shownPath) {
  QTRACE();
  static std::mt19937 random{std::random_device{}()};
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + leaf.substr(0, kTempNameKept) + kTempMark;
    for (size_t i = 0; i < kTempRandom; ++i) name += letters[random() % (sizeof(letters) - 1)];
    Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.ok()) {
      if (errno == EEXIST) continue;
      failWrite(shownPath, errno);
    }
    // Another run may have taken it for a left-over between the open and
    // the lock: then the name is no longer ours.
    struct stat mine, named;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &mine) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino)
      return {std::move(fd), name};
  }
  failWrite(shownPath, EEXIST);
}

// --- packing -------------------------------------------------------------------

// The pack being written, through one buffer; a failed write raises at once
// with the system's reason.
class PackOutput : public Qel::Stream {
 public:
  PackOutput(int fd, const std::string& shownPath) : m_fd(fd), m_shownPath(shownPath), m_buffer(kBufferSize) {}

  int read(int, void*) override { return 0; }
  int write(int size, const void* data) override {
    if (size <= 0) return 0;
    const char* p = static_cast<const char*>(data);
    size_t left = static_cast<size_t>(size);
    while (left > 0) {
      if (m_used == m_buffer.size()) flush();
      size_t n = std::min(left, m_buffer.size() - m_used);
      std::memcpy(m_buffer.data() + m_used, p, n);
      m_used += n;
      p += n;
      left -= n;
    }
    return size;
  }
  int tell() override {
    int64_t position = m_start + static_cast<int64_t>(m_used);
    return position > INT_MAX ? -1 : static_cast<int>(position);
  }
  void seek(int position) override {
    flush();
    m_start = position;
  }
  int size() override {
    flush();
    struct stat st;
    if (::fstat(m_fd, &st) != 0) failWrite(m_shownPath, errno);
    return st.st_size > INT_MAX ? -1 : static_cast<int>(st.st_size);
  }
  bool can(int mode) override { return (mode & 2) == mode; }

  void flush() {
    // After a failure nothing more is written: bytes may be missing.
    if (m_error != 0) failWrite(m_shownPath, m_error);
    if (m_used == 0) return;
    m_error = writeAll(m_fd, m_buffer.data(), m_used, static_cast<off_t>(m_start));
    if (m_error != 0) failWrite(m_shownPath, m_error);
    m_start += static_cast<int64_t>(m_used);
    m_used = 0;
  }

 private:
  static constexpr size_t kBufferSize = 1 << 20;

  int m_fd;
  std::string m_shownPath;
  std::vector<char> m_buffer;
  size_t m_used = 0;
  // Where the buffer's bytes go in the file.
  int64_t m_start = 0;
  int m_error = 0;
};

// A file being packed; a failed read raises with the system's reason.
class SourceInput : public Qel::Stream {
 public:
  SourceInput(int fd, int size, const std::string& path) : m_fd(fd), m_size(size), m_path(path) {}

  int read(int size, void* data) override {
    char* p = static_cast<char*>(data);
    int done = 0;
    while (done < size) {
      ssize_t n = ::read(m_fd, p + done, static_cast<size_t>(size - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failRead(m_path, errno);
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    m_position += done;
    return done;
  }
  int write(int, const void*) override { return 0; }
  int tell() override { return m_position; }
  void seek(int) override {}
  int size() override { return m_size; }
  bool can(int mode) override { return (mode & 1) == mode; }

 private:
  int m_fd;
  int m_size;
  int m_position = 0;
  std::string m_path;
};

struct SourceFile {
  std::string path;  // on disk
  std::string name;  // in the pack
};

// Collects the files below folder in name order; ancestors holds the folders
// being walked, so that a link back up the tree is not followed for ever.
void collect(const std::string& folder, const std::string& prefix, std::set<std::pair<dev_t, ino_t>>& ancestors,
             const CreateOptions& options, std::vector<SourceFile>& files, std::ostream& err) {
  QTRACE();
  std::vector<std::string> names;
  {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
      int error = errno;
      if (!options.skipUnreadable) failUnreadable(folder, error);
      err << "qarpack: skipping the folder '" << (prefix.empty() ? folder : prefix) << "': " << std::strerror(error)
          << "\n";
      return;
    }
    errno = 0;
    while (struct dirent* item = ::readdir(dir)) {
      if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) names.push_back(item->d_name);
      errno = 0;
    }
    int error = errno;
    ::closedir(dir);
    if (error != 0) failRead(folder, error);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    std::string entryName = prefix + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      int error = errno;
      if (!options.skipUnreadable) failUnreadable(path, error);
      err << "qarpack: skipping '" << entryName << "': " << std::strerror(error) << "\n";
    } else if (S_ISDIR(st.st_mode)) {
      auto id = std::make_pair(st.st_dev, st.st_ino);
      if (!ancestors.insert(id).second) {
        err << "qarpack: skipping '" << entryName << "': it leads back to a folder above it\n";
        continue;
      }
      collect(path, entryName + "/", ancestors, options, files, err);
      ancestors.erase(id);
    } else if (S_ISREG(st.st_mode)) {
      files.push_back({path, entryName});
    } else {
      err << "qarpack: skipping '" << entryName << "': not a regular file\n";
    }
  }
}

// A picture, sound or movie: compressed already.
bool isCompressedFormat(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string suffix = name.substr(dot);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".png" || suffix == ".jpg" || suffix == ".ogg" || suffix == ".ogv";
}

// Adds one file; false when it was skipped as unreadable.
bool addFile(Qel::ResourceFileCompiler& compiler, const SourceFile& f, const CreateOptions& options,
             std::ostream& err) {
  QTRACE();
  Fd fd(::open(f.path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  int error = 0;
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0) error = errno;
  if (error != 0) {
    if (!options.skipUnreadable) failUnreadable(f.path, error);
    err << "qarpack: skipping '" << f.name << "': " << std::strerror(error) << "\n";
    return false;
  }
  if (st.st_size > INT_MAX)
    QTHROWF(Qel::FileAccessException, "qarpack : '%s' is too large for a pack", f.path.c_str());
  SourceInput source(fd.get(), static_cast<int>(st.st_size), f.path);
  // Pictures, sounds and movies are compressed already: deflating them again
  // gains next to nothing and slows every reading, so unless a level was
  // asked for they go in as stored blocks.
  compiler.setCompressionLevel(options.level == -1 && isCompressedFormat(f.name) ? 0 : options.level);
  compiler.addStream(&source, f.name.c_str());
  return true;
}

std::string lowerName(const std::string& name) { return Qel::String(name.c_str()).lower().getChars(); }

// The folder part of a path ("." for none) and the rest.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// --- reading -------------------------------------------------------------------

// A pack that is a folder or can't be read says so; a missing one is left to
// the library's message.
void checkPackPath(const std::string& pack) {
  QTRACE();
  struct stat st;
  if (::stat(pack.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    failRead(pack, errno);
  }
  if (S_ISDIR(st.st_mode)) QTHROWF(Qel::FileAccessException, "qarpack : '%s' is a folder, not a pack", pack.c_str());
  if (!S_ISREG(st.st_mode)) QTHROWF(Qel::FileAccessException, "qarpack : '%s' is not a file", pack.c_str());
  Fd fd(::open(pack.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) failRead(pack, errno);
}

// Every entry of the index, in the order of their data.
std::vector<const Qel::ResourceFileEntry*> indexOf(Qel::ResourceFile& pack) {
  QTRACE();
  std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> list(pack.getIndexEntries());
  std::vector<const Qel::ResourceFileEntry*> entries;
  for (int i = 0; i < list->size(); ++i) entries.push_back((*list)[i]);
  std::stable_sort(entries.begin(), entries.end(), [](const Qel::ResourceFileEntry* a, const Qel::ResourceFileEntry* b) {
    return a->getOffset() < b->getOffset();
  });
  return entries;
}

// The parts of an entry name below the output folder, or none when the name
// would leave it ("." or ".." parts) or names no file (empty, or ending in a
// separator).
std::vector<std::string> outputParts(const std::string& name) {
  if (name.empty() || name.back() == '/' || name.back() == '\\') return {};
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (part == "." || part == "..") return {};
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += name[i];
    }
  }
  return parts;
}

std::string joinParts(const std::vector<std::string>& parts, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
  return path;
}

// The output folder: folders below it are made as needed and never reached
// through a symbolic link.
class OutputFolder {
 public:
  explicit OutputFolder(const std::string& path) : m_path(path) {
    QTRACE();
    // The folder the user named is taken as it is, link or not.
    std::string made;
    for (size_t i = 0; i <= path.size(); ++i) {
      if (i == path.size() || (path[i] == '/' && i > 0)) {
        made = path.substr(0, i);
        if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST)
          QTHROWF(Qel::FileAccessException, "qarpack : can't make the folder '%s' (%s)", made.c_str(),
                  std::strerror(errno));
      }
    }
    m_root = Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_root.ok())
      QTHROWF(Qel::FileAccessException, "qarpack : can't open the folder '%s' (%s)", path.c_str(), std::strerror(errno));
  }

  const std::string& path() const { return m_path; }

  // The folder that holds the last part, opened; empty with why set when it
  // can't be reached without following a link, or made.
  Fd folderFor(const std::vector<std::string>& parts, std::string& why) {
    QTRACE();
    Fd folder(::dup(m_root.get()));
    for (size_t i = 0; i + 1 < parts.size() && folder.ok(); ++i) {
      const char* part = parts[i].c_str();
      int next = ::openat(folder.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0 && errno == ENOENT) {
        if (::mkdirat(folder.get(), part, 0777) != 0 && errno != EEXIST) {
          why = "can't make the folder '" + joinParts(parts, i + 1) + "' (" + std::strerror(errno) + ")";
          return Fd();
        }
        next = ::openat(folder.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      if (next < 0) {
        int error = errno;
        struct stat st;
        if (::fstatat(folder.get(), part, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
          why = "'" + joinParts(parts, i + 1) + "' in the output folder is a symbolic link, which is not followed";
        else
          why = "can't open the folder '" + joinParts(parts, i + 1) + "' (" + std::strerror(error) + ")";
        return Fd();
      }
      folder = Fd(next);
    }
    std::string key = joinParts(parts, parts.size() - 1);
    if (folder.ok() && m_cleaned.insert(key).second) removeStaleTemps(folder.get());
    return folder;
  }

 private:
  std::string m_path;
  Fd m_root;
  // Folders already rid of interrupted runs' temporary files.
  std::set<std::string> m_cleaned;
};

// Writes one entry to its file below out; returns false after reporting why
// it failed.
bool extractEntry(Qel::ResourceFile& file, const Qel::ResourceFileEntry& entry, OutputFolder& out,
                  std::set<std::string>& written, std::ostream& err) {
  QTRACE();
  std::string name = entry.getName().getChars();
  std::vector<std::string> parts = outputParts(name);
  if (parts.empty()) {
    err << "qarpack: refusing '" << name << "': it names no file inside the output folder\n";
    return false;
  }
  std::string relative = joinParts(parts, parts.size());
  if (written.count(relative)) {
    err << "qarpack: refusing '" << name << "': another entry was already written to '" << relative << "'\n";
    return false;
  }
  std::string why;
  Fd folder = out.folderFor(parts, why);
  if (!folder.ok()) {
    err << "qarpack: refusing '" << name << "': " << why << "\n";
    return false;
  }
  const std::string& leaf = parts.back();
  std::string shownPath = out.path() + "/" + relative;
  struct stat st;
  bool wasLink = false;
  if (::fstatat(folder.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) {
      err << "qarpack: refusing '" << name << "': '" << relative << "' is a folder in the output folder\n";
      return false;
    }
    wasLink = S_ISLNK(st.st_mode);
  }

  TempFile temp;
  try {
    temp = makeTemp(folder.get(), leaf, shownPath);
    file.readEntry(&entry, [&](const void* bytes, int size) {
      if (int error = writeAll(temp.fd.get(), bytes, static_cast<size_t>(size), -1)) failWrite(shownPath, error);
    });
    checkClose(temp.fd.get(), shownPath);
    // The rename replaces a link of that name; it never writes through it.
    if (::renameat(folder.get(), temp.name.c_str(), folder.get(), leaf.c_str()) != 0) failWrite(shownPath, errno);
  } catch (const Qel::Exception& ex) {
    if (!temp.name.empty()) ::unlinkat(folder.get(), temp.name.c_str(), 0);
    err << "qarpack: '" << name << "': " << ex.getMessage() << "\n";
    return false;
  }
  written.insert(relative);
  if (wasLink)
    err << "qarpack: '" << relative << "' was a symbolic link in the output folder; replaced it with the file\n";
  return true;
}

}  // namespace

int createPack(const std::string& pack, const std::string& folder, const CreateOptions& options, std::ostream& err) {
  QTRACE();
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    QTHROWF(Qel::FileAccessException, "qarpack : '%s' is not a folder", folder.c_str());

  std::set<std::pair<dev_t, ino_t>> ancestors{{st.st_dev, st.st_ino}};
  std::vector<SourceFile> files;
  collect(folder, "", ancestors, options, files, err);

  std::map<std::string, std::string> folded;
  for (const SourceFile& f : files) {
    auto [it, fresh] = folded.emplace(lowerName(f.name), f.name);
    if (!fresh)
      err << "qarpack: warning: '" << it->second << "' and '" << f.name
          << "' differ only in letter case; the pack gives '" << f.name << "'\n";
    it->second = f.name;
  }

  // Written beside the pack and put in place once it reads back whole.
  auto [packFolder, packLeaf] = splitPath(pack);
  Fd dir(::open(packFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) failWrite(pack, errno);
  removeStaleTemps(dir.get());
  TempFile temp = makeTemp(dir.get(), packLeaf, pack);
  std::string tempPath = packFolder + "/" + temp.name;
  int packed = 0;
  try {
    {
      Qel::SmartPtr<PackOutput> out(new PackOutput(temp.fd.get(), pack));
      Qel::SmartPtr<Qel::ResourceFileCompiler> compiler(new Qel::ResourceFileCompiler(Qel::SmartPtr<Qel::Stream>(out)));
      compiler->setCompressionLevel(options.level);
      compiler->begin();
      for (const SourceFile& f : files)
        if (addFile(*compiler, f, options, err)) ++packed;
      compiler->finish();
      out->flush();
    }
    if (::fsync(temp.fd.get()) != 0) failWrite(pack, errno);
    checkClose(temp.fd.get(), pack);
    {
      Qel::ResourceFile check(tempPath.c_str());
      std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> index(check.getIndexEntries());
      if (index->size() != packed)
        QTHROWF(Qel::FileAccessException, "qarpack : '%s' did not read back whole", pack.c_str());
    }
    if (::renameat(dir.get(), temp.name.c_str(), dir.get(), packLeaf.c_str()) != 0) failWrite(pack, errno);
  } catch (...) {
    ::unlinkat(dir.get(), temp.name.c_str(), 0);
    throw;
  }
  // The rename itself is on disk once the folder is.
  ::fsync(dir.get());
  return packed;
}

std::vector<EntryInfo> listPack(const std::string& pack) {
  QTRACE();
  checkPackPath(pack);
  Qel::ResourceFile file(pack.c_str());
  std::vector<EntryInfo> result;
  for (const Qel::ResourceFileEntry* e : indexOf(file))
    result.push_back({e->getName().getChars(), e->getSize(), e->getOffset()});
  return result;
}

int extractPack(const std::string& pack, const std::string& outFolder, const std::vector<std::string>& names,
                std::ostream& err) {
  QTRACE();
  checkPackPath(pack);
  Qel::ResourceFile file(pack.c_str());
  // The entry the pack gives for each name.
  std::map<std::string, const Qel::ResourceFileEntry*> byName;
  {
    std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> table(file.getEntries());
    for (int i = 0; i < table->size(); ++i) byName[lowerName((*table)[i]->getName().getChars())] = (*table)[i];
  }
  std::vector<const Qel::ResourceFileEntry*> chosen;
  int failures = 0;
  if (names.empty()) {
    for (const Qel::ResourceFileEntry* e : indexOf(file)) {
      std::string name = e->getName().getChars();
      const Qel::ResourceFileEntry* given = byName[lowerName(name)];
      if (given == e) {
        chosen.push_back(e);
      } else if (given->getName() == e->getName()) {
        err << "qarpack: left out an earlier entry '" << name << "': a later entry has the same name\n";
      } else {
        err << "qarpack: left out '" << name << "': its name differs from '" << given->getName().getChars()
            << "' only in letter case, and the pack gives that one\n";
      }
    }
  } else {
    for (const std::string& name : names) {
      auto it = byName.find(lowerName(name));
      if (it == byName.end()) {
        err << "qarpack: no entry '" << name << "' in " << pack << "\n";
        ++failures;
      } else {
        chosen.push_back(it->second);
      }
    }
  }

  OutputFolder out(outFolder);
  std::set<std::string> written;
  for (const Qel::ResourceFileEntry* e : chosen)
    if (!extractEntry(file, *e, out, written, err)) ++failures;
  return failures;
}

namespace {

const char kUsage[] =
    "usage: qarpack create <pack> <folder> [-l <level 0-9>] [--skip-unreadable]\n"
    "       qarpack list <pack>\n"
    "       qarpack extract <pack> <folder> [<entry>...]\n";

// The library's message without the line ends some of them carry.
std::string messageOf(const Qel::Exception& e) {
  std::string m = e.getMessage();
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
  return m;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  QTRACE();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  try {
    if (command == "create") {
      CreateOptions options;
      std::vector<std::string> rest;
      for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-l") {
          if (i + 1 >= args.size() || args[i + 1].size() != 1 || args[i + 1][0] < '0' || args[i + 1][0] > '9') {
            err << "qarpack: the level is a digit from 0 to 9\n" << kUsage;
            return 2;
          }
          options.level = args[++i][0] - '0';
        } else if (args[i] == "--skip-unreadable") {
          options.skipUnreadable = true;
        } else {
          rest.push_back(args[i]);
        }
      }
      if (rest.size() != 2) {
        err << kUsage;
        return 2;
      }
      int n = createPack(rest[0], rest[1], options, err);
      out << rest[0] << ": " << n << " entries\n";
      return 0;
    }
    if (command == "list") {
      if (args.size() != 2) {
        err << kUsage;
        return 2;
      }
      for (const EntryInfo& e : listPack(args[1])) out << e.name << "\t" << e.size << "\n";
      return 0;
    }
    if (command == "extract") {
      if (args.size() < 3) {
        err << kUsage;
        return 2;
      }
      std::vector<std::string> names(args.begin() + 3, args.end());
      return extractPack(args[1], args[2], names, err) == 0 ? 0 : 1;
    }
  } catch (const Qel::Exception& e) {
    err << "qarpack: " << messageOf(e) << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "qarpack: " << e.what() << "\n";
    return 1;
  }
  err << kUsage;
  return 2;
}

}  // namespace QarPack
