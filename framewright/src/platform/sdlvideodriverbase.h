// The SDL half of every video driver: logical, window and mode sizes, the
// search for a video mode over sizes, depths and window kinds, caption and
// icon, centring, the letterbox viewport on a wide desktop, the system cursor
// and the mapping of window to logical mouse coordinates.
#pragma once

#include <SDL.h>

#include "platform/ivideodriver.h"
#include "core/point.h"
#include "qel2/str.h"
#include "graphics/rect.h"

class IPlatform;
class IVideoHost;

class SDLVideoDriverBase : public IVideoDriver {
 public:
  SDLVideoDriverBase();
  ~SDLVideoDriverBase() override;

  bool setVideoMode(int width, int height, int flags) override;
  bool hasWindow() override;
  bool isFullscreen() override;
  // Sets the mode again with the full-screen bit changed; callers ask
  // isFullscreen whether it worked.
  void setFullscreen(bool on) override;
  bool setColorDepth(int bits) override;
  VideoPixelFormat getOpaqueFormat() override;
  VideoPixelFormat getAlphaFormat() override;
  // A text longer than 1000 UTF-16 units gives an empty title.
  void setCaption(const char* text) override;
  void iconify() override;
  int getWidth() override;
  int getHeight() override;
  void getSize(int& width, int& height) override;
  void setCursorImage(Qel::SmartPtr<Image> image) override;
  void showCursor(bool show) override;
  bool isCursorShown() override;
  void setCustomCursor(bool on) override;
  bool isCustomCursor() override;

  // Moves a window lying outside (0, 0) - (1280, 1024) to the middle of the
  // screen; nothing in full screen.
  virtual void centreWindow();
  // Waits until the window system has handled all that the program sent it
  // (the last frame shown) and has sent the input made before now: a driver
  // outside that stops and resumes the program reads what it drew and finds
  // its input taken in the next frame.
  void syncWithDisplay();
  virtual void releaseAllTextures();
  // Prepares the renderer before the window attempts of a mode change.
  virtual void createRenderer() = 0;
  // One window attempt: size, bits per pixel (0: the desktop's), full screen
  // or not, the requested mode flags and the SDL window flags.
  virtual bool trySetMode(int width, int height, int bpp, bool fullscreen, int flags, int sdlFlags) = 0;
  // Reads the desktop size, stores it and returns it.
  virtual Point getDesktopSize() = 0;
  virtual void hideSystemCursor();
  // The part of the window the picture fills.
  virtual Rect getViewportRect();

  void setPlatform(IPlatform* platform) { m_pPlatform = platform; }
  IPlatform* getPlatform() const { return m_pPlatform; }
  // The application's services; null leaves the driver on its own (frame 0,
  // no arguments, mouse at (0, 0), no log, no modes).
  void setHost(IVideoHost* host) { m_pHost = host; }
  IVideoHost* getHost() const { return m_pHost; }

  // Window pixels per logical pixel, and the window position of the logical
  // screen's top-left corner.
  Point getMouseScale();
  Point getMouseOffset();

  int getModeWidth() const { return m_iModeWidth; }
  int getModeHeight() const { return m_iModeHeight; }
  int getWindowWidth() const { return m_iWindowWidth; }
  int getWindowHeight() const { return m_iWindowHeight; }
  int getModeFlags() const { return m_iModeFlags; }
  bool isDesktopWide() const { return m_bWideDesktop; }

 protected:
  // Starts SDL's video; a display that refuses a connection just after
  // another one closed is asked again a few times. False when it never
  // answers (SDL_GetError says why).
  static bool startVideo();
  int frameCounter();
  bool hasArgument(const char* argument);
  void log(const Qel::String& text);
  // Drops the saved default cursor and the blank cursor (they belong to the
  // previous window).
  void forgetCursors();
  // Stores the desktop size with its aspect and wide flag.
  void setDesktop(int width, int height);
  // The icon's pixels, null without an icon.
  virtual SDL_Surface* iconSurface();

  bool m_bInitialised;
  IPlatform* m_pPlatform;
  IVideoHost* m_pHost;
  Qel::SmartPtr<Image> m_pIcon;
  Qel::String m_sCaption;
  Point m_ptDesktopSize;
  float m_fDesktopAspect;
  bool m_bWideDesktop;
  int m_iLogicalWidth;
  int m_iLogicalHeight;
  int m_iWindowWidth;
  int m_iWindowHeight;
  int m_iModeWidth;
  int m_iModeHeight;
  int m_iModeFlags;
  VideoPixelFormat m_opaqueFormat;
  VideoPixelFormat m_alphaFormat;
  bool m_bCustomCursor;
  bool m_bCursorShown;
  Qel::SmartPtr<Image> m_pCursorImage;
  SDL_Cursor* m_pBlankCursor;
  SDL_Cursor* m_pDefaultCursor;
};
