/*
 * Holds numbers from content files to their bounds: the check functions accept both limits
 * themselves and raise FatalErrorException beyond them, while truncToInt clamps instead.
 */
#include "core/contentlimits.h"

#include <cmath>

#include "qel2/error.h"

namespace ContentLimits {

float checkFloat(float value, float lo, float hi, const char* what) {
  // NaN compares false with both bounds, so isfinite has to catch it.
  if (!std::isfinite(value) || value < lo || value > hi)
    QTHROWF(Qel::FatalErrorException, "%s: %g is not a number from %g to %g", what, static_cast<double>(value),
            static_cast<double>(lo), static_cast<double>(hi));
  return value;
}

float checkedFloat(const Qel::String& word, float lo, float hi, const char* what) {
  float value = Qel::stringToFloat(word.getChars());
  if (!std::isfinite(value) || value < lo || value > hi)
    QTHROWF(Qel::FatalErrorException, "%s: '%s' is not a number from %g to %g", what, word.getChars(),
            static_cast<double>(lo), static_cast<double>(hi));
  return value;
}

int checkedInt(const Qel::String& word, int lo, int hi, const char* what) {
  int value = Qel::stringToInt(word.getChars());
  if (value < lo || value > hi)
    QTHROWF(Qel::FatalErrorException, "%s: '%s' is not a number from %d to %d", what, word.getChars(), lo, hi);
  return value;
}

int truncToInt(double value) {
  // NaN is the one value unequal to itself. Casting it, or a value outside int, is undefined, so
  // these cases return first: 3e9 gives 2147483647.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

}  // namespace ContentLimits
