// The bridge between the application object and the platform: the render
// pass reads real modes (lowest drawn one up, layers ascending, cursor
// last), and pumped events reach GameApp.
#include <gtest/gtest.h>

#include "testing/fakeplatform.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "platform/gameappbridge.h"
#include "platform/sdlimage.h"
#include "recording3ddriver.h"
#include "videotesthost.h"

namespace {

using Qel::SmartPtr;

TEST(GameAppBridgeTest, RenderPassDrawsTheModeStackLayersAscendingWithTheCursorLast) {
  GameApp app;
  FakePlatform* platform = new FakePlatform();  // the application deletes it
  app.setPlatform(platform);
  platform->setMousePosition(33, 44);
  GameAppBridge bridge(&app);
  Recording3DDriver driver;
  driver.setHost(&bridge);
  driver.init(SmartPtr<Image>());
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));

  SmartPtr<Image> image = new SDLImage(makeRGBASurface(8, 8, [](int, int) { return rgba(0, 0, 0, 255); }));
  auto add = [&](GameMode* mode, const char* name, int layer) {
    SmartPtr<Sprite> s = new Sprite(image, 0, 0, layer);
    driver.names[s.get()] = name;
    mode->addSprite(s);
  };
  GameMode* covered = new GameMode();
  covered->setFlags(GameMode::FLAG_ACTIVE | GameMode::FLAG_VISIBLE);
  add(covered, "covered", 0);
  GameMode* lower = new GameMode();
  lower->setFlags(GameMode::FLAG_ACTIVE | GameMode::FLAG_VISIBLE | GameMode::FLAG_CLEAR);
  add(lower, "lower-5", 5);
  add(lower, "lower-1", 1);
  add(lower, "lower-3a", 3);
  add(lower, "lower-3b", 3);
  GameMode* top = new GameMode();
  top->setFlags(GameMode::FLAG_ACTIVE | GameMode::FLAG_VISIBLE | GameMode::FLAG_SEE_THROUGH);
  add(top, "top-2", 2);
  add(top, "top-0", 0);
  app.pushMode(covered);
  app.pushMode(lower);
  app.pushMode(top);

  EXPECT_EQ(bridge.getModeCount(), 3);
  EXPECT_EQ(bridge.getLowestDrawnMode(), 1);
  driver.setCursorImage(image);
  driver.names[driver.getCursorSprite().get()] = "cursor";
  driver.render();
  // Within a layer the sprite added last comes first.
  const std::vector<std::string> want = {"clear",    "lower-1", "lower-3b", "lower-3a",
                                         "lower-5",  "top-0",   "top-2",    "cursor"};
  EXPECT_EQ(driver.calls, want);
  EXPECT_EQ(driver.getCursorSprite()->getX(), 33);
  EXPECT_EQ(driver.getCursorSprite()->getY(), 44);
}

}  // namespace
