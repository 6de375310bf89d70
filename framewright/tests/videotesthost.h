// A stand-in for the application object as the video driver sees it: a frame
// counter the test advances, a command line, a mouse position, a log and a
// stack of modes holding sprites.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/videohost.h"
#include "graphics/sprite.h"

class TestVideoHost : public IVideoHost {
 public:
  struct Mode {
    int flags = MODE_ACTIVE | MODE_VISIBLE;
    std::vector<Qel::SmartPtr<Sprite>> sprites;  // drawing order
  };
  // Lets the modes below show through.
  static constexpr int MODE_SHOW_BELOW = 0x04;

  int getFrameCounter() override { return frame; }
  bool hasArgument(const char* argument) override {
    for (const std::string& a : args)
      if (a == argument) return true;
    return false;
  }
  void getMousePosition(int* x, int* y) override {
    *x = mouseX;
    *y = mouseY;
  }
  void log(const char* text) override { logLines.push_back(text); }
  int getModeCount() override { return static_cast<int>(modes.size()); }
  int getLowestDrawnMode() override {
    for (int i = 0; i < getModeCount(); ++i)
      if (!(modes[i].flags & MODE_SHOW_BELOW)) return i;
    return getModeCount() - 1;
  }
  int getModeFlags(int index) override { return modes[index].flags; }
  void getModeSprites(int index, std::vector<Sprite*>& sprites) override {
    for (auto& s : modes[index].sprites) sprites.push_back(s.get());
  }

  int frame = 1;
  std::vector<std::string> args;
  int mouseX = 0;
  int mouseY = 0;
  std::vector<std::string> logLines;
  std::vector<Mode> modes;  // index 0 is the top mode
};

// An RGBA surface (bytes R, G, B, A) filled by f(x, y) -> packed 0xAABBGGRR.
template <class F>
SDL_Surface* makeRGBASurface(int w, int h, F f) {
  SDL_Surface* s =
      SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = f(x, y);
  }
  SDL_UnlockSurface(s);
  return s;
}

// A picture without alpha, filled by f(x, y) -> packed 0x00BBGGRR.
template <class F>
SDL_Surface* makeRGBSurface(int w, int h, F f) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 3;
      const Uint32 c = f(x, y);
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  SDL_UnlockSurface(s);
  return s;
}

inline Uint32 rgba(int r, int g, int b, int a) {
  return static_cast<Uint32>(r) | (static_cast<Uint32>(g) << 8) | (static_cast<Uint32>(b) << 16) |
         (static_cast<Uint32>(a) << 24);
}
