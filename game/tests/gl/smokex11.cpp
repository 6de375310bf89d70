// The smoke kit's side of the X server, through a connection of its own:
// the game's window found and read, and input sent as a person's would come
// (the XTEST extension). Xlib keeps apart from the kit's header, whose names
// it would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace smoke {

namespace {

bool g_failed = false;

// A window gone or not viewable gives an error, which fails the capture
// instead of ending the test program.
int noteError(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

Display* display() {
  static Display* const connection = [] {
    XSetErrorHandler(noteError);
    return XOpenDisplay(nullptr);
  }();
  return connection;
}

int shiftOf(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

// Sends what was queued and waits until the server has handled it.
bool sent(Display* x) {
  XSync(x, False);
  return !g_failed;
}

bool pressKeysym(Display* x, KeySym symbol) {
  KeyCode code = XKeysymToKeycode(x, symbol);
  if (!code) return false;
  // A letter whose keycode gives the lower case first is typed with Shift.
  const bool shifted = XkbKeycodeToKeysym(x, code, 0, 0) != symbol && XkbKeycodeToKeysym(x, code, 0, 1) == symbol;
  const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
  if (shifted) XTestFakeKeyEvent(x, shift, True, CurrentTime);
  XTestFakeKeyEvent(x, code, True, CurrentTime);
  XTestFakeKeyEvent(x, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(x, shift, False, CurrentTime);
  return true;
}

}  // namespace

bool xTestThere() {
  Display* const x = display();
  int event, error, major, minor;
  return x && XTestQueryExtension(x, &event, &error, &major, &minor);
}

unsigned long rootWindow() {
  Display* const x = display();
  return x ? DefaultRootWindow(x) : 0;
}

unsigned long findWindow(int width, int height) {
  Display* const x = display();
  if (!x) return 0;
  // Breadth first from the root: the first viewable window of the size
  // without a name (SDL draws in an unnamed child of its named window).
  std::vector<Window> level = {DefaultRootWindow(x)};
  while (!level.empty()) {
    std::vector<Window> next;
    for (const Window parent : level) {
      g_failed = false;
      Window root, up, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(x, parent, &root, &up, &children, &count) || g_failed) continue;
      for (unsigned int i = 0; i < count; ++i) {
        g_failed = false;
        XWindowAttributes a;
        char* name = nullptr;
        const bool sized = XGetWindowAttributes(x, children[i], &a) && !g_failed && a.map_state == IsViewable &&
                           a.width == width && a.height == height;
        const bool named = sized && XFetchName(x, children[i], &name) && name;
        if (name) XFree(name);
        if (sized && !named && !g_failed) {
          const Window found = children[i];
          XFree(children);
          return found;
        }
        next.push_back(children[i]);
      }
      if (children) XFree(children);
    }
    level.swap(next);
  }
  return 0;
}

bool pointerTo(unsigned long window, int px, int py) {
  Display* const x = display();
  if (!x || !window) return false;
  g_failed = false;
  Window child;
  int rootX = 0, rootY = 0;
  if (!XTranslateCoordinates(x, window, DefaultRootWindow(x), px, py, &rootX, &rootY, &child) || g_failed)
    return false;
  XTestFakeMotionEvent(x, -1, rootX, rootY, CurrentTime);
  return sent(x);
}

bool button(int number, bool down) {
  Display* const x = display();
  if (!x) return false;
  g_failed = false;
  XTestFakeButtonEvent(x, static_cast<unsigned int>(number), down ? True : False, CurrentTime);
  return sent(x);
}

bool key(const std::string& name) {
  Display* const x = display();
  if (!x) return false;
  g_failed = false;
  const KeySym symbol = XStringToKeysym(name.c_str());
  return symbol != NoSymbol && pressKeysym(x, symbol) && sent(x);
}

bool type(const std::string& text) {
  Display* const x = display();
  if (!x) return false;
  g_failed = false;
  for (const char c : text) {
    const char name[2] = {c, 0};
    const KeySym symbol = XStringToKeysym(name);
    if (symbol == NoSymbol || !pressKeysym(x, symbol)) return false;
  }
  return sent(x);
}

namespace {

// The window's pixels through memory shared with the server (MIT-SHM),
// which a 1024 x 768 window takes in under a millisecond where a plain
// XGetImage sends it down the socket in a tenth of a second on a busy
// machine; the plain way where the server has no shared memory.
// *owned says whether the caller destroys the image.
XImage* readImage(Display* x, Window window, const XWindowAttributes& attributes, bool* owned) {
  *owned = false;
  static XShmSegmentInfo segment{};
  static XImage* shared = nullptr;
  static bool noShm = !XShmQueryExtension(x);
  if (!noShm && shared && (shared->width != attributes.width || shared->height != attributes.height ||
                           shared->depth != attributes.depth)) {
    XShmDetach(x, &segment);
    XSync(x, False);
    XDestroyImage(shared);
    shmdt(segment.shmaddr);
    shared = nullptr;
  }
  if (!noShm && !shared) {
    shared = XShmCreateImage(x, attributes.visual, static_cast<unsigned int>(attributes.depth), ZPixmap, nullptr,
                             &segment, static_cast<unsigned int>(attributes.width),
                             static_cast<unsigned int>(attributes.height));
    segment.shmid = shared ? shmget(IPC_PRIVATE, static_cast<size_t>(shared->bytes_per_line) * shared->height,
                                    IPC_CREAT | 0600)
                           : -1;
    segment.shmaddr = segment.shmid >= 0 ? static_cast<char*>(shmat(segment.shmid, nullptr, 0)) : nullptr;
    g_failed = false;
    if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) {
      shared->data = segment.shmaddr;
      segment.readOnly = False;
      XShmAttach(x, &segment);
      XSync(x, False);
    } else {
      g_failed = true;
    }
    // Removed once attached: it goes when the kit and the server let go.
    if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
    if (g_failed) {
      if (shared) {
        shared->data = nullptr;
        XDestroyImage(shared);
      }
      shared = nullptr;
      noShm = true;
    }
  }
  if (!noShm) {
    g_failed = false;
    if (XShmGetImage(x, window, shared, 0, 0, AllPlanes) && sent(x)) return shared;
    return nullptr;
  }
  *owned = true;
  XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned int>(attributes.width),
                            static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
  XSync(x, False);
  if (image && g_failed) {
    XDestroyImage(image);
    image = nullptr;
  }
  return image;
}

}  // namespace

bool grabWindow(unsigned long window, int& width, int& height, std::vector<uint8_t>& rgb) {
  Display* const x = display();
  if (!x || !window) return false;
  g_failed = false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes) || g_failed) return false;
  bool owned = false;
  XImage* image = readImage(x, window, attributes, &owned);
  if (!image) return false;
  struct Done {
    XImage* image;
    bool owned;
    ~Done() {
      if (owned) XDestroyImage(image);
    }
  } done{image, owned};
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  bool whole = image->bits_per_pixel == 32 || image->bits_per_pixel == 24;
  for (const unsigned long mask : masks) whole = whole && (mask >> shiftOf(mask)) == 0xff;
  if (!whole) return false;
  width = image->width;
  height = image->height;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  const int step = image->bits_per_pixel / 8;
  const int shifts[3] = {shiftOf(masks[0]), shiftOf(masks[1]), shiftOf(masks[2])};
  uint8_t* out = rgb.data();
  // The usual layout (blue, green, red, pad) copied as bytes.
  const bool bgrx = step == 4 && image->byte_order == LSBFirst && shifts[0] == 16 && shifts[1] == 8 && shifts[2] == 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
    if (bgrx) {
      for (int px = 0; px < width; ++px, row += 4, out += 3) {
        out[0] = row[2];
        out[1] = row[1];
        out[2] = row[0];
      }
      continue;
    }
    for (int px = 0; px < width; ++px, row += step) {
      unsigned long pixel = 0;
      for (int i = 0; i < step; ++i)
        pixel |= static_cast<unsigned long>(row[i]) << (8 * (image->byte_order == LSBFirst ? i : step - 1 - i));
      for (int c = 0; c < 3; ++c) *out++ = static_cast<uint8_t>((pixel & masks[c]) >> shifts[c]);
    }
  }
  return true;
}

namespace {

void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  putBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

}  // namespace

// An RGB picture as PNG, quickly compressed (the kept screens are many).
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgb) {
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  if (width <= 0 || height <= 0 || rgb.size() != rowBytes * height) return false;
  std::string rows;
  rows.reserve((rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    rows.append(reinterpret_cast<const char*>(rgb.data()) + y * rowBytes, rowBytes);
  }
  uLongf size = compressBound(rows.size());
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                rows.size(), 1) != Z_OK)
    return false;
  packed.resize(size);
  std::string png("\x89PNG\r\n\x1a\n", 8), header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", packed);
  putChunk(png, "IEND", "");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace smoke
