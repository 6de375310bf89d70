/*
 * Starts an application on a FakePlatform, with the environment, the log and the drivers in place
 * before initApp runs.
 */
#include "testing/fakeapp.h"

#include <cstdlib>

#include "core/applog.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "testing/fakeplatform.h"

GameApp* startFakeApp(const char* logPath, int width, int height) {
  // The last argument 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  openLogPath(logPath);
  GameApp* app = new GameApp();
  FakePlatform* platform = new FakePlatform();
  platform->createDrivers();
  app->setPlatform(platform);
  app->initApp(width, height, GameApp::FLAG_NO_AUDIO, Qel::SmartPtr<Image>());
  return app;
}
