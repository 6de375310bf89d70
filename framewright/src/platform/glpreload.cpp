#include "platform/glpreload.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
// Last: Xlib's macros.
#include <GL/glx.h>

namespace {

using QueryExtensions = const char* (*)(Display*, int);

// Joined at the latest when the process ends.
struct Worker {
  std::thread thread;
  ~Worker() {
    if (thread.joinable()) thread.join();
  }
} s_worker;
Display* s_display = nullptr;
void* s_library = nullptr;
std::mutex s_mutex;
std::condition_variable s_progress;
// The driver is loaded (or could not be): the window may take it.
bool s_loaded = false;
// The worker's draw is over; drawn when it drew.
bool s_done = false;
bool s_drawn = false;

// A software renderer sets its compiler up at its first compile, which
// takes several times as long as a later one: a context of the worker's own
// on a window never shown draws one triangle. Draws in other contexts and
// threads may go on meanwhile.
bool drawOnce(Display* display) {
  int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
  XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
  if (!visual) return false;
  XSetWindowAttributes set = {};
  set.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
  const Window window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 4, 4, 0, visual->depth,
                                      InputOutput, visual->visual, CWColormap, &set);
  GLXContext context = glXCreateContext(display, visual, nullptr, True);
  XFree(visual);
  bool drawn = false;
  if (context && glXMakeCurrent(display, window, context)) {
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glFinish();
    glXMakeCurrent(display, None, nullptr);
    drawn = true;
  }
  if (context) glXDestroyContext(display, context);
  XDestroyWindow(display, window);
  XFreeColormap(display, set.colormap);
  return drawn;
}

void preload() {
  // As SDL loads it for the window.
  void* library = dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
  auto query = library ? reinterpret_cast<QueryExtensions>(dlsym(library, "glXQueryExtensionsString")) : nullptr;
  Display* display = query ? XOpenDisplay(nullptr) : nullptr;
  // The screen's GLX set-up loads the driver and starts it.
  if (display) query(display, DefaultScreen(display));
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library = library;
    s_display = display;
    s_loaded = true;
  }
  s_progress.notify_all();
  const bool drawn = display && drawOnce(display);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_drawn = drawn;
    s_done = true;
  }
  s_progress.notify_all();
}

}  // namespace

void startGLPreload() {
  const char* display = std::getenv("DISPLAY");
  if (s_worker.thread.joinable() || s_library || !display || !*display) return;
  // Two threads use Xlib, each with a connection of its own.
  if (!XInitThreads()) return;
  s_loaded = s_done = s_drawn = false;
  // The worker takes no signal sent to the process (it lives on after the
  // program blocks those it waits for), only those of its own faults.
  sigset_t quiet, old;
  sigfillset(&quiet);
  for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigdelset(&quiet, fault);
  pthread_sigmask(SIG_SETMASK, &quiet, &old);
  s_worker.thread = std::thread(preload);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void finishGLPreload() {
  if (!s_worker.thread.joinable()) return;
  std::unique_lock<std::mutex> lock(s_mutex);
  s_progress.wait(lock, [] { return s_loaded; });
}

bool finishGLPreloadDraw() {
  if (!s_worker.thread.joinable()) return s_drawn;
  std::unique_lock<std::mutex> lock(s_mutex);
  s_progress.wait(lock, [] { return s_done; });
  return s_drawn;
}

void releaseGLPreload() {
  // The worker's draw needs its connection and library until it is done.
  if (s_worker.thread.joinable()) s_worker.thread.join();
  if (s_display) XCloseDisplay(s_display);
  s_display = nullptr;
  // The window's GL holds its own reference.
  if (s_library) dlclose(s_library);
  s_library = nullptr;
}
