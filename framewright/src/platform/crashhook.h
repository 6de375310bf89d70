// The crash hook: fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) and
// uncaught C++ exceptions end in one crash handler, run on an alternate
// signal stack. Only async-signal-safe calls are made there.
#pragma once

// A crash handler gets the signal number (0 for an uncaught exception). It
// must only do what is safe in a signal handler and should not return; if it
// does, the process ends with _exit(1).
using CrashHandler = void (*)(int code);

// Installs the hook; the open log (if any) becomes the crash log. Without a
// handler of the program's own, a crash writes the crash report
// (writeCrashReport) and ends with _exit(1).
void initSignals();

// The handler that crashes are routed to; null restores the default.
void setCrashHandler(CrashHandler handler);

// The file that writeCrashReport appends to (copied; at most 4095 bytes).
// Null or "" writes to standard error only.
void setCrashLogPath(const char* path);

// Appends "M: ** SIG <code> [<hex>]" (no line end), the call-trace stack as
// "M: ----- Stack trace -----" and one "M: [NN] name [file line]" line per
// frame, then "**", "M: == END ==" and an empty line to the crash log and to standard error. Safe inside a
// signal handler: no allocation, no locks, no stdio.
void writeCrashReport(int code);
