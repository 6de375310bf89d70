#include "platform/glpreload.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <thread>

namespace {

using QueryExtensions = const char* (*)(Display*, int);

// Joined at the latest when the process ends, when no window came to let it go.
struct Worker {
  std::thread thread;
  ~Worker() {
    if (thread.joinable()) thread.join();
  }
} s_worker;
Display* s_display = nullptr;
void* s_library = nullptr;

void preload() {
  // As SDL loads it for the window.
  s_library = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
  if (!s_library) return;
  auto query = reinterpret_cast<QueryExtensions>(dlsym(s_library, "glXQueryExtensionsString"));
  if (!query) return;
  s_display = XOpenDisplay(nullptr);
  // The screen's GLX set-up loads the driver and starts it.
  if (s_display) query(s_display, DefaultScreen(s_display));
}

}  // namespace

void startGLPreload() {
  const char* display = std::getenv("DISPLAY");
  if (s_worker.thread.joinable() || s_library || !display || !*display) return;
  // Two threads use Xlib, each with a connection of its own.
  if (!XInitThreads()) return;
  s_worker.thread = std::thread(preload);
}

void finishGLPreload() {
  if (s_worker.thread.joinable()) s_worker.thread.join();
}

void releaseGLPreload() {
  finishGLPreload();
  if (s_display) XCloseDisplay(s_display);
  s_display = nullptr;
  // The window's GL holds its own reference.
  if (s_library) dlclose(s_library);
  s_library = nullptr;
}
