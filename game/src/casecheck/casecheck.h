// An author's check of a whole case before anyone plays it: the case map and
// everything it reaches (scenes and close-ups, the names their verbs, items
// and actions use, cutscenes, dialogues, puzzles, the string tables, the
// journal and the theme), read through the game's own readers and rules
// without a screen. Every fault found is named as "file:line: fault".
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace casecheck {

// A scene script as the game reads it.
struct SceneFacts {
  std::string background;          // the background picture's name
  int groups = 0;
  int items = 0;
  std::vector<std::string> bag;    // the things of the bag it lists
  std::vector<std::string> opens;  // the close-ups it opens
};

// A puzzle a scene starts: its kind, instance name and script.
struct PuzzleFacts {
  std::string type, instance, script;
};

// What a case is made of, as its files say.
struct CaseFacts {
  std::string map;                             // "c01_map.txt"
  std::vector<std::string> stages;             // "push" or "set", in map order
  std::vector<std::string> places;             // scene scripts of the map's locations, in map order
  std::vector<std::string> placeNames;         // the names the map shows under them
  std::vector<std::string> placeButtons;       // their map buttons' pictures
  std::vector<std::string> closeUps;           // scene scripts opened from scenes
  std::vector<std::string> cutscenes;          // dialogue scripts and timeline scenes, map and scenes
  std::vector<PuzzleFacts> puzzles;            // in the order scenes start them
  std::map<std::string, SceneFacts> scenes;    // by file, places and close-ups
  std::set<std::string> bag;                   // every thing of the bag
  std::vector<std::string> journalPages;
};

struct Report {
  std::vector<std::string> faults;  // "file:line: fault", in the order found
  CaseFacts facts;
  int files = 0;  // content files read
};

// Checks the case over the running application's resource sources and
// string table. Needs a GameApp whose resources and string tables are in
// place; pushes and ends puzzle modes on it while it checks them.
Report checkCase(int caseNumber);

// The map script of the case ("c01_map.txt").
std::string mapScriptName(int caseNumber);

}  // namespace casecheck
