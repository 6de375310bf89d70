// Progress survives a kill at any moment: a forked child plays the fixture
// case through the menu and the map and reports each point it has saved
// through a pipe; the parent kills it at random moments and then reads the
// configuration, which must hold at least the last reported point.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "gameplaykit.h"

using gametest::TestSceneMode;

namespace {

// How far the saved data has come: profile, case started, first scene,
// completed scenes, stage and the case's end.
int progressOf(HMProfile* p) {
  if (!p) return 0;
  Qel::SmartPtr<Case> c = p->getCases().get(1);
  int completed = 0;
  for (const char* file : {"c01_01a.hos", "c01_02.hos", "c01_03.hos", "c01_04.hos", "c01_05.hos"}) {
    auto& table = c->getSceneTable();
    const Qel::String key(file);
    if (table.hasKey(key) && table.get(key) && table.get(key)->isCompleted()) ++completed;
  }
  return 1 + (c->getState() >= Case::STARTED) + p->isFirstSceneStarted() + completed + c->getStage() +
         (c->getState() == Case::COMPLETED);
}

int savedProgress() {
  GameApp app;
  app.loadConfig();
  HMProfileManager store;
  store.loadProfiles();
  if (!store.hasProfile("ann")) return 0;
  return progressOf(store.getProfile("ann"));
}

void complete(const char* file) {
  Qel::SmartPtr<HMSceneData> data = new HMSceneData();
  data->setCompleted(true);
  getCurrentProfile()->getCurrentCase()->getSceneTable().set(file, data);
}

// The child: plays the case and reports after every step that saved.
[[noreturn]] void playAndReport(int fd) {
  int code = 1;
  try {
    gametest::installTestScenePlay();
    gametest::TestHMApp* app = new gametest::TestHMApp();
    int last = 0, next = 0;
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        app->platform->advanceTicks(50);
        app->frameStep(last, next, false);
      }
    };
    auto report = [&] {
      std::string line = std::to_string(progressOf(getCurrentProfile())) + "\n";
      if (write(fd, line.data(), line.size()) < 0) _exit(3);
    };
    app->onInitApp();
    for (int i = 0; i < 2; ++i) app->getTopMode()->endMode();
    auto* dialog = dynamic_cast<CreateProfileDialog*>(app->getTopMode());
    dialog->getEditBox()->setText("Ann");
    dialog->onCallback(CreateProfileDialog::ID_OK, 0);
    getCurrentProfile()->setTipsEnabled(false);
    report();
    MainMenu* menu = dynamic_cast<MainMenu*>(app->getMode(app->getModeCount() - 1));
    menu->onCallback(MainMenu::ID_PLAY, 0);
    report();
    frames(80);
    report();
    auto finish = [&](const char* file, int result) {
      complete(file);
      TestSceneMode::finishRaw(result);
      report();
    };
    getCurrentProfile()->getCurrentCase()->getSceneFlags().set("c01_02.hos", true);
    finish("c01_01a.hos", SRC_COMPLETED);
    frames(20);
    auto click = [&](int id) {
      SceneManager* map = nullptr;
      for (int i = 0; i < app->getModeCount() && !map; ++i) map = dynamic_cast<SceneManager*>(app->getMode(i));
      if (map) map->onCallback(id, 0);
      frames(80);
    };
    click(8102);
    finish("c01_02.hos", SRC_COMPLETED);
    click(8201);
    finish("c01_03.hos", SRC_COMPLETED);
    click(8203);
    finish("c01_04.hos", SRC_COMPLETED);
    frames(80);
    finish("c01_05.hos", SRC_COMPLETED);
    code = 0;
  } catch (const Qel::Exception& e) {
    std::fprintf(stderr, "child: %s\n", e.getMessage());
    code = 2;
  }
  // No destructors: the child ends as abruptly as a kill would.
  _exit(code);
}

TEST(KillSafetyTest, AKillNeverLosesAReportedSavePoint) {
  TempHome home;
  gametest::GameFolder folder;
  folder.writePacks(gametest::playPacks());
  openLogPath((home / "test.log").c_str());
  setConfigFileName("hm", "Brightwell\\Hollowmere");
  std::mt19937 random(12345);

  // An uninterrupted run reaches the case's end.
  int fullProgress = 0;
  int kills = 0;
  for (int round = 0; round < 40; ++round) {
    // A fresh start: no configuration (nor any of its temporary copies).
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(getConfigFileName().getChars()).parent_path()))
      if (entry.path().filename().string().rfind("hm.dat", 0) == 0) std::filesystem::remove(entry.path());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      playAndReport(fds[1]);
    }
    close(fds[1]);
    // Round 0 runs to its end; the others are killed after a random number
    // of reports, or at a random time while the child plays.
    const int killAfter = round == 0 ? 1000 : static_cast<int>(random() % 8);
    const bool byTime = round > 0 && random() % 2 == 0;
    const int delayUs = static_cast<int>(random() % 300000);
    int reported = 0;
    int lines = 0;
    std::string pending;
    char buffer[64];
    auto start = std::chrono::steady_clock::now();
    bool killed = false;
    while (true) {
      if (!killed && round > 0 &&
          ((!byTime && lines >= killAfter) ||
           (byTime && std::chrono::steady_clock::now() - start > std::chrono::microseconds(delayUs)))) {
        kill(pid, SIGKILL);
        killed = true;
      }
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fds[0], &set);
      timeval tv{0, 2000};
      if (select(fds[0] + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
      ssize_t n = read(fds[0], buffer, sizeof(buffer));
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        reported = std::stoi(pending.substr(0, end));
        pending.erase(0, end + 1);
        ++lines;
      }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (round == 0) {
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
      fullProgress = reported;
      EXPECT_EQ(fullProgress, 1 + 1 + 1 + 5 + 2 + 1);
    }
    if (WIFSIGNALED(status)) ++kills;
    int saved = -1;
    try {
      saved = savedProgress();
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << "reading back: " << e.getMessage();
    }
    EXPECT_GE(saved, reported) << "round " << round << " after " << lines << " reports";
  }
  // Most rounds end by the kill (a late one may find the child done).
  EXPECT_GE(kills, 10);
  closeLogFile();
}

}  // namespace
