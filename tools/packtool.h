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

// Packs every file below folder, named by its path relative to folder with
// "/" between the parts. level: 0 to 9, or -1 for the default. The pack is
// written beside its final name and put in place only once it reads back.
// Items that are not regular files are skipped with a warning on err.
// Returns the number of entries.
int createPack(const std::string& folder, const std::string& pack, int level, std::ostream& err);

// The entries in the order of their data in the pack.
std::vector<EntryInfo> listPack(const std::string& pack);

// Writes the named entries (all when names is empty) below outFolder, in
// folders made from the parts of their names. Names that would leave
// outFolder are refused. Returns the number of entries that failed, each
// reported on err.
int extractPack(const std::string& pack, const std::string& outFolder, const std::vector<std::string>& names,
                std::ostream& err);

// The command line: returns the exit code.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace QarPack
