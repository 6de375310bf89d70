/*
 * Wraps a stdio handle as a Stream of known size, and lists a folder's entries as files or
 * folders. Reads and writes note their direction, because stdio needs a repositioning between the
 * two on one handle. Positions and sizes are ints, with -1 for those too large. A Directory reads
 * its entries when first asked and keeps them.
 */
#include "qel2/file.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <new>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "qel2/error.h"
#include "qel2/trace.h"

namespace Qel {

namespace {

// Values of m_lastOp; 0 there means that either direction may follow without a seek.
constexpr int kOpRead = 1;
constexpr int kOpWrite = 2;
constexpr int kLineBufferSize = 4096;
constexpr size_t kHandleBufferSize = 65536;

bool isRegularFile(const char* path) {
  QTRACE();
  struct stat st;
  // stat() follows links, so a link to a regular file counts as one.
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Our handles are not inherited by programs we start ("e": close on exec).
FILE* openFile(const char* path, const char* mode) {
  QTRACE();
  char flags[8];
  std::snprintf(flags, sizeof(flags), "%se", mode);
  return std::fopen(path, flags);
}

}  // namespace

bool fileExists(const char* path) {
  QTRACE();
  if (!path || !*path) return false;
  // A folder opens for reading on Linux but is not a file; checking first
  // also keeps us from blocking on a pipe.
  if (!isRegularFile(path)) return false;
  FILE* f = openFile(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void deleteFile(const char* path) {
  QTRACE();
  // Folders and files that cannot be opened for reading are left alone.
  if (fileExists(path)) std::remove(path);
}

File::File(const char* path, int mode, bool largeBuffer) {
  QTRACE();
  const char* openMode = nullptr;
  switch (mode) {
    case 1:
      if (!fileExists(path)) QTHROWF(FileAccessException, "File::File : '%s' does not exist", path ? path : "");
      openMode = "rb";
      break;
    case 2:
      // Empties a file that is already there.
      openMode = "wb";
      break;
    case 3:
      // Created without truncating: a file that is there but not readable
      // keeps its contents.
      if (!fileExists(path) && path) {
        FILE* f = openFile(path, "ab");
        if (f) std::fclose(f);
      }
      // Needs an existing file, hence the creation above, and keeps its contents.
      openMode = "r+b";
      break;
    default:
      QTHROWF(FileAccessException, "File::File : unknown mode '%d'", mode);
  }
  m_handle = path ? openFile(path, openMode) : nullptr;
  if (!m_handle) {
    // With a null path nothing was opened, so errno would tell of some earlier call.
    int err = path ? errno : ENOENT;
    QTHROWF(FileAccessException, "File::File : can't open file %s (%s) [%d]", path ? path : "", openMode, err);
  }
  // If this allocation fails, the handle simply keeps stdio's own buffer.
  if (largeBuffer) m_buffer = new (std::nothrow) char[kHandleBufferSize];
  // Must come before any other operation on the handle, including the seek below.
  if (m_buffer) std::setvbuf(m_handle, m_buffer, _IOFBF, kHandleBufferSize);
  std::fseek(m_handle, 0, SEEK_SET);
  m_mode = mode;
  setSizeKnown(true);
}

File::~File() {
  QTRACE();
  // Closing flushes what is still in m_buffer, so the buffer is freed only afterwards.
  if (m_handle) std::fclose(m_handle);
  m_handle = nullptr;
  delete[] m_buffer;
  m_buffer = nullptr;
}

void File::switchTo(int op) {
  QTRACE();
  // A seek by zero keeps the position but satisfies the C rule for changing between reading and
  // writing.
  if (m_lastOp != 0 && m_lastOp != op) std::fseek(m_handle, 0, SEEK_CUR);
  m_lastOp = op;
}

int File::read(int size, void* buffer) {
  QTRACE();
  if (size <= 0) return 0;
  switchTo(kOpRead);
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), m_handle));
}

int File::write(int size, const void* buffer) {
  QTRACE();
  if (size <= 0) return 0;
  switchTo(kOpWrite);
  return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(size), m_handle));
}

int File::tell() {
  QTRACE();
  off_t pos = ftello(m_handle);
  return pos > INT_MAX ? -1 : static_cast<int>(pos);
}

void File::seek(int position) {
  QTRACE();
  std::fseek(m_handle, position, SEEK_SET);
  m_lastOp = 0;
}

int File::size() {
  QTRACE();
  // Measures by seeking to the end and back, so the position survives. These seeks also count as
  // the repositioning that switchTo() would make.
  off_t pos = ftello(m_handle);
  fseeko(m_handle, 0, SEEK_END);
  off_t end = ftello(m_handle);
  if (pos >= 0) fseeko(m_handle, pos, SEEK_SET);
  m_lastOp = 0;
  return end > INT_MAX ? -1 : static_cast<int>(end);
}

bool File::can(int mode) {
  QTRACE();
  // All requested bits must be present: a file opened with mode 1 refuses 3, one opened with 3
  // accepts 2.
  return (mode & m_mode) == mode;
}

void File::writeFormatted(const char* format, ...) {
  QTRACE();
  va_list args;
  va_start(args, format);
  String text = String::formatV(format, args);
  va_end(args);
  write(text.length(), text.getChars());
}

String File::readLine() {
  QTRACE();
  char line[kLineBufferSize];
  switchTo(kOpRead);
  // The line end is kept, so a blank line gives "\n" and an empty result means the end or an
  // error. A line longer than 4095 characters comes in pieces.
  if (!std::fgets(line, sizeof(line), m_handle)) return String();
  return String(line);
}

int File::readAll(String& target) {
  QTRACE();
  int n = size();
  if (n < 0) n = 0;
  std::vector<char> bytes(static_cast<size_t>(n) + 1);
  int got = read(n, bytes.data());
  // Reading starts at the current position, so fewer than n bytes may arrive: at position 4 of 10,
  // got is 6.
  bytes[static_cast<size_t>(got)] = 0;
  target = bytes.data();
  return got;
}

String File::readAll() {
  QTRACE();
  String text;
  readAll(text);
  return text;
}

bool File::eof() {
  QTRACE();
  // Turns true only after a read has run into the end, not on merely reaching it.
  return std::feof(m_handle) != 0;
}

DirEntry::DirEntry(const char* name, int type) : m_name(name), m_type(type) {
  QTRACE();
}

DirEntry::~DirEntry() {
  QTRACE();
}

Directory::Directory(const char* path) : m_path(path) {
  QTRACE();
  // A path of backslashes alone becomes empty; forward slashes stay.
  int n = m_path.length();
  while (n > 0 && m_path.at(n - 1) == '\\') --n;
  if (n != m_path.length()) m_path = m_path.left(n);
}

Directory::~Directory() {
  QTRACE();
}

List<SmartPtr<DirEntry>> Directory::getEntries() {
  QTRACE();
  // An empty list counts as not read yet, so an empty or unreadable folder is tried again on each
  // call.
  if (m_entries.isEmpty()) readEntries();
  return m_entries;
}

void Directory::readEntries() {
  QTRACE();
  m_entries.clear();
  DIR* dir = ::opendir(m_path.getChars());
  if (!dir) return;
  // The entries "." and ".." are not filtered out; a caller that descends into folders must skip
  // them.
  while (struct dirent* item = ::readdir(dir)) {
    bool folder = item->d_type == DT_DIR;
    // Links and file systems that don't report the type: ask for it (a link
    // to a folder is a folder).
    if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
      struct stat st;
      // Flag 0 follows the link; a link without a target fails here and is listed as a file.
      folder = ::fstatat(::dirfd(dir), item->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    m_entries.add(SmartPtr<DirEntry>(new DirEntry(item->d_name, folder ? DirEntry::kFolder : DirEntry::kFile)));
  }
  ::closedir(dir);
}

}  // namespace Qel
