// The journal script "journal.txt" (and the files it may include, "== NAME"
// lines, enginekit.h), read by the journal itself. Errors are the reader's
// fatal errors and assertions and a missing include; anything else is a
// finding. A script that reads gives lower-cased page names, and reading it
// again gives the same pages.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "journalmode.h"
#include "qel2/error.h"

namespace {

using Pages = std::map<std::string, std::vector<std::string>>;

Pages pagesOf(const JournalMode& journal) {
  Pages pages;
  Qel::List<Qel::String> keys = journal.getPageDefinitions().getKeys();
  for (int i = 0; i < keys.size(); ++i) {
    if (!(keys[i] == keys[i].lower())) __builtin_trap();
    Qel::List<Qel::String>* images = journal.getPageDefinitions().get(keys[i]);
    if (!images) __builtin_trap();
    std::vector<std::string>& out = pages[keys[i].getChars()];
    for (int k = 0; k < images->size(); ++k) out.push_back((*images)[k].getChars());
  }
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "journal.txt");
  if (!fuzz::useFiles(files)) return 0;
  try {
    JournalMode journal;
    journal.loadJournal();
    const Pages first = pagesOf(journal);
    journal.loadJournal();
    if (pagesOf(journal) != first) __builtin_trap();
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  }
  return 0;
}
