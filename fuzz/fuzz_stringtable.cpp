// String tables: any text through both readers, key and text lines and the
// XML spreadsheet, each into an empty table and then into a table that
// already holds entries. The errors they may raise: the key and text
// reader's for a continuation line before any text, and the spreadsheet
// reader's for a document that is not well-formed, which adds nothing.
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
    if (!std::strstr(e.getMessage(), ": '.' continues a text, but no text comes before it")) throw;
  }
  check(table);
}

// True when the document read; a broken one must leave the table as it was.
bool readXml(const char* text, Table& table) {
  const int before = table.size();
  try {
    loadStringTableXml(text, table, "texts.xml");
  } catch (const Qel::FatalErrorException& e) {
    if (std::strncmp(e.getMessage(), "texts.xml:", 10) != 0 || table.size() != before) __builtin_trap();
    return false;
  }
  return true;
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
    const bool read = readXml(text.c_str(), table);
    check(table);
    Table again(97);
    again.set("TITLE", "kept");
    if (readXml(text.c_str(), again) != read) __builtin_trap();
    check(again);
    if (again.size() < table.size()) __builtin_trap();
  }
  return 0;
}
