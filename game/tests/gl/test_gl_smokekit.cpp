// The smoke kit reads xwd's window dumps itself; what it reads must be what
// ImageMagick reads from the same dump.
#include "smokekit.h"

namespace {

using namespace smoke;

void expectSameAsConvert(const std::string& dump, const std::string& ppm) {
  Picture own, theirs;
  ASSERT_TRUE(readXwd(dump, own));
  ASSERT_TRUE(tool("convert xwd:" + dump + " ppm:" + ppm));
  ASSERT_TRUE(readPpm(ppm, theirs));
  ASSERT_EQ(own.width, theirs.width);
  ASSERT_EQ(own.height, theirs.height);
  EXPECT_TRUE(own.rgb == theirs.rgb);
  // Not one flat colour: the channels were told apart.
  EXPECT_GT(measure(own).colours, 2);
}

TEST(SmokeKitTest, AWindowDumpReadsAsImageMagickReadsIt) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  const std::string dump = home.path() + "/root.xwd", ppm = home.path() + "/root.ppm";
  // A picture with every channel varying, drawn on the root window.
  ASSERT_TRUE(tool("convert -size 64x128 gradient:'#ff2000-#10f0a0' " + home.path() + "/g.png"));
  // display sets the root's background and ends with status 1 under Xvfb.
  tool("display -window root " + home.path() + "/g.png");
  ASSERT_TRUE(tool("xwd -silent -root -out " + dump));
  expectSameAsConvert(dump, ppm);
}

}  // namespace
