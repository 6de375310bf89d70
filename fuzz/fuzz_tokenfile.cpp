// Token files: every line and token of any text, through both constructors
// and the key and value form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/tokenfilereader.h"

namespace {

void walk(Qel::TokenFileReader& reader) {
  int lastNumber = -1;
  while (!reader.atEnd()) {
    reader.nextLine();
    Qel::List<Qel::String>& tokens = reader.getTokens();
    if (tokens.size() == 0 || reader.getLine().length() == 0) __builtin_trap();
    if (reader.getLineNumber() <= lastNumber) __builtin_trap();
    lastNumber = reader.getLineNumber();
    (void)(reader.getRestOfLine(0).length() + reader.getRestOfLine(1).length());
    if (reader.getRestOfLine(tokens.size()).length() != 0) __builtin_trap();
    (void)Qel::TokenFileReader::getToken(tokens, tokens.size() - 1).length();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Qel::TokenFileReader reader(text.c_str());
    walk(reader);
  } catch (const Qel::Exception&) {
  }
  try {
    // A stream may hold zero bytes: the text ends at the first.
    Qel::MemStream stream(data, static_cast<int>(size));
    Qel::TokenFileReader reader(&stream);
    walk(reader);
  } catch (const Qel::Exception&) {
  }
  try {
    Qel::TokenFileReader reader(text.c_str());
    Qel::Hash<Qel::String, Qel::String> values = reader.readKeyValues();
    (void)values.size();
  } catch (const Qel::Exception&) {
  }
  return 0;
}
