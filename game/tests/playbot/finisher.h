// The finisher: after a bot run, the game started from the saved file as
// the next start reads it, played to the case's end by a player who knows
// the sample case's solutions. A save it cannot finish is a fault.
#pragma once

#include <string>
#include <vector>

namespace playbot {

struct FinishResult {
  bool ended = false;
  long frames = 0;
  // Why the case did not end (the place, the move that could not be made).
  std::string why;
};

class Finisher {
 public:
  // Each decision on standard error.
  bool trace = false;

  // The players of the saved game whose case is under way or over.
  std::vector<std::string> savedPlayers();
  // Plays the player's case (the current player's for "") in the per-user
  // folder and configuration already set up, the game log at logPath; gives
  // up after frameBudget frames, or after stallFrames frames without
  // progress.
  FinishResult run(const std::string& logPath, const std::string& player = "", long frameBudget = 100000,
                   long stallFrames = 4000);
};

}  // namespace playbot
