// "--pw": the game window drawn inside a parent X window named by the two
// halves of its handle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "videotesthost.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"
#include "graphics/sprite.h"
// Last: Xlib defines macros such as None.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Qel::SmartPtr;

// Serves the driver's option lookups from args. With args {"game", "--pw", "0", "7"}, offset 1
// from "--pw" yields "0", offset 2 yields "7" and offset 3 returns false.
class ArgumentHost : public TestVideoHost {
 public:
  bool getArgumentAfter(const char* argument, int offset, std::string& value) override {
    for (size_t i = 0; i < args.size(); ++i)
      if (args[i] == argument) {
        // The first match decides: if the list ends too soon, value stays untouched and later
        // repeats are not tried.
        if (i + static_cast<size_t>(offset) >= args.size()) return false;
        value = args[i + static_cast<size_t>(offset)];
        return true;
      }
    return false;
  }
};

struct HandleCase {
  const char* high;
  const char* low;
  uint64_t handle;
};

TEST(GLParentWindowTest, HandleHalvesAreReadAsDecimalAndBadOnesGiveZero) {
  // The high half counts in units of 2^32, so {"1", "0"} gives 0x100000000. Each half must fit 32
  // bits: 4294967295 passes and 4294967296 does not. One bad half zeroes the whole handle, so a
  // bad pair looks the same as {"0", "0"}.
  const HandleCase cases[] = {
      {"0", "12345", 12345u},
      {"1", "0", 0x100000000ull},
      {"4294967295", "4294967295", 0xFFFFFFFFFFFFFFFFull},
      {"00", "007", 7u},
      {"0", "0", 0u},
      {"", "5", 0u},
      {"5", "", 0u},
      {nullptr, "5", 0u},
      {"0", "12a", 0u},
      {"-1", "5", 0u},
      {"+1", "5", 0u},
      {"0", " 5", 0u},
      {"4294967296", "1", 0u},
      {"1", "99999999999999999999999", 0u},
  };
  for (const HandleCase& c : cases)
    EXPECT_EQ(GLVideoDriver::parseParentWindow(c.high, c.low), c.handle)
        << (c.high ? c.high : "(null)") << " " << (c.low ? c.low : "(null)");
}

class GLParentWindowDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the environment would upset the later checks that the variable is
    // unset.
    unsetenv("SDL_WINDOWID");
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp fails, hence the null checks. The window goes
    // first because destroying it needs the open connection.
    if (parent) XDestroyWindow(display, parent);
    if (display) XCloseDisplay(display);
  }
  void setHandleArguments(const std::string& high, const std::string& low) {
    host.args = {"game", "--pw", high, low};
  }

  Display* display = nullptr;
  Window parent = 0;
  ArgumentHost host;
};

TEST_F(GLParentWindowDisplayTest, TheGameDrawsInsideTheParentWindow) {
  const int scr = DefaultScreen(display);
  // A blue parent larger than the game's picture.
  parent = XCreateSimpleWindow(display, RootWindow(display, scr), 20, 20, 400, 300, 0, 0, 0x0000FF);
  XMapWindow(display, parent);
  // Xlib buffers requests; the sync makes the window exist on the server before SDL looks it up
  // over its own connection.
  XSync(display, False);
  const uint64_t handle = parent;
  // A handle of 0x2A00001 becomes "0" and "44040193".
  setHandleArguments(std::to_string(handle >> 32), std::to_string(handle & 0xFFFFFFFFu));

  {
    // The inner block ends the driver's life before the final getenv check and before TearDown
    // destroys the parent.
    GLVideoDriver driver;
    driver.setHost(&host);
    driver.init(SmartPtr<Image>());
    ASSERT_TRUE(driver.setVideoMode(320, 240, 0));
    host.modes.emplace_back();
    host.modes[0].flags |= IVideoHost::MODE_CLEAR;
    host.modes[0].sprites.push_back(new Sprite(
        SmartPtr<Image>(new SDLImage(makeRGBASurface(320, 240, [](int, int) { return rgba(255, 0, 0, 255); }))), 0,
        0, 0));
    driver.setCustomCursor(false);
    driver.render();
    host.frame++;

    // SDL's window is the parent or lies inside it.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWMInfo(&info), 1);
    Window w = info.info.x11.window;
    bool inside = false;
    // Climbs from SDL's window towards the root. Reaching the root sets w to 0, which ends the
    // loop with inside still false, as does a failed query.
    while (w && !inside) {
      inside = w == parent;
      Window root = 0, up = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, w, &root, &up, &children, &count)) break;
      // Xlib allocates the child list even though only the parent link is wanted.
      if (children) XFree(children);
      w = up == root ? 0 : up;
    }
    EXPECT_TRUE(inside);

    // The parent's own pixels show the frame at its top-left corner.
    XSync(info.info.x11.display, False);
    XSync(display, False);
    // XGetImage needs the window mapped and wholly on screen, and its result includes what child
    // windows show.
    XImage* image = XGetImage(display, parent, 0, 0, 400, 300, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    auto rgb = [&](int x, int y) { return XGetPixel(image, x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(5, 5), 0xFF0000u);
    EXPECT_EQ(rgb(160, 120), 0xFF0000u);
    // The last pixel of the 320x240 frame; an undrawn spot would show the parent's blue, 0x0000FF.
    EXPECT_EQ(rgb(319, 239), 0xFF0000u);
    XDestroyImage(image);
    // The host outlives the driver, so its sprites are released while the driver still exists.
    host.modes.clear();
  }
  // The variable does not outlive the driver.
  EXPECT_EQ(std::getenv("SDL_WINDOWID"), nullptr);
}

TEST_F(GLParentWindowDisplayTest, ZeroOrMalformedHandlesAreIgnored) {
  const std::pair<const char*, const char*> bad[] = {{"0", "0"}, {"1x", "2"}};
  for (const auto& args : bad) {
    setHandleArguments(args.first, args.second);
    GLVideoDriver driver;
    driver.setHost(&host);
    driver.init(SmartPtr<Image>());
    // Checked while the driver is alive, so a variable set by init and removed on destruction
    // would still be caught.
    EXPECT_EQ(std::getenv("SDL_WINDOWID"), nullptr) << args.first << " " << args.second;
  }
}

}  // namespace
