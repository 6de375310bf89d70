// The game's start-up over fixture packs: sources in order, caption, theme,
// cursor contexts and the errors of a missing pack or language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "dialogs/ingamemenu.h"
#include "hmcreateprofiledialog.h"
#include "hmcursormanager.h"
#include "hmcutsceneplayer.h"
#include "mainmenu.h"
#include "screens/cutscenemode.h"
#include "screens/loadingscreen.h"
#include "screens/splashscreen.h"
#include "qel2/error.h"
#include "ui/theme.h"

using gametest::GameFolder;
using gametest::TestHMApp;

namespace {

// Starts the game over fixture packs in a temporary home and checks what start-up leaves behind:
// the log, the resource sources, the window, the mode stack, the theme, the cursor contexts and
// the status file. Every test writes its packs before start() builds the app, because start-up
// reads them. Tests that step frames push a recording mode on top first, then move the platform's
// clock by hand before each frameStep. The fixture owns the app, and TearDown() deletes it even
// when start-up threw.
class HMAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_log = home / "test.log";
    // Opened before any app exists, so that even the first line of start-up lands in the file that
    // logText() reads.
    openLogPath(m_log.c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
  }
  void TearDown() override {
    // The app is null here if a test deleted it itself, and deleting null does nothing. Deleting
    // the app must also clear the global cursor manager, or the next test would find a stale one.
    // The log is closed last, so it is still open while the app is destroyed.
    delete app;
    EXPECT_EQ(getCursorManager(), nullptr);
    closeLogFile();
  }
  // Runs the start-up; "" or the message of what it raised.
  std::string start() {
    // Stored in the member before onInitApp() runs, so TearDown() can delete an app whose start-up
    // threw. An earlier app is not deleted here: a test that calls start() again must delete the
    // first one itself.
    app = new TestHMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      // Only Qel exceptions become a message; anything else goes on to the test framework and
      // fails the test.
      return e.getMessage();
    }
    return "";
  }
  // The start-up with the status file asked for; the file's path.
  std::string startWithStatus() {
    folder.writePacks(gametest::defaultPacks());
    const std::string file = home / "status";
    // Set for the length of start-up only, so that later tests in the process do not inherit it.
    // The frames stepped afterwards still write the file.
    setenv("HM_TEST_STATUS", file.c_str(), 1);
    const std::string started = start();
    unsetenv("HM_TEST_STATUS");
    // An ASSERT cannot be used in a function that returns a value, so a failed start is only noted
    // here. Callers therefore assert that the mode stack is not empty before they step frames.
    EXPECT_EQ(started, "");
    return file;
  }
  std::string logText() { return TempHome::read(m_log); }

  TempHome home;
  GameFolder folder;
  TestHMApp* app = nullptr;
  std::string m_log;
  // The recording modes hold a pointer to this; it outlives them because the app is deleted in
  // TearDown(), before the members go.
  apptest::Events events;
};

TEST_F(HMAppTest, StartUpRegistersTheSourcesInOrderAndOpensTheWindow) {
  folder.writePacks(gametest::defaultPacks());
  ASSERT_EQ(start(), "");

  // The log lines of the start-up in their order.
  std::vector<std::string> lines = {"P: Starting onInitApp\n", "P: HMApp Hollowmere (1)\n", "P: Config OK\n",
                                    "G: +.\n"};
  // "hud.dat" is expected twice in the log, yet it counts once among the twelve packs in the
  // source count below.
  for (const char* pack : {"common.dat", "scripts.dat", "music.dat", "audio.dat", "hud.dat", "hud.dat",
                           "journal.dat", "characters.dat", "case1.dat", "case2.dat", "puzzles.dat",
                           "cinematics.dat", "cutscenes.dat", "lang"})
    lines.push_back(std::string("G: +") + pack + "\n");
  lines.push_back("P: Installed language 'en'\n");
  lines.push_back("P: Finished onInitApp\n");
  std::string log = logText();
  size_t at = 0;
  for (const std::string& line : lines) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "log:\n" << log;
    // The next search begins after this match. Other lines may stand between two expected ones,
    // but a swapped pair fails, and the second "hud.dat" cannot match the first one's line.
    at = found + line.size();
  }

  // The engine's own assets, the language pack and folder, "." and twelve packs.
  EXPECT_EQ(app->getResourceSources().size(), 16);
  EXPECT_EQ(app->getResource("shared.txt")->toString(), Qel::String("from language"));
  EXPECT_EQ(app->getResource("journal.dat.txt")->toString(), Qel::String("journal.dat"));
  EXPECT_STREQ(app->getString("VERSION"), "test");

  RecordingVideoDriver* video = app->platform->getRecordingVideoDriver();
  ASSERT_TRUE(video->isInitialised());
  EXPECT_EQ(app->getScreenWidth(), 1024);
  EXPECT_EQ(app->getScreenHeight(), 768);
  EXPECT_EQ(video->getCaption(), "Hollowmere Test");
  ASSERT_NE(video->getIcon(), nullptr);
  EXPECT_EQ(video->getIcon()->getWidth(), 4);
  // From the top: the splash screen, the loading screen (which hides the
  // cursor), the first profile's name dialog, the main menu.
  EXPECT_FALSE(video->isCursorShown());
  // Index 0 is the top of the stack and 3 the bottom. The assert on the count keeps the indexed
  // reads below in range.
  ASSERT_EQ(app->getModeCount(), 4);
  EXPECT_NE(dynamic_cast<MainMenu*>(app->getMode(3)), nullptr);
  EXPECT_NE(dynamic_cast<HMCreateProfileDialog*>(app->getMode(2)), nullptr);
  EXPECT_NE(dynamic_cast<LoadingScreen*>(app->getMode(1)), nullptr);
  SplashScreen* splash = dynamic_cast<SplashScreen*>(app->getMode(0));
  ASSERT_NE(splash, nullptr);
  // Without "splash1" and "splash2": the studio logo, then the logo movie.
  ASSERT_EQ(splash->getQueue().size(), 2);
  EXPECT_STREQ(splash->getQueue().get(0)->name.getChars(), "splash_quarrystone");
  EXPECT_EQ(splash->getQueue().get(0)->holdTime, 3.0f);
  EXPECT_STREQ(splash->getQueue().get(1)->name.getChars(), "brightwell.ogv");

  ASSERT_TRUE(app->getTheme());
  // The fixture pictures are told apart by width: 8 is the default cursor, 9 the hourglass, 40 the
  // button.
  EXPECT_EQ(app->getTheme()->getDefaultCursor()->getWidth(), 8);
  EXPECT_EQ(app->getTheme()->getCursor("cursor_hourglass")->getWidth(), 9);
  ASSERT_TRUE(app->getTheme()->getButtonStyle("")->stateImage[0]);
  EXPECT_EQ(app->getTheme()->getButtonStyle("")->stateImage[0]->getWidth(), 40);

  HMCursorManager* cursors = getCursorManager();
  ASSERT_NE(cursors, nullptr);
  // Thirteen entries and the thirteen names below: an added context fails the count, a renamed one
  // fails the loop.
  EXPECT_EQ(cursors->getPriorityList().size(), 13);
  for (const char* name : {"DEFAULT_CURSOR", "HMMenu", "HMHourglass", "HMTool", "HMHud", "cursor-examine",
                           "cursor-gears", "cursor-zoomin", "cursor-left", "cursor-right", "cursor-up", "cursor-down",
                           "HMSpriteHole"})
    EXPECT_TRUE(cursors->hasContext(name)) << name;
  EXPECT_NE(dynamic_cast<HMSoundtrackManager*>(app->getSoundtrackManager()), nullptr);
}

TEST_F(HMAppTest, PostUpdateAppliesTheCursorContextsEveryFrame) {
  folder.writePacks(gametest::defaultPacks());
  ASSERT_EQ(start(), "");
  RecordingVideoDriver* video = app->platform->getRecordingVideoDriver();
  // The frame loop updates while a mode is on the stack.
  app->pushMode(new apptest::RecMode("menu", &events));
  // HMTool alone hides the cursor. It stays on when HMHourglass is added below, so the second
  // frame also shows that the hourglass wins over it.
  getCursorManager()->setContext("HMTool", true);
  int last = 0, next = 0;
  app->platform->advanceTicks(20);
  app->frameStep(last, next, false);
  EXPECT_FALSE(video->isCursorShown());
  getCursorManager()->setContext("HMHourglass", true);
  app->platform->advanceTicks(20);
  app->frameStep(last, next, false);
  EXPECT_TRUE(video->isCursorShown());
  ASSERT_NE(video->getCursorImage(), nullptr);
  EXPECT_EQ(video->getCursorImage()->getWidth(), 9);
}

TEST_F(HMAppTest, TheStatusFileGivesEveryFramesCountClockAndModes) {
  const std::string file = startWithStatus();
  ASSERT_NE(app->getModeCount(), 0);
  app->pushMode(new apptest::RecMode("menu", &events));
  int last = 0, next = 0;
  // Steps one frame and reads the whole file back. The full-text comparisons below thus also show
  // that each frame replaces the last one's text instead of adding to it.
  auto frame = [&] {
    app->platform->advanceTicks(20);
    app->frameStep(last, next, false);
    return TempHome::read(file);
  };
  const std::string first = frame();
  EXPECT_EQ(first, "frame 0\nticks " + std::to_string(app->getTicks()) +
                       "\ntop apptest::RecMode\nmodes apptest::RecMode SplashScreen LoadingScreen HMCreateProfileDialog MainMenu\n");
  app->pushMode(new LoadingScreen());
  const std::string second = frame();
  EXPECT_EQ(second, "frame 1\nticks " + std::to_string(app->getTicks()) +
                        "\ntop LoadingScreen\nmodes LoadingScreen apptest::RecMode SplashScreen LoadingScreen HMCreateProfileDialog MainMenu\n");
  // No "status.new" may be left beside the status file once a frame is over.
  EXPECT_FALSE(TempHome::exists(file + ".new"));
}

// A logo ended by a click in a frame's input gives way in that same frame:
// the status names the mode that frame drew.
TEST_F(HMAppTest, TheStatusFileNamesTheModeTheFrameDrew) {
  const std::string file = startWithStatus();
  ASSERT_NE(app->getModeCount(), 0);
  auto* logo = new apptest::RecMode("logo", &events);
  logo->handles = true;
  // Runs inside the frame's input handling, so the stack changes after frameStep has begun and
  // before the frame is drawn.
  logo->onDown = [&] { app->pushMode(new LoadingScreen()); };
  app->pushMode(logo);
  RecordingVideoDriver* video = app->platform->getRecordingVideoDriver();
  const int renders = video->getRenderCount();
  app->platform->pushMouseButtonDown(1, 10, 10);
  int last = 0, next = 0;
  app->platform->advanceTicks(20);
  app->frameStep(last, next, false);
  EXPECT_EQ(video->getRenderCount(), renders + 1);
  const std::string status = TempHome::read(file);
  // The line breaks on both sides tie the match to the whole "top" line; the name in the "modes"
  // list would not do.
  EXPECT_NE(status.find("\ntop LoadingScreen\n"), std::string::npos) << status;
}

TEST_F(HMAppTest, CutscenesReachTheCursorContextsAndTheMenu) {
  folder.writePacks(gametest::defaultPacks());
  ASSERT_EQ(start(), "");
  RecordingVideoDriver* video = app->platform->getRecordingVideoDriver();
  app->pushMode(new apptest::RecMode("menu", &events));
  HMCursorContextHook hook = getCutsceneCursorHook();
  ASSERT_NE(hook, nullptr);
  // Called through the hook that start-up installed, not through the manager, so the hourglass
  // seen below proves that the two are connected.
  hook("HMHourglass", true);
  int last = 0, next = 0;
  app->platform->advanceTicks(20);
  app->frameStep(last, next, false);
  ASSERT_NE(video->getCursorImage(), nullptr);
  EXPECT_EQ(video->getCursorImage()->getWidth(), 9);

  CutsceneMenuFactory factory = CutsceneMode::getMenuFactory();
  ASSERT_NE(factory, nullptr);
  GameMode* menu = factory(nullptr, "", 0);
  EXPECT_NE(dynamic_cast<InGameMenu*>(menu), nullptr);
  // The menu was never pushed on the app's stack, so the test has to delete it.
  delete menu;
}

TEST_F(HMAppTest, MissingPackEndsTheStartUp) {
  for (const char* pack : {"common.dat", "hud.dat", "cinematics.dat"}) {
    SCOPED_TRACE(pack);
    auto packs = gametest::defaultPacks();
    packs.erase(pack);
    // A fresh folder for each round, holding every default pack but one. The app is deleted before
    // this folder goes out of scope.
    GameFolder other;
    other.writePacks(packs);
    EXPECT_EQ(start(), std::string("Resource file ") + pack + " not found [2]");
    delete app;
    // Without this, TearDown() would delete the last round's app a second time.
    app = nullptr;
  }
}

TEST_F(HMAppTest, NoLanguageEndsTheStartUp) {
  auto packs = gametest::defaultPacks();
  // Unlike the packs in the test above, this one's absence does not raise the "Resource file"
  // error; start-up stops at the search for languages.
  packs.erase("cutscenes.dat");
  folder.writePacks(packs);
  EXPECT_EQ(start(), "No installed languages found");
}

}  // namespace
