// Times a real launch from the moment the program is started, reacting to
// the program's own files as they are written (inotify) instead of polling
// them, so the time is the program's and not the timer's.
//
//   launch_timer --status FILE [--name NAME] -- GAME [ARGS...]
//     Starts the game with HM_TEST_STATUS=FILE. Each logo the status names
//     gets one Escape (XTest) as soon as the frame that drew it is shown;
//     with --name, a new player's name is typed into the profile dialog.
//     Ends at the first status with the main menu on top: prints the seconds
//     to it and to the first frame shown ("TITLE FIRST"). With --steps,
//     every status read goes to standard error with its time: the frames
//     of the logos, the loading screen and the title one by one.
//   launch_timer --first FILE -- PROGRAM [ARGS...]
//     Starts a program that writes the wall-clock time of its first frame
//     shown to FILE (the LÖVE peer's PEER_FIRST); prints the seconds to it.
//
// The program is killed when it is timed. Exit 1 when it ends first or
// nothing comes within two minutes. Needs an X display (DISPLAY).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kGiveUpSeconds = 120.0;

double wallClock() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of "key value" lines; "" when absent.
std::string field(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
  return "";
}

// after: milliseconds the server waits before the press (0 for at once).
void tap(Display* display, KeySym sym, bool shift = false, unsigned long after = 0) {
  const KeyCode code = XKeysymToKeycode(display, sym);
  const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(display, shiftCode, True, after);
  XTestFakeKeyEvent(display, code, True, shift ? CurrentTime : after);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
  XFlush(display);
}

void typeText(Display* display, const std::string& text) {
  // Apart in server time: SDL takes a release and a press of one key at the
  // same time for a key repeat, and drops it (a doubled letter).
  const unsigned long apart = 20;
  for (char c : text) {
    const char name[2] = {c, 0};
    tap(display, XStringToKeysym(name), c >= 'A' && c <= 'Z', apart);
  }
  tap(display, XK_Return, false, apart);
}

struct Child {
  pid_t pid = -1;
  bool ended() {
    int state = 0;
    return pid > 0 && waitpid(pid, &state, WNOHANG) == pid;
  }
  void kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int usage() {
  std::fprintf(stderr,
               "usage: launch_timer --status FILE [--name NAME] [--steps] -- GAME [ARGS...]\n"
               "       launch_timer --first FILE -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string status, first, name;
  bool steps = false;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    const std::string option = argv[at];
    if (option == "--steps") {
      steps = true;
      continue;
    }
    if (at + 1 >= argc) return usage();
    if (option == "--status")
      status = argv[++at];
    else if (option == "--first")
      first = argv[++at];
    else if (option == "--name")
      name = argv[++at];
    else
      return usage();
  }
  if (at + 1 >= argc || status.empty() == first.empty()) return usage();
  char** command = argv + at + 1;
  const std::string watched = status.empty() ? first : status;

  Display* display = nullptr;
  if (!status.empty()) {
    display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
      std::fprintf(stderr, "launch_timer: no X display with XTest\n");
      return 1;
    }
  }
  unlink(watched.c_str());
  const int notify = inotify_init1(IN_CLOEXEC);
  if (notify < 0 || inotify_add_watch(notify, folderOf(watched).c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    std::perror("launch_timer: inotify");
    return 1;
  }
  if (!status.empty()) setenv("HM_TEST_STATUS", status.c_str(), 1);
  if (!first.empty()) setenv("PEER_FIRST", first.c_str(), 1);

  Child child;
  const double start = wallClock();
  child.pid = fork();
  if (child.pid == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp(command[0], command);
    _exit(127);
  }
  if (child.pid < 0) {
    std::perror("launch_timer: fork");
    return 1;
  }

  double shown = 0;
  std::string lastLogo;
  bool typed = name.empty();
  const std::string file = baseName(watched);
  std::vector<char> buffer(64 * 1024);
  while (wallClock() - start < kGiveUpSeconds) {
    pollfd wait = {notify, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) {
      if (child.ended()) {
        std::fprintf(stderr, "launch_timer: the program ended before it was timed\n");
        return 1;
      }
      continue;
    }
    const ssize_t got = read(notify, buffer.data(), buffer.size());
    bool ours = false;
    for (ssize_t i = 0; i < got;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(&buffer[static_cast<size_t>(i)]);
      if (event->len && file == event->name) ours = true;
      i += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    if (!ours) continue;
    const double now = wallClock();
    const std::string text = readFile(watched);
    if (!first.empty()) {
      if (text.empty()) continue;
      child.kill();
      std::printf("%.3f\n", std::atof(text.c_str()) - start);
      return 0;
    }
    const std::string top = field(text, "top");
    if (steps)
      std::fprintf(stderr, "%.3f frame %s top %s logo %s\n", now - start, field(text, "frame").c_str(), top.c_str(),
                   field(text, "logo").c_str());
    if (top.empty()) continue;
    if (shown == 0) shown = now;
    if (top == "MainMenu") {
      child.kill();
      std::printf("%.3f %.3f\n", now - start, shown - start);
      return 0;
    }
    const std::string logo = field(text, "logo");
    if (!logo.empty() && logo != lastLogo) {
      tap(display, XK_Escape);
      lastLogo = logo;
    }
    if (!typed && top.find("CreateProfileDialog") != std::string::npos) {
      typeText(display, name);
      typed = true;
    }
  }
  child.kill();
  std::fprintf(stderr, "launch_timer: nothing timed in %.0f s\n", kGiveUpSeconds);
  return 1;
}
