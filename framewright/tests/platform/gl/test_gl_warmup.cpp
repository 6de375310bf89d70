// A context lent to a worker thread and taken back, and the first window's
// drawing states compiled by a worker in the window's own context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "orangesprite.h"
#include "platform/glcontextloan.h"
#include "platform/glvideodriver.h"
// Last: Xlib defines macros such as None.
#include <GL/glx.h>

namespace {

using Qel::SmartPtr;

// A small window with a context current on this thread.
class GLContextLoanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, 0};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    ASSERT_TRUE(visual);
    XSetWindowAttributes set = {};
    set.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 32, 32, 0, visual->depth, InputOutput,
                           visual->visual, CWColormap, &set);
    context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    ASSERT_TRUE(context);
    ASSERT_TRUE(glXMakeCurrent(display, window, context));
  }
  void TearDown() override {
    if (!display) return;
    glXMakeCurrent(display, 0, nullptr);
    if (context) glXDestroyContext(display, context);
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  Display* display = nullptr;
  Window window = 0;
  GLXContext context = nullptr;
};

TEST_F(GLContextLoanTest, TheWorkRunsInTheLentContextWhileTheLenderHasNone) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  GLContextLoan loan;
  GLXContext inWorker = nullptr;
  std::thread::id worker;
  ASSERT_TRUE(loan.lend([&] {
    inWorker = glXGetCurrentContext();
    worker = std::this_thread::get_id();
    // Left in the context for the lender.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }));
  EXPECT_TRUE(loan.isLent());
  EXPECT_FALSE(loan.lend([] {}));
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
  loan.takeBack();
  EXPECT_FALSE(loan.isLent());
  EXPECT_TRUE(loan.workDone());
  EXPECT_EQ(glXGetCurrentContext(), context);
  EXPECT_EQ(inWorker, context);
  EXPECT_NE(worker, std::this_thread::get_id());
  unsigned char pixel[4] = {};
  glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[0], 0);
}

TEST_F(GLContextLoanTest, WithoutACurrentContextNothingIsLent) {
  glXMakeCurrent(display, 0, nullptr);
  GLContextLoan loan;
  bool ran = false;
  EXPECT_FALSE(loan.lend([&] { ran = true; }));
  loan.takeBack();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(loan.workDone());
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
}

TEST_F(GLContextLoanTest, WorkThatThrowsGivesTheContextBackUndone) {
  GLContextLoan loan;
  ASSERT_TRUE(loan.lend([] { throw 1; }));
  loan.takeBack();
  EXPECT_FALSE(loan.workDone());
  EXPECT_EQ(glXGetCurrentContext(), context);
}

// The process's first window: its frame comes after the worker's, which
// compiled the states it draws with.
TEST(GLWarmUpTest, TheFirstWindowLendsItsContextUntilItsFirstUseOfOpenGL) {
  TestVideoHost host;
  GLVideoDriver driver;
  driver.setHost(&host);
  driver.init(SmartPtr<Image>());
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  EXPECT_TRUE(driver.isWarmingUp());
  EXPECT_EQ(glXGetCurrentContext(), nullptr);

  // Its first frame is whole: nothing of the worker's frames is left in it.
  expectOrangeSpriteFrame(driver, host);
  EXPECT_FALSE(driver.isWarmingUp());
  EXPECT_NE(glXGetCurrentContext(), nullptr);
  EXPECT_EQ(std::count(host.logLines.begin(), host.logLines.end(), "D: Drawing states compiled ahead\n"), 1);

  // A later window opens with nothing to overlap.
  ASSERT_TRUE(driver.setVideoMode(800, 600, 0));
  EXPECT_FALSE(driver.isWarmingUp());
  EXPECT_NE(glXGetCurrentContext(), nullptr);
}

// A software renderer fetches a large batch's vertices by code of its own:
// the worker's last frame copies a batch as large as a full-window
// picture cut to the frame's cells, besides the blended picture.
// A suite of its own: only a process's first window warms up.
TEST(GLWarmUpBatchTest, TheWorkersLastFrameDrawsALargeBatch) {
  TestVideoHost host;
  GLVideoDriver driver;
  driver.setHost(&host);
  driver.init(SmartPtr<Image>());
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  ASSERT_TRUE(driver.isWarmingUp());
  driver.finishWarmUp();
  EXPECT_EQ(driver.getQuadCount(), GLVideoDriver::kLargeBatchQuads + 1);
  EXPECT_EQ(driver.getBatchCount(), 2);
}

}  // namespace
