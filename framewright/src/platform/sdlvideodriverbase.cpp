/*
 * Sets video modes through SDL 1.2 and keeps the sizes, flags, caption and cursors that go with
 * them. A mode change restarts the video if a window exists, sets icon and caption, prepares the
 * renderer, then lets the derived driver try combinations of window kind and depth until one
 * works. The remembered request lets full screen or depth be changed later by running the same
 * path again. The viewport and mouse mapping are computed from the logical, window and mode sizes
 * this leaves behind, so they are meaningful once a mode is set.
 */
#include "platform/sdlvideodriverbase.h"

#include <SDL_syswm.h>

#include <algorithm>

#include "platform/iplatform.h"
#include "platform/sdlimage.h"
#include "platform/videohost.h"
#include "qel2/error.h"
#include "qel2/trace.h"

namespace {

// UTF-16 units of a UTF-8 text: one per character, two above the BMP.
int utf16Length(const char* text) {
  int units = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Continuation bytes (10xxxxxx) belong to a character already counted. A lead byte of 0xF0 or
    // more starts a four-byte character, which needs a surrogate pair: C3 A9 counts 1, F0 9F 98 80
    // counts 2.
    if ((*p & 0xC0) == 0x80) continue;
    units += (*p >= 0xF0) ? 2 : 1;
  }
  return units;
}

// Longest caption passed on to the window; exactly 1000 units still shows.
const int kMaxCaptionUnits = 1000;

}  // namespace

SDLVideoDriverBase::SDLVideoDriverBase()
    : m_bInitialised(false),
      m_pPlatform(nullptr),
      m_pHost(nullptr),
      m_ptDesktopSize(-1.0f, -1.0f),
      m_fDesktopAspect(1.0f),
      m_bWideDesktop(false),
      m_iLogicalWidth(0),
      m_iLogicalHeight(0),
      m_iWindowWidth(0),
      m_iWindowHeight(0),
      m_iModeWidth(0),
      m_iModeHeight(0),
      m_iModeFlags(0),
      m_opaqueFormat{0, 0, 0, 0, 0},
      m_alphaFormat{0, 0, 0, 0, 0},
      m_bCustomCursor(true),
      m_bCursorShown(true),
      m_pBlankCursor(nullptr),
      m_pDefaultCursor(nullptr) {}

// The blank cursor is freed only while SDL's video is up. The default cursor came from
// SDL_GetCursor and belongs to SDL, so it is not freed here.
SDLVideoDriverBase::~SDLVideoDriverBase() {
  if (m_pBlankCursor && SDL_WasInit(SDL_INIT_VIDEO)) SDL_FreeCursor(m_pBlankCursor);
  m_pBlankCursor = nullptr;
}

int SDLVideoDriverBase::frameCounter() {
  QTRACE();
  return m_pHost ? m_pHost->getFrameCounter() : 0;
}

bool SDLVideoDriverBase::hasArgument(const char* argument) {
  QTRACE();
  return m_pHost && m_pHost->hasArgument(argument);
}

void SDLVideoDriverBase::log(const Qel::String& text) {
  QTRACE();
  if (m_pHost) m_pHost->log(text.getChars());
}

void SDLVideoDriverBase::forgetCursors() {
  QTRACE();
  // The cursors died with the window or the video subsystem.
  m_pBlankCursor = nullptr;
  m_pDefaultCursor = nullptr;
}

void SDLVideoDriverBase::setDesktop(int width, int height) {
  QTRACE();
  m_ptDesktopSize = Point(static_cast<float>(width), static_cast<float>(height));
  // A zero height gives aspect 1 instead of a division by zero. Wide means strictly above 4:3:
  // 1920x1080 (1.78) is wide, 1024x768 and 1280x1024 are not.
  m_fDesktopAspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  m_bWideDesktop = m_fDesktopAspect > 4.0f / 3.0f;
}

bool SDLVideoDriverBase::startVideo() {
  QTRACE();
  // Ten tries at most, with nine pauses of 20 ms between them, so a dead display costs about 180
  // ms of waiting.
  for (int attempt = 0; SDL_InitSubSystem(SDL_INIT_VIDEO) < 0; ++attempt) {
    if (attempt == 9) return false;
    SDL_Delay(20);
  }
  return true;
}

bool SDLVideoDriverBase::hasWindow() { return m_bInitialised && SDL_GetVideoSurface() != nullptr; }

bool SDLVideoDriverBase::setVideoMode(int width, int height, int flags) {
  QTRACE();
  const bool hidden = hasArgument("--hidden");
  const int depth = bitsFromDepthCode(flags);
  m_iLogicalWidth = width;
  m_iLogicalHeight = height;
  // The window is the logical size times the display scale, cut to whole pixels: at scale 1.5,
  // 640x480 becomes 960x720. Both sizes are stored before any attempt, so they hold the new
  // request even when this returns false.
  m_iWindowWidth = static_cast<int>(getDisplayScale() * static_cast<float>(width));
  m_iWindowHeight = static_cast<int>(getDisplayScale() * static_cast<float>(height));
  const bool wantFull = (flags & MODE_FULLSCREEN) != 0;
  log(Qel::String::format("V: Set %dx%d %s, %d BPP [log %dx%d]\n", m_iWindowWidth, m_iWindowHeight,
                          wantFull ? "Full" : "Wnd", depth, width, height));

  // The video started by init with no window yet serves the first mode;
  // every later mode restarts it.
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetVideoSurface()) {
    shutdown();
    // The display may be gone by now (e.g. a virtual X server resetting as
    // its last client left): no mode, rather than SDL calls with no video.
    if (!startVideo()) {
      log(Qel::String::format("V: Can't reopen the video : %s\n", SDL_GetError()));
      return false;
    }
  }
  // The saved pointers must go before the cursor code below runs, or it would reuse cursors of the
  // previous window.
  forgetCursors();

  const int sdlFlags = (wantFull || (flags & MODE_NO_FRAME) || hidden) ? SDL_NOFRAME : 0;
  // SDL 1.2 wants the icon before the first SDL_SetVideoMode, so it is set ahead of the attempts.
  if (notNULL(m_pIcon)) {
    SDL_Surface* icon = iconSurface();
    if (icon) SDL_WM_SetIcon(icon, nullptr);
  }
  setCaption(m_sCaption.getChars());
  createRenderer();

  // The requested depth comes first, then the other direct colour depths, and last 0, the
  // desktop's own. A request for 24 tries 24, 32, 16, 0.
  int depths[4] = {32, 24, 16, 0};
  if (depth == 16) {
    depths[0] = 16, depths[1] = 24, depths[2] = 32;
  } else if (depth == 24) {
    depths[0] = 24, depths[1] = 32, depths[2] = 16;
  }
  // The requested window kind is tried at all depths before the other kind is considered.
  const bool attempts[2] = {wantFull, !wantFull};
  const Point desktop = getDesktopSize();
  const int desktopW = static_cast<int>(desktop.x);
  const int desktopH = static_cast<int>(desktop.y);

  for (bool full : attempts) {
    // A window has to be smaller than the desktop in both directions; 1024x768 on a 1024x768
    // desktop is passed over, leaving full screen.
    if (!full && !(m_iWindowWidth < desktopW && m_iWindowHeight < desktopH)) continue;
    int tryW = m_iWindowWidth;
    int tryH = m_iWindowHeight;
    // On a wide desktop full screen takes the desktop's size, and getViewportRect then fits the
    // picture inside it.
    if (full && m_bWideDesktop) {
      tryW = desktopW;
      tryH = desktopH;
    }
    for (int bpp : depths) {
      if (!trySetMode(tryW, tryH, bpp, full, flags, sdlFlags)) continue;
      if (full) {
        m_iModeFlags |= MODE_FULLSCREEN;
      } else {
        m_iModeFlags = flags & ~MODE_FULLSCREEN;
      }
      m_iModeFlags |= flags & MODE_STENCIL;
      setCaption(m_sCaption.getChars());
      m_iModeWidth = tryW;
      m_iModeHeight = tryH;
      const int got = getColorDepth();
      log(Qel::String::format("V: Got %dx%d %s, %d BPP\n", m_iModeWidth, m_iModeHeight,
                              isFullscreen() ? "Full" : "Wnd", got));
      // Palette modes are refused, since the attempt with depth 0 can return whatever the desktop
      // uses.
      if (got != 16 && got != 24 && got != 32)
        QTHROWF(Qel::FatalErrorException, "Couldn't get a direct color video mode [actual BPP = %d]", got);
      if (!hidden) centreWindow();
      SDL_EnableKeyRepeat(500, 30);
      SDL_EnableUNICODE(1);
      // Must come before setCustomCursor, which may install the blank cursor; SDL_GetCursor would
      // then return that one.
      if (!m_pDefaultCursor) m_pDefaultCursor = SDL_GetCursor();
      setCustomCursor(m_bCustomCursor);
      setViewOrigin(0, 0);
      return true;
    }
  }
  return false;
}

// Null without an icon, or when the icon is not an SDLImage or has no surface. The surface stays
// with the icon image, so callers must not free it.
SDL_Surface* SDLVideoDriverBase::iconSurface() {
  QTRACE();
  SDLImage* icon = dynamic_cast<SDLImage*>(m_pIcon.get());
  if (!icon || isNULL(icon->getSurface())) return nullptr;
  return icon->getSurface()->getSDLSurface();
}

bool SDLVideoDriverBase::isFullscreen() {
  QTRACE();
  return (m_iModeFlags & MODE_FULLSCREEN) != 0;
}

void SDLVideoDriverBase::setFullscreen(bool on) {
  QTRACE();
  const int flags = on ? (m_iModeFlags | MODE_FULLSCREEN) : (m_iModeFlags & ~MODE_FULLSCREEN);
  // Passes the logical size, because setVideoMode applies the display scale itself; the window
  // size would be scaled twice.
  setVideoMode(m_iLogicalWidth, m_iLogicalHeight, flags);
  setCustomCursor(m_bCustomCursor);
}

bool SDLVideoDriverBase::setColorDepth(int bits) {
  QTRACE();
  // Replaces just the depth bits, so full screen and the other mode flags carry over.
  const int flags = (m_iModeFlags & ~MODE_DEPTH_MASK) | depthCodeFromBits(bits);
  return setVideoMode(m_iLogicalWidth, m_iLogicalHeight, flags);
}

VideoPixelFormat SDLVideoDriverBase::getOpaqueFormat() {
  QTRACE();
  return m_opaqueFormat;
}

VideoPixelFormat SDLVideoDriverBase::getAlphaFormat() {
  QTRACE();
  return m_alphaFormat;
}

void SDLVideoDriverBase::setCaption(const char* text) {
  QTRACE();
  const char* source = text ? text : "";
  // Remembered even while the video is down; setVideoMode applies it once the video runs. An
  // overlong text is kept whole here and only the window title is emptied.
  m_sCaption = source;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  const char* title = utf16Length(source) > kMaxCaptionUnits ? "" : source;
  SDL_WM_SetCaption(title, title);
}

void SDLVideoDriverBase::iconify() {
  QTRACE();
  SDL_WM_IconifyWindow();
}

int SDLVideoDriverBase::getWidth() {
  QTRACE();
  return m_iLogicalWidth;
}

int SDLVideoDriverBase::getHeight() {
  QTRACE();
  return m_iLogicalHeight;
}

void SDLVideoDriverBase::getSize(int& width, int& height) {
  QTRACE();
  width = m_iLogicalWidth;
  height = m_iLogicalHeight;
}

void SDLVideoDriverBase::setCursorImage(Qel::SmartPtr<Image> image) {
  QTRACE();
  m_pCursorImage = image;
}

void SDLVideoDriverBase::showCursor(bool show) {
  QTRACE();
  m_bCursorShown = show;
  // The system cursor shows only when it is wanted and no custom cursor replaces it. The wish is
  // recorded in either case for isCursorShown.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor((!m_bCustomCursor && m_bCursorShown) ? SDL_ENABLE : SDL_DISABLE);
}

bool SDLVideoDriverBase::isCursorShown() {
  QTRACE();
  return m_bCursorShown;
}

void SDLVideoDriverBase::setCustomCursor(bool on) {
  QTRACE();
  m_bCustomCursor = on;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on) {
    // The blank shape is installed as well as hiding the cursor, so SDL's current cursor has no
    // visible pixels. The other branch has to put the saved default back for the same reason.
    hideSystemCursor();
    SDL_ShowCursor(SDL_DISABLE);
  } else {
    if (m_pDefaultCursor) SDL_SetCursor(m_pDefaultCursor);
    SDL_ShowCursor(SDL_ENABLE);
  }
  if (isFullscreen() && m_pPlatform) {
    int x = 0;
    int y = 0;
    m_pPlatform->getMousePosition(&x, &y);
    m_pPlatform->setMousePosition(x, y);
  }
}

bool SDLVideoDriverBase::isCustomCursor() {
  QTRACE();
  return m_bCustomCursor;
}

void SDLVideoDriverBase::centreWindow() {
  QTRACE();
  if (isFullscreen()) return;
  // Negative values mark the position as unknown. They fail the test below, so a window whose
  // place X11 cannot tell is centred.
  int left = -10;
  int top = -10;
  int width = m_iLogicalWidth;
  int height = m_iLogicalHeight;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const bool x11 = SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11;
  Display* display = nullptr;
  Window frame = 0;
  if (x11) {
    // SDL may use the same X connection from elsewhere, so Xlib calls on it stay between lock_func
    // and unlock_func, and every path has to release the lock.
    info.info.x11.lock_func();
    display = info.info.x11.display;
    frame = info.info.x11.wmwindow;
    XWindowAttributes attributes;
    Window child = 0;
    if (XGetWindowAttributes(display, frame, &attributes) &&
        XTranslateCoordinates(display, frame, attributes.root, 0, 0, &left, &top, &child)) {
      width = attributes.width + 2 * attributes.border_width;
      height = attributes.height + 2 * attributes.border_width;
    } else {
      left = top = -10;
    }
    info.info.x11.unlock_func();
  }
  // A window fully inside this area stays where it is. A 640x480 window at (700, 100) ends at
  // 1340, so it moves; on a 1920x1080 screen it goes to (640, 300).
  if (left >= 0 && top >= 0 && left + width <= 1280 && top + height <= 1024) return;
  if (!x11) return;
  info.info.x11.lock_func();
  const int screen = DefaultScreen(display);
  const int x = (DisplayWidth(display, screen) - width) / 2;
  const int y = (DisplayHeight(display, screen) - height) / 2;
  XMoveWindow(display, frame, x, y);
  XMapRaised(display, frame);
  XSync(display, False);
  info.info.x11.unlock_func();
}

void SDLVideoDriverBase::syncWithDisplay() {
  QTRACE();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
  info.info.x11.lock_func();
  // Drawing may go through a connection of its own.
  if (info.info.x11.gfxdisplay && info.info.x11.gfxdisplay != info.info.x11.display)
    XSync(info.info.x11.gfxdisplay, False);
  // XSync returns after the server has handled the requests sent so far. False keeps the events
  // already queued, so no input is lost.
  XSync(info.info.x11.display, False);
  info.info.x11.unlock_func();
}

void SDLVideoDriverBase::releaseAllTextures() { QTRACE(); }

void SDLVideoDriverBase::hideSystemCursor() {
  QTRACE();
  // Made on first use and kept until forgetCursors drops it. Zero bits in both data and mask make
  // the pixels transparent.
  if (!m_pBlankCursor) {
    Uint8 data[1] = {0};
    Uint8 mask[1] = {0};
    // SDL wants a width that is a multiple of 8.
    m_pBlankCursor = SDL_CreateCursor(data, mask, 8, 1, 0, 0);
  }
  if (m_pBlankCursor) SDL_SetCursor(m_pBlankCursor);
}

// In a window, or on a desktop that is not wide, the picture fills the window size. Otherwise it
// keeps its shape at full mode height with equal bars at the sides: 640x480 in a 1920x1080 mode
// has fit 2.25 and width 1440, giving (240, 0) to (1680, 1080).
Rect SDLVideoDriverBase::getViewportRect() {
  QTRACE();
  if (!isFullscreen() || !m_bWideDesktop) return Rect(0, 0, m_iWindowWidth, m_iWindowHeight);
  const float mw = static_cast<float>(m_iModeWidth);
  const float mh = static_cast<float>(m_iModeHeight);
  // Shape of a mode pixel on the desktop; 1 when the mode has the desktop's size, as setVideoMode
  // picks for a wide one.
  const float pixelAspect = (m_ptDesktopSize.x / mw) / (m_ptDesktopSize.y / mh);
  const float fit = std::min(mw / static_cast<float>(m_iWindowWidth), mh / static_cast<float>(m_iWindowHeight));
  const int width = static_cast<int>(static_cast<float>(m_iWindowWidth) / pixelAspect * fit);
  const int left = (m_iModeWidth - width) / 2;
  return Rect(left, 0, left + width, m_iModeHeight);
}

Point SDLVideoDriverBase::getMouseScale() {
  QTRACE();
  // No mode has been requested yet; scale 1 avoids dividing by zero.
  if (m_iLogicalHeight <= 0) return Point(1.0f, 1.0f);
  // Height decides the scale for both axes, since the bars are at the sides: 1080 over 480 gives
  // 2.25.
  const float scale = static_cast<float>(m_iModeHeight) / static_cast<float>(m_iLogicalHeight);
  return Point(scale, scale);
}

Point SDLVideoDriverBase::getMouseOffset() {
  QTRACE();
  const float scale = getMouseScale().x;
  // Half of what the scaled logical screen leaves free on each axis. With 640x480 in 1920x1080
  // that is (240, 0), matching the viewport's corner when the display scale is 1.
  const int w = static_cast<int>(static_cast<float>(m_iLogicalWidth) * scale);
  const int h = static_cast<int>(static_cast<float>(m_iLogicalHeight) * scale);
  return Point(static_cast<float>((m_iModeWidth - w) / 2), static_cast<float>((m_iModeHeight - h) / 2));
}
