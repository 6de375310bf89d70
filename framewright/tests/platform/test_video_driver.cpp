/*
 * Checks the conversion between colour depths and depth codes, and how a display scale travels
 * from the platform to its video driver. The conversions are static and run on tables; the scale
 * tests need objects, and there the order of setting the scale and creating the drivers matters.
 */
#include <gtest/gtest.h>

#include "testing/fakeplatform.h"
#include "platform/ivideodriver.h"
#include "testing/recordingvideodriver.h"

namespace {

TEST(VideoDriverTest, DepthCodeFromBits) {
  struct Case {
    int bits, code;
  } cases[] = {{15, 4}, {16, 4}, {24, 8}, {32, 12}, {8, 0}, {0, 0}, {-1, 0}, {17, 0}, {64, 0}};
  for (const Case& c : cases) EXPECT_EQ(IVideoDriver::depthCodeFromBits(c.bits), c.code) << c.bits;
}

// The depth sits in the bits 0x0C: 0x2D & 0x0C is 0x0C and gives 32, while 0x31 & 0x0C is 0 and
// gives 0. With -1 both bits are set, hence 32.
TEST(VideoDriverTest, BitsFromDepthCodeReadsOnlyTheDepthBits) {
  struct Case {
    int flags, bits;
  } cases[] = {
      {0x00, 0}, {0x04, 16}, {0x08, 24}, {0x0C, 32},
      // Full screen, no frame and stencil bits are ignored.
      {0x2D, 32}, {0x31, 0}, {0x15, 16}, {0x29, 24}, {-1, 32},
  };
  for (const Case& c : cases) EXPECT_EQ(IVideoDriver::bitsFromDepthCode(c.flags), c.bits) << c.flags;
}

// 15 comes back as 16 because both share code 4.
TEST(VideoDriverTest, DepthCodesRoundTrip) {
  struct Case {
    int bits, back;
  } cases[] = {{15, 16}, {16, 16}, {24, 24}, {32, 32}, {8, 0}, {0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(IVideoDriver::bitsFromDepthCode(IVideoDriver::depthCodeFromBits(c.bits)), c.back) << c.bits;
}

TEST(VideoDriverTest, DisplayScaleStartsAtOne) {
  RecordingVideoDriver driver;
  EXPECT_EQ(driver.getDisplayScale(), 1.0f);
  driver.setDisplayScale(1.5f);
  EXPECT_EQ(driver.getDisplayScale(), 1.5f);
}

TEST(PlatformTest, DriversAppearWithCreateDrivers) {
  FakePlatform platform;
  EXPECT_EQ(platform.getDisplayScale(), 1.0f);
  EXPECT_EQ(platform.getVideoDriver(), nullptr);
  EXPECT_EQ(platform.getAudioDriver(), nullptr);
  platform.createDrivers();
  EXPECT_NE(platform.getVideoDriver(), nullptr);
  EXPECT_NE(platform.getAudioDriver(), nullptr);
}

TEST(PlatformTest, DisplayScaleReachesTheVideoDriver) {
  FakePlatform platform;
  platform.setDisplayScale(2.0f);  // no driver yet: stored only
  EXPECT_EQ(platform.getDisplayScale(), 2.0f);
  platform.createDrivers();
  // Differs from the stored 2.0, so the driver's value must come from this call.
  platform.setDisplayScale(1.25f);
  EXPECT_EQ(platform.getDisplayScale(), 1.25f);
  EXPECT_EQ(platform.getVideoDriver()->getDisplayScale(), 1.25f);
}

}  // namespace
