// The smoke tests' kit: the built program started on the X server of the
// test with a fresh per-user folder, driven by synthetic X input (XTEST);
// the window is read from the X server by the kit itself (smokex11.cpp) and
// kept as PNG pictures in the build folder (smoke/), with one contact sheet
// of them per run (smokesheet.cpp), and pictures are checked for real
// content.
//
// The program runs its clock by frames (HM_FRAME_CLOCK), as fast as it can
// play them (HM_FRAME_CLOCK_AHEAD), and keeps its frame count and modes in a
// status file (HM_TEST_STATUS). It plays only the frames the kit gives it
// (HM_FRAME_STEPS) and stops itself after them, so it stands still between
// the kit's steps and while its window is read; it draws a frame only when
// the kit is about to read the window (what the software renderer costs
// goes to the screens looked at, not to the frames waited through). A wait
// gives the game its seconds of play, frame by frame, checking after each;
// it fails when they have passed, or at once when the program has ended,
// and when no frame comes for kStallSeconds of real time (stretched by
// HM_TEST_TIME_SCALE), naming the step, the program's state and the last
// screen kept.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temphome.h"

extern char** environ;

namespace smoke {

// smokex11.cpp: the X server through the kit's own connection. The first
// viewable unnamed window of the size (0 when there is none); its pixels as
// RGB; the pointer moved to a point of it, a button pressed or let go, a key
// pressed and let go by its X name ("Escape", "e"), a text typed.
unsigned long findWindow(int width, int height);
unsigned long rootWindow();
bool grabWindow(unsigned long window, int& width, int& height, std::vector<uint8_t>& rgb);
bool pointerTo(unsigned long window, int x, int y);
bool button(int number, bool down);
bool key(const std::string& name);
bool type(const std::string& text);
// A press and a release of the button.
inline bool click(int number) { return button(number, true) && button(number, false); }
// A picture written as PNG.
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgb);

inline bool tool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The kit drives and reads the program through the X server's XTEST
// extension (smokex11.cpp).
bool xTestThere();
inline bool toolsThere() { return xTestThere(); }
inline constexpr const char* kToolsNeeded = "an X server with the XTEST extension is needed (scripts/xvfb-test.sh starts one)";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads a binary PPM as written by ImageMagick.
inline bool readPpm(const std::string& file, Picture& picture) {
  std::string bytes = TempHome::read(file);
  std::istringstream in(bytes);
  // Header words, with comment lines (ImageMagick names the source there).
  auto word = [&in]() {
    std::string w;
    while (in >> w && w[0] == '#') std::getline(in, w);
    return w;
  };
  const std::string magic = word();
  picture.width = std::atoi(word().c_str());
  picture.height = std::atoi(word().c_str());
  const int maxval = std::atoi(word().c_str());
  if (magic != "P6" || maxval != 255 || picture.width <= 0 || picture.height <= 0) return false;
  in.get();
  const size_t size = static_cast<size_t>(picture.width) * picture.height * 3;
  const size_t offset = static_cast<size_t>(in.tellg());
  if (bytes.size() < offset + size) return false;
  picture.rgb.assign(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + size));
  return true;
}

// The picture's content inside the box around its non-black pixels (a logo
// movie stands at its own size on a black backdrop).
struct Content {
  int colours = 0;
  double topShare = 1.0;  // share of the most frequent colour
  int boxWidth = 0, boxHeight = 0;
};

inline Content measure(const Picture& p) {
  // Rows and columns count with more than a pointer's worth of lit pixels.
  std::vector<int> rows(p.height), columns(p.width);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = p.at(x, y);
      if (c[0] > 8 || c[1] > 8 || c[2] > 8) ++rows[y], ++columns[x];
    }
  int x0 = 0, y0 = 0, x1 = p.width - 1, y1 = p.height - 1;
  while (x0 < p.width && columns[x0] <= 24) ++x0;
  while (x1 >= 0 && columns[x1] <= 24) --x1;
  while (y0 < p.height && rows[y0] <= 24) ++y0;
  while (y1 >= 0 && rows[y1] <= 24) --y1;
  Content content;
  if (x1 < x0 || y1 < y0) return content;
  std::map<uint32_t, int> counts;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const uint8_t* c = p.at(x, y);
      ++counts[(uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2]];
    }
  int top = 0;
  for (const auto& entry : counts) top = std::max(top, entry.second);
  content.colours = static_cast<int>(counts.size());
  content.boxWidth = x1 - x0 + 1;
  content.boxHeight = y1 - y0 + 1;
  content.topShare = double(top) / (double(content.boxWidth) * content.boxHeight);
  return content;
}

// smokesheet.cpp: the pictures, named, on one contact sheet written as PNG.
bool writeSheet(const std::string& file, const std::string& title,
                const std::vector<std::pair<std::string, const Picture*>>& pictures);

inline bool realContent(const Picture& p) {
  const Content c = measure(p);
  return c.colours >= 256 && c.topShare < 0.5 && c.boxWidth >= 200 && c.boxHeight >= 150;
}

// Share of pixels that differ clearly between two pictures of one size.
inline double difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    if (std::abs(a.rgb[i] - b.rgb[i]) > 24 || std::abs(a.rgb[i + 1] - b.rgb[i + 1]) > 24 ||
        std::abs(a.rgb[i + 2] - b.rgb[i + 2]) > 24)
      ++changed;
  return double(changed) / double(a.rgb.size() / 3);
}

// The one setting for slow machines: real-time limits are multiplied by it.
inline double timeScale() {
  const char* text = std::getenv("HM_TEST_TIME_SCALE");
  const double scale = text ? std::atof(text) : 1.0;
  return scale > 0 ? scale : 1.0;
}

// Milliseconds of play per frame under test: 30 frames a second of play
// (the game's own limit on a frame's time is 50 ms).
inline constexpr int kFrameMs = 33;

// Real seconds without a new frame (or log line) after which the program
// counts as stuck.
inline constexpr double kStallSeconds = 45.0;

// Seconds as a person reads them.
inline std::string secondsText(double seconds) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(1);
  text << seconds << " s";
  return text.str();
}

// What the program last wrote of itself.
struct Status {
  long frame = -1;  // none yet
  long ticks = 0;   // its clock: milliseconds of play
  std::string top = "-", modes = "-";
  std::string bar = "-";  // the bag bar over the top mode: up, down, moving

  static Status read(const std::string& file) {
    Status status;
    std::istringstream in(TempHome::read(file));
    for (std::string line; std::getline(in, line);) {
      const size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      const std::string key = line.substr(0, space), value = line.substr(space + 1);
      if (key == "frame") status.frame = std::atol(value.c_str());
      if (key == "ticks") status.ticks = std::atol(value.c_str());
      if (key == "top") status.top = value;
      if (key == "modes") status.modes = value;
      if (key == "bar") status.bar = value;
    }
    return status;
  }
  std::string describe() const {
    if (frame < 0) return "no frame drawn yet";
    return "frame " + std::to_string(frame) + ", " + secondsText(ticks / 1000.0) + " of play, top mode " + top +
           " (modes " + modes + ")";
  }
};

class Smoke {
 public:
  explicit Smoke(const TempHome& home) : m_home(home) {
    m_log = home / "data/Brightwell/Hollowmere/hm.log";
    m_status = home / "status";
    m_keep = (std::filesystem::path(HM_GAME_EXE).parent_path().parent_path() / "smoke").string();
    std::filesystem::create_directories(m_keep);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    static std::map<std::string, int> runs;
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "run";
    m_sheet = m_keep + "/sheet_" + name + "_" + std::to_string(++runs[name]) + ".png";
  }

  // The program is the built one unless another copy is given (a game
  // folder of a test's own).
  bool start(const std::string& program = HM_GAME_EXE) {
    // The log goes on from an earlier run in the same folder: this run's
    // start-up is the next line logged.
    const auto started = [&] {
      const std::string text = log();
      size_t count = 0;
      for (size_t at = text.find("P: Finished onInitApp\n"); at != std::string::npos;
           at = text.find("P: Finished onInitApp\n", at + 1))
        ++count;
      return count;
    };
    const size_t before = started();
    std::filesystem::remove(m_status);
    setenv("HM_FRAME_CLOCK", std::to_string(kFrameMs).c_str(), 1);
    setenv("HM_FRAME_CLOCK_AHEAD", "1", 1);
    setenv("HM_FRAME_STEPS", "1", 1);
    setenv("HM_TEST_STATUS", m_status.c_str(), 1);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const bool spawned = posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
    unsetenv("HM_FRAME_CLOCK");
    unsetenv("HM_FRAME_CLOCK_AHEAD");
    unsetenv("HM_FRAME_STEPS");
    unsetenv("HM_TEST_STATUS");
    if (!spawned) return false;
    return waitFor([&] { return started() > before; }, 30.0, "start-up");
  }

  std::string log() const { return TempHome::read(m_log); }
  Status status() const { return Status::read(m_status); }

  // The game's drawing window: the viewable 1024 x 768 child window (SDL
  // puts it centred in a screen-sized window when full screen).
  bool findWindow() {
    return waitFor([&] { return (m_window = smoke::findWindow(1024, 768)) != 0; }, 10.0, "the window");
  }

  // Reads the window, the program's last frame drawn first (it stands
  // still meanwhile); the milliseconds of play of the frame read go to
  // *ticks.
  bool grab(Picture& picture, long* ticks = nullptr) {
    if (!m_drawn) {
      if (!play(0)) return false;
      m_drawn = true;
      ++m_spent.drawn;
    }
    const Clock::time_point start = Clock::now();
    const bool read = grabWindow(m_window, picture.width, picture.height, picture.rgb);
    m_spent.reading += secondsSince(start);
    ++m_spent.reads;
    if (ticks) *ticks = status().ticks;
    return read && picture.width == 1024 && picture.height == 768;
  }

  // Waits for a screen with real content that is steady (two captures alike)
  // and differs from the last kept one; keeps it as <name>.png. A movie is
  // not steady: it is taken by the size of its picture instead. The seconds
  // are seconds of play.
  bool keepNext(const std::string& name, Picture& kept, double seconds = 20.0, bool movie = false,
                double apart = 0.2) {
    return keep(name, kept, seconds, movie, apart, true);
  }
  // The same where not finding it is no failure (a step tried again).
  bool tryKeepNext(const std::string& name, Picture& kept, double seconds = 20.0, bool movie = false,
                   double apart = 0.2) {
    return keep(name, kept, seconds, movie, apart, false);
  }

  // Keeps a screen read by grab as the next one, as keepNext would.
  bool keepGrabbed(const std::string& name, const Picture& picture) { return record(name, picture); }

  bool move(int x, int y) { return pointerTo(m_window, x, y); }
  // Moves the pointer there first, and lets the program draw a few frames
  // so that it sees the pointer over a button before the press.
  bool click(int x, int y) { return move(x, y) && frames(3) && smoke::click(1); }
  // A press held for n frames before its release, as a person clicks.
  bool slowClick(int x, int y, long n) {
    return move(x, y) && frames(3) && button(1, true) && frames(n) && button(1, false);
  }
  // A move and a press with no frame between them (one pump of the game).
  bool moveAndClick(int x, int y) { return move(x, y) && smoke::click(1); }
  bool key(const std::string& name) { return smoke::key(name); }
  bool type(const std::string& text) { return smoke::type(text); }
  bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
  // Waits for a log line, seconds of play.
  bool waitLog(const std::string& text, double seconds) {
    return waitFor([&] { return logHas(text); }, seconds, "the log line \"" + text + "\"");
  }
  bool tryWaitLog(const std::string& text, double seconds) {
    return tryFor([&] { return logHas(text); }, seconds);
  }
  // Lets the program play n more frames.
  bool frames(long n) {
    const long to = status().frame + n;
    return poll([&] { return status().frame >= to; }, 3600.0, std::to_string(n) + " frames", true,
                [&] { return to - status().frame; });
  }
  // Lets the game play on for the seconds: what a player waits for an
  // animation or a fade.
  bool settle(double seconds) {
    const long to = status().ticks + static_cast<long>(seconds * 1000);
    return poll([&] { return status().ticks >= to; }, seconds + 1.0,
                "settling for " + secondsText(seconds) + " of play", true,
                [&] { return (to - status().ticks + kFrameMs - 1) / kFrameMs; });
  }

  // Asks the program to quit as the window manager would (SDL turns the
  // termination signal into the same quit request); it comes with the next
  // frame played.
  void requestQuit() {
    if (m_pid > 0 && !exited()) kill(m_pid, SIGTERM);
  }

  // Ends the program at once with SIGKILL, as a kill does: no exit path of
  // its own runs. Its files stay as it left them.
  void killNow() {
    if (m_pid > 0 && !exited()) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &m_exitStatus, 0);
      m_ended = true;
    }
    m_pid = 0;
  }

  // Waits for the program to end; its exit status, -1 when it did not exit
  // normally in time.
  int waitExit(double seconds) {
    const bool ended = waitFor([&] { return exited(); }, seconds, "the end of the program");
    m_pid = 0;
    return ended && WIFEXITED(m_exitStatus) ? WEXITSTATUS(m_exitStatus) : -1;
  }
  ~Smoke() {
    if (m_pid > 0 && !m_ended) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    writeSheet();
    // Where the run's time went, for a run that takes long.
    const Status last = status();
    std::fprintf(stderr,
                 "Smoke run: %.1f s, %ld frames for %.1f s of play, %ld of them drawn; %ld reads of the window "
                 "%.1f s\n",
                 secondsSince(m_begun), last.frame, last.ticks / 1000.0, m_spent.drawn, m_spent.reads,
                 m_spent.reading);
  }

  pid_t pid() const { return m_pid; }
  const std::vector<Picture>& kept() const { return m_kept; }
  const Picture& previous() const { return m_previous; }

  // Waits until ready, for the seconds of play; a failure names the step.
  // Ready is checked after every frame, or every so many frames for a state
  // that lasts once reached (a screen read fewer times).
  template <class F>
  bool waitFor(F ready, double seconds, const std::string& step = "a state of the program", long every = 1) {
    return poll(ready, seconds, step, true, [every] { return every; });
  }
  // The same where not being ready is no failure.
  template <class F>
  bool tryFor(F ready, double seconds, long every = 1) {
    return poll(ready, seconds, "", false, [every] { return every; });
  }

 private:
  bool exited() {
    if (m_ended) return true;
    if (m_pid <= 0) return false;
    if (waitpid(m_pid, &m_exitStatus, WNOHANG) == m_pid) m_ended = true;
    return m_ended;
  }

  // Waits for the program to stop at the end of a frame; false when it has
  // ended, or has played no frame and logged nothing for kStallSeconds.
  bool stopped() {
    if (m_stopped) return true;
    size_t logSize = log().size();
    long frame = status().frame;
    auto progressed = Clock::now();
    for (int polls = 0;; ++polls) {
      int state = 0;
      const pid_t got = m_ended || m_pid <= 0 ? -1 : waitpid(m_pid, &state, WNOHANG | WUNTRACED);
      if (got == m_pid && WIFSTOPPED(state)) return m_stopped = true;
      if (got == m_pid || got < 0) {
        if (got == m_pid) m_exitStatus = state;
        m_ended = true;
        return false;
      }
      // The frame count and the log are looked at now and then.
      if (polls % 256 == 255) {
        const long now = status().frame;
        const size_t size = log().size();
        if (now != frame || size != logSize) progressed = Clock::now();
        frame = now;
        logSize = size;
        if (secondsSince(progressed) > kStallSeconds * timeScale()) {
          m_stalled = true;
          return false;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  // The program, stopped, plays the frames and stops again; 0 frames: it
  // draws the frame it stands at.
  bool play(long frames) {
    if (!stopped()) return false;
    sigval count;
    count.sival_int = static_cast<int>(std::min(frames, 1000000L));
    if (sigqueue(m_pid, SIGUSR1, count) != 0 || kill(m_pid, SIGCONT) != 0) return false;
    m_stopped = false;
    if (frames > 0) m_drawn = false;
    return stopped();
  }

  // Checks ready after each frame played (or after the frames chunk() asks
  // for) until it holds. It is late once the seconds of play have passed;
  // the program is lost when it has ended (unless that is what is waited
  // for) or has played no frame and logged nothing for kStallSeconds.
  template <class F, class G = long (*)()>
  bool poll(F ready, double seconds, const std::string& step, bool report, G chunk = [] { return 1L; }) {
    Status first = status();
    for (;;) {
      if (ready()) return true;
      const Status now = status();
      if (first.frame < 0) first = now;
      std::string why;
      // The end may come between the check above and this one, and may be
      // what is waited for.
      if (exited() && ready()) return true;
      if (exited())
        why = WIFSIGNALED(m_exitStatus) ? "the program was ended by signal " + std::to_string(WTERMSIG(m_exitStatus))
                                        : "the program has ended with status " + std::to_string(WEXITSTATUS(m_exitStatus));
      else if (m_stalled)
        why = "no new frame for " + secondsText(kStallSeconds * timeScale());
      else if (now.frame >= 0 && now.ticks - first.ticks > static_cast<long>(seconds * 1000))
        why = "not there after " + secondsText(seconds) + " of play";
      if (!why.empty()) {
        if (report) fail(step, why, now);
        return false;
      }
      play(std::max(chunk(), 1L));
    }
  }

  void fail(const std::string& step, const std::string& why, const Status& now) {
    std::string seen = "(no screen)";
    Picture screen;
    if (m_window && grab(screen)) {
      const std::string name = safeName(step) + "_not_reached", file = m_keep + "/" + name + ".png";
      if (writePng(file, screen.width, screen.height, screen.rgb)) seen = file;
      m_failed.push_back(std::move(screen));
      m_shown.push_back({name, true, m_failed.size() - 1});
    }
    const std::string text = log();
    ADD_FAILURE() << "Step \"" << step << "\": " << why << ".\n  Program: " << now.describe()
                  << "\n  Last screen kept: " << (m_lastKept.empty() ? "none" : m_lastKept)
                  << "\n  Screen now: " << seen << "\n  Log's end:\n"
                  << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
  }

  static std::string safeName(const std::string& step) {
    std::string name;
    for (const char c : step) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name.substr(0, 60);
  }

  bool keep(const std::string& name, Picture& kept, double seconds, bool movie, double apart, bool report) {
    // Steady: alike after a fifth of a second of play, however many
    // captures that takes.
    Picture last;
    long lastTicks = 0;
    // A screen found stays on: the program is held from the check until the
    // kit's next step lets it go on, so a busy machine cannot let a short
    // screen (a logo) end before the step that answers it.
    const auto check = [&] {
      // Not read again before the fifth of a second of play has passed.
      if (!movie && !last.rgb.empty() && status().ticks - lastTicks < 200) return false;
      Picture now;
      long ticks = 0;
      if (!grab(now, &ticks)) return false;
      if (movie) {
        last = now;
        return measure(now).boxWidth < 1000 && realContent(now) && difference(now, m_previous) > apart;
      }
      if (!last.rgb.empty() && ticks - lastTicks < 200) return false;
      const bool steady = difference(now, last) < 0.03;
      last = now;
      lastTicks = ticks;
      return steady && realContent(now) && difference(now, m_previous) > apart;
    };
    if (!poll(check, seconds, name, report)) return false;
    kept = last;
    return record(name, last);
  }

  bool record(const std::string& name, const Picture& picture) {
    m_previous = picture;
    m_kept.push_back(picture);
    m_shown.push_back({name, false, m_kept.size() - 1});
    const std::string file = m_keep + "/" + name + ".png";
    if (!writePng(file, picture.width, picture.height, picture.rgb)) return false;
    m_lastKept = file;
    return true;
  }

  // All the run's screens in order, named, on one picture.
  void writeSheet() {
    std::vector<std::pair<std::string, const Picture*>> pictures;
    for (const Shown& shown : m_shown)
      pictures.emplace_back(shown.name, shown.failed ? &m_failed[shown.index] : &m_kept[shown.index]);
    if (!pictures.empty())
      smoke::writeSheet(m_sheet, std::filesystem::path(m_sheet).stem().string().substr(6), pictures);
  }

  const TempHome& m_home;
  std::string m_log, m_status, m_keep, m_sheet, m_lastKept;
  unsigned long m_window = 0;
  pid_t m_pid = 0;
  bool m_ended = false;
  // Stopped at the end of a frame; that frame drawn; no frame for too long.
  bool m_stopped = false;
  bool m_drawn = false;
  bool m_stalled = false;
  int m_exitStatus = 0;
  using Clock = std::chrono::steady_clock;
  static double secondsSince(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  }
  const Clock::time_point m_begun = Clock::now();
  struct {
    double reading = 0;
    long reads = 0, drawn = 0;
  } m_spent;
  Picture m_previous;
  std::vector<Picture> m_kept, m_failed;
  // The screens of the run in order: kept, or as they stood at a failure.
  struct Shown {
    std::string name;
    bool failed;
    size_t index;
  };
  std::vector<Shown> m_shown;
};

// A tip's pop-up stands in the middle of the screen (its dark face over the
// river of the first location and the puzzles' tables).
inline bool tipShown(const Picture& p) {
  const uint8_t* c = p.at(400, 505);  // the panel below the text, beside OK
  return c[0] < 90 && c[1] < 90 && c[2] < 110;
}

// Clicks the OK button of the last tip shown, where the tip's log line puts
// it (a tip with arrows stands clear of them, not always in the middle).
inline ::testing::AssertionResult clickTipOk(Smoke& smoke) {
  const std::string text = smoke.log();
  const size_t at = text.rfind("P: Tip shown, OK at ");
  int x = 0, y = 0;
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "P: Tip shown, OK at %d,%d", &x, &y) != 2)
    return ::testing::AssertionFailure() << "no tip with an OK button in the log";
  if (!smoke.click(x, y)) return ::testing::AssertionFailure() << "no click at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// Frames between two looks at a state that lasts once reached (a charged
// moon, a room come back): a fifth of a second of play.
inline constexpr long kLasting = 6;

// The moon meter is charged once the top of the moon is lit.
inline bool moonCharged(Smoke& smoke) {
  Picture p;
  if (!smoke.grab(p)) return false;
  int red = 0, count = 0;
  for (int y = 632; y <= 642; ++y)
    for (int x = 52; x <= 64; ++x, ++count) red += p.at(x, y)[0];
  return red / count > 170;
}

// How often a text holds a part.
inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits for a message line after the `before` ones logged and clicks its
// box once it has faded in, where its log line puts it: the player read it.
inline ::testing::AssertionResult readMessage(Smoke& smoke, int before) {
  const auto shown = [&] { return occurrences(smoke.log(), "P: Message at") > before; };
  if (!smoke.waitFor(shown, 20.0, "a message") || !smoke.settle(0.5))
    return ::testing::AssertionFailure() << "no message after " << before;
  const std::string text = smoke.log();
  int x = 0, y = 0;
  if (std::sscanf(text.c_str() + text.rfind("P: Message at"), "P: Message at %d,%d", &x, &y) != 2)
    return ::testing::AssertionFailure() << "no message's place in the log";
  if (!smoke.click(x, y)) return ::testing::AssertionFailure() << "no click at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

// The end of the program's log, for failure messages.
inline std::string logTail(const std::string& text) {
  return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

// Skips the three logos and the logo movie, each with a click once shown.
inline void passLogos(Smoke& smoke, const std::string& prefix) {
  Picture screen;
  for (const char* name : {"logo1", "logo2", "logo_quarrystone", "logo_movie"}) {
    ASSERT_TRUE(smoke.keepNext(prefix + name, screen, 20.0, std::string(name) == "logo_movie"))
        << name << "\n" << logTail(smoke.log());
    ASSERT_TRUE(smoke.click(5, 5));
  }
}

// A scene's dialogue box stands along the top of the screen (over a
// close-up, inside its frame).
inline bool dialogueShown(Smoke& smoke) {
  Picture p;
  if (!smoke.grab(p)) return false;
  const uint8_t* c = p.at(512, 60);
  return c[0] > 200 && c[1] > 190 && c[2] > 150;
}

// The dialogue cutscene kept once its first line is shown: its mode on top
// and the screen steady (its scene, then its panel and line, fade in), not
// the timeline cutscene's caption fading out before it.
inline void keepDialogue(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.status().top == "HMRealtimeCutscene"; }, 20.0, name + ": its mode"));
  Picture screen;
  ASSERT_TRUE(smoke.keepNext(name, screen, 20.0, false, 0.2));
}

// From the start to the first location: the logos, a new player "Ada"
// named, Play on the title screen, both opening cutscenes (the dialogue's
// lines read with Next), the tutorial question answered (Yes: its first tip
// read). The screens are kept as prefix + "0logo1" ... "8_location".
inline void newPlayerToFirstLocation(Smoke& smoke, const std::string& prefix, bool tips) {
  Picture screen;
  ASSERT_TRUE(smoke.start()) << smoke.log();
  ASSERT_TRUE(smoke.findWindow());
  ASSERT_NO_FATAL_FAILURE(passLogos(smoke, prefix + "0"));
  ASSERT_TRUE(smoke.keepNext(prefix + "1_new_player", screen, 30.0));
  ASSERT_TRUE(smoke.type("Ada"));
  ASSERT_TRUE(smoke.click(465, 445));
  // The title screen greets the player under the menu.
  ASSERT_TRUE(smoke.keepNext(prefix + "2_title_greeting", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 332));  // Play
  // The timeline cutscene plays by itself, then the dialogue cutscene waits
  // for Next on each line; the case then opens its first location.
  ASSERT_TRUE(smoke.keepNext(prefix + "3_cutscene_timeline", screen, 20.0, false, 0.2));
  ASSERT_NO_FATAL_FAILURE(keepDialogue(smoke, prefix + "4_cutscene_dialogue"));
  for (int line = 0; line < 20 && !smoke.logHas("Enter Scene: c01_01a.hos"); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));  // Next
    smoke.tryWaitLog("Enter Scene: c01_01a.hos", 1.5);
  }
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_01a.hos", 0));
  // A new player's first location asks whether to show tips.
  ASSERT_TRUE(smoke.keepNext(prefix + "5_tutorial_question", screen, 20.0, false, 0.2));
  if (tips) {
    // A tip comes once the pointer has rested a moment.
    const auto tipShown = [&] { return smoke.status().top == "HMTipMode"; };
    ASSERT_TRUE(smoke.click(442, 521));  // Yes
    ASSERT_TRUE(smoke.waitFor(tipShown, 20.0, "the first tip"));
    ASSERT_TRUE(smoke.keepNext(prefix + "6_first_tip", screen, 20.0, false, 0.02));
    ASSERT_TRUE(smoke.click(512, 476));  // OK, under the tip raised above the task list
    // The bag's tip waits for a thing in the bag.
    ASSERT_TRUE(smoke.waitFor([&] { return !tipShown(); }, 20.0, "the first tip read"));
  } else {
    ASSERT_TRUE(smoke.click(582, 521));  // No
  }
  ASSERT_TRUE(smoke.keepNext(prefix + "8_location", screen, 20.0, false, 0.02));
}

// The map's first tip, once shown and grown in, read with its OK.
inline void readMapTip(Smoke& smoke) {
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.status().top == "HMTipMode"; }, 20.0, "the map's first tip"));
  ASSERT_TRUE(smoke.settle(1));
  ASSERT_TRUE(clickTipOk(smoke));
}

// From a location by the HUD's Map into the back room, reading the map's
// first tip when tips are on. The room is kept with the pointer off every
// item, as prefix + "11_back_room".
inline void mapToBackRoom(Smoke& smoke, const std::string& prefix, bool tips, Picture& room) {
  Picture screen;
  ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext(prefix + "9_case_map", screen, 20.0, false, 0.2));
  if (tips) {
    ASSERT_NO_FATAL_FAILURE(readMapTip(smoke));
    ASSERT_TRUE(smoke.keepNext(prefix + "10_case_map_read", screen, 20.0, false, 0.02));
  }
  // The map's buttons take clicks once they have appeared.
  for (int tries = 0; tries < 5 && !smoke.logHas("Enter Scene: c01_puzzles.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(830, 580));
    smoke.tryWaitLog("Enter Scene: c01_puzzles.hos", 5.0);
  }
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_puzzles.hos", 0));
  ASSERT_TRUE(smoke.move(1000, 20));
  // The room at rest, as each puzzle leaves it: the bag bar, up for its
  // second from the player's last action, gone down to the task list.
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.status().top == "SceneMode" && smoke.status().bar == "down"; }, 20.0,
                            "the back room's bag bar down"));
  ASSERT_TRUE(smoke.keepNext(prefix + "11_back_room", room, 20.0, false, 0.2));
}

// The quit question over the current screen; its Yes button ends the program.
inline void quitWithYes(Smoke& smoke, const std::string& name) {
  Picture screen;
  smoke.requestQuit();
  ASSERT_TRUE(smoke.keepNext(name, screen, 20.0, false, 0.05));
  ASSERT_TRUE(smoke.click(452, 454));
  EXPECT_EQ(smoke.waitExit(20.0), 0);
  const std::string text = smoke.log();
  EXPECT_EQ(text.find("EXCEPTION"), std::string::npos) << text;
  EXPECT_NE(text.find("M: == END =="), std::string::npos);
}

// A new player is named, plays the push stage's two cutscenes into the first
// location, answers the tutorial question, reads the first tip and goes to
// the case map; a second run greets the player and Play reopens the map.

}  // namespace smoke
