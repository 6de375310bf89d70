// The entry's parts in-process: window class and lock names, the call-trace
// printer, the exception report and the crash handler in a forked child.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "apptestkit.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "gamemain.h"
#include "platform/crashhook.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "temphome.h"

using Qel::List;
using Qel::String;

namespace {

// Exercises the entry's helpers with tables of input, and gameMain itself with a factory that
// supplies a small application. Most results are read back as text from a log in a temporary home,
// compared at its start, at its end or by search. gameMain changes the working directory and can
// leave its application object behind, so the fixture restores the first and the test deletes the
// second. The crash runs in a forked child because the handler ends the process, and the parent
// judges it by exit status and log.
List<String> tokensOf(const std::vector<std::string>& words) {
  List<String> tokens;
  for (const std::string& w : words) tokens.add(String(w.c_str()));
  return tokens;
}

// The token after an exact, case-sensitive "--wndclass" becomes the class. When the switch comes
// last nothing follows it, so the default stays. A name is cut at 259 characters, so 300 come back
// as 259.
TEST(GameMainTest, WindowClassFromTheCommandLine) {
  struct Case {
    std::vector<std::string> tokens;
    std::string expected;
  } cases[] = {
      {{}, "Quarrystone::hm"},
      {{"--lang", "de"}, "Quarrystone::hm"},
      {{"--wndclass", "Other"}, "Other"},
      {{"x", "--wndclass", "Second", "y"}, "Second"},
      {{"x", "--wndclass"}, "Quarrystone::hm"},
      {{"--WNDCLASS", "Other"}, "Quarrystone::hm"},
      {{"--wndclass", std::string(300, 'c')}, std::string(259, 'c')},
  };
  for (const Case& c : cases) EXPECT_EQ(getWindowClass(tokensOf(c.tokens)).getChars(), c.expected);
}

// HM_RANDOM_SEED fixes the seed of new generators; a bad or missing value
// gives the clock back.
TEST(GameMainTest, TheSeedingHookFixesNewGenerators) {
  // Builds a new generator for each draw, since the fixed seed acts on generators as they are
  // created.
  const auto firstDraw = [] {
    Qel::Random random;
    return random.nextUInt32();
  };
  Qel::Random fixed;
  // The reference: seeding by hand must give the same first number as the hook.
  fixed.seed(1234);
  const uint32_t expected = fixed.nextUInt32();
  setenv("HM_RANDOM_SEED", "1234", 1);
  applyRandomSeedFromEnvironment();
  EXPECT_EQ(firstDraw(), expected);
  // The same number again shows that every new generator starts from the seed, rather than
  // continuing one sequence.
  EXPECT_EQ(firstDraw(), expected);
  for (const char* bad : {"12x", ""}) {
    setenv("HM_RANDOM_SEED", bad, 1);
    applyRandomSeedFromEnvironment();
    EXPECT_NE(firstDraw(), expected) << bad;
  }
  // The setting outlives this test, so the variable is removed and read again for the tests that
  // follow.
  unsetenv("HM_RANDOM_SEED");
  applyRandomSeedFromEnvironment();
}

// Letters, dots, dashes and underscores stay, while each other character here turns into one
// underscore, so "::" gives two. With the slashes gone, "../../etc/passwd" can't name another
// folder.
TEST(GameMainTest, LockFileNamesAreSanitised) {
  const char* const cases[][2] = {
      {"Quarrystone::hm", "Quarrystone__hm.lock"},
      {"../../etc/passwd", ".._.._etc_passwd.lock"},
      {"a b\tc-d_e.f", "a_b_c-d_e.f.lock"},
      {"", ".lock"},
  };
  for (const auto& c : cases) EXPECT_STREQ(getLockFileName(c[0]).getChars(), c[1]) << c[0];
  // The name is cut to 64 characters before the suffix is added, giving 69 in all.
  EXPECT_EQ(std::string(getLockFileName(std::string(100, 'x').c_str()).getChars()), std::string(64, 'x') + ".lock");
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_log = home / "test.log";
    openLogPath(m_log.c_str());
  }
  void TearDown() override { closeLogFile(); }
  // Reads the file while the log is still open, so it depends on each line having reached the disk
  // by then.
  std::string logText() { return TempHome::read(m_log); }

  TempHome home;
  std::string m_log;
};

// Three frames on the live stack, then a snapshot of it.
Qel::TraceSnapshot* snapshotOfThreeFrames() {
  // A last argument of 1, as in the second frame, prints as a "$" before the name.
  Qel::TraceFrame a("outer()", "a.cpp", 10, 0);
  Qel::TraceFrame b("middle()", "b.cpp", 20, 1);
  Qel::TraceFrame c("inner()", "c.cpp", 30, 0);
  // Goes to the innermost frame. The percent signs must come out as they are, not be taken for a
  // format.
  Qel::TraceFrame::setNote("100% done %s");
  // The frames end on return, so the snapshot has to keep what it needs to print. The caller
  // deletes it.
  return new Qel::TraceSnapshot();
}

TEST_F(LogTest, StackTraceCountsDownToTheInnermostFrame) {
  Qel::TraceSnapshot* snapshot = snapshotOfThreeFrames();
  printStackTrace(snapshot);
  delete snapshot;
  // A null snapshot is allowed and prints the "not available" line.
  printStackTrace(nullptr);
  std::string log = logText();
  EXPECT_EQ(log.rfind("M: ----- Stack trace -----\n", 0), 0u);
  // The frames below the three are the test runner's.
  std::string tail =
      "M: [02] outer() [a.cpp 10]\nM: [01] $middle() [b.cpp 20]\nM: [00] inner() [c.cpp 30] - 100% done %s\n"
      "M: ----- Stack trace not available -----\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

// Fails during initialisation with percent signs in its message, to show that the report copies
// the text literally. QTRACE puts the method's name into the trace.
class ThrowingApp : public GameApp {
 public:
  void onInitApp() override {
    QTRACE();
    QTHROW(Qel::FatalErrorException, "100% broken %s %d");
  }
};

class QuickApp : public GameApp {
 public:
  void onInitApp() override {
    auto* platform = new apptest::TestPlatform();
    platform->createDrivers();
    setPlatform(platform);
    initApp(1024, 768, 0, Qel::SmartPtr<Image>());
    // Asks for the stop, with exit code 0, before initialisation has returned, so the run ends by
    // itself.
    stopRunning(0);
  }
  void onExitApp() override {}
};

class GameMainRunTest : public ::testing::Test {
 protected:
  void SetUp() override { m_cwd = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(m_cwd); }
  std::string logText() { return TempHome::read(home / "data/Brightwell/Hollowmere/hm.log"); }
  // Takes the words by value because argv needs writable characters. The closing null is not
  // counted: {"one"} makes three entries and an argc of 2.
  int run(GameAppFactory factory, std::vector<std::string> words) {
    std::vector<char*> argv;
    // Not a real path, so the folder that gameMain changes to can't have come from argv[0].
    argv.push_back(const_cast<char*>("(dummy)"));
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return gameMain(static_cast<int>(argv.size()) - 1, argv.data(), factory);
  }

  TempHome home;
  std::filesystem::path m_cwd;
};

TEST_F(GameMainRunTest, AReportedExceptionEndsWithOneAndItsMessageUnchanged) {
  EXPECT_EQ(run([]() -> GameApp* { return new ThrowingApp(); }, {}), 1);
  // main leaves the application object to the ending process.
  ASSERT_NE(GameApp::getInstance(), nullptr);
  // Removed by hand so that the next test doesn't start with this instance still in place.
  delete GameApp::getInstance();
  std::string log = logText();
  EXPECT_NE(log.find("\nM: == STARTUP ==\n"), std::string::npos);
  EXPECT_EQ(log.find("M: Have args"), std::string::npos);
  EXPECT_NE(log.find("\nM: ******************** EXCEPTION ********************\nM:\nM: Error : 100% broken %s %d ["),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("M:\nM: ----- Stack trace -----\n"), std::string::npos);
  EXPECT_NE(log.find("ThrowingApp::onInitApp"), std::string::npos);
  size_t end = log.find("M: ***************************************************\nM: == END ==\n\n");
  EXPECT_NE(end, std::string::npos);
  // main changed to the program's folder.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST_F(GameMainRunTest, ANormalEndReturnsZero) {
  EXPECT_EQ(run([]() -> GameApp* { return new QuickApp(); }, {"one"}), 0);
  std::string log = logText();
  EXPECT_NE(log.find("M: initSignals\nM: Have args\n"), std::string::npos);
  EXPECT_EQ(log.find("EXCEPTION"), std::string::npos);
  // The end mark is 14 characters long, both line breaks included, and nothing may follow it.
  EXPECT_EQ(log.substr(log.size() - 14), "M: == END ==\n\n");
}

// A function of its own, so that the crash has a frame to print.
[[noreturn]] void crashHere() {
  QTRACE();
  Qel::TraceFrame::setNote("about to crash");
  std::raise(SIGSEGV);
  // Reached only if the handler returns; exit code 3 then tells that case from the expected 1.
  _exit(3);
}

TEST(CrashTest, AForkedChildThatCrashesLogsTheTraceAndExitsWithOne) {
  TempHome home;
  std::string log = home / "crash.log";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    openLogPath(log.c_str());
    initSignals();
    setCrashHandler(onSignal);
    // Never returns, so the child can't run on into the parent's checks below.
    crashHere();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child has to exit by itself; death by the signal would fail here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string text = TempHome::read(log);
  EXPECT_EQ(text.rfind("M: ** SIG 11 [B]M: ----- Stack trace -----\n", 0), 0u) << text;
  EXPECT_NE(text.find("] void {anonymous}::crashHere() ["), std::string::npos) << text;
  EXPECT_NE(text.find(" - about to crash\n**\nM: == END ==\n\n"), std::string::npos) << text;
}

}  // namespace
