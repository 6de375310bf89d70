// Test programs run without a screen or a sound device unless the
// environment names a driver (the OpenGL tests name x11).
#include <cstdlib>

namespace {

const bool headless = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

}  // namespace
