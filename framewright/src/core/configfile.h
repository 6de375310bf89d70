// The configuration file: one zlib stream holding an object stream with a
// version byte (0) and the settings map in the stored Hash form. These are the
// file operations behind GameApp's configuration members.
#pragma once

#include <cstdint>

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
// into config and the number of its save into *serial (0 for a file written
// without one). Returns CONFIG_READ, CONFIG_MISSING (no such file) or
// CONFIG_BAD; a bad file is set aside as path + ".bad" first (setFileAside).
int readConfigMap(const char* path, Qel::Hash<Qel::String, Qel::String>& config, uint32_t* serial = nullptr);

// Writes the map and the number of the save to path crash-safely
// (saveFileSafely); raises FileAccessException when the file can't be
// written, keeping the old one. The number follows the map, where readers of
// files without it stop reading.
void writeConfigMap(const char* path, const Qel::Hash<Qel::String, Qel::String>& config, uint32_t serial = 0);

// Saves made often (progress in play) go beside the configuration file to its
// latest file, path + ".latest", written whole but without waiting for the
// disk (saveFileUnflushed): a kill keeps them, a power loss may lose them,
// and then the configuration file, flushed at every writeConfigMap, holds the
// last save before. A start reads whichever of the two holds the later save.
Qel::String latestConfigFileOf(const char* path);
void writeLatestConfigMap(const char* path, const Qel::Hash<Qel::String, Qel::String>& config, uint32_t serial);

// What readSavedConfig found.
struct SavedConfig {
  // CONFIG_READ when either file gave the settings, else fileState.
  int state = CONFIG_NOT_READ;
  // Each file's own result (readConfigMap).
  int fileState = CONFIG_NOT_READ;
  int latestState = CONFIG_NOT_READ;
  // The settings came from the latest file.
  bool fromLatest = false;
  // The number of the save read.
  uint32_t serial = 0;
};

// Reads the configuration as a start does: the configuration file and its
// latest file, each set aside when it can't be read; the settings of the one
// with the later save (the configuration file when both have the same) are
// set into config.
SavedConfig readSavedConfig(const char* path, Qel::Hash<Qel::String, Qel::String>& config);
