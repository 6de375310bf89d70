// The player bot's progress ledger: what each player has seen reached, taken
// from the live game after every frame that ended normally. What a scene or
// the profile shows when it is loaded again (after a restart, a kill, or on
// coming back) must hold all of it: nothing back, nothing doubled.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hmprofile.h"

class GameApp;
class SceneMode;

namespace playbot {

// What one scene showed reached.
struct SceneFacts {
  std::set<std::string> found;
  // Task labels struck (or being struck).
  std::set<std::string> struck;
  std::set<std::string> conditions;
};

// What one player saw reached.
struct PlayerFacts {
  int caseState = 0;
  int stage = 0;
  // Map locations completed.
  std::set<std::string> completed;
  std::vector<std::string> journal;
  std::map<std::string, SceneFacts> scenes;
  // The bag (item: count) and the shared conditions, as the scene on top
  // last showed them.
  bool bagSeen = false;
  std::map<std::string, int> bag;
  std::set<std::string> shared;
  // Bag changes under way then (things in flight, queued in a close-up,
  // commands not yet run): a load may show them done.
  std::map<std::string, int> pendingAdds, pendingRemoves;
};

class Ledger {
 public:
  using Report = std::function<void(const std::string&)>;

  // The map's locations: their completion counts as progress.
  void setLocations(const std::vector<std::string>& files) { m_locations = std::set<std::string>(files.begin(), files.end()); }

  // After a frame that ended normally: checks what the live game shows
  // against the ledger (every scene loaded since the last frame, the bag of
  // a scene that came on top, the player's case), then takes it. Each
  // finding goes to report.
  void observe(GameApp* app, const Report& report);
  // After a restart, before play: the profiles as the next start reads them.
  void checkSaved(HMProfileManager& store, const Report& report);
  // A new application object: every scene it shows is a load. after says
  // how the last one ended ("a quit", "a kill", ...), for the findings.
  void newLife(const std::string& after);
  // The player's progress was replaced by the run itself (a profile written
  // at a later point) or the player was deleted.
  void forget(const std::string& player);

  bool knows(const std::string& player) const { return m_players.count(player) != 0; }
  const std::map<std::string, PlayerFacts>& players() const { return m_players; }
  // Loads compared so far.
  long loadsChecked() const { return m_loads; }

  // The ledger as text and back (a child process hands its ledger over).
  std::string serialize() const;
  void deserialize(const std::string& text);

  // The player's key (profile names are matched without case).
  static std::string key(const HMProfile* profile);

 private:
  void observeCase(HMProfile* profile, PlayerFacts& facts, const std::string& who, const Report& report);
  void observeScene(SceneMode* scene, PlayerFacts& facts, const std::string& who, const Report& report);
  void observeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts, const std::string& who, const Report& report);
  // The scene's bag and shared flags taken as what the ledger knows.
  void takeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts);

  std::set<std::string> m_locations;
  std::map<std::string, PlayerFacts> m_players;
  long m_loads = 0;
  // This life: the player and the scene instances shown in the last frame,
  // the scene that showed the bag, the profiles in the store.
  std::string m_livePlayer;
  std::map<std::string, const void*> m_liveScenes;
  const void* m_bagScene = nullptr;
  std::set<std::string> m_liveProfiles;
  // How the last life ended, the scenes loaded and whether a bag was taken
  // over in this one.
  std::string m_after;
  std::set<std::string> m_loadedThisLife;
  bool m_bagThisLife = false;
};

}  // namespace playbot
