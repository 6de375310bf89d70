// The platform over SDL 1.2: makes the OpenGL video driver and the audio
// driver, maps window pixels to logical screen coordinates for the mouse,
// and pumps SDL's events into the application.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <vector>

#include "platform/iplatform.h"
#include "core/point.h"
#include "qel2/hash.h"

class IPlatformEventTarget;
class GameAppBridge;

class SDLPlatform : public IPlatform {
 public:
  SDLPlatform();
  ~SDLPlatform() override;

  void createDrivers() override;
  // Raises FatalErrorException when SDL cannot start.
  void init() override;
  void shutdown() override;
  const char* getName() override;
  void pollEvents() override;
  void deliverQueuedEvents() override;
  unsigned int getTicks() override;
  void delay(unsigned int ms) override;
  bool isMouseButtonDown(int button) override;
  bool isKeyDown(int key) override;
  int getModState() override;
  unsigned int getDoubleClickTime() override;
  void getMousePosition(int* x, int* y) override;
  void setMousePosition(int x, int y) override;
  int getNumJoysticks() override;
  const char* getJoystickName(int index) override;
  int getJoystickNumAxes(int index) override;
  int getJoystickNumButtons(int index) override;
  float getJoystickAxis(int axis, int index) override;
  bool getJoystickButton(int button, int index) override;
  // Only http, https and mailto addresses, handed to xdg-open in a session
  // of its own; returns at once. The pump reaps it when it has ended.
  void openUrl(const char* address) override;
  MutexImpl* createMutex() override;
  SDLTheoraVideo* createVideo() override;
  IVideoDriver* getVideoDriver() override;
  IAudioDriver* getAudioDriver() override;
  ImageFactory* getImageFactory() override;

  // Takes ownership; a second driver fails an assertion.
  void setVideoDriver(IVideoDriver* driver);
  void setAudioDriver(IAudioDriver* driver);
  // Receiver of the pump's calls: the application object that existed when
  // the platform was made; null drops them.
  void setEventTarget(IPlatformEventTarget* target) { m_pTarget = target; }
  IPlatformEventTarget* getEventTarget() const { return m_pTarget; }

  // Takes the letterbox offset and scale from the video driver; called after
  // every successful mode change.
  void updateScreenMapping();
  // Reads the pointer into logical coordinates; false when it lay outside
  // the logical screen in full screen (it is then warped back inside).
  bool updateMousePosition();
  // Maps a window point into the kept logical position, as above.
  bool mapWindowPoint(int x, int y);
  SDL_Joystick* openJoystick(int index);

  // Button bit of an SDL button number; 0 for numbers outside 0..5.
  static int buttonMask(int sdlButton);

  // Time moved on by the step (milliseconds; 0 is SDL's clock) at each event
  // pump, once a frame, and not by waits: every frame is one fixed step
  // however long it took to draw, so a slow machine plays the same game,
  // only longer (for tests). The pump sleeps what is left of the step;
  // ahead, it does not, and play runs ahead of real time. Set before
  // createDrivers: the movies and the sounds made then keep the same time.
  void setFrameClock(unsigned int step, bool ahead = false) {
    m_uFrameStep = step;
    m_bFrameClockAhead = ahead;
  }

  Point getScreenOffset() const { return m_ptScreenOffset; }
  Point getScreenScale() const { return m_ptScreenScale; }

 protected:
  // SDL's focus and visibility bits.
  virtual Uint8 getAppState();

 private:
  GameAppBridge* m_pApp;
  IPlatformEventTarget* m_pTarget;
  IVideoDriver* m_pVideoDriver;
  IAudioDriver* m_pAudioDriver;
  ImageFactory* m_pImageFactory;
  Point m_ptScreenOffset;
  Point m_ptScreenScale;
  int m_iMouseX;
  int m_iMouseY;
  bool m_bActive;
  bool m_bWarpedInPump;
  unsigned int m_uFrameStep = 0;
  bool m_bFrameClockAhead = false;
  unsigned int m_uFrameTicks = 0;
  unsigned int m_uPumped = 0;
  Qel::Hash<int, SDL_Joystick*> m_hJoysticks;
  // Address openers started and not yet reaped.
  std::vector<pid_t> m_openers;

  // Collects the openers that have ended, without waiting.
  void reapOpeners();
};
