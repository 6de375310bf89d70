// Shared parts of the engine's fuzz targets: one application object for the
// whole run (the fake platform with its recording video and silent audio
// drivers, SDL's dummy drivers, the log in /dev/null, the per-user folder in
// a private temporary folder), inputs that carry several named files, and
// pictures made from a short description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qel2/list.h"
#include "qel2/str.h"

class GameApp;

namespace fuzz {

struct File {
  std::string name;
  std::string bytes;
};

// The files of an input. A line "== NAME" starts the file NAME; the text
// before the first such line is the file firstName. A file whose name ends
// in ".png" and whose text begins with "picture W H" becomes a real PNG of
// W by H pixels (at most 128 by 128) with a pattern of opaque and clear
// pixels; any other text is kept as it is.
std::vector<File> splitFiles(const uint8_t* data, size_t size, const char* firstName);
// The inverse for the seed writer: the files as one input.
std::string joinFiles(const std::vector<File>& files);

// RGBA PNG bytes of w by h pixels, alpha from alphaAt(x, y).
std::string makePng(int w, int h, unsigned (*alphaAt)(int x, int y));

// The application object, made and started on first use (the targets'
// LLVMFuzzerInitialize, defined here, makes it); its configuration file is
// "fuzz.dat" in the scratch folder.
GameApp* app();
// Forgets every resource source, alias, cached image and string of the last
// input, then adds one memory source holding files (its alias files are
// read as the application reads them). False when an alias file has a line
// of one token, the alias reader's error.
bool useFiles(const std::vector<File>& files);
// A private folder for the run, removed at exit; ends with "/".
const std::string& scratchFolder();

}  // namespace fuzz
