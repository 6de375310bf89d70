// Object stream: a Hash<String,String> and a list of stored items, read
// from bytes in any state of damage. Expected failures are Qel exceptions;
// anything else (a crash, a sanitizer report, a leak) is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzzitem.h"
#include "qel2/error.h"
#include "qel2/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Qel::MemStream stream(data, static_cast<int>(size));
  try {
    Qel::ObjectStreamer streamer(&stream, false);
    fuzz::Document document;
    fuzz::readDocument(streamer, document);
    // Walk what was read, as a loader would.
    Qel::List<Qel::String> keys = document.settings.getKeys();
    for (int i = 0; i < keys.size(); ++i) (void)document.settings.get(keys[i]).length();
    for (int i = 0; i < document.items.size(); ++i)
      for (fuzz::Item* item = document.items[i].get(); item; item = item->next.get())
        (void)(item->name.length() + item->tags.size());
  } catch (const Qel::Exception&) {
  }
  return 0;
}
