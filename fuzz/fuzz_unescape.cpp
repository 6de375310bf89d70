// Escaped text: any text decodes without harm, and any bytes survive
// escapeBytes followed by unescapeToMemStream unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "qel2/error.h"
#include "qel2/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    // The input as a text, up to its first zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<Qel::MemStream> decoded(Qel::unescapeToMemStream(text.c_str()));
    if (decoded->size() > static_cast<int>(std::strlen(text.c_str()))) __builtin_trap();

    // The input as bytes, through the round trip.
    Qel::String escaped = Qel::escapeBytes(data, static_cast<int>(size));
    if (std::memchr(escaped.getChars(), 0, static_cast<size_t>(escaped.length())) != nullptr) __builtin_trap();
    std::unique_ptr<Qel::MemStream> back(Qel::unescapeToMemStream(escaped.getChars()));
    if (back->size() != static_cast<int>(size)) __builtin_trap();
    if (size > 0 && std::memcmp(back->getData(), data, size) != 0) __builtin_trap();
  } catch (const Qel::Exception&) {
  }
  return 0;
}
