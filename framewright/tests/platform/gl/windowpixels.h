#pragma once

#include <cstdint>
#include <vector>

// What the X server shows in SDL's window, from its top-left corner: RGBA
// bytes (alpha 255), rows from the top; empty when it cannot be read.
std::vector<uint8_t> sdlWindowPixels(int width, int height);
