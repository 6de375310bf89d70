// Read-backs under a virtual X server: the start-up logo and then the title
// screen from the sample case's packs beside the program, and a case map
// with its locations from fixture packs.
#include <typeinfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "dialogs/selectprofile.h"
#include "gametestkit.h"
#include "hmprofile.h"
#include "mainmenu.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"
#include "scenemanager.h"
#include "screens/splashscreen.h"

namespace {

struct Pixel {
  int r, g, b;
};

class GLScreensTest : public ::testing::Test {
 protected:
  void TearDown() override {
    delete app;
    closeLogFile();
    std::error_code ec;
    if (!m_old.empty()) std::filesystem::current_path(m_old, ec);
  }
  void startIn(const std::string& folder) {
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    app = new HMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    video = dynamic_cast<GLVideoDriver*>(app->getVideoDriver());
    ASSERT_NE(video, nullptr);
    m_last = m_next = static_cast<int>(app->getTicks());
  }
  // Frames until the condition holds. It gives up only once both 120 s of
  // the program's clock and 20000 frames have passed: a slow, loaded machine
  // still gets its frames, a fast one its time.
  bool runUntil(const std::function<bool()>& done) {
    try {
      const unsigned int start = app->getTicks();
      for (int frames = 0; frames < 20000 || app->getTicks() - start < 120000; ++frames) {
        if (done()) return true;
        app->frameStep(m_last, m_next, false);
      }
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << e.getMessage();
      return false;
    }
    return done();
  }
  Pixel at(int x, int y) {
    app->frameStep(m_last, m_next, false);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(video->readFrame(rgba, width, height));
    if (x >= width || y >= height) return {-1, -1, -1};
    const uint8_t* p = &rgba[(y * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // The number of colours of the frame (sampled every fourth pixel).
  int colours() {
    app->frameStep(m_last, m_next, false);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(video->readFrame(rgba, width, height));
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 16) seen.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    return static_cast<int>(seen.size());
  }
  static bool near(Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 12 && std::abs(p.g - g) <= 12 && std::abs(p.b - b) <= 12;
  }

  TempHome home;
  HMApp* app = nullptr;
  GLVideoDriver* video = nullptr;
  std::filesystem::path m_old;
  int m_last = 0;
  int m_next = 0;
};

TEST_F(GLScreensTest, TheProgramShowsItsLogoThenTheTitleScreen) {
  startIn(std::filesystem::path(HM_GAME_EXE).parent_path().string());
  auto* splash = dynamic_cast<SplashScreen*>(app->getTopMode());
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(runUntil([&] { return splash->getPhase() == SplashScreen::PHASE_HOLD; }));
  // The logo is drawn: a picture, not the cleared screen.
  Pixel logo = at(512, 384);
  EXPECT_FALSE(near(logo, 0, 0, 0)) << logo.r << " " << logo.g << " " << logo.b;
  EXPECT_GT(colours(), 50);

  // Clicks skip the logos (the picture, then the movie); the loading ends
  // by itself, and the first start asks for a name over the title screen.
  int frames = 0;
  ASSERT_TRUE(runUntil([&] {
    if (++frames % 30 == 0) app->dispatchMouseButtonUp(GameApp::BUTTON_LEFT, 10, 10);
    return dynamic_cast<CreateProfileDialog*>(app->getTopMode()) != nullptr;
  })) << typeid(*app->getTopMode()).name() << " after " << frames << " frames";
  ASSERT_NE(dynamic_cast<MainMenu*>(app->getMode(app->getModeCount() - 1)), nullptr);
  EXPECT_GT(colours(), 50);
}

TEST_F(GLScreensTest, TheCaseMapShowsItsEnabledLocations) {
  gametest::GameFolder folder;
  auto packs = gametest::defaultPacks();
  packs["common.dat"]["stagebg0.png"] = gametest::png(1024, 768, 200, 100, 50);
  // A place still to play keeps the case open (a case of dummies only ends
  // at once, its map never seen).
  packs["common.dat"]["c01_map.txt"] =
      "stageset\nBackground stagebg0\nscene dummy loc\nscene dummy off\nnotstarting\nscene ho wait.hos\n";
  packs["common.dat"]["wait.hos"] = "Background stagebg0\n";
  packs["common.dat"]["back_button_normal.png"] = gametest::png(30, 20, 0, 0, 255);
  // The location pictures: a green square at (300, 300) and another at (600, 300).
  packs["common.dat"]["loc.png"] = imagetest::makePng(1024, 768, 6, [](int x, int y) {
    return (x >= 300 && x < 340 && y >= 300 && y < 340) ? Color(0, 255, 0, 255) : Color(0, 0, 0, 0);
  });
  packs["common.dat"]["off.png"] = imagetest::makePng(1024, 768, 6, [](int x, int y) {
    return (x >= 600 && x < 640 && y >= 300 && y < 340) ? Color(255, 0, 255, 255) : Color(0, 0, 0, 0);
  });
  packs["common.dat"]["loc_pressed.png"] = packs["common.dat"]["loc.png"];
  packs["common.dat"]["off_pressed.png"] = packs["common.dat"]["off.png"];
  folder.writePacks(packs);
  startIn(folder.path());
  // Past the start-up screens to the name dialog; the first profile.
  app->dispatchMouseButtonUp(GameApp::BUTTON_LEFT, 10, 10);
  ASSERT_TRUE(runUntil([&] { return dynamic_cast<CreateProfileDialog*>(app->getTopMode()) != nullptr; }));
  auto* dialog = dynamic_cast<CreateProfileDialog*>(app->getTopMode());
  try {
    dialog->getEditBox()->setText("Ann");
    dialog->onCallback(CreateProfileDialog::ID_OK, 0);
    getCurrentProfile()->setTipsEnabled(false);
    dynamic_cast<MainMenu*>(app->getMode(app->getModeCount() - 1))->onCallback(MainMenu::ID_PLAY, 0);
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  ASSERT_TRUE(runUntil([&] { return dynamic_cast<SceneManager*>(app->getTopMode()) != nullptr; }));

  Pixel background = at(100, 600);
  EXPECT_TRUE(near(background, 200, 100, 50)) << background.r << " " << background.g << " " << background.b;
  Pixel enabled = at(320, 320);
  EXPECT_TRUE(near(enabled, 0, 255, 0)) << enabled.r << " " << enabled.g << " " << enabled.b;
  // The locked location is hidden.
  Pixel locked = at(620, 320);
  EXPECT_TRUE(near(locked, 200, 100, 50)) << locked.r << " " << locked.g << " " << locked.b;
}

}  // namespace
