// The game's start-up on the SDL platform with the OpenGL driver, on a
// virtual X server: the 1024 x 768 window with its caption, the theme's
// pictures drawn, and a cursor context changing the driver's cursor sprite.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "graphics/sprite.h"
#include "hmcursormanager.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"
#include "ui/theme.h"

namespace {

TEST(GLStartUpTest, TheWindowOpensWithTheThemeAndTheCursorContexts) {
  TempHome home;
  gametest::GameFolder folder;
  folder.writePacks(gametest::defaultPacks());
  openLogPath((home / "test.log").c_str());
  setConfigFileName("hm", "Brightwell\\Hollowmere");
  apptest::Events events;
  HMApp* app = new HMApp();
  try {
    app->onInitApp();
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  auto* video = dynamic_cast<GLVideoDriver*>(app->getVideoDriver());
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->getWidth(), 1024);
  EXPECT_EQ(video->getHeight(), 768);
  char* caption = nullptr;
  SDL_WM_GetCaption(&caption, nullptr);
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption, "Hollowmere Test");

  // A mode showing the theme's button picture (blue, 40 x 20) at (100, 100).
  auto* mode = new apptest::RecMode("menu", &events);
  mode->addFlags(GameMode::FLAG_CLEAR);
  mode->addSprite(Qel::SmartPtr<Sprite>(new Sprite(app->getTheme()->getButtonStyle("")->stateImage[0], 100, 100, 0)));
  app->pushMode(mode);
  getCursorManager()->setContext("HMHourglass", true);
  int last = static_cast<int>(app->getTicks()), next = last;
  app->frameStep(last, next, false);

  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(video->readFrame(rgba, width, height));
  ASSERT_EQ(width, 1024);
  const uint8_t* inside = &rgba[(110 * width + 120) * 4];
  EXPECT_EQ(inside[0], 0);
  EXPECT_EQ(inside[1], 0);
  EXPECT_EQ(inside[2], 255);
  const uint8_t* outside = &rgba[(300 * width + 300) * 4];
  EXPECT_EQ(outside[2], 0);

  Qel::SmartPtr<Sprite> cursor = video->getCursorSprite();
  ASSERT_TRUE(cursor);
  ASSERT_TRUE(cursor->getImage());
  EXPECT_EQ(cursor->getImage()->getWidth(), 9);
  EXPECT_TRUE(video->isCursorShown());

  delete app;
  EXPECT_EQ(getCursorManager(), nullptr);
  closeLogFile();
}

}  // namespace
