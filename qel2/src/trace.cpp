/*
 * Keeps the notes attached to the trace stack's frames and copies that stack into snapshots that
 * outlive the frames. Note changes go through topNote, which finds the innermost frame and turns
 * away threads that are not marked for tracing. A snapshot owns its arrays and its copies of the
 * notes, but shares the name and file strings.
 */
#include "qel2/trace.h"

#include <cstdlib>
#include <cstring>

namespace Qel {

TraceStack g_traceStack;
// Starts false in each thread; s_mainThreadMark sets it for the thread that runs static
// initialisation.
constinit thread_local bool t_traceThisThread = false;

namespace {
// The value comes from a volatile so that no optimiser folds the store into
// the variable's initial value, which every new thread would then inherit.
volatile bool s_traceOn = true;
struct MainThreadMark {
  MainThreadMark() { t_traceThisThread = s_traceOn; }
} s_mainThreadMark;

char s_nameBuffer[1024];

char* topNote() {
  if (!t_traceThisThread) return nullptr;
  int d = g_traceStack.depth;
  // The depth may exceed the capacity, in which case the innermost frame has no stored note to
  // change.
  if (d <= 0 || d > kTraceCapacity) return nullptr;
  return g_traceStack.notes[d - 1];
}
}  // namespace

// Emptying the note first turns the append into a replacement; a null text leaves the note empty.
void TraceFrame::setNote(const char* text) {
  char* note = topNote();
  if (!note) return;
  note[0] = 0;
  appendNote(text);
}

void TraceFrame::appendNote(const char* text) {
  char* note = topNote();
  if (!note || !text) return;
  size_t have = strnlen(note, kTraceNoteSize - 1);
  // One byte stays reserved for the closing 0, so text that does not fit is cut off.
  size_t room = kTraceNoteSize - 1 - have;
  size_t add = strnlen(text, room);
  memcpy(note + have, text, add);
  note[have + add] = 0;
}

void TraceFrame::clearNote() {
  char* note = topNote();
  if (note) note[0] = 0;
}

void TraceSnapshot::allocate(int n) {
  count = n;
  names = new const char*[n];
  files = new const char*[n];
  notes = new char*[n];
  flags = new uint8_t[n];
  lines = new int32_t[n];
}

TraceSnapshot::TraceSnapshot() {
  int d = g_traceStack.depth;
  if (d > kTraceCapacity) d = kTraceCapacity;
  if (d < 0) d = 0;
  allocate(d);
  for (int i = 0; i < d; ++i) {
    names[i] = g_traceStack.names[i];
    files[i] = g_traceStack.files[i];
    lines[i] = g_traceStack.lines[i];
    flags[i] = g_traceStack.flags[i];
    // Notes are copied because the stack's buffers change as frames come and go; names and files
    // are kept as pointers and must outlive the snapshot.
    notes[i] = strdup(g_traceStack.notes[i]);
  }
}

TraceSnapshot::TraceSnapshot(const TraceSnapshot& other) {
  allocate(other.count);
  for (int i = 0; i < count; ++i) {
    names[i] = other.names[i];
    files[i] = other.files[i];
    lines[i] = other.lines[i];
    flags[i] = other.flags[i];
    notes[i] = strdup(other.notes[i] ? other.notes[i] : "");
  }
}

TraceSnapshot::~TraceSnapshot() {
  delete[] names;
  delete[] files;
  delete[] lines;
  delete[] flags;
  // The notes come from strdup and therefore need free, and count must still hold their number
  // here.
  for (int i = 0; i < count; ++i) free(notes[i]);
  delete[] notes;
  names = files = nullptr;
  lines = nullptr;
  flags = nullptr;
  notes = nullptr;
  count = 0;
}

// The result lies in one static buffer that the next call overwrites, so use or copy it first. A
// set flag puts "$" before the name, and an index out of range gives an empty string.
const char* TraceSnapshot::getName(int n) const {
  s_nameBuffer[0] = 0;
  if (n < 0 || n >= count) return s_nameBuffer;
  size_t pos = 0;
  if (flags[n]) s_nameBuffer[pos++] = '$';
  const char* name = names[n] ? names[n] : "";
  size_t len = strnlen(name, sizeof(s_nameBuffer) - 1 - pos);
  memcpy(s_nameBuffer + pos, name, len);
  s_nameBuffer[pos + len] = 0;
  return s_nameBuffer;
}

}  // namespace Qel
