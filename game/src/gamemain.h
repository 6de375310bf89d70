// The program's entry: one instance per user and window class, the per-user
// log and configuration, the crash handler and the exception report around
// the game's application object.
#pragma once

#include "qel2/list.h"
#include "qel2/str.h"
#include "qel2/trace.h"

class GameApp;

// Short name of the per-user files ("hm.dat", "hm.log") and their folder.
constexpr const char* kGameShortName = "hm";
constexpr const char* kGameUserFolder = "Brightwell\\Hollowmere";
// A log strictly larger than this is deleted at start-up.
constexpr int kMaxLogSize = 32768;
// Window class names are kept below this many bytes.
constexpr int kWindowClassSize = 260;
// Longest class part of a lock file name.
constexpr int kMaxLockNameLength = 64;

// "Quarrystone::hm", or the token after "--wndclass". The option as the
// last token counts as absent. At most kWindowClassSize - 1 characters.
Qel::String getWindowClass(const Qel::List<Qel::String>& tokens);

// The lock file's name for a window class: letters, digits, ".", "_" and
// "-" are kept, every other byte becomes "_", at most kMaxLockNameLength
// characters, then ".lock".
Qel::String getLockFileName(const char* windowClass);

// Takes the exclusive lock of the window class in the per-user folder and
// keeps it for the life of the process. Returns 1 when it is held, 0 when
// another process holds it, -1 when the lock file can't be opened.
int lockInstance(const char* windowClass);

// Deletes the file when it is larger than kMaxLogSize bytes.
void trimLogFile(const char* path);

// Writes the snapshot to the log, outermost frame first, labelled down to
// 00; a null snapshot gives the "not available" line.
void printStackTrace(const Qel::TraceSnapshot* snapshot);

// The crash handler: writes "M: ** SIG", the call trace and the end lines
// to the log with signal-safe calls only, then ends the process with 1.
[[noreturn]] void onSignal(int code);

// Makes the application object; null makes an HMApp.
using GameAppFactory = GameApp* (*)();

// The program's main: argv[0] is a placeholder, the rest are the command
// line's tokens. Returns 0 after a normal end, 1 after a reported exception.
int gameMain(int argc, char** argv, GameAppFactory factory = nullptr);

// Test hook: with HM_RANDOM_SEED set to a number, every new random
// generator takes that seed instead of the clock; otherwise the clock.
void applyRandomSeedFromEnvironment();

// The process entry: the seeding hook, the window class and the
// single-instance lock, then gameMain. A second instance returns 1 at once.
int runGameProcess(int argc, char** argv);
