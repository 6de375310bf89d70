// Test doubles for the application core: a platform with a recording audio
// driver, a soundtrack manager that records its updates, an application
// class of the tests' own and modes that record what happens to them.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/applog.h"
#include "testing/fakeplatform.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "platform/dummyaudiodriver.h"
#include "testing/recordingvideodriver.h"
#include "platform/soundtrackmanager.h"
#include "ui/theme.h"

namespace apptest {

using Events = std::vector<std::string>;

// Three decimals give tests a fixed text to compare with, so 0.5 becomes "0.500". snprintf cuts a
// longer number to the 31 characters that fit.
inline std::string fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.3f", v);
  return buf;
}

// Panning, volume, stop and play calls share one list, so a test can check their order; frame
// updates go to a list of their own and don't clutter it.
class RecordingAudioDriver : public DummyAudioDriver {
 public:
  // The base driver is opened whatever this says; false only makes open report failure to the
  // caller.
  bool openResult = true;
  // Handed out unchanged for every sample: two plays in a row both get 3 unless the test changes
  // it in between.
  int nextChannel = 3;
  std::vector<float> updates;
  Events calls;
  std::vector<const Sample*> played;  // the played samples, not owned

  bool open() override {
    DummyAudioDriver::open();
    return openResult;
  }
  // Only recorded, not passed on to the dummy driver.
  void update(float dt) override { updates.push_back(dt); }
  int playSample(Qel::SmartPtr<Sample> sample, bool loop, int channel) override {
    // The loop flag is written as a number, so a looped sample asked for on channel -1 gives "play
    // 1 -1".
    calls.push_back("play " + std::to_string(loop) + " " + std::to_string(channel));
    // The smart pointer is released on return, so the stored address doesn't keep the sample
    // alive. Comparing it is fine; following it needs another holder.
    played.push_back(sample.get());
    return nextChannel;
  }
  void setPanning(int channel, int left, int right) override {
    calls.push_back("pan " + std::to_string(channel) + " " + std::to_string(left) + " " + std::to_string(right));
  }
  void setMusicVolume(float v) override {
    // Volume changes are recorded and then passed on to the dummy driver, unlike panning and stop,
    // which end here.
    calls.push_back("musicVolume " + fmt(v));
    DummyAudioDriver::setMusicVolume(v);
  }
  void setSoundVolume(float v) override {
    calls.push_back("soundVolume " + fmt(v));
    DummyAudioDriver::setSoundVolume(v);
  }
  void stop(int channel, float fade) override { calls.push_back("stop " + std::to_string(channel) + " " + fmt(fade)); }
};

// The fake platform with an audio driver of the tests' choice.
class TestPlatform : public FakePlatform {
 public:
  TestPlatform() : audio(new RecordingAudioDriver()) {}
  // The platform owns the driver and closes it before deleting it, also when hasAudio is false and
  // callers were given null.
  ~TestPlatform() override {
    audio->close();
    delete audio;
  }
  IAudioDriver* getAudioDriver() override { return hasAudio ? audio : nullptr; }

  RecordingAudioDriver* audio;
  // Set to false to play a machine without sound: getAudioDriver then returns null, while the
  // audio member stays usable by the test.
  bool hasAudio = true;
};

// Records its frame updates and the calls of a one-track soundtrack; the
// track "plays" once its context is switched to.
class RecordingSoundtrack : public SoundtrackManager {
 public:
  std::vector<float> updates;
  Events calls;
  std::string playing;
  // Holds only the latest track; a second addMusic replaces it. It outlives stop, so a later
  // setContext starts the same track again.
  std::string added;

  void update(float dt) override {
    updates.push_back(dt);
    // The real manager still does its frame work here; stop, defineContext, addMusic and the other
    // overrides replace the base behaviour entirely.
    SoundtrackManager::update(dt);
  }
  void stop() override {
    calls.push_back("stop");
    playing.clear();
  }
  Qel::String getMusicName() override { return Qel::String(playing.c_str()); }
  void defineContext(const char* name) override { calls.push_back(std::string("define ") + name); }
  int addMusic(const char* name) override {
    calls.push_back(std::string("add ") + name);
    added = name;
    return 0;
  }
  void setMusicDelay(float lo, float hi) override { calls.push_back("delay " + fmt(lo) + " " + fmt(hi)); }
  // The context name is recorded but not looked up. After addMusic("a"), any context makes
  // getMusicName return "a"; with nothing added it stays empty.
  void setContext(const char* name, int mode) override {
    calls.push_back(std::string("context ") + name + " " + std::to_string(mode));
    playing = added;
  }
};

// Forwards the fake platform's pump to the application object.
class AppSink : public FakePlatformSink {
 public:
  // The application is looked up on every call, so the sink stores no pointer, but a GameApp must
  // exist whenever the pump delivers input.
  bool dispatchKeyDown(int key, int modifiers) override { return GameApp::getInstance()->dispatchKeyDown(key, modifiers); }
  void dispatchKeyUp(int key, int modifiers) override { GameApp::getInstance()->dispatchKeyUp(key, modifiers); }
  void dispatchChar(int c) override { GameApp::getInstance()->dispatchChar(c); }
  void dispatchMouseMove(int x, int y, bool fromPump) override { GameApp::getInstance()->dispatchMouseMove(x, y, fromPump); }
  void dispatchMouseButtonDown(int b, int x, int y) override { GameApp::getInstance()->dispatchMouseButtonDown(b, x, y); }
  void dispatchMouseButtonUp(int b, int x, int y) override { GameApp::getInstance()->dispatchMouseButtonUp(b, x, y); }
};

// Hooks are optional here: with events left null nothing is recorded, and an empty onInit is
// skipped.
class TestApp : public GameApp {
 public:
  Events* events = nullptr;
  std::function<void()> onInit;
  int confirmations = 0;
  bool unhandledKeyDownResult = false;
  // Null until createSoundtrackManager has run. This is the test's view of the returned object;
  // TestApp itself never deletes it.
  RecordingSoundtrack* soundtrack = nullptr;

  void onInitApp() override {
    if (onInit) onInit();
  }
  SoundtrackManager* createSoundtrackManager() override {
    soundtrack = new RecordingSoundtrack();
    return soundtrack;
  }
  void onPostUpdate(float dt) override {
    if (events) events->push_back("post " + fmt(dt));
  }
  // Counts the requests instead of showing anything, so a test can tell how often quitting got
  // this far.
  void showExitConfirmation() override { ++confirmations; }
  // What reached the warning hook.
  std::vector<std::string> notes;
  void debugNotify(const char* text) override { notes.push_back(text); }
  // The configuration file is not written by the tests.
  void onExitApp() override {
    if (events) events->push_back("exitApp");
  }
  bool onUnhandledKeyDown(int key, int) override {
    if (events) events->push_back("unhandledKeyDown " + std::to_string(key));
    return unhandledKeyDownResult;
  }
  void onUnhandledKeyUp(int key, int) override {
    if (events) events->push_back("unhandledKeyUp " + std::to_string(key));
  }
};

// A mode that records its life cycle, updates and input into a shared list.
class RecMode : public GameMode {
 public:
  // The list must not be null and must outlive the mode, because even the destructor writes to it.
  RecMode(const std::string& n, Events* e) : name(n), events(e) {}
  ~RecMode() override { events->push_back(name + " deleted"); }

  void onBeginMode() override {
    events->push_back(name + " begin");
    // Runs after the entry is written, so whatever the hook triggers is listed after "begin".
    if (onBegin) onBegin();
  }
  void onBecomeTop() override { events->push_back(name + " top"); }
  void onLosingTop(GameMode* newTop) override {
    // The cast gives null both for a null newTop and for a mode of another class; either is
    // recorded as "?".
    RecMode* m = dynamic_cast<RecMode*>(newTop);
    events->push_back(name + " losing " + (m ? m->name : std::string("?")));
  }
  void onEndMode() override {
    events->push_back(name + " end");
    // The one life cycle override that also runs the base version; the entry is written first.
    GameMode::onEndMode();
  }
  void onEndModeDone() override { events->push_back(name + " endDone"); }
  void onSuspendMode() override { events->push_back(name + " suspend"); }
  void onUpdate(float dt) override {
    events->push_back(name + " update " + fmt(dt));
    if (onUpdateHook) onUpdateHook();
  }
  bool onQuitRequest() override { return takesQuit; }

  bool onKeyDown(int key, int) override { return record("keyDown " + std::to_string(key)); }
  bool onKeyUp(int key, int) override { return record("keyUp " + std::to_string(key)); }
  bool onChar(int c) override { return record("char " + std::to_string(c)); }
  bool onMouseMove(int x, int y) override { return record("move " + std::to_string(x) + " " + std::to_string(y)); }
  bool onMouseButtonDown(int b, int, int) override {
    // The answer is fixed before the hook runs, so changing handles inside onDown affects the next
    // event and not this one.
    bool r = record("down " + std::to_string(b));
    if (onDown) onDown();
    return r;
  }
  bool onMouseButtonUp(int b, int, int) override { return record("up " + std::to_string(b)); }

  std::string name;
  Events* events;
  bool handles = false;
  bool takesQuit = false;
  std::function<void()> onBegin;
  std::function<void()> onUpdateHook;
  std::function<void()> onDown;

 private:
  // All input overrides end here, so the single handles flag decides whether the mode claims every
  // kind of input. A mode "a" given key 13 writes "a keyDown 13".
  bool record(const std::string& what) {
    events->push_back(name + " " + what);
    return handles;
  }
};

// An input handler that records what it is offered.
class RecHandler : public IInputHandler {
 public:
  // Entries have the same wording as those of RecMode, so handlers and modes writing to one list
  // can be compared in order; distinct names tell them apart.
  RecHandler(const std::string& n, Events* e) : name(n), events(e) {}
  bool onKeyDown(int key, int) override { return record("keyDown " + std::to_string(key)); }
  bool onKeyUp(int key, int) override { return record("keyUp " + std::to_string(key)); }
  bool onChar(int c) override { return record("char " + std::to_string(c)); }
  bool onMouseMove(int x, int y) override { return record("move " + std::to_string(x) + " " + std::to_string(y)); }
  bool onMouseButtonDown(int b, int, int) override { return record("down " + std::to_string(b)); }
  bool onMouseButtonUp(int b, int, int) override { return record("up " + std::to_string(b)); }

  std::string name;
  Events* events;
  bool handles = false;

 private:
  bool record(const std::string& what) {
    events->push_back(name + " " + what);
    return handles;
  }
};

// A control that hits inside a rectangle and records its control events.
class RecControl : public Sprite {
 public:
  // The "ctl" in the key, mouse and character entries keeps them apart from those of a mode or
  // handler with the same name.
  RecControl(const std::string& n, Events* e, const Rect& r) : name(n), events(e), area(r) {}
  // Only area decides a hit; the sprite's own position and size play no part.
  bool hitTest(const Point& p) override { return area.contains(p); }
  void onMouseEnter() override { events->push_back(name + " enter"); }
  void onMouseLeave() override { events->push_back(name + " leave"); }
  void onMouseMove(int x, int y) override {
    events->push_back(name + " ctlMove " + std::to_string(x) + " " + std::to_string(y));
  }
  bool onMouseButtonDown(int b) override {
    events->push_back(name + " ctlDown " + std::to_string(b));
    return handles;
  }
  bool onMouseButtonUp(int b) override {
    events->push_back(name + " ctlUp " + std::to_string(b));
    return handles;
  }
  void onFocusGained() override { events->push_back(name + " focusGained"); }
  void onFocusLost() override { events->push_back(name + " focusLost"); }
  bool onKeyDown(int key, int) override {
    events->push_back(name + " ctlKeyDown " + std::to_string(key));
    return handles;
  }
  bool onKeyUp(int key, int) override {
    events->push_back(name + " ctlKeyUp " + std::to_string(key));
    return handles;
  }
  bool onChar(int c) override {
    events->push_back(name + " ctlChar " + std::to_string(c));
    return handles;
  }

  std::string name;
  Events* events;
  Rect area;
  bool handles = false;
};

// Each test logs into a file of its own and starts an application with the
// fake platform.
class AppFixture {
 public:
  AppFixture() {
    // The process id keeps test processes running side by side out of each other's logs. Fixtures
    // in one process reuse the path, hence the removal before opening.
    logPath = "/tmp/fw_apptest_" + std::to_string(::getpid()) + ".log";
    std::remove(logPath.c_str());
    openLogPath(logPath.c_str());
  }
  ~AppFixture() {
    // The application goes first, while the log is still open and events and sink, being members,
    // still exist; modes deleted along with it can still record. Deleting null is harmless if
    // start was never called.
    delete app;
    closeLogFile();
    std::remove(logPath.c_str());
  }

  // Makes the application; initApp with these flags unless told not to.
  void start(int flags = 0x20, bool init = true) {
    last = next = 0;
    app = new TestApp();
    // Connected before initApp, so events during start-up are recorded too.
    app->events = &events;
    platform = new TestPlatform();
    platform->setSink(&sink);
    platform->createDrivers();
    app->setPlatform(platform);
    // With init false the test can set hooks such as onInit first and then call initApp itself.
    if (init) app->initApp(1024, 768, flags, Qel::SmartPtr<Image>());
    video = platform->getRecordingVideoDriver();
  }

  // One frame step of ms milliseconds (the clock is moved first).
  void frame(int ms) {
    platform->advanceTicks(static_cast<unsigned int>(ms));
    // The same two members are passed on every frame; start sets them back to zero.
    app->frameStep(last, next, false);
  }

  // Returns an empty text when the file can't be opened. A log of 5000 bytes is read as 4096, then
  // 904, and the next read of 0 ends the loop.
  std::string readLog() const {
    std::string text;
    FILE* f = std::fopen(logPath.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  }

  std::string logPath;
  Events events;
  // This and the two pointers below are null until start. Only the application is deleted by the
  // fixture.
  TestApp* app = nullptr;
  TestPlatform* platform = nullptr;
  RecordingVideoDriver* video = nullptr;
  AppSink sink;
  int last = 0;
  int next = 0;
};

}  // namespace apptest
