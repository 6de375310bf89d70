/*
 * Appends to a file that is opened and closed again within each write, so no handle is held
 * between calls and only the path is kept. Reading and seeking throw, while the size is measured
 * afresh from the file on disk.
 */
#include "qel2/logfile.h"

#include <climits>
#include <cstdio>

#include <sys/stat.h>

#include "qel2/error.h"
#include "qel2/trace.h"

namespace Qel {

LogFile::LogFile(const char* path) : m_path(path) {
  QTRACE();
}

LogFile::~LogFile() {
  QTRACE();
}

int LogFile::read(int, void*) {
  QTRACE();
  QTHROW(BadStateException, "Qel::LogFile::read : LogFiles can't be read");
}

int LogFile::write(int size, const void* buffer) {
  QTRACE();
  // Append mode creates a missing file and puts the bytes at its end. A size of zero or less still
  // opens the file but writes nothing.
  FILE* f = std::fopen(m_path.getChars(), "abe");
  if (!f) return 0;
  size_t written = size > 0 ? std::fwrite(buffer, 1, static_cast<size_t>(size), f) : 0;
  // Bytes that fail to reach the file on closing were not written.
  if (std::fclose(f) != 0) written = 0;
  return static_cast<int>(written);
}

int LogFile::tell() {
  QTRACE();
  QTHROW(BadStateException, "Qel::LogFile::read : LogFiles can't be seeked");
}

void LogFile::seek(int) {
  QTRACE();
  QTHROW(BadStateException, "Qel::LogFile::read : LogFiles can't be seeked");
}

int LogFile::size() {
  QTRACE();
  // Only a regular file has a length (and opening a pipe could block).
  struct stat st;
  if (::stat(m_path.getChars(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  FILE* f = std::fopen(m_path.getChars(), "rbe");
  if (!f) return 0;
  long n = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
  std::fclose(f);
  if (n < 0) return 0;
  // Lengths beyond the int range are reported as INT_MAX instead of wrapping to a negative number.
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

bool LogFile::can(int mode) {
  QTRACE();
  return mode == 2;
}

String LogFile::getPath() const {
  QTRACE();
  return m_path;
}

}  // namespace Qel
