#include "platform/sdlplatform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL_image.h>

#include "core/applog.h"
#include "graphics/font.h"
#include "core/gameapp.h"
#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "platform/mutex.h"
#include "platform/platformeventtarget.h"
#include "platform/sdlaudiodriver.h"
#include "platform/sdlimage.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "platform/sdltheoravideo.h"
#include "qel2/trace.h"
#include "platform/surface.h"

extern char** environ;

namespace {

// Linux has no system-wide double-click time; this is the usual default.
const unsigned int kDoubleClickMs = 500;

}  // namespace

SDLPlatform::SDLPlatform()
    : m_pApp(GameApp::getInstance() ? new GameAppBridge(GameApp::getInstance()) : nullptr),
      m_pTarget(m_pApp),
      m_pVideoDriver(nullptr),
      m_pAudioDriver(nullptr),
      m_pImageFactory(new SDLImageFactory()),
      m_iMouseX(0),
      m_iMouseY(0),
      m_bActive(true),
      m_bWarpedInPump(false),
      m_hJoysticks(97) {
  registerFontFactory("TrueType", Qel::SmartPtr<FontFactory>(new SDLTTFFactory()));
}

SDLPlatform::~SDLPlatform() {
  shutdown();
  delete m_pApp;
}

void SDLPlatform::createDrivers() {
  QTRACE();
  setVideoDriver(new GLVideoDriver());
  SDLAudioDriver* audio = new SDLAudioDriver();
  audio->setBufferSize(2048);
  audio->setFrequency(44100);
  // Under the frame clock a sound lasts its length of frames, as a movie does.
  audio->setClockByFrames(m_uFrameStep != 0);
  setAudioDriver(audio);
}

void SDLPlatform::setVideoDriver(IVideoDriver* driver) {
  QTRACE();
  QASSERT(!m_pVideoDriver);
  m_pVideoDriver = driver;
  if (SDLVideoDriverBase* sdl = dynamic_cast<SDLVideoDriverBase*>(driver)) {
    sdl->setPlatform(this);
    if (m_pApp) sdl->setHost(m_pApp);
  }
  driver->setDisplayScale(getDisplayScale());
}

void SDLPlatform::setAudioDriver(IAudioDriver* driver) {
  QTRACE();
  QASSERT(!m_pAudioDriver);
  m_pAudioDriver = driver;
}

void SDLPlatform::init() {
  QTRACE();
  SDL_putenv(const_cast<char*>("SDL_VIDEO_ALLOW_SCREENSAVER=0"));
  // Pointer positions stay absolute in full screen with the system cursor
  // hidden: the game draws its cursor where the pointer is, which relative
  // motion on a screen larger than the window would not match.
  setenv("SDL_MOUSE_RELATIVE", "0", 0);
  if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0)
    QTHROWF(Qel::FatalErrorException, "Could not initialize SDL : %s", SDL_GetError());
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
}

void SDLPlatform::shutdown() {
  QTRACE();
  if (GameApp::getInstance()) logPrintf("%s", getFontCacheStatsLine().getChars());
  reapOpeners();
  // No worker decodes once SDL_image is shut down.
  Surface::dropPrefetchedPictures();
  IMG_Quit();
  unregisterFontFactory("TrueType");
  if (m_pVideoDriver) m_pVideoDriver->shutdown();
  if (m_pAudioDriver) m_pAudioDriver->close();
  delete m_pImageFactory;
  m_pImageFactory = nullptr;
  delete m_pVideoDriver;
  m_pVideoDriver = nullptr;
  delete m_pAudioDriver;
  m_pAudioDriver = nullptr;
  Qel::List<int> keys = m_hJoysticks.getKeys();
  for (int i = 0; i < keys.size(); ++i) SDL_JoystickClose(m_hJoysticks.get(keys[i]));
  m_hJoysticks.clear();
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (SDL_WasInit(0)) SDL_Quit();
}

const char* SDLPlatform::getName() {
  QTRACE();
  return "SDL Platform v1.0";
}

int SDLPlatform::buttonMask(int sdlButton) {
  QTRACE();
  static const int masks[6] = {0, 1, 2, 4, 8, 16};
  return (sdlButton >= 0 && sdlButton <= 5) ? masks[sdlButton] : 0;
}

void SDLPlatform::pollEvents() {
  QTRACE();
  // One pump a frame: the frame clock moves one step, and the pump sleeps
  // what is left of the step since the last one.
  if (m_uFrameStep) {
    m_uFrameTicks += m_uFrameStep;
    const unsigned int spent = SDL_GetTicks() - m_uPumped;
    if (spent < m_uFrameStep && !m_bFrameClockAhead) SDL_Delay(m_uFrameStep - spent);
    m_uPumped = SDL_GetTicks();
  }
  if (!m_openers.empty()) reapOpeners();
  deliverQueuedEvents();
}

void SDLPlatform::deliverQueuedEvents() {
  QTRACE();
  bool moved = false;
  // Only the events pending now: a warp made while handling them queues its
  // motion for the next pump, as a window system would.
  SDL_PumpEvents();
  std::vector<SDL_Event> pending;
  SDL_Event batch[64];
  for (int n; (n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_ALLEVENTS)) > 0;)
    pending.insert(pending.end(), batch, batch + n);
  // Motion is coalesced while it runs on; any other event first delivers
  // the motion before it, so the game hears everything in the order it came.
  int motionX = 0;
  int motionY = 0;
  for (const SDL_Event& event : pending) {
    if (moved && event.type != SDL_MOUSEMOTION) {
      moved = false;
      if (mapWindowPoint(motionX, motionY) && m_pTarget) m_pTarget->dispatchMouseMove(m_iMouseX, m_iMouseY, true);
    }
    switch (event.type) {
      case SDL_ACTIVEEVENT: {
        const Uint8 state = getAppState();
        const bool now = (state & SDL_APPINPUTFOCUS) && (state & SDL_APPACTIVE);
        if (now && !m_bActive && m_pTarget) {
          m_pTarget->onAppActivate();
          if (IAudioDriver* audio = m_pTarget->getAudioDriver()) audio->setPaused(false);
        } else if (!now && m_bActive && m_pTarget) {
          m_pTarget->onAppDeactivate();
          if (IAudioDriver* audio = m_pTarget->getAudioDriver()) audio->setPaused(true);
        }
        m_bActive = now;
        if ((event.active.state & SDL_APPMOUSEFOCUS) && m_pTarget) {
          if (event.active.gain)
            m_pTarget->restoreCustomCursor();
          else
            m_pTarget->hideCustomCursor();
        }
        break;
      }
      case SDL_KEYDOWN: {
        const int key = event.key.keysym.sym;
        const int mods = event.key.keysym.mod;
        if (key == SDLK_F4 && (mods & (KMOD_LALT | KMOD_RALT))) {
          if (m_pTarget) m_pTarget->requestQuit();
          break;
        }
        if (m_pTarget && !m_pTarget->dispatchKeyDown(key, mods) && event.key.keysym.unicode != 0)
          m_pTarget->dispatchChar(event.key.keysym.unicode);
        break;
      }
      case SDL_KEYUP:
        if (m_pTarget) m_pTarget->dispatchKeyUp(event.key.keysym.sym, event.key.keysym.mod);
        break;
      case SDL_MOUSEMOTION:
        motionX = event.motion.x;
        motionY = event.motion.y;
        moved = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Extra buttons have no bit: the game never hears of them.
        if (event.button.button > SDL_BUTTON_WHEELDOWN) break;
        // At the press's own position, not where the pointer went after it.
        mapWindowPoint(event.button.x, event.button.y);
        if (m_pTarget) m_pTarget->dispatchMouseButtonDown(buttonMask(event.button.button), m_iMouseX, m_iMouseY);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button > SDL_BUTTON_WHEELDOWN) break;
        mapWindowPoint(event.button.x, event.button.y);
        if (m_pTarget) m_pTarget->dispatchMouseButtonUp(buttonMask(event.button.button), m_iMouseX, m_iMouseY);
        break;
      case SDL_QUIT:
        if (m_pTarget) m_pTarget->requestQuit();
        break;
      case SDL_VIDEOEXPOSE:
        // The window lost what it showed: the next frame is shown whole.
        if (m_pVideoDriver) m_pVideoDriver->repaint();
        break;
      default:
        break;
    }
  }
  // A pointer warped back this pump counts as outside until its own motion
  // comes in, whether or not SDL already reports the new position.
  const bool inside = updateMousePosition() && !m_bWarpedInPump;
  m_bWarpedInPump = false;
  if (moved && inside && m_pTarget) m_pTarget->dispatchMouseMove(m_iMouseX, m_iMouseY, true);
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickUpdate();
}

Uint8 SDLPlatform::getAppState() {
  QTRACE();
  return SDL_GetAppState();
}

unsigned int SDLPlatform::getTicks() {
  QTRACE();
  return m_uFrameStep ? m_uFrameTicks : SDL_GetTicks();
}

void SDLPlatform::delay(unsigned int ms) {
  QTRACE();
  // The frame clock's pump keeps the pace.
  if (!m_uFrameStep) SDL_Delay(ms);
}

bool SDLPlatform::isMouseButtonDown(int button) {
  QTRACE();
  if (button < 1 || button > 32) return false;
  return (SDL_GetMouseState(nullptr, nullptr) & (1u << (button - 1))) != 0;
}

bool SDLPlatform::isKeyDown(int key) {
  QTRACE();
  int count = 0;
  Uint8* keys = SDL_GetKeyState(&count);
  if (key < 0 || key >= count || !keys) return false;
  return keys[key] == 1;
}

int SDLPlatform::getModState() {
  QTRACE();
  return SDL_GetModState();
}

unsigned int SDLPlatform::getDoubleClickTime() {
  QTRACE();
  return kDoubleClickMs;
}

void SDLPlatform::getMousePosition(int* x, int* y) {
  QTRACE();
  *x = m_iMouseX;
  *y = m_iMouseY;
}

void SDLPlatform::setMousePosition(int x, int y) {
  QTRACE();
  const int wx = static_cast<int>(m_ptScreenScale.x * static_cast<float>(x) + m_ptScreenOffset.x);
  const int wy = static_cast<int>(m_ptScreenScale.y * static_cast<float>(y) + m_ptScreenOffset.y);
  if (SDL_GetVideoSurface()) SDL_WarpMouse(static_cast<Uint16>(wx), static_cast<Uint16>(wy));
  m_iMouseX = x;
  m_iMouseY = y;
}

void SDLPlatform::updateScreenMapping() {
  QTRACE();
  if (SDLVideoDriverBase* sdl = dynamic_cast<SDLVideoDriverBase*>(m_pVideoDriver)) {
    m_ptScreenOffset = sdl->getMouseOffset();
    m_ptScreenScale = sdl->getMouseScale();
  }
}

bool SDLPlatform::updateMousePosition() {
  QTRACE();
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  return mapWindowPoint(x, y);
}

bool SDLPlatform::mapWindowPoint(int x, int y) {
  // Without a mode there is no mapping yet: window pixels are logical.
  const float sx = m_ptScreenScale.x != 0.0f ? m_ptScreenScale.x : 1.0f;
  const float sy = m_ptScreenScale.y != 0.0f ? m_ptScreenScale.y : 1.0f;
  m_iMouseX = static_cast<int>(static_cast<float>(x - static_cast<int>(m_ptScreenOffset.x)) / sx);
  m_iMouseY = static_cast<int>(static_cast<float>(y - static_cast<int>(m_ptScreenOffset.y)) / sy);
  if (!m_pVideoDriver || !m_pVideoDriver->isFullscreen()) return true;
  int w = 0;
  int h = 0;
  m_pVideoDriver->getSize(w, h);
  bool corrected = false;
  if (m_iMouseX >= w) m_iMouseX = w - 1, corrected = true;
  if (m_iMouseX < 0) m_iMouseX = 0, corrected = true;
  if (m_iMouseY >= h) m_iMouseY = h - 1, corrected = true;
  if (m_iMouseY < 0) m_iMouseY = 0, corrected = true;
  if (!corrected) return true;
  setMousePosition(m_iMouseX, m_iMouseY);
  m_bWarpedInPump = true;
  return false;
}

SDL_Joystick* SDLPlatform::openJoystick(int index) {
  QTRACE();
  if (m_hJoysticks.hasKey(index)) return m_hJoysticks.get(index);
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) return nullptr;
  if (index < 0 || index >= SDL_NumJoysticks()) return nullptr;
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (joystick) m_hJoysticks.set(index, joystick);
  return joystick;
}

int SDLPlatform::getNumJoysticks() {
  QTRACE();
  return SDL_WasInit(SDL_INIT_JOYSTICK) ? SDL_NumJoysticks() : 0;
}

const char* SDLPlatform::getJoystickName(int index) {
  QTRACE();
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) || index < 0 || index >= SDL_NumJoysticks()) return "";
  const char* name = SDL_JoystickName(index);
  return name ? name : "";
}

int SDLPlatform::getJoystickNumAxes(int index) {
  QTRACE();
  SDL_Joystick* joystick = openJoystick(index);
  return joystick ? SDL_JoystickNumAxes(joystick) : 0;
}

int SDLPlatform::getJoystickNumButtons(int index) {
  QTRACE();
  SDL_Joystick* joystick = openJoystick(index);
  return joystick ? SDL_JoystickNumButtons(joystick) : 0;
}

float SDLPlatform::getJoystickAxis(int axis, int index) {
  QTRACE();
  SDL_Joystick* joystick = openJoystick(index);
  return joystick ? static_cast<float>(SDL_JoystickGetAxis(joystick, axis)) : 0.0f;
}

bool SDLPlatform::getJoystickButton(int button, int index) {
  QTRACE();
  SDL_Joystick* joystick = openJoystick(index);
  return joystick && SDL_JoystickGetButton(joystick, button) != 0;
}

void SDLPlatform::openUrl(const char* address) {
  QTRACE();
  reapOpeners();
  if (!address) return;
  if (std::strncmp(address, "http://", 7) != 0 && std::strncmp(address, "https://", 8) != 0 &&
      std::strncmp(address, "mailto:", 7) != 0)
    return;
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(address), nullptr};
  // xdg-open may run the browser in the foreground: it gets a session of its
  // own, default signals and no blocked ones, and nobody waits for it.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return;
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#else
  flags |= POSIX_SPAWN_SETPGROUP;
#endif
  posix_spawnattr_setflags(&attributes, flags);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, &attributes, argv, environ) == 0) m_openers.push_back(pid);
  posix_spawnattr_destroy(&attributes);
}

void SDLPlatform::reapOpeners() {
  QTRACE();
  for (size_t i = 0; i < m_openers.size();) {
    const pid_t done = waitpid(m_openers[i], nullptr, WNOHANG);
    // Ended, or already reaped by someone else (ECHILD).
    if (done == m_openers[i] || (done < 0 && errno != EINTR)) {
      m_openers.erase(m_openers.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

MutexImpl* SDLPlatform::createMutex() {
  QTRACE();
  return new SDLMutexImpl();
}

SDLTheoraVideo* SDLPlatform::createVideo() {
  QTRACE();
  SDLTheoraVideo* video = new SDLTheoraVideo();
  video->setClockByFrames(m_uFrameStep != 0);
  return video;
}

IVideoDriver* SDLPlatform::getVideoDriver() {
  QTRACE();
  return m_pVideoDriver;
}

IAudioDriver* SDLPlatform::getAudioDriver() {
  QTRACE();
  return m_pAudioDriver;
}

ImageFactory* SDLPlatform::getImageFactory() {
  QTRACE();
  return m_pImageFactory;
}
