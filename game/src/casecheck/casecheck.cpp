/*
 * Checks the content of one case by loading it with the game's own readers and gathering the
 * faults instead of stopping at the first. The map script comes first and leads to scenes,
 * cutscenes and timelines; commands in the scenes lead to close-ups, puzzles and emitters. Names
 * that can be judged only against the whole case are noted with their places and looked up after
 * the scenes. The application must already exist with its resources, since the checks ask it for
 * pictures, texts and files, and puzzles run in it for a moment.
 */
#include "casecheck/casecheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "anim/animation.h"
#include "anim/animsprite.h"
#include "anim/particle.h"
#include "core/contentfaults.h"
#include "core/gameapp.h"
#include "hmcutsceneplayer.h"
#include "hmpuzzles/hmsmm.h"
#include "hmrealtimecutscene.h"
#include "hmstage.h"
#include "journalmode.h"
#include "qel2/error.h"
#include "qel2/tokenfilereader.h"
#include "scene/scenemode.h"
#include "scenemanager.h"
#include "screens/xmlnode.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace casecheck {

namespace {

GameApp* app() { return GameApp::getInstance(); }

std::string lower(const std::string& text) { return String(text.c_str()).lower().getChars(); }

// Names are kept in vectors and searched from the start, because their order of first meeting goes
// into the report.
bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A name still to be substituted when its command runs names nothing yet.
bool substituted(const String& word) { return word.findChar('$') >= 0; }

// The name comes without an ending, and one match among the endings is enough. The null pointer
// closes the list.
bool soundExists(const String& name) {
  static const char* const kEndings[] = {".ogg", ".wav", ".voc", nullptr};
  return app()->findResourceName(name.getChars(), kEndings).length() > 0;
}

// A scene read as the game reads it, its insides open to the check.
class CheckedScene : public SceneMode {
 public:
  explicit CheckedScene(const char* file) : SceneMode(file) {}
  using HiddenObjectCore::m_lActions;
  using HiddenObjectCore::m_lGroups;
  using HiddenObjectCore::m_lItems;
  using HiddenObjectCore::m_hItems;
  using HiddenObjectCore::m_hItemPlaces;
  using HiddenObjectCore::m_pBackground;
  using SceneMode::m_hFoundEvents;
  using SceneMode::m_lObjectSets;
  using SceneMode::m_nSceneType;
  using SceneMode::m_pOverlay;
  using SceneMode::m_pSpriteHole;
};

// The dialogue cutscene, for its own checks of its script.
class CheckedDialogue : public HMRealtimeCutscene {
 public:
  explicit CheckedDialogue(const char* file) : HMRealtimeCutscene(nullptr, file) {}
  using ScriptReader::preprocess;
};

// Holds what one run gathers. The sets of files and puzzles already met keep the work from being
// done twice and end circles of references. An object serves for one run, since a second would
// pass over the files already met.
class Checker {
 public:
  explicit Checker(int caseNumber) : m_iCase(caseNumber) {}

  // The order matters: checkBag and checkJournal look up uses that the scene loop has noted, and
  // the scene loop needs the places that checkMap has queued.
  Report run() {
    m_report.facts.map = mapScriptName(m_iCase);
    checkMap();
    // Close-ups are found while scenes are read: the list grows.
    for (size_t i = 0; i < m_pending.size(); ++i) checkScene(m_pending[i]);
    checkBag();
    checkJournal();
    checkPreloadLists();
    m_report.faults = ordered(m_faults.messages());
    return m_report;
  }

  // The faults file by file, in the order the files were met, each file's
  // by line.
  static std::vector<std::string> ordered(std::vector<std::string> faults) {
    // The text before the first colon is the file. Faults at b.hos:9, a.hos:4 and b.hos:2, met in
    // that order, come out as b.hos:2, b.hos:9, a.hos:4.
    std::map<std::string, size_t> firstMet;
    auto fileOf = [](const std::string& fault) { return fault.substr(0, fault.find(':')); };
    auto lineOf = [](const std::string& fault) {
      const size_t colon = fault.find(':');
      return colon == std::string::npos ? 0 : std::atoi(fault.c_str() + colon + 1);
    };
    // A file met again keeps its first number, because emplace leaves an existing entry alone.
    for (const std::string& fault : faults) firstMet.emplace(fileOf(fault), firstMet.size());
    // The stable sort keeps faults of the same line in the order they were added.
    std::stable_sort(faults.begin(), faults.end(), [&](const std::string& a, const std::string& b) {
      const size_t fa = firstMet[fileOf(a)], fb = firstMet[fileOf(b)];
      return fa != fb ? fa < fb : lineOf(a) < lineOf(b);
    });
    return faults;
  }

 private:
  // Runs the check of a file; a fault it raises is named at its place or,
  // without one, by the file.
  void guard(const std::string& file, const std::function<void()>& check) {
    // An exception ends the check passed in, but not the run. The caller isn't told, so one that
    // must know whether the check got to its end has to keep a flag, as checkScene does.
    // Exceptions of other types pass through.
    try {
      check();
    } catch (Qel::Exception& e) {
      Qel::placeMessage(e, file.c_str());
      m_faults.add(e.getMessage());
    }
  }

  // Gives the form that ordered() takes apart: a place, which may hold a line number, then a colon
  // and the message.
  void fault(const String& place, const String& message) {
    m_faults.add(std::string(place.getChars()) + ": " + message.getChars());
  }

  // Whether the file was not met before (and counts it).
  bool firstTime(const std::string& file) {
    // Names are compared in lower case, so two spellings of one file count once.
    if (!m_seen.insert(lower(file)).second) return false;
    ++m_report.files;
    return true;
  }

  // --- the map ---

  void checkMap() {
    const std::string file = m_report.facts.map;
    // The answer isn't needed here; the call counts the map and marks it as met.
    firstTime(file);
    if (!app()->hasResource(file.c_str())) {
      m_faults.add(file + ": no map script for case " + std::to_string(m_iCase));
      return;
    }
    SmartPtr<SceneManager> map(new SceneManager());
    // If the reading fails, the fault is noted and the loop below goes on with whatever stages the
    // map holds by then.
    guard(file, [&] { map->readMap(m_iCase); });
    List<SmartPtr<HMStage>>& stages = map->getStages();
    for (int s = 0; s < stages.size(); ++s) {
      const SmartPtr<HMStage>& stage = stages[s];
      m_report.facts.stages.push_back(stage->push ? "push" : "set");
      // A stage without a background is allowed. Stages are counted from 1 in the message.
      if (stage->background.length() > 0 && !app()->imageExists(stage->background.getChars()))
        fault(file.c_str(), String::format("stage %d: no picture '%s' for its Background", s + 1,
                                           stage->background.getChars()));
      for (int i = 0; i < stage->lScenes.size(); ++i) {
        const SmartPtr<HMScene>& scene = stage->lScenes[i];
        const std::string name = scene->file.getChars();
        if (!app()->hasResource(name.c_str())) continue;  // the map's reader named it
        // Scenes of each kind are noted here, as checkBag looks up the targets of EnableStageScene
        // in this list.
        m_mapScenes.push_back(name);
        switch (scene->kind) {
          case HMScene::KIND_HO:
            // Places, names and buttons are parallel lists, so each gets one entry per scene. A
            // scene without a label adds an empty name to keep the indexes in step.
            m_report.facts.places.push_back(name);
            m_report.facts.placeNames.push_back(scene->label ? scene->label->getText().getChars() : "");
            m_report.facts.placeButtons.push_back(scene->image.getChars());
            queueScene(name);
            break;
          case HMScene::KIND_CINEMATIC:
            checkTimeline(name);
            break;
          case HMScene::KIND_RTCUTSCENE:
            checkDialogue(name);
            break;
          default:
            break;
        }
      }
    }
  }

  void queueScene(const std::string& file) {
    // Scenes may open each other. Since entries stay in the list after their check, a scene that
    // leads back to an earlier one adds nothing, and the loop in run() comes to an end.
    if (!contains(m_pending, lower(file))) m_pending.push_back(lower(file));
  }

  // --- scenes ---

  void checkScene(const std::string& file) {
    if (!firstTime(file)) return;
    std::unique_ptr<CheckedScene> scene(new CheckedScene(file.c_str()));
    // guard() swallows the exception, so this flag alone tells whether the scene was read to its
    // end. A half-read scene would bring a trail of false faults about missing items.
    bool read = false;
    guard(file, [&] {
      scene->loadScene(file.c_str());
      read = true;
    });
    if (!read) return;
    // The entry is made only for a scene that was read, and checkBag relies on that to pass over
    // the others.
    SceneFacts& facts = m_report.facts.scenes[file];
    facts.groups = scene->m_lGroups.size();
    facts.items = scene->m_lItems.size();
    if (scene->m_pBackground && scene->m_pBackground->getImage())
      facts.background = scene->m_pBackground->getImage()->getName().getChars();
    for (int i = 0; i < scene->m_lItems.size(); ++i) {
      const SmartPtr<HOItem>& item = scene->m_lItems[i];
      if (item->nClass != HO_INVENTORY) continue;
      facts.bag.push_back(item->sName.getChars());
      // Several scenes may list the same thing of the bag. The first to do so gives the place that
      // checkBag names in its faults.
      if (m_report.facts.bag.insert(item->sName.getChars()).second)
        m_bagPlaces[item->sName.getChars()] = placeOfItem(*scene, item->sName, file);
    }
    // Whether these things ever reach the bag is known only after the last scene, so they wait for
    // checkBag.
    for (const SceneMode::NamedAt& used : scene->getUsedWith())
      m_usedWith.push_back({used.name.getChars(), used.place.getChars()});
    checkSceneKind(*scene, file);
    checkObjectSets(*scene, file);
    checkFoundPictures(*scene, file);
    checkFoundEvents(*scene);
    for (int a = 0; a < scene->m_lActions.size(); ++a) {
      const HOAction* action = scene->m_lActions[a];
      for (int c = 0; c < action->lCommands.size(); ++c) {
        // The list of places may be shorter than the list of commands or hold an empty entry; the
        // fault is then named by the file alone.
        const String place = c < action->lCommandPlaces.size() && action->lCommandPlaces[c].length() > 0
                                 ? action->lCommandPlaces[c]
                                 : String(file.c_str());
        checkCommand(action->lCommands[c], place, *scene, facts);
      }
    }
  }

  // Falls back to the file's name for an item whose place wasn't recorded.
  static std::string placeOfItem(CheckedScene& scene, const String& item, const std::string& file) {
    return scene.m_hItemPlaces.hasKey(item) ? scene.m_hItemPlaces.get(item).getChars() : file;
  }

  void checkSceneKind(CheckedScene& scene, const std::string& file) {
    if (scene.m_nSceneType != SceneMode::TYPE_ARCHIVES) return;
    if (!scene.m_pOverlay) m_faults.add(file + ": 'SceneType archives' needs an 'Overlay' line");
    if (!scene.m_pSpriteHole) m_faults.add(file + ": 'SceneType archives' needs a 'Hole' line");
  }

  // Every item shows in each object set the scene names: its pictures for
  // that set must be there.
  void checkObjectSets(CheckedScene& scene, const std::string& file) {
    for (int s = 0; s < scene.m_lObjectSets.size(); ++s) {
      const String set = scene.m_lObjectSets[s].lower();
      for (int i = 0; i < scene.m_lItems.size(); ++i) {
        const SmartPtr<HOItem>& item = scene.m_lItems[i];
        if (item->nClass != HO_HIDDENOBJECT && item->nClass != HO_SCENEITEM) continue;
        // An item with an animation isn't asked for a picture of each set.
        if (item->pAnimSprite) continue;
        const String base = item->sName + "_" + set;
        // For the set 'Night' a hidden object Lamp needs Lamp_night_f, while a scene item Lamp
        // needs Lamp_night.
        const String picture = item->nClass == HO_HIDDENOBJECT ? base + "_f" : base;
        if (!app()->imageExists(picture.getChars()))
          fault(placeOfItem(scene, item->sName, file).c_str(),
                String::format("item '%s' has no picture '%s' for the object set '%s'", item->sName.getChars(),
                               picture.getChars(), scene.m_lObjectSets[s].getChars()));
      }
    }
  }

  // A found thing pulses and fades in its "_f" picture, placed as the scene
  // places every picture: where its "_p" picture shows it, or it would jump.
  void checkFoundPictures(CheckedScene& scene, const std::string& file) {
    List<String> bases;
    // The empty entry stands for the plain pictures, such as Lamp_f and Lamp_p, so they are
    // compared even in a scene without object sets.
    bases.add(String());
    for (int s = 0; s < scene.m_lObjectSets.size(); ++s) bases.add("_" + scene.m_lObjectSets[s].lower());
    for (int i = 0; i < scene.m_lItems.size(); ++i) {
      const SmartPtr<HOItem>& item = scene.m_lItems[i];
      if (item->nClass != HO_HIDDENOBJECT || item->pAnimSprite) continue;
      for (int b = 0; b < bases.size(); ++b) {
        const String found = item->sName + bases[b] + "_f", shown = item->sName + bases[b] + "_p";
        // Two pictures are needed for a comparison. A missing one is no fault here;
        // checkObjectSets looks for the '_f' pictures of the sets.
        if (!app()->imageExists(found.getChars()) || !app()->imageExists(shown.getChars())) continue;
        const Point a = app()->getImage(found.getChars())->getDataRect().getCenter();
        const Point c = app()->getImage(shown.getChars())->getDataRect().getCenter();
        // Centres are compared, so a found picture that is larger by the same amount on all sides
        // passes. A shift of 2 pixels on an axis is still accepted, one of 3 is a fault.
        if (std::fabs(a.x - c.x) > 2 || std::fabs(a.y - c.y) > 2)
          fault(placeOfItem(scene, item->sName, file).c_str(),
                String::format("hidden object '%s': its found picture '%s' is not drawn where '%s' shows it",
                               item->sName.getChars(), found.getChars(), shown.getChars()));
      }
    }
  }

  void checkFoundEvents(CheckedScene& scene) {
    for (const SceneMode::FoundAt& line : scene.getFoundEventLines()) {
      // The game skips such an event: it never follows a find.
      if (!scene.m_hItems.hasKey(line.item))
        fault(line.place, String::format("'OnFound': no item '%s' in the scene script", line.item.getChars()));
      // A line may have no event stored under its id, so the key is tested before it is fetched.
      if (!scene.m_hFoundEvents.hasKey(line.id)) continue;
      const HMOnFoundEvent* event = scene.m_hFoundEvents.get(line.id);
      if (event->nKind == HMOnFoundEvent::KIND_CUTSCENE) {
        if (!app()->hasResource(event->sText.getChars()))
          fault(line.place, String::format("'OnFound' cutscene: no dialogue script '%s'", event->sText.getChars()));
        else
          checkDialogue(event->sText.getChars());
      } else if (event->nKind == HMOnFoundEvent::KIND_POPUP) {
        // The picture is the first word of the text. A text without words gives an empty name
        // instead of a read past the list.
        const String picture = event->sText.split(" ").isEmpty() ? String() : event->sText.split(" ")[0];
        if (!app()->imageExists(picture.getChars()))
          fault(line.place, String::format("'OnFound' popup: no picture '%s'", picture.getChars()));
      }
    }
  }

  // A text that is one word is a key of the string table.
  void checkTextKey(const List<String>& command, int from, const String& place) {
    // The text starts at index 'from' and runs to the end of the command. 'Dialog HELLO' has one
    // word there and is looked up; 'Dialog Well done' has two and is taken as the text itself.
    if (command.size() != from + 1 || substituted(command[from])) return;
    if (!app()->hasString(command[from].getChars()))
      fault(place, String::format("verb '%s': no text '%s' in the string table", command[0].getChars(),
                                  command[from].getChars()));
  }

  void needPicture(const List<String>& command, int index, const String& place) {
    // A command too short to have this argument is passed over without a fault; the number of
    // arguments isn't judged here.
    if (index >= command.size() || substituted(command[index])) return;
    if (!app()->imageExists(command[index].getChars()))
      fault(place, String::format("verb '%s': no picture '%s'", command[0].getChars(), command[index].getChars()));
  }

  // The names a command's verb uses: scenes, cutscenes, puzzles, pictures,
  // sounds, texts, emitters, journal pages, stage scenes, object sets.
  void checkCommand(const List<String>& command, const String& place, CheckedScene& scene, SceneFacts& facts) {
    if (command.isEmpty()) return;
    const String verb = command[0].lower();
    const String first = command.size() > 1 ? command[1] : String();
    // A first argument filled in at run time can't be looked up, so the command is left alone. A
    // puzzle's command goes on, because checkPuzzle tests all its arguments itself.
    if (command.size() > 1 && substituted(first) && verb != "startminigame") return;
    // Returns its condition, so a branch can follow a file only when it exists. The message shows
    // the verb as the script spells it, although the branches compare it in lower case.
    auto need = [&](bool there, const char* what) {
      if (!there) fault(place, String::format("verb '%s': no %s '%s'", command[0].getChars(), what, first.getChars()));
      return there;
    };
    if (verb == "openscene") {
      const String file = first.lower();
      if (need(app()->hasResource(file.getChars()), "scene script")) {
        if (!contains(facts.opens, file.getChars())) facts.opens.push_back(file.getChars());
        // The map was read before any scene, so its places are known by now and a target not among
        // them is listed as a close-up.
        if (!contains(m_report.facts.places, file.getChars()) && !contains(m_report.facts.closeUps, file.getChars()))
          m_report.facts.closeUps.push_back(file.getChars());
        queueScene(file.getChars());
      }
    } else if (verb == "gotoscene") {
      // Just the file's presence is tested. Unlike openscene, this doesn't queue the target to be
      // read.
      need(app()->hasResource(first.lower().getChars()), "scene script");
    } else if (verb == "cutscene") {
      if (need(app()->hasResource(first.lower().getChars()), "dialogue script")) checkDialogue(first.lower().getChars());
    } else if (verb == "cinematic") {
      if (need(app()->hasResource(first.lower().getChars()), "cutscene file")) checkTimeline(first.lower().getChars());
    } else if (verb == "startminigame") {
      checkPuzzle(command, place);
    } else if (verb == "playsample") {
      need(soundExists(first), "sound");
    } else if (verb == "popupdialog" || verb == "timedpopupdialog") {
      needPicture(command, 1, place);
      checkTextKey(command, 2, place);
    } else if (verb == "popupdialogbg" || verb == "timedpopupdialogbg") {
      // With a background there are two pictures, so the text moves from index 2 to index 3.
      needPicture(command, 1, place);
      needPicture(command, 2, place);
      checkTextKey(command, 3, place);
    } else if (verb == "dialog") {
      checkTextKey(command, 1, place);
    } else if (verb == "addtaskline" && command.size() > 2) {
      // Here the argument is looked up as a key however many words follow, unlike the texts that
      // go through checkTextKey.
      if (!app()->hasString(command[2].getChars()))
        fault(place, String::format("verb '%s': no text '%s' in the string table", command[0].getChars(),
                                    command[2].getChars()));
    } else if (verb == "addpluraltaskline" && command.size() > 4) {
      for (int i : {3, 4})
        if (!app()->hasString(command[i].getChars()))
          fault(place, String::format("verb '%s': no text '%s' in the string table", command[0].getChars(),
                                      command[i].getChars()));
    } else if (verb == "addjournalpage") {
      // The journal is read after the scenes, so the page is noted with its place and looked up in
      // checkJournal.
      m_journalUses.push_back({first.lower().getChars(), place.getChars()});
    } else if (verb == "enablestagescene") {
      m_stageUses.push_back({first.lower().getChars(), place.getChars()});
    } else if (verb == "changeobjectset") {
      bool known = false;
      // Both sides are put in lower case, so 'Night' finds 'night'. A scene without object sets
      // has no match for any name.
      for (int s = 0; s < scene.m_lObjectSets.size(); ++s) known = known || scene.m_lObjectSets[s].lower() == first.lower();
      if (!known) fault(place, String::format("verb '%s': no object set '%s' in the scene's 'ObjectSets'",
                                              command[0].getChars(), first.getChars()));
    } else if (verb == "playsequence" && command.size() > 2 && scene.m_hItems.hasKey(first)) {
      // The game stops at an item without an animation, and an item asked
      // for a sequence its animation lacks shows nothing.
      const SmartPtr<HOItem>& item = scene.m_hItems.get(first);
      const String anim = first + ".anim";
      if (!item->pAnimSprite || !item->pAnimSprite->getAnimation())
        fault(place, String::format("verb '%s': item '%s' has no animation '%s'", command[0].getChars(),
                                    first.getChars(), anim.getChars()));
      else if (!substituted(command[2]) && !item->pAnimSprite->getAnimation()->hasSequence(command[2].getChars()))
        fault(place, String::format("verb '%s': no sequence '%s' in the animation '%s'", command[0].getChars(),
                                    command[2].getChars(), anim.getChars()));
    } else if (verb == "addparticleemitter" || verb == "emitteronce" || verb == "additememitter") {
      // These verbs give the name without its ending, while a dialogue script's AddEmitter is
      // passed to checkEmitter as it stands.
      checkEmitter(first + ".emitter", place);
    } else if (verb == "addtoinventory" || verb == "incrementinventoryitem" || verb == "guaranteeinventory") {
      // Collected over all scenes, since one scene may hand out what another one uses; checkBag
      // compares this set with the 'usedwith' actions.
      m_added.insert(first.lower().getChars());
    }
  }

  void checkEmitter(const String& file, const String& place) {
    if (substituted(file)) return;
    if (!app()->hasResource(file.getChars())) {
      fault(place, String::format("no emitter file '%s'", file.getChars()));
      return;
    }
    // The test comes after the one for presence, so a missing emitter is reported at each place
    // that names it, while an existing one is loaded once.
    if (!firstTime(file.getChars())) return;
    guard(file.getChars(), [&] {
      // Loading is the check itself: what the reader throws becomes the fault, and the emitter is
      // dropped at the end of the block.
      ParticleEmitter emitter(nullptr);
      emitter.loadEmitter(file.getChars());
    });
  }

  // --- cutscenes ---

  void checkDialogue(const std::string& file) {
    if (!contains(m_report.facts.cutscenes, file)) m_report.facts.cutscenes.push_back(file);
    if (!firstTime(file)) return;
    guard(file, [&] {
      std::unique_ptr<CheckedDialogue> dialogue(new CheckedDialogue(file.c_str()));
      String text;
      std::unique_ptr<Qel::TokenFileReader> lines(dialogue->preprocess(file.c_str(), nullptr, text));
      // The script's own check comes first. If it throws, guard() notes that fault and the names
      // below aren't looked up.
      dialogue->checkScript(lines.get(), nullptr);
      checkDialogueNames(*lines);
    });
  }

  // The pictures, texts and emitters a dialogue script names.
  void checkDialogueNames(Qel::TokenFileReader& lines) {
    // The lines are peeked at by their distance from the reader's position, starting with the next
    // one, and each keeps its own place for the faults.
    for (int k = 0; k < lines.getLinesLeft(); ++k) {
      const String place = lines.peekPlace(k);
      const List<String> tokens = lines.peekLine(k).split(" \t");
      if (tokens.isEmpty()) continue;
      const String command = tokens[0].lower();
      auto picture = [&](const String& name) {
        if (!app()->imageExists(name.getChars()))
          fault(place, String::format("'%s': no picture '%s'", tokens[0].getChars(), name.getChars()));
      };
      auto text = [&](const String& key) {
        if (!app()->hasString(key.getChars()))
          fault(place, String::format("'%s': no text '%s' in the string table", tokens[0].getChars(), key.getChars()));
      };
      if (command == "background" && tokens.size() > 1) {
        picture(tokens[1].lower());
      } else if (command == "addcharacter" && tokens.size() > 1) {
        // A character enters with its normal face: 'AddCharacter ghost' needs ghost_normal, and
        // 'ChangeEmotion ghost sad' needs ghost_sad.
        picture(tokens[1] + "_normal");
      } else if (command == "changeemotion" && tokens.size() > 2) {
        picture(tokens[1] + "_" + tokens[2]);
      } else if (command == "speak" || command == "characterspeak") {
        // The last field between bars is the key of the text, with the spaces round it cut off. A
        // line without a bar has a single field and is left alone.
        const List<String> fields = lines.peekLine(k).split("|");
        if (fields.size() >= 2) text(fields[fields.size() - 1].trim());
      } else if (command == "addemitter" && tokens.size() > 2) {
        checkEmitter(tokens[2], place);
      }
    }
  }

  void checkTimeline(const std::string& file) {
    if (!contains(m_report.facts.cutscenes, file)) m_report.facts.cutscenes.push_back(file);
    if (!firstTime(file)) return;
    guard(file, [&] {
      SmartPtr<XMLNode> tree = loadXMLTree(file.c_str());
      std::unique_ptr<HMCutscenePlayer> player(new HMCutscenePlayer(file.c_str()));
      // The player's own loading finds faults in the structure. The same tree then serves for the
      // names, which aren't reached if the loading throws.
      player->loadScene(tree);
      checkTimelineNames(tree.get());
    });
  }

  // The texts and sounds of a timeline scene's elements.
  void checkTimelineNames(XMLNode* node) {
    // Walks the whole tree, each child before its own children, so an element at any depth is
    // looked at. The node passed in isn't checked itself, only what lies below it.
    const List<SmartPtr<XMLNode>>& children = node->getChildren();
    for (int i = 0; i < children.size(); ++i) {
      XMLNode* child = children[i].get();
      const String id = child->getAttribute("id");
      if (id.length() > 0 && !app()->hasString(id.getChars()))
        fault(child->getPlace(), String::format("<%s id=\"%s\">: no text '%s' in the string table",
                                                child->getName().getChars(), id.getChars(), id.getChars()));
      if (child->getName() == "Timeline" && child->getAttribute("type") == "SoundTimeline") {
        String sound = child->getAttribute("file");
        // Either kind of slash may be absent and then gives -1, so the larger index is the last
        // separator. A file of 'audio\vo\line1.wav' is cut to 'line1', to which soundExists adds
        // its endings.
        const int slash = std::max(sound.rfindChar('\\'), sound.rfindChar('/'));
        if (slash >= 0) sound = sound.mid(slash + 1);
        const int dot = sound.rfindChar('.');
        // The dot must come after at least one character, or a name that begins with its only dot
        // would be cut to nothing.
        if (dot > 0) sound = sound.left(dot);
        if (!soundExists(sound))
          fault(child->getPlace(), String::format("<Timeline name=\"%s\">: no sound '%s'",
                                                  child->getAttribute("name").getChars(), sound.getChars()));
      }
      checkTimelineNames(child);
    }
  }

  // --- puzzles ---

  // Starts the puzzle as a scene does, lets it read its script and take its
  // pictures for two frames, and ends it.
  void checkPuzzle(const List<String>& command, const String& place) {
    List<String> args;
    for (int i = 1; i < command.size(); ++i) args.add(command[i]);
    // Without a kind and an instance there is nothing to start, and the command is passed over
    // without a fault.
    if (args.size() < 2) return;
    // With no script named, the instance's name serves as the script: 'StartMinigame match m1' is
    // treated as 'StartMinigame match m1 m1'.
    if (args.size() == 2) args.add(args[1]);
    for (int i = 0; i < args.size(); ++i)
      if (substituted(args[i])) return;
    const String type = args[0].lower();
    const String instance = args[1].lower();
    // Kind and instance are passed to createMode on their own, so they are taken off and the
    // script becomes the first of the remaining arguments.
    args.removeHead();
    args.removeHead();
    const std::string script = args.isEmpty() ? "" : args[0].getChars();
    // Each use is put in the report, but the key below lets the same kind, instance and script be
    // started only once.
    m_report.facts.puzzles.push_back({command[1].getChars(), instance.getChars(), script});
    const std::string key = lower(type.getChars()) + " " + instance.getChars() + " " + script;
    if (!m_puzzles.insert(key).second) return;
    if (!script.empty()) {
      if (!app()->hasResource(script.c_str())) {
        fault(place, String::format("verb '%s': no puzzle script '%s'", command[0].getChars(), script.c_str()));
        return;
      }
      ++m_report.files;
    }
    HMSMM host(nullptr);
    SuspendableMode* mode = nullptr;
    try {
      mode = host.createMode(type.getChars(), instance.getChars(), args);
    } catch (Qel::Exception& e) {
      // The exception may lack a place of its own, so the command's place is offered for the
      // message.
      Qel::placeMessage(e, place.getChars());
      m_faults.add(e.getMessage());
      return;
    }
    // No mode and no exception means that the kind is unknown.
    if (!mode) {
      fault(place, String::format("verb '%s': no puzzle kind '%s'", command[0].getChars(), command[1].getChars()));
      return;
    }
    // Kept to find the mode among the application's modes afterwards. It may have ended by itself
    // within the two frames, so it is compared with those still there before endMode() is called.
    GameMode* shown = mode;
    guard(script.empty() ? place.getChars() : script, [&] {
      app()->pushMode(shown);
      for (int i = 0; i < 2; ++i) app()->update(0.02f);
    });
    // Ended and deleted by the application, as after a player's close.
    for (int i = 0; i < app()->getModeCount(); ++i)
      if (app()->getMode(i) == shown) shown->endMode();
    // This further frame lets the application take the ended mode away before the next puzzle
    // starts. A fault raised while it closes is noted as well.
    try {
      app()->update(0.02f);
    } catch (Qel::Exception& e) {
      m_faults.add(e.getMessage());
    }
  }

  // --- the bag, the journal, the stages ---

  void checkBag() {
    CaseFacts& facts = m_report.facts;
    // Every place and close-up knows every thing of the bag: the bag goes
    // with the player.
    std::vector<std::string> scenes = facts.places;
    scenes.insert(scenes.end(), facts.closeUps.begin(), facts.closeUps.end());
    for (const std::string& file : scenes) {
      // A scene that failed to load has no facts. Without this test it would be blamed for each
      // thing of the bag on top of its real fault.
      if (!facts.scenes.count(file)) continue;
      const std::vector<std::string>& known = facts.scenes[file].bag;
      for (const std::string& thing : facts.bag)
        if (!contains(known, thing))
          m_faults.add(file + ": no thing '" + thing + "' of the bag (a 'Class inventory' group lists the case's " +
                       "things of the bag; '" + thing + "' at " + m_bagPlaces[thing] + ")");
    }
    // The thing 'coin' needs the text 'Tooltip_coin'. A missing one is reported once for the case,
    // at the place where the thing was first listed.
    for (const std::string& thing : facts.bag)
      if (!app()->hasString(("Tooltip_" + thing).c_str()))
        m_faults.add(m_bagPlaces[thing] + ": no text 'Tooltip_" + thing + "' in the string table for the thing '" +
                     thing + "' of the bag");
    // What the case puts in the bag is known once every scene was read:
    // after another fault a scene or command may be missing.
    const bool whole = m_faults.messages().empty();
    // The flag is set before this loop, so a fault found here doesn't silence the ones after it.
    // Things no scene lists in its bag are left out.
    for (const auto& [thing, place] : m_usedWith)
      if (whole && facts.bag.count(thing) && !m_added.count(thing))
        m_faults.add(place + ": 'Action usedwith:" + thing + "': the case never puts '" + thing + "' in the bag");
    // This lookup doesn't depend on the flag, since it compares with the map's scenes alone.
    for (const auto& [scene, place] : m_stageUses)
      if (!contains(m_mapScenes, scene))
        m_faults.add(place + ": verb 'EnableStageScene': no scene '" + scene + "' on the map");
  }

  // A case may do without a journal as long as no command adds a page. If one does, a single fault
  // at the first such use stands for them all.
  void checkJournal() {
    if (!app()->hasResource("journal.txt")) {
      if (!m_journalUses.empty()) m_faults.add(m_journalUses[0].second + ": 'AddJournalPage': no journal.txt");
      return;
    }
    firstTime("journal.txt");
    std::unique_ptr<JournalMode> journal(new JournalMode());
    guard("journal.txt", [&] { journal->loadJournal(); });
    const List<String> pages = journal->getPageDefinitions().getKeys();
    for (int i = 0; i < pages.size(); ++i) m_report.facts.journalPages.push_back(pages[i].getChars());
    for (const auto& [page, place] : m_journalUses)
      if (!journal->getPageDefinitions().hasKey(page.c_str()))
        m_faults.add(place + ": verb 'AddJournalPage': no page '" + page + "' in journal.txt");
  }

  // The loading screen's lists: one name a line of what it loads.
  void checkPreloadLists() {
    // Pairs each list with the test that suits its names: sounds are given without an ending,
    // while animations and emitters are looked up by the name exactly as written.
    const struct {
      const char* file;
      std::function<bool(const String&)> exists;
    } lists[] = {{"preload-images.txt", [](const String& n) { return app()->imageExists(n.getChars()); }},
                 {"preload-anims.txt", [](const String& n) { return app()->hasResource(n.getChars()); }},
                 {"preload-sound.txt", [](const String& n) { return soundExists(n); }},
                 {"preload-music.txt", [](const String& n) { return soundExists(n); }},
                 {"preload-emitter.txt", [](const String& n) { return app()->hasResource(n.getChars()); }}};
    for (const auto& list : lists) {
      // The lists are optional. The presence is tested first, so a missing one isn't counted among
      // the files checked.
      if (!app()->hasResource(list.file) || !firstTime(list.file)) continue;
      guard(list.file, [&] {
        Qel::TokenFileReader reader(app()->getResource(list.file)->toString().getChars());
        reader.setName(list.file);
        while (!reader.atEnd()) {
          reader.nextLine();
          const List<String>& tokens = reader.getTokens();
          // Faults of a line are added and not thrown, so one bad line doesn't hide the ones after
          // it.
          if (tokens.size() != 1)
            fault(reader.getPlace(), String::format("one name a line, has %d", tokens.size()));
          else if (!list.exists(tokens[0]))
            fault(reader.getPlace(), String::format("no resource '%s'", tokens[0].getChars()));
        }
      });
    }
  }

  int m_iCase;
  ContentFaults m_faults;
  Report m_report;
  // Shared by all kinds of files and kept in lower case; firstTime() is what adds to it.
  std::set<std::string> m_seen;
  // Both the queue of scenes and the record of those queued before: entries are added in lower
  // case and not removed.
  std::vector<std::string> m_pending;
  std::vector<std::string> m_mapScenes;
  std::set<std::string> m_puzzles;
  std::set<std::string> m_added;
  // For each thing of the bag, the place in the first scene that lists it.
  std::map<std::string, std::string> m_bagPlaces;
  // In this list and the two below, the first of a pair is the name used and the second is the
  // place to report.
  std::vector<std::pair<std::string, std::string>> m_usedWith;
  std::vector<std::pair<std::string, std::string>> m_journalUses;
  std::vector<std::pair<std::string, std::string>> m_stageUses;
};

}  // namespace

// The number is padded to two digits: 1 gives c01_map.txt and 12 gives c12_map.txt.
std::string mapScriptName(int caseNumber) { return String::format("c%02d_map.txt", caseNumber).getChars(); }

// Each call makes a new Checker, so files met in one case are checked again for the next.
Report checkCase(int caseNumber) { return Checker(caseNumber).run(); }

}  // namespace casecheck
