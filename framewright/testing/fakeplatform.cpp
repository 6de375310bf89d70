/*
 * Plays scripted input into a sink and keeps the machine state that the engine asks a platform
 * for. The push functions only queue events; key, button and pointer state changes when pollEvents
 * or deliverQueuedEvents takes the queue, and the sink hears of each change in the same pass. Time
 * is a plain counter that nothing here advances by itself. The platform owns the two drivers from
 * createDrivers until shutdown, so pointers taken from the getters end there, while the sink is
 * borrowed and must outlive delivery.
 */
#include "testing/fakeplatform.h"

#include "platform/dummyaudiodriver.h"
#include "platform/sdltheoravideo.h"
#include "qel2/trace.h"
#include "testing/recordingvideodriver.h"

FakePlatformSink::~FakePlatformSink() {}

// Answering false lets the character of a key press follow through dispatchChar.
bool FakePlatformSink::dispatchKeyDown(int, int) { return false; }
void FakePlatformSink::dispatchKeyUp(int, int) {}
void FakePlatformSink::dispatchChar(int) {}
void FakePlatformSink::dispatchMouseMove(int, int, bool) {}
void FakePlatformSink::dispatchMouseButtonDown(int, int, int) {}
void FakePlatformSink::dispatchMouseButtonUp(int, int, int) {}

bool RecordingPlatformSink::dispatchKeyDown(int key, int modifiers) {
  events.push_back("keyDown " + std::to_string(key) + " " + std::to_string(modifiers));
  // Set to true, this makes the platform hold back the character, so no "char" line follows the
  // "keyDown" line.
  return keyDownHandled;
}

void RecordingPlatformSink::dispatchKeyUp(int key, int modifiers) {
  events.push_back("keyUp " + std::to_string(key) + " " + std::to_string(modifiers));
}

void RecordingPlatformSink::dispatchChar(int character) { events.push_back("char " + std::to_string(character)); }

// The flag is left out of the line, so a recording can't tell pump moves from others.
void RecordingPlatformSink::dispatchMouseMove(int x, int y, bool) {
  events.push_back("mouseMove " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingPlatformSink::dispatchMouseButtonDown(int button, int x, int y) {
  events.push_back("buttonDown " + std::to_string(button) + " " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingPlatformSink::dispatchMouseButtonUp(int button, int x, int y) {
  events.push_back("buttonUp " + std::to_string(button) + " " + std::to_string(x) + " " + std::to_string(y));
}

FakePlatform::FakePlatform() {}

FakePlatform::~FakePlatform() {
  QTRACE();
  // After an explicit shutdown this second run finds null pointers and deletes nothing.
  shutdown();
}

void FakePlatform::createDrivers() {
  QTRACE();
  // Drivers that exist are kept, so a repeated call changes nothing, while a call after shutdown
  // makes new ones.
  if (!m_pVideoDriver) {
    m_pVideoDriver = new RecordingVideoDriver();
    m_pVideoDriver->setDisplayScale(getDisplayScale());
  }
  if (!m_pAudioDriver) m_pAudioDriver = new DummyAudioDriver();
}

void FakePlatform::init() {
  QTRACE();
  ++m_iInitCount;
}

void FakePlatform::shutdown() {
  QTRACE();
  ++m_iShutdownCount;
  // Each driver is closed before it is deleted, and the pointers are then nulled so that the
  // getters answer null and another shutdown is harmless.
  if (m_pVideoDriver) m_pVideoDriver->shutdown();
  if (m_pAudioDriver) m_pAudioDriver->close();
  delete m_pVideoDriver;
  m_pVideoDriver = nullptr;
  delete m_pAudioDriver;
  m_pAudioDriver = nullptr;
}

const char* FakePlatform::getName() {
  QTRACE();
  return "Fake Platform";
}

void FakePlatform::pollEvents() {
  QTRACE();
  ++m_iPollCount;
  deliverQueuedEvents();
}

void FakePlatform::deliverQueuedEvents() {
  QTRACE();
  // Take the queue first: a receiver may script further events, which wait
  // for the next pump.
  std::vector<Event> events;
  // The swap also makes getPendingEventCount 0 during delivery, apart from events pushed by the
  // receiver.
  events.swap(m_events);
  // Moves are coalesced while they run on; any other event first delivers
  // the move before it, as the real pump does.
  bool moved = false;
  for (const Event& e : events) {
    // This must come before the switch, because a button event overwrites the pointer position.
    // Moves to (1, 1) and (5, 5) followed by a press at (9, 9) give one move at (5, 5), then the
    // press at (9, 9).
    if (moved && e.kind != EventKind::MouseMove) {
      moved = false;
      if (m_pSink) m_pSink->dispatchMouseMove(m_iMouseX, m_iMouseY, true);
    }
    switch (e.kind) {
      case EventKind::KeyDown: {
        // A key outside the table changes no state but still reaches the sink.
        if (e.a >= 0 && e.a < KEY_COUNT) m_bKeys[e.a] = true;
        // The state is set first, so a receiver that asks isKeyDown already sees the key down.
        // Without a sink, handled is false too, which is why the next line tests the sink again.
        bool handled = m_pSink && m_pSink->dispatchKeyDown(e.a, e.b);
        if (m_pSink && !handled && e.c != 0) m_pSink->dispatchChar(e.c);
        break;
      }
      case EventKind::KeyUp:
        if (e.a >= 0 && e.a < KEY_COUNT) m_bKeys[e.a] = false;
        if (m_pSink) m_pSink->dispatchKeyUp(e.a, e.b);
        break;
      case EventKind::MouseMove:
        // Only the position is stored here; the dispatch waits for the end of the run.
        m_iMouseX = e.a;
        m_iMouseY = e.b;
        moved = true;
        break;
      case EventKind::ButtonDown:
      case EventKind::ButtonUp: {
        bool down = e.kind == EventKind::ButtonDown;
        m_iMouseX = e.a;
        m_iMouseY = e.b;
        // Buttons count from 1, so the array has six entries and entry 0 stays unused.
        if (e.c >= 1 && e.c <= 5) m_bButtons[e.c] = down;
        if (!m_pSink) break;
        // A button outside 1..5 is still dispatched, with mask 0. The jump of the pointer to the
        // button's position sends no move of its own.
        if (down)
          m_pSink->dispatchMouseButtonDown(buttonMask(e.c), m_iMouseX, m_iMouseY);
        else
          m_pSink->dispatchMouseButtonUp(buttonMask(e.c), m_iMouseX, m_iMouseY);
        break;
      }
    }
  }
  // A run of moves that ends the queue has no later event to deliver it.
  if (moved && m_pSink) m_pSink->dispatchMouseMove(m_iMouseX, m_iMouseY, true);
}

unsigned int FakePlatform::getTicks() {
  QTRACE();
  return m_iTicks;
}

void FakePlatform::delay(unsigned int ms) {
  QTRACE();
  // The clock is unsigned and wraps to 0 past its maximum. The delay total is kept apart from it,
  // so setTicks and advanceTicks don't disturb getDelayedTotal.
  m_iTicks += ms;
  m_iDelayed += ms;
}

bool FakePlatform::isMouseButtonDown(int button) {
  QTRACE();
  // The range test must come first, as it guards the array index.
  return button >= 1 && button <= 5 && m_bButtons[button];
}

bool FakePlatform::isKeyDown(int key) {
  QTRACE();
  return key >= 0 && key < KEY_COUNT && m_bKeys[key];
}

int FakePlatform::getModState() {
  QTRACE();
  // Set by setModState alone: the modifiers of a scripted key event go to the sink and don't
  // change this value.
  return m_iModState;
}

unsigned int FakePlatform::getDoubleClickTime() {
  QTRACE();
  return m_iDoubleClickTime;
}

void FakePlatform::getMousePosition(int* x, int* y) {
  QTRACE();
  *x = m_iMouseX;
  *y = m_iMouseY;
}

void FakePlatform::setMousePosition(int x, int y) {
  // Moves the pointer at once and sends the sink no move.
  QTRACE();
  m_iMouseX = x;
  m_iMouseY = y;
}

int FakePlatform::getNumJoysticks() {
  QTRACE();
  return 0;
}

const char* FakePlatform::getJoystickName(int) {
  QTRACE();
  return "";
}

int FakePlatform::getJoystickNumAxes(int) {
  QTRACE();
  return 0;
}

int FakePlatform::getJoystickNumButtons(int) {
  QTRACE();
  return 0;
}

float FakePlatform::getJoystickAxis(int, int) {
  QTRACE();
  return 0.0f;
}

bool FakePlatform::getJoystickButton(int, int) {
  QTRACE();
  return false;
}

void FakePlatform::openUrl(const char* address) {
  QTRACE();
  // A null address is recorded as an empty string, since a std::string can't be built from null.
  m_openedUrls.push_back(address ? address : "");
}

MutexImpl* FakePlatform::createMutex() {
  QTRACE();
  return nullptr;
}

SDLTheoraVideo* FakePlatform::createVideo() {
  QTRACE();
  // A new player on each call; no pointer to it is kept here.
  return new SDLTheoraVideo();
}

IVideoDriver* FakePlatform::getVideoDriver() {
  QTRACE();
  return m_pVideoDriver;
}

IAudioDriver* FakePlatform::getAudioDriver() {
  QTRACE();
  return m_pAudioDriver;
}

ImageFactory* FakePlatform::getImageFactory() {
  QTRACE();
  return nullptr;
}

void FakePlatform::setMouseButtonDown(int button, bool down) {
  QTRACE();
  // Takes effect at once and bypasses the queue, so the sink hears nothing.
  if (button >= 1 && button <= 5) m_bButtons[button] = down;
}

void FakePlatform::setKeyDown(int key, bool down) {
  QTRACE();
  if (key >= 0 && key < KEY_COUNT) m_bKeys[key] = down;
}

void FakePlatform::pushKeyDown(int key, int modifiers, int character) {
  m_events.push_back({EventKind::KeyDown, key, modifiers, character});
}

void FakePlatform::pushKeyUp(int key, int modifiers) { m_events.push_back({EventKind::KeyUp, key, modifiers, 0}); }

void FakePlatform::pushMouseMove(int x, int y) { m_events.push_back({EventKind::MouseMove, x, y, 0}); }

void FakePlatform::pushMouseButtonDown(int button, int x, int y) {
  // The position goes in a and b and the button in c, unlike the order of the arguments;
  // deliverQueuedEvents relies on this layout.
  m_events.push_back({EventKind::ButtonDown, x, y, button});
}

void FakePlatform::pushMouseButtonUp(int button, int x, int y) {
  m_events.push_back({EventKind::ButtonUp, x, y, button});
}

int FakePlatform::buttonMask(int button) {
  if (button < 1 || button > 5) return 0;
  // Button 1 gives 1, button 3 gives 1 << 2 = 4 and button 5 gives 1 << 4 = 16.
  return 1 << (button - 1);
}
