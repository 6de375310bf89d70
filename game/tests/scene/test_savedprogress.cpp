// What a player reached stays reached: the bag and the shared flags carried
// through every place and close-up of the sample case and over a restart, a
// find kept by a real kill right after it, and files saved by the game
// before these mends still open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hmcutsceneplayer.h"
#include "hmdialog.h"
#include "hmapp.h"
#include "hmingamemenu.h"
#include "hmoptionsdialog.h"
#include "hmtipmanager.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "journalmode.h"
#include "puzzles/puzzle.h"
#include "realgamekit.h"
#include "scene/hint.h"
#include "scene/labelmanager.h"
#include "scene/openscenekit.h"

using Qel::SmartPtr;

namespace {

namespace fs = std::filesystem;

// A place as the map makes it, its bag and shared flags open to the test.
using Place = OpenScene;

class SavedProgressTest : public realgame::RealGameTest {
 protected:
  void SetUp() override {
    RealGameTest::SetUp();
    getScenePlayHooks().createSceneMode = [](const char* file, bool) -> GameMode* { return new Place(file); };
  }
  Place* place(const char* file) { return dynamic_cast<Place*>(enter(file)); }
  // The close-up the scene opened, once it is top.
  SceneMode* closeUp(const char* file) {
    EXPECT_TRUE(until([&] { return scene(file) && app->getTopMode() == static_cast<GameMode*>(scene(file)); }))
        << file;
    return scene(file);
  }
  // Every place done but the chapel (and the belfry it opens), saved, and
  // the chapel entered.
  Place* toTheChapelLeft(Case* c) {
    for (const char* file : {"c01_01a.hos", "c01_02a.hos", "c01_puzzles.hos", "c01_04c.hos"}) {
      SmartPtr<HMSceneData> done(new HMSceneData());
      done->setCompleted(true);
      c->getSceneTable().set(file, done);
    }
    getProfileStore()->saveProfiles();
    play();
    return place("c01_03a.hos");
  }
  // The diary read, the niche's hatch climbed to the belfry, its strongbox
  // emptied, and back in the chapel: the chapel as it is then.
  Place* readTheDiaryAndClimb(Place* chapel) {
    clickItem(chapel, "diary");
    EXPECT_TRUE(until([&] { return dynamic_cast<JournalMode*>(app->getTopMode()) != nullptr; })) << modes();
    app->getTopMode()->endMode();
    EXPECT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(chapel) && !chapel->m_pProcessingItem; }));
    clickItem(chapel, "niche");
    clickItem(closeUp("c01_03a_niche.hos"), "hatch");
    // The hatch leads up to the belfry.
    EXPECT_TRUE(until([&] { return scene("c01_03b.hos") && app->getTopMode() == static_cast<GameMode*>(scene("c01_03b.hos")); }));
    clickItem(scene("c01_03b.hos"), "strongbox");
    SceneMode* strongbox = closeUp("c01_01a_hos.hos");
    clickItem(strongbox, "ring");
    clickItem(strongbox, "seal");
    // The emptied belfry leads back to the chapel, not yet done.
    EXPECT_TRUE(until([&] { return scene("c01_03a.hos") && app->getTopMode() == static_cast<GameMode*>(scene("c01_03a.hos")); }))
        << modes();
    chapel = place("c01_03a.hos");
    EXPECT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(chapel) && !chapel->m_pProcessingItem; }));
    return chapel;
  }
  // The dialogue of the top scene read and closed.
  void closeDialogue(SceneMode* s) {
    ASSERT_TRUE(until([&] { return s->getDialog() != nullptr; }));
    s->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
    frame();
  }
  void expectTheCupboardsThingsInTheBag(Place* p) {
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->m_hInventory.hasKey("oilcan")) << p->getSceneName().getChars();
    ASSERT_NE(HUD::current, nullptr);
    EXPECT_NE(HUD::current->findItem("oilcan"), nullptr);
  }
  // The mill takes clicks again, once top with no command running, and
  // its wheel is oiled with the oil can of the bag.
  void expectTheMillOilsItsWheel() {
    Place* mill = dynamic_cast<Place*>(scene("c01_02a.hos"));
    ASSERT_NE(mill, nullptr);
    ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(mill) && !mill->m_pProcessingItem; }))
        << modes() << (mill->m_pProcessingItem ? mill->m_pProcessingItem->sName.getChars() : "");
    expectTheCupboardsThingsInTheBag(mill);
    mill->setCurrentItem(mill->getItem("oilcan"));
    clickItem(mill, "wheel");
    EXPECT_TRUE(mill->m_lConditions.containsValue("wheeloiled"));
  }
  // A child started over the first start's files plays (from the title
  // when fromTitle) until reached() holds (false: it could not get there)
  // and is killed (SIGKILL) right at the end of that frame; then the
  // program starts again.
  void killedWhen(const std::function<bool()>& reached, bool fromTitle = false) {
    start();
    delete app;
    app = nullptr;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 2;
      try {
        start();
        if (!fromTitle) play();
        code = 3;
        if (reached()) kill(getpid(), SIGKILL);
      } catch (...) {
      }
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    start();
    if (!fromTitle) play();
  }
  // A first start that asks before quitting, the mill's cupboard open.
  SceneMode* openTheCupboardAskingBeforeQuitting() {
    start();
    app->setConfirmExit(true);
    play();
    clickItem(place("c01_02a.hos"), "cupboard");
    return closeUp("c01_02b.hos");
  }
  // The mill's cupboard emptied: the oil can in the bag.
  void emptyTheCupboard() {
    Place* mill = place("c01_02a.hos");
    clickItem(mill, "cupboard");
    SceneMode* cupboard = closeUp("c01_02b.hos");
    clickItem(cupboard, "rag");
    clickItem(cupboard, "jar");
    closeDialogue(cupboard);
    ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(mill); }));
    expectTheCupboardsThingsInTheBag(mill);
    EXPECT_FALSE(mill->m_hInventory.hasKey("nail"));  // the jar of nails is a find only
    toMap();
  }
};

// The mill completed by its last thing: from that frame until it has
// faded out, a click on its cupboard opens nothing (it used to open the
// emptied close-up over the ending place).
TEST_F(SavedProgressTest, ACompletedPlaceOpensNoCloseUpWhileItEnds) {
  start();
  play();
  emptyTheCupboard();
  Place* mill = place("c01_02a.hos");
  for (const char* thing : {"cup", "coin", "candle"}) {
    clickItem(mill, thing);
    closeDialogue(mill);  // the find's card
  }
  mill->setCurrentItem(mill->getItem("oilcan"));
  clickItem(mill, "wheel", 0);
  const Point p = hudcontent::pictureCentre(mill->getItem("cupboard")->pSprite);
  int clicks = 0;
  for (int i = 0; i < 600 && scene("c01_02a.hos") && !scene("c01_02b.hos"); ++i, ++clicks) {
    app->platform->pushMouseButtonDown(1, static_cast<int>(p.x), static_cast<int>(p.y));
    app->platform->pushMouseButtonUp(1, static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
  }
  EXPECT_EQ(scene("c01_02b.hos"), nullptr) << "opened after " << clicks << " clicks\n" << log();
  EXPECT_EQ(scene("c01_02a.hos"), nullptr) << modes();
  EXPECT_NE(log().find("Close Scene: c01_02a.hos - completed"), std::string::npos);
}

// The cupboard opened again once emptied, and a cupboard restored from a
// quit while it hands its things out, close by themselves with nothing
// left to find: the mill hears of it, takes clicks again and the oil can
// oils its wheel. The mill used to wait for the close-up for good, and the
// case could not be finished.
TEST_F(SavedProgressTest, TheEmptiedCupboardOpenedAgainGivesTheMillBack) {
  start();
  play();
  emptyTheCupboard();
  clickItem(place("c01_02a.hos"), "cupboard");
  expectTheMillOilsItsWheel();
}

TEST_F(SavedProgressTest, TheCupboardRestoredWhileHandingOutGivesTheMillBack) {
  start();
  play();
  clickItem(place("c01_02a.hos"), "cupboard");
  SceneMode* cupboard = closeUp("c01_02b.hos");
  clickItem(cupboard, "rag");
  clickItem(cupboard, "jar");
  ASSERT_TRUE(until([&] { return cupboard->getDialog() != nullptr; }));
  quitAndStart();
  play();
  ASSERT_NE(place("c01_02a.hos"), nullptr);
  expectTheMillOilsItsWheel();
}

// A child empties the cupboard and is killed (SIGKILL) in the frame the
// cupboard hands its things to the bag: the next start finds them in the
// bag as the cupboard opens again, not only in its queue, and the mill
// oils its wheel.
TEST_F(SavedProgressTest, AKillWhileTheCupboardHandsOutKeepsItsThingsInTheBag) {
  ASSERT_NO_FATAL_FAILURE(killedWhen([&] {
    clickItem(place("c01_02a.hos"), "cupboard");
    SceneMode* cupboard = closeUp("c01_02b.hos");
    if (!cupboard) return false;
    clickItem(cupboard, "rag");
    clickItem(cupboard, "jar", 0);
    for (int i = 0; i < 300 && !cupboard->getDialog(); ++i) frame();
    return cupboard->getDialog() != nullptr;
  }));
  // Play resumed the mill, the cupboard open over it: the bag both share
  // is read from disk.
  ASSERT_NE(closeUp("c01_02b.hos"), nullptr);
  expectTheCupboardsThingsInTheBag(dynamic_cast<Place*>(scene("c01_02a.hos")));
  expectTheMillOilsItsWheel();
}

// How the mill's cupboard is left, and the answer to the quit question
// asked while it shrinks away.
struct QuitWhileTheCupboardCloses {
  const char* name;
  bool emptied;  // its things found and handed out, else closed by its button
  bool quit;
};

void PrintTo(const QuitWhileTheCupboardCloses& c, std::ostream* out) { *out << c.name; }

class QuitWhileTheCupboardClosesTest : public SavedProgressTest,
                                       public ::testing::WithParamInterface<QuitWhileTheCupboardCloses> {};

// The cupboard emptied (the oil can handed to the bag) or
// closed by its button with the rag found, and while it shrinks away the
// window's close request asks the quit question. Answered "No", the
// cupboard ends once it is top again and the mill hears of it: it takes
// clicks again, with the bag the cupboard left. Answered "Yes", the next
// start gives the mill its bag back as well. The cupboard, top again, used
// to take its result for the mill as its own: the mill waited for it for
// good with the bag it had before it, the bag its next save kept.
TEST_P(QuitWhileTheCupboardClosesTest, TheMillHearsOfItsCupboard) {
  const QuitWhileTheCupboardCloses& c = GetParam();
  SceneMode* cupboard = openTheCupboardAskingBeforeQuitting();
  ASSERT_NE(cupboard, nullptr);
  Place* mill = dynamic_cast<Place*>(scene("c01_02a.hos"));
  const SmartPtr<Timer>& closing = cupboard->*Place::closing();
  clickItem(cupboard, "rag");
  if (c.emptied) {
    clickItem(cupboard, "jar");
    closeDialogue(cupboard);
  } else {
    cupboard->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
  }
  ASSERT_TRUE(until([&] { return closing.get() != nullptr; }));
  app->requestQuit();
  GameMode* question = app->getTopMode();
  ASSERT_NE(dynamic_cast<HMExitConfirmMode*>(question), nullptr) << modes();
  question->onCallback(c.quit ? 0 : 1, 0);
  if (c.quit) {
    ASSERT_TRUE(app->isQuitting());
    quitAndStart();
    play();
    mill = place("c01_02a.hos");
  } else {
    ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(mill) && !mill->m_pProcessingItem; }))
        << modes();
  }
  if (!c.emptied) {
    // Nothing was handed out: the cupboard, opened again (or open again
    // after the quit), hands out the oil can.
    EXPECT_FALSE(mill->m_hInventory.hasKey("oilcan"));
    if (!scene("c01_02b.hos")) clickItem(mill, "cupboard");
    SceneMode* again = closeUp("c01_02b.hos");
    ASSERT_TRUE(until([&] { return !(again->*Place::opening()); }));
    clickItem(again, "jar");
    closeDialogue(again);
  }
  expectTheMillOilsItsWheel();
}

INSTANTIATE_TEST_SUITE_P(SavedProgressTest, QuitWhileTheCupboardClosesTest,
                         ::testing::Values(QuitWhileTheCupboardCloses{"EmptiedNo", true, false},
                                           QuitWhileTheCupboardCloses{"EmptiedYes", true, true},
                                           QuitWhileTheCupboardCloses{"ClosedNo", false, false},
                                           QuitWhileTheCupboardCloses{"ClosedYes", false, true}),
                         [](const ::testing::TestParamInfo<QuitWhileTheCupboardCloses>& info) {
                           return std::string(info.param.name);
                         });

// The cupboard hands the oil can to the bag (its dialogue
// open), the window's close request asks the quit question over it and the
// window loses the focus. The menu is the highest scene's to open, and the
// cupboard, closing, opens none: the question stays, is answered "No", the
// mill takes the bag, and its menu's Save & Exit keeps it for the next
// start. The mill used to open its menu over the cupboard, whose Save &
// Exit ended the cupboard unsaved and saved the mill's bag from before it.
TEST_F(SavedProgressTest, TheFocusLossOverTheHandOutLeavesTheBagWhole) {
  SceneMode* cupboard = openTheCupboardAskingBeforeQuitting();
  ASSERT_NE(cupboard, nullptr);
  Place* mill = dynamic_cast<Place*>(scene("c01_02a.hos"));
  clickItem(cupboard, "rag");
  clickItem(cupboard, "jar");
  ASSERT_TRUE(until([&] { return cupboard->getDialog() != nullptr; }));
  app->requestQuit();
  GameMode* question = app->getTopMode();
  ASSERT_NE(dynamic_cast<HMExitConfirmMode*>(question), nullptr) << modes();
  app->onAppDeactivate();
  ASSERT_EQ(app->getTopMode(), question) << modes();
  app->onAppActivate();
  question->onCallback(1, 0);
  ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(mill) && !mill->m_pProcessingItem; }))
      << modes();
  expectTheCupboardsThingsInTheBag(mill);
  mill->onCallback(SceneMode::CB_OPEN_MENU, 0);
  auto* menu = dynamic_cast<HMInGameMenu*>(app->getTopMode());
  ASSERT_NE(menu, nullptr) << modes();
  menu->onCallback(InGameMenu::ID_QUIT, 0);
  ASSERT_TRUE(until([&] { return dynamic_cast<MainMenu*>(app->getTopMode()) != nullptr; })) << modes();
  quitAndStart();
  play();
  ASSERT_NE(place("c01_02a.hos"), nullptr);
  expectTheMillOilsItsWheel();
}

// The belfry's strongbox, a hidden-objects close-up, closed by its button,
// and the game quits while it shrinks away. The next start may open it
// again over the belfry, with its close button: the map button leaves it.
// Its shrinking used to be saved as a blocked close, and a hidden-objects
// close-up without its button can be left only by finding all its things.
TEST_F(SavedProgressTest, AStrongboxClosedAsTheGameQuitsCanBeLeftAfterwards) {
  start();
  app->setConfirmExit(true);
  play();
  Place* belfry = place("c01_03b.hos");
  ASSERT_NE(belfry, nullptr);
  clickItem(belfry, "strongbox");
  SceneMode* strongbox = closeUp("c01_01a_hos.hos");
  ASSERT_NE(strongbox, nullptr);
  ASSERT_TRUE(until([&] { return !(strongbox->*Place::opening()); }));
  const SmartPtr<Timer>& closing = strongbox->*Place::closing();
  strongbox->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
  ASSERT_TRUE(until([&] { return closing.get() != nullptr; }));
  app->requestQuit();
  GameMode* question = app->getTopMode();
  ASSERT_NE(dynamic_cast<HMExitConfirmMode*>(question), nullptr) << modes();
  question->onCallback(0, 0);
  ASSERT_TRUE(app->isQuitting());
  quitAndStart();
  play();
  belfry = place("c01_03b.hos");
  ASSERT_NE(belfry, nullptr);
  if (!scene("c01_01a_hos.hos")) clickItem(belfry, "strongbox");
  strongbox = closeUp("c01_01a_hos.hos");
  ASSERT_NE(strongbox, nullptr);
  ASSERT_TRUE(until([&] { return !(strongbox->*Place::opening()); }));
  strongbox->onCallback(SceneMode::CB_TO_MAP, 0);
  EXPECT_TRUE(until([&] { return map() && app->getTopMode() == static_cast<GameMode*>(map()); })) << modes();
}

// The mill's cupboard fills the bag; the chapel's niche and the miller's
// notes, close-ups that did not know the bag's things, used to empty it
// (and the notes to drop the belfry's flag the niche's hatch asks for):
// after a restart the bag and the flag are still there, and the hatch
// completes the niche.
TEST_F(SavedProgressTest, TheBagAndTheBelfrysFlagSurviveTheNicheTheNotesAndARestart) {
  start();
  play();
  emptyTheCupboard();

  Place* chapel = place("c01_03a.hos");
  clickItem(chapel, "plaque");
  // The diary opens the journal; the chapel is done only once it is read.
  clickItem(chapel, "diary");
  ASSERT_TRUE(until([&] { return dynamic_cast<JournalMode*>(app->getTopMode()) != nullptr; })) << modes();
  app->getTopMode()->endMode();
  ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(chapel) && !chapel->m_pProcessingItem; }));
  clickItem(chapel, "niche");
  SceneMode* niche = closeUp("c01_03a_niche.hos");
  niche->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
  ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(chapel); }));
  expectTheCupboardsThingsInTheBag(chapel);
  toMap();

  // The belfry's strongbox sets the flag the niche's hatch asks for.
  Place* belfry = place("c01_03b.hos");
  clickItem(belfry, "strongbox");
  SceneMode* strongbox = closeUp("c01_01a_hos.hos");
  clickItem(strongbox, "ring");
  clickItem(strongbox, "seal");
  ASSERT_TRUE(until([&] { return map() && app->getTopMode() == static_cast<GameMode*>(map()); }));

  Place* room = place("c01_puzzles.hos");
  clickItem(room, "magnifier");
  SceneMode* notes = closeUp("c01_puzzles_notes.hos");
  notes->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
  ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(room); }));
  expectTheCupboardsThingsInTheBag(room);
  EXPECT_TRUE(room->m_lGlobalConditions.containsValue("strongboxopened"));
  toMap();

  quitAndStart();
  play();
  Place* mill = place("c01_02a.hos");
  expectTheCupboardsThingsInTheBag(mill);
  EXPECT_TRUE(mill->m_lGlobalConditions.containsValue("strongboxopened"));
  toMap();
  chapel = place("c01_03a.hos");
  clickItem(chapel, "niche");
  niche = closeUp("c01_03a_niche.hos");
  clickItem(niche, "hatch");
  ASSERT_TRUE(until([&] { return log().find("Close Scene: c01_03a_niche.hos - completed") != std::string::npos; }));
  EXPECT_EQ(log().find("damaged"), std::string::npos) << log();
}

// The chapel, the last place, completed by its bell rope and left by the
// Map button as it plays out its end: the map moves on to the ending, the
// belfry done on the map. The press used to leave the chapel unended: the
// stage stayed, every place done and the ending never started.
TEST_F(SavedProgressTest, TheLastPlaceLeftForTheMapAsItCompletesStartsTheEnding) {
  start();
  Case* c = getCurrentProfile()->getCases()[1].get();
  Place* chapel = toTheChapelLeft(c);
  clickItem(chapel, "plaque");
  // The diary opens the journal; the chapel is done only once it is read.
  chapel = readTheDiaryAndClimb(chapel);
  ASSERT_FALSE(HasFailure()) << modes();
  // The climb did the niche: back in the chapel only the bell rope is left.
  EXPECT_TRUE(chapel->getItem("niche")->hTags.hasKey("notclickable"));
  clickItem(chapel, "bellrope", 0);
  ASSERT_TRUE(until([&] {
    return app->getTopMode() == static_cast<GameMode*>(chapel) && chapel->getSceneRecord()->isCompleted();
  })) << modes();
  chapel->onCallback(SceneMode::CB_TO_MAP, 0);
  // The bell rope's cutscene, skipped.
  ASSERT_TRUE(until([&] { return dynamic_cast<HMRealtimeCutscene*>(app->getTopMode()) != nullptr; })) << modes();
  app->getTopMode()->endMode();
  ASSERT_TRUE(until([&] { return c->getStage() == kPlacesStage + 1; })) << modes();
  EXPECT_NE(log().find("Close Scene: c01_03a.hos - completed"), std::string::npos);
  SmartPtr<HMStage> places = map()->getStages()[kPlacesStage];
  for (int i = 0; i < places->lScenes.size(); ++i) {
    SCOPED_TRACE(places->lScenes[i]->file.getChars());
    EXPECT_EQ(places->lScenes[i]->state, HMScene::STATE_DONE);
    EXPECT_FALSE(places->lScenes[i]->button->isVisible() && places->lScenes[i]->button->isEnabled());
  }
}

// The last step of the case (the chapel's plaque) and then, as a player
// who wants to go on, clicks on Hint every frame: the ending plays to its
// end, and only then does the case end and the title come back.
TEST_F(SavedProgressTest, ClicksOnTheHudAsTheCaseEndsDoNotSkipTheEnding) {
  start();
  Case* c = getCurrentProfile()->getCases()[1].get();
  Place* chapel = toTheChapelLeft(c);
  chapel = readTheDiaryAndClimb(chapel);
  ASSERT_FALSE(HasFailure()) << modes();
  clickItem(chapel, "bellrope");
  ASSERT_TRUE(until([&] { return dynamic_cast<HMRealtimeCutscene*>(app->getTopMode()) != nullptr; })) << modes();
  app->getTopMode()->endMode();
  ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(chapel) && !chapel->m_pProcessingItem; }));
  ASSERT_FALSE(chapel->getSceneRecord() && chapel->getSceneRecord()->isCompleted());
  // Every line of the list is struck; the full moon's Hint leads to the
  // plaque, and says nothing of filling up.
  HUD::current->resetHint();
  frame();
  ASSERT_TRUE(HUD::current->getHint()->isCharged());
  const int used = HUD::current->getHintUsages();
  app->platform->pushMouseMove(60, 748);
  app->platform->pushMouseButtonDown(1, 60, 748);
  app->platform->pushMouseButtonUp(1, 60, 748);
  frame();
  EXPECT_EQ(HUD::current->getHintUsages(), used + 1);
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(chapel)) << modes();
  Qel::List<SmartPtr<HOItem>> hinted = chapel->getHintableItems();
  ASSERT_EQ(hinted.size(), 1);
  EXPECT_EQ(std::string(hinted[0]->sName.getChars()), "plaque");
  clickItem(chapel, "plaque", 0);
  float played = 0.0f, length = -1.0f;
  std::string seen;
  for (int i = 0; i < 1800 && !dynamic_cast<MainMenu*>(app->getTopMode()); ++i) {
    app->platform->pushMouseMove(60, 748);
    app->platform->pushMouseButtonDown(1, 60, 748);
    app->platform->pushMouseButtonUp(1, 60, 748);
    frame();
    GameMode* top = app->getTopMode();
    if (auto* ending = dynamic_cast<HMCutscenePlayer*>(top)) {
      played = ending->getClock();
      length = ending->getScene()->length;
    }
    const std::string name = top ? typeid(*top).name() : "none";
    if (seen.find(name) == std::string::npos) seen += name + " ";
  }
  ASSERT_NE(dynamic_cast<MainMenu*>(app->getTopMode()), nullptr) << seen;
  ASSERT_GT(length, 0.0f) << "no ending: " << seen;
  // Its last frame seen on top is within a frame of its end.
  EXPECT_GE(played, length - 0.05f) << seen;
  EXPECT_EQ(c->getState(), Case::COMPLETED);
}

// A child plays the chapel until the moon is charged, takes the bell
// rope and is killed (SIGKILL) right after the frame of the find; the next
// start finds the rope found and the moon charged.
TEST_F(SavedProgressTest, AKillRightAfterTheBellRopesFindKeepsItFoundAndTheMoonCharged) {
  ASSERT_NO_FATAL_FAILURE(killedWhen([&] {
    Place* chapel = place("c01_03a.hos");
    if (!chapel || !until([&] { return HUD::current && HUD::current->getHint()->isCharged(); })) return false;
    clickItem(chapel, "bellrope", 0);
    for (int i = 0; i < 100 && chapel->getItem("bellrope")->nState != HO_STATE_FOUND; ++i) frame();
    return chapel->getItem("bellrope")->nState == HO_STATE_FOUND;
  }));
  Place* chapel = place("c01_03a.hos");
  ASSERT_NE(chapel, nullptr);
  EXPECT_TRUE(chapel->isRestored());
  EXPECT_EQ(chapel->getItem("bellrope")->nState, HO_STATE_FOUND);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(HUD::current->getHint()->isCharged());
  EXPECT_FLOAT_EQ(HUD::current->getHintPercentage(), 100.0f);
}

// A child takes the rope from the boat and is killed (SIGKILL) right after
// the frame the rope starts flying to the bag: the next start flies it
// again, into the bag. The flight was not on disk: the boat came back with
// the rope in it, as if never clicked.
TEST_F(SavedProgressTest, AKillWhileTheRopeFliesKeepsItOnItsWay) {
  ASSERT_NO_FATAL_FAILURE(killedWhen([&] {
    Place* bridge = place("c01_01a.hos");
    if (!bridge) return false;
    clickItem(bridge, "boat", 1);
    return bridge->m_pProcessingItem && bridge->m_pProcessingItem->sName == "boat" &&
           !bridge->m_hInventory.hasKey("rope");
  }));
  Place* bridge = place("c01_01a.hos");
  ASSERT_NE(bridge, nullptr);
  ASSERT_TRUE(until([&] { return !bridge->m_pProcessingItem; }));
  EXPECT_TRUE(bridge->m_hInventory.hasKey("rope"));
}

// A child finds the two ink drawings of the miller's notes and is killed
// (SIGKILL) right after the frame the close-up completes, before its end
// plays out: the next start holds the notes completed. The completion was
// on disk only with a later save.
TEST_F(SavedProgressTest, AKillRightAfterACloseUpCompletesKeepsItCompleted) {
  const Qel::String notesFile("c01_puzzles_notes.hos");
  ASSERT_NO_FATAL_FAILURE(killedWhen([&] {
    Place* room = place("c01_puzzles.hos");
    if (!room) return false;
    clickItem(room, "magnifier");
    SceneMode* notes = closeUp("c01_puzzles_notes.hos");
    if (!notes) return false;
    clickItem(notes, "inkkey");
    clickItem(notes, "inkbell", 0);
    return until([&] { return notes->getSceneRecord() && notes->getSceneRecord()->isCompleted(); });
  }));
  auto& table = getCurrentProfile()->getCases()[1]->getSceneTable();
  ASSERT_TRUE(table.hasKey(notesFile));
  const SmartPtr<HMSceneData> record = table.get(notesFile);
  EXPECT_TRUE(record->isCompleted() || record->isClosed());
}

// A close-up whose completing action makes its thing unclickable (the
// niche as first written), killed as it fades away done: the next start
// reopens it done and the chapel takes its completion. The close-up used to
// clear its completed flag before the chapel heard of it: the hatch could
// not be clicked again and the niche was never done.
TEST_F(SavedProgressTest, ACloseUpKilledAsItEndsIsTakenAsDoneByItsOpener) {
  const fs::path folder = home / "program";
  fs::create_directories(folder);
  const fs::path fixture = fs::path(HM_TEST_DATA_DIR) / "cutshort";
  for (const fs::directory_entry& entry : fs::directory_iterator(fixture))
    fs::create_symlink(entry.path(), folder / entry.path().filename());
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path()))
    if (!fs::exists(fixture / entry.path().filename()))
      fs::create_symlink(entry.path(), folder / entry.path().filename());
  fs::current_path(folder);
  ASSERT_NO_FATAL_FAILURE(killedWhen([&] {
    Place* chapel = place("c01_03a.hos");
    if (!chapel) return false;
    clickItem(chapel, "niche");
    auto* niche = dynamic_cast<Place*>(closeUp("c01_03a_niche.hos"));
    if (!niche) return false;
    clickItem(niche, "hatch", 0);
    // The frame on which it starts to fade away, its end played out.
    return until([&] {
      return scene("c01_03a_niche.hos") == niche && getCurrentProfile()->getSceneResultCode() == SRC_COMPLETED;
    });
  }));
  // The chapel (resumed, or entered from the map) takes the climb, done,
  // and leads on up to the belfry.
  if (!scene("c01_03a.hos")) ASSERT_NE(place("c01_03a.hos"), nullptr);
  EXPECT_TRUE(until([&] {
    return scene("c01_03b.hos") && app->getTopMode() == static_cast<GameMode*>(scene("c01_03b.hos"));
  })) << modes() << log();
}

// A child enters the bridge, where the tutorial is asked for (a player not
// asked yet) or its first tip used up, and is killed (SIGKILL) right after
// that frame: the next start holds the question asked and the tip used.
// Both were on disk only with a later save, and came again.
TEST_F(SavedProgressTest, AKillRightAfterTheTutorialsQuestionOrTipKeepsThemUsed) {
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "the tip" : "the question");
    const auto used = [asked] {
      HMProfile* player = getCurrentProfile();
      return asked ? player->getTipManager()->isTipShown("TutorialStart") : player->areTipsAsked();
    };
    ASSERT_NO_FATAL_FAILURE(killedWhen([&] {
      getCurrentProfile()->setTipsAsked(asked);
      getProfileStore()->saveProfiles();
      if (!place("c01_01a.hos")) return false;
      return until(used);
    }));
    EXPECT_TRUE(used());
    delete app;
    app = nullptr;
  }
}

// A child switches the difficulty in the options over the title, which uses
// up the tip about it, and is killed (SIGKILL) right after that frame: the
// next start holds the tip as used. Outside a case nothing was written.
TEST_F(SavedProgressTest, AKillRightAfterATipOverTheTitleKeepsItUsed) {
  const auto used = [] { return getCurrentProfile()->getTipManager()->isTipShown("TipCasualExpertMode"); };
  ASSERT_NO_FATAL_FAILURE(killedWhen(
      [&] {
        openOptionsDialog();
        app->getTopMode()->onCallback(HMGameOptionsDialog::ID_EXPERT, 0);
        frame();
        return used();
      },
      true));
  EXPECT_TRUE(used());
}

// A child uses the bridge's hint once it is charged and is killed (SIGKILL)
// right after that frame: the next start has the hint used, the meter
// charging again. The use was on disk only with a later save.
TEST_F(SavedProgressTest, AKillRightAfterAHintKeepsItUsed) {
  ASSERT_NO_FATAL_FAILURE(killedWhen([&] {
    Place* bridge = place("c01_01a.hos");
    if (!bridge || !until([&] { return HUD::current && HUD::current->getHint()->isCharged(); })) return false;
    HUD::current->onCallback(HUD::CB_HINT, 0);
    frame();
    return HUD::current->getHintUsages() == 1;
  }));
  ASSERT_NE(place("c01_01a.hos"), nullptr);
  frame();
  EXPECT_EQ(HUD::current->getHintUsages(), 1);
  EXPECT_FALSE(HUD::current->getHint()->isCharged());
}

// The riders puzzle over the back room shows a hint meter of its own; its
// hint used, the game saved meanwhile (a tip used) and the puzzle skipped,
// the room's meter is the room's: no hint used. The room saved the
// puzzle's meter as its own (used, or full again over a used one of its
// own).
TEST_F(SavedProgressTest, APuzzlesHintMeterIsNotItsPlaces) {
  start();
  play();
  Place* room = place("c01_puzzles.hos");
  ASSERT_NE(room, nullptr);
  clickItem(room, "figurines");
  auto* puzzle = dynamic_cast<Puzzle*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr) << modes();
  auto* decorator = dynamic_cast<HMPuzzleDecorator*>(dynamic_cast<HMSMM*>(room->getModeManager())->getDecorator(puzzle));
  ASSERT_NE(decorator, nullptr);
  ASSERT_TRUE(until([&] { return !decorator->isInitPending() && HUD::current->getHint()->isCharged(); }));
  HUD::current->onCallback(HUD::CB_HINT, 0);
  frame();
  ASSERT_EQ(HUD::current->getHintUsages(), 1);
  noteProgress();
  frame();
  decorator->getSkipTimer()->setRemaining(0.01f);
  ASSERT_TRUE(until([&] {
    if (app->getTopMode() != static_cast<GameMode*>(puzzle)) return true;
    SmartPtr<CustomButton> skip = decorator->getSkipButton();
    if (skip && skip->isVisible() && skip->isEnabled()) {
      const Point at = skip->getBounds().getCenter();
      app->platform->pushMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
      app->platform->pushMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
    }
    return false;
  })) << modes();
  ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(room); })) << modes();
  EXPECT_EQ(HUD::current->getHintUsages(), 0);
}

// Files saved by the game before these mends: after the mill's cupboard,
// the bag is there and oils the wheel; one whose bag the niche emptied
// still opens every place (the bag can't come back).
TEST_F(SavedProgressTest, FilesSavedBeforeTheMendStillOpen) {
  const fs::path config(getConfigFileName().getChars());
  fs::create_directories(config.parent_path());
  fs::copy_file(fs::path(HM_TEST_DATA_DIR) / "bag_after_cupboard.dat", config, fs::copy_options::overwrite_existing);
  start();
  ASSERT_NE(getCurrentProfile(), nullptr);
  EXPECT_EQ(std::string(getCurrentProfile()->getName().getChars()), "Ada");
  play();
  Place* mill = place("c01_02a.hos");
  // Its record, of the format before names, reads back under the script as
  // it is now (its things of the bag from the shared file): nothing is set
  // aside. Its cupboard's likewise.
  EXPECT_TRUE(mill->isRestored()) << log();
  auto* cupboard = new Place("c01_02b.hos");
  app->pushMode(cupboard);
  frame();
  EXPECT_TRUE(cupboard->isRestored()) << log();
  cupboard->onCallback(SceneMode::CB_CLOSE_BUTTON, 0);
  ASSERT_TRUE(until([&] { return app->getTopMode() == static_cast<GameMode*>(mill) && !mill->m_pProcessingItem; }));
  EXPECT_EQ(log().find("damaged record"), std::string::npos) << log();
  expectTheCupboardsThingsInTheBag(mill);
  // Saved when the cupboard handed out nails too: they are still carried.
  ASSERT_TRUE(mill->m_hInventoryCounts.hasKey("nail"));
  EXPECT_EQ(mill->m_hInventoryCounts.get("nail"), 2);
  // Its list is that of the script as it is now: a label for each thing and
  // the wheel's task, none for the groups of the script it was saved under.
  std::vector<std::string> names;
  Qel::List<SmartPtr<KLHOUILabel>> labels = mill->getLabelManager()->getLabels();
  for (int i = 0; i < labels.size(); ++i) names.push_back(labels[i]->getName().lower().getChars());
  EXPECT_EQ(names, (std::vector<std::string>{"cup", "coin", "candle", "wheel"}));
  mill->setCurrentItem(mill->getItem("oilcan"));
  clickItem(mill, "wheel");
  EXPECT_TRUE(mill->m_lConditions.containsValue("wheeloiled"));
  EXPECT_NE(mill->getLabelManager()->findLabel("wheel")->getState(), KLHOUILabel::STATE_OPEN);
  delete app;
  app = nullptr;

  fs::copy_file(fs::path(HM_TEST_DATA_DIR) / "bag_lost_at_niche.dat", config, fs::copy_options::overwrite_existing);
  fs::remove(latestConfigFileOf(config.c_str()).getChars());
  start();
  play();
  for (const char* file : {"c01_01a.hos", "c01_02a.hos", "c01_puzzles.hos", "c01_04c.hos", "c01_03a.hos"}) {
    SCOPED_TRACE(file);
    ASSERT_NE(place(file), nullptr);
    toMap();
  }
}

}  // namespace
