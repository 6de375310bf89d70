// The smoke tests' kit: the built program started on the X server of the
// test with a fresh per-user folder, driven by synthetic X input (xdotool);
// the window is captured with xwd and kept as PNG pictures in the build
// folder (smoke/), and pictures are checked for real content.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temphome.h"

extern char** environ;

namespace smoke {

inline std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

inline bool tool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The tools that drive and capture the program.
inline bool toolsThere() { return tool("command -v xdotool") && tool("command -v xwd") && tool("command -v convert"); }
inline constexpr const char* kToolsNeeded = "xdotool, xwd and convert are needed (scripts/install-deps.sh installs them)";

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

class Smoke {
 public:
  explicit Smoke(const TempHome& home) : m_home(home) {
    m_log = home / "data/Brightwell/Hollowmere/hm.log";
    m_keep = (std::filesystem::path(HM_GAME_EXE).parent_path().parent_path() / "smoke").string();
    std::filesystem::create_directories(m_keep);
  }

  bool start() {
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
    char* argv[] = {const_cast<char*>(HM_GAME_EXE), nullptr};
    if (posix_spawn(&m_pid, HM_GAME_EXE, nullptr, nullptr, argv, environ) != 0) return false;
    // Waits for the program: at most about 30 s for the start-up to be logged.
    return waitFor([&] { return started() > before; }, 30.0);
  }

  std::string log() const { return TempHome::read(m_log); }

  // The game's drawing window: the viewable 1024 x 768 child window (SDL
  // puts it centred in a screen-sized window when full screen).
  bool findWindow() {
    return waitFor(
        [&] {
          std::istringstream tree(output("xwininfo -root -tree"));
          for (std::string line; std::getline(tree, line);) {
            if (line.find("1024x768") == std::string::npos || line.find("has no name") == std::string::npos) continue;
            std::istringstream words(line);
            std::string id;
            words >> id;
            if (output("xwininfo -id " + id).find("IsViewable") != std::string::npos) {
              m_window = id;
              return true;
            }
          }
          return false;
        },
        10.0);
  }

  bool grab(Picture& picture) {
    const std::string raw = m_home / "shot.xwd", ppm = m_home / "shot.ppm";
    if (!tool("xwd -silent -id " + m_window + " -out " + raw)) return false;
    if (!tool("convert xwd:" + raw + " ppm:" + ppm)) return false;
    return readPpm(ppm, picture) && picture.width == 1024 && picture.height == 768;
  }

  // Waits for a screen with real content that is steady (two captures alike)
  // and differs from the last kept one; keeps it as <name>.png. A movie is
  // not steady: it is taken by the size of its picture instead.
  bool keepNext(const std::string& name, Picture& kept, double seconds = 20.0, bool movie = false,
                double apart = 0.2) {
    Picture last;
    const bool found = waitFor(
        [&] {
          Picture now;
          if (!grab(now)) return false;
          const bool steady = movie ? measure(now).boxWidth < 1000 : difference(now, last) < 0.03;
          last = now;
          return steady && realContent(now) && difference(now, m_previous) > apart;
        },
        seconds);
    if (!found) {
      // The screen as it stood, to see why.
      tool("convert xwd:" + (m_home / "shot.xwd") + " " + m_keep + "/" + name + "_not_reached.png");
      return false;
    }
    kept = last;
    m_previous = last;
    m_kept.push_back(last);
    return tool("convert xwd:" + (m_home / "shot.xwd") + " " + m_keep + "/" + name + ".png");
  }

  bool move(int x, int y) {
    return tool("xdotool mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y));
  }
  // Moves the pointer there first, so the program sees it over a button
  // before the press.
  bool click(int x, int y) {
    if (!tool("xdotool mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y)))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return tool("xdotool click 1");
  }
  bool key(const std::string& name) { return tool("xdotool key " + name); }
  bool type(const std::string& text) { return tool("xdotool type --delay 120 " + text); }
  bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
  bool waitLog(const std::string& text, double seconds) {
    return waitFor([&] { return logHas(text); }, seconds);
  }

  // Asks the program to quit as the window manager would (SDL turns the
  // termination signal into the same quit request).
  void requestQuit() { kill(m_pid, SIGTERM); }

  // Waits for the program to end; its exit status, -1 when it did not exit
  // normally in time.
  int waitExit(double seconds) {
    int status = 0;
    if (!waitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, seconds)) return -1;
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Smoke() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  const std::vector<Picture>& kept() const { return m_kept; }
  const Picture& previous() const { return m_previous; }

  template <class F>
  static bool waitFor(F ready, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  const TempHome& m_home;
  std::string m_log, m_keep, m_window;
  pid_t m_pid = 0;
  Picture m_previous;
  std::vector<Picture> m_kept;
};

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

// From the start to the first location: the logos, a new player "Ada"
// named, Play on the title screen, both opening cutscenes (the dialogue's
// lines read with Next), the tutorial question answered (Yes: its two tips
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
  ASSERT_TRUE(smoke.keepNext(prefix + "4_cutscene_dialogue", screen, 20.0, false, 0.2));
  for (int line = 0; line < 20 && !smoke.logHas("Enter Scene: c01_01a.hos"); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));  // Next
    smoke.waitLog("Enter Scene: c01_01a.hos", 1.5);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_01a.hos")) << logTail(smoke.log());
  // A new player's first location asks whether to show tips.
  ASSERT_TRUE(smoke.keepNext(prefix + "5_tutorial_question", screen, 20.0, false, 0.2));
  if (tips) {
    ASSERT_TRUE(smoke.click(442, 521));  // Yes
    ASSERT_TRUE(smoke.keepNext(prefix + "6_first_tip", screen, 20.0, false, 0.02));
    ASSERT_TRUE(smoke.click(512, 476));  // OK, under the tip raised above the task list
    ASSERT_TRUE(smoke.keepNext(prefix + "7_second_tip", screen, 20.0, false, 0.02));
    ASSERT_TRUE(smoke.click(512, 526));  // OK, under the centred tip
  } else {
    ASSERT_TRUE(smoke.click(582, 521));  // No
  }
  ASSERT_TRUE(smoke.keepNext(prefix + "8_location", screen, 20.0, false, 0.02));
}

// From a location by the HUD's Map into the back room, reading the map's
// first tip when tips are on. The room is kept with the pointer off every
// item, as prefix + "11_back_room".
inline void mapToBackRoom(Smoke& smoke, const std::string& prefix, bool tips, Picture& room) {
  Picture screen;
  ASSERT_TRUE(smoke.click(950, 747));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext(prefix + "9_case_map", screen, 20.0, false, 0.2));
  if (tips) {
    ASSERT_TRUE(smoke.click(512, 626));  // OK under the map's first tip
    ASSERT_TRUE(smoke.keepNext(prefix + "10_case_map_read", screen, 20.0, false, 0.02));
  }
  // The map's buttons take clicks once they have appeared.
  for (int tries = 0; tries < 5 && !smoke.logHas("Enter Scene: c01_puzzles.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(830, 580));
    smoke.waitLog("Enter Scene: c01_puzzles.hos", 5.0);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_puzzles.hos")) << logTail(smoke.log());
  ASSERT_TRUE(smoke.move(1000, 20));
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
