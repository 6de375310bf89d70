// The per-user folder, folder tests and path helpers. The per-user folder is
// $XDG_DATA_HOME (or ~/.local/share) followed by a sub-path whose "\" separators
// become "/"; folders made here get mode 0700. Folder texts end with "/".
#pragma once

#include "qel2/str.h"

// A writable folder for per-user files, ending in "/", or "" when none is
// found. subPath (may be null) is made below the base folder, level by level.
Qel::String getUserDataFolder(const char* subPath);

// Whether a new file can be made in the folder; the folder text must end with
// a separator, since the file name is appended to it directly. Leaves nothing
// behind and never raises.
bool isFolderWritable(const char* folder);

// The working folder with a trailing "/"; "" when it can't be read.
Qel::String getCurrentFolder();

// The absolute form of path, with "." and ".." folded away; "" for a null or
// empty path or when the working folder can't be read.
Qel::String getFullPath(const char* path);
