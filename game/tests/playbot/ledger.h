// The player bot's progress ledger: what each player has seen reached, taken
// from the live game after every frame that ended normally. What the game
// shows in a later frame, and what a scene or the profile shows when it is
// loaded again (after a restart, a kill, or on coming back), must hold all
// of it: nothing back, nothing doubled.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hmprofile.h"
#include "scene/scenemode.h"

class GameApp;

namespace playbot {

// What one scene showed reached.
struct SceneFacts {
  std::set<std::string> found;
  // Task labels struck (or being struck).
  std::set<std::string> struck;
  std::set<std::string> conditions;
  // Things in a state a load keeps: set aside (a puzzle put off, with the
  // commands it resumes with), not to find, hidden. Thing: state.
  std::map<std::string, std::string> kept;
  // Things placed in the scene.
  std::set<std::string> placed;
  // Ghost items: id and step (0 waiting, 1 running, 2 over).
  std::map<std::string, int> ghosts;
  int hints = 0;
  // The object set; "*" where it is not kept (the archives change theirs
  // at random).
  std::string objectSet = "*";
};

// What one case of a player showed reached.
struct CaseFacts {
  int state = 0;
  int stage = 0;
  // Scenes completed, or whose end has been played out (close-ups).
  std::set<std::string> ended;
  // Scenes open on the map in this stage.
  std::set<std::string> open;
  std::vector<std::string> journal;
};

// What one player saw reached.
struct PlayerFacts {
  std::map<int, CaseFacts> cases;
  // The profile's one-way marks (first scene started, the tutorial asked,
  // the archives' dialogues played) and the tips already shown.
  std::set<std::string> marks;
  std::set<std::string> tips;
  std::map<std::string, SceneFacts> scenes;
  // The bag (item: count) and the shared conditions, as the scene on top
  // last showed them.
  bool bagSeen = false;
  std::map<std::string, int> bag;
  std::set<std::string> shared;
  // Bag changes under way then (things in flight, queued in a close-up,
  // commands not yet run): a load may show them done.
  std::map<std::string, int> pendingAdds, pendingRemoves;
  // Per scene, things on their way to the bag in it when it was last seen:
  // once it is loaded again and idle they have come (the bag grew by them)
  // or are still on their way.
  std::map<std::string, std::map<std::string, int>> owed;
  // Scenes loaded again whose restarted commands have not settled yet.
  std::set<std::string> settling;
};

// The game's scene with the bag's uses it runs told to the ledger: a thing
// leaves the bag only by a use the ledger saw.
class LedgerScene : public SceneMode {
 public:
  using SceneMode::SceneMode;
  void doCommand(Qel::SmartPtr<HOItem> item, Qel::List<Qel::String> tokens) override;
};

// Makes every scene of the game a LedgerScene (before registerSceneMode).
void registerLedgerScenes();

class Ledger {
 public:
  using Report = std::function<void(const std::string&)>;

  // The map's locations: their completion counts as progress.
  void setLocations(const std::vector<std::string>& files) { m_locations = std::set<std::string>(files.begin(), files.end()); }

  // After a frame that ended normally: checks what the live game shows
  // against the ledger (the profile and its cases, every scene shown, the
  // bag of the scene on top, loads most closely), then takes it. Each
  // finding goes to report.
  void observe(GameApp* app, const Report& report);
  // After a restart, before play: the profiles as the next start reads them.
  void checkSaved(HMProfileManager& store, const Report& report);
  // A new application object: every scene it shows is a load. after says
  // how the last one ended ("a quit", "a kill", ...), for the findings.
  void newLife(const std::string& after);
  // The player's progress was replaced by the run itself (a profile written
  // at a later point).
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
  void observeProfile(HMProfile* profile, PlayerFacts& facts, const std::string& who, const Report& report);
  void observeCase(int number, Case* c, CaseFacts& facts, const std::string& who, const Report& report);
  void observeScene(SceneMode* scene, PlayerFacts& facts, const std::string& who, const Report& report);
  void observeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts, const std::string& who, const Report& report);
  // The scene's bag and shared flags taken as what the ledger knows.
  void takeBag(SceneMode* scene, GameApp* app, PlayerFacts& facts);
  // Things that came into the bag settle what was owed.
  static void credit(PlayerFacts& facts, const std::string& item, int count);

  std::set<std::string> m_locations;
  std::map<std::string, PlayerFacts> m_players;
  long m_loads = 0;
  // This life: the player and the scene instances shown in the last frame,
  // the scene that showed the bag, the profiles in the store and those a
  // delete question stood open for.
  std::string m_livePlayer;
  std::map<std::string, const void*> m_liveScenes;
  const void* m_bagScene = nullptr;
  std::set<std::string> m_liveProfiles;
  std::set<std::string> m_deleteAsked;
  // How the last life ended, the scenes loaded and whether a bag was taken
  // over in this one.
  std::string m_after;
  std::set<std::string> m_loadedThisLife;
  bool m_bagThisLife = false;
};

}  // namespace playbot
