/*
 * Checks the folder lookups on a temporary home and the crash hook on real crashes. The folder
 * tests compare returned paths with paths below the TempHome and look at the disk for what was
 * made or left behind. The crash tests fork, because the hook ends the process: the child sets the
 * log path, installs the handlers and crashes, while the parent waits for it and then judges the
 * exit code and the log file.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/crashhook.h"
#include "platform/userfolder.h"
#include "qel2/trace.h"
#include "temphome.h"

namespace fs = std::filesystem;

namespace {

// Counts direct entries without descending. The iterator skips "." and "..", so an empty folder
// gives 0; a missing one throws.
int entriesIn(const std::string& folder) {
  int n = 0;
  for (auto& e : fs::directory_iterator(folder)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(UserFolderTest, MakesEachLevelOfTheSubPathPrivately) {
  TempHome home;
  // Doubled and leading backslashes name the same folders.
  Qel::String folder = getUserDataFolder("\\Brightwell\\\\Hollowmere");
  std::string expected = home / "data/Brightwell/Hollowmere/";
  EXPECT_STREQ(folder.getChars(), expected.c_str());
  struct stat info;
  ASSERT_EQ(stat(expected.c_str(), &info), 0);
  // The mask drops the file type bits, leaving owner-only access.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(entriesIn(expected), 0);  // the writability probe leaves nothing
  EXPECT_STREQ(getUserDataFolder("Brightwell/Hollowmere").getChars(), expected.c_str());
}

TEST(UserFolderTest, FallsBackToHomeAndRefusesAPartlyBuiltPath) {
  TempHome home;
  unsetenv("XDG_DATA_HOME");
  EXPECT_STREQ(getUserDataFolder(nullptr).getChars(), (home / ".local/share/").c_str());
  // A file where a level should go: no partly built path.
  TempHome::write(home / ".local/share/Brightwell", "x");
  // An empty string reports the failure, so a caller can't mistake the part that exists for the
  // result.
  EXPECT_STREQ(getUserDataFolder("Brightwell\\Hollowmere").getChars(), "");
}

TEST(UserFolderTest, WritableProbe) {
  TempHome home;
  std::string folder = home.path() + "/";
  EXPECT_TRUE(isFolderWritable(folder.c_str()));
  EXPECT_EQ(entriesIn(home.path()), 0);
  EXPECT_FALSE(isFolderWritable((home / "missing/").c_str()));
  EXPECT_FALSE(isFolderWritable(nullptr));
}

TEST(UserFolderTest, FullPathAndCurrentFolder) {
  Qel::String cwd = getCurrentFolder();
  ASSERT_GT(cwd.length(), 0);
  EXPECT_EQ(cwd.at(-1), '/');
  EXPECT_STREQ(getFullPath("/a/./b/../c").getChars(), "/a/c");
  EXPECT_STREQ(getFullPath("x/y/").getChars(), (cwd + "x/y/").getChars());
  // The parent of the root is the root itself.
  EXPECT_STREQ(getFullPath("/..").getChars(), "/");
  EXPECT_STREQ(getFullPath("").getChars(), "");
}

// --- crash hook ---

// A real fault, which the undefined-behaviour checker must not catch first.
__attribute__((no_sanitize("undefined"))) void crashBySegv() {
  // Volatile keeps the compiler from dropping the store.
  volatile int* p = nullptr;
  *p = 1;
}
void crashByAbort() { std::abort(); }
void crashByUncaughtException() { throw std::runtime_error("nobody catches this"); }

struct CrashCase {
  const char* name;
  void (*crash)();
  const char* firstLine;
};

// Test names show the case name, not the bytes of the record.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class CrashHookTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashHookTest, ChildWritesTheCrashLinesAndExitsWithOne) {
  TempHome home;
  std::string log = home / "game.log";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setCrashLogPath(log.c_str());
    initSignals();
    QTRACE();
    Qel::TraceFrame::setNote("reading scene 7");
    // Outside the test's exception guard: an exception reaches terminate.
    auto crash = GetParam().crash;
    // An exception leaving a noexcept function calls std::terminate. Without this, gtest's handler
    // in the child would catch it and the child would carry on as a second test run.
    [crash]() noexcept { crash(); }();
    // 7 differs from the expected 1, so a crash function that returns fails the parent's check.
    _exit(7);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string text = TempHome::read(log);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind(std::string(GetParam().firstLine) + "M: ----- Stack trace -----\n", 0), 0u) << text;
  EXPECT_NE(text.find("M: [00] "), std::string::npos) << text;
  EXPECT_NE(text.find(" - reading scene 7\n"), std::string::npos) << text;
  std::string tail = "**\nM: == END ==\n\n";
  // Keeps the unsigned subtraction below from wrapping on a short log.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// The signal number stands in decimal and then in hex, so 11 is followed by B. The uncaught
// exception is expected as 0, not as the 6 of an abort.
INSTANTIATE_TEST_SUITE_P(Signals, CrashHookTest,
                         ::testing::Values(CrashCase{"Segv", crashBySegv, "M: ** SIG 11 [B]"},
                                           CrashCase{"Abort", crashByAbort, "M: ** SIG 6 [6]"},
                                           CrashCase{"Uncaught", crashByUncaughtException, "M: ** SIG 0 [0]"}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

}  // namespace
