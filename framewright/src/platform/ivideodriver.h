// The abstract video device: window and video mode, cursor, the frame's
// render pass and the textures behind images.
#pragma once

#include <cstdint>

#include "core/color.h"
#include "graphics/image.h"
#include "qel2/refcount.h"
#include "graphics/sprite.h"

// The pixel layout the driver wants image surfaces in.
struct VideoPixelFormat {
  int32_t bitsPerPixel;
  uint32_t alphaMask;
  uint32_t redMask;
  uint32_t greenMask;
  uint32_t blueMask;
};

class IVideoDriver {
 public:
  // Bits of the mode flags.
  static constexpr int MODE_FULLSCREEN = 0x01;
  static constexpr int MODE_DEPTH_MASK = 0x0C;  // holds a depth code
  static constexpr int MODE_NO_FRAME = 0x10;
  static constexpr int MODE_STENCIL = 0x20;

  // 15 or 16 bits -> 4, 24 -> 8, 32 -> 12, anything else -> 0 (no preference).
  static int depthCodeFromBits(int bits);
  // Reads the depth code in bits 0x0C of the flags: 4 -> 16, 8 -> 24,
  // 12 -> 32, 0 -> 0. Every other flag bit is ignored.
  static int bitsFromDepthCode(int flags);

  IVideoDriver();
  virtual ~IVideoDriver();

  // The scale multiplies the logical screen size into the window size when
  // a mode is set.
  virtual void setDisplayScale(float scale);
  virtual float getDisplayScale();
  virtual void init(Qel::SmartPtr<Image> icon) = 0;
  virtual void shutdown() = 0;
  virtual const char* getName() = 0;
  virtual bool isAvailable() = 0;
  virtual void onAppActivate();
  virtual void onAppDeactivate();
  // Width and height are the logical screen size.
  virtual bool setVideoMode(int width, int height, int flags) = 0;
  virtual bool isFullscreen() = 0;
  virtual void setFullscreen(bool on) = 0;
  virtual int getColorDepth() = 0;
  virtual bool setColorDepth(int bits) = 0;
  virtual VideoPixelFormat getOpaqueFormat() = 0;
  virtual VideoPixelFormat getAlphaFormat() = 0;
  virtual void setCaption(const char* text) = 0;
  virtual void iconify() = 0;
  virtual void render() = 0;
  virtual void present() = 0;
  virtual void clear(Color color) = 0;
  virtual void clearTo(Color color) = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  virtual void getSize(int& width, int& height) = 0;
  virtual void setCursorImage(Qel::SmartPtr<Image> image) = 0;
  virtual Qel::SmartPtr<Sprite> getCursorSprite() = 0;
  virtual void showCursor(bool show) = 0;
  virtual bool isCursorShown() = 0;
  virtual void setCustomCursor(bool on) = 0;
  virtual bool isCustomCursor() = 0;
  // The logical point drawn at the top-left corner of the screen.
  virtual void setViewOrigin(int x, int y) = 0;
  virtual void prepareImage(Image* image) = 0;
  // The next frame is drawn whole, even where nothing in it changed: the
  // window lost its picture.
  virtual void repaint();
  // Whether a window shows the frames drawn (a video mode is set); false by
  // default.
  virtual bool hasWindow();

 private:
  float m_fDisplayScale;
};
