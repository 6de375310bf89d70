// The program's text log, message boxes and the fatal exit.
#pragma once

#include "qel2/str.h"

// Opens "<per-user folder of the sub-path><shortName>.log" as the log.
void openLogFile(const char* shortName, const char* folder);
// Closes the current log and opens one on the path.
void openLogPath(const char* path);
void closeLogFile();
bool isLogOpen();
// Appends the formatted text to the log; adds no line break. Does nothing
// while no log is open.
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The current log's path, "dummy.log" when none is open.
Qel::String getLogFilePath();
// The text goes to standard error and to the log, and while the
// application's window is open to a dialog over it, which the player
// closes (GameApp::showMessageInWindow).
void showMessageBox(const char* caption, const char* text);
// Shuts the application's platform down once and ends the process with 1.
[[noreturn]] void fatalExit();
