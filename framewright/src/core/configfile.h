// The configuration file: one zlib stream holding an object stream with a
// version byte (0) and the settings map in the stored Hash form. These are the
// file operations behind GameApp's configuration members.
#pragma once

#include "qel2/hash.h"
#include "qel2/str.h"

// What a read found.
enum ConfigState {
  CONFIG_NOT_READ = 0,
  CONFIG_READ = 1,
  CONFIG_BAD = 2,
  CONFIG_MISSING = 3,
};

// The configuration file becomes the per-user folder named folder (made when
// missing) followed by shortName + ".dat".
void setConfigFileName(const char* shortName, const char* folder);
// The configuration file path; "config.dat" until setConfigFileName.
Qel::String getConfigFileName();

// Reads the file at path and, only when all of it was read, sets its entries
// into config. Returns CONFIG_READ, CONFIG_MISSING (no such file) or
// CONFIG_BAD; a bad file is set aside as path + ".bad" first (setFileAside).
int readConfigMap(const char* path, Qel::Hash<Qel::String, Qel::String>& config);

// Writes the map to path crash-safely (saveFileSafely); raises
// FileAccessException when the file can't be written, keeping the old one.
void writeConfigMap(const char* path, const Qel::Hash<Qel::String, Qel::String>& config);
