// A platform for tests: a clock that moves only when told, scripted input
// events delivered by pollEvents, and mouse, key and modifier state that
// tests set. createDrivers makes a RecordingVideoDriver and the silent audio
// driver, so nothing opens a window or a sound device.
#pragma once

#include <string>
#include <vector>

#include "platform/iplatform.h"

class RecordingVideoDriver;
class DummyAudioDriver;

// What the pump delivers, named as the application object receives it.
// Button arguments are bits: 1 left, 2 middle, 4 right, 8 wheel up,
// 16 wheel down.
class FakePlatformSink {
 public:
  virtual ~FakePlatformSink();
  virtual bool dispatchKeyDown(int key, int modifiers);
  virtual void dispatchKeyUp(int key, int modifiers);
  virtual void dispatchChar(int character);
  virtual void dispatchMouseMove(int x, int y, bool fromPump);
  virtual void dispatchMouseButtonDown(int button, int x, int y);
  virtual void dispatchMouseButtonUp(int button, int x, int y);
};

// A sink that records what it receives, one line per call, e.g.
// "keyDown 97 0", "char 97", "mouseMove 10 20", "buttonDown 1 10 20".
class RecordingPlatformSink : public FakePlatformSink {
 public:
  bool dispatchKeyDown(int key, int modifiers) override;
  void dispatchKeyUp(int key, int modifiers) override;
  void dispatchChar(int character) override;
  void dispatchMouseMove(int x, int y, bool fromPump) override;
  void dispatchMouseButtonDown(int button, int x, int y) override;
  void dispatchMouseButtonUp(int button, int x, int y) override;

  // What dispatchKeyDown answers (false at first).
  bool keyDownHandled = false;
  std::vector<std::string> events;
};

class FakePlatform : public IPlatform {
 public:
  // Size of the key table; keys outside 0 .. KEY_COUNT - 1 are never down.
  static constexpr int KEY_COUNT = 323;

  FakePlatform();
  ~FakePlatform() override;

  void createDrivers() override;
  void init() override;
  void shutdown() override;
  const char* getName() override;
  // Delivers every scripted event in order; a run of moves is delivered as
  // one move at its last position.
  void pollEvents() override;
  // The scripted events not yet delivered; not counted as a poll.
  void deliverQueuedEvents() override;
  unsigned int getTicks() override;
  // Advances the clock by ms; never sleeps.
  void delay(unsigned int ms) override;
  bool isMouseButtonDown(int button) override;
  bool isKeyDown(int key) override;
  int getModState() override;
  unsigned int getDoubleClickTime() override;
  void getMousePosition(int* x, int* y) override;
  void setMousePosition(int x, int y) override;
  // No joysticks.
  int getNumJoysticks() override;
  const char* getJoystickName(int index) override;
  int getJoystickNumAxes(int index) override;
  int getJoystickNumButtons(int index) override;
  float getJoystickAxis(int axis, int index) override;
  bool getJoystickButton(int button, int index) override;
  // Recorded in getOpenedUrls.
  void openUrl(const char* address) override;
  // Null: the fake makes no locks or image factory.
  MutexImpl* createMutex() override;
  // A real movie player: decoding needs no device.
  SDLTheoraVideo* createVideo() override;
  IVideoDriver* getVideoDriver() override;
  IAudioDriver* getAudioDriver() override;
  ImageFactory* getImageFactory() override;

  // The drivers made by createDrivers, null before.
  RecordingVideoDriver* getRecordingVideoDriver() const { return m_pVideoDriver; }
  DummyAudioDriver* getDummyAudioDriver() const { return m_pAudioDriver; }

  // Receiver of pollEvents; null drops the events (state still changes).
  void setSink(FakePlatformSink* sink) { m_pSink = sink; }

  // Clock.
  void setTicks(unsigned int ms) { m_iTicks = ms; }
  void advanceTicks(unsigned int ms) { m_iTicks += ms; }
  // Total of the delay calls.
  unsigned int getDelayedTotal() const { return m_iDelayed; }

  // State that tests set.
  void setMouseButtonDown(int button, bool down);
  void setKeyDown(int key, bool down);
  void setModState(int modifiers) { m_iModState = modifiers; }
  void setDoubleClickTime(unsigned int ms) { m_iDoubleClickTime = ms; }

  // Scripted events for the next pollEvents. A key press delivers its
  // character only when dispatchKeyDown answers false and it is not 0.
  // Mouse buttons are numbered as isMouseButtonDown numbers them; a button
  // event puts the pointer at (x, y) and changes the button state.
  void pushKeyDown(int key, int modifiers, int character = 0);
  void pushKeyUp(int key, int modifiers);
  void pushMouseMove(int x, int y);
  void pushMouseButtonDown(int button, int x, int y);
  void pushMouseButtonUp(int button, int x, int y);
  int getPendingEventCount() const { return static_cast<int>(m_events.size()); }

  int getInitCount() const { return m_iInitCount; }
  int getShutdownCount() const { return m_iShutdownCount; }
  int getPollCount() const { return m_iPollCount; }
  const std::vector<std::string>& getOpenedUrls() const { return m_openedUrls; }

  // Bit of a button number (1..5), 0 for any other number.
  static int buttonMask(int button);

 private:
  enum class EventKind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp };
  struct Event {
    EventKind kind;
    int a;  // key or x
    int b;  // modifiers or y
    int c;  // character or button
  };

  RecordingVideoDriver* m_pVideoDriver = nullptr;
  DummyAudioDriver* m_pAudioDriver = nullptr;
  FakePlatformSink* m_pSink = nullptr;
  std::vector<Event> m_events;
  unsigned int m_iTicks = 0;
  unsigned int m_iDelayed = 0;
  unsigned int m_iDoubleClickTime = 500;
  int m_iMouseX = 0;
  int m_iMouseY = 0;
  bool m_bButtons[6] = {};
  bool m_bKeys[KEY_COUNT] = {};
  int m_iModState = 0;
  int m_iInitCount = 0;
  int m_iShutdownCount = 0;
  int m_iPollCount = 0;
  std::vector<std::string> m_openedUrls;
};
