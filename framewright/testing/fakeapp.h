// An application object over the fake platform, for programs that exercise
// the engine without a window or sound (benchmarks, fuzz targets).
#pragma once

class GameApp;

// Uses the dummy SDL drivers, logs to logPath, and initialises the
// application at width x height without audio. The caller deletes it.
GameApp* startFakeApp(const char* logPath, int width, int height);
