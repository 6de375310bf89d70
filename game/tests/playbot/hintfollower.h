// The hint follower: a new player who finds things only where Hint points.
// From the title it makes a new player, answers the tutorial's question,
// skips cutscenes, closes tips, dialogues and the journal, opens places from
// the map, waits in a place for the moon to charge (on the game's clock),
// asks for a hint and clicks where the bees circle; when the click does
// nothing there, it tries each thing of the bag on that spot. It leaves a
// place (or a close-up) when Hint shows nothing there or its hints lead
// nowhere, and takes a puzzle's Skip once it is offered. It plays until the
// case ends, or names each place where it is stuck and what is left there.
#pragma once

#include <cstdint>
#include <string>

namespace playbot {

struct FollowOptions {
  // Folder of the built packs (the program's folder).
  std::string gameDir;
  // The seed of the game's random generators and of the follower's few
  // choices (the tutorial's answer, which open place first).
  uint32_t seed = 1;
  // The per-user folder ("": a fresh temporary one) and the game log ("":
  // in that folder).
  std::string home;
  std::string logPath;
  // Gives up after this much play, in frames of kFrameMs.
  long frameBudget = 6 * 60 * 60 * 20;
  // Each decision on standard error.
  bool trace = false;
};

struct FollowTotals {
  long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  // Hints asked for (the charged moon clicked), shown (the bees flew) and
  // refused (nothing to hint), and those whose spot gave nothing.
  int hintsAsked = 0;
  int hintsShown = 0;
  int hintsRefused = 0;
  int hintsInVain = 0;
  // What a hint's spot gave: a click, or a thing of the bag used there.
  int clicksAnswered = 0;
  int bagUses = 0;
  int bagTries = 0;
  // Game seconds spent waiting for the moon.
  double moonWaitSeconds = 0;
  int placesEntered = 0;
  int placesCompleted = 0;
  int puzzlesSkipped = 0;
  int puzzlesLeft = 0;
  int cutscenesSkipped = 0;
  int dialoguesClosed = 0;
  int tipsClosed = 0;
  bool caseEnded = false;
};

struct FollowResult {
  FollowTotals totals;
  // Why the case did not end: each place where play is stuck and what is
  // left there; empty when it ended.
  std::string stuck;
  // The totals on one line.
  std::string summary(uint32_t seed) const;
};

class HintFollower {
 public:
  explicit HintFollower(const FollowOptions& options) : m_options(options) {}
  FollowResult run();

  // Milliseconds of play a frame: the game clamps an update at 50 ms.
  static constexpr int kFrameMs = 50;

 private:
  FollowOptions m_options;
};

}  // namespace playbot
