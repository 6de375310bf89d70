// Crash-safe saving of precious files (configuration, profiles, progress):
// the bytes go to a temporary file in the same folder, every write is
// checked, the file is flushed to disk and then renamed over the old one, so
// the old file stays whole until the new one is complete.
//
// Copies of files that could not be read are kept beside them as
// path + ".N.bad", N one above the highest number in use: a copy is never
// replaced, and only the newest few numbered copies are kept.
#pragma once

#include "qel2/list.h"
#include "qel2/str.h"

// How many numbered ".bad" copies of one file are kept.
constexpr int kKeptBadCopies = 5;

// Replaces the file at path by the bytes. Raises FileAccessException (with the
// path and the system's reason) when any step fails; the old file is then
// left as it was and no temporary file stays behind.
void saveFileSafely(const char* path, const void* data, int size);

// As saveFileSafely, without waiting for the disk: the file is replaced
// whole once the bytes are with the system, so the end of the program at any
// moment (a kill) leaves either the old file or the new one; a power loss may
// lose the new one, or leave it damaged.
void saveFileUnflushed(const char* path, const void* data, int size);

// Moves a file that can't be read out of the way, to a new numbered ".bad"
// name beside it. Returns that name; "" when there was no regular file to
// move or the rename failed.
Qel::String setFileAside(const char* path);

// Keeps the bytes in a new numbered ".bad" copy of path (the file at path
// itself is not touched); when the newest copy holds the same bytes already,
// that one is it. Returns the copy's name; raises FileAccessException when
// the copy can't be written.
Qel::String saveBadCopy(const char* path, const void* data, int size);

// The numbered ".bad" copies of path, oldest first.
Qel::List<Qel::String> listBadCopies(const char* path);

// Removes the temporary files that interrupted saves of path, or of files
// whose names begin with its name (its ".bad" copies), left in its folder.
// Returns the names removed.
Qel::List<Qel::String> removeInterruptedSaves(const char* path);

// Whether path names a folder (following links).
bool isFolder(const char* path);

namespace detail {
// Test hook: the next saves fail with ENOSPC once more than bytes bytes have
// been written to the temporary file; -1 switches the failure off.
void setSaveFailureAfter(int bytes);
}  // namespace detail
