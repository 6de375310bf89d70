// The built program on the sample case's packs that the build puts beside it:
// it starts, opens its window and ends normally when asked to quit.
#include "smokekit.h"

namespace {

TEST(GLProgramTest, StartsOnTheSampleCaseAndQuitsCleanly) {
  TempHome home;
  smoke::Smoke program(home);
  // Waits for the program's own progress to the end of its start-up.
  ASSERT_TRUE(program.start());
  // SDL turns the termination signal into a quit request.
  program.requestQuit();
  EXPECT_EQ(program.waitExit(20.0), 0);
  std::string text = program.log();
  EXPECT_NE(text.find("G: +cutscenes.dat\nG: +lang\nP: Installed language 'en'\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("EXCEPTION"), std::string::npos) << text;
  ASSERT_GE(text.size(), 14u);
  EXPECT_EQ(text.substr(text.size() - 14), "M: == END ==\n\n");
}

}  // namespace
