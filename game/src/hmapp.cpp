#include "hmapp.h"

#include <cxxabi.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "core/applog.h"
#include "dialogs/ingamemenu.h"
#include "hmcursormanager.h"
#include "hmcutsceneplayer.h"
#include "hmingamemenu.h"
#include "hmoptionsdialog.h"
#include "mainmenu.h"
#include "platform/ivideodriver.h"
#include "platform/sdlplatform.h"
#include "platform/sdlvideodriverbase.h"
#include "progress.h"
#include "qel2/trace.h"
#include "scene/hud.h"
#include "sceneplayseam.h"
#include "screens/cutscenemode.h"
#include "screens/loadingscreen.h"
#include "screens/splashscreen.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const char* const kPacks[] = {"common.dat", "scripts.dat", "music.dat",      "audio.dat",
                              "hud.dat",    "hud.dat",     "journal.dat",    "characters.dat",
                              "case1.dat",  "case2.dat",   "puzzles.dat",    "cinematics.dat"};

// The picture logos in the order shown: those that may be left out, then
// the studio's.
const char* const kOptionalLogos[] = {"splash1", "splash2"};
const char* const kStudioLogo = "splash_quarrystone";

void setCutsceneCursor(const char* name, bool on) {
  HMCursorManager* cursors = getCursorManager();
  if (cursors) cursors->setContext(name, on);
}

GameMode* makeCutsceneMenu(ICallbackTarget* owner, const char* text, int flags) {
  return new InGameMenu(owner, text, flags);
}

// The driver's step requests (HM_FRAME_STEPS): SIGUSR1, blocked in every
// thread and taken by the main thread alone.
sigset_t stepSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  return set;
}

}  // namespace

HMApp::HMApp() {}

HMApp::~HMApp() {
  QTRACE();
  // The map's HUD may be over any mode above the map (a scene, a puzzle):
  // it comes off while that mode still lives, before the modes go.
  if (HUD* hud = getHUD()) hud->detach();
  setCursorManager(nullptr);
}

IPlatform* HMApp::createPlatform() {
  QTRACE();
  SDLPlatform* platform = new SDLPlatform();
  const char* step = std::getenv("HM_FRAME_CLOCK");
  const int stepMs = step ? std::atoi(step) : 0;
  const char* ahead = std::getenv("HM_FRAME_CLOCK_AHEAD");
  platform->setFrameClock(stepMs > 0 && stepMs <= 50 ? static_cast<unsigned int>(stepMs) : 0,
                          ahead && std::atoi(ahead) != 0);
  return platform;
}

void HMApp::registerResources() {
  QTRACE();
  addResourceFolder(".", false);
  for (const char* pack : kPacks) addResourceFile(pack, false);

  List<String> names;
  names.add("cutscenes");
  names.add("lang");
  List<String> defaults;
  defaults.add("en");
  List<String> language = selectLanguage(names, defaults, "en");
  addResourceFile(language[0].getChars(), true);
  addResourceFolder(language[1].getChars(), true);

  loadStringTable("nontranslated.txt");
  loadStringTable("messages.txt");
}

void HMApp::onInitApp() {
  QTRACE();
  logPrintf("P: Starting onInitApp\n");
  const char* status = std::getenv("HM_TEST_STATUS");
  m_sStatusFile = status ? status : "";
  const char* steps = std::getenv("HM_FRAME_STEPS");
  m_bStepped = steps && std::atoi(steps) != 0;
  if (m_bStepped) {
    // Before any thread starts (the mixer's, the renderer's): they inherit
    // the mask, so no request is taken by a thread the step does not wait on.
    const sigset_t set = stepSignal();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
  }
  logPrintf("P: HMApp %s (%d)\n", "Hollowmere", 1);
  loadConfig();
  logPrintf("P: Config OK\n");

  registerResources();
  logPrintf("P: Installed language '%s'\n", getLanguage().getChars());
  // The logos and the loading screen's pictures decode on worker threads
  // while the window opens.
  LoadingScreen::prefetchPictures(this, {kOptionalLogos[0], kOptionalLogos[1], kStudioLogo});

  IPlatform* platform = createPlatform();
  platform->createDrivers();
  setPlatform(platform);

  SmartPtr<Image> icon = getImage("icon", false);
  initApp(SCREEN_WIDTH, SCREEN_HEIGHT, FLAGS_FROM_CONFIG, icon);
  setCaption(getString("Caption"));
  setCutsceneCursorHook(setCutsceneCursor);
  CutsceneMode::setMenuFactory(makeCutsceneMenu);

  SmartPtr<Theme> theme(new Theme());
  theme->load("default.theme");
  setTheme(theme);
  showCursor(true);

  HMCursorManager* cursors = new HMCursorManager();
  setCursorManager(cursors);
  addGameCursorContexts(cursors);

  pushStartupModes();
  logPrintf("P: Finished onInitApp\n");
}

void HMApp::pushStartupModes() {
  QTRACE();
  pushMode(new MainMenu());
  pushMode(new LoadingScreen());
  SplashScreen* splash = new SplashScreen();
  for (const char* logo : kOptionalLogos)
    if (imageExists(logo)) splash->addImage(logo, 3.0f, "");
  splash->addImage(kStudioLogo, 3.0f, "");
  splash->addLogo("brightwell.ogv");
  pushMode(splash);
}

// Until the game's own exit question exists.
void HMApp::onPostUpdate(float dt) {
  QTRACE();
  HMCursorManager* cursors = getCursorManager();
  if (cursors) cursors->onUpdate(dt);
}

void HMApp::onFrameEnd() {
  QTRACE();
  saveNotedProgress();
  // After the frame is shown: its input is taken and the top mode is the one drawn.
  if (!m_sStatusFile.empty()) writeStatus(m_sStatusFile);
  if (m_bStepped) waitForSteps();
}

void HMApp::waitForSteps() {
  QTRACE();
  if (m_iStepsLeft > 0) --m_iStepsLeft;
  const sigset_t set = stepSignal();
  while (m_iStepsLeft == 0) {
    raise(SIGSTOP);
    // Let go on by the driver, which queued what it asks for first.
    siginfo_t info;
    while (sigwaitinfo(&set, &info) < 0) {
    }
    const int frames = info.si_value.sival_int;
    if (frames > 0) {
      m_iStepsLeft = frames;
    } else {
      IVideoDriver* video = getVideoDriver();
      if (video && getModeCount() > 0) video->render();
    }
    // The frame drawn is on the window before the driver reads it, and the
    // input the driver sent before this step comes in its first frame.
    if (auto* video = dynamic_cast<SDLVideoDriverBase*>(getVideoDriver())) video->syncWithDisplay();
  }
}

namespace {

std::string modeName(GameMode* mode) {
  const char* raw = typeid(*mode).name();
  int failed = 0;
  char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &failed);
  std::string name = failed == 0 && readable ? readable : raw;
  std::free(readable);
  return name;
}

}  // namespace

void HMApp::writeStatus(const std::string& file) {
  QTRACE();
  GameMode* top = getTopMode();
  // The frame just shown, counted from 0.
  std::string text = "frame " + std::to_string(getFrameCounter() - 1) + "\nticks " + std::to_string(getTicks()) +
                     "\ntop " + (top ? modeName(top) : "-") + "\nmodes";
  for (int i = 0; i < getModeCount(); ++i) text += " " + modeName(getMode(i));
  text += "\n";
  // The bag bar over the top mode: up, down or moving.
  const HUD* hud = HUD::current;
  if (hud && top && hud->getParentMode() == top) {
    const int state = hud->getBarState();
    text += std::string("bar ") +
            (state == HUD::BAR_SHOWN ? "up" : state == HUD::BAR_HIDDEN ? "down" : "moving") + "\n";
  }
  // The logo on screen, with the count still to come: each logo once.
  const SplashScreen* splash = dynamic_cast<SplashScreen*>(top);
  if (splash && splash->getCurrentSprite() && splash->getCurrentEntry())
    text += "logo " + std::string(splash->getCurrentEntry()->name.getChars()) + " " +
            std::to_string(splash->getQueue().size()) + "\n";
  // Written aside and renamed over: a reader never sees half of it.
  const std::string aside = file + ".new";
  FILE* out = std::fopen(aside.c_str(), "w");
  if (!out) return;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) == 0 && written) std::rename(aside.c_str(), file.c_str());
}

SoundtrackManager* HMApp::createSoundtrackManager() {
  QTRACE();
  return new HMSoundtrackManager();
}

void HMSoundtrackManager::setContext(const char* name, int mode) {
  QTRACE();
  SoundtrackManager::setContext(name, mode);
}

void HMApp::showExitConfirmation() {
  QTRACE();
  pushMode(new HMExitConfirmMode());
}

void openOptionsDialog() {
  QTRACE();
  GameApp::getInstance()->pushMode(new HMGameOptionsDialog());
}

void openInGameMenu(ICallbackTarget* owner) {
  QTRACE();
  GameApp::getInstance()->pushMode(new HMInGameMenu(owner, nullptr, HMInGameMenu::VALUE_DIM));
}

bool isPausedAbove(GameMode* mode) {
  GameApp* app = GameApp::getInstance();
  for (int i = 0; i < app->getModeCount() && app->getMode(i) != mode; ++i) {
    GameMode* above = app->getMode(i);
    if (dynamic_cast<InGameMenu*>(above) || dynamic_cast<HMGameOptionsDialog*>(above)) return true;
  }
  return false;
}
