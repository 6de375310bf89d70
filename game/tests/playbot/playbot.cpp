#include "playbot.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "botgame.h"
#include "classic/puzzlemode.h"
#include "core/configfile.h"
#include "core/modetransition.h"
#include "core/profilemanager.h"
#include "dialogs/ingamemenu.h"
#include "finisher.h"
#include "gamemain.h"
#include "hmprofile.h"
#include "hmstage.h"
#include "hmtipmode.h"
#include "hocore/hiddenobjectcore.h"
#include "mainmenu.h"
#include "puzzles/puzzle.h"
#include "puzzles/suspendablemode.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "scene/scenerecord.h"
#include "scenefields.h"
#include "scenemanager.h"
#include "screens/cutscenemode.h"
#include "screens/cutsceneplayer.h"
#include "screens/splashscreen.h"
#include "ui/button.h"
#include "ui/dialogmode.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYBOT_SANITIZER_HOOK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLAYBOT_SANITIZER_HOOK 1
#endif
#ifdef PLAYBOT_SANITIZER_HOOK
#include <sanitizer/common_interface_defs.h>
#endif

using Qel::SmartPtr;

namespace playbot {

namespace {

// A frame's processor time beyond this is a hang. The sanitizers' checks
// make the code several times slower: there the game's own second is longer.
#ifdef PLAYBOT_SANITIZER_HOOK
constexpr double kMaxFrameCpuSeconds = 10.0;
#else
constexpr double kMaxFrameCpuSeconds = 1.0;
#endif
constexpr size_t kRecentInputs = 40;
// Frames of a modal loop of the game's own before it counts as a hang.
constexpr int kMaxModalFrames = 5000;
// The checks whose findings may be tolerated.
constexpr const char* kLedgerCheck = "ledger";
constexpr const char* kDamagedCheck = "damaged-record";
constexpr const char* kFinisherCheck = "finisher";
// Findings of a tolerated check printed in full; the rest are counted.
constexpr int kToleratedPrinted = 3;
// Players of the saved game the finisher plays after a run.
constexpr size_t kMostFinished = 4;

double threadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// What stops a run.
struct ViolationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A child process's report, with its log tail already.
struct ChildViolationError : ViolationError {
  using ViolationError::ViolationError;
};

// The bot whose report a sanitizer's end prints.
Bot* s_current = nullptr;

// The profile the later points are written to.
constexpr const char* kLaterPlayer = "Later";
constexpr const char* kBelfry = "c01_03b.hos";
constexpr const char* kStrongboxOpened = "strongboxopened";

// A menu or dialog: what a player leaves once done with it.
bool isMenuMode(GameMode* mode) {
  return mode && !dynamic_cast<HiddenObjectCore*>(mode) && !dynamic_cast<SceneManager*>(mode) &&
         !dynamic_cast<SuspendableMode*>(mode) && !dynamic_cast<MainMenu*>(mode);
}

// The close-up a thing opens ("OpenScene"), "" when none.
Qel::String closeUpOf(const HOItem& item) {
  const Qel::List<HOAction*>* const lists[] = {&item.lActions, item.pGroup ? &item.pGroup->lActions : nullptr};
  for (const Qel::List<HOAction*>* actions : lists) {
    for (int a = 0; actions && a < actions->size(); ++a) {
      const Qel::List<Qel::List<Qel::String>>& commands = (*actions)[a]->lCommands;
      for (int c = 0; c < commands.size(); ++c)
        if (commands[c].size() > 1 && commands[c][0].lower() == "openscene") return commands[c][1].lower();
    }
  }
  return Qel::String();
}

// A thing found or taken is on its way to the bag, or its find still plays.
bool thingInFlight(GameApp* app) {
  for (int i = 0; i < app->getModeCount(); ++i) {
    auto* scene = dynamic_cast<SceneMode*>(app->getMode(i));
    if (!scene) continue;
    if (scene->*SceneFields::pendingFoundEvents() > 0 || scene->*SceneFields::activeFoundEffects() > 0) return true;
    const SmartPtr<HOItem> item = scene->*SceneFields::processing();
    if (item && !item->lActionCommands.isEmpty() && !item->lActionCommands.getHead().isEmpty() &&
        item->lActionCommands.getHead()[0].lower() == "addtoinventory")
      return true;
  }
  return false;
}

// --- the messages a child process sends its parent: a kind, the length,
// the text.

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void sendMessage(int fd, char kind, const std::string& text) {
  writeAll(fd, std::string(1, kind) + " " + std::to_string(text.size()) + "\n" + text);
}

// False when the pipe ended before a whole message.
bool readMessage(int fd, char& kind, std::string& text) {
  std::string header;
  char c = 0;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') break;
    header += c;
  }
  if (header.size() < 3) return false;
  kind = header[0];
  const size_t size = std::strtoul(header.c_str() + 2, nullptr, 10);
  text.assign(size, '\0');
  size_t have = 0;
  while (have < size) {
    const ssize_t n = read(fd, text.data() + have, size - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    have += static_cast<size_t>(n);
  }
  return true;
}

std::string describeStatus(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

// Parts of a child's message.
constexpr char kPart = '\x1e';

std::vector<std::string> splitParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end = text.find(kPart); end != std::string::npos; end = text.find(kPart, start)) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

const char* laterPointName(LaterPoint point) {
  switch (point) {
    case LaterPoint::AllOpen:
      return "every location open";
    case LaterPoint::OneLeft:
      return "one location left";
    case LaterPoint::EndingNext:
      return "the ending next";
  }
  return "";
}

uint32_t ByteChooser::pick(uint32_t n) {
  uint32_t value = 0;
  for (int i = 0; i < 2; ++i) value = (value << 8) | (m_at < m_size ? m_data[m_at++] : 0);
  return value % n;
}

// ---------------------------------------------------------------------------
// Totals as text

namespace {

// The scalar totals by name.
template <class S, class F>
void eachScalar(S& s, F&& f) {
  f("steps", s.steps);
  f("frames", s.frames);
  f("game_s", s.gameSeconds);
  f("wall_s", s.wallSeconds);
  f("quits", s.quits);
  f("kills", s.kills);
  f("child_kills", s.childKills);
  f("save_reads", s.saveReads);
  f("location_checks", s.locationChecks);
  f("closeup_checks", s.closeUpChecks);
  f("close_requests", s.closeRequests);
  f("focus_losses", s.focusLosses);
  f("right_clicks", s.rightClicks);
  f("bag_uses", s.bagUses);
  f("places_completed", s.placesCompleted);
  f("puzzles_solved", s.puzzlesSolved);
  f("puzzles_skipped", s.puzzlesSkipped);
  f("case_ends", s.caseEnds);
  f("case_ends_by_play", s.caseEndsByPlay);
  f("case_ends_from_written", s.caseEndsFromWritten);
  f("ledger_loads", s.ledgerLoads);
  f("finisher_runs", s.finisherRuns);
  f("finisher_ends", s.finisherEnds);
  f("finisher_frames", s.finisherFrames);
  f("worst_frame_cpu", s.worstFrameCpu);
}

// Words of the text form: no tab or line break inside.
std::string plain(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string Stats::serialize() const {
  std::ostringstream out;
  eachScalar(*this, [&](const char* name, const auto& value) { out << "s\t" << name << "\t" << value << "\n"; });
  const auto counts = [&](const char* table, const auto& entries) {
    for (const auto& [key, value] : entries) out << "m\t" << table << "\t" << plain(key) << "\t" << value << "\n";
  };
  counts("modes", modes);
  counts("kill_moments", killMoments);
  counts("later_starts", laterStarts);
  counts("tolerated", tolerated);
  for (const std::string& s : scenes) out << "e\tscenes\t" << plain(s) << "\n";
  for (const std::string& p : puzzles) out << "e\tpuzzles\t" << plain(p) << "\n";
  return out.str();
}

void Stats::deserialize(const std::string& text) {
  *this = Stats();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> w;
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, '\t');) w.push_back(f);
    if (w.size() == 3 && w[0] == "s") {
      eachScalar(*this, [&](const char* name, auto& value) {
        if (w[1] == name) {
          std::istringstream v(w[2]);
          v >> value;
        }
      });
    } else if (w.size() == 4 && w[0] == "m") {
      const long n = std::strtol(w[3].c_str(), nullptr, 10);
      if (w[1] == "modes") modes[w[2]] = n;
      if (w[1] == "kill_moments") killMoments[w[2]] = static_cast<int>(n);
      if (w[1] == "later_starts") laterStarts[w[2]] = static_cast<int>(n);
      if (w[1] == "tolerated") tolerated[w[2]] = static_cast<int>(n);
    } else if (w.size() == 3 && w[0] == "e") {
      (w[1] == "scenes" ? scenes : puzzles).insert(w[2]);
    }
  }
}

// One life of the application object.
class Game {
 public:
  BotApp* app = nullptr;
  int last = 0, next = 0;
  // Per frame: pumps seen and the processor time at the last one.
  int polls = 0;
  double cpuMark = 0;
  double worstCpu = 0;
};

Bot::Bot(Chooser& chooser, const Options& options) : m_choose(chooser), m_options(options) {}

Bot::~Bot() {
  if (m_game) {
    delete m_game->app;
    m_game.reset();
  }
  if (s_current == this) s_current = nullptr;
}

void Bot::note(const std::string& input) {
  m_recent.push_back("step " + std::to_string(m_stats.steps) + ": " + input);
  if (m_options.trace)
    std::fprintf(stderr, "%s [%s]\n", m_recent.back().c_str(),
                 m_game && m_game->app ? modeName(m_game->app->getTopMode()).c_str() : "");
  while (m_recent.size() > kRecentInputs) m_recent.pop_front();
}

std::string Bot::report(const std::string& what) const {
  std::ostringstream out;
  out << "playbot: VIOLATION at step " << m_stats.steps << " (seed " << m_options.seed << ", frame "
      << m_stats.frames << (m_inChild ? ", in the child process that was to be killed" : "") << "): " << what
      << "\n";
  GameApp* app = GameApp::getInstance();
  if (app) {
    out << "mode stack (top first):";
    for (int i = 0; i < app->getModeCount(); ++i) {
      out << " " << modeName(app->getMode(i));
      if (auto* puzzle = dynamic_cast<SuspendableMode*>(app->getMode(i))) out << "(" << puzzle->getName().getChars() << ")";
    }
    out << "\n";
  }
  out << "recent inputs:\n";
  for (const std::string& line : m_recent) out << "  " << line << "\n";
  out << "replay: hm_playbot --seed " << m_options.seed << " --steps " << m_stats.steps + 1;
  if (!m_options.tolerate.empty()) {
    std::string checks;
    for (const std::string& c : m_options.tolerate) checks += (checks.empty() ? "" : ",") + c;
    out << " --tolerate " << checks;
  }
  out << "\n";
  return out.str();
}

void Bot::violation(const std::string& what) { throw ViolationError(report(what)); }

void Bot::finding(const std::string& check, const std::string& what) {
  if (!m_options.tolerate.count(check)) violation(check + ": " + what);
  const int seen = ++m_stats.tolerated[check];
  note("tolerated " + check + ": " + what);
  if (seen <= kToleratedPrinted)
    std::fprintf(stderr, "playbot seed %u step %ld: tolerated %s finding%s: %s\n", m_options.seed, m_stats.steps,
                 check.c_str(), m_inChild ? " (in the child process)" : "", what.c_str());
}

void Bot::printCrashReport(const char* what) {
  if (!s_current) return;
  const std::string text = s_current->report(what);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// ---------------------------------------------------------------------------
// The application's lives

void Bot::start() {
  useGameSeed(m_options.seed);
  m_caseOwner.clear();
  m_caseState = 0;
  m_placesOwner.clear();
  m_placesDone.clear();
  m_ledger.newLife(m_lifeAfter);
  m_game = std::make_unique<Game>();
  m_game->app = new BotApp();
  Game* game = m_game.get();
  try {
    game->app->onInitApp();
  } catch (const Qel::Exception& e) {
    violation(std::string("exception at start-up: ") + e.getMessage());
  }
  std::srand(m_options.seed);
  if (m_options.logosOnce && m_stepsBegun)
    if (auto* splash = dynamic_cast<SplashScreen*>(game->app->getTopMode())) splash->endMode();
  game->app->botPlatform->onPoll = [this, game] {
    const double now = threadCpuSeconds();
    game->worstCpu = std::max(game->worstCpu, now - game->cpuMark);
    game->cpuMark = now;
    checkFrameCpu(game->worstCpu);
    childMoment(1);
    // A modal loop of the game's own: answer it as a player would.
    if (++game->polls > 1 && game->polls % 5 == 0) {
      std::vector<Target> all = targets();
      if (!all.empty()) {
        const Target& t = all[m_choose.pick(static_cast<uint32_t>(all.size()))];
        int x, y;
        pointAt(t, x, y);
        note("click in a modal loop at " + std::to_string(x) + "," + std::to_string(y));
        game->app->platform->pushMouseButtonDown(1, x, y);
        game->app->platform->pushMouseButtonUp(1, x, y);
      }
    }
    if (game->polls > kMaxModalFrames)
      violation("a modal loop of the game ran " + std::to_string(kMaxModalFrames) + " frames");
  };
  game->app->botPlatform->afterPoll = [this] { childMoment(2); };
  game->last = game->next = static_cast<int>(game->app->getTicks());
}

void Bot::dropGame() {
  // Whatever the object's teardown writes is undone: only what was on disk
  // before stays.
  const std::string saved = TempHome::read(m_configPath);
  const bool existed = TempHome::exists(m_configPath);
  delete m_game->app;
  m_game.reset();
  if (existed)
    TempHome::write(m_configPath, saved);
  else
    std::filesystem::remove(m_configPath);
}

void Bot::exitPath() {
  try {
    m_game->app->onExitApp();
  } catch (const Qel::Exception& e) {
    violation(std::string("exception on quitting: ") + e.getMessage());
  }
}

void Bot::endGame(bool kill) {
  if (kill) {
    dropGame();
    return;
  }
  exitPath();
  delete m_game->app;
  m_game.reset();
}

void Bot::restart(bool kill) {
  // The player's case was under way: its locations are checked after.
  HMProfile* player = getCurrentProfile();
  const bool underWay = player && player->getCases().size() > 1 && player->getCases().get(1) &&
                        player->getCases().get(1)->getState() == Case::STARTED;
  note(kill ? "kill" : "quit");
  ++(kill ? m_stats.kills : m_stats.quits);
  m_lifeAfter = kill ? "a kill in process" : "a quit";
  endGame(kill);
  startAgain(underWay);
}

void Bot::startAgain(bool underWay) {
  m_savedStamp.clear();
  checkSavedFile();
  start();
  // What the next start reads holds what the player saw reached.
  readSavedProfiles([&](HMProfileManager& store) {
    m_ledger.checkSaved(store, [&](const std::string& what) { finding(kLedgerCheck, what); });
  });
  bool later = false;
  if (m_choose.pick(100) < static_cast<uint32_t>(m_options.laterStartRate)) {
    startAt(static_cast<LaterPoint>(m_choose.pick(3)));
    later = true;
  }
  if (underWay || later) checkOpenLocations();
}

// A later point of the case, written by the game's profile store; the game
// is then dropped without its exit path and starts from the disk.
void Bot::startAt(LaterPoint point, const std::string& left) {
  note(std::string("later start: ") + laterPointName(point) + (left.empty() ? "" : " (" + left + " left)"));
  writeLaterPoint(point, left);
  ++m_stats.laterStarts[laterPointName(point)];
  m_lifeAfter = std::string("a later start (") + laterPointName(point) + ")";
  dropGame();
  checkSavedFile();
  start();
}

void Bot::childKill() {
  // The moment: within some frames, at the first that shows what is aimed
  // at, between frames or inside one.
  static const char* const kAims[] = {"any moment", "a thing in flight", "a cutscene", "a puzzle", "a dialogue",
                                      "a save"};
  static const char* const kPoints[] = {"between frames", "in a frame before its input",
                                        "in a frame after its input"};
  const std::string aim = kAims[m_choose.pick(6)];
  const int frames = 1 + static_cast<int>(m_choose.pick(m_choose.pick(4) == 0 ? 1500 : 200));
  const int point = static_cast<int>(m_choose.pick(3));
  note("kill of the game in a child process: at " + aim + " within " + std::to_string(frames) + " frames, " +
       kPoints[point]);
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) violation(std::string("no pipe for a child process: ") + std::strerror(errno));
  const pid_t pid = fork();
  if (pid < 0) violation(std::string("fork failed: ") + std::strerror(errno));
  if (pid == 0) {
    close(fds[0]);
    m_inChild = true;
    m_child = ChildMoment{fds[1], frames, point, aim, false};
    return;
  }
  close(fds[1]);
  char kind = 0;
  std::string text;
  const bool told = readMessage(fds[0], kind, text);
  if (told && kind == 'K') kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  if (told && kind == 'V') throw ChildViolationError(text);
  if (!told || kind != 'K')
    violation("the game's child process ended before its kill (" + describeStatus(status) +
              "); its report, if any, is above");
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
    violation("the game's child process was to end by SIGKILL, it ended with " + describeStatus(status));
  // The child's play is the player's: its totals, ledger and inputs are
  // taken over, and the next start reads what it left on disk.
  const std::vector<std::string> parts = splitParts(text);
  if (parts.size() < 5) violation("the child process's message is short");
  const double wall = m_stats.wallSeconds;
  m_stats.deserialize(parts[0]);
  m_stats.wallSeconds = wall;
  m_ledger.deserialize(parts[1]);
  m_recent.clear();
  std::istringstream inputs(parts[2]);
  for (std::string line; std::getline(inputs, line);) m_recent.push_back(line);
  m_logOffset = std::strtol(parts[3].c_str(), nullptr, 10);
  ++m_stats.childKills;
  ++m_stats.killMoments[parts[4]];
  note("the child process was killed at " + parts[4]);
  m_lifeAfter = "a SIGKILL at " + parts[4];
  dropGame();
  startAgain(true);
}

// In the child: the moment to die is due at this point of the frame.
void Bot::childMoment(int point) {
  if (m_inChild && m_child.due && m_child.point == point) childDie();
}

void Bot::childDie() {
  m_stats.wallSeconds = wallSeconds() - m_startWall;
  std::string inputs;
  for (const std::string& line : m_recent) inputs += line + "\n";
  static const char* const kPoints[] = {"between frames", "before a frame's input", "after a frame's input"};
  const std::string moment = m_child.aim + ", " + kPoints[m_child.point];
  sendMessage(m_child.fd, 'K',
              m_stats.serialize() + kPart + m_ledger.serialize() + kPart + inputs + kPart + std::to_string(m_logOffset) +
                  kPart + moment);
  // The parent ends this process with SIGKILL.
  for (;;) pause();
}

void Bot::writeLaterPoint(LaterPoint point, const std::string& leftName) {
  GameApp* app = m_game->app;
  const CaseMap map = readCaseMap();
  if (map.locationStage < 0) violation("the case map has no locations");
  HMProfileManager store;
  store.loadProfiles();
  if (store.hasProfile(kLaterPlayer)) store.deleteProfile(kLaterPlayer);
  HMProfile* player = store.createProfile(kLaterPlayer);
  player->setFirstSceneStarted(true);
  player->setTipsAsked(true);
  player->setTipsEnabled(m_choose.pick(2) == 0);
  SmartPtr<Case> c = player->getCases().get(1);
  c->setState(Case::STARTED);
  c->setStage(map.locationStage);
  // Locations done: none, all but one, or all; every one open on the map
  // (the belfry, which the chapel's plaque opens, too).
  const auto named = std::find(map.locations.begin(), map.locations.end(), leftName);
  if (!leftName.empty() && named == map.locations.end()) violation("the map has no location " + leftName);
  const size_t left = point != LaterPoint::OneLeft ? 0
                      : leftName.empty()
                          ? m_choose.pick(static_cast<uint32_t>(map.locations.size()))
                          : static_cast<size_t>(named - map.locations.begin());
  for (size_t i = 0; i < map.locations.size(); ++i) {
    c->getSceneFlags().set(map.locations[i].c_str(), true);
    if (point == LaterPoint::AllOpen || (point == LaterPoint::OneLeft && i == left)) continue;
    SmartPtr<HMSceneData> done(new HMSceneData());
    done->setCompleted(true);
    c->getSceneTable().set(map.locations[i].c_str(), done);
  }
  // What a done belfry leaves for the others: its strongbox's shared flag,
  // which the chapel's niche asks for. Written as a scene writes it.
  if (c->getSceneTable().hasKey(kBelfry)) {
    SceneMode writer(kBelfry);
    (writer.*SceneFields::globalConditions()).add(kStrongboxOpened);
    SmartPtr<HMSceneData> shared(new HMSceneData());
    SceneRecord record(shared.get());
    writer.storeToSaveData(record.data());
    record.commit();
    c->setSharedSceneData(shared);
  }
  if (!store.saveProfiles()) violation("the later point's profile was not saved");
  app->setConfig("CurrentPlayerName", kLaterPlayer);
  app->saveConfig();
  // The run itself replaced this player's progress.
  const std::string who = Ledger::key(player);
  m_ledger.forget(who);
  m_written.insert(who);
}

// Every location the profile has open is entered from the map, played a
// little and left back to the map, as a player's next start would.
void Bot::checkOpenLocations() {
  BotApp* app = m_game->app;
  const auto topIs = [&](auto* type) { return dynamic_cast<decltype(type)>(app->getTopMode()) != nullptr; };
  const auto waitFor = [&](const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) frame(50);
    return done();
  };
  // The start-up screens end; the title screen plays on.
  for (int i = 0; i < 4 && !topIs(static_cast<MainMenu*>(nullptr)); ++i) {
    if (!app->getTopMode()) return;
    app->getTopMode()->endMode();
    frame(20);
  }
  MainMenu* menu = dynamic_cast<MainMenu*>(app->getTopMode());
  if (!menu || !getCurrentProfile()) return;
  note("check: play from the title");
  try {
    menu->onCallback(MainMenu::ID_PLAY, 0);
  } catch (const Qel::Exception& e) {
    violation(std::string("exception on Play after a restart: ") + e.getMessage());
  }
  // The location played (the scene next above the map), under whatever it
  // shows over itself: a close-up, a tip, a menu.
  const auto scene = [&]() -> SceneMode* {
    SceneMode* found = nullptr;
    for (int i = 0; i < app->getModeCount(); ++i) {
      if (auto* s = dynamic_cast<SceneMode*>(app->getMode(i))) found = s;
      if (dynamic_cast<SceneManager*>(app->getMode(i))) break;
    }
    return found;
  };
  // The map on top; a tip shown over it is closed as a player would.
  const auto map = [&]() -> SceneManager* {
    if (auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode())) {
      note("check: close the tip");
      tip->onCallback(0, 0);
      return nullptr;
    }
    return dynamic_cast<SceneManager*>(app->getTopMode());
  };
  // The map button as a player presses it: in the highest scene, a close-up
  // open over the location included. A close-up playing its end takes no
  // such press: its dialogue is read and closed, and it ends by itself.
  const auto leave = [&] {
    const std::string file = scene()->getSceneName().getChars();
    note("check: leave " + file + " for the map");
    std::set<const void*> pressed;
    const auto left = [&] {
      SceneMode* s = scene() ? highestScene(app) : nullptr;
      if (!s) return true;
      try {
        if (s->getDialog()) {
          note("check: close the dialogue of " + std::string(s->getSceneName().getChars()));
          s->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
        } else if (pressed.insert(s).second) {
          s->onCallback(SceneMode::CB_TO_MAP, 0);
        }
      } catch (const Qel::Exception& e) {
        violation("exception leaving " + file + " after a restart: " + e.getMessage());
      }
      return !scene();
    };
    if (!waitFor(left, 400)) violation("location " + file + " not left after a restart");
  };
  // A close-up of the location whose record was saved is opened again, as
  // a player looking into it would: its record is loaded and held to the
  // ledger, and it is left with the location.
  const auto openSavedCloseUp = [&] {
    SceneMode* place = scene();
    HMProfile* player = getCurrentProfile();
    Case* c = player ? player->getCurrentCase().get() : nullptr;
    if (!place || !c || app->getTopMode() != static_cast<GameMode*>(place) || place->*SceneFields::processing())
      return;
    const auto& items = place->*SceneFields::items();
    for (int i = 0; i < items.size(); ++i) {
      const SmartPtr<HOItem> item = items[i];
      const Qel::String file = closeUpOf(*item);
      if (file.length() == 0 || item->nState != HO_STATE_PLAY || !place->isClickable(item)) continue;
      if (!c->getSceneTable().hasKey(file) || !c->getSceneTable().get(file)->isStored()) continue;
      note("check: open " + std::string(file.getChars()) + " again");
      ++m_stats.closeUpChecks;
      try {
        place->queueItemAction(item, "click", SmartPtr<HOItem>());
        place->processCommands();
      } catch (const Qel::Exception& e) {
        violation("exception opening " + std::string(file.getChars()) + " after a restart: " + e.getMessage());
      }
      waitFor([&] { return highestScene(app) != place; }, 100);
      frames(40, 50);
      return;
    }
  };
  if (!waitFor([&] { return scene() || map(); }, 400)) return;
  // Play resumes the current location.
  if (SceneMode* s = scene()) {
    note("check: resumed " + std::string(s->getSceneName().getChars()));
    frames(80, 50);
    openSavedCloseUp();
    if (scene()) leave();
    if (!waitFor([&] { return map() != nullptr; }, 200)) return;
  }
  SceneManager* m = map();
  if (!m) return;
  const auto open = [](const HMScene& location) {
    return location.kind == HMScene::KIND_HO && location.state == HMScene::STATE_ENABLED;
  };
  // The locations entered, when not every open one is.
  std::vector<const HMScene*> chosen;
  if (m_options.checkedLocations > 0) {
    for (int s = 0; s < m->getStages().size(); ++s)
      for (int i = 0; i < m->getStages().get(s)->lScenes.size(); ++i)
        if (open(*m->getStages().get(s)->lScenes.get(i))) chosen.push_back(m->getStages().get(s)->lScenes.get(i).get());
    while (chosen.size() > static_cast<size_t>(m_options.checkedLocations))
      chosen.erase(chosen.begin() + m_choose.pick(static_cast<uint32_t>(chosen.size())));
  }
  for (int s = 0; s < m->getStages().size(); ++s) {
    SmartPtr<HMStage> stage = m->getStages().get(s);
    for (int i = 0; i < stage->lScenes.size(); ++i) {
      SmartPtr<HMScene> location = stage->lScenes.get(i);
      if (!open(*location)) continue;
      if (m_options.checkedLocations > 0 && std::find(chosen.begin(), chosen.end(), location.get()) == chosen.end())
        continue;
      // The map ended (the case went on to its ending): the check is over.
      if (!waitFor([&] { return map() != nullptr; }, 200) || map() != m) return;
      const std::string file = location->file.getChars();
      note("check: enter " + file);
      ++m_stats.locationChecks;
      try {
        m->startScene(location);
      } catch (const Qel::Exception& e) {
        violation("exception entering " + file + " after a restart: " + e.getMessage());
      }
      if (!waitFor([&] { return scene() != nullptr; }, 200))
        violation("location " + file + " not entered after a restart");
      frames(80, 50);
      openSavedCloseUp();
      if (!scene()) continue;
      leave();
    }
  }
}

// ---------------------------------------------------------------------------
// Frames and checks

void Bot::frames(int count, int ms) {
  if (ms > 0 && ms < m_options.minFrameMs) {
    count = (count * ms + m_options.minFrameMs - 1) / m_options.minFrameMs;
    ms = m_options.minFrameMs;
  }
  for (int i = 0; i < count; ++i) frame(ms);
}

void Bot::frame(int ms) {
  ms = std::max(ms, m_options.minFrameMs);
  childMoment(0);
  Game* game = m_game.get();
  BotApp* app = game->app;
  const unsigned int before = app->platform->getTicks();
  app->platform->advanceTicks(static_cast<unsigned int>(ms));
  game->polls = 0;
  game->worstCpu = 0;
  game->cpuMark = threadCpuSeconds();
  try {
    app->frameStep(game->last, game->next, false);
  } catch (const ViolationError&) {
    throw;
  } catch (const Qel::Exception& e) {
    violation(std::string("exception: ") + e.getMessage());
  } catch (const std::exception& e) {
    violation(std::string("exception: ") + e.what());
  }
  game->worstCpu = std::max(game->worstCpu, threadCpuSeconds() - game->cpuMark);
  checkFrameCpu(game->worstCpu);
  ++m_stats.frames;
  m_stats.gameSeconds += (app->platform->getTicks() - before) / 1000.0;
  afterFrame();
}

void Bot::checkFrameCpu(double seconds) {
  m_stats.worstFrameCpu = std::max(m_stats.worstFrameCpu, seconds);
  if (seconds <= kMaxFrameCpuSeconds) return;
  char text[96];
  std::snprintf(text, sizeof text, "a frame took %.2f s of processor time", seconds);
  violation(text);
}

void Bot::afterFrame() {
  BotApp* app = m_game->app;
  if (!app->isQuitting() && app->getModeCount() == 0) violation("the mode stack is empty while the game runs");
  for (int i = 0; i < app->getModeCount(); ++i) {
    GameMode* mode = app->getMode(i);
    if (auto* scene = dynamic_cast<SceneMode*>(mode)) m_stats.scenes.insert(scene->getSceneName().getChars());
    if (auto* puzzle = dynamic_cast<SuspendableMode*>(mode)) m_stats.puzzles.insert(puzzle->getName().getChars());
  }
  // The case end: the player's case went from started to completed.
  HMProfile* player = getCurrentProfile();
  if (player && player->getCases().size() > 1 && player->getCases().get(1)) {
    const std::string owner = Ledger::key(player);
    const int state = player->getCases().get(1)->getState();
    if (owner == m_caseOwner && m_caseState == Case::STARTED && state == Case::COMPLETED) {
      ++m_stats.caseEnds;
      ++(m_written.count(owner) ? m_stats.caseEndsFromWritten : m_stats.caseEndsByPlay);
      note("the case ended");
    }
    m_caseOwner = owner;
    m_caseState = state;
  }
  countPlaces();
  m_ledger.observe(app, [&](const std::string& what) { finding(kLedgerCheck, what); });
  checkLog();
  const std::string stamp = m_savedStamp;
  checkSavedFile();
  // In a child process: is this the moment to die?
  if (m_inChild && !m_child.due) {
    bool now = --m_child.framesLeft <= 0;
    if (m_child.aim == "a thing in flight") now = now || thingInFlight(app);
    if (m_child.aim == "a cutscene")
      now = now || dynamic_cast<CutsceneMode*>(app->getTopMode()) || dynamic_cast<CutscenePlayer*>(app->getTopMode());
    if (m_child.aim == "a puzzle") now = now || dynamic_cast<SuspendableMode*>(app->getTopMode());
    if (m_child.aim == "a dialogue") {
      SceneMode* scene = highestScene(app);
      now = now || (scene && scene->getDialog()) || dynamic_cast<HMTipMode*>(app->getTopMode());
    }
    if (m_child.aim == "a save") now = now || m_savedStamp != stamp;
    if (now) {
      m_child.due = true;
      childMoment(0);
    }
  }
}

// Map locations completed while the player watched.
void Bot::countPlaces() {
  HMProfile* player = getCurrentProfile();
  std::set<std::string> done;
  if (player && player->getCases().size() > 1 && player->getCases().get(1)) {
    Case* c = player->getCases().get(1).get();
    const Qel::List<Qel::String> names = c->getSceneTable().getKeys();
    for (int i = 0; i < names.size(); ++i)
      if (m_locations.count(names[i].lower().getChars()) && c->getSceneTable().get(names[i])->isCompleted())
        done.insert(names[i].lower().getChars());
  }
  const std::string owner = player ? Ledger::key(player) : std::string();
  if (owner == m_placesOwner)
    for (const std::string& file : done)
      if (!m_placesDone.count(file)) {
        ++m_stats.placesCompleted;
        note(file + " completed");
      }
  m_placesOwner = owner;
  m_placesDone = done;
}

// New lines of the game log: a damaged or set-aside record is a fault (the
// bot never damages the file); puzzle results are counted.
void Bot::checkLog() {
  for (const std::string& line : newLogLines(m_logPath, m_logOffset)) {
    if (m_options.trace) std::fprintf(stderr, "log: %s\n", line.c_str());
    // The finisher's puzzles are not the bot's.
    if (line.find(": puzzle result 501") != std::string::npos && m_game) ++m_stats.puzzlesSolved;
    if (line.find(": puzzle result 503") != std::string::npos && m_game) ++m_stats.puzzlesSkipped;
    if (saysRecordDamaged(line)) finding(kDamagedCheck, "the game log says \"" + line + "\"");
  }
}

void Bot::readSavedProfiles(const std::function<void(HMProfileManager&)>& use) {
  Qel::Hash<Qel::String, Qel::String> config;
  if (!m_game || readConfigMap(m_configPath.c_str(), config) != CONFIG_READ) return;
  const Qel::String key(ProfileManager::CONFIG_KEY);
  if (!config.hasKey(key)) return;
  // The profile store's reader reads the application's setting: lend it the
  // saved text for the read. The store saves as it goes: into a scratch file.
  GameApp* app = m_game->app;
  const Qel::String live = app->getConfig(ProfileManager::CONFIG_KEY);
  app->setConfig(ProfileManager::CONFIG_KEY, config.get(key).getChars());
  setConfigFileName("playbot-readback", kGameUserFolder);
  const std::string scratch = getConfigFileName().getChars();
  struct Restore {
    GameApp* app;
    Qel::String live;
    std::string scratch;
    ~Restore() {
      setConfigFileName(kGameShortName, kGameUserFolder);
      std::error_code ec;
      std::filesystem::remove(scratch, ec);
      app->setConfig(ProfileManager::CONFIG_KEY, live.getChars());
    }
  } restore{app, live, scratch};
  HMProfileManager store;
  store.loadProfiles();
  use(store);
}

// The saved file, whenever it changed, is read back by the game's readers:
// the configuration file, then the profiles it holds.
void Bot::checkSavedFile() {
  struct stat info;
  std::string stamp;
  if (stat(m_configPath.c_str(), &info) == 0)
    stamp = std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
            std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  if (stamp == m_savedStamp) return;
  m_savedStamp = stamp;
  if (stamp.empty()) return;
  ++m_stats.saveReads;
  Qel::Hash<Qel::String, Qel::String> config;
  const int state = readConfigMap(m_configPath.c_str(), config);
  if (state != CONFIG_READ) violation("the saved configuration file does not read back (state " + std::to_string(state) + ")");
  bool unreadable = false;
  std::string error;
  try {
    readSavedProfiles([&](HMProfileManager& store) { unreadable = store.isStoredDataUnreadable(); });
  } catch (const Qel::Exception& e) {
    error = e.getMessage();
  }
  if (!error.empty()) violation("reading the saved profiles back: " + error);
  if (unreadable) violation("the saved profiles do not read back");
}

// ---------------------------------------------------------------------------
// Input

// What can be clicked now: the controls of the modes that take input, the
// items of a scene, and the sprites of any other mode (puzzle pieces, map
// pictures) of a size a player would aim at.
std::vector<Bot::Target> Bot::targets() {
  std::vector<Target> out;
  BotApp* app = m_game->app;
  // Where the sprite's picture has pixels: a map location's picture spans
  // the screen, its place on the map is a small part of it.
  const auto where = [](Sprite* sprite) {
    const Rect content = sprite->getContentBounds();
    return content.getWidth() > 0 && content.getHeight() > 0 ? content : sprite->getBounds();
  };
  const auto add = [&](Sprite* sprite, Kind kind) {
    const Rect r = where(sprite);
    const int w = r.getWidth(), h = r.getHeight();
    const int x = r.getLeft(), y = r.getTop();
    if (w <= 0 || h <= 0 || x + w <= 0 || y + h <= 0 || x >= 1024 || y >= 768) return;
    out.push_back({x, y, w, h, kind, SmartPtr<Sprite>(sprite)});
  };
  // What a control is to a player: the map's locations, Play on the title,
  // and the plain buttons of a menu or dialog (OK, Cancel, Close) move on.
  const auto controlKind = [](GameMode* mode, Sprite* control) {
    auto* trigger = dynamic_cast<CallbackTrigger*>(control);
    const int id = trigger ? trigger->getCallbackId() : -1;
    if (dynamic_cast<SceneManager*>(mode))
      return id >= SceneManager::ID_FIRST_SCENE && id <= SceneManager::ID_LAST_SCENE ? Kind::Location : Kind::Other;
    if (dynamic_cast<MainMenu*>(mode))
      return id == MainMenu::ID_PLAY ? Kind::Forward : id == MainMenu::ID_OPTIONS ? Kind::Aside : Kind::Other;
    if (dynamic_cast<InGameMenu*>(mode) && id == InGameMenu::ID_OPTIONS) return Kind::Aside;
    if (isMenuMode(mode) && dynamic_cast<Button*>(control) && !dynamic_cast<ToggleButton*>(control)) return Kind::Leave;
    return Kind::Other;
  };
  for (int m = 0; m < app->getModeCount(); ++m) {
    GameMode* mode = app->getMode(m);
    if (mode->isActive()) {
      Qel::List<SmartPtr<Sprite>> controls = mode->getControls();
      for (int i = 0; i < controls.size(); ++i)
        if (controls[i]->isVisible()) add(controls[i].get(), controlKind(mode, controls[i].get()));
      if (auto* core = dynamic_cast<HiddenObjectCore*>(mode)) {
        // A player carrying things looks into the close-ups.
        auto* scene = dynamic_cast<SceneMode*>(mode);
        const bool carrying = scene && !(scene->*SceneFields::inventory()).isEmpty();
        Qel::List<SmartPtr<HOItem>> items = core->selectItems("nottag:playbot-none");
        for (int i = 0; i < items.size(); ++i) {
          SmartPtr<HOItem> item = items[i];
          if (item->pSprite && item->pSprite->isVisible() && item->pSprite->getOwnerMode() == mode &&
              item->nState == HO_STATE_PLAY && core->isClickable(item))
            add(item->pSprite.get(), carrying && core->itemHasVerb(item, "openscene") ? Kind::CloseUp : Kind::Item);
        }
      } else {
        Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
        for (int i = 0; i < sprites.size(); ++i) {
          // The controls are in already.
          if (!sprites[i]->isVisible() || dynamic_cast<Control*>(sprites[i].get())) continue;
          const Rect r = where(sprites[i].get());
          if (r.getWidth() >= 8 && r.getHeight() >= 8 && r.getWidth() * r.getHeight() < 400 * 300)
            add(sprites[i].get(), Kind::Other);
        }
      }
    }
    if (!(mode->getFlags() & GameMode::FLAG_INPUT_THROUGH)) break;
  }
  return out;
}

namespace {

// How much more a player aims at a kind of target: what moves the game on,
// and the way out of a menu the longer it has been open.
uint32_t kindWeight(Bot::Kind kind, int stay) {
  switch (kind) {
    case Bot::Kind::Item:
      return 16;
    case Bot::Kind::CloseUp:
      return 40;
    case Bot::Kind::Location:
      return 32;
    case Bot::Kind::Forward:
      return 24;
    case Bot::Kind::Leave:
      return 4 + 4 * static_cast<uint32_t>(std::min(stay, 90)) / 3;
    case Bot::Kind::Aside:
      return 1;
    case Bot::Kind::Other:
      break;
  }
  return 4;
}

}  // namespace

const Bot::Target& Bot::chooseTarget(const std::vector<Target>& all) {
  const std::string mode = modeName(m_game->app->getTopMode()) + ":";
  std::vector<std::string> keys;
  std::vector<uint32_t> weights;
  uint32_t total = 0;
  for (const Target& t : all) {
    keys.push_back(mode + std::to_string(t.x) + "," + std::to_string(t.y) + "," + std::to_string(t.w) + "," +
                   std::to_string(t.h));
    const auto found = m_clicked.find(keys.back());
    // Seldom clicked targets first; the way on (Play, a location) stays
    // worth taking however often it was taken.
    uint32_t fresh = 1000u / (1u + static_cast<uint32_t>(found == m_clicked.end() ? 0 : found->second)) + 1u;
    if (t.kind == Kind::Forward || t.kind == Kind::Location) fresh = std::max(fresh, 500u);
    weights.push_back(fresh * kindWeight(t.kind, m_stay));
    total += weights.back();
  }
  uint32_t roll = m_choose.pick(total);
  size_t i = 0;
  while (roll >= weights[i]) roll -= weights[i++];
  ++m_clicked[keys[i]];
  return all[i];
}

void Bot::pointAt(const Target& t, int& x, int& y) {
  // Mostly near the middle, sometimes anywhere in the box.
  if (m_choose.pick(4) != 0) {
    x = t.x + t.w / 2 + static_cast<int>(m_choose.pick(static_cast<uint32_t>(t.w / 4 + 1))) - t.w / 8;
    y = t.y + t.h / 2 + static_cast<int>(m_choose.pick(static_cast<uint32_t>(t.h / 4 + 1))) - t.h / 8;
  } else {
    x = t.x + static_cast<int>(m_choose.pick(static_cast<uint32_t>(t.w)));
    y = t.y + static_cast<int>(m_choose.pick(static_cast<uint32_t>(t.h)));
  }
  // A picture that spans more than its shape (a title button drawn on a
  // whole-screen picture): a point the sprite itself takes.
  for (int i = 0; i < 30 && t.sprite && !t.sprite->hitTest(Point(static_cast<float>(x), static_cast<float>(y))); ++i) {
    x = t.x + static_cast<int>(m_choose.pick(static_cast<uint32_t>(t.w)));
    y = t.y + static_cast<int>(m_choose.pick(static_cast<uint32_t>(t.h)));
  }
  x = std::clamp(x, 0, 1023);
  y = std::clamp(y, 0, 767);
}

void Bot::click(int x, int y, bool twice, int button) {
  FakePlatform* platform = m_game->app->platform;
  note(std::string(button == 3 ? "right " : "") + (twice ? "double click" : "click") + " at " + std::to_string(x) +
       "," + std::to_string(y));
  platform->pushMouseMove(x, y);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    platform->pushMouseButtonDown(button, x, y);
    platform->pushMouseButtonUp(button, x, y);
  }
  m_pointerX = x;
  m_pointerY = y;
}

void Bot::drag(int x0, int y0, int x1, int y1) {
  FakePlatform* platform = m_game->app->platform;
  note("drag " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
       std::to_string(y1));
  platform->pushMouseMove(x0, y0);
  platform->pushMouseButtonDown(1, x0, y0);
  frame(16);
  const int moves = 1 + static_cast<int>(m_choose.pick(6));
  for (int i = 1; i <= moves; ++i) {
    platform->pushMouseMove(x0 + (x1 - x0) * i / moves, y0 + (y1 - y0) * i / moves);
    frame(16);
  }
  platform->pushMouseButtonUp(1, x1, y1);
  m_pointerX = x1;
  m_pointerY = y1;
}

void Bot::key(int code, int modifiers, int character) {
  note("key " + std::to_string(code) + (modifiers ? " with modifiers " + std::to_string(modifiers) : ""));
  m_game->app->platform->pushKeyDown(code, modifiers, character);
  m_game->app->platform->pushKeyUp(code, modifiers);
}

// A menu or dialog open for long is left (Escape or its plain buttons), the
// title moves on to Play and the map to a location, ever more likely the
// longer the stay.
bool Bot::leaveLongStay() {
  constexpr int kPatience = 4;
  if (m_stay <= kPatience) return false;
  GameMode* top = m_game->app->getTopMode();
  const bool menu = isMenuMode(top);
  if (!menu && !dynamic_cast<MainMenu*>(top) && !dynamic_cast<SceneManager*>(top)) return false;
  if (m_choose.pick(100) >= static_cast<uint32_t>(std::min(80, 8 * (m_stay - kPatience)))) return false;
  std::vector<Target> ways;
  for (const Target& t : targets())
    if (t.kind == Kind::Leave || t.kind == Kind::Forward || t.kind == Kind::Location) ways.push_back(t);
  // Mostly a way out is clicked; Escape and a typed name now and then.
  const uint32_t how = m_choose.pick(10);
  if (menu && how < 2) {
    note("leave with Escape");
    key(27, 0, 27);
    return true;
  }
  if (menu && (how < 4 || ways.empty())) {
    // A name typed and taken with Return, as a name entry asks.
    note("type and take with Return");
    const int letters = 1 + static_cast<int>(m_choose.pick(6));
    for (int i = 0; i < letters; ++i) {
      const int c = 'a' + static_cast<int>(m_choose.pick(26));
      key(c, 0, c);
    }
    key(13, 0, 13);
    return true;
  }
  if (ways.empty()) return false;
  int x, y;
  pointAt(chooseTarget(ways), x, y);
  click(x, y, false);
  return true;
}

// A thing of the bag taken from the inventory bar (which slides up with the
// pointer at the screen's bottom) and used on the scene.
void Bot::useFromBag() {
  BotApp* app = m_game->app;
  auto* scene = dynamic_cast<SceneMode*>(app->getTopMode());
  HUD* hud = HUD::current;
  if (!scene || !hud || hud->getItems().isEmpty()) return;
  const GameMode* top = app->getTopMode();
  note("open the bag");
  app->platform->pushMouseMove(232, 752);
  frames(20 + static_cast<int>(m_choose.pick(20)), 33);
  // The frames may have closed the scene and its HUD: neither is touched
  // unless the scene is still on top.
  hud = HUD::current;
  if (!hud || app->getTopMode() != top) return;
  std::vector<Sprite*> slots;
  for (int i = 0; i < hud->getItems().size(); ++i) {
    Sprite* sprite = hud->getItems()[i]->m_pSprite.get();
    if (!sprite || !sprite->isVisible()) continue;
    const Rect r = sprite->getBounds();
    if (r.getWidth() > 0 && r.getTop() >= 0 && r.getBottom() <= 768 && r.getLeft() >= 0 && r.getRight() <= 1024)
      slots.push_back(sprite);
  }
  if (slots.empty()) return;
  const Rect slot = slots[m_choose.pick(static_cast<uint32_t>(slots.size()))]->getBounds();
  click((slot.getLeft() + slot.getRight()) / 2, (slot.getTop() + slot.getBottom()) / 2, false);
  frames(2, 33);
  std::vector<Target> things;
  for (const Target& t : targets())
    if (t.kind == Kind::Item || t.kind == Kind::CloseUp || t.kind == Kind::Other) things.push_back(t);
  if (things.empty()) return;
  int x, y;
  pointAt(chooseTarget(things), x, y);
  for (int i = 1; i <= 4; ++i) {
    app->platform->pushMouseMove(m_pointerX + (x - m_pointerX) * i / 4, m_pointerY + (y - m_pointerY) * i / 4);
    frame(16);
  }
  ++m_stats.bagUses;
  click(x, y, false);
}

// The window's events: its close request (the quit question), or the focus
// lost for a while and got back.
void Bot::windowEvent() {
  BotApp* app = m_game->app;
  BotPlatform* platform = app->botPlatform;
  if (m_choose.pick(3) == 0) {
    note("the window's close request");
    ++m_stats.closeRequests;
    platform->windowEvents.push_back([app] { app->requestQuit(); });
    return;
  }
  note("the window loses the focus");
  ++m_stats.focusLosses;
  platform->windowEvents.push_back([app] { app->onAppDeactivate(); });
  const int away = 1 + static_cast<int>(m_choose.pick(m_choose.pick(3) == 0 ? 300 : 20));
  frames(away, 33);
  if (m_game->app != app || app->isQuitting()) return;
  note("the window gets the focus back");
  app->botPlatform->windowEvents.push_back([app] { app->onAppActivate(); });
}

// One step: an input or a burst of them, or a wait, then frames.
void Bot::step() {
  m_stepsBegun = true;
  if (m_game->app->isQuitting()) {
    note("the game ended itself");
    if (m_inChild) {
      // The player quit: the game's exit path runs, then the parent starts
      // from what it saved.
      exitPath();
      m_child.aim = "the player's quit";
      m_child.point = 0;
      childDie();
    }
    restart(false);
    return;
  }
  const std::string top = modeName(m_game->app->getTopMode());
  ++m_stats.modes[top];
  m_stay = top == m_topMode ? m_stay + 1 : 0;
  m_topMode = top;
  // A fade between screens is mostly waited out.
  if (dynamic_cast<ModeTransition*>(m_game->app->getTopMode()) && m_choose.pick(4) != 0) {
    note("wait out the fade");
    for (int i = 0; i < 200 && dynamic_cast<ModeTransition*>(m_game->app->getTopMode()); ++i) frame(33);
    return;
  }
  if (leaveLongStay()) {
    frames(1 + static_cast<int>(m_choose.pick(4)), 16 + static_cast<int>(m_choose.pick(20)));
    return;
  }
  const uint32_t roll = m_choose.pick(1000);
  const uint32_t restartRoll = static_cast<uint32_t>(m_options.restartRate);
  if (roll < restartRoll) {
    // No restarts inside a child process: it is to be killed.
    if (m_inChild) return;
    // Half of them a real kill of a child process.
    const uint32_t how = m_choose.pick(m_options.childKills ? 4 : 2);
    if (how >= 2)
      childKill();
    else
      restart(how == 1);
    return;
  }
  const uint32_t r = roll - restartRoll;
  std::vector<Target> all = targets();
  const auto pickTarget = [&](int& x, int& y) {
    if (all.empty()) {
      x = static_cast<int>(m_choose.pick(1024));
      y = static_cast<int>(m_choose.pick(768));
    } else {
      pointAt(chooseTarget(all), x, y);
    }
  };
  int x, y;
  if (r < 500) {
    // Clicks on what is there, a burst of one to three; now and then with
    // the right button (the jigsaws turn pieces with it).
    const int burst = 1 + static_cast<int>(m_choose.pick(3) == 0 ? m_choose.pick(3) : 0);
    for (int i = 0; i < burst; ++i) {
      pickTarget(x, y);
      const bool right = m_choose.pick(8) == 0;
      if (right) ++m_stats.rightClicks;
      click(x, y, m_choose.pick(8) == 0, right ? 3 : 1);
      if (m_choose.pick(2) == 0) frame(16);
    }
  } else if (r < 540) {
    x = static_cast<int>(m_choose.pick(1024));
    y = static_cast<int>(m_choose.pick(768));
    click(x, y, m_choose.pick(6) == 0);
  } else if (r < 595) {
    int x1, y1;
    pickTarget(x, y);
    pickTarget(x1, y1);
    drag(x, y, x1, y1);
  } else if (r < 620) {
    pickTarget(x, y);
    note("move to " + std::to_string(x) + "," + std::to_string(y));
    m_game->app->platform->pushMouseMove(x, y);
  } else if (r < 650) {
    useFromBag();
  } else if (r < 662) {
    windowEvent();
  } else if (r < 745) {
    const uint32_t k = m_choose.pick(100);
    if (k < 30) {
      key(27, 0, 27);
    } else if (k < 50) {
      key(13, 0, 13);
    } else if (k < 60) {
      key('e', 0, 'e');
    } else if (k < 80) {
      const int letters = 1 + static_cast<int>(m_choose.pick(8));
      for (int i = 0; i < letters; ++i) {
        const int c = 'a' + static_cast<int>(m_choose.pick(26));
        key(c, 0, c);
      }
    } else if (k < 85) {
      key(8, 0, 8);
    } else if (k < 90) {
      // Alt+Return: the window and full screen.
      key(13, 0x100, 0);
    } else {
      key(32, 0, 32);
    }
  } else {
    // A wait: a few frames of varied length, sometimes seconds of play.
    if (m_choose.pick(8) == 0) {
      const int count = 50 + static_cast<int>(m_choose.pick(300));
      note("wait " + std::to_string(count) + " frames");
      frames(count, 33);
    } else {
      const int count = 1 + static_cast<int>(m_choose.pick(30));
      const int ms = 5 + static_cast<int>(m_choose.pick(96));
      note("wait " + std::to_string(count) + " frames of " + std::to_string(ms) + " ms");
      frames(count, ms);
    }
    return;
  }
  // The input's own frames: none to a few.
  if (m_game) frames(1 + static_cast<int>(m_choose.pick(4)), 16 + static_cast<int>(m_choose.pick(20)));
}

// The run's end: the game ends as a player's session does (quit, or
// killed), and the finisher plays what was saved to the case's end.
void Bot::finish() {
  const bool kill = m_choose.pick(2) == 0;
  note(kill ? "the run ends: kill" : "the run ends: quit");
  endGame(kill);
  // Each player with a case under way, from the same saved file (at most a
  // few: the latest made), those the bot wrote at a later point included;
  // the current one when there is none.
  Finisher finisher;
  finisher.trace = m_options.trace;
  const std::vector<std::string> saved = finisher.savedPlayers();
  std::vector<std::string> players = saved;
  if (players.size() > kMostFinished) players.erase(players.begin(), players.end() - kMostFinished);
  if (saved.empty()) players.push_back("");
  const std::string file = TempHome::read(m_configPath);
  for (const std::string& player : players) {
    note("the finisher plays the saved game" + (player.empty() ? std::string() : " of " + player));
    TempHome::write(m_configPath, file);
    ++m_stats.finisherRuns;
    const FinishResult result = finisher.run(m_logPath, player);
    m_stats.finisherFrames += result.frames;
    checkLog();
    if (result.ended)
      ++m_stats.finisherEnds;
    else
      finding(kFinisherCheck, "the saved game" + (player.empty() ? std::string() : " of " + player) +
                                  " cannot be played to the case's end: " + result.why);
  }
}

std::string Bot::run() {
  s_current = this;
#ifdef PLAYBOT_SANITIZER_HOOK
  __sanitizer_set_death_callback([] { printCrashReport("sanitizer report (above)"); });
#endif
  m_startWall = wallSeconds();
  std::string result;
  Session session(m_options.gameDir, m_options.home, m_options.logPath, m_options.seed);
  m_logPath = session.logPath();
  m_configPath = session.configPath();
  try {
    if (!m_options.overlay.empty()) std::filesystem::current_path(overlaid(session.home() / "game"));
    registerLedgerScenes();
    start();
    if (m_options.afterFirstStart) m_options.afterFirstStart(m_game->app);
    for (const std::string& file : readCaseMap().locations) m_locations.insert(Qel::String(file.c_str()).lower().getChars());
    m_ledger.setLocations(std::vector<std::string>(m_locations.begin(), m_locations.end()));
    if (m_options.firstPoint) startAt(*m_options.firstPoint, m_options.firstLeft);
    while (!m_choose.exhausted()) {
      if (m_options.steps > 0 && m_stats.steps >= m_options.steps) break;
      if (m_options.minutes > 0 && wallSeconds() - m_startWall > m_options.minutes * 60) break;
      step();
      ++m_stats.steps;
      if (m_options.reportEvery > 0 && m_stats.steps % m_options.reportEvery == 0) {
        m_stats.wallSeconds = wallSeconds() - m_startWall;
        std::fprintf(stderr, "%s\n", summary().c_str());
      }
    }
    // A child process that played to the run's end dies there.
    if (m_inChild) {
      m_child.aim = "the run's end";
      m_child.point = 0;
      childDie();
    }
    if (m_options.finish) finish();
  } catch (const ViolationError& e) {
    result = e.what();
    if (!dynamic_cast<const ChildViolationError*>(&e)) {
      result += "game log tail:\n";
      const std::string log = TempHome::read(m_logPath);
      result += log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
    if (m_inChild) {
      // The parent reports it.
      sendMessage(m_child.fd, 'V', result);
      _exit(1);
    }
  }
  m_stats.wallSeconds = wallSeconds() - m_startWall;
  m_stats.ledgerLoads = m_ledger.loadsChecked();
  if (m_game) {
    delete m_game->app;
    m_game.reset();
  }
  s_current = nullptr;
  return result;
}

std::string Bot::overlaid(const std::string& folder) {
  // The program's folder as links, the overlay's files in place of its own:
  // the game reads the loose files of its folder before its packs.
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  std::set<std::string> own;
  for (const fs::directory_entry& entry : fs::directory_iterator(m_options.overlay)) {
    own.insert(entry.path().filename().string());
    fs::create_symlink(fs::absolute(entry.path()), fs::path(folder) / entry.path().filename());
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(m_options.gameDir))
    if (!own.count(entry.path().filename().string()))
      fs::create_symlink(fs::absolute(entry.path()), fs::path(folder) / entry.path().filename());
  return folder;
}

std::string Bot::summary() const {
  std::ostringstream out;
  out << "playbot seed " << m_options.seed << ": " << m_stats.steps << " steps, " << m_stats.frames << " frames, "
      << static_cast<long>(m_stats.gameSeconds) << " game s in " << static_cast<long>(m_stats.wallSeconds)
      << " wall s, " << m_stats.quits << " quits, " << m_stats.kills << " kills in process, " << m_stats.childKills
      << " child processes killed, " << m_stats.closeRequests << " close requests, " << m_stats.focusLosses
      << " focus losses, " << m_stats.saveReads << " saves read back, " << m_ledger.loadsChecked()
      << " loads held to the ledger, " << m_stats.locationChecks << " locations and " << m_stats.closeUpChecks
      << " close-ups checked, " << m_stats.modes.size()
      << " modes, " << m_stats.scenes.size() << " scenes, " << m_stats.puzzles.size() << " puzzles, "
      << m_stats.placesCompleted << " places completed, " << m_stats.puzzlesSolved << " puzzles solved and "
      << m_stats.puzzlesSkipped << " skipped, " << m_stats.caseEnds << " case ends (" << m_stats.caseEndsByPlay
      << " by play), finisher " << m_stats.finisherEnds << " of " << m_stats.finisherRuns
      << " to the case's end, worst frame " << static_cast<int>(m_stats.worstFrameCpu * 1000)
      << " ms of processor time";
  for (const auto& [check, count] : m_stats.tolerated) out << ", tolerated " << check << " " << count;
  return out.str();
}

std::string Bot::totals() const {
  std::ostringstream out;
  out << "playbot-totals seed=" << m_options.seed;
  Stats s = m_stats;
  s.ledgerLoads = m_ledger.loadsChecked();
  eachScalar(s, [&](const char* name, const auto& value) { out << " " << name << "=" << value; });
  int later = 0;
  for (const auto& entry : s.laterStarts) later += entry.second;
  out << " later_starts=" << later << " restarts=" << s.quits + s.kills + s.childKills;
  for (const auto& [check, count] : s.tolerated) out << " tolerated_" << check << "=" << count;
  return out.str();
}

std::string Bot::reached() const {
  std::string text = "modes:";
  for (const auto& entry : m_stats.modes) text += " " + entry.first + "=" + std::to_string(entry.second);
  text += "\nscenes:";
  for (const std::string& scene : m_stats.scenes) text += " " + scene;
  text += "\npuzzles:";
  for (const std::string& puzzle : m_stats.puzzles) text += " " + puzzle;
  text += "\ncase ends: " + std::to_string(m_stats.caseEnds) + " (" + std::to_string(m_stats.caseEndsByPlay) +
          " by play, " + std::to_string(m_stats.caseEndsFromWritten) + " from profiles written at a later point)";
  text += "\nlater starts:";
  for (const auto& entry : m_stats.laterStarts) text += " " + entry.first + "=" + std::to_string(entry.second);
  text += "\nchild processes killed at:";
  for (const auto& entry : m_stats.killMoments) text += " [" + entry.first + "]=" + std::to_string(entry.second);
  return text;
}

}  // namespace playbot
