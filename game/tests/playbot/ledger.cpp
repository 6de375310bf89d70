#include "ledger.h"

#include <sstream>

#include "core/gameapp.h"
#include "core/modetransition.h"
#include "hmprofile.h"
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

std::string lower(const String& text) { return text.lower().getChars(); }

std::set<std::string> conditionSet(const Qel::List<String>& list) {
  std::set<std::string> out;
  for (int i = 0; i < list.size(); ++i) {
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
  for (int i = 0; i < names.size(); ++i)
    out[lower(names[i])] = counts.hasKey(names[i]) ? counts.get(names[i]) : 1;
  return out;
}

// Bag changes under way in the scene: its queued additions and the
// commands its current item has still to run.
void pendingOf(SceneMode* scene, std::map<std::string, int>& adds, std::map<std::string, int>& removes) {
  const auto& queued = scene->*SceneFields::queuedAdds();
  for (int i = 0; i < queued.size(); ++i) ++adds[lower(queued[i])];
  const auto& increments = scene->*SceneFields::queuedIncrements();
  for (int i = 0; i < increments.size(); ++i) ++adds[lower(increments[i])];
  const SmartPtr<HOItem> item = scene->*SceneFields::processing();
  if (!item) return;
  for (int c = 0; c < item->lActionCommands.size(); ++c) {
    const Qel::List<String>& command = item->lActionCommands[c];
    if (command.size() < 2) continue;
    const std::string verb = lower(command[0]);
    if (verb == "addtoinventory" || verb == "removefrominventory") {
      // "addtoinventory rope 600 470" names one thing and where it flies from.
      for (int t = 1; t < command.size(); ++t) {
        const std::string name = lower(command[t]);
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

// What a scene shows of a thing now: its state, and whether the bag holds it.
std::string itemNow(SceneMode* scene, const std::string& name) {
  const auto& known = scene->*SceneFields::known();
  const String key(name.c_str());
  if (!known.hasKey(key)) return "unknown to the scene";
  static const char* const kStates[] = {"in play", "set aside", "found", "not to find", "hidden", "", "restoring"};
  const int state = known.get(key)->nState;
  std::string text = state >= 0 && state <= HO_STATE_RESTORING && *kStates[state] ? kStates[state]
                                                                                   : "state " + std::to_string(state);
  if ((scene->*SceneFields::inventory()).hasKey(key)) text += ", in the bag";
  return text;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

int countIn(const std::map<std::string, int>& table, const std::string& name) {
  const auto found = table.find(name);
  return found == table.end() ? 0 : found->second;
}

// Text escaping for the serialized ledger: no blanks or line breaks in a word.
std::string escape(const std::string& word) {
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
void writeWords(std::ostringstream& out, char tag, const Names& names) {
  out << tag;
  for (const std::string& n : names) out << ' ' << escape(n);
  out << '\n';
}

void writeCounts(std::ostringstream& out, char tag, const std::map<std::string, int>& table) {
  out << tag;
  for (const auto& [name, count] : table) out << ' ' << escape(name) << ' ' << count;
  out << '\n';
}

}  // namespace

std::string Ledger::key(const HMProfile* profile) { return lower(profile->getName()); }

void Ledger::newLife(const std::string& after) {
  m_after = after;
  m_loadedThisLife.clear();
  m_bagThisLife = false;
  m_livePlayer.clear();
  m_liveScenes.clear();
  m_bagScene = nullptr;
  m_liveProfiles.clear();
}

void Ledger::forget(const std::string& player) { m_players.erase(player); }

void Ledger::observe(GameApp* app, const Report& report) {
  // Players deleted in the profile chooser take their progress with them.
  std::set<std::string> profiles;
  if (HMProfileManager* store = getProfileStore()) {
    const Qel::List<String> names = store->getProfileNames();
    for (int i = 0; i < names.size(); ++i) profiles.insert(lower(names[i]));
    for (const std::string& name : m_liveProfiles)
      if (!profiles.count(name)) m_players.erase(name);
  }
  m_liveProfiles = profiles;

  HMProfile* profile = getCurrentProfile();
  if (!profile) {
    m_livePlayer.clear();
    return;
  }
  const std::string who = key(profile);
  if (who != m_livePlayer) {
    // Another player: what the game shows next is theirs, loaded.
    m_liveScenes.clear();
    m_bagScene = nullptr;
    m_livePlayer = who;
  }
  PlayerFacts& facts = m_players[who];
  observeCase(profile, facts, who, report);

  // The scenes on the stack, bottom first; the highest holds the bag.
  std::map<std::string, const void*> shown;
  SceneMode* highest = nullptr;
  for (int i = app->getModeCount() - 1; i >= 0; --i) {
    auto* scene = dynamic_cast<SceneMode*>(app->getMode(i));
    if (!scene) continue;
    observeScene(scene, facts, who, report);
    shown[lower(scene->getSceneName())] = scene;
    highest = scene;
  }
  m_liveScenes = shown;
  // The bag is compared once a fade is over: a scene fading out may hold a
  // bag its close-up has changed since. The scene that holds the bag still
  // changes it up to its fade (a thing used as the place is left).
  if (!highest) {
    m_bagScene = nullptr;
  } else if (!dynamic_cast<ModeTransition*>(app->getTopMode())) {
    observeBag(highest, app, facts, who, report);
  } else {
    for (int i = 0; i < app->getModeCount(); ++i) {
      auto* holder = dynamic_cast<SceneMode*>(app->getMode(i));
      if (holder && holder == m_bagScene) takeBag(holder, app, facts);
    }
  }
}

void Ledger::observeCase(HMProfile* profile, PlayerFacts& facts, const std::string& who, const Report& report) {
  if (profile->getCases().size() < 2 || !profile->getCases().get(1)) return;
  Case* c = profile->getCases().get(1).get();
  const int state = c->getState();
  if (state < facts.caseState)
    report(who + ": the case went back from state " + std::to_string(facts.caseState) + " to " + std::to_string(state));
  facts.caseState = state;
  facts.stage = c->getStage();
  std::set<std::string> completed;
  const Qel::List<String> stored = c->getSceneTable().getKeys();
  for (int i = 0; i < stored.size(); ++i) {
    const std::string file = lower(stored[i]);
    if (m_locations.count(file) && c->getSceneTable().get(stored[i]) && c->getSceneTable().get(stored[i])->isCompleted())
      completed.insert(file);
  }
  for (const std::string& file : facts.completed)
    if (!completed.count(file)) report(who + ": " + file + " was completed and is no longer");
  facts.completed = completed;
  std::vector<std::string> journal;
  std::set<std::string> pages;
  const Qel::List<String>& list = c->getJournalPages();
  for (int i = 0; i < list.size(); ++i) {
    const std::string page = list[i].getChars();
    if (!pages.insert(page).second) report(who + ": the journal holds page " + page + " twice");
    journal.push_back(page);
  }
  for (const std::string& page : facts.journal)
    if (!pages.count(page)) report(who + ": journal page " + page + " was unlocked and is no longer");
  facts.journal = journal;
}

void Ledger::observeScene(SceneMode* scene, PlayerFacts& facts, const std::string& who, const Report& report) {
  const std::string name = lower(scene->getSceneName());
  const auto live = m_liveScenes.find(name);
  const bool loaded = live == m_liveScenes.end() || live->second != scene;
  SceneFacts now;
  const auto& items = scene->*SceneFields::items();
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->nState == HO_STATE_FOUND) now.found.insert(lower(items[i]->sName));
  if (KLLabelManager* list = scene->getLabelManager()) {
    const Qel::List<SmartPtr<KLHOUILabel>> labels = list->getLabels();
    for (int i = 0; i < labels.size(); ++i)
      if (labels[i]->getState() != KLHOUILabel::STATE_OPEN) now.struck.insert(lower(labels[i]->getName()));
  }
  now.conditions = conditionSet(scene->*SceneFields::conditions());
  const bool first = loaded && m_loadedThisLife.insert(name).second && !m_after.empty();
  const auto before = facts.scenes.find(name);
  if (before != facts.scenes.end()) {
    const SceneFacts& was = before->second;
    const std::string where =
        who + ": " + name + (first ? " (loaded after " + m_after + ")" : loaded ? " (loaded again)" : "");
    std::set<std::string> lost;
    for (const std::string& item : was.found)
      if (!now.found.count(item)) lost.insert(item + " (" + itemNow(scene, item) + ")");
    if (!lost.empty()) report(where + ": found before, not found now: " + joined(lost));
    lost.clear();
    for (const std::string& label : was.struck)
      if (!now.struck.count(label)) lost.insert(label);
    if (!lost.empty()) report(where + ": task labels struck before, open now: " + joined(lost));
    // A scene may clear its own conditions in play; a load keeps them.
    if (loaded) {
      ++m_loads;
      lost.clear();
      for (const std::string& condition : was.conditions)
        if (!now.conditions.count(condition)) lost.insert(condition);
      if (!lost.empty()) report(where + ": conditions reached before, missing now: " + joined(lost));
    }
  }
  facts.scenes[name] = now;
}

void Ledger::observeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts, const std::string& who,
                        const Report& report) {
  const std::map<std::string, int> bag = bagOf(scene);
  const std::set<std::string> shared = conditionSet(scene->*SceneFields::globalConditions());
  const auto& known = scene->*SceneFields::known();
  const auto knows = [&](const std::string& item) { return known.hasKey(String(item.c_str())); };
  if (scene != m_bagScene && facts.bagSeen) {
    // The scene that gave the bag may have changed it since it was last
    // seen (a thing used in the step that opened a close-up): the bag taken
    // over is the giver's as it is now.
    for (int i = 0; i < app->getModeCount(); ++i) {
      auto* giver = dynamic_cast<SceneMode*>(app->getMode(i));
      if (giver && giver != scene && giver == m_bagScene) takeBag(giver, app, facts);
    }
  }
  std::set<std::string> names;
  for (const auto& entry : facts.bag) names.insert(entry.first);
  for (const auto& entry : bag) names.insert(entry.first);
  if (scene != m_bagScene && facts.bagSeen) {
    // The bag as this scene took it over: as it was, give or take what was
    // under way. A scene compares only the things it knows.
    const std::string after = !m_bagThisLife && !m_after.empty() ? " (after " + m_after + ")" : "";
    const std::string where = who + ": the bag in " + lower(scene->getSceneName()) + after;
    for (const std::string& item : names) {
      if (!knows(item)) continue;
      const int was = countIn(facts.bag, item), is = countIn(bag, item);
      if (is < was - countIn(facts.pendingRemoves, item))
        report(where + " holds " + std::to_string(is) + " " + item + ", " + std::to_string(was) + " before");
      else if (is > was + countIn(facts.pendingAdds, item))
        report(where + " holds " + std::to_string(is) + " " + item + ", only " + std::to_string(was) + " before");
    }
    std::set<std::string> lost;
    for (const std::string& condition : facts.shared)
      if (!shared.count(condition)) lost.insert(condition);
    if (!lost.empty())
      report(who + ": shared flags set before, missing in " + lower(scene->getSceneName()) + after + ": " +
             joined(lost));
  }
  m_bagThisLife = true;
  takeBag(scene, app, facts);
}

void Ledger::takeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts) {
  const std::map<std::string, int> bag = bagOf(scene);
  const auto& known = scene->*SceneFields::known();
  std::set<std::string> names;
  for (const auto& entry : facts.bag) names.insert(entry.first);
  for (const auto& entry : bag) names.insert(entry.first);
  for (const std::string& item : names) {
    if (!known.hasKey(String(item.c_str()))) continue;
    const int is = countIn(bag, item);
    if (is > 0)
      facts.bag[item] = is;
    else
      facts.bag.erase(item);
  }
  facts.shared = conditionSet(scene->*SceneFields::globalConditions());
  facts.pendingAdds.clear();
  facts.pendingRemoves.clear();
  for (int i = 0; i < app->getModeCount(); ++i)
    if (auto* s = dynamic_cast<SceneMode*>(app->getMode(i))) pendingOf(s, facts.pendingAdds, facts.pendingRemoves);
  facts.bagSeen = true;
  m_bagScene = scene;
}

void Ledger::checkSaved(HMProfileManager& store, const Report& report) {
  for (auto& [who, facts] : m_players) {
    HMProfile* profile = store.getProfile(who.c_str());
    if (!profile) {
      report(who + ": the player is not in the saved file");
      continue;
    }
    // The case as saved: compared, then taken (a finding is reported once).
    observeCase(profile, facts, who + " (as saved" + (m_after.empty() ? "" : " after " + m_after) + ")", report);
  }
}

std::string Ledger::serialize() const {
  std::ostringstream out;
  out << "L " << m_loads << '\n';
  for (const auto& [who, f] : m_players) {
    out << "P " << escape(who) << '\n';
    out << "C " << f.caseState << ' ' << f.stage << ' ' << (f.bagSeen ? 1 : 0) << '\n';
    writeWords(out, 'D', f.completed);
    writeWords(out, 'J', f.journal);
    writeCounts(out, 'B', f.bag);
    writeWords(out, 'S', f.shared);
    writeCounts(out, 'A', f.pendingAdds);
    writeCounts(out, 'R', f.pendingRemoves);
    for (const auto& [name, s] : f.scenes) {
      out << "N " << escape(name) << '\n';
      writeWords(out, 'F', s.found);
      writeWords(out, 'K', s.struck);
      writeWords(out, 'O', s.conditions);
    }
  }
  return out.str();
}

void Ledger::deserialize(const std::string& text) {
  m_players.clear();
  std::istringstream in(text);
  PlayerFacts* player = nullptr;
  SceneFacts* scene = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::istringstream words(line.substr(1));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(unescape(word));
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
        scene = nullptr;
        break;
      case 'C':
        if (player && w.size() == 3) {
          player->caseState = std::stoi(w[0]);
          player->stage = std::stoi(w[1]);
          player->bagSeen = w[2] == "1";
        }
        break;
      case 'D':
        if (player) player->completed = std::set<std::string>(w.begin(), w.end());
        break;
      case 'J':
        if (player) player->journal = w;
        break;
      case 'B':
        if (player) counts(player->bag);
        break;
      case 'S':
        if (player) player->shared = std::set<std::string>(w.begin(), w.end());
        break;
      case 'A':
        if (player) counts(player->pendingAdds);
        break;
      case 'R':
        if (player) counts(player->pendingRemoves);
        break;
      case 'N':
        if (player) scene = &player->scenes[w.empty() ? "" : w[0]];
        break;
      case 'F':
        if (scene) scene->found = std::set<std::string>(w.begin(), w.end());
        break;
      case 'K':
        if (scene) scene->struck = std::set<std::string>(w.begin(), w.end());
        break;
      case 'O':
        if (scene) scene->conditions = std::set<std::string>(w.begin(), w.end());
        break;
      default:
        break;
    }
  }
}

}  // namespace playbot
