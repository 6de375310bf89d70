// Lends the calling thread's current OpenGL context to a worker thread,
// which runs a piece of work in it while the calling thread goes on without
// OpenGL, and takes it back when asked. A software renderer compiles each new
// drawing state at the first draw that uses it, for the context that draws:
// draws made by the worker compile them ahead for the lender.
#ifndef FRAMEWRIGHT_PLATFORM_GLCONTEXTLOAN_H
#define FRAMEWRIGHT_PLATFORM_GLCONTEXTLOAN_H

#include <functional>
#include <memory>

class GLContextLoan {
 public:
  GLContextLoan();
  // Takes the context back.
  ~GLContextLoan();
  GLContextLoan(const GLContextLoan&) = delete;
  GLContextLoan& operator=(const GLContextLoan&) = delete;

  // Lends the current context to a worker that runs work in it, then lets
  // it go. False, with nothing run, when this thread has no GLX context or
  // something is lent already. Until takeBack this thread has no context:
  // OpenGL calls made here do nothing.
  bool lend(std::function<void()> work);
  // Waits for the work and makes the context current here again. Nothing
  // happens when nothing is lent.
  void takeBack();
  bool isLent() const;
  // The work ran in the context (it was current in the worker, and the work
  // threw nothing); false until the first takeBack.
  bool workDone() const;

 private:
  struct State;
  std::unique_ptr<State> m_pState;
};

#endif
