#include "core/savefile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::String;

namespace {

int s_failAfter = -1;

// write() that honours the test hook.
ssize_t writeChecked(int fd, const char* data, size_t size, long& written) {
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

String folderOf(const String& path) {
  QTRACE();
  int slash = path.rfindChar('/');
  if (slash < 0) return String(".");
  if (slash == 0) return String("/");
  return path.left(slash);
}

[[noreturn]] void fail(const char* what, const char* path, int error) {
  QTRACE();
  QTHROWF(Qel::FileAccessException, "Can't save %s : %s (%s)", path, what, std::strerror(error));
}

}  // namespace

namespace detail {
void setSaveFailureAfter(int bytes) {
  QTRACE();
  s_failAfter = bytes;
}
}  // namespace detail

void saveFileSafely(const char* path, const void* data, int size) {
  QTRACE();
  QASSERT(path && path[0]);
  QASSERT(size >= 0);
  String target(path);
  String temp = target + ".tmp-XXXXXX";
  int fd = mkstemp(&temp.at(0));
  if (fd < 0) fail("no temporary file", path, errno);

  const char* bytes = static_cast<const char*>(data);
  long written = 0;
  size_t left = static_cast<size_t>(size);
  while (left > 0) {
    ssize_t n = writeChecked(fd, bytes, left, written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      close(fd);
      unlink(temp.getChars());
      fail("write failed", path, error);
    }
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    int error = errno;
    close(fd);
    unlink(temp.getChars());
    fail("flush failed", path, error);
  }
  if (close(fd) != 0) {
    int error = errno;
    unlink(temp.getChars());
    fail("close failed", path, error);
  }
  if (rename(temp.getChars(), path) != 0) {
    int error = errno;
    unlink(temp.getChars());
    fail("rename failed", path, error);
  }
  // The rename itself is on disk only once the folder is synced.
  int dir = open(folderOf(target).getChars(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

bool setFileAside(const char* path) {
  QTRACE();
  if (!path || !path[0]) return false;
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  String bad = String(path) + ".bad";
  return rename(path, bad.getChars()) == 0;
}
