// What the video driver asks of the application object: the frame counter
// that dates textures, the command line, the mouse, the log and the modes to
// draw. The application object provides one; tests and tools provide their
// own.
#pragma once

#include <string>
#include <vector>

class Sprite;

class IVideoHost {
 public:
  // Mode flags read by the render pass.
  static constexpr int MODE_ACTIVE = 0x01;
  static constexpr int MODE_VISIBLE = 0x02;
  static constexpr int MODE_CLEAR = 0x20;

  virtual ~IVideoHost();

  virtual int getFrameCounter() = 0;
  // Whether the command line holds the argument exactly.
  virtual bool hasArgument(const char* argument) = 0;
  // The command-line argument offset places after the first one equal to
  // argument (offset 1: the next); false when there is none.
  virtual bool getArgumentAfter(const char* argument, int offset, std::string& value);
  // The last mouse position in logical screen coordinates.
  virtual void getMousePosition(int* x, int* y) = 0;
  virtual void log(const char* text) = 0;

  // The mode stack, indexed from the top (0) down.
  virtual int getModeCount() = 0;
  // Index of the lowest mode that must be drawn.
  virtual int getLowestDrawnMode() = 0;
  virtual int getModeFlags(int index) = 0;
  // The mode's sprites in drawing order: layers ascending, each layer in list
  // order. Invisible sprites may be included; the caller skips them.
  virtual void getModeSprites(int index, std::vector<Sprite*>& sprites) = 0;
};
