// Shared parts of the engine's fuzz targets: one application object for the
// whole run (the fake platform with its recording video and silent audio
// drivers, SDL's dummy drivers, the log in /dev/null, the per-user folder in
// a private temporary folder), inputs that carry several named files, and
// pictures made from a short description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/color.h"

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
// Forgets what the last input left (see endInput), then adds one memory
// source holding files (its alias files are read as the application reads
// them). False when an alias file has a line of one token, the alias
// reader's error.
bool useFiles(const std::vector<File>& files);
// Ends the input: every mode on the stack is ended and deleted by a frame
// step; the resource sources, aliases, strings, cached images, animations,
// samples and music of the input, the pictures served and the video
// driver's records are forgotten; the random generators start again from
// the same seeds. What the input allocated is freed before it returns, so
// libFuzzer neither runs it again nor searches the heap for leaks.
void endInput();

// The images cached now stay for the run, as the started application's own
// do: pictures that no input changes, made once instead of in every input.
void keepCachedImages();

// The words of text between white space and the separators, at most 256 of
// at most 64 bytes each, without NULs; lower-cased when lower is set.
std::set<std::string> wordsOf(const std::string& text, const char* separators, bool lower);
// A w by h picture (at most 128 by 128) coloured by pixelAt under each
// name until endInput: the application's image loads and lookups find it as
// if it were a picture among the input's files, but before them. It is
// made when it is first loaded, as a copy of one picture of the pattern.
void servePictures(const std::set<std::string>& names, int w, int h, Color (*pixelAt)(int x, int y));
// A private folder for the run, removed at exit; ends with "/".
const std::string& scratchFolder();

}  // namespace fuzz
