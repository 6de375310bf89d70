// Progress reached in play goes to disk at the end of the frame in which it
// was reached: what reaches something (a find, a bag change, a shared flag,
// a puzzle result, a ghost's step) notes it; the application's frame end
// has the modes that hold progress store it into the current case and
// writes the profiles to the configuration's latest file, whole and without
// waiting for the disk, so that a kill right after loses nothing.
#pragma once

// A mode whose state is part of the saved progress (a scene).
class IProgressHolder {
 public:
  virtual ~IProgressHolder() = default;
  // Writes the mode's state into the current case; withShared: also the
  // state that the scenes of the case share (the topmost holder has the
  // newest).
  virtual void storeProgress(bool withShared) = 0;
};

// Something was reached in this frame.
void noteProgress();
bool isProgressNoted();

// At the end of a frame: when progress was noted and a profile is current,
// the holders on the mode stack store theirs (the topmost with the shared
// state) while it plays a case, and the profiles are written. True when a
// save was written.
bool saveNotedProgress();

// The number of progress saves written since the program started, for the
// tests and the player bot.
int getProgressSaveCount();
