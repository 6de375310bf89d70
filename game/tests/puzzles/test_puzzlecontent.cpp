// The sample case's puzzle room, over the built packs: the bell wheels run
// as "finishpainting" and the differences as "diffs" from the scene; one
// is closed to solve later, the other solved by clicks, then the first
// resumed and solved, and the scene goes on each time.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "hmprofile.h"
#include "platform/sdlttffont.h"
#include "puzzles/hmpuzzledecorator.h"
#include "puzzles/hmsmm.h"
#include "puzzles/pz2-differences.h"
#include "puzzles/pz2-finishpainting.h"
#include "qel2/error.h"
#include "scene/scenemode.h"

using gametest::TestHMApp;
using Qel::SmartPtr;

namespace {

namespace fs = std::filesystem;

class Scene : public SceneMode {
 public:
  explicit Scene(const char* file) : SceneMode(file) {}
  using HiddenObjectCore::m_lConditions;
};

class PuzzleContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(fs::path(HM_GAME_EXE).parent_path());
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    ASSERT_EQ(TTF_Init(), 0);
    registerFontFactory("TrueType", SmartPtr<FontFactory>(new SDLTTFFactory()));
    app = new TestHMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage() << "\n" << TempHome::read(home / "test.log");
    }
    store = getProfileStore();
    if (!store) {
      store = ownStore = new HMProfileManager();
      setProfileStore(store);
    }
    if (store->hasProfile("Ann")) store->deleteProfile("Ann");
    HMProfile* profile = store->createProfile("Ann");
    profile->setCurrentCase(profile->getCases()[1]);
    // The player has declined the tutorial: its question and tips would
    // otherwise come up over the scene.
    profile->setTipsAsked(true);
    profile->setTipsEnabled(false);
    setCurrentProfile(profile);
    app->pushMode(new GameMode());
    scene = new Scene("c01_puzzles.hos");
    app->pushMode(scene);
    run(100);
  }
  void TearDown() override {
    if (ownStore) {
      setCurrentProfile(nullptr);
      setProfileStore(nullptr);
      delete ownStore;
    }
    delete app;
    unregisterFontFactory("TrueType");
    TTF_Quit();
    closeLogFile();
    fs::current_path(m_old);
  }
  void run(int ms) {
    for (; ms > 0; ms -= 20) {
      app->platform->advanceTicks(20);
      app->frameStep(last, next, false);
    }
  }
  void click(const Point& p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    app->platform->pushMouseMove(x, y);
    run(20);
    app->platform->pushMouseButtonDown(1, x, y);
    app->platform->pushMouseButtonUp(1, x, y);
    run(20);
  }
  Point centreOf(PuzzleListener* module, const char* piece) {
    auto* pieces = dynamic_cast<IPuzzlePieceHandler*>(module);
    return pieces->getPiece(piece)->getCurrentState()->getSprites()->getSprites().get(0)->getBounds().getCenter();
  }
  Puzzle* use(const char* item) {
    scene->queueItemAction(scene->getItem(item), "click", SmartPtr<HOItem>());
    scene->processCommands();
    run(600);  // the opening
    return dynamic_cast<Puzzle*>(app->getTopMode());
  }
  HMSMM* host() { return dynamic_cast<HMSMM*>(scene->getModeManager()); }

  TempHome home;
  TestHMApp* app = nullptr;
  HMProfileManager* store = nullptr;
  HMProfileManager* ownStore = nullptr;
  Scene* scene = nullptr;
  int last = 0, next = 0;
  fs::path m_old;
};

TEST_F(PuzzleContentTest, OnePuzzleIsSolvedTheOtherClosedResumedAndSolved) {
  // The bell wheels: closed to solve later.
  Puzzle* bells = use("cup");
  ASSERT_NE(bells, nullptr);
  ASSERT_NE(dynamic_cast<PuzzleFinishPainting*>(host()->getModule(bells)), nullptr);
  auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(bells));
  click(decorator->getCloseButton()->getBounds().getCenter());
  run(700);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_FALSE(scene->m_lConditions.containsValue("bells_done"));

  // The differences, solved by clicks.
  Puzzle* diffs = use("candle");
  ASSERT_NE(diffs, nullptr);
  PuzzleListener* finder = host()->getModule(diffs);
  ASSERT_NE(dynamic_cast<PzDifferences*>(finder), nullptr);
  for (const char* spot : {"hotspot_flower", "hotspot_bird", "hotspot_window"}) click(centreOf(finder, spot));
  run(1500);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("diffs_done"));

  // The bell wheels again, as they were: each wheel twice round to its number.
  ASSERT_EQ(bells, use("cup"));
  PuzzleListener* wheels = host()->getModule(bells);
  for (const char* wheel : {"wheel1", "wheel2", "wheel3"})
    for (int i = 0; i < 2; ++i) {
      click(centreOf(wheels, wheel));
      run(400);
    }
  run(1000);
  click(Point(512, 384));  // past the solved picture
  run(5000);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("bells_done"));
}

}  // namespace
