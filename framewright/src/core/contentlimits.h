// Bounds on the numbers content files give the engine, in one place: every
// reader checks a number against its bound when the file is read, so that no
// single number can make a frame hang, allocate without end or overflow.
#pragma once

#include "qel2/str.h"

namespace ContentLimits {

// Particles of one burst, and an emitter's minimum and maximum population.
constexpr int MAX_PARTICLES = 5000;
// Magnitude of every other number of an emitter file (pixels, seconds,
// speeds, scales, angles).
constexpr float MAX_EMITTER_VALUE = 1.0e6f;
// Frames per second of an animation; a negative speed is the length of the
// whole sequence in seconds, at most MAX_SECONDS.
constexpr float MAX_FPS = 1000.0f;
// Most frame periods one animation frame may last ("repeat").
constexpr int MAX_FRAME_REPEAT = 10000;
// Longest time a script may give (waits, slides, sequence lengths), seconds.
constexpr float MAX_SECONDS = 3600.0f;
// Magnitude of a distance or coordinate a script may give, pixels.
constexpr int MAX_COORDINATE = 100000;
// Largest count or position in a list a script may give.
constexpr int MAX_INDEX = 100000;
// Magnitude of a layer number a script may give.
constexpr int MAX_LAYER = 1000000;

// The word as a number within [lo, hi]; anything else (not finite, out of
// range) is a FatalErrorException naming what the number is for.
float checkedFloat(const Qel::String& word, float lo, float hi, const char* what);
int checkedInt(const Qel::String& word, int lo, int hi, const char* what);
// A number already read, checked the same way.
float checkFloat(float value, float lo, float hi, const char* what);

// Truncates toward zero, saturating at the int range (NaN gives 0).
int truncToInt(double value);

}  // namespace ContentLimits
