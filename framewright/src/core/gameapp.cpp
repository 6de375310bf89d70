/*
 * Runs the application: start-up, the frame loop, the mode stack, and the input and window events
 * that travel down it. A frame step waits for its time, updates the modes from the top, polls
 * events and draws; the outermost step then frees ended modes. Events go to the application's
 * listeners first, then to the modes, walking a copy of the stack because a listener may push or
 * remove modes. The counters in m_dispatch link loop and input: a stack change inside a frame
 * holds presses back until the new stack was drawn. setPlatform must come before initApp, which
 * throws without a platform.
 */
#include "core/gameapp.h"

#include <sys/utsname.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "anim/particle.h"
#include "core/applog.h"
#include "core/listenerwalk.h"
#include "graphics/bitmapfont.h"
#include "ui/dialogmode.h"
#include "ui/dlgstopped.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "platform/dummyaudiodriver.h"
#include "platform/iaudiodriver.h"
#include "platform/iplatform.h"
#include "platform/ivideodriver.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "qel2/resource.h"
#include "qel2/trace.h"
#include "graphics/simplefont.h"
#include "graphics/systemfontsheet.h"
#include "ui/control.h"
#include "ui/theme.h"

namespace {

// Set first in the constructor and cleared late in the destructor, so modes and resources being
// torn down still reach the application. There is one slot: a second GameApp would take it over.
GameApp* s_pInstance = nullptr;

// Index 0 is the top mode. Callers walk this copy because the calls they make may change the real
// stack under them.
Qel::List<GameMode*> stackCopy(GameApp& app) {
  Qel::List<GameMode*> modes;
  for (int i = 0; i < app.getModeCount(); ++i) modes.add(app.getMode(i));
  return modes;
}

// Compares addresses without touching the mode, so it can be asked about a pointer from an old
// copy of the stack.
bool isOnStack(GameApp& app, GameMode* mode) {
  for (int i = 0; i < app.getModeCount(); ++i)
    if (app.getMode(i) == mode) return true;
  return false;
}

// Whether a mode's turn in a dispatch is over: it left the stack, or a mode
// was opened since the turn began (pushes counts the application's pushes).
bool turnIsOver(GameApp& app, GameMode* mode, const int& pushes, int pushesBefore) {
  // pushes is a reference to the live counter and pushesBefore a value taken earlier; with both by
  // value a push during the turn would go unnoticed.
  return pushes != pushesBefore || !isOnStack(app, mode);
}

// Hover tracking of one mode at a pointer position.
void trackHover(GameMode* mode, int x, int y) {
  // Either pointer may be null: moving from a control to empty space gives only a leave, from
  // empty space to a control only an enter, and staying on the same control gives neither.
  Qel::SmartPtr<Sprite> hit = mode->findControlAt(x, y);
  Qel::SmartPtr<Sprite> hover = mode->getHoverControl();
  if (hit == hover) return;
  if (hover) hover->onMouseLeave();
  if (hit) hit->onMouseEnter();
  mode->setHoverControl(hit);
}

// The mode's control under the pointer hears it leave, and the mode keeps none.
void dropHover(GameMode* mode) {
  Qel::SmartPtr<Sprite> hover = mode->getHoverControl();
  if (!hover) return;
  // Cleared before the call: if onMouseLeave changes the stack, the resent mouse move comes back
  // here and must find no hover, or the control would hear the leave twice. The local pointer
  // keeps hold of the control until then.
  mode->setHoverControl(Qel::SmartPtr<Sprite>());
  hover->onMouseLeave();
}

// Modes the pointer cannot reach (inactive, or under one that keeps input
// from them) have no control under it: none stays lit while the pointer
// moves elsewhere.
void dropUnreachableHovers(GameApp& app) {
  // Goes from the top down. With a dialog that lacks FLAG_INPUT_THROUGH over a menu, the dialog
  // keeps its hover, reached turns false, and the menu loses its own.
  bool reached = true;
  for (int i = 0; i < app.getModeCount(); ++i) {
    GameMode* mode = app.getMode(i);
    if (!reached || !mode->isActive()) dropHover(mode);
    if (!(mode->getFlags() & GameMode::FLAG_INPUT_THROUGH)) reached = false;
  }
}

// One input event: the application's handlers, then the modes from the top
// while they let input through; at each active mode its controls, then
// (when toModeHandlers) its handlers and the mode itself. Handlers taken
// out meanwhile are passed over, and so are modes that left the stack
// before their turn; a mode that leaves during its turn hears no more of
// it. An event that opened a mode has acted: it goes no further. True when
// taken.
template <class AtControls, class ToHandler, class ToMode>
bool offerInput(GameApp& app, const int& pushCount, AtControls atControls, ToHandler toHandler, ToMode toMode,
                bool toModeHandlers) {
  // Taken before the first call. pushCount refers to the live counter, so pushed() turns true as
  // soon as any handler opens a mode.
  const int pushes = pushCount;
  auto pushed = [&] { return pushCount != pushes; };
  bool taken = false;
  // A true answer from the callback ends the walk. When it ends because of a push, taken is still
  // false, so the caller learns that nobody took the event although it went no further.
  if (offerToInputHandlers(app, [&](IInputHandler* handler) { return pushed() || (taken = toHandler(handler)); }))
    return taken;
  const Qel::List<GameMode*> modes = stackCopy(app);
  for (int m = 0; m < modes.size() && !pushed(); ++m) {
    GameMode* mode = modes.get(m);
    // A mode of the copy may have been removed by one above it in this same event.
    if (!isOnStack(app, mode)) continue;
    auto gone = [&] { return turnIsOver(app, mode, pushCount, pushes); };
    if (mode->isActive()) {
      // The controls' turn comes first, so a focused control can take a key before the mode's
      // handlers and the mode see it.
      taken = atControls(mode);
      if (!taken && toModeHandlers && !gone()) {
        offerToInputHandlers(*mode, [&](IInputHandler* handler) { return gone() || (taken = toHandler(handler)); });
        if (!taken && !gone()) taken = toMode(mode);
      }
      if (taken) return true;
    }
    // The flag is asked even of a mode that left during its turn: an ended mode is only parked and
    // still exists until the outermost frame step ends. An inactive mode without the flag also
    // stops the event.
    if (!(mode->getFlags() & GameMode::FLAG_INPUT_THROUGH)) break;
  }
  return false;
}

const char* const kEngineVersion = "1.5.0";

// "<system> <major>.<minor> [<release>]" from uname, "<system> Unknown" when
// the release cannot be read.
Qel::String osDescription() {
  QTRACE();
  struct utsname info;
  if (uname(&info) != 0) return Qel::String("Linux Unknown");
  // Both numbers must parse: a release of "6.1.0-13" gives 6 and 1, while "6" alone gives one
  // match and the Unknown form.
  int major = 0, minor = 0;
  if (std::sscanf(info.release, "%d.%d", &major, &minor) != 2) return Qel::String::format("%s Unknown", info.sysname);
  return Qel::String::format("%s %d.%d [%s]", info.sysname, major, minor, info.release);
}

// Available and total physical memory in megabytes from /proc/meminfo.
void memoryStatus(int* availableMb, int* totalMb) {
  QTRACE();
  *availableMb = 0;
  *totalMb = 0;
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return;
  char line[256];
  // The file counts in kilobytes, and the shift by 10 turns 16384000 into 16000 megabytes. A
  // figure whose line isn't found stays 0.
  long long totalKb = 0, availableKb = 0;
  while (std::fgets(line, sizeof(line), f)) {
    long long v = 0;
    if (std::sscanf(line, "MemTotal: %lld", &v) == 1) totalKb = v;
    if (std::sscanf(line, "MemAvailable: %lld", &v) == 1) availableKb = v;
  }
  std::fclose(f);
  *availableMb = static_cast<int>(availableKb >> 10);
  *totalMb = static_cast<int>(totalKb >> 10);
}

// Logged at start and again at shutdown, available before total, so that the two lines of one log
// can be compared.
void logMemory() {
  int available = 0, total = 0;
  memoryStatus(&available, &total);
  logPrintf("G: RAM %d/%d\n", available, total);
}

}  // namespace

GameApp* GameApp::getInstance() { return s_pInstance; }

GameApp::GameApp() {
  QTRACE();
  s_pInstance = this;
  resetFields();
  // A log the program opened before creating the application is kept; the default name is only a
  // fallback.
  if (!isLogOpen()) openLogPath("framewright.log");
  logPrintf("G: Init Quarrystone Framewright %s\n", kEngineVersion);
  logPrintf("G: OS %s\n", osDescription().getChars());
  logMemory();
  setRuntimeWarningLevel(RWS_NO_MESSAGES);
  m_pSoundtrackManager = nullptr;
}

void GameApp::resetFields() {
  // Only forgets pointers and frees nothing. The destructor calls it too, after deleting what the
  // application owns.
  m_pPlatform = nullptr;
  m_bQuit = false;
  m_iExitCode = 0;
  m_lModes.clear();
  m_pTheme = Qel::SmartPtr<Theme>();
  m_lParkedModes.clear();
  m_bAudioEnabled = false;
  m_iSoundVolume = 0;
  m_iMusicVolume = 0;
  m_pAudioDriver = nullptr;
  m_bOwnsAudioDriver = false;
  m_pSoundtrackManager = nullptr;
  m_bExitConfirmationShown = false;
  m_bConfirmExit = false;
  m_bRestoreFullscreen = false;
  m_bModeSwitchInProgress = false;
  m_bIgnoreRelease = false;
  m_dispatch = DispatchState();
  m_iFrameRate = 0;
  m_iFramePeriod = 0;
  m_iFrameCounter = 0;
  // In seconds, and without effect while the policy is OVERTIME_NONE; initApp sets the working
  // limit.
  m_fMaxFrameTime = 100.0f;
  m_iOvertimePolicy = OVERTIME_NONE;
  m_lArguments.clear();
  m_lWarningHistory.clear();
  m_lPendingWarnings.clear();
  m_iWarningLevel = 0x0FFF;
}

GameApp::~GameApp() {
  QTRACE();
  logPrintf("\n");
  logPrintf("G: Shutdown\n");
  logMemory();
  logPrintf("G: ...modes\n");
  // The lists are emptied before the first delete, so code run by a mode's destructor finds no
  // stack and no mode that is about to go.
  Qel::List<GameMode*> modes = m_lModes;
  m_lModes.clear();
  modes.addAll(m_lParkedModes);  // ended in the last frame step
  m_lParkedModes.clear();
  for (int i = 0; i < modes.size(); ++i) delete modes.get(i);

  logPrintf("G: ...resources\n");
  // Cached emitters hold images: they go while the video driver still exists.
  ParticleEmitter::clearCache();
  deleteResourceSources();

  logPrintf("G: ...platform\n");
  // The soundtrack manager talks to the audio driver: it goes before the
  // driver does.
  deleteSoundtrackManager();
  // A driver obtained from the platform isn't deleted here; only the dummy made in initApp belongs
  // to the application.
  if (m_bOwnsAudioDriver) delete m_pAudioDriver;
  m_pAudioDriver = nullptr;
  delete m_pPlatform;
  m_pPlatform = nullptr;

  s_pInstance = nullptr;
  resetFields();
  logPrintf("G: Quit\n");
}

// ---------------------------------------------------------------------------
// Start-up and run

void GameApp::onInitApp() {}
// Runs at the end of each update, so not in a frame without modes or one dropped by OVERTIME_SKIP.
void GameApp::onPostUpdate(float dt) { (void)dt; }
// Called in nested frame steps too, and before ended modes are deleted.
void GameApp::onFrameEnd() {}
// Returning true makes dispatchKeyDown report the key as handled, so that no character follows it.
bool GameApp::onUnhandledKeyDown(int key, int modifiers) {
  (void)key;
  (void)modifiers;
  return false;
}
void GameApp::onUnhandledKeyUp(int key, int modifiers) {
  (void)key;
  (void)modifiers;
}
// With m_bConfirmExit set, quit() calls this instead of stopping the run, so an override has to
// lead to stopRunning itself.
void GameApp::showExitConfirmation() {}

// Takes ownership: the destructor deletes the platform.
void GameApp::setPlatform(IPlatform* platform) { m_pPlatform = platform; }

void GameApp::setArguments(Qel::List<Qel::String> args) { m_lArguments = args; }

Qel::List<Qel::String> GameApp::getArgs() const { return m_lArguments; }

int GameApp::run() {
  QTRACE();
  // The derived application prepares itself here; a platform must be set by the time it returns,
  // as the loop reads its clock.
  onInitApp();
  IVideoDriver* video = getVideoDriver();
  const bool fullscreen = video && video->isFullscreen();
  // A difference either way counts, whether full screen was asked for and refused or is on without
  // being asked for.
  if ((getConfig("Fullscreen") == "TRUE") != fullscreen) onFullscreenFailed();
  QASSERT(getPlatform() != NULL);

  // The first step is due one period from now, so it already has a time difference to update with.
  int last = static_cast<int>(getTicks());
  int next = last + m_iFramePeriod;
  while (!m_bQuit) frameStep(last, next, false);

  // Modes, resources and platform still exist here; they are freed only by the destructor.
  onExitApp();
  video = getVideoDriver();
  if (video) {
    video->clear(Color(0, 0, 0, 255));
    video->present();
  }
  return m_iExitCode;
}

void GameApp::initApp(int width, int height, int videoFlags, Qel::SmartPtr<Image> icon) {
  QTRACE();
  int flags = videoFlags;
  // Full screen and colour depth then come from the settings, and a stencil buffer is always asked
  // for. Flags passed by the caller are used as they are.
  if (flags == FLAGS_FROM_CONFIG) {
    flags = (getConfig("Fullscreen") == "TRUE") ? IVideoDriver::MODE_FULLSCREEN : 0;
    flags |= IVideoDriver::depthCodeFromBits(Qel::stringToInt(getConfig("BPP").getChars()));
    flags |= IVideoDriver::MODE_STENCIL;
  }
  if (!m_pPlatform) QTHROW(Qel::FatalErrorException, "No platform specified");

  logPrintf("G: Init platform : %s\n", m_pPlatform->getName());
  m_pPlatform->init();

  IVideoDriver* video = m_pPlatform->getVideoDriver();
  if (!video) QTHROW(Qel::FatalErrorException, "No video driver specified");
  logPrintf("G: Init video : %s\n", video->getName());
  video->init(icon);
  video->setVideoMode(width, height, flags);

  // Applies the stored choice and writes back what the driver made of it.
  setCustomCursor(isCustomCursorEnabled());

  IAudioDriver* audio = m_pPlatform->getAudioDriver();
  const char* audioState = "DISABLED";
  // With FLAG_NO_AUDIO, or without a driver, open() isn't called and the log says DISABLED; FAIL
  // means that open() was tried and refused.
  if (!(flags & FLAG_NO_AUDIO) && audio) {
    m_bAudioEnabled = audio->open();
    audioState = m_bAudioEnabled ? "OK" : "FAIL";
  }
  logPrintf("G: Init audio : %s\n", audioState);
  if (m_bAudioEnabled) {
    m_pAudioDriver = audio;
  } else {
    // Keeps m_pAudioDriver from being null, which playSample, stopSound and playMusic rely on.
    // m_bAudioEnabled stays false, so the frame loop doesn't update the dummy.
    m_pAudioDriver = new DummyAudioDriver();
    m_pAudioDriver->open();
    m_bOwnsAudioDriver = true;
    logPrintf("G: Using dummy audio driver\n");
  }

  m_pSoundtrackManager = createSoundtrackManager();
  connectResourceLoaders();
  registerBitmapFontFactory();
  registerSimpleFontFactory();
  makeSystemAssets();
  setTheme(new Theme());
  // Only after a driver was chosen: the setters pass the volume on to the driver that exists at
  // the time of the call.
  setMusicVolume(Qel::stringToInt(getConfig("MusicVolume").getChars()));
  setSoundVolume(Qel::stringToInt(getConfig("SoundVolume").getChars()));
  std::srand(static_cast<unsigned int>(std::time(nullptr)));
  setFrameRate(60);
  // Updates see at most 50 ms: after a stall of 300 ms the modes advance by 0.05 seconds and the
  // rest is dropped.
  setMaxFrameTime(0.05f, OVERTIME_CLAMP);
  logPrintf("G: Init done\n");
}

void GameApp::makeSystemAssets() {
  QTRACE();
  Qel::SmartPtr<Image> grey = createImage(80, 60, false);
  // 128 of 255, about half opaque.
  grey->setSurfaceAlpha(128);
  registerImage("greyoverlaypatch", grey, true);
  registerImage("empty", createImage(2, 2, true), true);
  // The sheet is served from memory under a resource name, so the system font can be loaded like
  // any other without a file on disk.
  Qel::MemoryResourceProvider* assets = new Qel::MemoryResourceProvider();
  assets->addResource(kSystemFontSheetResource,
                      new Qel::Resource(getSystemFontSheetSize(),
                                        const_cast<unsigned char*>(getSystemFontSheetData()), false));
  addResourceProvider(assets, true);
}

void GameApp::stopRunning(int exitCode) {
  // Only marks the end: the frame step under way is finished first, then run() leaves its loop and
  // returns this code.
  m_iExitCode = exitCode;
  m_bQuit = true;
}

// Null until a platform is set; callers that may run that early test for it.
IVideoDriver* GameApp::getVideoDriver() { return m_pPlatform ? m_pPlatform->getVideoDriver() : nullptr; }

// ---------------------------------------------------------------------------
// Frame loop

void GameApp::setFrameRate(int fps) {
  m_iFrameRate = fps;
  // Whole milliseconds, rounded down: 60 gives 16, a ceiling of about 62 frames a second. Zero or
  // less gives 0, which means no waiting.
  m_iFramePeriod = fps > 0 ? 1000 / fps : 0;
}

void GameApp::setMaxFrameTime(float seconds, int policy) {
  // The limit in seconds is applied in frameStep: OVERTIME_SKIP drops the update of a longer
  // frame, OVERTIME_CLAMP shortens its time to the limit, and otherwise the full time passes.
  m_fMaxFrameTime = seconds;
  m_iOvertimePolicy = policy;
}

unsigned int GameApp::getTicks() { return m_pPlatform->getTicks(); }

void GameApp::frameStep(int& lastFrameTime, int& nextFrameTime, bool nested) {
  QTRACE();
  // Counts the steps running inside each other. The destructor takes the count back on exceptions
  // too; otherwise stackChanged would go on believing that a frame is under way.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(m_dispatch.frameDepth);
  int now = static_cast<int>(m_pPlatform->getTicks());
  if (now < nextFrameTime) m_pPlatform->delay(static_cast<unsigned int>(nextFrameTime - now));
  // Read again after the wait, so that dt covers the time slept as well.
  now = static_cast<int>(m_pPlatform->getTicks());
  const float dt = static_cast<float>(now - lastFrameTime) / 1000.0f;

  if (!m_lModes.isEmpty()) {
    float updateTime = dt;
    bool due = true;
    // With a limit of 0.05, a dt of 0.12 is updated as 0.05 under OVERTIME_CLAMP and not at all
    // under OVERTIME_SKIP.
    if (dt > m_fMaxFrameTime) {
      if (m_iOvertimePolicy == OVERTIME_SKIP)
        due = false;
      else if (m_iOvertimePolicy == OVERTIME_CLAMP)
        updateTime = m_fMaxFrameTime;
    }
    if (due) update(updateTime);
  }

  if (m_bAudioEnabled) {
    // The soundtrack and the driver get the uncut dt, so audio keeps to real time when the modes
    // are held back.
    updateSoundtrack(dt);
    m_pAudioDriver->update(dt);
  }

  m_pPlatform->pollEvents();

  if (!m_lModes.isEmpty() && drawsFrame()) {
    IVideoDriver* video = getVideoDriver();
    if (video) {
      Qel::PhaseTimer timer("draw");
      video->render();
    }
  }
  if (!m_dispatch.stackShown) {
    // What the player did while this frame was drawn was aimed at the frame
    // before it: it is taken now, while the stack still counts as unseen
    // (presses go nowhere, releases of earlier presses neither). A change
    // those events make is seen only once drawn in turn.
    const int changes = m_dispatch.stackChanges;
    // If these events change the stack again, the counter moves on, stackShown stays false, and
    // the next frame repeats the procedure.
    m_pPlatform->deliverQueuedEvents();
    m_dispatch.stackShown = m_dispatch.stackChanges == changes;
  }

  ++m_iFrameCounter;
  // Counted from this frame's start, not from the time it was due, so a late frame isn't followed
  // by a burst of hurried ones.
  nextFrameTime = now + m_iFramePeriod;
  lastFrameTime = now;
  onFrameEnd();

  // A nested step may run inside a call made by a mode that has just ended, so deleting is left to
  // the outermost step, where no mode's code is running any more.
  if (!nested) deleteParkedModes();
  if (!m_lPendingWarnings.isEmpty()) showPendingWarnings();
}

void GameApp::update(float dt) {
  QTRACE();
  // Returning false lets the walk go on to the next target; the application's targets hear the
  // time before any mode does.
  offerToUpdateTargets(*this, [dt](IUpdateTarget* target) {
    target->onUpdate(dt);
    return false;
  });

  int index = 0;
  while (index < m_lModes.size()) {
    GameMode* mode = m_lModes.get(index);
    // Read before the mode runs, so what it does to its flags during the update counts from the
    // next frame.
    const bool through = (mode->getFlags() & GameMode::FLAG_UPDATE_THROUGH) != 0;
    if (mode->isActive()) {
      // Targets and modes that leave during the update are not called.
      offerToUpdateTargets(*mode, [&](IUpdateTarget* target) {
        if (isOnStack(*this, mode)) target->onUpdate(dt);
        return !isOnStack(*this, mode);
      });
      if (isOnStack(*this, mode)) mode->update(dt);
    }
    // A mode without FLAG_UPDATE_THROUGH freezes everything below it, even when it is itself
    // inactive.
    if (!through) break;
    // A mode pushed during the update moves this one down: skip it there.
    ++index;
    while (index < m_lModes.size() && m_lModes.get(index) == mode) ++index;
  }

  onPostUpdate(dt);
}

void GameApp::deleteParkedModes() {
  QTRACE();
  // Copied and cleared first: a destructor that causes another mode to be parked adds it to the
  // emptied list, where it waits for the next step.
  Qel::List<GameMode*> parked = m_lParkedModes;
  m_lParkedModes.clear();
  for (int i = 0; i < parked.size(); ++i) delete parked.get(i);
}

void GameApp::showPendingWarnings() {
  QTRACE();
  Qel::String text("RUNTIME WARNINGS\n\n");
  for (int i = 0; i < m_lPendingWarnings.size(); ++i) {
    text += m_lPendingWarnings.get(i);
    text += "\n";
  }
  // Must come before runModal: its nested frame steps check this list too and would open the same
  // dialog again. A warning raised while the dialog is up opens one of its own.
  m_lPendingWarnings.clear();
  DlgMessage* dialog = new DlgMessage(nullptr, text.getChars(), 1234);
  dialog->setFrameStyle("System::DefaultFrame");
  if (m_pTheme) dialog->setLabelFont(m_pTheme->getFont("System::DefaultFont"));
  runModal(dialog);
}

bool GameApp::showMessageInWindow(const char* caption, const char* text) {
  QTRACE();
  IVideoDriver* video = m_pPlatform ? m_pPlatform->getVideoDriver() : nullptr;
  // False tells the caller that the message wasn't shown; an exception from the dialog below ends
  // in the same answer.
  if (!video || !video->hasWindow()) return false;
  try {
    // Nothing of what stopped is drawn or updated under the message.
    m_lModes.clear();
    // Counts as a change of the stack, so the release of a button pressed before the stop doesn't
    // reach the dialog.
    stackChanged(false);
    DlgStopped* dialog = new DlgStopped(caption, text);
    if (!m_pTheme) dialog->setFrameStyle("System::DefaultFrame");
    // The program may have hidden the cursor, and the dialog has to be usable with it.
    showCursor(true);
    runModal(dialog);
    return true;
  } catch (...) {
    return false;
  }
}

void GameApp::runModal(GameMode* mode) {
  QTRACE();
  // Modes below are still drawn, but without the update and input flags they stand still and hear
  // nothing while this one is open.
  mode->setFlags(GameMode::FLAG_ACTIVE | GameMode::FLAG_VISIBLE | GameMode::FLAG_SEE_THROUGH);
  pushMode(mode);
  // The loop keeps its own times. The caller's frame doesn't advance meanwhile, so its next dt
  // spans the whole modal run and is cut by the overtime policy. The loop ends as soon as the mode
  // isn't on top, be it removed or covered.
  int last = static_cast<int>(getTicks());
  int next = last + m_iFramePeriod;
  while (getTopMode() == mode) frameStep(last, next, true);
}

// ---------------------------------------------------------------------------
// Mode stack

void GameApp::stackChanged(bool pushed) {
  // Two counters for two questions: pushes tells offerInput that an event opened a mode, while
  // stackChanges also counts removals and tells a button release that its press belonged to
  // another stack.
  ++m_dispatch.stackChanges;
  if (pushed) ++m_dispatch.pushes;
  // Changes outside a frame step, such as the first push during start-up, don't hold input back.
  if (m_dispatch.frameDepth > 0) m_dispatch.stackShown = false;
}

void GameApp::pushMode(GameMode* mode) {
  QTRACE();
  // The old top is told before the new mode is added; during a mode switch these notifications are
  // left out on both sides.
  if (!m_lModes.isEmpty() && !m_bModeSwitchInProgress) m_lModes.get(0)->notifyLosingTop(mode);
  m_lModes.addHead(mode);
  // The key or button that opened the mode is probably still down. Its release would otherwise
  // reach the new mode, which never saw the press; the next accepted press clears the flag.
  m_bIgnoreRelease = true;
  stackChanged(true);
  // Only a mode in STATE_NEW begins; one that was on the stack before is put back without starting
  // again.
  if (mode->getState() == GameMode::STATE_NEW) mode->onBeginMode();
  mode->setState(GameMode::STATE_ON_STACK);
  // onBeginMode may itself have pushed a mode, and then this one isn't on top and must not be told
  // so.
  if (getTopMode() == mode && !m_bModeSwitchInProgress) mode->notifyBecomeTop();
  // The pointer hasn't moved, but what lies under it has changed, so hover is worked out anew.
  resendMouseMove();
}

void GameApp::removeMode(GameMode* mode) {
  QTRACE();
  m_lModes.removeAt(m_lModes.indexOf(mode));
  m_bIgnoreRelease = true;
  stackChanged(false);
  // Its own code may still be running, so it is parked rather than deleted. A mode in another
  // state is only taken off the stack and not deleted here.
  if (mode->getState() == GameMode::STATE_ENDED) m_lParkedModes.add(mode);
  if (!m_lModes.isEmpty()) {
    if (!m_bModeSwitchInProgress) m_lModes.get(0)->notifyBecomeTop();
    resendMouseMove();
  }
}

GameMode* GameApp::getTopMode() { return m_lModes.isEmpty() ? nullptr : m_lModes.get(0); }

GameMode* GameApp::getMode(int index) { return m_lModes.get(index); }

int GameApp::getLowestDrawnModeIndex() {
  QTRACE();
  // The first mode from the top that can't be seen through hides the rest: with a see-through
  // dialog over an opaque game the answer is 1. If all are see-through it is the last index, and
  // for an empty stack -1.
  const int count = m_lModes.size();
  for (int i = 0; i < count; ++i) {
    if (!(m_lModes.get(i)->getFlags() & GameMode::FLAG_SEE_THROUGH)) return i;
  }
  return count - 1;
}

// ---------------------------------------------------------------------------
// Input dispatch

bool GameApp::handleAppHotkeys(int key, int modifiers) {
  QTRACE();
  // Either bit of the mask is enough. The key counts as handled even if the display refuses to
  // switch.
  if (key == 13 && (modifiers & 0x300)) {
    setFullscreen(!isFullscreen());
    return true;
  }
  return false;
}

bool GameApp::dispatchKeyDown(int key, int modifiers) {
  QTRACE();
  // Checked before the held-back test, so the full-screen key works even while a new stack hasn't
  // been drawn yet.
  if (handleAppHotkeys(key, modifiers)) return true;
  // A key pressed before the player could see the stack as it is now was
  // aimed at what was shown: it goes nowhere, nor its character (it counts
  // as handled) nor its release.
  if (!m_dispatch.stackShown) {
    // Key repeat may bring the same key again, and one entry is enough since its release removes
    // it.
    if (!m_dispatch.keysHeldBack.containsValue(key)) m_dispatch.keysHeldBack.add(key);
    return true;
  }
  // A new press on the visible stack clears an entry whose release never came; otherwise the
  // release of this press would be swallowed.
  if (m_dispatch.keysHeldBack.containsValue(key)) m_dispatch.keysHeldBack.remove(key);
  m_bIgnoreRelease = false;
  // Compared after the dispatch: a key that closes a dialog leaves the counter different, so its
  // character isn't typed into the mode below.
  const int changes = m_dispatch.stackChanges;
  const bool taken = offerInput(
      *this, m_dispatch.pushes,
      [&](GameMode* mode) {
        Qel::SmartPtr<Sprite> focus = mode->getFocusControl();
        return focus && focus->onKeyDown(key, modifiers);
      },
      [&](IInputHandler* handler) { return handler->onKeyDown(key, modifiers); },
      [&](GameMode* mode) { return mode->onKeyDown(key, modifiers); }, true);
  const bool handled = taken || onUnhandledKeyDown(key, modifiers);
  // A key that changed the stack gives no character to what it uncovered.
  return handled || m_dispatch.stackChanges != changes;
}

void GameApp::dispatchKeyUp(int key, int modifiers) {
  QTRACE();
  // Example: a key goes down before a new dialog is drawn and is noted here. Its release, even
  // after the dialog is visible, only removes the note.
  if (m_dispatch.keysHeldBack.containsValue(key)) {
    m_dispatch.keysHeldBack.remove(key);
    return;
  }
  // Set by every push and removal and cleared by the next accepted press, so a release that
  // outlives its stack goes nowhere.
  if (m_bIgnoreRelease) return;
  const bool taken = offerInput(
      *this, m_dispatch.pushes,
      [&](GameMode* mode) {
        Qel::SmartPtr<Sprite> focus = mode->getFocusControl();
        return focus && focus->onKeyUp(key, modifiers);
      },
      [&](IInputHandler* handler) { return handler->onKeyUp(key, modifiers); },
      [&](GameMode* mode) { return mode->onKeyUp(key, modifiers); }, true);
  if (!taken) onUnhandledKeyUp(key, modifiers);
}

void GameApp::dispatchChar(int character) {
  QTRACE();
  // Characters aren't checked against stackShown here; dispatchKeyDown answers true for a
  // held-back key so that none follows.
  offerInput(
      *this, m_dispatch.pushes,
      [&](GameMode* mode) {
        Qel::SmartPtr<Sprite> focus = mode->getFocusControl();
        return focus && focus->onChar(character);
      },
      [&](IInputHandler* handler) { return handler->onChar(character); },
      [&](GameMode* mode) { return mode->onChar(character); }, true);
}

void GameApp::dispatchMouseMove(int x, int y, bool deliver) {
  QTRACE();
  // The control step always answers false, so a move travels on to lower modes that input can
  // reach. With deliver false, the modes' handlers and the modes themselves are left out, but the
  // application's handlers and the controls still hear it.
  offerInput(
      *this, m_dispatch.pushes,
      [&](GameMode* mode) {
        const int pushes = m_dispatch.pushes;
        Qel::SmartPtr<Sprite> focus = mode->getFocusControl();
        if (focus) focus->onMouseMove(x, y);
        // The focused control may have opened a mode or closed this one, and then lighting a
        // control here would be out of date.
        if (turnIsOver(*this, mode, m_dispatch.pushes, pushes)) return false;
        trackHover(mode, x, y);
        Qel::SmartPtr<Sprite> hover = mode->getHoverControl();
        if (hover) hover->onMouseMove(x, y);
        return false;
      },
      [&](IInputHandler* handler) { return handler->onMouseMove(x, y); },
      [&](GameMode* mode) { return mode->handleMouseMove(x, y); }, deliver);
  dropUnreachableHovers(*this);
}

void GameApp::onPointerLeftWindow() {
  QTRACE();
  for (int i = 0; i < getModeCount(); ++i) dropHover(getMode(i));
}

void GameApp::dispatchMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // A press made before the player could see the stack as it is now was
  // aimed at what was shown: it goes nowhere, and neither does its release.
  if (!m_dispatch.stackShown) return;
  // This press is accepted, so its own release may be delivered again.
  m_bIgnoreRelease = false;
  // If the press pushes a dialog, the counter goes from, say, 7 to 8 and the release no longer
  // matches. m_bIgnoreRelease alone wouldn't do, since a key pressed before the release clears it.
  m_dispatch.pressStackChanges = m_dispatch.stackChanges;
  offerInput(
      *this, m_dispatch.pushes,
      [&](GameMode* mode) {
        // The press acts on the control under its own position.
        trackHover(mode, x, y);
        Qel::SmartPtr<Sprite> hover = mode->getHoverControl();
        if (hover) return hover->onMouseButtonDown(button);
        // A click beside all controls takes the focus away and then goes on to the mode's
        // handlers.
        mode->setFocusControl(Qel::SmartPtr<Sprite>());
        return false;
      },
      [&](IInputHandler* handler) { return handler->onMouseButtonDown(button, x, y); },
      [&](GameMode* mode) { return mode->onMouseButtonDown(button, x, y); }, true);
}

void GameApp::dispatchMouseButtonUp(int button, int x, int y) {
  QTRACE();
  // A release whose press went to another stack (or to none) is dropped.
  if (m_bIgnoreRelease || m_dispatch.pressStackChanges != m_dispatch.stackChanges) return;
  offerInput(
      *this, m_dispatch.pushes,
      [&](GameMode* mode) {
        const int pushes = m_dispatch.pushes;
        // Hover is brought up to date first, so the release goes to the control under its own
        // position.
        trackHover(mode, x, y);
        Qel::SmartPtr<Sprite> hover = mode->getHoverControl();
        if (hover && hover->onMouseButtonUp(button)) return true;
        if (turnIsOver(*this, mode, m_dispatch.pushes, pushes)) return false;
        // When the hovered control doesn't take it, the focused one is asked, so a control that
        // got the focus on the press can hear the release after the pointer slid off it.
        Qel::SmartPtr<Sprite> focus = mode->getFocusControl();
        return focus && focus->onMouseButtonUp(button);
      },
      [&](IInputHandler* handler) { return handler->onMouseButtonUp(button, x, y); },
      [&](GameMode* mode) { return mode->onMouseButtonUp(button, x, y); }, true);
}

void GameApp::resendMouseMove() {
  QTRACE();
  // Modes may be pushed or removed before a platform is set, and then there is no pointer to ask.
  if (!m_pPlatform) return;
  int x = 0, y = 0;
  m_pPlatform->getMousePosition(&x, &y);
  dispatchMouseMove(x, y, false);
}

Qel::List<IGlobalEventListener*> GameApp::getBroadcastList() {
  QTRACE();
  // The application's listeners, then for each mode from the top its listeners and the mode
  // itself, as broadcastInOrder calls them. This is a plain snapshot that doesn't follow later
  // changes.
  Qel::List<IGlobalEventListener*> list = getGlobalEventListeners();
  for (int m = 0; m < m_lModes.size(); ++m) {
    GameMode* mode = m_lModes.get(m);
    list.addAll(mode->getGlobalEventListeners());
    list.add(mode);
  }
  return list;
}

// Calls the listeners in order until one answers true. A mode pushed meanwhile isn't in the copied
// stack and doesn't hear this event.
void broadcastInOrder(GameApp& app, const std::function<bool(IGlobalEventListener*)>& call) {
  // Every list is taken before the first call.
  const Qel::List<GameMode*> modes = stackCopy(app);
  std::vector<std::unique_ptr<listenerwalk::Walk>> walks;
  auto take = [&](GlobalEventListenerHolder& holder) {
    // Each walk has its own allocation because open() is given its address, which must not move
    // when the vector grows.
    walks.emplace_back(new listenerwalk::Walk());
    listenerwalk::Walk& walk = *walks.back();
    walk.holder = &holder;
    const Qel::List<IGlobalEventListener*> listeners = holder.getGlobalEventListeners();
    for (const Qel::ListNode<IGlobalEventListener*>* n = listeners.getHeadNode(); n; n = n->next)
      walk.entries.push_back(n->value);
    listenerwalk::open(&walk);
  };
  struct Closer {
    std::vector<std::unique_ptr<listenerwalk::Walk>>& walks;
    ~Closer() {
      // Closes the walks on every way out, exceptions included. closer is declared after walks, so
      // it runs before they are freed.
      for (auto& walk : walks) listenerwalk::close(walk.get());
    }
  } closer{walks};
  take(app);
  for (int m = 0; m < modes.size(); ++m) take(*modes.get(m));

  auto callWalk = [&](listenerwalk::Walk& walk, GameMode* mode) {
    for (void* entry : walk.entries) {
      // Tested before each entry: once a call has taken the mode off the stack, the rest of its
      // listeners are passed over.
      if (mode && !isOnStack(app, mode)) return false;
      if (entry && call(static_cast<IGlobalEventListener*>(entry))) return true;
    }
    return false;
  };
  if (callWalk(*walks[0], nullptr)) return;
  for (int m = 0; m < modes.size(); ++m) {
    GameMode* mode = modes.get(m);
    // Walk 0 belongs to the application, so mode 0 has walk 1, mode 1 has walk 2, and so on.
    if (callWalk(*walks[static_cast<size_t>(m) + 1], mode)) return;
    if (isOnStack(app, mode) && call(mode)) return;
  }
}

void GameApp::requestQuit() {
  QTRACE();
  bool taken = false;
  // The first listener to answer true has taken the request over, and the application doesn't quit
  // by itself.
  broadcastInOrder(*this, [&](IGlobalEventListener* listener) { return taken = listener->onQuitRequest(); });
  if (!taken) quit();
}

void GameApp::quit() {
  QTRACE();
  if (m_bConfirmExit) {
    // Further requests are ignored while the flag is set, so that closing the window twice doesn't
    // open two confirmations.
    if (m_bExitConfirmationShown) return;
    m_bExitConfirmationShown = true;
    showExitConfirmation();
  } else {
    stopRunning(1);
  }
}

void GameApp::onAppActivate() {
  QTRACE();
  IVideoDriver* video = getVideoDriver();
  if (video) video->onAppActivate();
  if (m_bRestoreFullscreen) {
    // Cleared before the switch, so one loss of focus leads to one restoration.
    m_bRestoreFullscreen = false;
    // A focus loss of the window's own restart (a display switch) finds
    // full screen still on: no second restart, but listeners still hear it.
    if (isFullscreen())
      onFullscreenChanged();
    else
      setFullscreen(true);
  }
  m_bIgnoreRelease = false;
  // onAppDeactivate turned the custom cursor off in the driver only; the setting still holds the
  // player's choice.
  setCustomCursor(isCustomCursorEnabled());
  broadcastInOrder(*this, [](IGlobalEventListener* listener) {
    listener->onAppActivate();
    return false;
  });
}

void GameApp::onAppDeactivate() {
  QTRACE();
  IVideoDriver* video = getVideoDriver();
  // Noted before the driver reacts to the loss of focus, while it still reports full screen.
  if (video && video->isFullscreen()) m_bRestoreFullscreen = true;
  if (video) {
    // Goes straight to the driver: setCustomCursor of this class would store NO in the settings,
    // and the cursor would stay off after the return.
    video->setCustomCursor(false);
    video->onAppDeactivate();
  }
  broadcastInOrder(*this, [](IGlobalEventListener* listener) {
    listener->onAppDeactivate();
    return false;
  });
}

void GameApp::onFullscreenChanged() {
  QTRACE();
  // Returning false lets the broadcast reach the remaining listeners, since nobody can take this
  // event for himself.
  broadcastInOrder(*this, [](IGlobalEventListener* listener) {
    listener->onFullscreenChanged();
    return false;
  });
}

void GameApp::onFullscreenFailed() {
  QTRACE();
  broadcastInOrder(*this, [](IGlobalEventListener* listener) {
    listener->onFullscreenFailed();
    return false;
  });
}

// ---------------------------------------------------------------------------
// Runtime warnings

void GameApp::runtimeWarning(int level, const char* format, ...) {
  QTRACE();
  va_list args;
  va_start(args, format);
  Qel::String text = Qel::String::formatV(format, args);
  va_end(args);
  logPrintf("G: WARNING: %s\n", text.getChars());

  // The marker bits are taken off only when all four form the marker, so
  // RWS_NO_MESSAGES itself stays out of range.
  const bool onceOnly = (level & RWS_ONCE_ONLY) == RWS_ONCE_ONLY;
  const int nLevel = onceOnly ? (level & ~RWS_ONCE_ONLY) : level;
  QASSERT(nLevel < RWS_NO_MESSAGES);

  // The history is searched before this text is added, or a once-only warning would find itself
  // and never show. Whole texts are compared, so the same format with another file name counts as
  // a new warning.
  if (nLevel >= m_iWarningLevel && !(onceOnly && m_lWarningHistory.indexOf(text) >= 0)) m_lPendingWarnings.add(text);
  m_lWarningHistory.add(text);
}

void GameApp::setRuntimeWarningLevel(int level) { m_iWarningLevel = level & ~RWS_ONCE_ONLY; }

void GameApp::debugNotify(const char* text) { (void)text; }

// ---------------------------------------------------------------------------
// Audio, video and cursor services

void GameApp::setSoundVolume(int volume) {
  QTRACE();
  m_iSoundVolume = volume;
  // Maps 0 to 255 onto 0 to 1, so 128 becomes about 0.5. Without a driver the value is only
  // remembered.
  if (m_pAudioDriver) m_pAudioDriver->setSoundVolume(static_cast<float>(volume) / 255.0f);
}

void GameApp::setMusicVolume(int volume) {
  QTRACE();
  m_iMusicVolume = volume;
  if (m_pAudioDriver) m_pAudioDriver->setMusicVolume(static_cast<float>(volume) / 255.0f);
}

int GameApp::playSample(Qel::SmartPtr<Sample> sample, bool loop, int channel) {
  QTRACE();
  const int used = m_pAudioDriver->playSample(sample, loop, channel);
  // -1 means that no channel played the sample. Otherwise both sides are set to full, so the sound
  // doesn't start with a panning left on the channel.
  if (used != -1) m_pAudioDriver->setPanning(used, 255, 255);
  return used;
}

void GameApp::stopSound(int channel) {
  QTRACE();
  m_pAudioDriver->stop(channel, 0.0f);
}

// As an argument -1 addresses all channels, unlike the -1 that playSample returns.
void GameApp::stopAllSounds() { stopSound(-1); }

void GameApp::stopAllAudio() {
  QTRACE();
  stopAllSounds();
  stopSoundtrack();
}

void GameApp::playMusic(Qel::SmartPtr<Music> music, bool loop) {
  QTRACE();
  m_pAudioDriver->playMusic(music, loop);
}

bool GameApp::isFullscreen() {
  IVideoDriver* video = getVideoDriver();
  return video && video->isFullscreen();
}

void GameApp::setFullscreen(bool on) {
  QTRACE();
  IVideoDriver* video = getVideoDriver();
  if (!video) return;
  video->setFullscreen(on);
  // Success is judged by the state the driver reports afterwards, and one of the two events is
  // sent even when the display was already as asked.
  if (video->isFullscreen() == on)
    onFullscreenChanged();
  else
    onFullscreenFailed();
}

// Like the other size, caption and cursor image calls, this needs a platform with a video driver
// and doesn't test for one.
int GameApp::getScreenWidth() { return getVideoDriver()->getWidth(); }

int GameApp::getScreenHeight() { return getVideoDriver()->getHeight(); }

void GameApp::getScreenSize(int* width, int* height) {
  int w = 0, h = 0;
  getVideoDriver()->getSize(w, h);
  // Callers may pass null for a value they don't need.
  if (width) *width = w;
  if (height) *height = h;
}

void GameApp::setCaption(const char* text) { getVideoDriver()->setCaption(text); }

void GameApp::showCursor(bool show) { getVideoDriver()->showCursor(show); }

bool GameApp::isCursorShown() { return getVideoDriver()->isCursorShown(); }

void GameApp::setCursorImage(Qel::SmartPtr<Image> image) { getVideoDriver()->setCursorImage(image); }

void GameApp::hideCustomCursor() {
  QTRACE();
  IVideoDriver* video = getVideoDriver();
  // Leaves the setting alone, which is what lets restoreCustomCursor bring the cursor back.
  if (video) video->setCustomCursor(false);
}

void GameApp::setCustomCursor(bool on) {
  QTRACE();
  IVideoDriver* video = getVideoDriver();
  if (!video) return;
  video->setCustomCursor(on);
  // Stores what the driver reports rather than what was asked, so a driver that can't show one
  // leaves NO here.
  setConfig("CustomCursor", video->isCustomCursor() ? "YES" : "NO");
}

// Anything other than NO counts as on.
bool GameApp::isCustomCursorEnabled() { return !(getConfig("CustomCursor") == "NO"); }

void GameApp::restoreCustomCursor() { setCustomCursor(isCustomCursorEnabled()); }

Qel::SmartPtr<Theme> GameApp::getTheme() { return m_pTheme; }

void GameApp::setTheme(Qel::SmartPtr<Theme> theme) {
  QTRACE();
  if (theme != m_pTheme) m_pTheme = theme;
  // Done even when the theme is the same, which sets its default cursor again.
  if (m_pTheme) setCursorImage(m_pTheme->getDefaultCursor());
}

void GameApp::changeTheme(const char* file) {
  QTRACE();
  Qel::SmartPtr<Theme> theme(new Theme());
  // Loaded before it is set, so that an exception from load() leaves the old theme in use.
  theme->load(file);
  setTheme(theme);
  // Covered and inactive modes are refreshed too, as they may be uncovered later. Sprites that
  // aren't controls are passed over.
  Qel::List<GameMode*> modes = m_lModes;
  for (int i = 0; i < modes.size(); ++i) {
    Qel::List<Qel::SmartPtr<Sprite>> sprites = modes.get(i)->getSprites();
    for (int j = 0; j < sprites.size(); ++j)
      if (Control* control = dynamic_cast<Control*>(sprites.get(j).get())) control->refreshAppearance();
  }
}

void GameApp::getMousePosition(int* x, int* y) {
  int mx = 0, my = 0;
  m_pPlatform->getMousePosition(&mx, &my);
  if (x) *x = mx;
  if (y) *y = my;
}

Point GameApp::getMousePoint() {
  int x = 0, y = 0;
  getMousePosition(&x, &y);
  return Point(static_cast<float>(x), static_cast<float>(y));
}

// Asks the platform directly, so it is also true for a press that the dispatch held back.
bool GameApp::isMouseButtonDown(int button) { return m_pPlatform->isMouseButtonDown(button); }
