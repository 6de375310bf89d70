// The engine's single door to the operating system: owns the video driver,
// the audio driver and the image factory, pumps the window-system events into
// the application, and answers clock, mouse, keyboard and joystick queries.
#pragma once

class IVideoDriver;
class IAudioDriver;
class ImageFactory;
class MutexImpl;
class SDLTheoraVideo;

class IPlatform {
 public:
  IPlatform();
  // Releases everything the platform made.
  virtual ~IPlatform();

  // Creates the video and the audio driver; neither is opened.
  virtual void createDrivers() = 0;
  // Stores the scale and passes it on to the video driver when there is one.
  virtual void setDisplayScale(float scale);
  virtual float getDisplayScale();
  // Raises FatalErrorException when the window system cannot start.
  virtual void init() = 0;
  // Releases the drivers, the image factory and the window system; may be
  // called more than once.
  virtual void shutdown() = 0;
  virtual const char* getName() = 0;
  virtual void pollEvents() = 0;
  // Delivers at once the events queued since the last pump, without the
  // pump's pacing; the application calls it when a frame that first shows a
  // changed mode stack has been drawn. The base has no queue and does nothing.
  virtual void deliverQueuedEvents();
  // Milliseconds of a monotonic clock.
  virtual unsigned int getTicks() = 0;
  virtual void delay(unsigned int ms) = 0;
  // Buttons 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down.
  virtual bool isMouseButtonDown(int button) = 0;
  // False for a key number outside the key table.
  virtual bool isKeyDown(int key) = 0;
  virtual int getModState() = 0;
  virtual unsigned int getDoubleClickTime() = 0;
  // The last mouse position in logical screen coordinates.
  virtual void getMousePosition(int* x, int* y) = 0;
  virtual void setMousePosition(int x, int y) = 0;
  virtual int getNumJoysticks() = 0;
  virtual const char* getJoystickName(int index) = 0;
  virtual int getJoystickNumAxes(int index) = 0;
  virtual int getJoystickNumButtons(int index) = 0;
  virtual float getJoystickAxis(int axis, int index) = 0;
  virtual bool getJoystickButton(int button, int index) = 0;
  // Failures are not reported.
  virtual void openUrl(const char* address) = 0;
  // The caller owns the results of the two factories.
  virtual MutexImpl* createMutex() = 0;
  virtual SDLTheoraVideo* createVideo() = 0;
  // Null before createDrivers.
  virtual IVideoDriver* getVideoDriver() = 0;
  virtual IAudioDriver* getAudioDriver() = 0;
  virtual ImageFactory* getImageFactory() = 0;

 private:
  float m_fDisplayScale;
};
