// The SDL platform's event pump and mouse mapping, with events pushed into
// SDL's queue under its dummy video driver, and the mutexes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "platform/dummyaudiodriver.h"
#include "platform/sdlaudiodriver.h"
#include "platform/mutex.h"
#include "platform/platformeventtarget.h"
#include "platform/sdlplatform.h"
#include "recording3ddriver.h"
#include "videotesthost.h"

namespace {

// Notes each pause and resume as a word and does not call the base class. A repeated pause shows
// as an extra entry, so a comparison of the list also proves that nothing was sent twice.
class PauseRecordingAudio : public DummyAudioDriver {
 public:
  void setPaused(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  std::vector<std::string> calls;
};

// Turns the callbacks into lines of text in one shared list, so a single comparison checks what
// arrived, how often and in which order across keys, mouse, focus and quit.
class RecordingTarget : public IPlatformEventTarget {
 public:
  void requestQuit() override { events.push_back("quit"); }
  bool dispatchKeyDown(int key, int modifiers) override {
    events.push_back("keyDown " + std::to_string(key) + " " + std::to_string(modifiers));
    // The answer tells the pump whether the key was taken; when it is true, no character is
    // expected to follow the key.
    return takeKeys;
  }
  void dispatchKeyUp(int key, int modifiers) override {
    events.push_back("keyUp " + std::to_string(key) + " " + std::to_string(modifiers));
  }
  void dispatchChar(int c) override { events.push_back("char " + std::to_string(c)); }
  // The unnamed flag is left out of the text, so these tests say nothing about its value.
  void dispatchMouseMove(int x, int y, bool) override {
    events.push_back("move " + std::to_string(x) + " " + std::to_string(y));
  }
  void dispatchMouseButtonDown(int b, int x, int y) override {
    events.push_back("down " + std::to_string(b) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void dispatchMouseButtonUp(int b, int x, int y) override {
    events.push_back("up " + std::to_string(b) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void onAppActivate() override { events.push_back("activate"); }
  void onAppDeactivate() override { events.push_back("deactivate"); }
  void restoreCustomCursor() override { events.push_back("restoreCursor"); }
  void hideCustomCursor() override { events.push_back("hideCursor"); }
  IAudioDriver* getAudioDriver() override { return audio; }

  bool takeKeys = false;
  IAudioDriver* audio = nullptr;
  std::vector<std::string> events;
};

// SDL's application state comes from the test.
class TestPlatform : public SDLPlatform {
 public:
  // Pushing an activation event does not change this value, so a test that simulates a focus
  // change sets it before the pump as well. The default has all three bits, which is an
  // application in the foreground.
  Uint8 appState = SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS;

 protected:
  Uint8 getAppState() override { return appState; }
};

class SDLPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform = new TestPlatform();
    platform->init();
    driver = new Recording3DDriver();
    driver->setHost(&host);
    platform->setVideoDriver(driver);
    audio = new PauseRecordingAudio();
    platform->setAudioDriver(audio);
    target.audio = audio;
    platform->setEventTarget(&target);
  }
  // Only the platform is deleted here. The video and audio drivers were handed to it in SetUp, so
  // a test must not delete them itself.
  void TearDown() override { delete platform; }

  // Opens the window; the pump then maps through the mode's letterbox.
  void open(float scale, int flags) {
    // The scale has to be known before the mode is set, as the window size comes from it: 1.25
    // makes 1024 x 768 a window of 1280 x 960. The mapping is updated after that, once the window
    // has its size.
    platform->setDisplayScale(scale);
    driver->init(Qel::SmartPtr<Image>());
    ASSERT_TRUE(driver->setVideoMode(1024, 768, flags));
    platform->updateScreenMapping();
    pump();  // drop what opening the window queued
    target.events.clear();
  }

  void pump() { platform->pollEvents(); }

  // Builds a key event as SDL would queue it. The unicode value is what becomes the character, and
  // 0 stands for a key without one. SDL copies the event into its queue, so the local variable may
  // go out of scope.
  static void pushKey(Uint8 type, SDLKey key, int mods, Uint16 unicode) {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = static_cast<SDLMod>(mods);
    e.key.keysym.unicode = unicode;
    SDL_PushEvent(&e);
  }

  // Coordinates are window pixels, not game coordinates, and must not be negative, since the cast
  // to Uint16 would wrap them. The event carries its own position and leaves SDL's pointer where
  // it was.
  static void pushButton(Uint8 type, Uint8 button, int x, int y) {
    SDL_Event e = {};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
  }

  // The state is a mask of the kinds of focus that changed, and gain tells whether they were won
  // (1) or lost (0).
  static void pushActive(Uint8 gain, Uint8 state) {
    SDL_Event e = {};
    e.type = SDL_ACTIVEEVENT;
    e.active.type = SDL_ACTIVEEVENT;
    e.active.gain = gain;
    e.active.state = state;
    SDL_PushEvent(&e);
  }

  TestVideoHost host;
  TestPlatform* platform = nullptr;
  Recording3DDriver* driver = nullptr;
  PauseRecordingAudio* audio = nullptr;
  RecordingTarget target;
};

TEST_F(SDLPlatformTest, KeysReachTheApplicationWithCharactersOnlyWhenNotTaken) {
  open(1.0f, 0);
  pushKey(SDL_KEYDOWN, SDLK_a, 0, 'a');
  pushKey(SDL_KEYUP, SDLK_a, 0, 0);
  pushKey(SDL_KEYDOWN, SDLK_LEFT, 0, 0);  // no character
  pump();
  // Set only after the first pump, because the answer is read when a key is dispatched, not when
  // it is pushed. Set earlier, it would also have suppressed the character of the first key.
  target.takeKeys = true;
  pushKey(SDL_KEYDOWN, SDLK_b, KMOD_LSHIFT, 'B');
  pump();
  // The character is the unicode value ('a' is 97), the key its SDL code. The shifted key arrives
  // with modifier 1 and, being taken, has no "char 66" after it.
  const std::vector<std::string> want = {"keyDown 97 0",  "char 97", "keyUp 97 0", "keyDown 276 0",
                                         "keyDown 98 1"};
  EXPECT_EQ(target.events, want);
}

// Either Alt key turns F4 into a quit request, and the key itself is then not passed on. F4 alone
// stays an ordinary key, and the window's own quit event takes the same route to the target.
TEST_F(SDLPlatformTest, AltF4QuitsAndIsNotAKey) {
  open(1.0f, 0);
  pushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LALT, 0);
  pushKey(SDL_KEYDOWN, SDLK_F4, KMOD_RALT, 0);
  pushKey(SDL_KEYDOWN, SDLK_F4, 0, 0);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  pump();
  const std::vector<std::string> want = {"quit", "quit", "keyDown 285 0", "quit"};
  EXPECT_EQ(target.events, want);
}

TEST_F(SDLPlatformTest, MotionIsCoalescedIntoOneMoveAtTheFinalPosition) {
  open(1.25f, 0);  // a 1280 x 960 window over 1024 x 768
  // Ten warps end at window position 640, 480. Divided by the scale of 1.25 that is 512, 384, the
  // one move expected; the nine positions before it leave no trace.
  for (int i = 1; i <= 10; ++i) SDL_WarpMouse(static_cast<Uint16>(64 * i), static_cast<Uint16>(48 * i));
  pump();
  const std::vector<std::string> want = {"move 512 384"};
  EXPECT_EQ(target.events, want);
  target.events.clear();
  pump();  // no motion, no move
  EXPECT_TRUE(target.events.empty());

  // The warp maps back to window pixels.
  platform->setMousePosition(512, 384);
  // Read back from SDL itself, so the opposite direction of the mapping is checked: 512 x 1.25 =
  // 640 and 384 x 1.25 = 480.
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  EXPECT_EQ(wx, 640);
  EXPECT_EQ(wy, 480);
}

TEST_F(SDLPlatformTest, ButtonsUseTheirOwnPositionNotWhereThePointerWentSince) {
  open(1.25f, 0);
  // Parks the pointer at 100, 200 in game coordinates. The buttons below are pushed at window
  // position 250, 500, which maps to 200, 400, so using the pointer's position by mistake would
  // show in the result.
  SDL_WarpMouse(125, 250);
  pump();
  target.events.clear();
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 250, 500);
  pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 250, 500);
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN, 0, 0);
  // Extra buttons have no bit and are dropped.
  pushButton(SDL_MOUSEBUTTONDOWN, 6, 0, 0);
  pushButton(SDL_MOUSEBUTTONUP, 7, 0, 0);
  pump();
  const std::vector<std::string> want = {"down 1 200 400", "up 4 200 400", "down 16 0 0"};
  EXPECT_EQ(target.events, want);
  // A button's mask is the bit one below its number: left (1) gives 1, right (3) gives 4 and wheel
  // down (5) gives 16.
  EXPECT_EQ(SDLPlatform::buttonMask(2), 2);
  EXPECT_EQ(SDLPlatform::buttonMask(4), 8);
}

TEST_F(SDLPlatformTest, EventsOfOnePumpAreDispatchedInTheOrderTheyCame) {
  open(1.0f, 0);
  SDL_WarpMouse(100, 100);
  pump();
  target.events.clear();
  // A move onto a control, a click there, a key, and moves away: all in
  // one frame.
  SDL_WarpMouse(500, 470);
  // Motion is merged only within an unbroken run. The button event ends the first run, so its last
  // position goes out before the click and a control sees the pointer arrive first. The two warps
  // after the key form a second run with a move of its own.
  SDL_WarpMouse(512, 484);
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 512, 484);
  pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 512, 484);
  pushKey(SDL_KEYDOWN, SDLK_a, 0, 0);
  SDL_WarpMouse(300, 200);
  SDL_WarpMouse(310, 210);
  pump();
  const std::vector<std::string> want = {"move 512 484", "down 1 512 484", "up 1 512 484", "keyDown 97 0",
                                         "move 310 210"};
  EXPECT_EQ(target.events, want);
}

TEST_F(SDLPlatformTest, FullScreenPointerOutsideThePictureIsWarpedBackWithoutAMove) {
  // Set before the window opens. The picture is scaled by 1080 / 768 = 1.40625 to a width of 1440,
  // which leaves bars of (1920 - 1440) / 2 = 240 pixels at the left and right.
  driver->desktopWidth = 1920;
  driver->desktopHeight = 1080;
  open(1.0f, 0x01);
  ASSERT_TRUE(driver->isFullscreen());
  EXPECT_FLOAT_EQ(platform->getScreenOffset().x, 240.0f);
  SDL_WarpMouse(100, 540);  // in the left bar
  pump();
  EXPECT_TRUE(target.events.empty());
  int x = -1, y = -1;
  // The position is already held to the picture's edge although no move was dispatched: x becomes
  // 0, and y is 540 / 1.40625 = 384.
  platform->getMousePosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 384);
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  EXPECT_EQ(wx, 240);
  // The warp's own motion arrives with the next pump.
  pump();
  EXPECT_EQ(target.events, std::vector<std::string>({"move 0 384"}));
  target.events.clear();

  // Inside the picture the mapping takes off the bar and scales.
  SDL_WarpMouse(240 + 720, 540);
  pump();
  // With the bar of 240 taken off, 720 / 1.40625 = 512.
  const std::vector<std::string> want = {"move 512 384"};
  EXPECT_EQ(target.events, want);
}

TEST_F(SDLPlatformTest, FocusChangesPauseAndResumeSoundOnce) {
  open(1.0f, 0);
  // Still active: nothing to do.
  pushActive(1, SDL_APPINPUTFOCUS | SDL_APPACTIVE);
  pump();
  EXPECT_TRUE(target.events.empty());
  platform->appState = SDL_APPACTIVE;
  // The loss is pushed twice in one pump, yet only one "deactivate" and one "pause" may follow:
  // the change of state counts, not the number of events.
  pushActive(0, SDL_APPINPUTFOCUS);
  pushActive(0, SDL_APPINPUTFOCUS);
  pump();
  platform->appState = SDL_APPACTIVE | SDL_APPINPUTFOCUS;
  pushActive(1, SDL_APPINPUTFOCUS);
  pump();
  const std::vector<std::string> want = {"deactivate", "activate"};
  EXPECT_EQ(target.events, want);
  const std::vector<std::string> wantAudio = {"pause", "resume"};
  EXPECT_EQ(audio->calls, wantAudio);

  target.events.clear();
  // Mouse focus concerns only the custom cursor; the application stays active while the pointer is
  // outside the window.
  pushActive(0, SDL_APPMOUSEFOCUS);
  pushActive(1, SDL_APPMOUSEFOCUS);
  pump();
  const std::vector<std::string> wantCursor = {"hideCursor", "restoreCursor"};
  EXPECT_EQ(target.events, wantCursor);
}

TEST_F(SDLPlatformTest, QueriesOutsideTheTablesAreFalseOrZero) {
  open(1.0f, 0);
  EXPECT_FALSE(platform->isKeyDown(-1));
  EXPECT_FALSE(platform->isKeyDown(100000));
  // Mouse buttons are numbered from 1, so 0 has no bit to look up.
  EXPECT_FALSE(platform->isMouseButtonDown(0));
  EXPECT_EQ(platform->getJoystickAxis(0, 99), 0.0f);
  EXPECT_FALSE(platform->getJoystickButton(0, 99));
  EXPECT_EQ(platform->getJoystickNumAxes(99), 0);
  EXPECT_STREQ(platform->getName(), "SDL Platform v1.0");
}

TEST_F(SDLPlatformTest, DriversAreSetOnceAndTheScaleReachesTheVideoDriver) {
  // SetUp has already installed a driver, so this one is refused. It lives on the stack, and the
  // platform must not keep or delete it.
  Recording3DDriver second;
  EXPECT_THROW(platform->setVideoDriver(&second), Qel::AssertFailException);
  platform->setDisplayScale(1.5f);
  EXPECT_FLOAT_EQ(driver->getDisplayScale(), 1.5f);
  EXPECT_EQ(driver->getPlatform(), platform);
}

TEST_F(SDLPlatformTest, TheFrameClockMovesOneStepAPumpHoweverLongAFrameTakes) {
  open(1.0f, 0);
  platform->setFrameClock(30);
  const unsigned int start = platform->getTicks();
  // Real time passes the 30 ms step here, so a clock that still followed SDL would no longer equal
  // the start value.
  SDL_Delay(40);  // a frame slower than its step
  EXPECT_EQ(platform->getTicks(), start);
  platform->pollEvents();
  EXPECT_EQ(platform->getTicks(), start + 30);
  // Waits do not move it; the next pump does.
  platform->delay(16);
  EXPECT_EQ(platform->getTicks(), start + 30);
  platform->pollEvents();
  EXPECT_EQ(platform->getTicks(), start + 60);
  // What is queued meanwhile can be taken without a pump: the clock stays.
  target.events.clear();
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
  platform->deliverQueuedEvents();
  EXPECT_EQ(target.events, std::vector<std::string>{"down 1 100 100"});
  EXPECT_EQ(platform->getTicks(), start + 60);
  // Off, it is SDL's clock again.
  platform->setFrameClock(0);
  // The three values are read from left to right, so the platform's time must lie between two
  // readings of SDL's clock, whatever the delay between the calls.
  const unsigned int before = SDL_GetTicks(), now = platform->getTicks(), after = SDL_GetTicks();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(SDLPlatformDriversTest, CreateDriversMakesTheOpenGLDriver) {
  SDLPlatform platform;
  EXPECT_TRUE(getFontFactories().hasKey("truetype"));
  EXPECT_EQ(platform.getVideoDriver(), nullptr);
  EXPECT_EQ(platform.getAudioDriver(), nullptr);
  EXPECT_NE(platform.getImageFactory(), nullptr);
  platform.createDrivers();
  ASSERT_NE(platform.getVideoDriver(), nullptr);
  EXPECT_STREQ(platform.getVideoDriver()->getName(), "OpenGL Video Driver v1.0");
  EXPECT_NE(platform.getAudioDriver(), nullptr);
  // A driver that is merely not null could also be the silent one, hence the check of its type.
  EXPECT_NE(dynamic_cast<SDLAudioDriver*>(platform.getAudioDriver()), nullptr);
  platform.shutdown();
  // A second shutdown has to be harmless, and the platform's destructor still runs after both.
  platform.shutdown();
  EXPECT_EQ(platform.getVideoDriver(), nullptr);
  EXPECT_FALSE(getFontFactories().hasKey("truetype"));
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Polls up to five seconds, pumping the platform's events between tries.
bool pumpUntil(SDLPlatform* platform, const std::function<bool()>& done) {
  // 500 tries of 10 ms make the five seconds. The condition is asked once more after the loop, so
  // it may run again after it has held and must give the same answer then.
  for (int i = 0; i < 500 && !done(); ++i) {
    platform->pollEvents();
    SDL_Delay(10);
  }
  return done();
}

TEST_F(SDLPlatformTest, OpenUrlStartsTheOpenerWithoutWaitingForItAndReapsIt) {
  open(1.0f, 0);
  // An opener found first on the path: it notes its process and address,
  // then stays until the test lets it go, as a browser in the foreground.
  const std::string dir = ::testing::TempDir() + "openurl_" + std::to_string(getpid());
  // Leftovers of an earlier run with the same process number would make the calls below fail.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  ASSERT_EQ(mkfifo((dir + "/go").c_str(), 0600), 0);
  {
    // The inner scope closes the stream, so the whole script is on disk before anything runs it.
    std::ofstream script(dir + "/xdg-open");
    // The script writes its own process number and the address it was given, then blocks reading
    // the pipe until the test writes a line to it.
    script << "#!/bin/sh\necho $$ \"$1\" > '" << dir << "/started'\nread line < '" << dir << "/go'\n";
  }
  ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0755), 0);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
  alarm(30);  // an open that waits for the opener never returns

  platform->openUrl("file:///etc/passwd");
  platform->openUrl("https://example.invalid/page?a=1&b=2");
  ASSERT_TRUE(pumpUntil(platform, [&] { return fileExists(dir + "/started"); }));
  int pid = 0;
  std::string address;
  // The shell creates the file before echo fills it, so its existence is not enough; the read is
  // repeated for about a second until the address is there.
  for (int i = 0; i < 100 && address.empty(); ++i, SDL_Delay(10)) {
    std::ifstream started(dir + "/started");
    started >> pid >> address;
  }
  EXPECT_EQ(address, "https://example.invalid/page?a=1&b=2");
  ASSERT_GT(pid, 0);
  // In a session of its own, away from the game's terminal.
  EXPECT_EQ(getsid(pid), pid);
  // Let it end: the pump reaps it, so no zombie stays.
  const int go = ::open((dir + "/go").c_str(), O_WRONLY);
  // Opening a pipe for writing waits until a reader has it open, so the script has reached its
  // read by now. The global open is named with :: because the fixture's own open() hides it.
  ASSERT_GE(go, 0);
  ASSERT_EQ(write(go, "\n", 1), 1);
  close(go);
  // An ended child keeps its entry in /proc until its parent collects it, so the entry's
  // disappearance proves the reaping and not just the end of the script.
  EXPECT_TRUE(pumpUntil(platform, [&] { return !fileExists("/proc/" + std::to_string(pid)); }));
  alarm(0);
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

// Mutexes find their platform through a source the application installs.
SDLPlatform* g_mutexPlatform = nullptr;
// Reads the pointer at each call, so a test can make the platform appear or vanish for mutexes
// that already exist.
IPlatform* mutexPlatform() { return g_mutexPlatform; }

TEST(MutexTest, LockIsMadeLazilyOnceThePlatformExists) {
  // The source is shared by the whole process, so it is saved here and put back at the end for the
  // tests that follow.
  const Mutex::PlatformSource previous = Mutex::getPlatformSource();
  Mutex::setPlatformSource(mutexPlatform);
  g_mutexPlatform = nullptr;
  {
    Mutex early;
    EXPECT_FALSE(early.hasImpl());
    // Nothing was locked: nothing to release.
    EXPECT_EQ(early.unlock(), -1);
    // Unlocking without a platform only reports -1, but locking has to fail loudly, since going on
    // would leave the caller unprotected.
    EXPECT_THROW(early.lock(), Qel::AssertFailException);
  }
  SDLPlatform platform;
  g_mutexPlatform = &platform;
  Mutex late;
  EXPECT_TRUE(late.hasImpl());
  {
    // The platform is hidden only while the mutex is constructed. The first lock() then finds it
    // and makes the lock, which later calls use again.
    g_mutexPlatform = nullptr;
    Mutex lazy;
    EXPECT_FALSE(lazy.hasImpl());
    g_mutexPlatform = &platform;
    EXPECT_EQ(lazy.lock(), 0);
    EXPECT_TRUE(lazy.hasImpl());
    EXPECT_EQ(lazy.unlock(), 0);
    EXPECT_EQ(lazy.lock(), 0);  // the same lock again
    EXPECT_EQ(lazy.unlock(), 0);
  }
  EXPECT_FALSE(Mutex::global().hasImpl());
  // Cleared while the local platform still exists, so the pointer never outlasts it. The mutex
  // declared after the platform is destroyed before it.
  g_mutexPlatform = nullptr;
  Mutex::setPlatformSource(previous);
}

}  // namespace
