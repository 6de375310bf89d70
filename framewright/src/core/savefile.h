// Crash-safe saving of precious files (configuration, profiles, progress):
// the bytes go to a temporary file in the same folder, every write is
// checked, the file is flushed to disk and then renamed over the old one, so
// the old file stays whole until the new one is complete.
#pragma once

#include "qel2/str.h"

// Replaces the file at path by the bytes. Raises FileAccessException (with the
// path and the system's reason) when any step fails; the old file is then
// left as it was and no temporary file stays behind.
void saveFileSafely(const char* path, const void* data, int size);

// Moves a file that can't be read out of the way: renamed to path + ".bad",
// replacing an older one. Returns false when there was no regular file to
// move or the rename failed.
bool setFileAside(const char* path);

namespace detail {
// Test hook: the next saves fail with ENOSPC once more than bytes bytes have
// been written to the temporary file; -1 switches the failure off.
void setSaveFailureAfter(int bytes);
}  // namespace detail
