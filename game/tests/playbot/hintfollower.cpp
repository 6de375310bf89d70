#include "hintfollower.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "botgame.h"
#include "classic/puzzlemode.h"
#include "core/modetransition.h"
#include "dialogs/selectprofile.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "hmstage.h"
#include "hmtipmode.h"
#include "journalmode.h"
#include "mainmenu.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "puzzles/suspendablemode.h"
#include "qel2/error.h"
#include "scene/houilabel.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scenefields.h"
#include "scenemanager.h"
#include "screens/cutscenemode.h"
#include "screens/cutsceneplayer.h"
#include "ui/button.h"
#include "ui/textarea.h"

using Qel::SmartPtr;
using Qel::String;

namespace playbot {

namespace {

constexpr const char* kPlayerName = "hinter";
// Hints in a row that move nothing on before a place is left.
constexpr int kFruitlessHints = 4;
// Frames the moon may take to charge (the longest recharge is two minutes).
constexpr int kMoonFrames = 200 * 20;
// Frames a puzzle's Skip may take to be offered.
constexpr int kSkipFrames = 150 * 20;
// Frames without any progress before play counts as stuck.
constexpr long kStallFrames = 90L * 60 * 20;
// Frames a scene may stay busy, a mode wait for its answer.
constexpr int kBusyFrames = 60 * 20;
constexpr int kPatienceFrames = 40;
// Escapes from a puzzle without a way out before play counts as stuck.
constexpr int kMenuTries = 3;
constexpr int kMaxModalPolls = 5000;
// The inventory bar slides up with the pointer at the screen's bottom.
constexpr int kBarX = 232, kBarY = 752;

std::string lower(const String& text) { return text.lower().getChars(); }

// The id a control calls back with, -1 for none.
int controlId(Sprite* sprite) {
  auto* trigger = dynamic_cast<CallbackTrigger*>(sprite);
  return trigger ? trigger->getCallbackId() : -1;
}

bool shown(Sprite* sprite) { return sprite && sprite->isVisible() && sprite->getOwnerMode(); }

bool usable(Sprite* sprite) {
  auto* control = dynamic_cast<Control*>(sprite);
  return shown(sprite) && (!control || control->isEnabled());
}

// What takes the player somewhere or shows something new: a place, a
// close-up, a puzzle, the journal, a cutscene.
bool opensSomething(GameMode* mode) {
  return dynamic_cast<SceneMode*>(mode) || dynamic_cast<SuspendableMode*>(mode) || dynamic_cast<JournalMode*>(mode) ||
         dynamic_cast<CutsceneMode*>(mode) || dynamic_cast<CutscenePlayer*>(mode) ||
         dynamic_cast<SceneManager*>(mode);
}

class Follow {
 public:
  Follow(const FollowOptions& options, const std::string& logPath)
      : m_options(options), m_logPath(logPath), m_choose(options.seed) {}
  ~Follow() { delete m_app; }
  Follow(const Follow&) = delete;
  Follow& operator=(const Follow&) = delete;

  FollowResult run();

 private:
  // --- frames
  void frame();
  void frames(int count);
  // Frames until nothing is under way in the scene on top and no fade runs.
  void settle(int most = 200);

  // --- decisions, each on what is on top
  void act();
  void actInScene(SceneMode* scene);
  void actOnMap(SceneManager* map);
  void actInPuzzle(GameMode* top);
  void actInMenu(GameMode* top);
  void followHint(SceneMode* scene, HUD* hud);
  // What the player tries where the bees circle: a click, then each thing
  // of the bag. True when the game answered.
  bool tryAt(SceneMode* scene, int x, int y);
  bool tryBagThing(SceneMode* scene, int slot, int x, int y);
  // The scene's dialogues and messages, each page read and clicked on.
  void readDialogues(SceneMode* scene);
  // The place (or close-up) left, the reason kept for the report.
  void leave(SceneMode* scene, const std::string& why);
  // Hints in a row that move nothing on before the scene is left: one in a
  // close-up left so before, with no progress since.
  int fruitlessHints(SceneMode* scene);

  // --- input
  void click(int x, int y);
  void moveTo(int x, int y);
  void key(int code, int character);
  // A click on a point the sprite takes, its middle first.
  bool clickSprite(Sprite* sprite);
  // The mode's control with the id, shown and enabled; null when none.
  Sprite* control(GameMode* mode, int id);
  // The same, enabled or not.
  Sprite* shownControl(GameMode* mode, int id);

  // --- reading
  size_t progress();
  bool onStack(GameMode* mode);
  // Whether the game answered since the mark: progress, or something new
  // on top.
  bool answered(size_t before, GameMode* topBefore);
  // The location the scene belongs to (the scene next above the map).
  SceneMode* location();
  std::string placeName(const std::string& file);
  // What is left in a scene: its open task lines, the things not found and
  // the other things still in play, the bag.
  std::string leftIn(SceneMode* scene);
  void checkCaseEnd();
  void note(const std::string& what) {
    if (m_options.trace) std::fprintf(stderr, "follow frame %ld: %s\n", m_totals.frames, what.c_str());
  }

  FollowOptions m_options;
  std::string m_logPath;
  std::mt19937 m_choose;
  BotApp* m_app = nullptr;
  int m_last = 0, m_next = 0;
  int m_polls = 0;
  FollowTotals m_totals;
  std::set<std::string> m_reached;
  long m_progressFrame = 0;
  bool m_sawStarted = false;
  std::string m_stuck;

  GameMode* m_lastTop = nullptr;
  int m_sameTop = 0;
  // Decisions spent waiting for the moon.
  int m_moonWait = 0;
  // Hints in a row without progress, per scene on the stack.
  struct Fruitless {
    int hints = 0;
    std::string why;
    // The progress when the last of them was given.
    size_t at = 0;
  };
  std::map<GameMode*, Fruitless> m_fruitless;
  // Why a close-up of the location was last left, and the progress then.
  std::map<std::string, std::pair<std::string, size_t>> m_closeUpWhy;
  // The progress when each close-up (by its file) was last left.
  std::map<std::string, size_t> m_closeUpLeftAt;
  // Per location file: visits, why it was last left and the progress then.
  std::map<std::string, int> m_visits;
  std::map<std::string, std::string> m_leftWhy;
  std::map<std::string, size_t> m_leftAt;
  // Puzzles given up (no Skip offered), by name.
  std::map<std::string, std::string> m_puzzlesGivenUp;
  // Escapes tried in each puzzle without a way out.
  std::map<std::string, int> m_menuTries;
  std::map<std::string, std::string> m_titles;
  // The place last opened from the map.
  std::string m_opened;
  std::set<std::string> m_completed;
  double m_startWall = 0;
};

void Follow::frame() {
  m_app->platform->advanceTicks(HintFollower::kFrameMs);
  m_polls = 0;
  m_app->frameStep(m_last, m_next, false);
  ++m_totals.frames;
  m_totals.gameSeconds += HintFollower::kFrameMs / 1000.0;
  const size_t before = m_reached.size();
  if (progress() > before) m_progressFrame = m_totals.frames;
  checkCaseEnd();
}

void Follow::frames(int count) {
  for (int i = 0; i < count && !m_totals.caseEnded; ++i) frame();
}

void Follow::settle(int most) {
  frames(3);
  for (int i = 0; i < most && !m_totals.caseEnded; ++i) {
    GameMode* top = m_app->getTopMode();
    auto* scene = dynamic_cast<SceneMode*>(top);
    if (!dynamic_cast<ModeTransition*>(top) && !(scene && sceneBusy(scene))) return;
    frame();
  }
}

void Follow::checkCaseEnd() {
  HMProfile* player = getCurrentProfile();
  if (!player || player->getCases().size() < 2 || !player->getCases().get(1)) return;
  Case* c = player->getCases().get(1).get();
  if (c->getState() == Case::STARTED) m_sawStarted = true;
  const Qel::List<String> names = c->getSceneTable().getKeys();
  for (int i = 0; i < names.size(); ++i)
    if (c->getSceneTable().get(names[i])->isCompleted() && m_completed.insert(lower(names[i])).second) {
      ++m_totals.placesCompleted;
      note(lower(names[i]) + " completed");
    }
  if (m_sawStarted && c->getState() == Case::COMPLETED && !m_totals.caseEnded) {
    m_totals.caseEnded = true;
    note("the case ended");
  }
}

size_t Follow::progress() {
  addReached(m_app, m_reached);
  return m_reached.size();
}

bool Follow::onStack(GameMode* mode) {
  for (int i = 0; i < m_app->getModeCount(); ++i)
    if (m_app->getMode(i) == mode) return true;
  return false;
}

bool Follow::answered(size_t before, GameMode* topBefore) {
  if (progress() > before) return true;
  GameMode* top = m_app->getTopMode();
  return top != topBefore && opensSomething(top);
}

SceneMode* Follow::location() {
  SceneMode* found = nullptr;
  for (int i = 0; i < m_app->getModeCount(); ++i) {
    if (auto* s = dynamic_cast<SceneMode*>(m_app->getMode(i))) found = s;
    if (dynamic_cast<SceneManager*>(m_app->getMode(i))) break;
  }
  return found;
}

std::string Follow::placeName(const std::string& file) {
  const auto title = m_titles.find(file);
  return title == m_titles.end() ? file : title->second + " (" + file + ")";
}

std::string Follow::leftIn(SceneMode* scene) {
  std::ostringstream out;
  std::vector<std::string> open, hidden, things, bag;
  if (KLLabelManager* list = scene->getLabelManager()) {
    const Qel::List<SmartPtr<KLHOUILabel>> labels = list->getLabels();
    for (int i = 0; i < labels.size(); ++i)
      if (labels[i]->getState() == KLHOUILabel::STATE_OPEN) open.push_back(labels[i]->getText().getChars());
  }
  const auto& items = scene->*SceneFields::items();
  for (int i = 0; i < items.size(); ++i) {
    const SmartPtr<HOItem>& item = items[i];
    if (item->nState != HO_STATE_PLAY && item->nState != HO_STATE_SUSPENDED) continue;
    if (item->nClass == HO_HIDDENOBJECT)
      hidden.push_back(item->sName.getChars());
    else if (item->nClass == HO_SCENEITEM && scene->isClickable(item))
      things.push_back(item->sName.getChars());
  }
  const Qel::List<String> held = (scene->*SceneFields::inventory()).getKeys();
  for (int i = 0; i < held.size(); ++i) bag.push_back(held[i].getChars());
  const auto list = [&](const char* what, const std::vector<std::string>& names) {
    out << "; " << what << ":";
    if (names.empty()) out << " none";
    for (size_t i = 0; i < names.size(); ++i) out << (i ? ", " : " ") << names[i];
  };
  list("open task lines", open);
  list("things not found", hidden);
  list("things still to use", things);
  list("the bag", bag);
  return out.str();
}

// --- input

void Follow::click(int x, int y) {
  m_app->platform->pushMouseMove(x, y);
  m_app->platform->pushMouseButtonDown(1, x, y);
  m_app->platform->pushMouseButtonUp(1, x, y);
}

void Follow::moveTo(int x, int y) {
  const Point from = m_app->getMousePoint();
  for (int i = 1; i <= 4; ++i) {
    m_app->platform->pushMouseMove(static_cast<int>(from.x) + (x - static_cast<int>(from.x)) * i / 4,
                                   static_cast<int>(from.y) + (y - static_cast<int>(from.y)) * i / 4);
    frame();
  }
}

void Follow::key(int code, int character) {
  m_app->platform->pushKeyDown(code, 0, character);
  m_app->platform->pushKeyUp(code, 0);
}

bool Follow::clickSprite(Sprite* sprite) {
  if (!sprite) return false;
  // Where the picture has pixels: a map place's picture spans the screen.
  const Rect content = sprite->getContentBounds();
  const Rect r = content.getWidth() > 0 && content.getHeight() > 0 ? content : sprite->getBounds();
  const int cx = (r.getLeft() + r.getRight()) / 2, cy = (r.getTop() + r.getBottom()) / 2;
  // Outward from the middle in rings, until a point the sprite takes.
  for (int ring = 0; ring <= std::max(r.getWidth(), r.getHeight()) / 2; ring += 2) {
    for (int dy = -ring; dy <= ring; dy += 2)
      for (int dx = -ring; dx <= ring; dx += 2) {
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        const int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= 1024 || y >= 768) continue;
        if (!sprite->hitTest(Point(static_cast<float>(x), static_cast<float>(y)))) continue;
        click(x, y);
        return true;
      }
  }
  return false;
}

Sprite* Follow::control(GameMode* mode, int id) {
  Sprite* found = shownControl(mode, id);
  return usable(found) ? found : nullptr;
}

Sprite* Follow::shownControl(GameMode* mode, int id) {
  const Qel::List<SmartPtr<Sprite>> controls = mode->getControls();
  Sprite* found = nullptr;
  for (int i = 0; i < controls.size(); ++i) {
    if (controlId(controls[i].get()) != id || !shown(controls[i].get())) continue;
    // An enabled one before a disabled one.
    if (usable(controls[i].get())) return controls[i].get();
    if (!found) found = controls[i].get();
  }
  return found;
}

// --- decisions

void Follow::act() {
  GameMode* top = m_app->getTopMode();
  if (!top) return;
  // What was kept for modes gone from the stack is forgotten (a new mode
  // may take the address of an old one).
  for (auto it = m_fruitless.begin(); it != m_fruitless.end();) it = onStack(it->first) ? std::next(it) : m_fruitless.erase(it);
  m_sameTop = top == m_lastTop ? m_sameTop + 1 : 0;
  m_lastTop = top;
  if (dynamic_cast<ModeTransition*>(top)) return;
  if (auto* map = dynamic_cast<SceneManager*>(top)) return actOnMap(map);
  if (auto* scene = dynamic_cast<SceneMode*>(top)) return actInScene(scene);
  if (dynamic_cast<PuzzleMode*>(top) || dynamic_cast<Puzzle*>(top)) return actInPuzzle(top);
  actInMenu(top);
}

void Follow::actInMenu(GameMode* top) {
  bool titleBelow = false;
  for (int i = 0; i < m_app->getModeCount(); ++i) titleBelow = titleBelow || dynamic_cast<MainMenu*>(m_app->getMode(i));
  if (auto* menu = dynamic_cast<MainMenu*>(top)) {
    if (m_sameTop < kPatienceFrames) return;
    // The ending shown, the title is back: play is over.
    if (m_totals.caseEnded) return;
    note("title: Play");
    if (!clickSprite(control(menu, MainMenu::ID_PLAY))) note("title: no Play button");
    frames(10);
  } else if (auto* create = dynamic_cast<CreateProfileDialog*>(top)) {
    if (m_sameTop < 10) return;
    note("new player " + std::string(kPlayerName));
    for (const char* c = kPlayerName; *c; ++c) key(*c, *c);
    frames(2);
    if (!clickSprite(control(create, CreateProfileDialog::ID_OK))) key(13, 13);
    frames(10);
  } else if (auto* question = dynamic_cast<HMConfirmTutorialDialog*>(top)) {
    if (m_sameTop < 10) return;
    const bool tips = m_choose() % 2 == 0;
    note(std::string("tutorial: ") + (tips ? "yes" : "no"));
    clickSprite(control(question, tips ? HMConfirmTutorialDialog::ID_YES : HMConfirmTutorialDialog::ID_NO));
    frames(10);
  } else if (auto* tip = dynamic_cast<HMTipMode*>(top)) {
    if (m_sameTop < 20) return;
    Sprite* ok = tip->getOkButton().get();
    if (usable(ok) && clickSprite(ok)) {
      note("tip closed");
      ++m_totals.tipsClosed;
    } else if (m_sameTop > kPatienceFrames && !tip->getTipData()->holes.isEmpty()) {
      // A tip without its button closes by a click in its hole.
      note("tip closed through its hole");
      ++m_totals.tipsClosed;
      const Point centre = tip->getTipData()->holes.get(0).getCenter();
      click(static_cast<int>(centre.x), static_cast<int>(centre.y));
    }
    frames(10);
  } else if (auto* journal = dynamic_cast<JournalMode*>(top)) {
    if (m_sameTop < 20) return;
    note("journal closed");
    clickSprite(control(journal, JournalMode::ID_CLOSE));
    frames(10);
  } else if (dynamic_cast<CutscenePlayer*>(top) || dynamic_cast<CutsceneMode*>(top)) {
    auto* player = dynamic_cast<CutscenePlayer*>(top);
    Sprite* skip = player ? player->getSkipButton().get() : dynamic_cast<CutsceneMode*>(top)->getSkipButton().get();
    if (m_sameTop < 10 || !usable(skip)) return;
    note("cutscene skipped");
    if (clickSprite(skip)) ++m_totals.cutscenesSkipped;
    frames(10);
  } else if (!titleBelow) {
    // The start-up screens: a player clicks through them.
    if (m_sameTop > 0 && m_sameTop % kPatienceFrames == 0) click(512, 384);
  } else if (m_sameTop > kPatienceFrames && m_sameTop % kPatienceFrames == 0) {
    // Anything else over the play (a question, a menu): Escape, as the
    // player's way back.
    note("Escape over " + modeName(top));
    key(27, 27);
  }
}

void Follow::actOnMap(SceneManager* map) {
  if (m_sameTop < 10) return;
  SmartPtr<HMStage> stage = map->getCurrentStage();
  if (!stage) return;
  const size_t now = progress();
  std::vector<SmartPtr<HMScene>> open, fresh;
  for (int i = 0; i < stage->lScenes.size(); ++i) {
    SmartPtr<HMScene> place = stage->lScenes.get(i);
    if (place->kind != HMScene::KIND_HO || place->state != HMScene::STATE_ENABLED || !usable(place->button.get())) continue;
    const std::string file = lower(place->file);
    if (place->label) m_titles[file] = place->label->getText().getChars();
    open.push_back(place);
    // A place left with nothing to do waits for progress elsewhere.
    const auto left = m_leftAt.find(file);
    if (left == m_leftAt.end() || left->second < now) fresh.push_back(place);
  }
  if (open.empty()) {
    // The map shows no place to open (the stage changes, a place appears).
    if (m_sameTop % 200 == 199) note("map: no open place");
    if (m_sameTop > kBusyFrames) m_stuck = "the map shows no place to open";
    return;
  }
  if (fresh.empty()) {
    std::ostringstream out;
    out << "every open place was left with nothing more Hint would show:";
    for (const SmartPtr<HMScene>& place : open) {
      const std::string file = lower(place->file);
      out << "\n  " << placeName(file) << ": " << m_leftWhy[file];
    }
    for (const auto& [puzzle, why] : m_puzzlesGivenUp) out << "\n  puzzle " << puzzle << ": " << why;
    m_stuck = out.str();
    return;
  }
  // The place visited least; a tie drawn from the seed.
  int fewest = -1;
  std::vector<SmartPtr<HMScene>> least;
  for (const SmartPtr<HMScene>& place : fresh) {
    const int visits = m_visits[lower(place->file)];
    if (fewest < 0 || visits < fewest) {
      fewest = visits;
      least.clear();
    }
    if (visits == fewest) least.push_back(place);
  }
  SmartPtr<HMScene> chosen = least[m_choose() % least.size()];
  const std::string file = lower(chosen->file);
  ++m_visits[file];
  ++m_totals.placesEntered;
  m_opened = file;
  note("map: open " + placeName(file));
  if (!clickSprite(chosen->button.get())) note("map: the place's button takes no click");
  frames(10);
}

void Follow::readDialogues(SceneMode* scene) {
  // Held as the mode while the scene may go.
  GameMode* const self = scene;
  for (int i = 0; i < kBusyFrames && !m_totals.caseEnded && onStack(self) && scene->getDialog(); ++i) {
    HMDialog* dialog = scene->getDialog();
    // Each page read a moment, then clicked on.
    if (dialog->isReady() && !dialog->isClosing() && i % 20 == 19) {
      const Point centre = HMDialog::getSpritesCenter(dialog->getPageSprites());
      note(lower(scene->getSceneName()) + ": dialogue clicked on");
      click(static_cast<int>(centre.x), static_cast<int>(centre.y));
      ++m_totals.dialoguesClosed;
    }
    frame();
  }
}

void Follow::actInScene(SceneMode* scene) {
  const std::string name = lower(scene->getSceneName());
  if (scene->getDialog()) return readDialogues(scene);
  const HMSceneData* record = scene->getSceneRecord();
  if (sceneBusy(scene) || (record && record->isCompleted())) {
    // A completed place plays out its end and leaves by itself.
    if (m_sameTop % kBusyFrames == kBusyFrames - 1) note(name + ": still busy");
    return;
  }
  if (scene->getCurrentItem()) {
    // A thing still held is put back into the bag.
    note(name + ": put back " + std::string(scene->getCurrentItem()->sName.getChars()));
    moveTo(kBarX, kBarY);
    frames(20);
    click(kBarX, kBarY);
    frames(3);
    return;
  }
  HUD* hud = HUD::current;
  if (!hud || hud->getParentMode() != static_cast<GameMode*>(scene)) {
    if (m_sameTop > kBusyFrames) leave(scene, "the bar with the moon is not shown here");
    return;
  }
  followHint(scene, hud);
}

void Follow::followHint(SceneMode* scene, HUD* hud) {
  // Held as the mode while the scene may go.
  GameMode* const self = scene;
  const std::string name = lower(scene->getSceneName());
  Hint* hint = hud->getHint();
  if (!hint->isEnabled()) return leave(scene, "the moon is off here");
  if (!hint->isCharged()) {
    m_totals.moonWaitSeconds += HintFollower::kFrameMs / 1000.0;
    if (++m_moonWait > kMoonFrames) leave(scene, "the moon did not charge");
    return;
  }
  m_moonWait = 0;
  // Hints that moved nothing on: the place is left before the next. What
  // they opened may have moved things on since (a puzzle skipped).
  Fruitless& past = m_fruitless[self];
  if (progress() > past.at) past = Fruitless();
  if (past.hints >= fruitlessHints(scene)) return leave(scene, past.why);
  // The charged moon clicked.
  const int usages = hud->getHintUsages();
  Sprite* button = control(scene, HUD::CB_HINT);
  note(name + ": Hint");
  ++m_totals.hintsAsked;
  if (!clickSprite(button)) click(40, 670);
  frames(2);
  if (hud != HUD::current || hud->getHintUsages() == usages) {
    ++m_totals.hintsRefused;
    return leave(scene, "Hint shows nothing here");
  }
  ++m_totals.hintsShown;
  const Point spot = hint->getEmitter() ? hint->getEmitter()->getPosition() : Point();
  const int x = static_cast<int>(spot.x), y = static_cast<int>(spot.y);
  note(name + ": the bees circle " + std::to_string(x) + "," + std::to_string(y));
  // The bees fly there first.
  frames(30);
  const size_t before = progress();
  const bool answer = tryAt(scene, x, y);
  const bool moved = progress() > before;
  if (!answer) ++m_totals.hintsInVain;
  // The place may be gone (completed, or a way to another place).
  if (!onStack(self)) return;
  Fruitless& fruitless = m_fruitless[self];
  fruitless.at = progress();
  if (moved) {
    fruitless.hints = 0;
    return;
  }
  ++fruitless.hints;
  fruitless.why = answer ? "its hints lead to things that move nothing on"
                         : "the hint at " + std::to_string(x) + "," + std::to_string(y) +
                               " answers neither a click nor any thing of the bag";
  if (fruitless.hints >= fruitlessHints(scene) && m_app->getTopMode() == self) leave(scene, fruitless.why);
}

bool Follow::tryAt(SceneMode* scene, int x, int y) {
  // Held as the mode while the scene may go.
  GameMode* const self = scene;
  const std::string name = lower(scene->getSceneName());
  GameMode* top = m_app->getTopMode();
  const size_t before = progress();
  note(name + ": click at " + std::to_string(x) + "," + std::to_string(y));
  moveTo(x, y);
  click(x, y);
  settle();
  if (answered(before, top)) {
    ++m_totals.clicksAnswered;
    return true;
  }
  HUD* hud = HUD::current;
  const int slots = hud ? hud->getItems().size() : 0;
  for (int slot = 0; slot < slots; ++slot) {
    readDialogues(scene);
    if (!onStack(self) || m_app->getTopMode() != self) return true;
    if (tryBagThing(scene, slot, x, y)) {
      ++m_totals.bagUses;
      return true;
    }
  }
  return false;
}

bool Follow::tryBagThing(SceneMode* scene, int slot, int x, int y) {
  // Held as the mode while the scene may go.
  GameMode* const self = scene;
  const std::string name = lower(scene->getSceneName());
  GameMode* top = m_app->getTopMode();
  const size_t before = progress();
  moveTo(kBarX, kBarY);
  for (int i = 0; i < 60 && HUD::current && HUD::current->getBarState() != HUD::BAR_SHOWN; ++i) frame();
  HUD* hud = HUD::current;
  if (!hud || slot >= hud->getItems().size()) return false;
  HUDInvItem* item = hud->getItems()[slot];
  if (!usable(item->m_pSprite.get())) return false;
  ++m_totals.bagTries;
  note(name + ": " + std::string(item->m_sName.getChars()) + " from the bag to " + std::to_string(x) + "," +
       std::to_string(y));
  if (!clickSprite(item->m_pSprite.get())) return false;
  frames(2);
  if (!onStack(self) || !scene->getCurrentItem()) {
    note(name + ": the bag's " + std::string(item->m_sName.getChars()) + " is not taken up");
    return answered(before, top);
  }
  moveTo(x, y);
  click(x, y);
  settle();
  if (answered(before, top)) return true;
  if (onStack(self) && scene->getCurrentItem()) {
    moveTo(kBarX, kBarY);
    frames(20);
    click(kBarX, kBarY);
    frames(3);
  }
  return false;
}

int Follow::fruitlessHints(SceneMode* scene) {
  const auto left = m_closeUpLeftAt.find(lower(scene->getSceneName()));
  return left != m_closeUpLeftAt.end() && left->second == progress() ? 1 : kFruitlessHints;
}

void Follow::leave(SceneMode* scene, const std::string& why) {
  const std::string name = lower(scene->getSceneName());
  SceneMode* place = location();
  const std::string file = place ? lower(place->getSceneName()) : name;
  const int type = scene->getSceneType();
  const bool closeUp = type == SceneMode::TYPE_ZOOMIN || type == SceneMode::TYPE_HIDDENOBJECTS;
  if (!m_completed.count(file)) {
    const size_t now = progress();
    std::string text = why + leftIn(scene);
    if (closeUp) {
      text = "close-up " + name + ": " + text;
      m_closeUpWhy[file] = {text, now};
    } else if (m_closeUpWhy.count(file) && m_closeUpWhy[file].second == now) {
      // What held the place up is in its close-up.
      text += "; " + m_closeUpWhy[file].first;
    }
    m_leftWhy[file] = text;
    m_leftAt[file] = now;
    // The place opened from the map led here (a way to another place): it
    // waits for progress too.
    if (!closeUp && !m_opened.empty() && m_opened != file && !m_completed.count(m_opened)) {
      m_leftWhy[m_opened] = "its way leads to " + placeName(file) + ", left: " + text;
      m_leftAt[m_opened] = now;
    }
  }
  note(name + ": left (" + why + ")");
  if (closeUp) m_closeUpLeftAt[name] = progress();
  m_fruitless.erase(scene);
  m_moonWait = 0;
  // A close-up closes by its button; without one, the map's is the way out.
  Sprite* way = closeUp ? control(scene, SceneMode::CB_CLOSE_BUTTON) : nullptr;
  if (!way) way = control(scene, SceneMode::CB_TO_MAP);
  if (!clickSprite(way)) {
    note(name + ": no way out shown");
    if (m_sameTop > kBusyFrames) m_stuck = placeName(file) + ": " + name + " shows no way out; " + why + leftIn(scene);
  }
  frames(10);
}

void Follow::actInPuzzle(GameMode* top) {
  auto* classic = dynamic_cast<PuzzleMode*>(top);
  auto* puzzle = dynamic_cast<Puzzle*>(top);
  auto* suspendable = dynamic_cast<SuspendableMode*>(top);
  const std::string name = suspendable ? suspendable->getName().getChars() : modeName(top);
  Sprite* skip = nullptr;
  Sprite* away = nullptr;
  bool skipComing = false;
  if (classic) {
    if (classic->isEnded()) {
      // Solved or skipped: the end display may wait for a click.
      if (m_sameTop % kPatienceFrames == kPatienceFrames - 1) click(512, 384);
      return;
    }
    // The customizer's buttons, or the controls that send their ids.
    PuzzleModeCustomizer* customizer = classic->getCustomizer();
    if (customizer) {
      skip = customizer->getSkipButton().get();
      away = customizer->getSolveLaterButton().get();
    }
    if (!shown(skip)) skip = shownControl(classic, PuzzleModeCustomizer::ID_SKIP);
    if (!shown(away)) away = shownControl(classic, PuzzleModeCustomizer::ID_SOLVE_LATER);
  } else {
    SceneMode* scene = highestScene(m_app);
    auto* host = scene ? dynamic_cast<HMSMM*>(scene->getModeManager()) : nullptr;
    auto* decorator = host && puzzle ? dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(puzzle)) : nullptr;
    if (!decorator || decorator->isInitPending()) return;
    skip = decorator->getSkipButton().get();
    away = decorator->getCloseButton().get();
    skipComing = decorator->getSkipTimer() != nullptr;
  }
  if (usable(skip)) {
    if (m_sameTop < 20) return;
    note(name + ": Skip");
    if (clickSprite(skip)) ++m_totals.puzzlesSkipped;
    m_sameTop = 0;
    frames(10);
    return;
  }
  // A Skip is coming, or shown but not yet taking clicks: waited for on the
  // game's clock.
  if ((skipComing || shown(skip)) && m_sameTop < kSkipFrames) return;
  if (m_sameTop < kPatienceFrames) return;
  // No Skip offered: the puzzle is left for now, as a player would.
  const std::string why = shown(skip) ? "its Skip never takes a click" : "it offers no Skip";
  if (!m_puzzlesGivenUp.count(name)) ++m_totals.puzzlesLeft;
  m_puzzlesGivenUp[name] = why;
  if (SceneMode* place = location()) {
    const std::string file = lower(place->getSceneName());
    m_leftWhy[file] = "puzzle " + name + ": " + why + leftIn(place);
  }
  if (usable(away)) {
    note(name + ": left (" + why + ")");
    clickSprite(away);
    frames(20);
    return;
  }
  // No way out of its own: Escape brings the menu, whose way back leads to
  // the puzzle again.
  if (++m_menuTries[name] > kMenuTries) {
    m_stuck = "puzzle " + name + ": " + why + " and shows no way out (Escape brings only the menu over it)";
    return;
  }
  note(name + ": Escape (" + why + ", no way out shown)");
  key(27, 27);
  frames(10);
}

FollowResult Follow::run() {
  using Clock = std::chrono::steady_clock;
  const auto wallStart = Clock::now();
  FollowResult result;
  m_app = new BotApp();
  try {
    m_app->onInitApp();
    m_app->botPlatform->onPoll = [this] {
      // A modal loop of the game's own is answered with Return.
      if (++m_polls > 1 && m_polls % 10 == 0) key(13, 13);
      if (m_polls > kMaxModalPolls) QTHROW(Qel::FatalErrorException, "a modal loop of the game did not end");
    };
    m_last = m_next = static_cast<int>(m_app->getTicks());
    while (!m_totals.caseEnded && m_stuck.empty() && m_totals.frames < m_options.frameBudget) {
      act();
      frame();
      if (m_totals.frames - m_progressFrame > kStallFrames)
        m_stuck = "nothing moved on for " + std::to_string(kStallFrames * HintFollower::kFrameMs / 60000) +
                  " minutes of play";
    }
    if (!m_totals.caseEnded && m_stuck.empty()) m_stuck = "out of frames";
  } catch (const Qel::Exception& e) {
    m_stuck = std::string("exception: ") + e.getMessage();
  } catch (const std::exception& e) {
    m_stuck = std::string("exception: ") + e.what();
  }
  if (!m_totals.caseEnded) {
    std::ostringstream out;
    out << "hint follower seed " << m_options.seed << ": the case did not end after "
        << static_cast<long>(m_totals.gameSeconds) << " s of play: " << m_stuck;
    if (SceneMode* place = location()) out << "\n  now in " << placeName(lower(place->getSceneName())) << leftIn(place);
    // Where else play was held up, unless said above.
    if (m_stuck.find("every open place") == std::string::npos)
      for (const auto& [file, why] : m_leftWhy)
        if (!m_completed.count(file)) out << "\n  left before: " << placeName(file) << ": " << why;
    out << "\n  top mode " << modeName(m_app->getTopMode());
    out << "\ngame log tail:\n" << logTail(m_logPath, 12);
    result.stuck = out.str();
  }
  m_totals.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
  result.totals = m_totals;
  return result;
}

}  // namespace

std::string FollowResult::summary(uint32_t seed) const {
  const FollowTotals& t = totals;
  std::ostringstream out;
  out << "hint follower seed " << seed << ": " << (t.caseEnded ? "the case ended" : "the case did not end") << " after "
      << t.frames << " frames, " << static_cast<long>(t.gameSeconds) << " game s in " << static_cast<long>(t.wallSeconds)
      << " wall s; hints: " << t.hintsAsked << " asked, " << t.hintsShown << " shown, " << t.hintsRefused
      << " with nothing to show, " << t.hintsInVain << " in vain; " << t.clicksAnswered << " clicks answered, "
      << t.bagUses << " things of the bag used (" << t.bagTries << " tried); " << static_cast<long>(t.moonWaitSeconds)
      << " game s waiting for the moon; " << t.placesEntered << " places opened from the map, " << t.placesCompleted
      << " completed; puzzles: " << t.puzzlesSkipped << " skipped, " << t.puzzlesLeft << " left without a Skip; "
      << t.cutscenesSkipped << " cutscenes skipped, " << t.dialoguesClosed << " dialogues and " << t.tipsClosed
      << " tips closed";
  return out.str();
}

FollowResult HintFollower::run() {
  Session session(m_options.gameDir, m_options.home, m_options.logPath, m_options.seed);
  Follow follow(m_options, session.logPath());
  return follow.run();
}

}  // namespace playbot
