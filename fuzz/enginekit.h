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

// Thrown by a harness to give up an input it cannot judge; never by the
// engine.
struct SkipInput {};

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
// The expansion of one script is not bounded yet (a known fault being
// fixed elsewhere): a template parameter as high as $99999999 makes every
// expanded line loop over every number up to it, and templates that call
// each other expand without end. The script targets skip such inputs:
// parameters above 99, and reads that expand past a budget of lines and
// bytes.
bool hasHugeTemplateParameter(const std::vector<File>& files);

// Whether the targets skip the known faults: true unless the environment
// sets FUZZ_KNOWN_FAULTS=1 (to see them, or that they are gone).
bool skipKnownFaults();

// Counts the lines of a read (each passes groupTokens once); throws
// SkipInput past the budget.
class ExpansionBudget {
 public:
  void spend(const Qel::List<Qel::String>& tokens);

 private:
  long m_lines = 0;
  long m_bytes = 0;
};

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
