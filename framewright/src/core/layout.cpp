/*
 * Turns a data file's position text into a pixel coordinate measured against an image, and holds
 * the application's image cache off while a guard object lives. resolvePosition() splits the text
 * at its sign, takes a base from the word and adds the offset in 64 bits, so that only the final
 * sum is clamped to int. The guard changes shared state in the GameApp instance, so nested guards
 * must end in reverse order.
 */
#include "core/layout.h"

#include <climits>
#include <cstdint>

#include "core/gameapp.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/str.h"
#include "qel2/trace.h"
#include "graphics/rect.h"

using Qel::String;

namespace {
// Sums of a data file's numbers saturate instead of overflowing.
int saturated(int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
}  // namespace

int resolvePosition(const char* position, Image* image, bool horizontal) {
  QTRACE();
  String text(position);
  // A plus anywhere wins over a minus: "-5+3" splits into "-5" and "+3" and gives -2. The sign
  // stays with the offset, so "right-10" on a width of 200 gives 190.
  int sign = text.findChar('+');
  if (sign < 0) sign = text.findChar('-');
  int64_t offset = 0;
  String word = text;
  if (sign >= 0) {
    offset = Qel::stringToInt(text.getChars() + sign);
    word = text.left(sign);
  }
  if (word == "contents_center") {
    QASSERT(image);
    Rect data = image->getDataRect();
    if (horizontal)
      return saturated(int64_t{image->getInsX()} + data.getLeft() + (int64_t{data.getRight()} - data.getLeft()) / 2 +
                       offset);
    return saturated(int64_t{image->getInsY()} + data.getTop() + (int64_t{data.getBottom()} - data.getTop()) / 2 +
                     offset);
  }
  if (word == "center" || word == "middle" || word == "right" || word == "bottom") {
    QASSERT(image);
    int extent = horizontal ? image->getWidth() : image->getHeight();
    // The half is rounded before the offset is added: "center+3" on a width of 101 gives 50 + 3 =
    // 53.
    if (word == "center" || word == "middle") return saturated(extent / 2 + offset);
    return saturated(extent + offset);
  }
  // From here on the image is not touched, so it may be null for these words and for plain
  // numbers.
  if (word == "left" || word == "top") return saturated(offset);
  return saturated(Qel::stringToInt(word.getChars()) + offset);
}

DisableImageCache::DisableImageCache() : m_bWasEnabled(true) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  QASSERT(app);
  m_bWasEnabled = app->setImageCacheEnabled(false);
}

DisableImageCache::~DisableImageCache() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (app) app->setImageCacheEnabled(m_bWasEnabled);
}
