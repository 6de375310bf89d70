// Keeps one connection to the X server for the whole run: the server resets
// whenever its last client leaves, and a window opened during a reset fails.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros such as None.
#include <X11/Xlib.h>

namespace {

class XServerConnection : public ::testing::Environment {
 public:
  void SetUp() override { m_pDisplay = XOpenDisplay(nullptr); }
  void TearDown() override {
    if (m_pDisplay) XCloseDisplay(m_pDisplay);
  }

 private:
  Display* m_pDisplay = nullptr;
};

const ::testing::Environment* const g_xServer = ::testing::AddGlobalTestEnvironment(new XServerConnection);

}  // namespace
