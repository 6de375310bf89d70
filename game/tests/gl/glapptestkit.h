// The game on the OpenGL driver of the virtual X server: started over the
// dialog packs with extra files, frames stepped by hand and read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogtestkit.h"
#include "graphics/sprite.h"
#include "platform/glvideodriver.h"
#include "scene/hud.h"
#include "qel2/error.h"

namespace glapptest {

struct Rgb {
  int r, g, b;
};

class GLAppTest : public ::testing::Test {
 protected:
  // Writes the packs, starts the game in a window and checks that it draws
  // with the OpenGL driver.
  void startGame(const gametest::Files& extra) {
    folder.writePacks(dialogtest::dialogPacks(extra));
    startApp();
  }
  // Starts the game over the sample case's packs beside the built program.
  void startOverContent() {
    std::filesystem::current_path(std::filesystem::path(HM_GAME_EXE).parent_path());
    startApp();
  }
  void startApp() {
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    app = new HMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    app->setFullscreen(false);
    video = dynamic_cast<GLVideoDriver*>(app->getVideoDriver());
    ASSERT_NE(video, nullptr);
  }
  // The player "Ann", not yet the current profile. The title screen made the
  // store; one of our own only without it.
  HMProfile* makePlayer() {
    store = gametest::useProfileStore(ownStore);
    return store->createProfile("Ann");
  }
  // "Ann" made the current player in the sample case, tips answered "no":
  // nothing covers the scene.
  HMProfile* makeQuietPlayer() {
    HMProfile* profile = makePlayer();
    profile->setCurrentCase(profile->getCases()[1]);
    profile->setTipsAsked(true);
    profile->setTipsEnabled(false);
    setCurrentProfile(profile);
    return profile;
  }
  // A mode at the bottom of the stack that clears the screen, showing the
  // backdrop picture when one is named.
  void pushBase(const char* backdrop = nullptr) {
    base = new GameMode();
    base->addFlags(GameMode::FLAG_CLEAR);
    if (backdrop) base->addSprite(Qel::SmartPtr<Sprite>(new Sprite(backdrop, 0, 0, 0)));
    app->pushMode(base);
  }
  void TearDown() override {
    // The title screen's store goes with the title screen.
    gametest::dropOwnStore(ownStore);
    delete app;
    closeLogFile();
  }

  // A step of 20 ms of play, whatever the real clock did.
  void frame() {
    int next = static_cast<int>(app->getTicks());
    int last = next - 20;
    app->frameStep(last, next, false);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A frame drawn without time passing.
  void stillFrame() {
    int last = static_cast<int>(app->getTicks()), next = last;
    app->frameStep(last, next, false);
  }
  // Reads the last frame back.
  void draw() {
    int width = 0, height = 0;
    ASSERT_TRUE(video->readFrame(rgba, width, height));
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
  }
  // Keeps the last frame read back as <name>.png in the build's smoke
  // folder, to be looked at.
  void keep(const std::string& name) const {
    const std::filesystem::path folder = std::filesystem::path(HM_GAME_EXE).parent_path().parent_path() / "smoke";
    std::filesystem::create_directories(folder);
    const std::string png = imagetest::makePng(1024, 768, 6, [&](int x, int y) {
      const uint8_t* p = at(x, y);
      return Color(p[0], p[1], p[2], 255);
    });
    std::ofstream((folder / (name + ".png")).string(), std::ios::binary) << png;
  }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * 1024 + x) * 4]; }
  Rgb rgbAt(int x, int y) const {
    const uint8_t* p = at(x, y);
    return {p[0], p[1], p[2]};
  }
  // The brightest pixel's channel sum inside the rectangle.
  int brightest(const Rect& r) const {
    int most = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const Rgb p = rgbAt(x, y);
        most = std::max(most, p.r + p.g + p.b);
      }
    return most;
  }
  // The pixel within the tolerance (pixelTolerance when not given) of the
  // colour in each channel; the colour an Rgb, a Color or a braced list.
  ::testing::AssertionResult pixelIs(int x, int y, Rgb want, int tolerance = -1) const {
    return pixelIs<Rgb>(x, y, want, tolerance);
  }
  template <class C>
  ::testing::AssertionResult pixelIs(int x, int y, const C& want, int tolerance = -1) const {
    if (tolerance < 0) tolerance = pixelTolerance;
    const uint8_t* p = at(x, y);
    if (std::abs(p[0] - int(want.r)) <= tolerance && std::abs(p[1] - int(want.g)) <= tolerance &&
        std::abs(p[2] - int(want.b)) <= tolerance)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", "
                                         << int(p[1]) << ", " << int(p[2]) << "), not (" << int(want.r) << ", "
                                         << int(want.g) << ", " << int(want.b) << ")";
  }

  int pixelTolerance = 3;
  TempHome home;
  gametest::GameFolder folder;
  HMApp* app = nullptr;
  HMProfileManager* store = nullptr;
  HMProfileManager* ownStore = nullptr;
  GLVideoDriver* video = nullptr;
  GameMode* base = nullptr;
  std::vector<uint8_t> rgba;
};

// The sample case's packs, the quiet player "Ann" and a HUD, over a base
// that clears the screen.
class GLContentTest : public GLAppTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startOverContent());
    makeQuietPlayer();
    pushBase();
    hud = new HUD();
    HUD::current = hud;
  }
  void TearDown() override {
    delete hud;
    HUD::current = nullptr;
    GLAppTest::TearDown();
  }
  // A frame played and read back while the mode is on top; false once it
  // has ended and gone.
  bool frameOf(GameMode* mode) {
    frame();
    if (app->getTopMode() != mode) return false;
    draw();
    return true;
  }

  HUD* hud = nullptr;
};

}  // namespace glapptest
