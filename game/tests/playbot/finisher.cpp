/*
 * Plays the sample case to its end by stepping the game frame by frame and deciding what to do
 * whenever no wait is running. Play::run draws a frame, looks in the log for the case's end,
 * checks that the set of reached facts still grows, and then calls act(), which picks a handler by
 * the type of the top mode. Handlers either call the game's callbacks directly or queue input that
 * the next frame's pump delivers, and mostly set m_wait so the game can react first. A run stops
 * on the end line in the log, on a stall, on the frame budget or on an exception, and the last
 * three are explained by diagnosis().
 */
#include "finisher.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "botgame.h"
#include "classic/puzzlemode.h"
#include "core/modetransition.h"
#include "dialogs/ingamemenu.h"
#include "dialogs/selectprofile.h"
#include "hmprofile.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "hmstage.h"
#include "hmtipmode.h"
#include "journalmode.h"
#include "mainmenu.h"
#include "puzzleskip.h"
#include "puzzles/puzzle.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scenefields.h"
#include "scenemanager.h"
#include "screens/cutscenemode.h"
#include "screens/cutsceneplayer.h"
#include "ui/button.h"
#include "ui/editbox.h"

using Qel::SmartPtr;
using Qel::String;

namespace playbot {

namespace {

// A move of the sample case: a thing clicked, or a thing of the bag used
// on it.
struct Move {
  // Both names are keys into the scene's known things. A null with means a plain click.
  const char* item;
  const char* with = nullptr;
};

// The sample case's solution, place by place, in the order a player who
// knows it plays. A move is made while its thing is in play.
const std::map<std::string, std::vector<Move>>& solution() {
  // Keys are lower case because scene names are lowered before the lookup. Each list is scanned
  // from its start at every decision, so its order is a priority and not a strict script: a move
  // that cannot be made yet is passed over.
  static const std::map<std::string, std::vector<Move>> moves = {
      {"c01_01a.hos", {{"boat"}, {"key"}, {"bell"}, {"feather"}, {"post", "rope"}}},
      {"c01_02a.hos", {{"cup"}, {"coin"}, {"candle"}, {"cupboard"}, {"wheel", "oilcan"}}},
      {"c01_02b.hos", {{"rag"}, {"jar"}}},
      {"c01_04c.hos", {{"book"}, {"scroll"}}},
      {"c01_03a.hos", {{"bellrope"}, {"diary"}, {"plaque"}, {"niche"}}},
      {"c01_03a_niche.hos", {{"hatch"}}},
      {"c01_03b.hos", {{"strongbox"}}},
      {"c01_01a_hos.hos", {{"ring"}, {"seal"}}},
      {"c01_puzzles_notes.hos", {{"inkkey"}, {"inkbell"}}},
  };
  return moves;
}

// The back room's door wants 12 of its puzzles, any of them: a puzzle of
// each kind makes 13 (the condition its solution sets and the thing that
// starts it, line-script puzzles first).
struct Choice {
  const char* condition;
  const char* item;
};
// Any one condition of a group settles that group. The alternatives serve as fallbacks in order:
// if "easel" cannot be started or was already tried on this visit, "frame" is next, then
// "picturebox".
const std::vector<std::vector<Choice>>& backRoomKinds() {
  static const std::vector<std::vector<Choice>> kinds = {
      {{"diffs_done", "candle"}},
      {{"placing_done", "balltray"}},
      {{"outline_done", "brooch"}},
      {{"gridrotate2_done", "turnboard"}},
      {{"riders_done", "figurines"}},
      {{"removeinorder_done", "planks"}},
      {{"jigsaw_done", "easel"}, {"jigsawstrip_done", "frame"}, {"jigsaw2_done", "picturebox"}},
      {{"sliders_done", "lampbox"}, {"visualmatch_done", "ledger"}, {"tv_done", "tvset"}, {"simon_done", "chimes"}},
      {{"swapsort_done", "jars"}, {"removepairs_done", "tiles"}},
      {{"schedule_done", "calendar"}, {"pipes_done", "pipework"}, {"piclogic_done", "mosaic"}},
      {{"memory_done", "cards"},
       {"gridrotate_done", "tileboard"},
       {"lock_done", "padlock"},
       {"differences_done", "twinpictures"},
       {"hiddenobjects_done", "tabletop"}},
      {{"tracing_done", "stencil"}, {"oddoneout_done", "bowls"}, {"news_done", "letters"}, {"graphwalking_done", "signpost"}},
      {{"matchsticks_done", "matches"},
       {"klotski_done", "blocks"},
       {"itemplacing_done", "crates"},
       {"gears_done", "gears"},
       {"classification_done", "basket"}},
  };
  return kinds;
}

// Compared with a lowered scene name, so it must stay in lower case.
constexpr const char* kBackRoom = "c01_puzzles.hos";
constexpr const char* kCaseEnd = "P: Case 1 completed";
// Play on a case solved before tells so instead of playing it again.
constexpr const char* kCaseEndedBefore = "P: Case 1 opened, completed";
// Frames a scene stays idle with nothing to do before it is left.
constexpr int kIdleBeforeLeaving = 60;
// Counted within one frame, since frame() sets the counter back to zero.
constexpr int kMaxModalPolls = 5000;
// Frames a place stays busy before a player gives up on it.
constexpr int kBusyBeforeLeaving = 1200;

std::string lower(const String& text) { return text.lower().getChars(); }

// Serves a single run: run() creates the application and the destructor deletes it, so the game
// stays alive while the result and its diagnosis are put together.
class Play {
 public:
  Play(const std::string& logPath, const std::string& player, bool trace)
      : m_logPath(logPath), m_player(player), m_trace(trace) {}
  ~Play() { delete m_app; }

  FinishResult run(long budget, long stall);

 private:
  void frame(int ms = 50);
  // One decision on what is on top; false when it waits.
  void act();
  void actInScene(SceneMode* scene);
  void actOnMap(SceneManager* map);
  void actInPuzzle(GameMode* top);
  void click(int x, int y);
  bool hasInBag(SceneMode* scene, const char* item);
  SceneMode* highestScene() { return playbot::highestScene(m_app); }
  // How many facts of progress the player has reached so far (things found,
  // conditions, places completed, the bag's things): play moves on while it
  // grows.
  size_t progress();
  std::string diagnosis();

  void note(const std::string& what) {
    if (m_trace) std::fprintf(stderr, "finisher frame %ld: %s\n", m_frames, what.c_str());
  }

  std::string m_logPath;
  std::string m_player;
  bool m_trace;
  BotApp* m_app = nullptr;
  int m_last = 0, m_next = 0;
  long m_frames = 0;
  // Byte position in the log up to which whole lines have been read.
  long m_logOffset = 0;
  bool m_ended = false;
  int m_polls = 0;
  // Frames to let pass before the next decision.
  int m_wait = 0;
  // Decisions in a scene that found no move since the last move or departure.
  int m_idle = 0;
  // The moves made in each scene's visit, and the visits of each location.
  std::map<const void*, std::set<std::string>> m_made;
  // Keyed by the lowered file name; actOnMap uses it to spread visits over the locations.
  std::map<std::string, int> m_visits;
  // Line-script puzzles already reported solved. They are held by address, so act() has to drop
  // those that left the stack.
  std::set<const void*> m_puzzlesAsked;
  GameMode* m_lastTop = nullptr;
  // Decisions in a row that met the same top mode, starting at 0. Frames passed in m_wait do not
  // count, so limits compared with it last longer in frames than their number.
  int m_sameTop = 0;
  std::set<std::string> m_reached;
};

// Time moves before the step so that the game sees ms of it pass. Clearing m_polls here lets
// onPoll tell the frame's own pump, the first, from the further pumps of a modal loop running
// inside the same step.
void Play::frame(int ms) {
  m_app->platform->advanceTicks(static_cast<unsigned int>(ms));
  m_polls = 0;
  m_app->frameStep(m_last, m_next, false);
  ++m_frames;
}

// Only queues the input, which takes effect in the next frame's pump. The move comes first so that
// the pointer is already over the target when the button goes down.
void Play::click(int x, int y) {
  m_app->platform->pushMouseMove(x, y);
  m_app->platform->pushMouseButtonDown(1, x, y);
  m_app->platform->pushMouseButtonUp(1, x, y);
}

bool Play::hasInBag(SceneMode* scene, const char* item) {
  return (scene->*SceneFields::inventory()).hasKey(String(item));
}

// The set only grows, so an unchanged size means that no new fact turned up, even if the game's
// state went back and forth between known ones.
size_t Play::progress() {
  addReached(m_app, m_reached);
  return m_reached.size();
}

// Also called after an exception, when there may be no profile, case or scene, so each part is
// written only if its object exists.
std::string Play::diagnosis() {
  std::ostringstream out;
  out << "after " << m_frames << " frames the top mode is " << modeName(m_app->getTopMode());
  if (HMProfile* profile = getCurrentProfile()) {
    out << ", player " << profile->getName().getChars();
    if (profile->getCases().size() > 1 && profile->getCases().get(1)) {
      Case* c = profile->getCases().get(1).get();
      out << ", case state " << c->getState() << " stage " << c->getStage() << ", completed:";
      const Qel::List<String> names = c->getSceneTable().getKeys();
      for (int i = 0; i < names.size(); ++i)
        if (c->getSceneTable().get(names[i])->isCompleted()) out << " " << names[i].getChars();
    }
  }
  if (SceneMode* scene = highestScene()) {
    const std::string name = lower(scene->getSceneName());
    out << "; in " << name << " the bag holds:";
    const Qel::List<String> bag = (scene->*SceneFields::inventory()).getKeys();
    for (int i = 0; i < bag.size(); ++i) out << " " << bag[i].getChars();
    out << "; shared flags:";
    const auto& shared = scene->*SceneFields::globalConditions();
    for (int i = 0; i < shared.size(); ++i) out << " " << shared[i].getChars();
    const auto moves = solution().find(name);
    if (moves != solution().end()) {
      out << "; moves not made:";
      for (const Move& move : moves->second) {
        // Things the scene does not know and things already found are left out. A post still
        // waiting for its rope reads "post with rope (not in the bag)".
        const auto& known = scene->*SceneFields::known();
        if (!known.hasKey(String(move.item))) continue;
        const SmartPtr<HOItem> item = known.get(String(move.item));
        if (item->nState == HO_STATE_FOUND) continue;
        out << " " << move.item;
        if (move.with) out << " with " << move.with << (hasInBag(scene, move.with) ? "" : " (not in the bag)");
      }
    }
  }
  if (!m_visits.empty()) {
    out << "; visits:";
    for (const auto& [file, n] : m_visits) out << " " << file << "=" << n;
  }
  out << "\ngame log tail:\n" << logTail(m_logPath, 12);
  return out.str();
}

// Makes at most one move per call. A dialog comes first, then a busy scene is waited for, then the
// first possible move is made; if there is none, the idle count grows until the place is left.
void Play::actInScene(SceneMode* scene) {
  if (scene->getDialog()) {
    scene->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
    m_wait = 10;
    return;
  }
  if (sceneBusy(scene)) {
    // A place that no longer answers is left, as a player would leave it.
    if (m_sameTop > kBusyBeforeLeaving && scene->getSceneType() != SceneMode::TYPE_HIDDENOBJECTS &&
        scene->getSceneType() != SceneMode::TYPE_ZOOMIN) {
      note(std::string(scene->getSceneName().getChars()) + " stopped answering; left for the map");
      scene->onCallback(SceneMode::CB_TO_MAP, 0);
      // Starts the patience anew, so the request is not repeated at each following decision if the
      // scene stays on top.
      m_sameTop = 0;
      m_wait = 20;
      return;
    }
    // Reports at the 199th, 399th and so on, so that a long wait does not flood the trace.
    if (m_sameTop % 200 == 199) {
      const SmartPtr<HOItem> item = scene->*SceneFields::processing();
      note(std::string(scene->getSceneName().getChars()) + " is busy: " +
           (item ? std::string("item ") + item->sName.getChars() : std::string("no item")) + ", queue " +
           std::to_string((scene->*SceneFields::queue()).size()) + ", found events " +
           std::to_string(scene->*SceneFields::pendingFoundEvents()) + ", effects " +
           std::to_string(scene->*SceneFields::activeFoundEffects()));
    }
    return;
  }
  const std::string name = lower(scene->getSceneName());
  // The cast to GameMode* matters: act() compares these keys with the pointers from getMode(), and
  // a SceneMode* turned straight into void* could hold a different address.
  std::set<std::string>& made = m_made[static_cast<GameMode*>(scene)];
  const auto& known = scene->*SceneFields::known();
  // Gives a null pointer for a thing that is unknown, in the wrong state or not clickable, so
  // callers need just one test.
  const auto playable = [&](const char* name, bool suspendedToo) {
    if (!known.hasKey(String(name))) return SmartPtr<HOItem>();
    SmartPtr<HOItem> item = known.get(String(name));
    const bool state = item->nState == HO_STATE_PLAY || (suspendedToo && item->nState == HO_STATE_SUSPENDED);
    return state && scene->isClickable(item) ? item : SmartPtr<HOItem>();
  };
  // The thing is noted as tried before its action runs, so a move without effect is not repeated
  // on this visit. It can be tried again on a later visit, because act() forgets the notes once
  // the scene leaves the stack. A caller passing with must have checked that the scene knows that
  // thing.
  const auto make = [&](const SmartPtr<HOItem>& item, const char* with) {
    note(name + ": " + item->sName.getChars() + (with ? std::string(" with ") + with : std::string()));
    made.insert(item->sName.getChars());
    m_idle = 0;
    scene->queueItemAction(item, with ? "usedwith" : "click", with ? known.get(String(with)) : SmartPtr<HOItem>());
    scene->processCommands();
    m_wait = 10;
  };
  if (name == kBackRoom) {
    const auto& conditions = scene->*SceneFields::conditions();
    // Stays true if each kind has one of its conditions set, or if "puzzlesready" is set, which
    // ends the loop on its first turn. A kind that is neither done nor startable makes it false,
    // and then the door is not tried.
    bool allDone = true;
    for (const std::vector<Choice>& kind : backRoomKinds()) {
      if (conditions.containsValue(String("puzzlesready"))) break;
      bool done = false;
      for (const Choice& choice : kind) done = done || conditions.containsValue(String(choice.condition));
      if (done) continue;
      allDone = false;
      for (const Choice& choice : kind) {
        SmartPtr<HOItem> item = playable(choice.item, true);
        if (item && !made.count(choice.item)) return make(item, nullptr);
      }
    }
    // Unlike the puzzles' things, a suspended door does not count as playable.
    SmartPtr<HOItem> door = playable("roomdoor", false);
    if (allDone && door && !made.count("roomdoor")) return make(door, nullptr);
  } else {
    const auto moves = solution().find(name);
    if (moves != solution().end()) {
      for (const Move& move : moves->second) {
        SmartPtr<HOItem> item = playable(move.item, false);
        if (!item || made.count(move.item)) continue;
        // The second thing must be both known to the scene and in the bag. Otherwise the scan goes
        // on, so a missing tool does not hold up the moves listed after it.
        if (move.with && !(known.hasKey(String(move.with)) && hasInBag(scene, move.with))) continue;
        return make(item, move.with);
      }
    }
  }
  // Nothing left to do here: a completed scene ends by itself; otherwise
  // the place is left for another.
  if (++m_idle < kIdleBeforeLeaving) return;
  // Reached at the 60th decision without a move; the earlier ones return above, which gives late
  // changes in the scene time to open a move. Zeroed so that the next place gets the full count as
  // well.
  m_idle = 0;
  note(name + ": nothing left to do, left");
  const int type = scene->getSceneType();
  // Zoomed and hidden-object scenes are left by their close button, the others by going to the
  // map.
  scene->onCallback(type == SceneMode::TYPE_ZOOMIN || type == SceneMode::TYPE_HIDDENOBJECTS ? SceneMode::CB_CLOSE_BUTTON
                                                                                              : SceneMode::CB_TO_MAP,
                    0);
  m_wait = 20;
}

// Enters the enabled, uncompleted location with the fewest visits. The comparison is strict, so a
// tie goes to the one listed first: visits of 1, 0 and 0 pick the second. A place that could not
// be finished is thus returned to after the others had their turn.
void Play::actOnMap(SceneManager* map) {
  HMProfile* profile = getCurrentProfile();
  SmartPtr<HMStage> stage = map->getCurrentStage();
  if (!profile || !stage) return;
  // Without a case at index 1 there is no record of completion, and no location is ruled out by
  // it.
  Case* c = profile->getCases().size() > 1 ? profile->getCases().get(1).get() : nullptr;
  SmartPtr<HMScene> chosen;
  int fewest = 0;
  for (int i = 0; i < stage->lScenes.size(); ++i) {
    SmartPtr<HMScene> location = stage->lScenes.get(i);
    if (location->kind != HMScene::KIND_HO || location->state != HMScene::STATE_ENABLED) continue;
    const std::string file = lower(location->file);
    // This table is asked with the file name as the map spells it, while the visit counts use the
    // lowered name.
    if (c && c->getSceneTable().hasKey(location->file) && c->getSceneTable().get(location->file)->isCompleted()) continue;
    const int visits = m_visits[file];
    if (!chosen || visits < fewest) {
      chosen = location;
      fewest = visits;
    }
  }
  // With nothing to enter no wait is set, so the map is looked at again after the next frame,
  // until the stall limit ends the run.
  if (!chosen) return;
  ++m_visits[lower(chosen->file)];
  note("map: enter " + lower(chosen->file));
  map->startScene(chosen);
  m_wait = 20;
}

void Play::actInPuzzle(GameMode* top) {
  if (auto* classic = dynamic_cast<PuzzleMode*>(top)) {
    // A line-script puzzle is reported solved; an end display that waits
    // for a click gets one.
    if (!m_puzzlesAsked.count(top)) {
      // Noted before the callback, so each later decision on the same puzzle takes the clicking
      // branch and does not report it solved twice.
      m_puzzlesAsked.insert(top);
      note(std::string(classic->getName().getChars()) + ": reported solved");
      classic->onCallback(PuzzleMode::ID_SOLVED, 0);
    } else {
      if (m_sameTop % 50 == 49)
        note(std::string(classic->getName().getChars()) + ": end state " + std::to_string(classic->getEndState()) +
             (classic->isEnded() ? " ended" : "") + (classic->isFinished() ? " finished" : ""));
      click(512, 384);
    }
    m_wait = 20;
    return;
  }
  // A tree-script puzzle is skipped once its Skip button takes clicks (the
  // wait for it is let run out).
  Point at;
  // False means that there is no point to click yet. No wait is set, so the question is asked
  // again at the next decision.
  if (!puzzleSkipPoint(m_app, dynamic_cast<Puzzle*>(top), at)) return;
  click(static_cast<int>(at.x), static_cast<int>(at.y));
  m_wait = 30;
}

// Tidies the notes about vanished modes, updates the count of unchanged tops and then acts on the
// top mode's type. The first matching branch wins, so the general ones for dialogs and menus have
// to stay last.
void Play::act() {
  GameMode* top = m_app->getTopMode();
  if (!top) return;
  // What was done in modes gone from the stack is forgotten (a new mode may
  // take the address of an old one).
  std::set<const void*> onStack;
  for (int i = 0; i < m_app->getModeCount(); ++i) onStack.insert(m_app->getMode(i));
  for (auto it = m_made.begin(); it != m_made.end();) it = onStack.count(it->first) ? std::next(it) : m_made.erase(it);
  for (auto it = m_puzzlesAsked.begin(); it != m_puzzlesAsked.end();)
    it = onStack.count(*it) ? std::next(it) : m_puzzlesAsked.erase(it);
  m_sameTop = top == m_lastTop ? m_sameTop + 1 : 0;
  m_lastTop = top;
  // A transition runs by itself. The return comes after m_lastTop is set, so the mode that follows
  // it starts its count at 0.
  if (dynamic_cast<ModeTransition*>(top)) return;
  bool menuBelow = false;
  // Without a main menu anywhere on the stack the game is still starting up. Those screens may end
  // by themselves and are ended from here after more than 100 decisions.
  for (int i = 0; i < m_app->getModeCount(); ++i) menuBelow = menuBelow || dynamic_cast<MainMenu*>(m_app->getMode(i));
  if (auto* menu = dynamic_cast<MainMenu*>(top)) {
    // The player chosen, as the profile chooser makes a player current.
    HMProfileManager* store = getProfileStore();
    // Null for an empty or unknown name; the profile that is already current is then kept.
    HMProfile* wanted = store && !m_player.empty() ? store->getProfile(m_player.c_str()) : nullptr;
    if (wanted && wanted != getCurrentProfile()) {
      note("player " + m_player);
      setCurrentProfile(wanted);
      m_app->setConfig("CurrentPlayerName", wanted->getName().getChars());
    }
    // With no current profile, play is not asked for; the dialog that creates one is answered in a
    // branch below.
    if (getCurrentProfile()) menu->onCallback(MainMenu::ID_PLAY, 0);
    m_wait = 20;
  } else if (!menuBelow) {
    // The start-up screens.
    if (m_sameTop > 100) top->endMode();
  } else if (auto* create = dynamic_cast<CreateProfileDialog*>(top)) {
    create->getEditBox()->setText("Finisher");
    create->onCallback(CreateProfileDialog::ID_OK, 0);
    m_wait = 10;
  } else if (auto* question = dynamic_cast<HMConfirmTutorialDialog*>(top)) {
    question->onCallback(HMConfirmTutorialDialog::ID_NO, 0);
    m_wait = 10;
  } else if (auto* tip = dynamic_cast<HMTipMode*>(top)) {
    tip->onCallback(0, 0);
    m_wait = 10;
  } else if (auto* journal = dynamic_cast<JournalMode*>(top)) {
    journal->onCallback(JournalMode::ID_CLOSE, 0);
    m_wait = 10;
  } else if (auto* movie = dynamic_cast<CutscenePlayer*>(top)) {
    movie->onCallback(CutscenePlayer::CB_SKIP, 0);
    m_wait = 20;
  } else if (auto* cutscene = dynamic_cast<CutsceneMode*>(top)) {
    // The middle of the button's bounds is clicked while it is visible, otherwise a fixed point on
    // the screen.
    if (SmartPtr<Button> skip = cutscene->getSkipButton(); skip && skip->isVisible()) {
      const Rect r = skip->getBounds();
      click((r.getLeft() + r.getRight()) / 2, (r.getTop() + r.getBottom()) / 2);
    } else {
      click(940, 736);
    }
    m_wait = 20;
  } else if (auto* map = dynamic_cast<SceneManager*>(top)) {
    actOnMap(map);
  } else if (auto* scene = dynamic_cast<SceneMode*>(top)) {
    actInScene(scene);
  } else if (dynamic_cast<PuzzleMode*>(top) || dynamic_cast<Puzzle*>(top)) {
    actInPuzzle(top);
  } else if (SceneMode* scene = highestScene(); scene && scene->getDialog() && m_sameTop > 20) {
    actInScene(scene);
  } else if (m_sameTop > 30) {
    // Menus and questions over the play: closed.
    m_app->platform->pushKeyDown(27, 0, 27);
    // The release is queued along with the press, so the key does not stay down for the mode that
    // comes next.
    m_app->platform->pushKeyUp(27, 0);
    m_wait = 20;
  }
}

// Each turn of the loop is one frame, whether or not a decision follows it. Exceptions out of the
// game are turned into result.why, so the caller gets a result with the frame count in those cases
// too.
FinishResult Play::run(long budget, long stall) {
  FinishResult result;
  // Starts at the present end of the log, so an end line left by an earlier run on the same file
  // is not taken for this one's.
  m_logOffset = static_cast<long>(TempHome::read(m_logPath).size());
  m_app = new BotApp();
  try {
    m_app->onInitApp();
    // Set after onInitApp, so pumps during the start are not counted. The first poll of a frame is
    // its normal one; from then on each tenth, the 10th, 20th and so on, queues the key. Past
    // kMaxModalPolls the throw is the way out of a loop that would otherwise keep frameStep from
    // returning.
    m_app->botPlatform->onPoll = [this] {
      // A modal loop of the game's own is answered with Return.
      if (++m_polls > 1 && m_polls % 10 == 0) {
        m_app->platform->pushKeyDown(13, 0, 13);
        m_app->platform->pushKeyUp(13, 0);
      }
      if (m_polls > kMaxModalPolls) QTHROW(Qel::FatalErrorException, "a modal loop of the game did not end");
    };
    m_last = m_next = static_cast<int>(m_app->getTicks());
    // The starting level: what a saved player had already reached does not count as progress of
    // this run.
    size_t reached = progress();
    long still = 0;
    while (m_frames < budget) {
      frame();
      if (m_frames % 10 == 0)
        for (const std::string& line : newLogLines(m_logPath, m_logOffset))
          if (line.find(kCaseEnd) != std::string::npos || line.find(kCaseEndedBefore) != std::string::npos) m_ended = true;
      if (m_ended) break;
      const size_t now = progress();
      // Counts frames, waits included, since the last new fact. With a stall limit of 3, the
      // fourth such frame ends the run.
      still = now == reached ? still + 1 : 0;
      reached = now;
      if (still > stall) break;
      if (m_wait > 0) {
        // A wait of 10 skips the decision on the next 10 frames, and the 11th decides again. Log
        // and progress are still checked meanwhile.
        --m_wait;
        continue;
      }
      act();
    }
    result.ended = m_ended;
    if (!m_ended)
      result.why = std::string(still > stall ? "no progress: " : "out of frames: ") + diagnosis();
  } catch (const Qel::Exception& e) {
    result.why = std::string("exception: ") + e.getMessage() + "; " + diagnosis();
  } catch (const std::exception& e) {
    result.why = std::string("exception: ") + e.what() + "; " + diagnosis();
  }
  result.frames = m_frames;
  return result;
}

}  // namespace

FinishResult Finisher::run(const std::string& logPath, const std::string& player, long frameBudget,
                           long stallFrames) {
  // A local object, so the application is deleted on return, after the result has been made.
  Play play(logPath, player, trace);
  return play.run(frameBudget, stallFrames);
}

// Starts an application of its own just to have the profiles read, and lists the players whose
// case at index 1 has at least reached STARTED. If the start throws, the names gathered so far are
// returned, possibly none.
std::vector<std::string> Finisher::savedPlayers() {
  std::vector<std::string> players;
  BotApp* app = new BotApp();
  try {
    app->onInitApp();
    // The start-up screens end; the title screen has read the profiles.
    for (int i = 0; i < 4 && app->getTopMode() && !dynamic_cast<MainMenu*>(app->getTopMode()); ++i)
      app->getTopMode()->endMode();
    if (HMProfileManager* store = getProfileStore()) {
      const Qel::List<String> names = store->getProfileNames();
      for (int i = 0; i < names.size(); ++i) {
        HMProfile* profile = store->getProfile(names[i].getChars());
        if (profile && profile->getCases().size() > 1 && profile->getCases().get(1) &&
            profile->getCases().get(1)->getState() >= Case::STARTED)
          players.push_back(profile->getName().getChars());
      }
    }
  } catch (const Qel::Exception&) {
    // The finisher's own start reports it.
  }
  // Placed after the catch so that both paths reach it. The names were copied into strings and do
  // not depend on the application.
  delete app;
  return players;
}

}  // namespace playbot
