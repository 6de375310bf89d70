// Bounds on the numbers of puzzle tree files, in one place, on top of the
// engine's (core/contentlimits.h): a puzzle checks them when its tree is read.
#pragma once

#include "core/contentlimits.h"
#include "puzzles/treevalues.h"

namespace PuzzleLimits {

// Spots of one board, from a list or a grid (columns times rows).
constexpr int MAX_SPOTS = 4096;
// Magnitude of a coordinate, distance or cell size, pixels.
constexpr int MAX_COORDINATE = ContentLimits::MAX_COORDINATE;
// Particles one command or ending step shoots; -1 is the emitter's maximum.
constexpr int MAX_SHOOT = ContentLimits::MAX_PARTICLES;

// The number at the path of the object (def when it has none), refused with
// a FatalErrorException naming the path when it lies outside [lo, hi].
int intWithin(Object* object, const char* path, int def, int lo, int hi);
float floatWithin(Object* object, const char* path, float def, float lo, float hi);

}  // namespace PuzzleLimits
