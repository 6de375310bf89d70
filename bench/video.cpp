// Draws one scene through the OpenGL video driver and through SDL's software
// blitter onto a memory surface, checks that the two pictures agree and
// prints milliseconds per frame for each, wall and processor time, and their
// ratios: medians of several runs (--benchmark_repetitions=N, 7 by default),
// the two sides taking turns.
//
// The scene: a 1024 x 768 background and 500 alpha-blended 128 x 128 sprites
// from four textures, on four layers of one texture each.
//
// Both sides are timed up to a frame the X server has: the driver's render
// ends with the buffer swap, so each software frame is also sent to a window
// of the same size the way SDL's X11 driver shows a software screen (the
// surface's pixels are a shared-memory image put with XShmPutImage, then
// XSync). The software drawing alone is printed as well.
//
// Needs an X display with OpenGL, e.g.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_video
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "benchvideohost.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"
#include "platform/videohost.h"
#include "qel2/error.h"
#include "graphics/sprite.h"
// Last: Xlib defines macros such as None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const int kSprites = 500;
const int kTextures = 4;
const int kSize = 128;
const int kFrames = 60;
// Runs of kFrames frames per side, taken in turns; medians are printed.
// Runs of each side unless --benchmark_repetitions=N says otherwise.
const int kDefaultRuns = 7;

struct Placement {
  int texture, x, y;
};

class BenchHost : public BenchVideoHost {
 public:
  void getModeSprites(int, std::vector<Sprite*>& out) override {
    for (auto& s : sprites) out.push_back(s.get());
  }
  std::vector<Qel::SmartPtr<Sprite>> sprites;
};

// RGBA bytes in memory, as the driver uploads them.
SDL_Surface* makeRGBA(int w, int h) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000,
                              0xFF000000);
}

void put(SDL_Surface* s, int x, int y, int r, int g, int b, int a) {
  Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
  row[x] = Uint32(r) | (Uint32(g) << 8) | (Uint32(b) << 16) | (Uint32(a) << 24);
}

SDL_Surface* makeBackground() {
  SDL_Surface* s = makeRGBA(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) put(s, x, y, x * 255 / kWidth, y * 255 / kHeight, (x ^ y) & 255, 255);
  return s;
}

// A soft disc: opaque in the middle, fading to transparent at the edge.
SDL_Surface* makeSprite(int index) {
  SDL_Surface* s = makeRGBA(kSize, kSize);
  const int r = 60 + index * 50, g = 220 - index * 40, b = 40 + index * 60;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = float(x) - 63.5f, dy = float(y) - 63.5f;
      const float d = std::sqrt(dx * dx + dy * dy) / 64.0f;
      const int a = d >= 1.0f ? 0 : static_cast<int>((1.0f - d) * 255.0f);
      put(s, x, y, (r + x) & 255, g, (b + y) & 255, a);
    }
  return s;
}

// Processor time of every thread of the process (the renderer's included).
double cpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Milliseconds per frame of one run, wall and processor time.
struct Timing {
  double wall = 0.0;
  double cpu = 0.0;
};

// Times kFrames frames; done runs before the clocks stop.
template <class F, class G>
Timing timeFrames(F frame, G done) {
  const double cpu = cpuMs();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) frame();
  done();
  Timing t;
  t.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
  t.cpu = (cpuMs() - cpu) / kFrames;
  return t;
}

// The medians of the runs, each kind of time on its own.
Timing median(std::vector<Timing> runs) {
  auto middle = [&runs](double Timing::*field) {
    std::vector<double> v;
    for (const Timing& t : runs) v.push_back(t.*field);
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
  };
  Timing m;
  m.wall = middle(&Timing::wall);
  m.cpu = middle(&Timing::cpu);
  return m;
}

// A window showing a software screen: the screen's pixels live in an XImage
// (in shared memory when the server offers it) that present() puts on the
// window.
class SoftwareWindow {
 public:
  explicit SoftwareWindow(Display* display) : m_display(display) {
    const int scr = DefaultScreen(display);
    m_window = XCreateSimpleWindow(display, RootWindow(display, scr), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, m_window);
    m_gc = XCreateGC(display, m_window, 0, nullptr);
    Visual* visual = DefaultVisual(display, scr);
    const int depth = DefaultDepth(display, scr);
    if (XShmQueryExtension(display)) {
      m_image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &m_shm, kWidth, kHeight);
      if (m_image) {
        m_shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char*>(m_shm.shmid >= 0 ? shmat(m_shm.shmid, nullptr, 0) : nullptr);
        m_shm.readOnly = False;
        m_shared = m_image->data != nullptr && m_image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &m_shm);
        XSync(display, False);
        if (m_shm.shmid >= 0) shmctl(m_shm.shmid, IPC_RMID, nullptr);
        if (!m_shared) {
          if (m_image->data && m_image->data != reinterpret_cast<char*>(-1)) shmdt(m_image->data);
          m_image->data = nullptr;
          XDestroyImage(m_image);
          m_image = nullptr;
        }
      }
    }
    if (!m_image) {
      m_image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, kWidth, kHeight, 32, 0);
      if (m_image) m_image->data = static_cast<char*>(std::malloc(static_cast<size_t>(m_image->bytes_per_line) * kHeight));
    }
    XSync(display, False);
  }
  ~SoftwareWindow() {
    if (m_image) {
      if (m_shared) {
        XShmDetach(m_display, &m_shm);
        XSync(m_display, False);
        shmdt(m_image->data);
        m_image->data = nullptr;
      }
      XDestroyImage(m_image);
    }
    XFreeGC(m_display, m_gc);
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
  }
  // A 32-bit surface over the image's pixels, or null when the server's
  // pixels are not 32-bit.
  SDL_Surface* makeScreen() {
    if (!m_image || !m_image->data || m_image->bits_per_pixel != 32) return nullptr;
    return SDL_CreateRGBSurfaceFrom(m_image->data, kWidth, kHeight, 32, m_image->bytes_per_line,
                                    static_cast<Uint32>(m_image->red_mask), static_cast<Uint32>(m_image->green_mask),
                                    static_cast<Uint32>(m_image->blue_mask), 0);
  }
  void present() {
    if (m_shared)
      XShmPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, kWidth, kHeight, False);
    else
      XPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, kWidth, kHeight);
    XSync(m_display, False);
  }
  bool isShared() const { return m_shared; }

 private:
  Display* m_display;
  Window m_window = 0;
  GC m_gc = nullptr;
  XImage* m_image = nullptr;
  XShmSegmentInfo m_shm = {};
  bool m_shared = false;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = kDefaultRuns;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0 && std::atoi(argv[i] + 24) > 0) {
      runs = std::atoi(argv[i] + 24);
    } else {
      std::fprintf(stderr, "Usage: %s [--benchmark_repetitions=N]\n", argv[0]);
      return 2;
    }
  }
  // One connection for the whole run, so the X server does not reset while
  // the driver closes and reopens its window.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "No X display.\n");
    return 1;
  }
  std::vector<Placement> scene;
  std::srand(12345);
  for (int t = 0; t < kTextures; ++t)
    for (int i = 0; i < kSprites / kTextures; ++i)
      scene.push_back({t, std::rand() % (kWidth - kSize / 2) - kSize / 4, std::rand() % (kHeight - kSize / 2) - kSize / 4});

  SDL_Surface* background = makeBackground();
  std::vector<SDL_Surface*> sprites;
  for (int t = 0; t < kTextures; ++t) sprites.push_back(makeSprite(t));

  // --- OpenGL driver -------------------------------------------------------
  BenchHost host;
  GLVideoDriver driver;
  driver.setHost(&host);
  try {
    driver.init(Qel::SmartPtr<Image>());
    if (!driver.setVideoMode(kWidth, kHeight, 0)) return 1;
  } catch (const Qel::Exception& e) {
    std::fprintf(stderr, "Cannot open the window: %s\n", e.getMessage());
    return 1;
  }
  driver.setCustomCursor(false);
  auto copy = [](SDL_Surface* s) { return SDL_ConvertSurface(s, s->format, s->flags); };
  host.sprites.push_back(new Sprite(Qel::SmartPtr<Image>(new SDLImage(copy(background))), 0, 0, 0));
  {
    std::vector<Qel::SmartPtr<Image>> images;
    for (SDL_Surface* s : sprites) images.push_back(new SDLImage(copy(s)));
    for (const Placement& p : scene) host.sprites.push_back(new Sprite(images[p.texture], p.x, p.y, 1 + p.texture));
  }
  for (int i = 0; i < 5; ++i, ++host.frame) driver.render();
  std::vector<uint8_t> glFrame;
  int w = 0, h = 0;
  if (!driver.readFrame(glFrame, w, h)) return 1;
  std::printf("OpenGL driver: %d quads in %d draw calls per frame\n", driver.getQuadCount(), driver.getBatchCount());
  auto drawOpenGL = [&]() {
    driver.render();
    ++host.frame;
  };

  // --- SDL software blitter ------------------------------------------------
  SoftwareWindow window(display);
  SDL_Surface* screen = window.makeScreen();
  const bool presenting = screen && screen->format->Rmask == 0x00FF0000 && screen->format->Gmask == 0x0000FF00 &&
                          screen->format->Bmask == 0x000000FF;
  if (!presenting) {
    if (screen) SDL_FreeSurface(screen);
    std::printf("The display's pixels are not 32-bit RGB: software frames are not presented.\n");
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
  }
  SDL_Surface* bg = SDL_ConvertSurface(background, screen->format, 0);
  std::vector<SDL_Surface*> blitSprites;
  for (SDL_Surface* s : sprites) {
    SDL_PixelFormat argb = *screen->format;
    argb.Amask = 0xFF000000;
    argb.Ashift = 24;
    argb.Aloss = 0;
    SDL_Surface* c = SDL_ConvertSurface(s, &argb, SDL_SRCALPHA);
    SDL_SetAlpha(c, SDL_SRCALPHA, 255);
    blitSprites.push_back(c);
  }
  auto drawSoftware = [&]() {
    SDL_BlitSurface(bg, nullptr, screen, nullptr);
    for (const Placement& p : scene) {
      SDL_Rect at = {static_cast<Sint16>(p.x), static_cast<Sint16>(p.y), 0, 0};
      SDL_BlitSurface(blitSprites[p.texture], nullptr, screen, &at);
    }
  };
  auto drawAndShowSoftware = [&]() {
    drawSoftware();
    if (presenting) window.present();
  };
  for (int i = 0; i < 3; ++i) drawAndShowSoftware();

  // --- the pictures must agree --------------------------------------------
  // SDL blends with a shift by 8 where OpenGL divides by 255, so the two
  // differ by up to a unit per overlapping sprite (about ten deep here).
  int worst = 0;
  double total = 0.0;
  for (int y = 0; y < kHeight; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* g = &glFrame[(static_cast<size_t>(y) * kWidth + x) * 4];
      const int d = std::max({std::abs(int((row[x] >> 16) & 255) - g[0]), std::abs(int((row[x] >> 8) & 255) - g[1]),
                              std::abs(int(row[x] & 255) - g[2])});
      worst = std::max(worst, d);
      total += d;
    }
  }
  const double mean = total / (kWidth * kHeight);
  std::printf("Pictures: largest channel difference %d, mean %.3f\n", worst, mean);
  if (worst > 12 || mean > 2.5) {
    std::printf("The pictures disagree; no timing reported.\n");
    return 1;
  }

  // --- timing: the sides take turns ----------------------------------------
  std::vector<Timing> glRuns, sdlRuns, drawRuns;
  for (int run = 0; run < runs; ++run) {
    // A run ends when its last frame is finished.
    glRuns.push_back(timeFrames(drawOpenGL, [] { glFinish(); }));
    drawRuns.push_back(timeFrames(drawSoftware, [] {}));
    sdlRuns.push_back(timeFrames(drawAndShowSoftware, [] {}));
  }
  const Timing gl = median(glRuns);
  const Timing sdl = median(sdlRuns);
  const Timing draw = median(drawRuns);
  std::printf("Medians of %d runs of %d frames each.\n", runs, kFrames);
  std::printf("OpenGL driver:     %.2f ms per frame, processor time %.2f ms (all threads)\n", gl.wall, gl.cpu);
  std::printf("SDL software blit: %.2f ms per frame, processor time %.2f ms%s\n", sdl.wall, sdl.cpu,
              presenting ? (window.isShared() ? ", shown with XShmPutImage" : ", shown with XPutImage") : "");
  std::printf("  of which drawing: %.2f ms, processor time %.2f ms\n", draw.wall, draw.cpu);
  std::printf("Ratio (SDL / OpenGL): wall %.2f, processor time %.2f\n", sdl.wall / gl.wall, sdl.cpu / gl.cpu);

  SDL_FreeSurface(screen);
  SDL_FreeSurface(bg);
  for (SDL_Surface* s : blitSprites) SDL_FreeSurface(s);
  for (SDL_Surface* s : sprites) SDL_FreeSurface(s);
  SDL_FreeSurface(background);
  host.sprites.clear();
  return 0;
}
