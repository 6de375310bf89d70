/*
 * Starts and ends the process around the game's application object. runGameProcess settles the
 * random seed, takes the lock, starts background loading and hands rebuilt arguments to gameMain.
 * That opens the log, moves to the program's folder, installs the crash handler and runs the
 * application in a try block, whose catch reports a Qel::Exception to the log, standard error and
 * the window. The lock descriptor and the fixed seed are kept in process-wide variables.
 */
#include "gamemain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "hmapp.h"
#include "platform/crashhook.h"
#include "platform/glpreload.h"
#include "platform/iplatform.h"
#include "platform/picturedecoder.h"
#include "platform/userfolder.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "qel2/tracereport.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "sceneplayseam.h"

using Qel::List;
using Qel::String;

namespace {

constexpr int kPathSize = 4096;
const char* const kDefaultWindowClass = "Quarrystone::hm";

// The lock's descriptor, open for the life of the process.
int s_lockFd = -1;

// Plain ranges do not depend on the locale. Bytes above 127 match none of them, so a two-byte
// UTF-8 letter becomes two underscores.
bool isLockNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// The folder of the running program, "" when it can't be read.
String getProgramPath() {
  char buffer[kPathSize];
  // readlink writes no terminating zero and cuts a long path silently, so one byte is held back
  // for the zero. The result still ends in the program's file name; gameMain cuts that off.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return String();
  buffer[n] = 0;
  return String(buffer);
}

}  // namespace

String getWindowClass(const List<String>& tokens) {
  QTRACE();
  String name(kDefaultWindowClass);
  int at = tokens.indexOf(String("--wndclass"));
  if (at >= 0 && at + 1 < tokens.size()) name = tokens[at + 1];
  if (name.length() > kWindowClassSize - 1) name = name.left(kWindowClassSize - 1);
  return name;
}

String getLockFileName(const char* windowClass) {
  QTRACE();
  String name;
  // A null class counts as empty and gives just ".lock"; "Quarrystone::hm" gives
  // "Quarrystone__hm.lock".
  for (const char* p = windowClass ? windowClass : ""; *p && name.length() < kMaxLockNameLength; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    char kept[2] = {isLockNameChar(c) ? static_cast<char>(c) : '_', 0};
    name += kept;
  }
  name += ".lock";
  return name;
}

int lockInstance(const char* windowClass) {
  QTRACE();
  String folder = getUserDataFolder(kGameUserFolder);
  if (folder.length() == 0) return -1;
  String path = folder + getLockFileName(windowClass);
  // O_CLOEXEC stops a program started from the game from inheriting the descriptor and holding the
  // lock after the game has ended.
  int fd = open(path.getChars(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may overwrite errno, so it is saved first. EWOULDBLOCK can also come from this
    // process: a second open of the same file conflicts with its own earlier flock.
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? 0 : -1;
  }
  if (s_lockFd >= 0) close(s_lockFd);
  s_lockFd = fd;
  return 1;
}

void trimLogFile(const char* path) {
  QTRACE();
  struct stat info;
  if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (info.st_size > kMaxLogSize) unlink(path);
}

void printStackTrace(const Qel::TraceSnapshot* snapshot) {
  QTRACE();
  if (!snapshot) {
    logPrintf("M: ----- Stack trace not available -----\n");
    return;
  }
  logPrintf("M: ----- Stack trace -----\n");
  // With three frames the labels run 02, 01, 00.
  for (int i = 0; i < snapshot->count; ++i) {
    // Names, files and notes go through "%s": they are written unchanged.
    logPrintf("M: [%02d] ", snapshot->count - 1 - i);
    logPrintf("%s ", snapshot->getName(i));
    logPrintf("[%s ", snapshot->files[i] ? snapshot->files[i] : "");
    logPrintf("%d]", snapshot->lines[i]);
    if (snapshot->notes[i] && snapshot->notes[i][0]) logPrintf(" - %s", snapshot->notes[i]);
    logPrintf("\n");
  }
}

void onSignal(int code) {
  writeCrashReport(code);
  // _exit skips exit handlers, static destructors and stdio flushing, which must not run inside a
  // signal handler.
  _exit(1);
}

int gameMain(int argc, char** argv, GameAppFactory factory) {
  QTRACE();
  setConfigFileName(kGameShortName, kGameUserFolder);
  openLogFile(kGameShortName, kGameUserFolder);
  trimLogFile(getLogFilePath().getChars());

  String program = getProgramPath();
  String folder = program;
  // "/opt/hm/game" gives "/opt/hm"; "/game" has its slash at 0 and gives an empty folder, handled
  // below. An unreadable path gives -1 and the working directory stays. It matters because HMApp
  // registers "." and its packs by relative name.
  int slash = program.length() > 0 ? program.rfindChar('/') : -1;
  if (slash >= 0) {
    folder = program.left(slash);
    // The root folder is "/" itself.
    if (chdir(folder.length() > 0 ? folder.getChars() : "/") != 0)
      std::fprintf(stderr, "Warning: can't change to %s\n", folder.getChars());
  }
  char cwd[kPathSize];
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  logPrintf("\n");
  logPrintf("M: == STARTUP ==\n");
  logPrintf("M: chdir(%s)\n", folder.getChars());
  logPrintf("M: CWD %s\n", cwd);

  initSignals();
  setCrashHandler(onSignal);
  logPrintf("M: initSignals\n");
  if (argc > 1) logPrintf("M: Have args\n");

  bool caught = false;
  try {
    // The program plays its scenes; a test's factory brings its own.
    if (!factory) {
      registerSceneMode();
      registerHUD();
      registerCutscenePlayers();
    }
    GameApp* app = factory ? factory() : new HMApp();
    List<String> args;
    for (int i = 1; i < argc; ++i) args.add(String(argv[i]));
    app->setArguments(args);
    app->run();
    delete app;
  } catch (const Qel::Exception& e) {
    caught = true;
    String line = Qel::formatErrorLine(e);
    Qel::TraceSnapshot* trace = new Qel::TraceSnapshot(e.getTrace());
    logPrintf("\n");
    logPrintf("M: ******************** EXCEPTION ********************\n");
    logPrintf("M:\n");
    logPrintf("M: ");
    logPrintf("%s", line.getChars());
    logPrintf("M:\n");
    printStackTrace(trace);
    delete trace;
    logPrintf("M:\n");
    logPrintf("M: ***************************************************\n");
    // The message goes to standard error as well: a missing pack must be
    // visible without opening the log; and to the screen while the window
    // is open, where the player sees why the game stops.
    std::fprintf(stderr, "%s", line.getChars());
    GameApp* app = GameApp::getInstance();
    if (app) {
      const String text =
          String::format("%s\n\nThe log holds the details: %s", e.getMessage(), getLogFilePath().getChars());
      app->showMessageInWindow("Hollowmere has stopped", text.getChars());
    }
    // The platform can still be null here: HMApp::onInitApp registers its packs before it calls
    // setPlatform.
    if (app && app->getPlatform()) app->getPlatform()->shutdown();
  }
  logPrintf("M: == END ==\n");
  logPrintf("\n");
  closeLogFile();
  return caught ? 1 : 0;
}

namespace {
// The seed source is a plain function pointer, so the value has to live in a static. It never
// advances: generators made later get the same seed.
uint32_t s_fixedSeed = 0;
uint32_t fixedSeed() { return s_fixedSeed; }
}  // namespace

void applyRandomSeedFromEnvironment() {
  QTRACE();
  const char* text = std::getenv("HM_RANDOM_SEED");
  char* end = nullptr;
  const unsigned long value = text && *text ? std::strtoul(text, &end, 10) : 0;
  // The end pointer decides, not the value, so "0" is a valid seed while "12x" falls back to the
  // clock.
  if (!text || !*text || *end) {
    Qel::Random::setSeedSource(nullptr);
    return;
  }
  s_fixedSeed = static_cast<uint32_t>(value);
  Qel::Random::setSeedSource(&fixedSeed);
}

int runGameProcess(int argc, char** argv) {
  QTRACE();
  applyRandomSeedFromEnvironment();
  // Tokens of the command line; empty ones are dropped.
  List<String> tokens;
  for (int i = 1; i < argc; ++i)
    if (argv[i] && argv[i][0]) tokens.add(String(argv[i]));

  String windowClass = getWindowClass(tokens);
  int locked = lockInstance(windowClass.getChars());
  // Returning before gameMain leaves the running instance's log unopened and untrimmed. A failed
  // lock (-1) only warns, and the game still starts.
  if (locked == 0) return 1;
  if (locked < 0) std::fprintf(stderr, "Warning: no single-instance lock for %s\n", windowClass.getChars());
  // Must precede SDL's video start-up, which reads it, and the worker threads, since setenv is not
  // thread-safe.
  setenv("SDL_VIDEO_X11_WMCLASS", windowClass.getChars(), 1);
  // The OpenGL driver loads while the configuration, packs and strings do;
  // the picture workers start before it, as a thread made while a library
  // loads waits for it.
  PictureDecoder::start();
  startGLPreload();

  // The array borrows the characters of dummy and tokens, so neither may change or go away before
  // gameMain returns. Two tokens make four entries with the placeholder and the closing null,
  // hence argc 3.
  std::vector<char*> args;
  String dummy("(dummy)");
  args.push_back(const_cast<char*>(dummy.getChars()));
  for (int i = 0; i < tokens.size(); ++i) args.push_back(const_cast<char*>(tokens[i].getChars()));
  args.push_back(nullptr);
  return gameMain(static_cast<int>(args.size()) - 1, args.data());
}
