// An input of the player bot's fuzz target plays the same in a process that
// played the warm-up and other inputs before it (pictures kept across them,
// as the target keeps them) as alone in a fresh process; its restarts skip
// the start-up logos.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "fuzzinput.h"
#include "temphome.h"
#include "platform/surface.h"

namespace {

std::vector<uint8_t> readSeed(const std::string& name) {
  std::ifstream in(std::string(HM_PLAYBOT_SEEDS) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What an input played, without the times it took.
std::string played(const std::vector<uint8_t>& input, const std::string& home) {
  const playbot::InputResult result = playbot::playFuzzInput(input.data(), input.size(), HM_GAME_DIR, home);
  const std::string totals = std::regex_replace(result.totals, std::regex(" (wall_s|worst_frame_cpu)=[^ ]*"), "");
  return result.violation + totals + "\n" + result.reached;
}

// The input played by a fresh child process.
std::string playedAlone(const std::vector<uint8_t>& input, const std::string& home) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Surface::setKeepingLoadedPictures(true);
    const std::string text = played(input, home);
    for (size_t at = 0; at < text.size();) {
      const ssize_t n = write(fds[1], text.data() + at, text.size() - at);
      if (n <= 0) _exit(1);
      at += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "\nthe child process failed";
  return text;
}

TEST(PlaybotFuzzInput, EachStartPlaysTheSameAfterOtherInputsAsAlone) {
  TempHome folder;
  const std::string home = folder / "home";
  // A seed of each start: every place open, one left, the ending next, a new
  // player.
  const std::vector<std::string> seeds = {"choices-1", "choices-2", "choices-3", "choices-4"};
  std::vector<std::string> alone;
  for (const std::string& seed : seeds) alone.push_back(playedAlone(readSeed(seed), home));
  Surface::setKeepingLoadedPictures(true);
  ASSERT_EQ(playbot::playWarmUp(HM_GAME_DIR, home), "");
  for (size_t i = 0; i < seeds.size(); ++i) {
    SCOPED_TRACE(seeds[i]);
    const std::string after = played(readSeed(seeds[i]), home);
    EXPECT_NE(after.find("steps="), std::string::npos) << after;
    EXPECT_EQ(after, alone[i]);
  }
  Surface::setKeepingLoadedPictures(false);
}

// The target's restarts skip the start-up logos that its first start shows;
// the bot's own runs show them at every start.
TEST(PlaybotFuzzInput, LaterStartsSkipTheLogosWhenAsked) {
  for (const bool once : {true, false}) {
    SCOPED_TRACE(once ? "logos once" : "logos at every start");
    TempHome folder;
    playbot::SeededChooser chooser(3);
    playbot::Options options = playbot::fuzzInputOptions(0, HM_GAME_DIR, folder / "home");
    options.logosOnce = once;
    // A restart at every step, each from the disk as it was.
    options.restartRate = 1000;
    options.laterStartRate = 0;
    options.steps = 8;
    playbot::Bot bot(chooser, options);
    ASSERT_EQ(bot.run(), "");
    const auto& modes = bot.stats().modes;
    const long splash = modes.count("SplashScreen") ? modes.at("SplashScreen") : 0;
    EXPECT_GE(bot.stats().quits + bot.stats().kills, 4);
    EXPECT_EQ(splash, once ? 1 : 8);
  }
}

}  // namespace
