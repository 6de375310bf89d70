/*
 * Writes a whole buffer to a uniquely named temporary file and renames it into place, and manages
 * the numbered ".bad" copies beside a file. Both save functions go through saveFile, which differs
 * between them only in whether the file and its folder are synced. Copies reach their name through
 * moveToNewCopy, which scans the folder, takes the next number and prunes old ones. No index of
 * copies is held in memory: each operation reads the folder again. The only shared state is the
 * failure limit of the test hook.
 */
#include "core/savefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::String;

namespace {

int s_failAfter = -1;

// Put after the full path, so a temporary lies in the target's folder and begins with its name;
// isTemporaryOf depends on both.
constexpr const char kTempMark[] = ".tmp-";
// mkstemp replaces the six X's.
constexpr int kTempRandomChars = 6;
// Tries at a free copy name before giving up (another writer keeps taking them).
constexpr int kCopyNameTries = 100;

// write() that honours the test hook.
ssize_t writeChecked(int fd, const char* data, size_t size, long& written) {
  // With a limit of 10 and 8 bytes written, a request for 5 is cut to 2; the next call finds no
  // room and gets ENOSPC. A negative limit skips all this.
  if (s_failAfter >= 0) {
    long room = s_failAfter - written;
    if (room <= 0) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<long>(size) > room) size = static_cast<size_t>(room);
  }
  ssize_t n = write(fd, data, size);
  if (n > 0) written += n;
  return n;
}

// "a/b.cfg" gives "a", "b.cfg" gives "." and "/b.cfg" gives "/", so the result can always be
// opened as a folder.
String folderOf(const String& path) {
  QTRACE();
  int slash = path.rfindChar('/');
  if (slash < 0) return String(".");
  if (slash == 0) return String("/");
  return path.left(slash);
}

String baseOf(const String& path) {
  QTRACE();
  int slash = path.rfindChar('/');
  return slash < 0 ? path : path.mid(slash + 1);
}

// The error comes in as a value because the callers' clean-up with close and unlink may overwrite
// errno.
[[noreturn]] void fail(const char* what, const char* path, int error) {
  QTRACE();
  QTHROWF(Qel::FileAccessException, "Can't save %s : %s (%s)", path, what, std::strerror(error));
}

// The rename itself is on disk only once the folder is synced.
void syncFolderOf(const String& path) {
  QTRACE();
  int dir = open(folderOf(path).getChars(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that can't be opened or synced raises nothing: the rename has already happened by
  // then.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// Writes the bytes to a new temporary file beside path, flushed to disk when
// flush is set, and returns its name. Raises (naming path) and removes the
// file on failure.
String writeTemporary(const char* path, const void* data, int size, bool flush) {
  QTRACE();
  QASSERT(path && path[0]);
  QASSERT(size >= 0);
  String temp = String(path) + kTempMark + "XXXXXX";
  // mkstemp writes the chosen name into temp itself, so temp names the real file from here on.
  int fd = mkstemp(&temp.at(0));
  if (fd < 0) fail("no temporary file", path, errno);

  const char* bytes = static_cast<const char*>(data);
  long written = 0;
  size_t left = static_cast<size_t>(size);
  while (left > 0) {
    ssize_t n = writeChecked(fd, bytes, left, written);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and would repeat forever, so it counts as an I/O error.
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      close(fd);
      unlink(temp.getChars());
      fail("write failed", path, error);
    }
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  if (flush && fsync(fd) != 0) {
    int error = errno;
    close(fd);
    unlink(temp.getChars());
    fail("flush failed", path, error);
  }
  // close can still report a failed write, so it is checked before the name is handed out for
  // renaming.
  if (close(fd) != 0) {
    int error = errno;
    unlink(temp.getChars());
    fail("close failed", path, error);
  }
  return temp;
}

// Renames from to to unless to exists; false with errno set otherwise.
bool renameNoReplace(const char* from, const char* to) {
  QTRACE();
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // Other errors, EEXIST among them, go back to the caller, which uses errno to decide whether to
  // try the next number.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link never replaces either.
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

// The number N of a name base + ".N.bad", or -1.
long copyNumber(const String& name, const String& base) {
  QTRACE();
  // For base "a.cfg" and name "a.cfg.12.bad" the prefix is 6 and the digits at 6 and 7 give 12.
  // "a.cfg.bad" is too short to hold a number and gives -1.
  const int prefix = base.length() + 1;
  const int suffix = 4;  // ".bad"
  if (name.length() <= prefix + suffix) return -1;
  if (std::strncmp(name.getChars(), base.getChars(), base.length()) != 0 || name.at(base.length()) != '.') return -1;
  if (std::strcmp(name.getChars() + name.length() - suffix, ".bad") != 0) return -1;
  long n = 0;
  for (int i = prefix; i < name.length() - suffix; ++i) {
    char c = name.at(i);
    if (c < '0' || c > '9') return -1;
    // Stops before n * 10 + 9 could pass LONG_MAX; such a name is not taken for a copy.
    if (n > (LONG_MAX - 9) / 10) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The numbered copies of path in its folder, by number.
std::vector<std::pair<long, String>> findCopies(const String& path) {
  QTRACE();
  std::vector<std::pair<long, String>> copies;
  String folder = folderOf(path);
  String base = baseOf(path);
  DIR* dir = opendir(folder.getChars());
  if (!dir) return copies;
  while (dirent* entry = readdir(dir)) {
    String name(entry->d_name);
    long n = copyNumber(name, base);
    if (n >= 0) copies.emplace_back(n, folder + "/" + name);
  }
  closedir(dir);
  // Sorted as numbers, since as text ".10.bad" would come before ".9.bad". Callers take the last
  // element as the newest copy.
  std::sort(copies.begin(), copies.end(),
            [](const std::pair<long, String>& a, const std::pair<long, String>& b) { return a.first < b.first; });
  return copies;
}

String copyName(const String& path, long n) {
  QTRACE();
  return path + String::format(".%ld.bad", n);
}

// Drops the oldest numbered copies beyond the newest kKeptBadCopies.
void pruneCopies(const String& path) {
  QTRACE();
  std::vector<std::pair<long, String>> copies = findCopies(path);
  // The addition stands on the left because size() is unsigned: with 3 copies, 3 - 5 would wrap to
  // a huge count. With 7 copies, the first two are removed.
  for (size_t i = 0; i + kKeptBadCopies < copies.size(); ++i) unlink(copies[i].second.getChars());
}

// Moves from to a new numbered copy name of path; "" when that fails.
String moveToNewCopy(const char* from, const String& path) {
  QTRACE();
  std::vector<std::pair<long, String>> copies = findCopies(path);
  // Copies 3 and 7 lead to 8: gaps are not refilled, so the order of numbers stays the order of
  // age.
  long next = copies.empty() ? 1 : copies.back().first + 1;
  for (int tries = 0; tries < kCopyNameTries && next < LONG_MAX; ++tries, ++next) {
    String target = copyName(path, next);
    if (renameNoReplace(from, target.getChars())) {
      syncFolderOf(target);
      // Runs after the move, so the new copy counts among those kept and an older one goes only
      // once its successor is in place.
      pruneCopies(path);
      return target;
    }
    if (errno != EEXIST) break;
  }
  return String();
}

// Any failure to open or read answers false, which makes saveBadCopy write a new copy rather than
// rely on this one.
bool fileHolds(const String& file, const void* data, int size) {
  QTRACE();
  int fd = open(file.getChars(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == size;
  // The contents are read only when the sizes agree; otherwise the buffer stays empty and the loop
  // is skipped.
  std::vector<char> bytes(same ? static_cast<size_t>(size) : 0);
  size_t have = 0;
  while (same && have < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) same = false;
    else have += static_cast<size_t>(n);
  }
  close(fd);
  return same && std::memcmp(bytes.data(), data, bytes.size()) == 0;
}

// Whether name is base followed by anything and a mkstemp suffix.
bool isTemporaryOf(const String& name, const String& base) {
  QTRACE();
  // sizeof counts the closing zero, hence the - 1: the mark is 5 characters and the tail 11.
  // "a.cfg.tmp-Ab12Cd" is just long enough for base "a.cfg".
  const int mark = static_cast<int>(sizeof kTempMark) - 1;
  const int tail = mark + kTempRandomChars;
  if (name.length() < base.length() + tail) return false;
  if (std::strncmp(name.getChars(), base.getChars(), base.length()) != 0) return false;
  const char* end = name.getChars() + name.length() - tail;
  if (std::strncmp(end, kTempMark, mark) != 0) return false;
  for (const char* c = end + mark; *c; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
  return true;
}

}  // namespace

namespace detail {
// The count starts again with each temporary file, and the limit stays set until the next call.
void setSaveFailureAfter(int bytes) {
  QTRACE();
  s_failAfter = bytes;
}
}  // namespace detail

namespace {

void saveFile(const char* path, const void* data, int size, bool flush) {
  QTRACE();
  String temp = writeTemporary(path, data, size, flush);
  // rename swaps the name in one step, so it must come after writeTemporary has written and closed
  // the whole file.
  if (rename(temp.getChars(), path) != 0) {
    int error = errno;
    unlink(temp.getChars());
    fail("rename failed", path, error);
  }
  if (flush) syncFolderOf(String(path));
}

}  // namespace

void saveFileSafely(const char* path, const void* data, int size) {
  QTRACE();
  saveFile(path, data, size, true);
}

void saveFileUnflushed(const char* path, const void* data, int size) {
  QTRACE();
  saveFile(path, data, size, false);
}

String setFileAside(const char* path) {
  QTRACE();
  if (!path || !path[0]) return String();
  struct stat info;
  // lstat does not follow links, so a symbolic link is refused instead of being moved.
  if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return String();
  return moveToNewCopy(path, String(path));
}

String saveBadCopy(const char* path, const void* data, int size) {
  QTRACE();
  QASSERT(path && path[0]);
  String target(path);
  std::vector<std::pair<long, String>> copies = findCopies(target);
  // Only the newest copy is compared; bytes equal to an older one are stored again.
  if (!copies.empty() && fileHolds(copies.back().second, data, size)) return copies.back().second;
  String temp = writeTemporary(path, data, size, true);
  String copy = moveToNewCopy(temp.getChars(), target);
  // moveToNewCopy reports failure by an empty name and leaves the temporary where it was, so it is
  // removed here.
  if (copy.length() == 0) {
    int error = errno;
    unlink(temp.getChars());
    fail("no free copy name", copyName(target, copies.empty() ? 1 : copies.back().first + 1).getChars(), error);
  }
  return copy;
}

Qel::List<String> listBadCopies(const char* path) {
  QTRACE();
  Qel::List<String> names;
  // The names carry the folder: for "a.cfg" the first may be "./a.cfg.1.bad".
  for (const auto& copy : findCopies(String(path))) names.add(copy.second);
  return names;
}

Qel::List<String> removeInterruptedSaves(const char* path) {
  QTRACE();
  Qel::List<String> removed;
  String folder = folderOf(String(path));
  String base = baseOf(String(path));
  // A path ending in "/" has an empty base, which would match the temporaries of every file in the
  // folder.
  if (base.length() == 0) return removed;
  DIR* dir = opendir(folder.getChars());
  if (!dir) return removed;
  while (dirent* entry = readdir(dir)) {
    String name(entry->d_name);
    // The temporary of a save still running looks the same as an abandoned one, so this must not
    // run during a save of path.
    if (!isTemporaryOf(name, base)) continue;
    String full = folder + "/" + name;
    struct stat info;
    if (lstat(full.getChars(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (unlink(full.getChars()) == 0) removed.add(full);
  }
  closedir(dir);
  return removed;
}

bool isFolder(const char* path) {
  QTRACE();
  struct stat info;
  // The tests run left to right, so a null or empty path answers false before stat sees it.
  return path && path[0] && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
