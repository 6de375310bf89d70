/*
 * Checks during play that progress is not lost: it remembers per player what has been reached and
 * reports what a later look finds undone. LedgerScene notes the bag's uses and the cleared
 * conditions as scene commands run; observe() compares the profile, the scenes on the mode stack
 * and the bag with the remembered facts, then replaces those facts with what it saw. The notes sit
 * in two function statics shared by scenes and ledger, so scenes must come from the hook set by
 * registerLedgerScenes() and observe() must run once a frame. newLife() drops the pointers and
 * notes of one life, while serialize() and deserialize() carry the players' facts over as text.
 */
#include "ledger.h"

#include <algorithm>
#include <sstream>

#include "core/gameapp.h"
#include "core/modetransition.h"
#include "dialogs/selectprofile.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "sceneplayseam.h"
#include "scene/ghostitem.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"
#include "scenefields.h"

using Qel::SmartPtr;
using Qel::String;

namespace playbot {

namespace {

// The archives' light cycle sets this condition and a new visit drops it:
// it is no progress.
constexpr const char* kLightCycleCondition = "spriteholeeffecton";
// A use that empties the bag of a thing, whatever its count.
constexpr int kAllOfIt = 1 << 20;

// Items, scenes, conditions and players are keyed in lower case; a name stored without this would
// not match the same name spelled otherwise.
std::string lower(const String& text) { return text.lower().getChars(); }

// The bag's uses the scenes ran since the ledger last took the bag.
std::map<std::string, int>& usesSeen() {
  // Counts stay until takeBag() or newLife() clears them, so a use seen while no bag could be
  // taken still excuses the loss at the next comparison.
  static std::map<std::string, int> uses;
  return uses;
}

// The conditions, a scene's own or shared, the scenes' scripts cleared since
// the last frame.
std::set<std::string>& clearsSeen() {
  // Dropped at the end of each observe(), unlike the uses: a scene's conditions are compared
  // whenever it is on the stack, while the bag is not compared during a fade.
  static std::set<std::string> clears;
  return clears;
}

// A subclass may name a protected member of its base, and the pointer to member it hands out has
// the base's type, so observe() can read m_sName from a dialog that is not a DeleteFields.
struct DeleteFields : DeleteProfileDialog {
  static auto name() { return &DeleteFields::m_sName; }
};

std::set<std::string> conditionSet(const Qel::List<String>& list) {
  std::set<std::string> out;
  for (int i = 0; i < list.size(); ++i) {
    // Lowered before the test, so the light cycle's condition is left out however the game spells
    // it.
    const std::string c = lower(list[i]);
    if (c != kLightCycleCondition) out.insert(c);
  }
  return out;
}

// The bag as the scene holds it: item and count.
std::map<std::string, int> bagOf(SceneMode* scene) {
  std::map<std::string, int> out;
  const auto& inventory = scene->*SceneFields::inventory();
  const auto& counts = scene->*SceneFields::counts();
  const Qel::List<String> names = inventory.getKeys();
  // The inventory decides what is held; a thing in it without an entry in the counts is taken as
  // one.
  for (int i = 0; i < names.size(); ++i)
    out[lower(names[i])] = counts.hasKey(names[i]) ? counts.get(names[i]) : 1;
  return out;
}

// Bag changes under way in the scene: its queued additions and the
// commands its current item has still to run.
void pendingOf(SceneMode* scene, std::map<std::string, int>& adds, std::map<std::string, int>& removes) {
  // Adds to the maps it is given without clearing them, which lets takeBag() sum several scenes. A
  // thing queued twice counts 2.
  const auto& queued = scene->*SceneFields::queuedAdds();
  for (int i = 0; i < queued.size(); ++i) ++adds[lower(queued[i])];
  const auto& increments = scene->*SceneFields::queuedIncrements();
  for (int i = 0; i < increments.size(); ++i) ++adds[lower(increments[i])];
  const SmartPtr<HOItem> item = scene->*SceneFields::processing();
  if (!item) return;
  for (int c = 0; c < item->lActionCommands.size(); ++c) {
    const Qel::List<String>& command = item->lActionCommands[c];
    // A verb alone names no thing, and command[1] is read further down.
    if (command.size() < 2) continue;
    const std::string verb = lower(command[0]);
    if (verb == "addtoinventory" || verb == "removefrominventory") {
      // "addtoinventory rope 638 456" names one thing and where it flies from.
      for (int t = 1; t < command.size(); ++t) {
        const std::string name = lower(command[t]);
        // Relies on item names not beginning with a digit or a minus sign, the mark of a
        // coordinate here. Several names in one command count one each.
        if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '-') continue;
        ++(verb == "addtoinventory" ? adds : removes)[name];
      }
    } else if (verb == "incrementinventoryitem") {
      ++adds[lower(command[1])];
    } else if (verb == "decrementinventoryitem") {
      ++removes[lower(command[1])];
    }
  }
}

std::map<std::string, int> addsOf(SceneMode* scene) {
  std::map<std::string, int> adds, removes;
  pendingOf(scene, adds, removes);
  return adds;
}

// The things a loaded scene's restarted commands may still change: its
// current item, the words of its commands and the items queued.
std::set<std::string> underWay(SceneMode* scene) {
  // Verbs and numbers land in the set beside the item names. It is used just to look items up
  // after a load, so the extra words matter only if an item shares one.
  std::set<std::string> out;
  if (const SmartPtr<HOItem> item = scene->*SceneFields::processing()) {
    out.insert(lower(item->sName));
    for (int c = 0; c < item->lActionCommands.size(); ++c)
      for (int t = 0; t < item->lActionCommands[c].size(); ++t) out.insert(lower(item->lActionCommands[c][t]));
  }
  const auto& queue = scene->*SceneFields::queue();
  for (int i = 0; i < queue.size(); ++i) out.insert(lower(queue[i]->sName));
  return out;
}

// What a scene shows of a thing now: its state, and whether the bag holds it.
std::string itemNow(SceneMode* scene, const std::string& name) {
  const auto& known = scene->*SceneFields::known();
  const String key(name.c_str());
  if (!known.hasKey(key)) return "unknown to the scene";
  // Indexed by the state's value, so the order must follow the HO_STATE constants, and
  // HO_STATE_RESTORING must not exceed 6, the last index.
  static const char* const kStates[] = {"in play", "set aside", "found", "not to find", "hidden", "", "restoring"};
  const int state = known.get(key)->nState;
  std::string text = state >= 0 && state <= HO_STATE_RESTORING && *kStates[state] ? kStates[state]
                                                                                   : "state " + std::to_string(state);
  if ((scene->*SceneFields::inventory()).hasKey(key)) text += ", in the bag";
  return text;
}

// A state of a thing that a load keeps, "" for the others.
std::string keptState(const HOItem& item) {
  switch (item.nState) {
    case HO_STATE_SUSPENDED: {
      // The commands are part of the text, so a thing still set aside but with other commands to
      // run counts as changed after a load.
      std::string commands;
      for (int c = 0; c < item.lSuspendedCommands.size(); ++c)
        commands += (c ? "; " : "") + lower(item.lSuspendedCommands[c].join(" "));
      return "set aside (" + commands + ")";
    }
    case HO_STATE_NOTTOFIND:
      return "not to find";
    case HO_STATE_HIDDEN:
      return "hidden";
    default:
      return "";
  }
}

// A ghost item's step: waiting, running (a restore starts a released one
// again), over.
int ghostStep(int state) {
  // Numbers let observeScene() test for a fall. Released and running both give 1, so a restore
  // that turns the first into the second is no step back, while 2 to 1 is one.
  switch (state) {
    case GhostItem::STATE_WAITING:
      return 0;
    case GhostItem::STATE_RUNNING:
    case GhostItem::STATE_RELEASED:
      return 1;
    default:
      return 2;
  }
}

// A sprite drawn in the scene now.
bool drawn(const SmartPtr<Sprite>& sprite, SceneMode* scene) {
  // A sprite may exist yet belong to another mode, be hidden or be fully transparent; it then
  // counts as not drawn, as does a null pointer.
  return sprite && sprite->getOwnerMode() == static_cast<GameMode*>(scene) && sprite->isVisible() &&
         sprite->getAlpha() > 0.0f;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Keeps the vector's order, which is what the report on the journal's order has to show; the
// version for sets lists the names sorted.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Reads an absent name as 0 without inserting it, as operator[] would, so lookups leave the facts
// unchanged.
int countIn(const std::map<std::string, int>& table, const std::string& name) {
  const auto found = table.find(name);
  return found == table.end() ? 0 : found->second;
}

// Text escaping for the serialized ledger: no blanks or line breaks in a word.
std::string escape(const std::string& word) {
  // "old mill" becomes "old%20mill". An empty word is written as a lone "%", because reading by
  // blanks would drop it and shift the words after it. A real percent sign becomes "%25", so the
  // two cannot be confused.
  std::string out;
  for (char c : word) {
    if (c == '%' || c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out.empty() ? "%" : out;
}

std::string unescape(const std::string& word) {
  if (word == "%") return "";
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    // Two characters must follow the sign: in "%20" it stands at 0, and 0 + 2 < 3 holds. The jump
    // by 2 and the loop's own step then pass both digits.
    if (word[i] == '%' && i + 2 < word.size()) {
      out += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += word[i];
    }
  }
  return out;
}

template <class Names>
void writeWords(std::ostringstream& out, const char* tag, const Names& names) {
  // An empty collection still writes its bare tag, which deserialize() reads back as an empty set.
  out << tag;
  for (const std::string& n : names) out << ' ' << escape(n);
  out << '\n';
}

template <class Table>
void writePairs(std::ostringstream& out, const char* tag, const Table& table) {
  // Names and numbers alternate: a bag with one key and two ropes is written as "B key 1 rope 2".
  out << tag;
  for (const auto& [name, value] : table) out << ' ' << escape(name) << ' ' << escape(std::to_string(value));
  out << '\n';
}

// The values are text already. A kept state such as "set aside (...)" holds blanks, so the value
// needs escaping as much as the name does.
void writeTexts(std::ostringstream& out, const char* tag, const std::map<std::string, std::string>& table) {
  out << tag;
  for (const auto& [name, value] : table) out << ' ' << escape(name) << ' ' << escape(value);
  out << '\n';
}

}  // namespace

// Notes what a command takes away, then lets the scene run it unchanged. Without these notes
// observeBag() would report a thing properly used up as lost, and the condition tests would report
// a scripted clear.
void LedgerScene::doCommand(SmartPtr<HOItem> item, Qel::List<String> tokens) {
  const std::string verb = tokens.isEmpty() ? std::string() : lower(tokens[0]);
  // kAllOfIt stands far above a real count: with 3 held, the test in observeBag() becomes is < 3 -
  // 1048576, which no count of 0 or more can meet.
  if (verb == "removefrominventory")
    for (int i = 1; i < tokens.size(); ++i) usesSeen()[lower(tokens[i])] += kAllOfIt;
  if (verb == "decrementinventoryitem" && tokens.size() > 1) ++usesSeen()[lower(tokens[1])];
  if ((verb == "clearcondition" || verb == "clearglobalcondition") && tokens.size() > 1)
    clearsSeen().insert(lower(tokens[1]));
  SceneMode::doCommand(item, tokens);
}

// Must run before the first scene is made. A scene built without this hook notes no uses or
// clears, so its ordinary removals would be reported as losses.
void registerLedgerScenes() {
  getScenePlayHooks().createSceneMode = [](const char* file, bool) -> GameMode* { return new LedgerScene(file); };
}

std::string Ledger::key(const HMProfile* profile) { return lower(profile->getName()); }

// Starts a life of the game whose beginning the reports describe with the given text. The
// remembered players stay, since they are what the new life is checked against. Scene pointers
// must go: a new scene could get an old one's address and pass for the scene already live, which
// would skip the checks made on a load.
void Ledger::newLife(const std::string& after) {
  m_after = after;
  m_loadedThisLife.clear();
  m_bagThisLife = false;
  m_livePlayer.clear();
  m_liveScenes.clear();
  m_bagScene = nullptr;
  m_liveProfiles.clear();
  m_deleteAsked.clear();
  usesSeen().clear();
  clearsSeen().clear();
}

// After this, the next observe() with that player starts from fresh facts, so a player made anew
// under the same name is not held to the old one's progress.
void Ledger::forget(const std::string& player) { m_players.erase(player); }

// One look at the game: the list of players first, then the current player's profile, scenes, bag
// and the things still on their way to the bag. The order matters, because later steps use what
// earlier ones took, and m_liveScenes must still hold the previous look while scenes are examined.
void Ledger::observe(GameApp* app, const Report& report) {
  // The clears seen count for this frame only.
  struct ClearsTaken {
    ~ClearsTaken() { clearsSeen().clear(); }
  } clearsTaken;
  // A player goes from the list when the delete question for them was
  // answered; otherwise their progress is lost.
  std::set<std::string> profiles;
  if (HMProfileManager* store = getProfileStore()) {
    const Qel::List<String> names = store->getProfileNames();
    for (int i = 0; i < names.size(); ++i) profiles.insert(lower(names[i]));
    // Compares the previous list of names with the present one. m_liveProfiles is replaced right
    // after, so a player who vanished is reported once, and just those the ledger has facts on.
    for (const std::string& name : m_liveProfiles) {
      if (profiles.count(name)) continue;
      if (m_deleteAsked.count(name))
        m_players.erase(name);
      else if (m_players.count(name))
        report(name + ": the player went from the list without being deleted");
    }
  }
  m_liveProfiles = profiles;
  // Refilled after the test above, so a player who is gone is judged by the question open at the
  // previous look; the dialog may have closed in the same step that removed them.
  m_deleteAsked.clear();
  for (int i = 0; i < app->getModeCount(); ++i)
    if (auto* question = dynamic_cast<DeleteProfileDialog*>(app->getMode(i)))
      m_deleteAsked.insert(lower(question->*DeleteFields::name()));

  HMProfile* profile = getCurrentProfile();
  if (!profile) {
    // With no current player the scenes are not examined. Clearing the name makes whoever comes
    // next, even the same player, count as newly loaded.
    m_livePlayer.clear();
    return;
  }
  const std::string who = key(profile);
  if (who != m_livePlayer) {
    // Another player: what the game shows next is theirs, loaded.
    m_liveScenes.clear();
    // Without a holder the next bag comparison is a takeover, which allows for changes under way
    // instead of demanding a use seen.
    m_bagScene = nullptr;
    m_livePlayer = who;
  }
  PlayerFacts& facts = m_players[who];
  observeProfile(profile, facts, who, report);

  // The scenes on the stack, bottom first; the highest holds the bag.
  std::map<std::string, const void*> shown;
  std::vector<SceneMode*> loaded;
  SceneMode* highest = nullptr;
  for (int i = app->getModeCount() - 1; i >= 0; --i) {
    auto* scene = dynamic_cast<SceneMode*>(app->getMode(i));
    if (!scene) continue;
    const std::string name = lower(scene->getSceneName());
    const auto live = m_liveScenes.find(name);
    // A scene is loaded when its name was not live at the last look, or was live at another
    // address. The list is kept because m_liveScenes is overwritten before the settling step needs
    // it.
    if (live == m_liveScenes.end() || live->second != scene) loaded.push_back(scene);
    observeScene(scene, facts, who, report);
    shown[name] = scene;
    highest = scene;
  }
  // Replaced after the loop, since observeScene() tells a load by the pointers of the previous
  // look.
  m_liveScenes = shown;
  // The bag is compared once a fade is over: a scene fading out may hold a
  // bag its close-up has changed since. The scene that holds the bag still
  // changes it up to its fade (a thing used as the place is left).
  if (!highest) {
    m_bagScene = nullptr;
  } else if (!dynamic_cast<ModeTransition*>(app->getTopMode())) {
    observeBag(highest, app, facts, who, report);
  } else {
    // During a fade the holder's bag is recorded without a comparison, so that a last use is
    // already in the facts when the next scene takes over.
    for (int i = 0; i < app->getModeCount(); ++i) {
      auto* holder = dynamic_cast<SceneMode*>(app->getMode(i));
      if (holder && holder == m_bagScene) takeBag(holder, app, facts);
    }
  }
  // What was on its way to the bag in a scene when it was last seen has
  // come, or is still on its way once the scene loaded again has restarted
  // its commands; then the live scenes' ways are taken.
  for (SceneMode* scene : loaded) facts.settling.insert(lower(scene->getSceneName()));
  const bool fading = dynamic_cast<ModeTransition*>(app->getTopMode()) != nullptr;
  for (int i = 0; i < app->getModeCount(); ++i) {
    auto* scene = dynamic_cast<SceneMode*>(app->getMode(i));
    if (!scene) continue;
    const std::string name = lower(scene->getSceneName());
    if (facts.settling.count(name)) {
      // Waits until the fade is over and the scene has neither a current item nor a queue. Until
      // then the owed counts stay, and credit() lowers them as things reach the bag. With 1 rope
      // owed, an arrival brings the count to 0 and nothing is reported; if no rope came and none
      // is queued, 1 > 0 gives a finding.
      if (fading || scene->*SceneFields::processing() || !(scene->*SceneFields::queue()).isEmpty()) continue;
      const std::map<std::string, int> now = addsOf(scene);
      for (const auto& [item, count] : facts.owed[name])
        if (count > countIn(now, item))
          report(who + ": " + name + ": " + std::to_string(count - countIn(now, item)) + " " + item +
                 " on the way to the bag when it was left" + (m_after.empty() ? "" : " (then " + m_after + ")") +
                 ", neither in the bag nor on the way now");
      facts.settling.erase(name);
    }
    // For a settled scene the things on the way are taken afresh at each look, so at the moment it
    // is left the last count remains as what is owed.
    facts.owed[name] = addsOf(scene);
  }
}

// Compares what the profile itself keeps. observe() uses it on the live profile and checkSaved()
// on a saved one, which differ just in the name put in the reports.
void Ledger::observeProfile(HMProfile* profile, PlayerFacts& facts, const std::string& who, const Report& report) {
  // These phrases are both the stored marks and the words of the report. Changing one makes a
  // ledger serialized earlier report that mark as lost.
  std::set<std::string> marks;
  if (profile->isFirstSceneStarted()) marks.insert("the first scene started");
  if (profile->areTipsAsked()) marks.insert("the tutorial asked");
  if (profile->isDialogueD04Played()) marks.insert("the first archives dialogue played");
  if (profile->isDialogueD05Played()) marks.insert("the second archives dialogue played");
  std::set<std::string> lost;
  for (const std::string& mark : facts.marks)
    if (!marks.count(mark)) lost.insert(mark);
  if (!lost.empty()) report(who + ": no longer marked: " + joined(lost));
  facts.marks = marks;
  std::set<std::string> tips;
  if (TipManager* manager = profile->getTipManager()) {
    const Qel::List<String>& shown = manager->getShownTips();
    for (int i = 0; i < shown.size(); ++i) tips.insert(lower(shown[i]));
  }
  lost.clear();
  for (const std::string& tip : facts.tips)
    if (!tips.count(tip)) lost.insert(tip);
  if (!lost.empty()) report(who + ": tips shown before, to be shown again: " + joined(lost));
  facts.tips = tips;
  const auto& cases = profile->getCases();
  // Cases are numbered from 1, so index 0 is passed over. An empty slot is skipped and leaves the
  // facts on that case as they were.
  for (int n = 1; n < cases.size(); ++n)
    if (cases.get(n)) observeCase(n, cases.get(n).get(), facts.cases[n], who, report);
}

// State and stage may rise but not fall; ended scenes, open places and journal pages may be added
// but not vanish, except that a change of stage may close places.
void Ledger::observeCase(int number, Case* c, CaseFacts& facts, const std::string& who, const Report& report) {
  const std::string where = number == 1 ? who : who + ", case " + std::to_string(number);
  const int state = c->getState();
  if (state < facts.state)
    report(where + ": the case went back from state " + std::to_string(facts.state) + " to " + std::to_string(state));
  const int stage = c->getStage();
  if (stage < facts.stage)
    report(where + ": the case went back from stage " + std::to_string(facts.stage) + " to " + std::to_string(stage));
  std::set<std::string> ended;
  const Qel::List<String> stored = c->getSceneTable().getKeys();
  for (int i = 0; i < stored.size(); ++i) {
    const SmartPtr<HMSceneData> record = c->getSceneTable().get(stored[i]);
    // Completed and closed both count as ended, so a record passing from one to the other is no
    // loss.
    if (record && (record->isCompleted() || record->isClosed())) ended.insert(lower(stored[i]));
  }
  for (const std::string& file : facts.ended)
    if (!ended.count(file))
      report(where + ": " + file + (m_locations.count(file) ? " was completed and is no longer" : " had ended and has not"));
  // Flags that are present but false are left out, so a place that turns from true to false is
  // found missing in the comparison below.
  std::set<std::string> open;
  const Qel::List<String> flagged = c->getSceneFlags().getKeys();
  for (int i = 0; i < flagged.size(); ++i)
    if (c->getSceneFlags().get(flagged[i])) open.insert(lower(flagged[i]));
  // A new stage lays out its own map.
  if (stage == facts.stage) {
    std::set<std::string> closed;
    for (const std::string& file : facts.open)
      if (!open.count(file)) closed.insert(file);
    if (!closed.empty()) report(where + ": open on the map before, closed now: " + joined(closed));
  }
  std::vector<std::string> journal;
  std::set<std::string> pages;
  const Qel::List<String>& list = c->getJournalPages();
  for (int i = 0; i < list.size(); ++i) {
    const std::string page = list[i].getChars();
    // insert() refuses a page already in the set, which reveals a duplicate; the page still goes
    // into the list, so the list mirrors the game's.
    if (!pages.insert(page).second) report(where + ": the journal holds page " + page + " twice");
    journal.push_back(page);
  }
  // A lost page shifts those after it, so the order test is skipped then. That test wants the old
  // list as the start of the new one: after 3, 5 the list 3, 5, 8 passes and 5, 3, 8 is reported.
  // Its size check must come first, because std::equal reads as many new pages as there are old
  // ones.
  bool lostPage = false;
  for (const std::string& page : facts.journal)
    if (!pages.count(page)) {
      lostPage = true;
      report(where + ": journal page " + page + " was unlocked and is no longer");
    }
  // Pages come in the order they were unlocked; new ones at the end.
  if (!lostPage && (journal.size() < facts.journal.size() ||
                    !std::equal(facts.journal.begin(), facts.journal.end(), journal.begin())))
    report(where + ": the journal's pages were " + joined(facts.journal) + ", now " + joined(journal));
  // Taken whether or not something was reported, so one loss gives one finding. facts.stage had to
  // keep its old value until here for the test on the map.
  facts.state = state;
  facts.stage = stage;
  facts.ended = ended;
  facts.open = open;
  facts.journal = journal;
}

// Gathers what the scene shows now, then compares it with the facts of the same name. Found
// things, struck labels, ghost steps, hints and conditions are compared at each look; the state of
// things, their placing and the object set just after a load, since play may change them.
void Ledger::observeScene(SceneMode* scene, PlayerFacts& facts, const std::string& who, const Report& report) {
  const std::string name = lower(scene->getSceneName());
  const auto live = m_liveScenes.find(name);
  const bool loaded = live == m_liveScenes.end() || live->second != scene;
  SceneFacts now;
  const auto& items = scene->*SceneFields::items();
  for (int i = 0; i < items.size(); ++i) {
    if (items[i]->nState == HO_STATE_FOUND) now.found.insert(lower(items[i]->sName));
    const std::string kept = keptState(*items[i]);
    if (!kept.empty()) now.kept[lower(items[i]->sName)] = kept;
  }
  const auto& placed = scene->*SceneFields::sceneItems();
  for (int i = 0; i < placed.size(); ++i) now.placed.insert(lower(placed[i]->sName));
  std::set<std::string> undrawn;
  if (KLLabelManager* list = scene->getLabelManager()) {
    const Qel::List<SmartPtr<KLHOUILabel>> labels = list->getLabels();
    for (int i = 0; i < labels.size(); ++i) {
      const SmartPtr<KLHOUILabel>& label = labels[i];
      // Whatever is not open counts as struck, including a label whose strike is still on its way.
      if (label->getState() == KLHOUILabel::STATE_OPEN) continue;
      now.struck.insert(lower(label->getName()));
      // A struck label shown is shown struck.
      if (!drawn(SmartPtr<Sprite>(label->getTextArea().get()), scene)) continue;
      // One visible strike is enough, as a label may have several.
      bool struck = false;
      for (int k = 0; k < label->getStrikes().size(); ++k) struck = struck || drawn(label->getStrikes()[k], scene);
      if (!struck) undrawn.insert(lower(label->getName()));
    }
  }
  const Qel::List<SmartPtr<GhostItem>>& ghosts = scene->getGhostItems();
  for (int i = 0; i < ghosts.size(); ++i) now.ghosts[lower(ghosts[i]->getId())] = ghostStep(ghosts[i]->getState());
  HUD* hud = HUD::current;
  // The meter is the HUD's while the HUD is over the scene (a puzzle shows
  // its own), else as the scene keeps it.
  now.hints = hud && hud->getSceneMode() == scene && hud->getParentMode() == static_cast<GameMode*>(scene)
                  ? hud->getHintUsages()
                  : scene->*SceneFields::hintUsages();
  // In the archives the object set keeps the default of SceneFacts and is not read from the scene.
  if (scene->getSceneType() != SceneMode::TYPE_ARCHIVES) now.objectSet = lower(scene->*SceneFields::objectSet());
  now.conditions = conditionSet(scene->*SceneFields::conditions());
  // The insert happens on a load alone and succeeds once a life, so "loaded after" is said of the
  // scene's first load and "loaded again" of a later one.
  const bool first = loaded && m_loadedThisLife.insert(name).second && !m_after.empty();
  const std::string where =
      who + ": " + name + (first ? " (loaded after " + m_after + ")" : loaded ? " (loaded again)" : "");
  if (!undrawn.empty()) report(where + ": task labels struck, not drawn struck: " + joined(undrawn));
  // A scene seen for the first time has nothing to be compared with and is just recorded.
  const auto before = facts.scenes.find(name);
  if (before != facts.scenes.end()) {
    const SceneFacts& was = before->second;
    std::set<std::string> lost;
    for (const std::string& item : was.found)
      if (!now.found.count(item)) lost.insert(item + " (" + itemNow(scene, item) + ")");
    if (!lost.empty()) report(where + ": found before, not found now: " + joined(lost));
    lost.clear();
    for (const std::string& label : was.struck)
      if (!now.struck.count(label)) lost.insert(label);
    if (!lost.empty()) report(where + ": task labels struck before, open now: " + joined(lost));
    lost.clear();
    // A ghost that has gone from the scene counts as a step back, just like one whose step number
    // fell.
    for (const auto& [id, step] : was.ghosts) {
      const auto is = now.ghosts.find(id);
      if (is == now.ghosts.end() || is->second < step)
        lost.insert(id + " (step " + std::to_string(step) + ", now " +
                    (is == now.ghosts.end() ? std::string("gone") : std::to_string(is->second)) + ")");
    }
    if (!lost.empty()) report(where + ": ghost items went back: " + joined(lost));
    if (now.hints < was.hints)
      report(where + ": " + std::to_string(was.hints) + " hints used before, " + std::to_string(now.hints) + " now");
    // A condition goes only by a clear its script ran.
    lost.clear();
    // A clear excuses a missing condition while the scene stays live, but not on a load, where the
    // condition should have been restored. The clears are not kept by scene, so one run in another
    // scene excuses the same name here.
    for (const std::string& condition : was.conditions)
      if (!now.conditions.count(condition) && (loaded || !clearsSeen().count(condition))) lost.insert(condition);
    if (!lost.empty()) report(where + ": conditions reached before, missing now: " + joined(lost));
    // A scene may change its things in play; a load keeps them, but for
    // what its restarted commands change.
    if (loaded) {
      ++m_loads;
      // Restarted commands may already have moved these things by the first look after the load,
      // so a difference in them proves nothing.
      const std::set<std::string> moving = underWay(scene);
      lost.clear();
      // A thing found since is no loss either. A thing stored as "hidden" that is now plainly in
      // play has no kept state, so itemNow() supplies the words for the report.
      for (const auto& [item, state] : was.kept) {
        const auto is = now.kept.find(item);
        if (moving.count(item) || now.found.count(item) || (is != now.kept.end() && is->second == state)) continue;
        lost.insert(item + " was " + state + ", is " + (is != now.kept.end() ? is->second : itemNow(scene, item)));
      }
      for (const std::string& item : was.placed)
        if (!now.placed.count(item) && !now.found.count(item) && !moving.count(item))
          lost.insert(item + " was placed, is " + itemNow(scene, item));
      if (!lost.empty()) report(where + ": things not as left: " + joined(lost));
      if (was.objectSet != "*" && now.objectSet != was.objectSet)
        report(where + ": the object set was '" + was.objectSet + "', now '" + now.objectSet + "'");
    }
  }
  facts.scenes[name] = now;
}

// Settles arrivals in the bag against what the scenes still owe. With 3 ropes come and two scenes
// owing 2 each, the first goes to 0 and the second to 1. What exceeds the debts is dropped, and
// entries left at 0 give no finding later.
void Ledger::credit(PlayerFacts& facts, const std::string& item, int count) {
  for (auto& [scene, owed] : facts.owed) {
    if (count <= 0) return;
    const auto found = owed.find(item);
    if (found == owed.end()) continue;
    const int settled = std::min(count, found->second);
    found->second -= settled;
    count -= settled;
  }
}

// Compares the highest scene's bag with the remembered one and then takes it. Staying with the
// same scene and moving to another follow different rules, chosen by takeover.
void Ledger::observeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts, const std::string& who,
                        const Report& report) {
  const std::map<std::string, int> bag = bagOf(scene);
  const std::set<std::string> shared = conditionSet(scene->*SceneFields::globalConditions());
  const auto& known = scene->*SceneFields::known();
  const auto knows = [&](const std::string& item) { return known.hasKey(String(item.c_str())); };
  // Fixed before the giver's bag is taken, because takeBag() sets m_bagScene to the scene it is
  // given.
  const bool takeover = scene != m_bagScene;
  if (takeover && facts.bagSeen) {
    // The scene that gave the bag may have changed it since it was last
    // seen (a thing used in the step that opened a close-up): the bag taken
    // over is the giver's as it is now.
    for (int i = 0; i < app->getModeCount(); ++i) {
      // m_bagScene may point at a scene that no longer exists, so it is compared with those on the
      // stack and not followed itself. Taking the giver's bag also clears the uses, which that bag
      // already reflects.
      auto* giver = dynamic_cast<SceneMode*>(app->getMode(i));
      if (giver && giver != scene && giver == m_bagScene) takeBag(giver, app, facts);
    }
  }
  // Built after the giver's bag was taken, as that may have changed facts.bag. Names from both
  // sides are needed: one side reveals losses, the other gains.
  std::set<std::string> names;
  for (const auto& entry : facts.bag) names.insert(entry.first);
  for (const auto& entry : bag) names.insert(entry.first);
  if (facts.bagSeen) {
    // The bag as this scene took it over: as it was, give or take what was
    // under way and the uses seen. A scene compares only the things it
    // knows. In the scene that held it, a thing leaves only by a use seen.
    const std::string after = !m_bagThisLife && !m_after.empty() ? " (after " + m_after + ")" : "";
    const std::string where = who + ": the bag in " + lower(scene->getSceneName()) + after;
    for (const std::string& item : names) {
      if (!knows(item)) continue;
      const int was = countIn(facts.bag, item), is = countIn(bag, item);
      const int used = countIn(usesSeen(), item);
      // In the same scene just a loss is tested: from 3 with one use seen, 2 passes and 1 is
      // reported. At a takeover both ways are tested, with pending changes allowed: from 1 with
      // one more under way, 2 passes and 3 is reported.
      if (!takeover) {
        if (is < was - used)
          report(where + " holds " + std::to_string(is) + " " + item + ", " + std::to_string(was) +
                 " a frame before, without a use");
      } else if (is < was - countIn(facts.pendingRemoves, item) - used) {
        report(where + " holds " + std::to_string(is) + " " + item + ", " + std::to_string(was) + " before");
      } else if (is > was + countIn(facts.pendingAdds, item)) {
        report(where + " holds " + std::to_string(is) + " " + item + ", only " + std::to_string(was) + " before");
      }
    }
    // A shared flag goes only by a clear a script ran in the scene that
    // held the bag.
    std::set<std::string> lost;
    for (const std::string& condition : facts.shared)
      if (!shared.count(condition) && (takeover || !clearsSeen().count(condition))) lost.insert(condition);
    if (!lost.empty())
      report(who + ": shared flags set before, missing in " + lower(scene->getSceneName()) + after + ": " +
             joined(lost));
  }
  m_bagThisLife = true;
  // Last, because it overwrites the bag and clears the uses that the comparisons read.
  takeBag(scene, app, facts);
}

// Makes the scene's bag the remembered one without reporting. Callers must have made their
// comparisons already.
void Ledger::takeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts) {
  const std::map<std::string, int> bag = bagOf(scene);
  const auto& known = scene->*SceneFields::known();
  std::set<std::string> names;
  for (const auto& entry : facts.bag) names.insert(entry.first);
  for (const auto& entry : bag) names.insert(entry.first);
  for (const std::string& item : names) {
    // A scene tells nothing about things it does not know, so the remembered count of those stays
    // until a scene that knows them is looked at.
    if (!known.hasKey(String(item.c_str()))) continue;
    const int is = countIn(bag, item);
    // The gain is measured against the old count, so it must be credited before that is
    // overwritten. The first bag seen for a player settles nothing.
    if (facts.bagSeen && is > countIn(facts.bag, item)) credit(facts, item, is - countIn(facts.bag, item));
    if (is > 0)
      facts.bag[item] = is;
    else
      facts.bag.erase(item);
  }
  facts.shared = conditionSet(scene->*SceneFields::globalConditions());
  facts.pendingAdds.clear();
  facts.pendingRemoves.clear();
  // Sums over the scenes on the stack, since a scene below may still have things on their way to
  // the bag.
  for (int i = 0; i < app->getModeCount(); ++i)
    if (auto* s = dynamic_cast<SceneMode*>(app->getMode(i))) pendingOf(s, facts.pendingAdds, facts.pendingRemoves);
  facts.bagSeen = true;
  m_bagScene = scene;
  // These uses are now part of the remembered count; left in place, they would excuse a later loss
  // as well.
  usesSeen().clear();
}

// Holds the saved profiles against the ledger. Scenes and the bag are not examined here, since
// observeProfile() reads just what the profile keeps. A missing player's facts stay, so a later
// check reports them again.
void Ledger::checkSaved(HMProfileManager& store, const Report& report) {
  for (auto& [who, facts] : m_players) {
    HMProfile* profile = store.getProfile(who.c_str());
    if (!profile) {
      report(who + ": the player is not in the saved file");
      continue;
    }
    // The profile as saved: compared, then taken (a finding is reported once).
    observeProfile(profile, facts, who + " (as saved" + (m_after.empty() ? "" : " after " + m_after) + ")", report);
  }
}

// Writes one line a record, beginning with a one-letter tag. Lines belong to the last P, K or N
// above them, so a player must come before their cases and scenes, and a case or scene before its
// lists. Just m_loads and the players are written; the notes and pointers of the current life are
// not.
std::string Ledger::serialize() const {
  std::ostringstream out;
  out << "L " << m_loads << '\n';
  for (const auto& [who, f] : m_players) {
    out << "P " << escape(who) << '\n';
    out << "C " << (f.bagSeen ? 1 : 0) << '\n';
    writeWords(out, "M", f.marks);
    writeWords(out, "T", f.tips);
    writePairs(out, "B", f.bag);
    writeWords(out, "S", f.shared);
    writePairs(out, "A", f.pendingAdds);
    writePairs(out, "R", f.pendingRemoves);
    for (const auto& [n, c] : f.cases) {
      out << "K " << n << ' ' << c.state << ' ' << c.stage << '\n';
      writeWords(out, "D", c.ended);
      writeWords(out, "U", c.open);
      writeWords(out, "J", c.journal);
    }
    writeWords(out, "V", f.settling);
    for (const auto& [scene, owed] : f.owed) {
      out << "W " << escape(scene);
      for (const auto& [item, count] : owed) out << ' ' << escape(item) << ' ' << count;
      out << '\n';
    }
    for (const auto& [name, s] : f.scenes) {
      out << "N " << escape(name) << ' ' << s.hints << ' ' << escape(s.objectSet) << '\n';
      writeWords(out, "F", s.found);
      writeWords(out, "X", s.struck);
      writeWords(out, "O", s.conditions);
      writeTexts(out, "H", s.kept);
      writeWords(out, "Q", s.placed);
      writePairs(out, "G", s.ghosts);
    }
  }
  return out.str();
}

// Replaces the players with those in the text, which must have the form serialize() gives:
// std::stoi throws on a word that is not a number. Unknown tags are passed over, and a line whose
// owner has not appeared is ignored.
void Ledger::deserialize(const std::string& text) {
  m_players.clear();
  std::istringstream in(text);
  PlayerFacts* player = nullptr;
  CaseFacts* kase = nullptr;
  SceneFacts* scene = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::istringstream words(line.substr(1));
    std::vector<std::string> w;
    // Split at blanks first and unescaped after; the other way round, a name with a blank would
    // fall into two words.
    for (std::string word; words >> word;) w.push_back(unescape(word));
    const std::set<std::string> set(w.begin(), w.end());
    // Reads w by reference at the time of the call, so it sees changes made to the words before
    // it. A last word without a partner is left out.
    const auto counts = [&](std::map<std::string, int>& table) {
      table.clear();
      for (size_t i = 0; i + 1 < w.size(); i += 2) table[w[i]] = std::stoi(w[i + 1]);
    };
    switch (line[0]) {
      case 'L':
        m_loads = w.empty() ? 0 : std::stol(w[0]);
        break;
      case 'P':
        player = &m_players[w.empty() ? "" : w[0]];
        // Forgets the previous player's case and scene, so that a following list cannot be put
        // into them.
        kase = nullptr;
        scene = nullptr;
        break;
      case 'C':
        if (player && w.size() == 1) player->bagSeen = w[0] == "1";
        break;
      case 'M':
        if (player) player->marks = set;
        break;
      case 'T':
        if (player) player->tips = set;
        break;
      case 'B':
        if (player) counts(player->bag);
        break;
      case 'S':
        if (player) player->shared = set;
        break;
      case 'A':
        if (player) counts(player->pendingAdds);
        break;
      case 'R':
        if (player) counts(player->pendingRemoves);
        break;
      case 'K':
        if (player && w.size() == 3) {
          kase = &player->cases[std::stoi(w[0])];
          kase->state = std::stoi(w[1]);
          kase->stage = std::stoi(w[2]);
        }
        break;
      case 'D':
        if (kase) kase->ended = set;
        break;
      case 'U':
        if (kase) kase->open = set;
        break;
      case 'J':
        // Takes the words as they stand, because a set would lose the order that observeCase()
        // compares.
        if (kase) kase->journal = w;
        break;
      case 'V':
        if (player) player->settling = set;
        break;
      case 'W':
        if (player && !w.empty()) {
          std::map<std::string, int>& owed = player->owed[w[0]];
          // Removes the scene's name so that the pairs begin at index 0: "W attic rope 1" leaves
          // rope and 1 for counts().
          w.erase(w.begin());
          counts(owed);
        }
        break;
      case 'N':
        if (player && w.size() == 3) {
          scene = &player->scenes[w[0]];
          scene->hints = std::stoi(w[1]);
          scene->objectSet = w[2];
        }
        break;
      case 'F':
        if (scene) scene->found = set;
        break;
      case 'X':
        if (scene) scene->struck = set;
        break;
      case 'O':
        if (scene) scene->conditions = set;
        break;
      case 'H':
        if (scene) {
          scene->kept.clear();
          for (size_t i = 0; i + 1 < w.size(); i += 2) scene->kept[w[i]] = w[i + 1];
        }
        break;
      case 'Q':
        if (scene) scene->placed = set;
        break;
      case 'G':
        if (scene) counts(scene->ghosts);
        break;
      default:
        break;
    }
  }
}

}  // namespace playbot
