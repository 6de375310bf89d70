// The sample case's places from the built packs: the mill, the archives and
// the back room complete once their play is done, whatever comes last; the
// chapel leads through its niche to the belfry and its strongbox.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "builtcontentkit.h"
#include "classic/puzzlemode.h"
#include "hmdialog.h"
#include "hmrealtimecutscene.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "journalmode.h"
#include "puzzleskip.h"
#include "hocore/scopeeffect.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/openscenekit.h"
#include "scene/scenemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

namespace fs = std::filesystem;

class Beneath : public GameMode {};

// A mode over a scene that lets the scene go on (as a tip does).
class Over : public GameMode {
 public:
  Over() { addFlags(FLAG_UPDATE_THROUGH); }
};

using Place = OpenScene;

// A place with the releases it hears and its things' clicks noted.
class Watched : public Place {
 public:
  using Place::Place;
  bool onMouseButtonUp(int button, int x, int y) override {
    ++heard;
    return Place::onMouseButtonUp(button, x, y);
  }
  void onItemClicked(SmartPtr<HOItem> item) override {
    clicked.push_back(item->sName.getChars());
    Place::onItemClicked(item);
  }
  int heard = 0;
  std::vector<std::string> clicked;
};

class CasePlacesTest : public BuiltContentTest {
 protected:
  void SetUp() override {
    BuiltContentTest::SetUp();
    if (HasFatalFailure()) return;
    fresh();
    app->pushMode(new Beneath());
  }
  // A new player: every place as yet unplayed; a fresh log.
  void fresh() {
    profile = newPlayer();
    profile->setTipsAsked(true);
    profile->setTipsEnabled(false);
    closeLogFile();
    fs::remove(home / "test.log");
    openLogPath((home / "test.log").c_str());
  }
  Place* enter(const char* file) {
    auto* scene = new Place(file);
    try {
      app->pushMode(scene);
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << file << ": " << e.getMessage();
    }
    return scene;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) app->update(0.02f);
  }
  void act(SceneMode* scene, const char* item, const char* action = "click", const char* held = nullptr) {
    try {
      scene->queueItemAction(scene->getItem(item), action, held ? scene->getItem(held) : SmartPtr<HOItem>());
      scene->processCommands();
      steps(100);
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << item << ": " << e.getMessage();
    }
  }
  // The close-up the thing of the place opens, on top; null (a failure)
  // when none came.
  SceneMode* openCloseUp(Place* place, const char* thing) {
    act(place, thing);
    auto* closeUp = dynamic_cast<SceneMode*>(app->getTopMode());
    if (closeUp == static_cast<SceneMode*>(place)) closeUp = nullptr;
    EXPECT_NE(closeUp, nullptr) << thing;
    return closeUp;
  }
  bool completed(const char* file) const {
    const std::string line = std::string("Close Scene: ") + file + " - completed";
    return TempHome::read(home / "test.log").find(line) != std::string::npos;
  }
  void click(int x, int y) {
    app->dispatchMouseMove(x, y, true);
    app->dispatchMouseButtonDown(1, x, y);
    app->dispatchMouseButtonUp(1, x, y);
  }
  // One move on what lies over the places: a cutscene seen, the journal
  // or a puzzle's tip read, a puzzle solved or skipped (an end display
  // waiting for a click gets one), a fade waited for.
  void playOut(GameMode* top, GameMode*& asked) {
    if (dynamic_cast<HMRealtimeCutscene*>(top) || dynamic_cast<JournalMode*>(top)) {
      top->endMode();
      steps(50);
    } else if (dynamic_cast<HMTipMode*>(top)) {
      top->onCallback(0, 0);
      steps(20);
    } else if (auto* classic = dynamic_cast<PuzzleMode*>(top)) {
      if (top != asked) classic->onCallback(PuzzleMode::ID_SOLVED, 0);
      else click(512, 384);
      asked = top;
      steps(50);
    } else if (auto* puzzle = dynamic_cast<Puzzle*>(top)) {
      Point at;
      if (puzzleSkipPoint(app, puzzle, at)) click(static_cast<int>(at.x), static_cast<int>(at.y));
      steps(20);
    } else {
      steps(20);
    }
  }
  // Plays the place by Hint alone, as a player who only follows it: each
  // move clicks the first thing Hint could show, or uses on it the thing of
  // the bag it waits for; a place asked for by a thing is entered, and left
  // done, the walk goes back to its place. While a scene is not done Hint
  // must show something there, and its task list must keep a line open.
  // What went wrong, or "" once the place is complete.
  std::string walkByHint(const char* file) {
    enter(file);
    std::string moves;
    GameMode* asked = nullptr;
    for (int move = 0; move < 300; ++move) {
      if (completed(file)) return "";
      GameMode* top = app->getTopMode();
      auto* scene = dynamic_cast<SceneMode*>(top);
      if (scene && scene->getDialog()) {
        scene->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
        steps(50);
        continue;
      }
      if (!scene) {
        List<String>& request = profile->getSceneRequest();
        if (profile->getSceneResultCode() == SRC_GO_TO_SCENE && !request.isEmpty()) {
          const String next = request[0];
          request.clear();
          profile->setSceneResultCode(SRC_NONE);
          moves += " -> " + std::string(next.getChars());
          enter(next.getChars());
        } else if (dynamic_cast<Beneath*>(top)) {
          profile->setSceneResultCode(SRC_NONE);
          moves += " -> back";
          enter(file);
        } else {
          playOut(top, asked);
        }
        continue;
      }
      const std::string where = scene->getSceneName().getChars();
      if (scene->getSceneRecord() && scene->getSceneRecord()->isCompleted()) {
        steps(50);  // done, it plays out its end and takes no clicks
        continue;
      }
      List<SmartPtr<HOItem>> hinted = scene->getHintableItems();
      if (hinted.isEmpty()) {
        // What is under way (a find, a close-up closing) ends first.
        steps(150);
        if (completed(file) || app->getTopMode() != top || scene->getDialog() || completed(where.c_str())) continue;
        return where + ": Hint shows nothing; moves:" + moves;
      }
      // The panel shows a list, a close-up's own or its place's.
      KLLabelManager* list = scene->getShownList();
      if (!list) return where + ": the panel shows no line, something is left; moves:" + moves;
      bool open = false;
      List<SmartPtr<KLHOUILabel>> labels = list->getLabels();
      for (int i = 0; i < labels.size(); ++i) {
        SmartPtr<TextArea> text = labels[i]->getTextArea();
        open = open || (labels[i]->getState() == KLHOUILabel::STATE_OPEN && text && text->isVisible() &&
                        text->getAlpha() > 0.0f && text->getText().length() > 0);
        // Each line fits its cell at the list's size.
        if (text && text->getFontSize() != text->getThemeFontSize())
          return where + ": '" + text->getText().getChars() + "' is too long for its place in the list";
      }
      if (!open) return where + ": no open line shows in the panel, something is left; moves:" + moves;
      SmartPtr<HOItem> item = hinted[0];
      const String needs = item->hTags.get("hintable");
      moves += " " + std::string(item->sName.getChars()) + (needs.length() ? "+" + std::string(needs.getChars()) : "");
      act(scene, item->sName.getChars(), needs.length() ? "usedwith" : "click", needs.length() ? needs.getChars() : nullptr);
    }
    return std::string(file) + ": not done after 300 moves:" + moves;
  }
  // The back room left by the menu (its record stored, as a save keeps
  // it) and begun again from that record.
  Place* leaveAndReturn(Place* room) {
    const std::string file = room->getSceneName().getChars();
    room->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
    for (int i = 0; i < 500 && !dynamic_cast<Beneath*>(app->getTopMode()); ++i) steps(1);
    EXPECT_NE(dynamic_cast<Beneath*>(app->getTopMode()), nullptr);
    profile->setSceneResultCode(SRC_NONE);
    Place* again = enter(file.c_str());
    EXPECT_TRUE(again->isRestored());
    return again;
  }
  // The back room's task line of the puzzles still to solve, or "struck".
  std::string puzzlesLine(Place* room) {
    SmartPtr<KLHOUILabel> line = room->getLabelManager()->findLabel("puzzles");
    if (!line) return "missing";
    if (line->getState() != KLHOUILabel::STATE_OPEN) return "struck";
    return line->getTextArea()->getText().getChars();
  }
  std::string doorSequence(Place* room) {
    const SmartPtr<HOItem> door = room->getItem("roomdoor");
    return door && door->pAnimSprite ? door->pAnimSprite->getSequenceName().getChars() : "no animation";
  }
  std::string doorSays(Place* room) {
    room->m_pMessageLabel->setText("");
    act(room, "roomdoor");
    return room->m_pMessageLabel->getText().getChars();
  }

};

// Every place and close-up of the case can be played to its end by Hint
// alone, and its task panel shows what is left until it is done: a
// close-up without a list of its own shows its place's.
TEST_F(CasePlacesTest, HintAloneLeadsThroughEveryPlaceWhoseListShowsWhatIsLeft) {
  HUD hud;
  HUD::current = &hud;
  for (const char* file : {"c01_01a.hos", "c01_02a.hos", "c01_04c.hos", "c01_03a.hos", "c01_03b.hos",
                           "c01_puzzles.hos", "c01_puzzles_notes.hos"}) {
    SCOPED_TRACE(file);
    fresh();
    EXPECT_EQ(walkByHint(file), "");
    steps(200);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
  HUD::current = nullptr;
}

// The bridge once its three things are found: Hint shows the boat, never the
// post while the rope is not in the bag; each says with an empty hand what
// it wants; the rope taken is said, and once tied it is drawn on the post.
TEST_F(CasePlacesTest, TheBridgesBoatAndPostSayWhatTheyWantAndTheTiedRopeIsDrawn) {
  HUD hud;
  HUD::current = &hud;
  Place* bridge = enter("c01_01a.hos");
  for (const char* thing : {"key", "bell", "feather"}) {
    act(bridge, thing);
    while (bridge->getDialog()) {
      bridge->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
      steps(50);
    }
  }
  const auto hinted = [&] {
    std::string names;
    List<SmartPtr<HOItem>> items = bridge->getHintableItems();
    for (int i = 0; i < items.size(); ++i) names += std::string(names.empty() ? "" : " ") + items[i]->sName.getChars();
    return names;
  };
  const auto says = [&](const char* item) {
    bridge->m_pMessageLabel->setText("");
    act(bridge, item);
    return std::string(bridge->isMessageShowing() ? bridge->m_pMessageLabel->getText().getChars() : "");
  };
  EXPECT_EQ(hinted(), "boat");
  EXPECT_NE(says("post").find("rope"), std::string::npos);
  EXPECT_FALSE(bridge->m_hInventory.hasKey("rope"));
  EXPECT_NE(says("boat").find("bag"), std::string::npos);
  ASSERT_TRUE(bridge->m_hInventory.hasKey("rope"));
  EXPECT_EQ(hinted(), "post");
  EXPECT_NE(says("boat").find("post"), std::string::npos);
  EXPECT_NE(says("post").find("bag"), std::string::npos);
  // The rope taken: the boat is drawn without it, the post not yet with it.
  EXPECT_EQ(std::string(bridge->getItem("post")->pSprite->getImage()->getName().getChars()), "post_loose");
  EXPECT_EQ(std::string(bridge->getItem("boat")->pSprite->getImage()->getName().getChars()), "boat_loose");
  act(bridge, "post", "usedwith", "rope");
  EXPECT_TRUE(completed("c01_01a.hos"));
  EXPECT_EQ(std::string(bridge->getItem("post")->pSprite->getImage()->getName().getChars()), "post_tied");
  EXPECT_EQ(std::string(bridge->getItem("boat")->pSprite->getImage()->getName().getChars()), "boat_tied");
  steps(300);
  HUD::current = nullptr;
}

// Every place and close-up of the case.
const char* const kEveryPlace[] = {"c01_01a.hos", "c01_01a_hos.hos", "c01_02a.hos", "c01_02b.hos", "c01_03a.hos",
                                   "c01_03a_niche.hos", "c01_03b.hos", "c01_04c.hos", "c01_puzzles.hos"};

// Hint never shows a use target while its thing is not in the bag: in every
// place and close-up, with the bag empty, nothing hinted waits for a thing.
TEST_F(CasePlacesTest, NoUseTargetIsHintedWhileItsThingIsNotInTheBag) {
  int targets = 0;
  for (const char* file : kEveryPlace) {
    SCOPED_TRACE(file);
    fresh();
    Place* place = enter(file);
    ASSERT_TRUE(place->m_hInventory.isEmpty());
    List<SmartPtr<HOItem>> hinted = place->getHintableItems();
    for (int i = 0; i < hinted.size(); ++i)
      for (const char* thing : {"rope", "oilcan", "nail"})
        EXPECT_FALSE(place->hasAction((hinted[i]->sName + ":usedwith:" + thing).getChars()))
            << hinted[i]->sName.getChars() << " waits for the " << thing;
    targets += place->hasAction("post:usedwith:rope") + place->hasAction("wheel:usedwith:oilcan");
    place->endMode();
    steps(10);
  }
  EXPECT_EQ(targets, 2);  // the bridge's post and the mill's wheel were asked
}

// A found thing pulses and fades where it lay: its found picture used to
// be a bare icon, which the scene centres, so every find jumped to the
// middle of the place.
TEST_F(CasePlacesTest, AFoundThingPulsesWhereItLay) {
  const struct {
    const char* file;
    const char* item;
  } finds[] = {{"c01_01a.hos", "key"}, {"c01_02a.hos", "coin"}, {"c01_02b.hos", "rag"}, {"c01_01a_hos.hos", "ring"}};
  for (const auto& f : finds) {
    SCOPED_TRACE(std::string(f.file) + " " + f.item);
    fresh();
    Place* place = enter(f.file);
    steps(10);
    const SmartPtr<HOItem> item = place->getItem(f.item);
    ASSERT_TRUE(item && item->pSprite);
    const Point lay = item->pSprite->getDrawnBounds().getCenter();
    place->queueItemAction(item, "click", SmartPtr<HOItem>());
    place->processCommands();
    steps(5);  // in the pulse
    ASSERT_EQ(item->nState, HO_STATE_FOUND);
    const Point pulse = item->pSprite->getDrawnBounds().getCenter();
    EXPECT_NEAR(pulse.x, lay.x, 3.0f);
    EXPECT_NEAR(pulse.y, lay.y, 3.0f);
    EXPECT_GT(item->pSprite->getAlpha(), 0.0f);
    place->endMode();
    steps(10);
  }
}

// A find that fills the bag is named on the list as the bag names what it
// gives: the cupboard's list said "Jar" and the bag "a can of oil".
TEST_F(CasePlacesTest, AFindThatFillsTheBagIsNamedOnTheListAsInTheBag) {
  int gifts = 0;
  for (const char* file : kEveryPlace) {
    SCOPED_TRACE(file);
    fresh();
    Place* place = enter(file);
    for (int i = 0; i < place->m_lItems.size(); ++i) {
      const SmartPtr<HOItem>& item = place->m_lItems[i];
      for (int a = 0; a < item->lActions.size(); ++a) {
        const List<List<String>>& commands = item->lActions[a]->lCommands;
        bool found = false;
        for (int c = 0; c < commands.size(); ++c) found = found || commands[c][0].lower() == "find";
        for (int c = 0; found && c < commands.size(); ++c) {
          if (commands[c][0].lower() != "addtoinventory") continue;
          ++gifts;
          const std::string label = item->pGroup->sDisplayName.lower().getChars();
          const String key = "Tooltip_" + commands[c][1];
          const std::string bag = String(app->getString(key.getChars())).lower().getChars();
          EXPECT_NE(bag.find(label), std::string::npos) << item->sName.getChars() << ": " << label << " / " << bag;
        }
      }
    }
    place->endMode();
    steps(10);
  }
  EXPECT_GT(gifts, 0);
}

// Where Hint has nothing to show, the player is told what to do instead:
// look elsewhere on the map, or close the view; the moon keeps its charge.
TEST_F(CasePlacesTest, HintWithNothingToShowSaysWhereToLook) {
  for (const char* file : {"c01_01a.hos", "c01_03a_niche.hos"}) {
    SCOPED_TRACE(file);
    Place* place = enter(file);
    List<SmartPtr<HOItem>> items = place->getHintableItems();
    for (int i = 0; i < items.size(); ++i) items[i]->hTags.remove("hintable");
    EXPECT_FALSE(place->triggerHint());
    ASSERT_TRUE(place->isMessageShowing());
    const std::string said = place->m_pMessageLabel->getText().getChars();
    EXPECT_NE(said.find(std::string(file) == "c01_01a.hos" ? "map" : "close"), std::string::npos) << said;
    place->endMode();
    steps(10);
  }
}

// The mill's three things and the oiled wheel, with each of them last; the
// wheel stands still until it is oiled, and turns from then on.
TEST_F(CasePlacesTest, TheMillCompletesWithItsLastThingDone) {
  for (const char* last : {"cup", "coin", "candle", "wheel"}) {
    SCOPED_TRACE(last);
    fresh();
    Place* mill = enter("c01_02a.hos");
    // The wheel's pictures shown over a second and a half.
    const auto wheelPictures = [&] {
      std::set<std::string> shown;
      for (int i = 0; i < 75; ++i) {
        shown.insert(mill->getItem("wheel")->pSprite->getImage()->getName().getChars());
        steps(1);
      }
      return shown;
    };
    auto doThing = [&](const std::string& name) {
      if (name == "wheel") {
        EXPECT_EQ(wheelPictures(), std::set<std::string>{"wheel"});
        mill->cmdAddToInventory("oilcan");
        act(mill, "wheel", "usedwith", "oilcan");
        EXPECT_EQ(wheelPictures(), (std::set<std::string>{"wheel_turn_1", "wheel_turn_2", "wheel_turn_3",
                                                          "wheel_turn_4", "wheel_turn_5", "wheel_turn_6"}));
      } else {
        act(mill, name.c_str());
      }
    };
    for (const char* thing : {"cup", "coin", "candle", "wheel"})
      if (std::string(thing) != last) doThing(thing);
    EXPECT_FALSE(completed("c01_02a.hos"));
    // Left and entered again, the oiled wheel turns on.
    if (std::string(last) != "wheel") {
      mill = leaveAndReturn(mill);
      EXPECT_EQ(wheelPictures().size(), 6u);
    }
    doThing(last);
    EXPECT_TRUE(completed("c01_02a.hos"));
    for (const char* c : {"cupfound", "coinfound", "candlefound", "wheeloiled"})
      EXPECT_TRUE(mill->m_lConditions.containsValue(c)) << c;
    // Nothing of this play stays over the next.
    steps(200);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
}

TEST_F(CasePlacesTest, TheArchivesCompleteWithTheirSecondFind) {
  for (const bool bookFirst : {true, false}) {
    fresh();
    Place* archives = enter("c01_04c.hos");
    act(archives, bookFirst ? "book" : "scroll");
    EXPECT_FALSE(completed("c01_04c.hos"));
    act(archives, bookFirst ? "scroll" : "book");
    EXPECT_TRUE(completed("c01_04c.hos")) << bookFirst;
    steps(200);
  }
}

// A place whose last step says nothing of its own still ends with words,
// read before it goes; one whose last step speaks says only that.
TEST_F(CasePlacesTest, APlaceEndsWithAMessageReadBeforeItGoes) {
  struct Road {
    const char* file;
    std::vector<std::string> steps;
    const char* ownWords;  // the last step's own message, or null
  };
  const std::vector<Road> roads = {{"c01_04c.hos", {"book", "scroll"}, nullptr},
                                   {"c01_04c.hos", {"scroll", "book"}, nullptr}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.steps.front());
    fresh();
    Place* place = enter(road.file);
    for (const std::string& step : road.steps) act(place, step.c_str());
    ASSERT_TRUE(completed(road.file));
    int shown = 0;
    for (int i = 0; i < 1000 && app->getTopMode() == static_cast<GameMode*>(place); ++i) {
      if (place->isMessageShowing()) ++shown;
      steps(1);
    }
    EXPECT_NE(app->getTopMode(), static_cast<GameMode*>(place));
    // At least three seconds of it while the place stood.
    EXPECT_GE(shown, 150);
    const std::string said = place->m_pMessageLabel->getText().getChars();
    EXPECT_NE(said, "");
    if (road.ownWords) EXPECT_EQ(said, road.ownWords);
  }
}

// Every place ends with words read on the place itself, after what the
// step said and after what it opened over the place (the journal), then it
// goes: to the map with words that say so, up to the belfry with words that
// do not send the player to the map.
TEST_F(CasePlacesTest, EveryPlaceEndsWithWordsReadOnThePlaceThatFitWhereItGoes) {
  struct Road {
    const char* file;
    std::vector<const char*> done;
    const char* last;
    const char* words;  // the key of its end words
  };
  const Road roads[] = {{"c01_04c.hos", {"scrollfound"}, "book", "PlaceDone"},
                        {"c01_03a.hos", {"nichedone", "diaryread", "bellropefound"}, "plaque", "PlaceDone"},
                        {"c01_03a.hos", {"nichedone", "plaqueread", "bellropefound"}, "diary", "PlaceDone"},
                        {"c01_03a.hos", {"diaryread", "plaqueread", "bellropefound"}, "niche", "PlaceDoneGoOn"}};
  const std::string toMap = app->getString("PlaceDone");
  for (const Road& road : roads) {
    SCOPED_TRACE(std::string(road.file) + " " + road.last);
    ASSERT_TRUE(app->hasString(road.words));
    const std::string words = app->getString(road.words);
    fresh();
    Place* place = enter(road.file);
    for (const char* c : road.done) place->m_lConditions.add(c);
    act(place, road.last);
    int read = 0, mapWords = 0;
    for (int i = 0; i < 3000; ++i) {
      GameMode* top = app->getTopMode();
      if (auto* scene = dynamic_cast<SceneMode*>(top); scene && scene != static_cast<SceneMode*>(place)) {
        if (!completed("c01_03a_niche.hos")) act(scene, "hatch");  // the niche's close-up
        steps(1);
        continue;
      }
      if (dynamic_cast<JournalMode*>(top)) top->endMode();
      if (top == static_cast<GameMode*>(place) && place->isMessageShowing()) {
        const std::string said = place->m_pMessageLabel->getText().getChars();
        read += said == words;
        mapWords += said == toMap;
      }
      if (dynamic_cast<Beneath*>(top)) break;
      steps(1);
    }
    EXPECT_TRUE(completed(road.file));
    EXPECT_NE(dynamic_cast<Beneath*>(app->getTopMode()), nullptr);
    // Three seconds of them at least, on the place.
    EXPECT_GE(read, 150);
    if (words != toMap) {
      EXPECT_EQ(mapWords, 0);
    }
    profile->setSceneResultCode(SRC_NONE);
  }
}

// The back room's things and a word of how each looks, which the name its
// "Solved already" line gives it must hold.
struct RoomThing {
  const char* item;
  const char* looks;
};
const RoomThing kRoomThings[] = {
    {"cup", "bell wheel"},         {"candle", "two houses"},           {"brooch", "gold ring"},
    {"picturebox", "picture pieces"}, {"balltray", "three balls"}, {"turnboard", "sunset tiles"},
    {"jars", "jars"},              {"tiles", "shape tiles"},  {"easel", "easel"},
    {"frame", "frame of the bell tower"}, {"matches", "matches"},        {"blocks", "gold block"},
    {"crates", "crates"},          {"gears", "gears"},             {"basket", "basket"},
    {"planks", "crate under a plank"}, {"calendar", "day planner"}, {"pipework", "pipe"},
    {"mosaic", "four grey tiles"}, {"cards", "blue cards"},        {"tileboard", "red house"},
    {"padlock", "padlock"},        {"twinpictures", "twin pictures"}, {"tabletop", "little table"},
    {"stencil", "grey ring on a card"}, {"bowls", "apples"},        {"letters", "letters"},
    {"signpost", "signpost"},      {"lampbox", "lamp"},            {"ledger", "ledger"},
    {"tvset", "television"},       {"chimes", "chimes"},           {"paintpots", "paint pots"},
    {"laptop", "laptop"},          {"figurines", "four figures"},  {"signpaper", "ring and a square"},
    {"tokentray", "sun and moon tiles"},        {"magnifier", "magnifying glass"}};

// Every thing of the back room starts a puzzle (the glass the miller's
// notes); each one solved, or in a second play skipped, gets its tick and
// counts toward the door, which says how many are still to solve and opens
// at the twelfth; Hint shows a thing without a tick until then, and the
// door after. A done thing says "Solved already" with a name of its own
// that holds what it looks like, then what its puzzle asks.
TEST_F(CasePlacesTest, EveryBackRoomPuzzleGetsItsTickAndCountsTowardTheDoor) {
  constexpr int kNeeded = 12;
  HUD hud;
  HUD::current = &hud;
  for (const bool solve : {true, false}) {
    SCOPED_TRACE(solve ? "solved" : "skipped");
    fresh();
    Place* room = enter("c01_puzzles.hos");
    int things = 0;
    for (int i = 0; i < room->m_lItems.size(); ++i) {
      const SmartPtr<HOItem>& item = room->m_lItems[i];
      things += item->pGroup && item->pGroup->sName.lower() == "puzzles" && item->sName != "roomdoor";
    }
    EXPECT_EQ(things, static_cast<int>(std::size(kRoomThings)));
    // The task list: the puzzles still to solve, then the door.
    List<SmartPtr<KLHOUILabel>> lines = room->getLabelManager()->getLabels();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(std::string(lines[0]->getName().getChars()), "puzzles");
    EXPECT_EQ(std::string(lines[1]->getTextArea()->getText().getChars()), "Open the door");
    std::set<std::string> names;
    int done = 0;
    for (const RoomThing& thing : kRoomThings) {
      SCOPED_TRACE(thing.item);
      List<SmartPtr<HOItem>> hinted = room->getHintableItems();
      ASSERT_EQ(hinted.size(), 1);
      const std::string hint = hinted[0]->sName.getChars();
      if (done < kNeeded) {
        EXPECT_FALSE(room->m_hEmitters.hasKey((hint + "_done").c_str())) << hint;
        room->m_pMessageLabel->setText("");
        act(room, "roomdoor");
        const std::string said = room->m_pMessageLabel->getText().getChars();
        const int left = kNeeded - done;
        const std::string count = done == 0 ? "solve 12 puzzles"
                                  : left == 1 ? "Still to solve: 1 more puzzle,"
                                              : "Still to solve: " + std::to_string(left) + " more puzzles,";
        EXPECT_NE(said.find(count), std::string::npos) << said;
        EXPECT_EQ(puzzlesLine(room), left == 1 ? "Solve a twelfth puzzle" : "Puzzles left to solve: " + std::to_string(left));
        ASSERT_FALSE(completed("c01_puzzles.hos"));
      } else {
        EXPECT_EQ(hint, "roomdoor");
        EXPECT_EQ(puzzlesLine(room), "struck");
        // Struck, the counted line reads as a task done, not as a count.
        EXPECT_EQ(std::string(room->getLabelManager()->findLabel("puzzles")->getTextArea()->getText().getChars()),
                  "Solve a twelfth puzzle");
        EXPECT_EQ(doorSequence(room), "open") << "unlocked, the door shows open";
      }
      act(room, thing.item);
      GameMode* asked = nullptr;
      for (int i = 0; i < 300 && app->getTopMode() != static_cast<GameMode*>(room); ++i) {
        GameMode* top = app->getTopMode();
        if (auto* notes = dynamic_cast<SceneMode*>(top)) {
          for (const char* drawing : {"inkkey", "inkbell"})
            if (notes->getItem(drawing)->nState == HO_STATE_PLAY) act(notes, drawing);
          steps(50);
        } else if (auto* classic = dynamic_cast<PuzzleMode*>(top); classic && !solve && top != asked) {
          classic->onCallback(PuzzleMode::ID_SKIP, 0);
          asked = top;
          steps(50);
        } else if (dynamic_cast<Puzzle*>(top) && solve) {
          // A tree puzzle won ends its mode: that end is all the room hears.
          top->endMode();
          steps(20);
        } else {
          playOut(top, asked);
        }
      }
      ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
      ++done;
      const String mark = (std::string(thing.item) + "_done").c_str();
      ASSERT_TRUE(room->m_hEmitters.hasKey(mark));
      ParticleEmitter* emitter = room->m_hEmitters.get(mark)->pEmitter.get();
      for (int i = 0; i < 200 && emitter->getParticleCount() == 0; ++i) steps(1);
      ASSERT_EQ(emitter->getParticleCount(), 1);
      SmartPtr<Sprite> tick = emitter->getParticles()[0]->getSprite();
      EXPECT_EQ(std::string(tick->getImage()->getName().getChars()), "puzzle_done_mark");
      // The tick lies at its thing's lower right corner (over it when the
      // thing is small), clear of its middle, and inside the screen.
      const Rect thingBox = room->getItem(thing.item)->pSprite->getDrawnBounds(), at = tick->getDrawnBounds();
      const Point middle = thingBox.getCenter();
      EXPECT_TRUE(at.left > middle.x && at.left < thingBox.right && at.right >= thingBox.right - 6) << thing.item;
      EXPECT_TRUE(at.top > middle.y && at.top < thingBox.bottom && at.bottom >= thingBox.bottom - 6) << thing.item;
      EXPECT_TRUE(at.left >= 0 && at.top >= 0 && at.right <= 1024 && at.bottom <= 768) << thing.item;
      // Clicked again, it says so by its own name.
      room->m_pMessageLabel->setText("");
      act(room, thing.item);
      ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
      const std::string said = room->m_pMessageLabel->getText().getChars();
      const std::string lead = "Solved already: the ";
      ASSERT_EQ(said.rfind(lead, 0), 0u) << said;
      const std::string name = said.substr(lead.size() - 4);
      EXPECT_NE(name.find(thing.looks), std::string::npos) << name;
      EXPECT_NE(name.find(" - "), std::string::npos) << "what its puzzle asks: " << name;
      EXPECT_TRUE(names.insert(name).second) << "two things named " << name;
    }
    act(room, "roomdoor");
    EXPECT_TRUE(completed("c01_puzzles.hos"));
    EXPECT_EQ(doorSequence(room), "open");  // the door says it opens, and shows it
    steps(200);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
  HUD::current = nullptr;
}

// A save made before every puzzle counted toward the door holds the done
// puzzles (their ticks) but no count: they count when the room begins
// again, once however often it does; a save with 12 done opens the door.
// Puzzles solved in play are not counted a second time on a return. The
// task line counts down with the door; a save's line made before it had a
// count keeps its words and is struck at the twelfth.
TEST_F(CasePlacesTest, DonePuzzlesOfAnOldSaveCountTowardTheDoorOnce) {
  const char* const kDone[] = {"diffs_done",         "placing_done", "bells_done",       "riders_done",
                               "swapsort_done",      "lock_done",    "colors_done",      "differences_done",
                               "removeinorder_done", "memory_done",  "oddoneout_done",   "notes_done"};
  struct Save {
    int done;        // puzzles done in the old save
    int played;      // puzzles then solved in play
    const char* door;  // what the door says after each return
    const char* line;  // and the task line of the puzzles
    bool uncounted;    // the save's task line is the one without a count
  };
  const Save saves[] = {{5, 0, "Still to solve: 7 more puzzles,", "Puzzles left to solve: 7", false},
                        {0, 2, "Still to solve: 10 more puzzles,", "Puzzles left to solve: 10", false},
                        {5, 2, "Still to solve: 5 more puzzles,", "Puzzles left to solve: 5", false},
                        {12, 0, "The door opens", "struck", false},
                        {5, 2, "Still to solve: 5 more puzzles,", "Solve 12 puzzles", true},
                        {12, 0, "The door opens", "struck", true}};
  for (const Save& save : saves) {
    SCOPED_TRACE(std::to_string(save.done) + " old, " + std::to_string(save.played) + " played" +
                 (save.uncounted ? ", uncounted line" : ""));
    fresh();
    Place* room = enter("c01_puzzles.hos");
    for (int i = 0; i < save.done; ++i) room->m_lConditions.add(kDone[i]);
    if (save.uncounted) {
      SmartPtr<KLHOUILabel> line = room->getLabelManager()->findLabel("puzzles");
      line->setText("Solve 12 puzzles");
      line->setPluralFormat("");
      line->setCount(0);
    }
    room = leaveAndReturn(room);
    for (int i = 0; i < save.played; ++i) {
      const char* thing = i == 0 ? "planks" : "tiles";
      act(room, thing);
      auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
      ASSERT_NE(puzzle, nullptr) << thing;
      puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
      for (int f = 0; f < 500 && app->getTopMode() != static_cast<GameMode*>(room); ++f) steps(1);
      ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
    }
    if (save.done == 12) {
      List<SmartPtr<HOItem>> hinted = room->getHintableItems();
      ASSERT_EQ(hinted.size(), 1);
      EXPECT_EQ(std::string(hinted[0]->sName.getChars()), "roomdoor");
      EXPECT_EQ(puzzlesLine(room), save.line);
      EXPECT_EQ(doorSequence(room), "open");
      EXPECT_NE(doorSays(room).find(save.door), std::string::npos);
      EXPECT_TRUE(completed("c01_puzzles.hos"));
      steps(200);
      while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
        app->getTopMode()->endMode();
        steps(10);
      }
      continue;
    }
    for (int visit = 0; visit < 2; ++visit) {
      SCOPED_TRACE(visit);
      room = leaveAndReturn(room);
      EXPECT_EQ(puzzlesLine(room), save.line);
      const std::string said = doorSays(room);
      EXPECT_NE(said.find(save.door), std::string::npos) << said;
    }
    room->endMode();
    steps(10);
  }
}

// A puzzle just solved shows its tick from the room's first update after
// it, not a while after (the command that adds the tick runs in the frame
// the puzzle closes, after the room's emitters have moved).
TEST_F(CasePlacesTest, ASolvedPuzzlesTickIsThereFromTheRoomsFirstUpdateAfterIt) {
  Place* room = enter("c01_puzzles.hos");
  act(room, "planks");
  auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr);
  puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
  for (int i = 0; i < 500 && app->getTopMode() != static_cast<GameMode*>(room); ++i) steps(1);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
  ASSERT_TRUE(room->m_hEmitters.hasKey("planks_done"));
  steps(1);
  EXPECT_EQ(room->m_hEmitters.get("planks_done")->pEmitter->getParticleCount(), 1);
}

// The door's message is laid over the room: no tick of a solved puzzle
// (an emitter the script puts on a high layer) nor any other sprite of the
// room stands above it.
TEST_F(CasePlacesTest, TheRoomsMessageLiesAboveEveryTickAndSprite) {
  Place* room = enter("c01_puzzles.hos");
  act(room, "planks");
  auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr);
  puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
  for (int i = 0; i < 500 && app->getTopMode() != static_cast<GameMode*>(room); ++i) steps(1);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
  act(room, "roomdoor");
  steps(5);
  ASSERT_TRUE(room->isMessageShowing());
  ParticleEmitter* tick = room->m_hEmitters.get("planks_done")->pEmitter.get();
  ASSERT_EQ(tick->getParticleCount(), 1);
  const int message = room->m_pMessageBack->getLayer();
  EXPECT_LT(tick->getParticles()[0]->getSprite()->getLayer(), message);
  EXPECT_GT(room->m_pMessageLabel->getLayer(), message);
  List<SpriteList*>& layers = room->getSpriteLayers();
  for (int i = 0; i < layers.size(); ++i)
    for (int k = 0; k < layers[i]->size(); ++k) {
      Sprite* sprite = layers[i]->get(k).get();
      if (sprite == room->m_pMessageBack.get() || sprite == room->m_pMessageLabel.get() ||
          sprite == room->m_pMessageCue.get())
        continue;
      EXPECT_LT(sprite->getLayer(), message) << (sprite->getImage() ? sprite->getImage()->getName().getChars() : "");
    }
}

// The bag's bar comes up over the task list and goes down again: in no
// frame is a line of the list drawn reaching under the bar's top edge (a
// line cut by the bar), and once the bar is down every line is back.
TEST_F(CasePlacesTest, TheBagsBarNeverCutsALineOfTheTaskList) {
  HUD hud;
  HUD::current = &hud;
  for (const char* file : {"c01_01a.hos", "c01_puzzles.hos"}) {
    SCOPED_TRACE(file);
    Place* place = enter(file);
    ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(place));
    const List<SmartPtr<KLHOUILabel>>& labels = place->getLabelManager()->getShownLabels();
    ASSERT_GT(labels.size(), 0);
    auto drawn = [](KLHOUILabel* label) {
      TextArea* text = label->getTextArea().get();
      return text->isVisible() && text->getAlpha() > 0.0f && text->getDisplayImage();
    };
    app->platform->setMousePosition(500, 300);
    for (int i = 0; i < 500 && hud.getBarState() != HUD::BAR_HIDDEN; ++i) steps(1);
    ASSERT_EQ(hud.getBarState(), HUD::BAR_HIDDEN);
    steps(50);
    for (int i = 0; i < labels.size(); ++i) EXPECT_TRUE(drawn(labels[i].get())) << i;
    // Brought up by the pointer at the foot, gone again as it stays away.
    ASSERT_TRUE(hud.onMouseMove(500, 750));
    int frames = 0;
    for (; frames < 500 && hud.getBarState() != HUD::BAR_HIDDEN; ++frames) {
      steps(1);
      const int top = hud.getInventoryFrame()->getDrawnBounds().top;
      for (int i = 0; i < labels.size(); ++i)
        if (drawn(labels[i].get())) EXPECT_LE(labels[i]->getTextArea()->getDrawnBounds().bottom, top) << frames;
    }
    ASSERT_EQ(hud.getBarState(), HUD::BAR_HIDDEN);
    for (int i = 0; i < labels.size(); ++i) EXPECT_TRUE(drawn(labels[i].get())) << i;
    place->endMode();
    steps(20);
  }
  HUD::current = nullptr;
}

// Every thing of the bag stands out on its slot of the bar, and a count
// stands on a plate of its own in the slot's corner, clear of the picture.
TEST_F(CasePlacesTest, BagThingsStandOutOnTheBarAndTheirCountsKeepOffThem) {
  HUD hud;
  HUD::current = &hud;
  Place* place = enter("c01_01a.hos");
  int things = 0;
  for (int i = 0; i < place->m_lItems.size(); ++i)
    if (place->m_lItems[i]->nClass == HO_INVENTORY) {
      place->cmdIncrementInventory(place->m_lItems[i]->sName.getChars());
      place->cmdIncrementInventory(place->m_lItems[i]->sName.getChars());
      ++things;
    }
  ASSERT_GT(things, 0);
  ASSERT_LE(things, HUD::VISIBLE_SLOTS);
  hud.setLock(true, 1);
  hud.moveInventory(1, true);
  steps(100);
  auto luminance = [](const Color& c) {
    auto lin = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
  };
  // The pixels of a sprite's picture at or above an alpha, on the screen.
  auto opaque = [](Sprite* sprite, int alpha, const std::function<void(int, int, const Color&)>& each) {
    SmartPtr<Image> image = sprite->getImage();
    const Rect data = image->getDataRect();
    const Point at = sprite->getPosition() - image->getInsPoint();
    image->lock();
    for (int y = 0; y < data.getHeight(); ++y)
      for (int x = 0; x < data.getWidth(); ++x) {
        const Color c = image->getPixel(x, y);
        if (c.a >= alpha) each(data.left + x + static_cast<int>(at.x), data.top + y + static_cast<int>(at.y), c);
      }
    image->unlock();
  };
  Sprite* bar = hud.getInventoryFrame().get();
  ASSERT_EQ(hud.getItems().size(), things);
  for (int i = 0; i < things; ++i) {
    HUDInvItem* slot = hud.getItems()[i];
    SCOPED_TRACE(slot->m_sName.getChars());
    const Point centre = slot->m_pSprite->getPosition();
    const Point local = bar->screenToLocal(centre);
    SmartPtr<Image> barImage = bar->getImage();
    const Rect barData = barImage->getDataRect();
    ASSERT_TRUE(barData.contains(local));
    barImage->lock();
    const double face = luminance(barImage->getPixel(static_cast<int>(local.x) - barData.left,
                                                     static_cast<int>(local.y) - barData.top));
    barImage->unlock();
    double sum = 0.0;
    int n = 0;
    opaque(slot->m_pSprite.get(), 128, [&](int, int, const Color& c) { sum += luminance(c); ++n; });
    ASSERT_GT(n, 0);
    const double thing = sum / n;
    const double contrast = (std::max(thing, face) + 0.05) / (std::min(thing, face) + 0.05);
    EXPECT_GE(contrast, 3.0);
    ASSERT_TRUE(slot->m_pLabel);
    ASSERT_TRUE(slot->m_pPlate);
    const Rect plate = slot->m_pPlate->getDrawnBounds();
    int letters = 0, covered = 0;
    opaque(slot->m_pLabel.get(), 26, [&](int x, int y, const Color&) {
      ++letters;
      EXPECT_TRUE(plate.contains(x, y)) << x << "," << y;
    });
    EXPECT_GT(letters, 0);
    opaque(slot->m_pSprite.get(), 26, [&](int x, int y, const Color&) { covered += plate.contains(x, y); });
    EXPECT_EQ(covered, 0);
    EXPECT_GT(slot->m_pLabel->getLayer(), slot->m_pPlate->getLayer());
    EXPECT_GT(slot->m_pPlate->getLayer(), slot->m_pSprite->getLayer());
  }
  HUD::current = nullptr;
}

// The miller's notes under the glass: wherever the pointer goes the lens's
// round stays inside the close-up's frame and shows nothing past the paper, and
// a drawing found through it is not drawn again outside it.
TEST_F(CasePlacesTest, TheGlassStaysInItsFrameShowsOnlyThePaperAndFindsLeaveNoPicture) {
  Place* notes = enter("c01_puzzles_notes.hos");
  steps(50);
  ASSERT_EQ(notes->getScopeEffects().size(), 1);
  auto* glass = dynamic_cast<MagnifyingGlass*>(notes->getScopeEffects()[0]);
  ASSERT_NE(glass, nullptr);
  const Rect paper = notes->m_pBackground->getDrawnBounds();
  const Rect room = notes->getScopeRoom();
  auto point = [&](int x, int y) {
    app->platform->setMousePosition(x, y);
    app->dispatchMouseMove(x, y, true);
    steps(1);
  };
  int shown = 0;
  for (int y = paper.top - 60; y <= paper.bottom + 60; y += 30)
    for (int x = paper.left - 60; x <= paper.right + 60; x += 40) {
      point(x, y);
      if (!glass->isVisible()) continue;
      ++shown;
      Rect lens = glass->getBounds();
      lens.offset(static_cast<int>(glass->getTarget().x), static_cast<int>(glass->getTarget().y));
      EXPECT_TRUE(room.contains(lens.getTopLeft()) && room.contains(lens.getBottomRight() - Point(1.0f, 1.0f)))
          << x << "," << y;
      for (int i = 0; i < glass->getViewSprites().size(); ++i) {
        const Rect view = glass->getViewSprites()[i]->getDrawnBounds();
        EXPECT_TRUE(view.isEmpty() || (view.left >= paper.left && view.top >= paper.top &&
                                       view.right <= paper.right && view.bottom <= paper.bottom))
            << x << "," << y;
      }
    }
  EXPECT_GT(shown, 0);
  for (const char* drawing : {"inkkey", "inkbell"}) {
    SCOPED_TRACE(drawing);
    SmartPtr<HOItem> item = notes->getItem(drawing);
    ASSERT_TRUE(item && item->pSprite);
    notes->queueItemAction(item, "click", SmartPtr<HOItem>());
    notes->processCommands();
    for (int i = 0; i < 100; ++i) {
      steps(1);
      if (app->getTopMode() != static_cast<GameMode*>(notes)) break;
      EXPECT_TRUE(!item->pSprite->isVisible() || item->pSprite->getAlpha() == 0.0f || !notes->hasSprite(item->pSprite))
          << i;
    }
  }
}

// The message line looks like the boxes that wait for a click, and takes a
// click like them: it says so at its foot, and a click on it moves on at
// once.
TEST_F(CasePlacesTest, AMessageSaysClickToContinueAndAClickOnItMovesOn) {
  Place* bridge = enter("c01_01a.hos");
  act(bridge, "boat");
  ASSERT_TRUE(bridge->isMessageShowing());
  ASSERT_NE(std::string(bridge->m_pMessageLabel->getText().getChars()).find("You take the rope"), std::string::npos);
  TextArea* cue = bridge->m_pMessageCue.get();
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(std::string(cue->getText().getChars()), "Click to continue");
  EXPECT_FLOAT_EQ(cue->getAlpha(), bridge->m_pMessageLabel->getAlpha());
  EXPECT_GT(cue->getAlpha(), 0.0f);
  EXPECT_GT(cue->getLayer(), bridge->m_pMessageBack->getLayer());
  const Rect box = bridge->m_pMessageBack->getContentBounds();
  EXPECT_TRUE(box.contains(cue->getContentBounds().getTopLeft()));
  click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  steps(20);
  EXPECT_FALSE(bridge->isMessageShowing());
  EXPECT_EQ(cue->getAlpha(), 0.0f);
}

// A message saying "Click to continue" goes on the first click from the
// moment it shows, on its box or beside it: the strongbox's, told as its
// close-up's last thing is found, clicked as it fades in or once whole.
TEST_F(CasePlacesTest, TheStrongboxsMessageGoesOnTheFirstClick) {
  const struct {
    bool whole;
    bool onBox;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.whole ? "whole" : "fading in") + (c.onBox ? ", on the box" : ", beside it"));
    fresh();
    Place* belfry = enter("c01_03b.hos");
    SceneMode* strongbox = openCloseUp(belfry, "strongbox");
    ASSERT_NE(strongbox, nullptr);
    act(strongbox, "ring");
    strongbox->queueItemAction(strongbox->getItem("seal"), "click", SmartPtr<HOItem>());
    strongbox->processCommands();
    const auto shown = [&] {
      return belfry->isMessageShowing() && belfry->m_pMessageLabel->getAlpha() >= (c.whole ? 1.0f : 0.01f);
    };
    for (int i = 0; i < 500 && !shown(); ++i) steps(1);
    ASSERT_TRUE(shown());
    ASSERT_NE(std::string(belfry->m_pMessageLabel->getText().getChars()).find("In the strongbox"), std::string::npos);
    const Rect box = belfry->m_pMessageBack->getDrawnBounds();
    if (c.onBox)
      click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    else
      click(512, 410);
    steps(20);
    // Gone; the place's last words may follow it.
    EXPECT_FALSE(belfry->isMessageShowing() &&
                 std::string(belfry->m_pMessageLabel->getText().getChars()).find("In the strongbox") != std::string::npos);
    steps(300);
    profile->setSceneResultCode(SRC_NONE);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
}

// A found thing's card is a box of its own: a click on it, while it grows
// in, the one that closes it, or one more while it shrinks away, is the
// card's alone. The place under it hears none of them, and the thing under
// the card is not clicked (the cup's card lies over the mill's cupboard).
TEST_F(CasePlacesTest, AClickOnAFoundThingsCardReachesNothingUnderIt) {
  enum Phase { GROWING, CLOSING_CLICK, SHRINKING };
  const struct {
    const char* file;
    const char* thing;
    const char* under;  // what lies under the card's middle
  } cards[] = {{"c01_02a.hos", "cup", "cupboard"},
               {"c01_02a.hos", "coin", "cupboard"},
               {"c01_01a.hos", "key", nullptr},
               {"c01_01a.hos", "feather", nullptr}};
  const int x = 512, y = 384;
  for (const auto& card : cards) {
    for (Phase phase : {GROWING, CLOSING_CLICK, SHRINKING}) {
      const char* when = phase == GROWING ? ", growing in" : phase == SHRINKING ? ", shrinking" : ", the closing click";
      SCOPED_TRACE(std::string(card.file) + " " + card.thing + when);
      fresh();
      auto* place = new Watched(card.file);
      app->pushMode(place);
      steps(100);
      const Rect at = place->getItem(card.thing)->pSprite->getDrawnBounds();
      click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
      ASSERT_EQ(place->clicked, std::vector<std::string>{card.thing});
      for (int i = 0; i < 300 && !place->getDialog(); ++i) steps(1);
      HMDialog* dialog = place->getDialog();
      ASSERT_NE(dialog, nullptr);
      // The middle is on the card's picture (as it stands once grown in).
      ASSERT_GT(dialog->getItemSprites().size(), 0);
      ASSERT_TRUE(dialog->getItemSprites()[0]->getBounds().contains(x, y));
      SmartPtr<HOItem> under = place->hitTest(Point(x, y), List<int>(0, 1, 3));
      EXPECT_EQ(under ? std::string(under->sName.getChars()) : "nothing", card.under ? card.under : "nothing");
      if (phase != GROWING) {
        for (int i = 0; i < 100 && !dialog->isReady(); ++i) steps(1);
        ASSERT_TRUE(dialog->isReady());
      }
      const int heard = place->heard;
      click(x, y);
      if (phase == SHRINKING) {
        steps(1);
        ASSERT_EQ(place->getDialog(), dialog);
        ASSERT_TRUE(dialog->isClosing());
        click(x, y);
      }
      steps(300);
      EXPECT_EQ(place->heard, heard);
      EXPECT_EQ(place->clicked, std::vector<std::string>{card.thing});
      EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(place));
      EXPECT_EQ(place->getDialog() != nullptr, phase == GROWING);
      profile->setSceneResultCode(SRC_NONE);
      while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
        app->getTopMode()->endMode();
        steps(10);
      }
    }
  }
}

// A tip's OK over a thing of the place takes its click alone, while a click
// in the hole the tip leaves goes on to the thing there (by design).
TEST_F(CasePlacesTest, ATipsOkOverAThingTakesItsClickAlone) {
  for (const bool onOk : {true, false}) {
    SCOPED_TRACE(onOk ? "on OK" : "in the hole");
    fresh();
    auto* mill = new Watched("c01_02a.hos");
    app->pushMode(mill);
    steps(100);
    profile->setTipsEnabled(true);
    SmartPtr<HMTipData> data(new HMTipData());
    data->anchor = Point(525.0f, 160.0f);
    data->wholeAtOnce = true;
    const Rect hole = mill->getItem("coin")->pSprite->getContentBounds();
    data->holes.add(hole);
    ASSERT_TRUE(profile->getTipManager()->showTipOnce(true, "TipOkOverTheCupboard", data.get()));
    auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
    ASSERT_NE(tip, nullptr);
    steps(50);
    ASSERT_TRUE(tip->getOkButton());
    const Rect ok = tip->getOkButton()->getDrawnBounds();
    const Rect at = onOk ? ok : hole;
    const int x = (at.left + at.right) / 2, y = (at.top + at.bottom) / 2;
    SmartPtr<HOItem> under = mill->hitTest(Point(x, y), List<int>(0, 1, 3));
    ASSERT_TRUE(under) << x << "," << y;
    EXPECT_EQ(std::string(under->sName.getChars()), onOk ? "cupboard" : "coin");
    click(x, y);
    steps(20);
    EXPECT_NE(app->getTopMode(), static_cast<GameMode*>(tip));
    EXPECT_EQ(mill->heard, onOk ? 0 : 1);
    EXPECT_EQ(mill->clicked, onOk ? std::vector<std::string>{} : std::vector<std::string>{"coin"});
    profile->setSceneResultCode(SRC_NONE);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
}

// Every box of what is said over a close-up of the case lies inside its
// frame's opening and clear of its close button: a page of three lines (the
// bag's news is one), and the message line, about each of its things or
// about none.
TEST_F(CasePlacesTest, WhatIsSaidOverACloseUpStandsInsideItsFrameAndOffItsCloseButton) {
  for (const char* file : {"c01_01a_hos.hos", "c01_02b.hos", "c01_03a_niche.hos", "c01_puzzles_notes.hos"}) {
    SCOPED_TRACE(file);
    fresh();
    Place* closeUp = enter(file);
    steps(50);
    ASSERT_TRUE(closeUp->m_pFrameSprite && closeUp->m_pCloseButton);
    const Rect opening = closeUp->getScopeRoom();
    const Rect close = closeUp->m_pCloseButton->getDrawnBounds();
    ASSERT_FALSE(close.isEmpty());
    int boxes = 0;
    const auto clear = [&](Sprite* box, const std::string& what) {
      ++boxes;
      const Rect r = box->getDrawnBounds();
      EXPECT_EQ(opening.intersect(r), r) << what << ": " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
      EXPECT_FALSE(r.intersects(close)) << what;
    };
    closeUp->doDialog("none|New in your bag: a can of oil.%none|A second line.%none|A third line.", "", nullptr, false,
                      true);
    steps(40);
    HMDialog* dialog = closeUp->getDialog();
    ASSERT_NE(dialog, nullptr);
    const List<List<SmartPtr<Sprite>>>& lines = dialog->getLineGroups();
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < lines.size(); ++i) clear(lines[i][0].get(), "line " + std::to_string(i));
    ASSERT_NE(dialog->getCue(), nullptr);
    clear(dialog->getCue().get(), "its cue");
    closeUp->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
    steps(40);
    closeUp->showMessage("New in your bag: a can of oil.");
    steps(20);
    clear(closeUp->m_pMessageBack.get(), "the message");
    for (int i = 0; i < closeUp->m_lItems.size(); ++i) {
      SmartPtr<HOItem> item = closeUp->m_lItems[i];
      if (!item->pSprite || !item->pSprite->isVisible()) continue;
      closeUp->showMessageAbout("New in your bag: a can of oil.", item);
      steps(20);
      clear(closeUp->m_pMessageBack.get(), std::string("about ") + item->sName.getChars());
    }
    EXPECT_GT(boxes, 4);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
}

// The locked door's message is about the room: a puzzle opened while it
// shows does not have it over its board, nor does it come back after.
TEST_F(CasePlacesTest, AMessageNeitherStandsOverAPuzzleNorComesBackAfterIt) {
  Place* room = enter("c01_puzzles.hos");
  auto drawn = [&] {
    Sprite* sprites[] = {room->m_pMessageLabel.get(), room->m_pMessageBack.get()};
    for (Sprite* sprite : sprites)
      if (sprite->isVisible() && sprite->getAlpha() > 0.0f) return true;
    return false;
  };
  room->queueItemAction(room->getItem("roomdoor"), "click", SmartPtr<HOItem>());
  room->processCommands();
  steps(25);
  ASSERT_TRUE(drawn());
  act(room, "balltray");
  ASSERT_NE(dynamic_cast<Puzzle*>(app->getTopMode()), nullptr);
  EXPECT_FALSE(drawn());
  app->getTopMode()->endMode();
  for (int i = 0; i < 50 && app->getTopMode() != static_cast<GameMode*>(room); ++i) steps(1);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
  for (int i = 0; i < 100; ++i) {
    steps(1);
    ASSERT_FALSE(drawn()) << i;
  }
}

// The bag goes with the player: what the bridge and the mill hand out is
// carried into every other place.
TEST_F(CasePlacesTest, EveryPlaceTakesTheBagAsItWasLeft) {
  Place* mill = enter("c01_02a.hos");
  mill->cmdAddToInventory("rope");
  mill->cmdAddToInventory("oilcan");
  mill->cmdIncrementInventory("nail");
  mill->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  steps(100);
  for (const char* file : {"c01_04c.hos", "c01_puzzles.hos", "c01_01a.hos", "c01_02a.hos"}) {
    SCOPED_TRACE(file);
    Place* place = enter(file);
    ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(place));
    for (const char* thing : {"rope", "oilcan", "nail"}) EXPECT_TRUE(place->m_hInventory.hasKey(thing)) << thing;
    place->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
    steps(100);
  }
}

// The cupboard's things go into the bag as the close-up closes: the bar's
// slots stay as they are, untouched by the close-up's closing.
TEST_F(CasePlacesTest, TheCupboardsThingsStayWholeInTheBarAfterItCloses) {
  HUD hud;
  HUD::current = &hud;
  Place* mill = enter("c01_02a.hos");
  SceneMode* cupboard = openCloseUp(mill, "cupboard");
  ASSERT_NE(cupboard, nullptr);
  // Its own list takes the place of the mill's, which does not show through.
  auto millShowsItsList = [&] {
    List<SmartPtr<KLHOUILabel>> labels = mill->getLabelManager()->getLabels();
    for (int i = 0; i < labels.size(); ++i)
      if (labels[i]->getTextArea()->isVisible()) return true;
    return false;
  };
  EXPECT_FALSE(millShowsItsList());
  act(cupboard, "rag");
  act(cupboard, "jar");
  for (int i = 0; i < 300 && !cupboard->getDialog(); ++i) steps(1);
  ASSERT_NE(cupboard->getDialog(), nullptr);
  steps(100);  // the dialogue read
  cupboard->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
  for (int i = 0; i < 200 && app->getTopMode() != static_cast<GameMode*>(mill); ++i) steps(1);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(mill));
  EXPECT_TRUE(millShowsItsList());
  steps(250);  // the new things' pulse ends
  EXPECT_EQ(hud.findItem("nail"), nullptr);  // the jar of nails is a find only
  for (const char* name : {"oilcan"}) {
    SCOPED_TRACE(name);
    HUDInvItem* slot = hud.findItem(name);
    ASSERT_NE(slot, nullptr);
    EXPECT_FLOAT_EQ(slot->m_pSprite->getAlpha(), 1.0f);
    EXPECT_NEAR(slot->m_pSprite->getScaleX(), 1.0f, 0.05f);
    EXPECT_TRUE(slot->m_pSprite->isVisible());
    EXPECT_GT(slot->m_pSprite->getPosition().y, 650.0f);
  }
  HUD::current = nullptr;
}

// A close-up shrinks away as one: its close button's picture stays with it,
// fading alike, until it is gone, whether the button closed it or its last
// find did.
TEST_F(CasePlacesTest, AClosingCloseUpTakesItsCloseButtonAlong) {
  HUD hud;
  HUD::current = &hud;
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "closed by its button" : "done");
    fresh();
    Place* mill = enter("c01_02a.hos");
    SceneMode* cupboard = openCloseUp(mill, "cupboard");
    ASSERT_NE(cupboard, nullptr);
    const auto onStack = [&] {
      for (int i = 0; i < app->getModeCount(); ++i)
        if (app->getMode(i) == static_cast<GameMode*>(cupboard)) return true;
      return false;
    };
    // What is drawn on the button's layer over the close-up (the bar below
    // has its own things there).
    const auto buttonPicture = [&]() -> Sprite* {
      List<SmartPtr<Sprite>> sprites = cupboard->getSprites();
      for (int i = 0; i < sprites.size(); ++i)
        if (sprites[i]->getLayer() == 11013 && sprites[i]->isVisible() && sprites[i]->getDrawnBounds().bottom < 600)
          return sprites[i].get();
      return nullptr;
    };
    ASSERT_NE(buttonPicture(), nullptr);
    EXPECT_TRUE(buttonPicture()->getDrawnBounds().contains(895, 46));
    if (byButton) {
      cupboard->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
    } else {
      act(cupboard, "rag");
      act(cupboard, "jar");
    }
    int frames = 0;
    for (; frames < 600 && onStack(); ++frames) {
      if (cupboard->getDialog()) cupboard->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
      const float shown = cupboard->getBackground()->getAlpha();
      const Sprite* button = buttonPicture();
      ASSERT_NE(button, nullptr) << "frame " << frames;
      EXPECT_NEAR(button->getAlpha(), shown, 0.05f) << "frame " << frames;
      steps(1);
    }
    EXPECT_FALSE(onStack());
    EXPECT_GT(frames, 10);
    profile->setSceneResultCode(SRC_NONE);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
  HUD::current = nullptr;
}

// A thing drawn over another's picture wins the click wherever its own
// pixels are: the mill's candle stands on the cupboard.
TEST_F(CasePlacesTest, AClickOnAThingsPixelsFindsItOverWhatLiesBeneath) {
  Place* mill = enter("c01_02a.hos");
  steps(10);
  const SmartPtr<HOItem> candle = mill->getItem("candle");
  ASSERT_TRUE(candle && candle->pSprite);
  const Rect r = candle->pSprite->getDrawnBounds();
  int pixels = 0, missed = 0;
  std::string first;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const Point p(static_cast<float>(x), static_cast<float>(y));
      const Point local = candle->pSprite->screenToLocal(p);
      if (candle->pSprite->getImage()->isTransparentAtXY(static_cast<int>(local.x), static_cast<int>(local.y), 0))
        continue;
      ++pixels;
      const SmartPtr<HOItem> hit = mill->hitTest(p, List<int>(0, 1, 3));
      if (hit == candle) continue;
      if (first.empty())
        first = std::to_string(x) + "," + std::to_string(y) + ": " + (hit ? hit->sName.getChars() : "nothing");
      ++missed;
    }
  EXPECT_GT(pixels, 100);
  EXPECT_EQ(missed, 0) << first;
}

// A container whose close-up is emptied stands open from then on: its
// picture changes as its close-up's last thing is taken, and a place left
// and begun again shows it as it was.
TEST_F(CasePlacesTest, AnEmptiedContainerLooksOpenAndStaysSo) {
  HUD hud;
  HUD::current = &hud;
  const struct {
    const char* place;
    const char* container;
  } containers[] = {{"c01_02a.hos", "cupboard"}, {"c01_03b.hos", "strongbox"}};
  for (const auto& c : containers) {
    SCOPED_TRACE(c.container);
    fresh();
    Place* place = enter(c.place);
    steps(50);
    const auto looks = [&](Place* p) {
      const SmartPtr<HOItem> item = p->getItem(c.container);
      if (!item) return std::string("missing");
      return item->pAnimSprite ? std::string(item->pAnimSprite->getSequenceName().getChars()) : std::string("one picture");
    };
    const std::string shut = looks(place);
    SceneMode* closeUp = openCloseUp(place, c.container);
    ASSERT_NE(closeUp, nullptr);
    // Each thing in it taken, as Hint shows them.
    int taken = 0;
    for (; taken < 20 && app->getTopMode() == static_cast<GameMode*>(closeUp); ++taken) {
      const List<SmartPtr<HOItem>> hinted = closeUp->getHintableItems();
      if (hinted.isEmpty()) break;
      act(closeUp, hinted[0]->sName.getChars());
    }
    EXPECT_GT(taken, 0);
    // What was taken is told; the close-up then closes.
    for (int i = 0; i < 600 && app->getTopMode() != static_cast<GameMode*>(place); ++i) {
      if (app->getTopMode() == static_cast<GameMode*>(closeUp) && closeUp->getDialog())
        closeUp->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
      steps(1);
    }
    ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(place));
    steps(100);
    const std::string emptied = looks(place);
    EXPECT_NE(emptied, shut);
    if (!completed(c.place)) EXPECT_EQ(looks(leaveAndReturn(place)), emptied);
    steps(300);
    profile->setSceneResultCode(SRC_NONE);
    while (app->getTopMode() && !dynamic_cast<Beneath*>(app->getTopMode())) {
      app->getTopMode()->endMode();
      steps(10);
    }
  }
  HUD::current = nullptr;
}

// The chapel: sparkles over the journal on the lectern (the item "diary"),
// whose task line names it as the journal's cover does and which opens the
// journal on its second page, the bell rope's find playing its cutscene,
// the niche's close-up whose hatch is the climb: the niche's line is struck
// at once and the stair leads on up to the belfry, whose strongbox, once
// emptied, completes it. Back in the chapel nothing of the niche is left to
// do, and the plaque, read last, completes the chapel.
TEST_F(CasePlacesTest, TheChapelsNicheIsDoneByTheClimbThatLeadsToTheBelfry) {
  const auto topScene = [&] { return dynamic_cast<SceneMode*>(app->getTopMode()); };
  Place* chapel = enter("c01_03a.hos");
  // Sparkles only where a click does something: over the diary, until read.
  ASSERT_TRUE(chapel->m_hEmitters.hasKey("diary_emitter"));
  EXPECT_EQ(chapel->m_hEmitters.size(), 1);
  HOParticleEmitter* sparkles = chapel->m_hEmitters.get("diary_emitter");
  EXPECT_TRUE(sparkles->pEmitter->isVisible());
  EXPECT_EQ(chapel->hitTest(sparkles->pEmitter->getPosition(), List<int>(0, 1, 3)), chapel->getItem("diary"));

  EXPECT_EQ(std::string(chapel->getLabelManager()->findLabel("diary")->getTextArea()->getText().getChars()),
            "Read the journal");
  act(chapel, "diary");
  EXPECT_FALSE(chapel->m_hEmitters.hasKey("diary_emitter"));
  auto* journal = dynamic_cast<JournalMode*>(app->getTopMode());
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->getCurrentPage(), 1);
  EXPECT_EQ(journal->getPageSprites().size(), 2);
  journal->onCallback(JournalMode::ID_PREVIOUS, 0);
  EXPECT_EQ(journal->getCurrentPage(), 0);
  journal->onCallback(JournalMode::ID_CLOSE, 0);
  steps(10);
  ASSERT_EQ(topScene(), static_cast<SceneMode*>(chapel));

  act(chapel, "bellrope");
  ASSERT_NE(dynamic_cast<HMRealtimeCutscene*>(app->getTopMode()), nullptr);
  app->getTopMode()->endMode();
  steps(50);
  ASSERT_EQ(topScene(), static_cast<SceneMode*>(chapel));

  act(chapel, "niche");
  SceneMode* niche = topScene();
  ASSERT_NE(niche, static_cast<SceneMode*>(chapel));
  EXPECT_EQ(niche->getSceneType(), SceneMode::TYPE_ZOOMIN);
  act(niche, "hatch");
  // The hatch says where it leads before the close-up goes.
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(niche));
  EXPECT_TRUE(niche->isMessageShowing());
  struct Said : SceneMode {
    static std::string of(SceneMode* scene) { return (scene->*(&Said::m_pMessageLabel))->getText().getChars(); }
  };
  EXPECT_NE(Said::of(niche).find("tower stair"), std::string::npos) << Said::of(niche);
  // And the picture shows it open while that is read.
  const SmartPtr<HOItem> hatch = niche->getItem("hatch");
  ASSERT_TRUE(hatch && hatch->pAnimSprite);
  EXPECT_EQ(std::string(hatch->pAnimSprite->getSequenceName().getChars()), "open");
  // The climb: the niche's line struck, then both left for the map, which
  // is asked for the belfry.
  const auto nicheLine = [&] { return chapel->getLabelManager()->findLabel("niche")->getState(); };
  for (int i = 0; i < 500 && nicheLine() == KLHOUILabel::STATE_OPEN; ++i) steps(1);
  EXPECT_NE(nicheLine(), KLHOUILabel::STATE_OPEN);
  EXPECT_TRUE(chapel->m_lConditions.containsValue("nichedone"));
  for (int i = 0; i < 500 && topScene(); ++i) steps(1);
  EXPECT_EQ(topScene(), nullptr);
  EXPECT_FALSE(completed("c01_03a.hos"));
  EXPECT_EQ(profile->getSceneResultCode(), SRC_GO_TO_SCENE);
  ASSERT_EQ(profile->getSceneRequest().size(), 1);
  EXPECT_EQ(std::string(profile->getSceneRequest()[0].getChars()), "c01_03b.hos");
  profile->setSceneResultCode(SRC_NONE);
  profile->getSceneRequest().clear();

  Place* belfry = enter("c01_03b.hos");
  act(belfry, "strongbox");
  SceneMode* strongbox = topScene();
  ASSERT_NE(strongbox, static_cast<SceneMode*>(belfry));
  EXPECT_EQ(strongbox->getSceneType(), SceneMode::TYPE_HIDDENOBJECTS);
  act(strongbox, "ring");
  act(strongbox, "seal");
  for (int i = 0; i < 500 && !completed("c01_03b.hos"); ++i) steps(1);
  EXPECT_TRUE(completed("c01_01a_hos.hos"));
  EXPECT_TRUE(completed("c01_03b.hos"));
  // The emptied strongbox says what it held.
  const std::string said = belfry->m_pMessageLabel->getText().getChars();
  for (const char* found : {"ring", "seal"}) EXPECT_NE(said.find(found), std::string::npos) << said;
  steps(300);
  profile->setSceneResultCode(SRC_NONE);

  // Back in the chapel: no close-up opens again, the niche asks for nothing
  // more and is not hinted; the plaque completes the chapel.
  chapel = enter("c01_03a.hos");
  steps(50);
  ASSERT_EQ(topScene(), static_cast<SceneMode*>(chapel));
  EXPECT_NE(nicheLine(), KLHOUILabel::STATE_OPEN);
  List<SmartPtr<HOItem>> hinted = chapel->getHintableItems();
  ASSERT_EQ(hinted.size(), 1);
  EXPECT_EQ(std::string(hinted[0]->sName.getChars()), "plaque");
  // The task list names the last step, and strikes it once done.
  const auto plaqueLine = [&] { return chapel->getLabelManager()->findLabel("plaque"); };
  ASSERT_TRUE(notNULL(plaqueLine()));
  EXPECT_EQ(plaqueLine()->getState(), KLHOUILabel::STATE_OPEN);
  act(chapel, "plaque");
  for (int i = 0; i < 500 && plaqueLine()->getState() == KLHOUILabel::STATE_OPEN; ++i) steps(1);
  EXPECT_NE(plaqueLine()->getState(), KLHOUILabel::STATE_OPEN);
  for (int i = 0; i < 500 && !completed("c01_03a.hos"); ++i) steps(1);
  EXPECT_TRUE(completed("c01_03a.hos")) << TempHome::read(home / "test.log");
  steps(200);
}

// The chapel is done once the bell rope is found, the niche is done and the
// diary and the plaque are read, with each of them last: it never leaves
// the map with its journal pages or its plaque unseen, and its task list
// keeps that step's line open. A climb that comes last with the belfry not
// yet searched still leads up to it.
TEST_F(CasePlacesTest, TheChapelCompletesWithItsLastStepWhateverItIs) {
  const std::vector<std::pair<std::string, bool>> orders = {
      {"bellrope", true}, {"niche", true}, {"diary", true}, {"plaque", true}, {"niche", false}};
  for (const auto& [last, belfrySearched] : orders) {
    SCOPED_TRACE(last + (belfrySearched ? "" : ", the belfry not yet searched"));
    fresh();
    Place* chapel = enter("c01_03a.hos");
    if (belfrySearched) chapel->m_lGlobalConditions.add("strongboxopened");
    const auto backInTheChapel = [&] {
      for (int i = 0; i < 300 && app->getTopMode() != static_cast<GameMode*>(chapel); ++i) {
        if (dynamic_cast<JournalMode*>(app->getTopMode()) || dynamic_cast<HMRealtimeCutscene*>(app->getTopMode()))
          app->getTopMode()->endMode();
        steps(1);
      }
    };
    const auto doStep = [&](const std::string& step) {
      act(chapel, step.c_str());
      if (step == "niche") {
        auto* niche = dynamic_cast<SceneMode*>(app->getTopMode());
        ASSERT_NE(niche, nullptr);
        ASSERT_NE(niche, static_cast<SceneMode*>(chapel));
        act(niche, "hatch");
      }
      backInTheChapel();
    };
    for (const std::string step : {"bellrope", "niche", "diary", "plaque"})
      if (step != last) doStep(step);
    ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(chapel));
    EXPECT_FALSE(completed("c01_03a.hos"));
    // The task list keeps the last step's line open.
    const List<SmartPtr<KLHOUILabel>>& lines = chapel->getLabelManager()->getLabels();
    int open = 0;
    for (int i = 0; i < lines.size(); ++i) open += lines[i]->getState() == KLHOUILabel::STATE_OPEN;
    EXPECT_EQ(open, 1);
    doStep(last);
    EXPECT_TRUE(completed("c01_03a.hos"));
    EXPECT_TRUE(profile->getCurrentCase()->getJournalPages().containsValue("c01_page2"));
    EXPECT_TRUE(profile->getCurrentCase()->getSceneFlags().get("c01_03b.hos"));
    if (!belfrySearched) {
      // The struck line and the end's words seen, the stair goes on up.
      for (int i = 0; i < 1000 && profile->getSceneResultCode() != SRC_GO_TO_SCENE; ++i) steps(1);
      EXPECT_EQ(profile->getSceneResultCode(), SRC_GO_TO_SCENE);
      ASSERT_EQ(profile->getSceneRequest().size(), 1);
      EXPECT_EQ(std::string(profile->getSceneRequest()[0].getChars()), "c01_03b.hos");
      profile->setSceneResultCode(SRC_NONE);
    }
    steps(200);
  }
}

// The plaque opens the belfry while the niche, not yet climbed, leads up
// there itself: no tip sends the player to the map for it.
TEST_F(CasePlacesTest, NoNewPlaceTipWhileAStepOfThePlaceLeadsThere) {
  Place* chapel = enter("c01_03a.hos");
  act(chapel, "plaque");
  EXPECT_TRUE(profile->getCurrentCase()->getSceneFlags().get("c01_03b.hos"));
  for (int i = 0; i < 500 && chapel->isMessageShowing(); ++i) steps(1);
  steps(200);
  EXPECT_FALSE(profile->getTipManager()->isTipShown("TipNewMap"));
}

// A scene's own step to another place waits for the top: a tip or a menu
// shown over the chapel while its climb waits to go up is closed first,
// then the stair goes on up.
TEST_F(CasePlacesTest, AStepToAnotherPlaceWaitsUnderAModeShownOverIt) {
  Place* chapel = enter("c01_03a.hos");
  const auto backInTheChapel = [&] {
    for (int i = 0; i < 300 && app->getTopMode() != static_cast<GameMode*>(chapel); ++i) {
      if (dynamic_cast<JournalMode*>(app->getTopMode()) || dynamic_cast<HMRealtimeCutscene*>(app->getTopMode()))
        app->getTopMode()->endMode();
      steps(1);
    }
  };
  for (const char* step : {"bellrope", "diary", "plaque"}) {
    act(chapel, step);
    backInTheChapel();
  }
  act(chapel, "niche");
  auto* niche = dynamic_cast<SceneMode*>(app->getTopMode());
  ASSERT_NE(niche, nullptr);
  act(niche, "hatch");
  for (int i = 0; i < 300 && app->getTopMode() != static_cast<GameMode*>(chapel); ++i) steps(1);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(chapel));
  ASSERT_NE(profile->getSceneResultCode(), SRC_GO_TO_SCENE);
  auto* cover = new Over();
  app->pushMode(cover);
  try {
    steps(300);
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(cover));
  EXPECT_NE(profile->getSceneResultCode(), SRC_GO_TO_SCENE);
  cover->endMode();
  for (int i = 0; i < 300 && profile->getSceneResultCode() != SRC_GO_TO_SCENE; ++i) steps(1);
  EXPECT_EQ(profile->getSceneResultCode(), SRC_GO_TO_SCENE);
  ASSERT_EQ(profile->getSceneRequest().size(), 1);
  EXPECT_EQ(std::string(profile->getSceneRequest()[0].getChars()), "c01_03b.hos");
  profile->setSceneResultCode(SRC_NONE);
  steps(200);
}


// The things found at the bridge and in the mill tell of themselves one
// way: the words in the box, the thing's picture in its frame below, and the
// box asks for the click that closes it.
TEST_F(CasePlacesTest, EachThingTakenIsToldWithItsPictureAndWaitsForAClick) {
  HUD hud;
  HUD::current = &hud;
  const struct {
    const char* file;
    std::vector<const char*> things;
  } places[] = {{"c01_01a.hos", {"key", "feather", "bell"}}, {"c01_02a.hos", {"cup", "coin", "candle"}}};
  for (const auto& place : places) {
    Place* scene = enter(place.file);
    steps(50);
    for (const char* thing : place.things) {
      SCOPED_TRACE(std::string(place.file) + ": " + thing);
      const Rect r = scene->getItem(thing)->pSprite->getDrawnBounds();
      click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      for (int i = 0; i < 300 && !(scene->getDialog() && scene->getDialog()->isReady()); ++i) steps(1);
      HMDialog* told = scene->getDialog();
      ASSERT_NE(told, nullptr);
      ASSERT_TRUE(told->isReady());
      EXPECT_EQ(told->getPageSprites().size(), 3);  // box, no portrait, words
      ASSERT_GE(told->getItemSprites().size(), 2);  // frame and picture
      EXPECT_EQ(std::string(told->getItemSprites()[1]->getImage()->getName().getChars()), std::string(thing) + "_popup");
      ASSERT_TRUE(told->getCue());
      // It stays until clicked.
      steps(500);
      ASSERT_EQ(scene->getDialog(), told);
      click(40, 40);  // bare: the bridge's sky, the mill's wall
      for (int i = 0; i < 100 && scene->getDialog(); ++i) steps(1);
      EXPECT_EQ(scene->getDialog(), nullptr);
    }
    scene->endMode();
    steps(5);
  }
  HUD::current = nullptr;
}

}  // namespace
