// The spotlight's rectangle files: any text read as the lines of one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qel2/error.h"
#include "qel2/tokenfilereader.h"
#include "scene/spriteholeeffect.h"

// Parses the input as rectangle text and traps on an inverted result, while Qel exceptions count
// as ordinary rejection.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The copy adds the terminating zero that the raw bytes lack.
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Qel::TokenFileReader reader(text.c_str());
    Qel::List<Rect> rects = SpriteHoleEffect::parseRects(reader);
    for (int i = 0; i < rects.size(); ++i) {
      const Rect& r = rects[i];
      // Equal edges pass: left 5, right 5 is accepted, left 6, right 5 traps.
      if (r.left > r.right || r.top > r.bottom) __builtin_trap();
    }
  } catch (const Qel::Exception&) {
  }
  return 0;
}
