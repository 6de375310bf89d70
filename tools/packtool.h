// The pack tool's work: packing a folder into a QAR pack, listing a pack and
// extracting its entries. Failures of the library arrive as Qel::Exception.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace QarPack {

struct EntryInfo {
  std::string name;
  int size = 0;
  int offset = 0;
};

struct CreateOptions {
  // 0 to 9, or -1 for the default.
  int level = -1;
  // Leave out files and folders that can't be read (with a warning on err)
  // instead of failing.
  bool skipUnreadable = false;
};

// Packs every file below folder, named by its path relative to folder with
// "/" between the parts. The pack is written to a temporary file beside it,
// flushed, read back and only then put in place; on any failure the old pack
// stays. Items that are neither files nor folders are skipped with a warning
// on err. Temporary files that interrupted runs left beside the pack are
// removed. Returns the number of entries.
int createPack(const std::string& pack, const std::string& folder, const CreateOptions& options, std::ostream& err);

// Every entry of the index, in the order of their data in the pack (entries
// that a later name hides included).
std::vector<EntryInfo> listPack(const std::string& pack);

// Writes the named entries (all when names is empty) below outFolder, in
// folders made from the parts of their names. Names that would leave
// outFolder are refused, and so are names that lead through a symbolic link
// inside it; a link named like an entry is replaced by the file. Each file
// is written to a temporary name and renamed once whole. An entry that a
// later one of the same name hides is left out with a note on err. Returns
// the number of entries that failed, each reported on err.
int extractPack(const std::string& pack, const std::string& outFolder, const std::vector<std::string>& names,
                std::ostream& err);

// The command line: returns the exit code.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace QarPack
