/*
 * Hands a GLX context to a std::thread and back: lend releases it here before the worker binds it,
 * and takeBack joins the worker before binding it again. State is shared without a lock, because
 * lend fills it before the thread starts and workDone reads done only once nothing is lent.
 */
#include "platform/glcontextloan.h"

#include <GL/glx.h>

#include <thread>

struct GLContextLoan::State {
  Display* display = nullptr;
  GLXDrawable drawable = 0;
  GLXContext context = nullptr;
  std::thread worker;
  bool lent = false;
  // Written by the worker, read after it is joined.
  bool done = false;
};

GLContextLoan::GLContextLoan() : m_pState(new State()) {}

// Joining here matters twice: the worker holds a reference to State, and destroying a joinable
// std::thread ends the process.
GLContextLoan::~GLContextLoan() { takeBack(); }

bool GLContextLoan::lend(std::function<void()> work) {
  State& s = *m_pState;
  if (s.lent) return false;
  GLXContext context = glXGetCurrentContext();
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!context || !display || !drawable) return false;
  // A context is current in one thread at a time.
  glFinish();
  if (!glXMakeCurrent(display, 0, nullptr)) return false;
  s.display = display;
  s.drawable = drawable;
  s.context = context;
  s.lent = true;
  s.done = false;
  try {
    s.worker = std::thread([&s, work = std::move(work)] {
      if (!glXMakeCurrent(s.display, s.drawable, s.context)) return;
      try {
        work();
        s.done = true;
      } catch (...) {
      }
      // Reached even when the work threw, so the context is released for takeBack.
      glFinish();
      glXMakeCurrent(s.display, 0, nullptr);
    });
  } catch (...) {
    // No thread: the context stays here.
    s.lent = false;
    glXMakeCurrent(display, drawable, context);
    return false;
  }
  return true;
}

void GLContextLoan::takeBack() {
  State& s = *m_pState;
  if (!s.lent) return;
  s.worker.join();
  s.lent = false;
  glXMakeCurrent(s.display, s.drawable, s.context);
}

bool GLContextLoan::isLent() const { return m_pState->lent; }

bool GLContextLoan::workDone() const { return !m_pState->lent && m_pState->done; }
