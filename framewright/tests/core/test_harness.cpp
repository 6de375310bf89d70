/*
 * Tests the fakes that other tests lean on: a platform whose events, input state and clock are
 * scripted, and a video driver that logs its calls. Pushed events wait in a queue until pollEvents
 * hands them to the sink, which writes each one as a line of text. The tests compare whole logs,
 * so a missing, extra or reordered call fails as well as a wrong argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fakeplatform.h"
#include "platform/dummyaudiodriver.h"
#include "testing/recordingvideodriver.h"

namespace {

using Events = std::vector<std::string>;

class FakePlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { platform.setSink(&sink); }

  FakePlatform platform;
  RecordingPlatformSink sink;
};

TEST_F(FakePlatformTest, KeyPressGivesItsCharacterOnlyWhenNotTaken) {
  // The third argument is the character that follows the key press. 'a' is 97, so one push gives
  // "keyDown 97 0" and then "char 97".
  platform.pushKeyDown('a', 0, 'a');
  platform.pushKeyUp('a', 0);
  platform.pushKeyDown(282, 0);  // no character
  platform.pollEvents();
  EXPECT_EQ(sink.events, (Events{"keyDown 97 0", "char 97", "keyUp 97 0", "keyDown 282 0"}));
  EXPECT_FALSE(platform.isKeyDown('a'));
  EXPECT_TRUE(platform.isKeyDown(282));

  sink.events.clear();
  // With the sink reporting the key as handled, the character 'B' must be held back. The modifier
  // 0x40 is logged in decimal, as 64.
  sink.keyDownHandled = true;
  platform.pushKeyDown('b', 0x40, 'B');
  platform.pollEvents();
  EXPECT_EQ(sink.events, (Events{"keyDown 98 64"}));
}

TEST_F(FakePlatformTest, RunsOfMovesAreCoalescedInTheirPlace) {
  // The ten moves shrink to the last one, 10 20. The button events end that run, so the two later
  // moves form a run of their own and shrink to 51 61 instead of replacing the first.
  for (int i = 1; i <= 10; ++i) platform.pushMouseMove(i, 2 * i);
  platform.pushMouseButtonDown(1, 30, 40);
  platform.pushMouseButtonUp(1, 30, 40);
  platform.pushMouseMove(50, 60);
  platform.pushMouseMove(51, 61);
  platform.pollEvents();
  EXPECT_EQ(sink.events,
            (Events{"mouseMove 10 20", "buttonDown 1 30 40", "buttonUp 1 30 40", "mouseMove 51 61"}));
  EXPECT_EQ(platform.getPendingEventCount(), 0);

  // A pump with no motion dispatches no move.
  sink.events.clear();
  platform.pollEvents();
  EXPECT_TRUE(sink.events.empty());
  // Pumps are counted even when the queue is empty.
  EXPECT_EQ(platform.getPollCount(), 2);
}

TEST_F(FakePlatformTest, ButtonNumbersBecomeBits) {
  // Button n from 1 to 5 becomes the bit 1 << (n - 1), so 3 gives 4. Numbers outside that range,
  // such as 0 and 6, give 0.
  struct Case {
    int button, mask;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {0, 0}, {6, 0}};
  for (const Case& c : cases) EXPECT_EQ(FakePlatform::buttonMask(c.button), c.mask) << c.button;

  platform.pushMouseButtonDown(3, 5, 6);
  platform.pollEvents();
  // The sink receives the bit mask, 4, while isMouseButtonDown below takes the button number, 3.
  // Mixing up the two would ask about another button.
  EXPECT_EQ(sink.events, (Events{"buttonDown 4 5 6"}));
  EXPECT_TRUE(platform.isMouseButtonDown(3));
  EXPECT_FALSE(platform.isMouseButtonDown(1));
  int x = 0, y = 0;
  platform.getMousePosition(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  platform.pushMouseButtonUp(3, 5, 6);
  platform.pollEvents();
  EXPECT_FALSE(platform.isMouseButtonDown(3));
}

TEST_F(FakePlatformTest, StateThatTestsSet) {
  platform.setMouseButtonDown(2, true);
  EXPECT_TRUE(platform.isMouseButtonDown(2));
  platform.setKeyDown(13, true);
  EXPECT_TRUE(platform.isKeyDown(13));
  // Keys outside the table read as not pressed. KEY_COUNT is the first number past its end.
  EXPECT_FALSE(platform.isKeyDown(-1));
  EXPECT_FALSE(platform.isKeyDown(FakePlatform::KEY_COUNT));
  platform.setModState(0x100);
  EXPECT_EQ(platform.getModState(), 0x100);
  platform.setMousePosition(512, 384);
  int x = 0, y = 0;
  platform.getMousePosition(&x, &y);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
}

TEST_F(FakePlatformTest, ClockMovesOnlyWhenTold) {
  EXPECT_EQ(platform.getTicks(), 0u);
  platform.advanceTicks(16);
  // A delay moves the clock at once instead of waiting, so 16 + 4 gives 20 ticks. Only the 4
  // counts as delayed time.
  platform.delay(4);
  EXPECT_EQ(platform.getTicks(), 20u);
  EXPECT_EQ(platform.getDelayedTotal(), 4u);
  platform.setTicks(1000);
  EXPECT_EQ(platform.getTicks(), 1000u);
}

TEST_F(FakePlatformTest, EventsScriptedDuringThePumpWaitForTheNextOne) {
  struct Reentrant : RecordingPlatformSink {
    FakePlatform* platform = nullptr;
    bool dispatchKeyDown(int key, int modifiers) override {
      // The push happens while the pump is handing out events. Were it delivered in the same pump,
      // a handler that answers its own key with another push would never let the pump end.
      if (key == 'a') platform->pushKeyDown('b', 0);
      return RecordingPlatformSink::dispatchKeyDown(key, modifiers);
    }
  } reentrant;
  reentrant.platform = &platform;
  platform.setSink(&reentrant);
  platform.pushKeyDown('a', 0);
  platform.pollEvents();
  EXPECT_EQ(reentrant.events, (Events{"keyDown 97 0"}));
  platform.pollEvents();
  EXPECT_EQ(reentrant.events, (Events{"keyDown 97 0", "keyDown 98 0"}));
}

TEST_F(FakePlatformTest, ShutdownReleasesTheDriversAndMayRepeat) {
  platform.createDrivers();
  platform.init();
  ASSERT_NE(platform.getRecordingVideoDriver(), nullptr);
  ASSERT_NE(platform.getDummyAudioDriver(), nullptr);
  EXPECT_TRUE(platform.getDummyAudioDriver()->open());
  platform.openUrl("https://example.invalid/");
  EXPECT_EQ(platform.getOpenedUrls(), (Events{"https://example.invalid/"}));
  // The first shutdown drops both drivers, so the second one has to cope with having none. The
  // counter still goes up for each call.
  platform.shutdown();
  EXPECT_EQ(platform.getVideoDriver(), nullptr);
  EXPECT_EQ(platform.getAudioDriver(), nullptr);
  platform.shutdown();
  EXPECT_EQ(platform.getInitCount(), 1);
  EXPECT_EQ(platform.getShutdownCount(), 2);
}

TEST(RecordingVideoDriverTest, ModeChangesAreRecordedAndKept) {
  RecordingVideoDriver driver;
  driver.init(Qel::SmartPtr<Image>());
  EXPECT_TRUE(driver.isInitialised());
  // The stencil flag adds 0x20 to 0x0C, which gives the 0x2c seen in the log.
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0x0C | IVideoDriver::MODE_STENCIL));
  int w = 0, h = 0;
  driver.getSize(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_EQ(driver.getColorDepth(), 32);
  EXPECT_FALSE(driver.isFullscreen());

  // Fullscreen adds bit 0x01 to the kept flags, taking 0x2C to 0x2D and leaving size and depth
  // alone.
  driver.setFullscreen(true);
  EXPECT_TRUE(driver.isFullscreen());
  EXPECT_EQ(driver.getModeFlags(), 0x2D);
  // A request for 15 bits selects the 16-bit mode: bit 0x08 is cleared, 0x2D becomes 0x25, and the
  // depth reads back as 16. The log keeps the 15 that was asked for.
  EXPECT_TRUE(driver.setColorDepth(15));
  EXPECT_EQ(driver.getModeFlags(), 0x25);
  EXPECT_EQ(driver.getColorDepth(), 16);

  // A failing mode leaves the current one.
  driver.setModeResult(false);
  EXPECT_FALSE(driver.setVideoMode(800, 600, 0));
  EXPECT_EQ(driver.getWidth(), 1024);
  EXPECT_EQ(driver.getModeFlags(), 0x25);

  // The two convenience setters log themselves first and then go through setVideoMode with the
  // kept size, hence the pairs. The refused 800 x 600 mode is logged too, although it changed
  // nothing.
  EXPECT_EQ(driver.getCalls(), (Events{"init", "setVideoMode 1024 768 0x2c", "setFullscreen 1",
                                       "setVideoMode 1024 768 0x2d", "setColorDepth 15",
                                       "setVideoMode 1024 768 0x25", "setVideoMode 800 600 0x00"}));
}

TEST(RecordingVideoDriverTest, FrameCallsAndCursorState) {
  RecordingVideoDriver driver;
  EXPECT_TRUE(driver.isCursorShown());
  EXPECT_TRUE(driver.isCustomCursor());
  // Renders are only counted; the call list checked below has no entry for them.
  for (int i = 0; i < 3; ++i) driver.render();
  driver.clearTo(Color(1, 2, 3, 4));
  driver.present();
  driver.showCursor(false);
  driver.setCustomCursor(false);
  driver.setCaption("Hollow");
  driver.setViewOrigin(7, 8);
  EXPECT_EQ(driver.getRenderCount(), 3);
  EXPECT_EQ(driver.getPresentCount(), 1);
  ASSERT_EQ(driver.getClearColors().size(), 1u);
  EXPECT_EQ(driver.getClearColors()[0], Color(1, 2, 3, 4));
  EXPECT_FALSE(driver.isCursorShown());
  EXPECT_FALSE(driver.isCustomCursor());
  EXPECT_EQ(driver.getCaption(), "Hollow");
  EXPECT_EQ(driver.getViewOriginX(), 7);
  EXPECT_EQ(driver.getViewOriginY(), 8);
  EXPECT_EQ(driver.getCursorSprite().get(), nullptr);
  EXPECT_EQ(driver.getCalls(), (Events{"clear 1 2 3 4", "present", "showCursor 0", "setCustomCursor 0",
                                       "setCaption Hollow", "setViewOrigin 7 8"}));
  // The alpha format keeps alpha in the top byte of 32 bits. The opaque format marks its lack of
  // alpha with a mask of 0.
  VideoPixelFormat alpha = driver.getAlphaFormat();
  EXPECT_EQ(alpha.bitsPerPixel, 32);
  EXPECT_EQ(alpha.alphaMask, 0xFF000000u);
  EXPECT_EQ(driver.getOpaqueFormat().alphaMask, 0u);
}

}  // namespace
