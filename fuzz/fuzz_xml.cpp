// XML reader: any text is read item by item to its end (or its error).
#include <cstddef>
#include <cstdint>
#include <string>

#include "qel2/xml.h"

namespace {

// An upper bound on the items of a text: each takes at least one byte, and
// a tag gives a start and an end.
void readToEnd(Qel::XMLParser& parser, size_t length) {
  size_t items = 0;
  while (parser.next()) {
    if (++items > 2 * length + 2) __builtin_trap();
    (void)parser.getNodeType();
    (void)parser.getName().length();
    Qel::String first = parser.getValue();
    if (parser.getValue() != first) __builtin_trap();
    (void)parser.getElementStack().size();
  }
  (void)parser.hasError();
  (void)parser.getError().length();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Qel::XMLParser parser;
  parser.setSource(text.c_str());
  readToEnd(parser, size);
  // Once more from the start of the same text.
  parser.reset();
  readToEnd(parser, size);
  return 0;
}
