// The built program on the sample case's packs that the build puts beside it:
// it starts, opens its window and ends normally when asked to quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "temphome.h"

extern char** environ;

namespace {

TEST(GLProgramTest, StartsOnTheSampleCaseAndQuitsCleanly) {
  TempHome home;
  std::string log = home / "data/Brightwell/Hollowmere/hm.log";
  char* argv[] = {const_cast<char*>(HM_GAME_EXE), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, HM_GAME_EXE, nullptr, nullptr, argv, environ), 0);
  // Waits for the program (not for time in the code under test): at most
  // about 30 s for the start-up to be logged.
  bool started = false;
  for (int i = 0; i < 600 && !started; ++i) {
    started = TempHome::read(log).find("P: Finished onInitApp\n") != std::string::npos;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // SDL turns the termination signal into a quit request.
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(started) << TempHome::read(log);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string text = TempHome::read(log);
  EXPECT_NE(text.find("G: +cutscenes.dat\nG: +lang\nP: Installed language 'en'\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("EXCEPTION"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 14), "M: == END ==\n\n");
}

}  // namespace
