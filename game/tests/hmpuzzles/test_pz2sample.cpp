// The sample case's outline puzzle from the built packs: read, then traced
// once round its ring with synthetic drags until the puzzle ends.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "platform/sdlttffont.h"
#include "puzzles/puzzle.h"
#include "hmpuzzles/pz2-outline.h"
#include "qel2/error.h"

namespace {

namespace fs = std::filesystem;
using Qel::SmartPtr;

class SampleOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(fs::path(HM_GAME_EXE).parent_path());
    m_log = home / "test.log";
    openLogPath(m_log.c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    ASSERT_EQ(TTF_Init(), 0);
    registerFontFactory("TrueType", SmartPtr<FontFactory>(new SDLTTFFactory()));
    app = new gametest::TestHMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage() << "\n" << TempHome::read(m_log);
    }
  }
  void TearDown() override {
    delete app;
    unregisterFontFactory("TrueType");
    TTF_Quit();
    closeLogFile();
    fs::current_path(m_old);
  }
  // A point of the ring's middle circle at the angle (degrees).
  static void ringPoint(double degrees, int& x, int& y) {
    const double a = degrees * M_PI / 180.0;
    x = static_cast<int>(std::lround(512 + 140 * std::cos(a)));
    y = static_cast<int>(std::lround(400 + 140 * std::sin(a)));
  }

  TempHome home;
  gametest::TestHMApp* app = nullptr;
  std::string m_log;
  fs::path m_old;
};

TEST_F(SampleOutlineTest, TheRingIsTracedOnceRoundAndThePuzzleEnds) {
  Puzzle* puzzle = new Puzzle("pz_outline.txt");
  PzOutline* module = new PzOutline(puzzle);
  puzzle->adoptListener(module);
  app->pushMode(puzzle);
  app->update(0.05f);
  ASSERT_EQ(1, module->getPaths().size());
  EXPECT_EQ(4, module->getStep());
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());

  // A stroke that leaves the ring fails.
  int x = 0, y = 0;
  ringPoint(-100, x, y);
  app->dispatchMouseButtonDown(1, x, y);
  EXPECT_EQ(module->getPathState(), puzzle->getCurrentState());
  app->dispatchMouseMove(512, 400, true);
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());

  // Once round in 5 degree steps, back to the start.
  app->dispatchMouseButtonDown(1, x, y);
  for (int d = -95; d <= 260 && !module->allPathsDone(); d += 5) {
    ringPoint(d, x, y);
    app->dispatchMouseMove(x, y, true);
  }
  ASSERT_TRUE(module->allPathsDone());
  EXPECT_EQ(4, module->getVisitedColors().size());
  EXPECT_FALSE(module->getPaths()[0]->m_lDots.isEmpty());
  for (int i = 0; i < 40 && app->getTopMode() == static_cast<GameMode*>(puzzle); ++i) app->update(0.1f);
  EXPECT_NE(app->getTopMode(), static_cast<GameMode*>(puzzle));
}

}  // namespace
