// File: a Stream over a file on disk. fileExists and deleteFile test and
// remove regular files; Directory lists the items of a folder.
#pragma once

#include <cstdint>
#include <cstdio>

#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/stream.h"

namespace Qel {

class File : public Stream {
 public:
  // mode 1 reads (the file must exist), 2 writes (truncates or creates),
  // 3 reads and writes (creates a missing file empty). Raises
  // FileAccessException when the file can't be opened. Without a large
  // buffer the C runtime's default one serves: for a file read in large
  // pieces, which go past any buffer.
  File(const char* path, int mode, bool largeBuffer = true);
  ~File() override;

  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int read(int size, void* buffer) override;
  int write(int size, const void* buffer) override;
  int tell() override;
  void seek(int position) override;
  int size() override;
  bool can(int mode) override;

  // Formats as String::format does and writes the text without its zero.
  virtual void writeFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The next line, with its own line end, at most 4095 bytes; empty at the end.
  virtual String readLine();
  // Reads from the position to the end into target; returns the bytes read.
  virtual int readAll(String& target);
  virtual String readAll();
  // Whether a read has hit the end of the file.
  virtual bool eof();

 private:
  // A stream open for update must be positioned between a read and a write.
  void switchTo(int op);

  FILE* m_handle = nullptr;
  // The C runtime's buffer for the handle: larger than its default, so that
  // reading a file in small pieces costs few system calls.
  char* m_buffer = nullptr;
  int32_t m_mode = 0;
  int m_lastOp = 0;
};

// True when path names a regular file that can be opened for reading.
bool fileExists(const char* path);
// Removes the file when fileExists(path); reports nothing.
void deleteFile(const char* path);

class DirEntry : public RefCountedObject {
 public:
  enum { kFile = 1, kFolder = 2 };

  DirEntry(const char* name, int type);
  ~DirEntry() override;

  const String& getName() const { return m_name; }
  int getType() const { return m_type; }
  bool isFolder() const { return m_type == kFolder; }

 private:
  String m_name;
  int32_t m_type;
};

class Directory : public RefCountedObject {
 public:
  // Trailing backslashes are removed from path; nothing is read yet.
  explicit Directory(const char* path);
  ~Directory() override;

  const String& getPath() const { return m_path; }
  // The listing, read on the first call that finds it empty; the entries are
  // shared with the cached list.
  List<SmartPtr<DirEntry>> getEntries();
  // Reads the folder again; a folder that can't be read lists nothing.
  void readEntries();

 private:
  String m_path;
  List<SmartPtr<DirEntry>> m_entries;
};

}  // namespace Qel
