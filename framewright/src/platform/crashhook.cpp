/*
 * Turns a fatal signal or an uncaught exception into a written report and a process exit.
 * initSignals routes both to small entry functions that mark the crash in s_crashing and call
 * endProcess, which tries the program's handler first and then writes the report. The handler and
 * the log path are put in static storage beforehand, so that the crash path has no need to
 * allocate.
 */
#include "platform/crashhook.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "core/applog.h"
#include "qel2/trace.h"

namespace {

constexpr int kPathSize = 4096;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

char s_logPath[kPathSize];
CrashHandler s_handler = nullptr;
volatile sig_atomic_t s_crashing = 0;
bool s_installed = false;

// A fixed buffer that collects one line at a time without allocating.
class LineBuffer {
 public:
  void add(const char* text) {
    if (!text) return;
    while (*text && m_length < kSize - 1) m_data[m_length++] = *text++;
  }
  void addChar(char c) {
    if (m_length < kSize - 1) m_data[m_length++] = c;
  }
  // Digits are collected lowest first, padded with zeros to minDigits and then added in reverse: 7
  // in base 10 with two digits collects 7, 0 and prints 07. The do loop makes a zero value still
  // print one digit.
  void addNumber(unsigned long value, unsigned base, int minDigits, bool negative) {
    char digits[32];
    int n = 0;
    do {
      unsigned d = static_cast<unsigned>(value % base);
      digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
      value /= base;
    } while (value && n < 32);
    while (n < minDigits && n < 32) digits[n++] = '0';
    if (negative) addChar('-');
    while (n > 0) addChar(digits[--n]);
  }
  void addInt(long value) {
    bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the lowest long, whose positive counterpart
    // does not fit a long.
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    addNumber(magnitude, 10, 1, negative);
  }
  void flush(int logFd) {
    writeAll(2, m_data, m_length);
    if (logFd >= 0) writeAll(logFd, m_data, m_length);
    m_length = 0;
  }

 private:
  static void writeAll(int fd, const char* data, int length) {
    // write may take only part of the data, so the loop goes on from where it stopped; an error
    // drops the rest.
    while (length > 0) {
      ssize_t n = write(fd, data, static_cast<size_t>(length));
      if (n <= 0) return;
      data += n;
      length -= static_cast<int>(n);
    }
  }

  static constexpr int kSize = 1024;
  char m_data[kSize];
  int m_length = 0;
};

void endProcess(int code) {
  // A handler that returns falls through to the report and the exit. _exit runs no static
  // destructors or exit handlers, which would work on the state that has just crashed.
  if (s_handler) s_handler(code);
  writeCrashReport(code);
  _exit(1);
}

void onFatalSignal(int signal) {
  // A fault inside the handler itself: leave at once.
  if (s_crashing) _exit(1);
  s_crashing = 1;
  endProcess(signal);
}

void onTerminate() {
  if (s_crashing) _exit(1);
  // Set before the report, so that a fault while writing it makes onFatalSignal exit instead of
  // starting a second report.
  s_crashing = 1;
  endProcess(0);
}

}  // namespace

void setCrashHandler(CrashHandler handler) {
  QTRACE();
  s_handler = handler;
}

void setCrashLogPath(const char* path) {
  QTRACE();
  s_logPath[0] = 0;
  if (!path) return;
  std::strncpy(s_logPath, path, kPathSize - 1);
  // strncpy adds no terminator when the path has 4095 bytes or more.
  s_logPath[kPathSize - 1] = 0;
}

void writeCrashReport(int code) {
  int fd = -1;
  if (s_logPath[0]) fd = open(s_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  LineBuffer line;
  line.add("M: ** SIG ");
  line.addInt(code);
  line.add(" [");
  // The same code again in hexadecimal: signal 11 gives "M: ** SIG 11 [B]".
  line.addNumber(static_cast<unsigned>(code), 16, 1, false);
  // The line has no end of its own; the stack's heading follows on it.
  line.addChar(']');
  line.flush(fd);

  const Qel::TraceStack& stack = Qel::g_traceStack;
  int count = stack.depth;
  // Keeps the loop below inside the stack's arrays, whatever depth holds at the moment of the
  // crash.
  if (count > Qel::kTraceCapacity) count = Qel::kTraceCapacity;
  if (count < 0) count = 0;
  line.add("M: ----- Stack trace -----\n");
  line.flush(fd);
  for (int i = 0; i < count; ++i) {
    line.add("M: [");
    // The numbers run down to 00 at the last entry: with three entries, index 0 prints as 02.
    line.addNumber(static_cast<unsigned>(count - 1 - i), 10, 2, false);
    line.add("] ");
    if (stack.flags[i]) line.addChar('$');
    line.add(stack.names[i] ? stack.names[i] : "");
    line.add(" [");
    line.add(stack.files[i] ? stack.files[i] : "");
    line.addChar(' ');
    line.addInt(stack.lines[i]);
    line.addChar(']');
    if (stack.notes[i][0]) {
      line.add(" - ");
      // The note may be being written when the signal came: stop at its size.
      char note[Qel::kTraceNoteSize];
      std::memcpy(note, stack.notes[i], sizeof note);
      note[sizeof note - 1] = 0;
      line.add(note);
    }
    line.addChar('\n');
    // Flushing per frame gives each one the whole buffer, and the frames already written remain if
    // a later entry faults.
    line.flush(fd);
  }
  line.add("**\n");
  line.add("M: == END ==\n");
  line.add("\n");
  line.flush(fd);
  if (fd >= 0) close(fd);
}

void initSignals() {
  QTRACE();
  // The log that main opened before installing the hook.
  if (isLogOpen()) setCrashLogPath(getLogFilePath().getChars());
  // Only the alternate stack is set up once; the log path and the handlers are renewed at each
  // call. sigaltstack applies to the calling thread.
  if (!s_installed) {
    // The handler must run when the fault is a stack overflow.
    static char s_altStack[64 * 1024];
    stack_t alt;
    std::memset(&alt, 0, sizeof alt);
    alt.ss_sp = s_altStack;
    alt.ss_size = sizeof s_altStack;
    alt.ss_flags = 0;
    sigaltstack(&alt, nullptr);
    s_installed = true;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  // Holds back the other fatal signals on this thread while the handler runs.
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  // Without SA_ONSTACK the handler would run on the normal stack, which has no room left after an
  // overflow.
  action.sa_flags = SA_ONSTACK;
  for (int s : kSignals) sigaction(s, &action, nullptr);
  std::set_terminate(onTerminate);
}
