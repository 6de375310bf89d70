// Call-trace stack: every function of the program pushes a frame on entry and
// pops it on exit, so that a crash or an exception can print where it happened.
#pragma once

#include <cstdint>

namespace Qel {

constexpr int kTraceCapacity = 2048;
constexpr int kTraceNoteSize = 256;

// The live stack. Entries 0 .. min(depth, capacity) - 1 are recorded; depth
// keeps counting past the capacity so that pushes and pops stay balanced.
struct TraceStack {
  const char* names[kTraceCapacity];
  uint8_t flags[kTraceCapacity];
  const char* files[kTraceCapacity];
  char notes[kTraceCapacity][kTraceNoteSize];
  int32_t lines[kTraceCapacity];
  int32_t depth;
};

extern TraceStack g_traceStack;

// True on the thread that ran static initialisation (the main thread). Frames
// opened on other threads are not recorded. Constant-initialised, so that
// reading it needs no per-thread initialisation check.
extern thread_local constinit bool t_traceThisThread;

class TraceFrame {
 public:
  TraceFrame(const char* name, const char* file, int line, int flag) {
    if (!t_traceThisThread) return;
    int d = g_traceStack.depth;
    if (d < kTraceCapacity) {
      g_traceStack.names[d] = name;
      g_traceStack.files[d] = file;
      g_traceStack.lines[d] = line;
      g_traceStack.flags[d] = static_cast<uint8_t>(flag);
      g_traceStack.notes[d][0] = 0;
    }
    g_traceStack.depth = d + 1;
  }
  ~TraceFrame() {
    if (t_traceThisThread) --g_traceStack.depth;
  }
  TraceFrame(const TraceFrame&) = delete;
  TraceFrame& operator=(const TraceFrame&) = delete;

  // Note of the top entry: at most 255 characters, always terminated.
  static void setNote(const char* text);
  static void appendNote(const char* text);
  static void clearNote();

  // Number of live frames (for tests and diagnostics).
  static int depth() { return g_traceStack.depth; }
};

// An owned copy of the live part of the stack. Index 0 is the outermost frame.
class TraceSnapshot {
 public:
  TraceSnapshot();
  TraceSnapshot(const TraceSnapshot& other);
  TraceSnapshot& operator=(const TraceSnapshot&) = delete;
  ~TraceSnapshot();

  // Name of entry n for printing, in a shared buffer that the next call
  // overwrites; "$" precedes names stored with the flag set. Empty past the end.
  const char* getName(int n) const;

  const char** names = nullptr;
  const char** files = nullptr;
  char** notes = nullptr;
  uint8_t* flags = nullptr;
  int32_t* lines = nullptr;
  int32_t count = 0;

 private:
  void allocate(int n);
};

}  // namespace Qel

#define QEL_TRACE_CAT2(a, b) a##b
#define QEL_TRACE_CAT(a, b) QEL_TRACE_CAT2(a, b)

// Pushes the enclosing function's frame for the rest of the scope.
#define QTRACE() \
  ::Qel::TraceFrame QEL_TRACE_CAT(qelTraceFrame_, __LINE__)(__PRETTY_FUNCTION__, __FILE__, __LINE__, 0)
