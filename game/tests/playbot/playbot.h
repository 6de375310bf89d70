// A player bot: the real game over the built packs, in process on the fake
// platform with the recording video driver, played with random input that
// leans toward what can be clicked now. It quits and kills the game at
// random moments (a real kill: the game forked and the child ended with
// SIGKILL) and plays on from the saved file, checks the game's health after
// every step and keeps a ledger of the progress the player saw reached,
// which every later start must show again. After the run a finisher plays
// the saved game to the case's end.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graphics/sprite.h"
#include "hmprofile.h"
#include "ledger.h"
#include "qel2/refcount.h"

class GameApp;

namespace playbot {

// Where the bot's choices come from.
class Chooser {
 public:
  virtual ~Chooser() = default;
  // A number in 0 .. n - 1 (n > 0).
  virtual uint32_t pick(uint32_t n) = 0;
  // No choices left: the run ends.
  virtual bool exhausted() const { return false; }
};

// Choices of a seeded generator: the same seed plays the same game.
class SeededChooser : public Chooser {
 public:
  explicit SeededChooser(uint32_t seed) : m_random(seed) {}
  uint32_t pick(uint32_t n) override { return static_cast<uint32_t>(m_random() % n); }

 private:
  std::mt19937 m_random;
};

// Choices read from bytes (the fuzzer's input), two bytes a choice.
class ByteChooser : public Chooser {
 public:
  ByteChooser(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint32_t pick(uint32_t n) override;
  bool exhausted() const override { return m_at >= m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// A later point of the case a start can begin from: every location open,
// all done but one, or the ending next.
enum class LaterPoint { AllOpen, OneLeft, EndingNext };
const char* laterPointName(LaterPoint point);

struct Options {
  // Folder of the built packs (the program's folder).
  std::string gameDir;
  // A folder of files that stand in for the packs' (a test case made over
  // the sample); "" for none.
  std::string overlay;
  // The seed of the game's own random generators.
  uint32_t seed = 1;
  // Ends after this many steps (0: no limit) or this much wall time.
  long steps = 0;
  double minutes = 0;
  // Restarts (quit, kill in process, kill of a child process) per thousand
  // steps.
  int restartRate = 3;
  // Kills of a forked child process with SIGKILL (else only in process).
  bool childKills = true;
  // The finisher plays the saved game to the case's end after the run.
  bool finish = true;
  // Checks whose findings are counted and reported instead of ending the
  // run ("ledger", "damaged-record", "finisher"): faults known and not yet
  // mended.
  std::set<std::string> tolerate;
  // Restarts in a hundred that begin from a profile written at a later point
  // of the case (every location open, all done but one, the ending next).
  int laterStartRate = 40;
  // The first start begins from this later point instead of a new player;
  // with OneLeft, firstLeft names the location left (a scene file of the
  // map), else it is drawn.
  std::optional<LaterPoint> firstPoint;
  std::string firstLeft;
  // At most this many of the open locations are entered in the check after
  // a restart, drawn from the choices (0: every one).
  int checkedLocations = 0;
  // Progress lines on standard error every this many steps (0: none).
  long reportEvery = 0;
  // Every input on standard error as it is made.
  bool trace = false;
  // The per-user folder of the run, emptied first and removed after; a fresh
  // temporary folder when empty.
  std::string home;
  // Where the game's log goes ("": into the run's temporary folder, gone
  // after the run).
  std::string logPath;
  // Frames shorter than this many milliseconds are played as this long, and
  // a run of them as fewer frames of the same game time (0: as chosen). The
  // game clamps an update at 50 ms, so up to 50 every frame is still one
  // update of the time that passed.
  int minFrameMs = 0;
  // The start-up logos play only until the run's first step: every start
  // after it ends them at once.
  bool logosOnce = false;
  // Called with the game's application object after its first start.
  std::function<void(GameApp*)> afterFirstStart;
};

struct Stats {
  long steps = 0;
  long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  int quits = 0;
  // Kills in process (the application object dropped) and of a child
  // process (SIGKILL), with the moment each child kill aimed at.
  int kills = 0;
  int childKills = 0;
  std::map<std::string, int> killMoments;
  int saveReads = 0;
  int locationChecks = 0;
  // Close-ups with a saved record opened again after a restart.
  int closeUpChecks = 0;
  // Window events and inputs beyond clicks and keys.
  int closeRequests = 0;
  int focusLosses = 0;
  int rightClicks = 0;
  int bagUses = 0;
  // Reached by playing: map locations completed, puzzles solved or skipped
  // (their scenes' result lines), case ends of players the bot made by
  // playing and of profiles it wrote at a later point.
  int placesCompleted = 0;
  int puzzlesSolved = 0;
  int puzzlesSkipped = 0;
  int caseEndsByPlay = 0;
  int caseEndsFromWritten = 0;
  // Scene and profile loads the ledger compared.
  long ledgerLoads = 0;
  // The finisher's runs, those that reached the case's end, its frames.
  int finisherRuns = 0;
  int finisherEnds = 0;
  long finisherFrames = 0;
  // Findings of tolerated checks.
  std::map<std::string, int> tolerated;
  // The most processor time one frame took, in seconds.
  double worstFrameCpu = 0;
  // Steps begun with each kind of mode on top.
  std::map<std::string, long> modes;
  std::set<std::string> scenes;
  // Puzzles opened (their instance names) and case ends met.
  std::set<std::string> puzzles;
  int caseEnds = 0;
  // Restarts begun from each later point.
  std::map<std::string, int> laterStarts;

  // As text and back (a child process hands its totals over).
  std::string serialize() const;
  void deserialize(const std::string& text);
};

// The later points of the case a restart may begin from.

class Game;

class Bot {
 public:
  Bot(Chooser& chooser, const Options& options);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Plays until the steps, the time or the choices run out. Returns "" or
  // the violation's report (seed, step, the recent inputs).
  std::string run();
  const Stats& stats() const { return m_stats; }
  // One line of totals.
  std::string summary() const;
  // The totals as "key=value" words on one line, for scripts that add up
  // many runs.
  std::string totals() const;
  // The modes met (with the steps begun under each) and the scenes entered.
  std::string reached() const;
  // Prints the report of the bot now playing, if any (for a crash's end).
  static void printCrashReport(const char* what);

  // What a target is to a player: things that move the game on weigh more,
  // a way aside (the options) less.
  enum class Kind { Other, Item, CloseUp, Location, Forward, Leave, Aside };

 private:
  friend class Game;
  void step();
  void start();
  void restart(bool kill);
  // The game forked: the child plays on and is killed with SIGKILL at a
  // moment drawn from the seed; the parent then starts from what is on disk.
  void childKill();
  // The application object dropped without its exit path: only what was on
  // disk stays.
  void dropGame();
  // The game's exit path, as when the player quits.
  void exitPath();
  // The game ended: killed (dropped) or quit.
  void endGame(bool kill);
  // A new start after the old one ended: the ledger compared with the disk,
  // a later point sometimes, the open locations played.
  void startAgain(bool underWay);
  void checkOpenLocations();
  // A folder of links to the program's folder with the overlay's files in
  // it instead; answers its path.
  std::string overlaid(const std::string& folder);
  // The end of the run: the game ended as a player ends it, then the
  // finisher plays the saved game to the case's end.
  void finish();
  // Inputs beyond clicks and keys.
  void windowEvent();
  void useFromBag();
  // In the child: dies here when the chosen moment has come.
  void childMoment(int point);
  [[noreturn]] void childDie();
  void checkLog();
  void countPlaces();
  // Writes a profile at a later point of the case through the game's own
  // profile store, as current player, and saves the configuration.
  void writeLaterPoint(LaterPoint point, const std::string& left = "");
  // Writes the later point and starts the game again from the disk.
  void startAt(LaterPoint point, const std::string& left = "");
  // Ends a step long spent in a dialog or menu as a player would.
  bool leaveLongStay();
  void frames(int count, int ms);
  void frame(int ms);
  void afterFrame();
  void checkFrameCpu(double seconds);
  void checkSavedFile();
  void note(const std::string& input);
  [[noreturn]] void violation(const std::string& what);
  // A finding of a check that may be tolerated: counted and printed then,
  // else a violation.
  void finding(const std::string& check, const std::string& what);
  // The saved profiles as the game's readers read them from the disk.
  void readSavedProfiles(const std::function<void(HMProfileManager&)>& use);
  std::string report(const std::string& what) const;

  // Input.
  struct Target {
    int x, y, w, h;
    Kind kind = Kind::Other;
    // The sprite clicked; held for the step only.
    Qel::SmartPtr<Sprite> sprite;
  };
  std::vector<Target> targets();
  void pointAt(const Target& t, int& x, int& y);
  // One of the targets, those seldom clicked before more likely.
  const Target& chooseTarget(const std::vector<Target>& all);
  void click(int x, int y, bool twice, int button = 1);
  void drag(int x0, int y0, int x1, int y1);
  void key(int code, int modifiers, int character);

  Chooser& m_choose;
  Options m_options;
  Stats m_stats;
  std::unique_ptr<Game> m_game;
  std::deque<std::string> m_recent;
  std::string m_configPath;
  std::string m_savedStamp;
  double m_startWall = 0;
  int m_pointerX = 512, m_pointerY = 384;
  // Clicks so far per kind of top mode and target box.
  std::map<std::string, int> m_clicked;
  // The kind of top mode and the steps begun under it in a row.
  std::string m_topMode;
  int m_stay = 0;
  // The case state of the player last seen, for the case ends, and the
  // locations that player had completed.
  std::string m_caseOwner;
  int m_caseState = 0;
  std::string m_placesOwner;
  std::set<std::string> m_placesDone;
  // The map's locations (lower case).
  std::set<std::string> m_locations;
  // Players whose progress the bot wrote (the later points).
  std::set<std::string> m_written;
  Ledger m_ledger;
  // How the game's last life ended, for the ledger's findings.
  std::string m_lifeAfter;
  std::string m_logPath;
  long m_logOffset = 0;
  // In a forked child: the pipe to the parent and the moment to die.
  struct ChildMoment {
    int fd = -1;
    int framesLeft = 0;
    // 0 between frames, 1 in a frame before its input, 2 after its input,
    // before it is drawn.
    int point = 0;
    std::string aim;
    bool due = false;
  };
  ChildMoment m_child;
  bool m_inChild = false;
  // A step was begun (the start-up logos were shown).
  bool m_stepsBegun = false;
};

}  // namespace playbot
