/*
 * Finds the X window behind SDL's screen, copies its top-left part into an XImage and repacks each
 * pixel as four bytes, with an empty vector for each failed check.
 */
#include "platform/gl/windowpixels.h"

#include <SDL.h>
// Last: Xlib defines macros such as None.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

std::vector<uint8_t> sdlWindowPixels(int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return {};
  info.info.x11.lock_func();
  Display* display = info.info.x11.display;
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  info.info.x11.unlock_func();
  if (!image) return {};
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* to = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from the lowest eight:
      // 0x204080 gives 0x20, 0x40, 0x80.
      to[0] = static_cast<uint8_t>(p >> 16);
      to[1] = static_cast<uint8_t>(p >> 8);
      to[2] = static_cast<uint8_t>(p);
      to[3] = 255;
    }
  XDestroyImage(image);
  return rgba;
}
