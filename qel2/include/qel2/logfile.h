// LogFile: a write-only Stream that appends to a file, opening and closing
// it on every write so that nothing stays buffered between writes.
#pragma once

#include "qel2/str.h"
#include "qel2/stream.h"

namespace Qel {

class LogFile : public Stream {
 public:
  // Keeps the path; creates nothing.
  explicit LogFile(const char* path);
  ~LogFile() override;

  // Reading and positioning raise BadStateException.
  int read(int size, void* buffer) override;
  // Appends the bytes; 0 when the file can't be opened.
  int write(int size, const void* buffer) override;
  int tell() override;
  void seek(int position) override;
  // The file's length; 0 when it can't be opened.
  int size() override;
  // True only for 2 (write).
  bool can(int mode) override;

  String getPath() const;

 private:
  String m_path;
};

}  // namespace Qel
