// The video host of the drawing benchmarks: one active, visible mode that
// clears the screen, no arguments, no log; the sprites come from the
// benchmark.
#pragma once

#include "platform/videohost.h"

class BenchVideoHost : public IVideoHost {
 public:
  int getFrameCounter() override { return frame; }
  bool hasArgument(const char*) override { return false; }
  void getMousePosition(int* x, int* y) override { *x = *y = 0; }
  void log(const char*) override {}
  int getModeCount() override { return 1; }
  int getLowestDrawnMode() override { return 0; }
  int getModeFlags(int) override { return MODE_ACTIVE | MODE_VISIBLE | MODE_CLEAR; }
  int frame = 1;
};
