// The smoke kit reads windows from the X server itself; what it reads must
// be what ImageMagick reads from xwd's dump of the same window, and the PNG
// it writes must read back the same.
#include "smokekit.h"

namespace {

using namespace smoke;

TEST(SmokeKitTest, AWindowReadsAsImageMagickReadsItsDumpAndItsPngReadsBack) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  if (!tool("command -v xwd") || !tool("command -v convert") || !tool("command -v display"))
    GTEST_SKIP() << "xwd and ImageMagick are needed (scripts/install-deps.sh installs them)";
  TempHome home;
  const std::string dump = home.path() + "/root.xwd", ppm = home.path() + "/root.ppm";
  // A picture with every channel varying, drawn on the root window.
  ASSERT_TRUE(tool("convert -size 64x128 gradient:'#ff2000-#10f0a0' " + home.path() + "/g.png"));
  // display sets the root's background and ends with status 1 under Xvfb.
  tool("display -window root " + home.path() + "/g.png");
  Picture own, theirs;
  ASSERT_TRUE(grabWindow(rootWindow(), own.width, own.height, own.rgb));
  ASSERT_TRUE(tool("xwd -silent -root -out " + dump));
  ASSERT_TRUE(tool("convert xwd:" + dump + " ppm:" + ppm));
  ASSERT_TRUE(readPpm(ppm, theirs));
  ASSERT_EQ(own.width, theirs.width);
  ASSERT_EQ(own.height, theirs.height);
  EXPECT_TRUE(own.rgb == theirs.rgb);
  // Not one flat colour: the channels were told apart.
  EXPECT_GT(measure(own).colours, 2);
  // The kit's own PNG reads back as the same pixels.
  const std::string png = home.path() + "/own.png", back = home.path() + "/back.ppm";
  ASSERT_TRUE(writePng(png, own.width, own.height, own.rgb));
  ASSERT_TRUE(tool("convert " + png + " ppm:" + back));
  Picture again;
  ASSERT_TRUE(readPpm(back, again));
  EXPECT_TRUE(again.width == own.width && again.height == own.height && again.rgb == own.rgb);
}

}  // namespace
