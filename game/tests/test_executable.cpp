// The built program under a temporary per-user folder: the single-instance
// lock, the exception report of a missing pack, log trimming and the
// argument line. The program is copied into a folder without packs, so
// every run ends in the missing pack's report.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temphome.h"

extern char** environ;

namespace {

class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = home / "bin";
    std::filesystem::create_directories(m_folder);
    m_exe = m_folder + "/hollowmere";
    std::filesystem::copy_file(HM_GAME_EXE, m_exe);
    m_userFolder = home / "data/Brightwell/Hollowmere";
    m_log = m_userFolder + "/hm.log";
  }
  void TearDown() override {
    if (m_lockFd >= 0) close(m_lockFd);
  }

  // Runs the program with the arguments; its exit code, -1 when it did not
  // exit normally.
  int run(const std::vector<std::string>& args = {}) {
    std::vector<char*> argv;
    argv.push_back(m_exe.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, m_exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -2;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // Holds the lock of the class as another instance would.
  void holdLock(const std::string& lockName) {
    std::filesystem::create_directories(m_userFolder);
    m_lockFd = open((m_userFolder + "/" + lockName).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(m_lockFd, 0);
    ASSERT_EQ(flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
  }
  std::string log() { return TempHome::read(m_log); }

  TempHome home;
  std::string m_folder, m_exe, m_userFolder, m_log;
  int m_lockFd = -1;
};

TEST_F(ExecutableTest, AMissingPackEndsWithOneAndTheReport) {
  EXPECT_EQ(run(), 1);
  std::string text = log();
  EXPECT_EQ(text.rfind("\nM: == STARTUP ==\nM: chdir(" + m_folder + ")\nM: CWD " + m_folder + "\nM: initSignals\n", 0),
            0u)
      << text;
  EXPECT_EQ(text.find("M: Have args"), std::string::npos);
  EXPECT_NE(text.find("P: Starting onInitApp\nP: HMApp Hollowmere (1)\nP: Config OK\n"), std::string::npos);
  EXPECT_NE(text.find("\nM: ******************** EXCEPTION ********************\nM:\n"
                      "M: Error : Resource file common.dat not found [2] ["),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("M:\nM: ----- Stack trace -----\n"), std::string::npos);
  EXPECT_NE(text.find("HMApp::registerResources()"), std::string::npos);
  EXPECT_NE(text.find("M: [00] "), std::string::npos);
  const std::string end = "M: ***************************************************\nM: == END ==\n\n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // The lock of the default class was taken and given back.
  EXPECT_TRUE(TempHome::exists(m_userFolder + "/Quarrystone__hm.lock"));
}

TEST_F(ExecutableTest, ASecondInstanceExitsWithOneBeforeStartingUp) {
  holdLock("Quarrystone__hm.lock");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(log().find("M: == STARTUP =="), std::string::npos);
  // "--wndclass" as the last token names no class: the default one is used.
  EXPECT_EQ(run({"--wndclass"}), 1);
  EXPECT_EQ(log().find("M: == STARTUP =="), std::string::npos);
  // Another class runs beside it.
  EXPECT_EQ(run({"--wndclass", "Quarrystone::other"}), 1);
  EXPECT_NE(log().find("M: == STARTUP ==\n"), std::string::npos);
  EXPECT_NE(log().find("M: Have args\n"), std::string::npos);
  EXPECT_TRUE(TempHome::exists(m_userFolder + "/Quarrystone__other.lock"));
}

TEST_F(ExecutableTest, ALogLargerThan32KBIsDeleted) {
  struct Case {
    size_t size;
    bool kept;
  } cases[] = {{32769, false}, {32768, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TempHome::write(m_log, std::string(c.size, 'x'));
    EXPECT_EQ(run({"one"}), 1);
    std::string text = log();
    if (c.kept) {
      EXPECT_EQ(text.substr(0, c.size), std::string(c.size, 'x'));
      EXPECT_EQ(text.substr(c.size, 18), "\nM: == STARTUP ==\n");
    } else {
      EXPECT_EQ(text.rfind("\nM: == STARTUP ==\n", 0), 0u);
    }
    EXPECT_NE(text.find("M: initSignals\nM: Have args\n"), std::string::npos);
  }
}

}  // namespace
