/*
 * Reads numbers from a puzzle tree and throws for one outside the caller's inclusive range; a
 * default is returned without being checked.
 */
#include "puzzles/puzzlelimits.h"

#include <cmath>

#include <qel2/error.h>

namespace PuzzleLimits {

namespace {

// Gives null for a missing value and also for one that is not a literal, so an array at the path
// yields the default.
Literal* literalAt(Object* object, const char* path) {
  Qel::SmartPtr<Value> v = object->getPath(path);
  // The tree keeps the value alive.
  return v ? v->asLiteral() : nullptr;
}

}  // namespace

int intWithin(Object* object, const char* path, int def, int lo, int hi) {
  Literal* lit = literalAt(object, path);
  if (!lit) return def;
  int value = lit->toInt();
  if (value < lo || value > hi)
    QTHROWF(Qel::FatalErrorException, "Puzzle script: '%s' of %s is not a number from %d to %d",
            lit->getString().getChars(), path, lo, hi);
  return value;
}

float floatWithin(Object* object, const char* path, float def, float lo, float hi) {
  Literal* lit = literalAt(object, path);
  if (!lit) return def;
  float value = lit->toFloat();
  // NaN compares false with both bounds and would pass the range tests alone.
  if (!std::isfinite(value) || value < lo || value > hi)
    QTHROWF(Qel::FatalErrorException, "Puzzle script: '%s' of %s is not a number from %g to %g",
            lit->getString().getChars(), path, static_cast<double>(lo), static_cast<double>(hi));
  return value;
}

}  // namespace PuzzleLimits
