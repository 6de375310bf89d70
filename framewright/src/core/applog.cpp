/*
 * Keeps one log for the whole process behind a single pointer, which opening replaces, closing
 * clears and writing checks first. A message box goes to standard error and the log before the
 * window is tried, so its text is already out if no application exists.
 */
#include "core/applog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/gameapp.h"
#include "platform/iplatform.h"
#include "platform/userfolder.h"
#include "qel2/logfile.h"
#include "qel2/trace.h"

namespace {
Qel::LogFile* s_pLog = nullptr;
bool s_bPlatformShutDown = false;
}  // namespace

void openLogFile(const char* shortName, const char* folder) {
  QTRACE();
  Qel::String path = getUserDataFolder(folder);
  // Joined with no separator, so the folder must already end in one: "/x/" and "game" give
  // "/x/game.log".
  path += Qel::String::format("%s.log", shortName);
  openLogPath(path.getChars());
}

void openLogPath(const char* path) {
  QTRACE();
  closeLogFile();
  s_pLog = new Qel::LogFile(path);
}

void closeLogFile() {
  QTRACE();
  delete s_pLog;
  // Null again, so a second close deletes nothing.
  s_pLog = nullptr;
}

bool isLogOpen() { return s_pLog != nullptr; }

void logPrintf(const char* format, ...) {
  QTRACE();
  if (!s_pLog) return;
  va_list args;
  va_start(args, format);
  Qel::String text = Qel::String::formatV(format, args);
  va_end(args);
  s_pLog->write(text.length(), text.getChars());
}

Qel::String getLogFilePath() {
  QTRACE();
  if (!s_pLog) return Qel::String("dummy.log");
  return s_pLog->getPath();
}

void showMessageBox(const char* caption, const char* text) {
  QTRACE();
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  logPrintf("%s: %s\n", caption ? caption : "", text ? text : "");
  // On screen too when a window is open.
  if (GameApp* app = GameApp::getInstance()) app->showMessageInWindow(caption, text);
}

void fatalExit() {
  QTRACE();
  if (!s_bPlatformShutDown) {
    // Set before the call, so a fatalExit reached from within shutdown goes straight to exit.
    s_bPlatformShutDown = true;
    GameApp* app = GameApp::getInstance();
    if (app && app->getPlatform()) app->getPlatform()->shutdown();
  }
  std::exit(1);
}
