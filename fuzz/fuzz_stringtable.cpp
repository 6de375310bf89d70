// String tables: any text through both readers, key and text lines and the
// XML spreadsheet, each into an empty table and then into a table that
// already holds entries. The one error either may raise is the key and text
// reader's "Hash key not found" for a continuation line before any key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/stringtable.h"
#include "qel2/error.h"
#include "qel2/hash.h"

namespace {

using Table = Qel::Hash<Qel::String, Qel::String>;

// Keys are upper-cased.
void check(const Table& table) {
  Qel::List<Qel::String> keys = table.getKeys();
  for (int i = 0; i < keys.size(); ++i)
    if (keys[i] != keys[i].upper()) __builtin_trap();
}

void readText(const char* text, Table& table) {
  try {
    loadStringTableText(text, table);
  } catch (const Qel::FatalErrorException& e) {
    if (std::strncmp(e.getMessage(), "Hash key not found : ", 21) != 0) throw;
  }
  check(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  {
    Table table(97);
    readText(text.c_str(), table);
    // A second table over the first.
    readText(text.c_str(), table);
  }
  {
    Table table(97);
    loadStringTableXml(text.c_str(), table);
    check(table);
    Table again(97);
    again.set("TITLE", "kept");
    loadStringTableXml(text.c_str(), again);
    check(again);
    if (again.size() < table.size()) __builtin_trap();
  }
  return 0;
}
