// The case map over the fixture map: a new case, result codes, stage
// advances, the case end, focus loss and the location ids.
#include <gtest/gtest.h>

#include <typeinfo>

#include "core/timer.h"
#include "dialogs/ingamemenu.h"
#include "gameplaykit.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "hmapp.h"
#include "hmoptionsdialog.h"
#include "qel2/error.h"

using gametest::ProfileFixture;
using gametest::TestSceneMode;

namespace {

class CaseMapTest : public ProfileFixture {
 protected:
  void play() {
    try {
      menu()->onCallback(MainMenu::ID_PLAY, 0);
      settle();
    } catch (const Qel::Exception& e) {
      FAIL() << "play: " << e.getMessage();
    }
  }
  std::string stack() {
    std::string out;
    for (int i = 0; i < app->getModeCount(); ++i) {
      GameMode* mode = app->getMode(i);
      out += std::string(typeid(*mode).name()) + " ";
    }
    return out;
  }
  std::string topScene() {
    TestSceneMode* scene = top<TestSceneMode>();
    return scene ? scene->file : "";
  }
  // The step's place is entered; from there back to the map and into the
  // first place again, for the next round.
  void enteredTheStepsPlaceThenBackToTheFirst(SceneManager* m) {
    settle();
    EXPECT_EQ(topScene(), "c01_02.hos") << stack();
    TestSceneMode::finish(SRC_BACK_TO_MAP);
    settle();
    m->onCallback(8101, 0);
    settle();
  }
  std::string raisedBy(int code) {
    try {
      TestSceneMode::finishRaw(code);
    } catch (const Qel::Exception& e) {
      return e.getMessage();
    }
    return "";
  }
  // The case-solved box covers none of the title's buttons, all in sight.
  void expectClearOfTheButtons(HMTipMode* box) {
    const Rect at = box->getBox()->getDrawnBounds();
    const Qel::List<Qel::SmartPtr<Sprite>> buttons = menu()->getControls();
    ASSERT_EQ(buttons.size(), 4);
    for (int i = 0; i < buttons.size(); ++i) {
      EXPECT_TRUE(buttons[i]->isVisible()) << i;
      EXPECT_FALSE(at.intersects(buttons[i]->getDrawnBounds()))
          << i << " " << at.toString().getChars() << " " << buttons[i]->getDrawnBounds().toString().getChars();
    }
  }
  int stateOf(int stage, int scene) { return map()->getStages().get(stage)->lScenes.get(scene)->state; }
  // Where the player is: the map, or the scene on top.
  std::string leaveThePlaceAStepWentTo(int code);
  // A new player plays the first two stages; the last, a push stage, starts
  // its scene.
  void playToTheLastStage(const std::map<std::string, gametest::Files>& packs = gametest::playPacks()) {
    startWithProfile(packs);
    play();
    complete("c01_01a.hos");
    complete("c01_02.hos");
    TestSceneMode::finish(SRC_COMPLETED);
    complete("c01_03.hos");
    complete("c01_04.hos");
    map()->onCallback(8201, 0);
    settle();
    TestSceneMode::finish(SRC_COMPLETED);
    settle();
  }
};

TEST_F(CaseMapTest, ANewCaseStartsItsFirstSceneAtOnceAfterASave) {
  startWithProfile();
  play();
  ASSERT_NE(map(), nullptr);
  EXPECT_EQ(topScene(), "c01_01a.hos") << stack();
  EXPECT_EQ(TestSceneMode::started(), std::vector<std::string>{"c01_01a.hos"});
  Qel::Hash<Qel::String, bool>& flags = currentCase()->getSceneFlags();
  EXPECT_TRUE(flags.get("c01_01a.hos"));
  EXPECT_FALSE(flags.get("c01_02.hos"));
  EXPECT_TRUE(flags.get("dummy_btn"));
  EXPECT_EQ(stateOf(0, 0), HMScene::STATE_ENABLED);
  EXPECT_EQ(stateOf(0, 1), HMScene::STATE_LOCKED);
  EXPECT_EQ(stateOf(1, 0), HMScene::STATE_LOCKED);
  EXPECT_EQ(savedPoint(), "first=1 state=2 stage=0 scene=c01_01a.hos");
}

TEST_F(CaseMapTest, FinishingTheStageAdvancesAndIdsAnswerOnlyWhileEnabled) {
  startWithProfile();
  play();
  SceneManager* m = map();
  currentCase()->getSceneFlags().set("c01_02.hos", true);
  complete("c01_01a.hos");
  TestSceneMode::finish(SRC_COMPLETED);
  EXPECT_EQ(app->getTopMode(), m);
  EXPECT_EQ(currentCase()->getStage(), 0);
  EXPECT_EQ(stateOf(0, 0), HMScene::STATE_DONE);
  // The second location appears: its button answers once the animation ends.
  EXPECT_EQ(stateOf(0, 1), HMScene::STATE_ENABLED);
  EXPECT_FALSE(m->getFlashSprites().isEmpty());
  Qel::SmartPtr<HMScene> second = m->getStages().get(0)->lScenes.get(1);
  EXPECT_FALSE(second->button->isEnabled());
  settle(700);
  EXPECT_TRUE(second->button->isEnabled());
  EXPECT_TRUE(m->getFlashSprites().isEmpty());

  // Stage 2's third scene is not enabled yet.
  m->onCallback(8203, 0);
  EXPECT_EQ(app->getTopMode(), m);
  m->onCallback(8102, 0);
  settle();
  EXPECT_EQ(topScene(), "c01_02.hos");
  complete("c01_02.hos");
  TestSceneMode::finish(SRC_COMPLETED);
  EXPECT_EQ(currentCase()->getStage(), 1);
  EXPECT_EQ(savedPoint(), "first=1 state=2 stage=1 scene=");
  EXPECT_EQ(stateOf(0, 1), HMScene::STATE_DONE);
  EXPECT_EQ(stateOf(1, 2), HMScene::STATE_ENABLED);
  m->onCallback(8203, 0);
  settle();
  EXPECT_EQ(topScene(), "c01_04.hos");
  // Back to the map by its button in a normal stage.
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  EXPECT_EQ(app->getTopMode(), m);
  EXPECT_EQ(currentCase()->getCurrentScene(), Qel::String(""));
}

// A location done before its appearing on the map has ended (reached from
// another place meanwhile) stays done when the appearing ends: its button
// used to come back open, answering nothing.
TEST_F(CaseMapTest, ALocationDoneWhileItAppearsStaysDone) {
  startWithProfile();
  play();
  SceneManager* m = map();
  currentCase()->getSceneFlags().set("c01_02.hos", true);
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  ASSERT_EQ(stateOf(0, 1), HMScene::STATE_ENABLED);
  ASSERT_FALSE(m->getFlashSprites().isEmpty());
  Qel::SmartPtr<HMStage> stage = m->getStages().get(0);
  Qel::SmartPtr<HMScene> second = stage->lScenes.get(1);
  complete("c01_02.hos");
  m->setSceneEnabled(stage, second, false, true);
  settle(700);
  EXPECT_EQ(stateOf(0, 1), HMScene::STATE_DONE);
  EXPECT_FALSE(second->button->isEnabled());
  EXPECT_FALSE(second->button->isVisible());
}

// A done place's button leaves the map; its picture stays dimmed where it
// was, with a tick, whether the map showed it open or it was done from
// another place, and in the stages behind the current one.
TEST_F(CaseMapTest, ADonePlaceLeavesItsPictureDimmedWithATickWhereItWas) {
  std::map<std::string, gametest::Files> packs = gametest::playPacks();
  packs["common.dat"]["map_done_tick.png"] = gametest::png(20, 20, 60, 150, 60);
  startWithProfile(packs);
  play();
  SceneManager* m = map();
  Qel::SmartPtr<HMStage> first = m->getStages().get(0);
  const auto expectMark = [&](Qel::SmartPtr<HMScene> scene, bool marked) {
    SCOPED_TRACE(scene->file.getChars());
    if (!marked) {
      EXPECT_FALSE(scene->donePicture && m->hasSprite(scene->donePicture));
      EXPECT_FALSE(scene->doneTick && m->hasSprite(scene->doneTick));
      return;
    }
    ASSERT_TRUE(scene->donePicture && scene->doneTick);
    EXPECT_TRUE(m->hasSprite(scene->donePicture));
    EXPECT_TRUE(m->hasSprite(scene->doneTick));
    EXPECT_TRUE(scene->donePicture->isVisible());
    EXPECT_FALSE(scene->button->isVisible());
    EXPECT_LT(scene->donePicture->getAlpha(), 1.0f);
    EXPECT_GT(scene->donePicture->getAlpha(), 0.3f);
    EXPECT_EQ(scene->donePicture->getPosition(), scene->button->getPosition());
    EXPECT_EQ(scene->donePicture->getImage()->getWidth(), scene->button->getImage()->getWidth());
    const Rect place = scene->donePicture->getDrawnBounds();
    const Point tick = scene->doneTick->getPosition();
    EXPECT_TRUE(place.contains(static_cast<int>(tick.x), static_cast<int>(tick.y)));
  };
  // Done from another place while the map had it locked.
  complete("c01_02.hos");
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  ASSERT_EQ(stateOf(0, 1), HMScene::STATE_DONE);
  expectMark(first->lScenes.get(1), true);
  expectMark(first->lScenes.get(0), false);
  const Qel::SmartPtr<Sprite> before = first->lScenes.get(1)->donePicture;

  // Done while open: the stage moves on, the marks behind it stay, one each.
  m->onCallback(8101, 0);
  settle();
  complete("c01_01a.hos");
  TestSceneMode::finish(SRC_COMPLETED);
  settle(700);
  ASSERT_EQ(currentCase()->getStage(), 1);
  expectMark(first->lScenes.get(0), true);
  expectMark(first->lScenes.get(1), true);
  EXPECT_TRUE(before == first->lScenes.get(1)->donePicture || !m->hasSprite(before));
  expectMark(m->getStages().get(1)->lScenes.get(0), false);
}

TEST_F(CaseMapTest, PushStageLeavesOnCodeThreeAndTheLastStageEndsTheCase) {
  playToTheLastStage();
  // The push stage started its scene while being built.
  EXPECT_EQ(currentCase()->getStage(), 2);
  EXPECT_EQ(topScene(), "c01_05.hos");
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  EXPECT_EQ(map(), nullptr);
  EXPECT_EQ(app->getTopMode(), menu());
  EXPECT_EQ(savedPoint(), "first=1 state=2 stage=2 scene=");

  // Play again: the push stage starts its scene; finishing it ends the case.
  play();
  EXPECT_EQ(topScene(), "c01_05.hos");
  complete("c01_05.hos");
  TestSceneMode::finish(SRC_COMPLETED);
  EXPECT_EQ(currentCase()->getState(), Case::COMPLETED);
  EXPECT_EQ(savedPoint(), "first=1 state=3 stage=2 scene=");
  ASSERT_NE(map(), nullptr);
  ASSERT_NE(map()->getCaseEndTimer(), nullptr);
  // Its words stand 3 s over the black, then the title.
  settle(2000);
  ASSERT_NE(map(), nullptr);
  settle(3000);
  EXPECT_EQ(map(), nullptr);
  EXPECT_NE(dynamic_cast<HMTipMode*>(app->getTopMode()), nullptr) << stack();
  EXPECT_EQ(app->getMode(1), menu());
  EXPECT_EQ(getCurrentProfile()->getCases().get(1)->getState(), Case::COMPLETED);
}

// The packs with the title's buttons as the game draws them: screen-sized
// pictures, each storing only its button, where the title shows it.
std::map<std::string, gametest::Files> titlePacks() {
  std::map<std::string, gametest::Files> packs = gametest::playPacks();
  const struct {
    const char* name;
    int x, y, w, h;
  } buttons[] = {{"mm_play", 350, 300, 220, 64},
                 {"mm_options", 360, 384, 200, 54},
                 {"mm_exit", 360, 458, 200, 54},
                 {"mm_change_profile_normal", 32, 690, 240, 48}};
  for (const auto& b : buttons) {
    packs["common.dat"][std::string(b.name) + ".png"] = gametest::png(b.w, b.h, 90, 60, 130);
    packs["common.dat"][std::string(b.name) + ".spec"] =
        "vcanvas 1024 768 " + std::to_string(b.x) + " " + std::to_string(b.y) + "\n";
  }
  return packs;
}

// Once the case has ended the map has no place left to show: from the end
// to the title no frame shows it uncovered, and the cover says the case is
// solved. Play on the solved case tells so, and plays nothing again.
TEST_F(CaseMapTest, AnEndedCaseNeverShowsItsEmptyMap) {
  playToTheLastStage(titlePacks());
  ASSERT_EQ(topScene(), "c01_05.hos");
  int framesSeen = 0;
  // Every frame until the title is top: the map, where drawn, lies under
  // its black cover, the topmost of its sprites, over the whole screen.
  const auto watch = [&](int ms) {
    for (int t = 0; t < ms && !(dynamic_cast<HMTipMode*>(app->getTopMode()) && !map()); t += 20) {
      frame(20);
      SceneManager* m = map();
      if (!m) continue;
      int index = 0;
      while (app->getMode(index) != m) ++index;
      if (index > app->getLowestDrawnModeIndex()) continue;
      ++framesSeen;
      Qel::SmartPtr<Sprite> cover = m->getCaseEndCover();
      ASSERT_TRUE(cover) << "frame " << framesSeen;
      EXPECT_TRUE(cover->isVisible());
      EXPECT_EQ(cover->getAlpha(), 1.0f);
      const Rect covered = cover->getBounds();
      EXPECT_TRUE(covered.left <= 0 && covered.top <= 0 && covered.right >= 1024 && covered.bottom >= 768);
      // Over it only the words that the case is solved.
      Qel::SmartPtr<TextArea> words = m->getCaseEndWords();
      ASSERT_TRUE(words) << "frame " << framesSeen;
      EXPECT_NE(std::string(words->getText().getChars()), "");
      // In the middle of the screen, as every caption stands.
      const int middle = static_cast<int>(words->getPosition().x) + words->getFont()->getTextWidth(words->getText().getChars()) / 2;
      EXPECT_NEAR(middle, 512, 2) << "frame " << framesSeen;
      const Qel::List<Qel::SmartPtr<Sprite>> sprites = m->getSprites();
      for (int i = 0; i < sprites.size(); ++i)
        if (sprites[i] != Qel::SmartPtr<Sprite>(words.get())) EXPECT_LE(sprites[i]->getLayer(), cover->getLayer());
    }
  };
  complete("c01_05.hos");
  TestSceneMode::finish(SRC_COMPLETED);
  watch(6000);
  EXPECT_EQ(currentCase()->getState(), Case::COMPLETED);
  EXPECT_GT(framesSeen, 0);
  // The title, reached from the end, says once that the case is solved: a
  // dialog box beside the title's buttons, which stay in sight.
  auto* solved = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(solved, nullptr) << stack();
  EXPECT_NE(std::string(solved->getText().getChars()).find("solved"), std::string::npos);
  EXPECT_EQ(app->getMode(1), menu());
  expectClearOfTheButtons(solved);
  solved->endMode();
  frame(20);
  ASSERT_EQ(app->getTopMode(), menu());
  // Once: another mode over the title and away again tells nothing more.
  app->pushMode(new GameMode());
  app->getTopMode()->endMode();
  frame(20);
  EXPECT_EQ(app->getTopMode(), menu());
  // Play again: the title says the case is solved and stays; no map, no
  // ending again.
  for (int again = 0; again < 2; ++again) {
    menu()->onCallback(MainMenu::ID_PLAY, 0);
    auto* told = dynamic_cast<HMTipMode*>(app->getTopMode());
    ASSERT_NE(told, nullptr) << stack();
    EXPECT_NE(std::string(told->getText().getChars()).find("solved"), std::string::npos);
    expectClearOfTheButtons(told);
    EXPECT_EQ(map(), nullptr);
    told->endMode();
    frame(20);
    EXPECT_EQ(app->getTopMode(), menu());
    EXPECT_EQ(currentCase()->getState(), Case::COMPLETED);
  }
}

// A stage the map does not hold is logged and the map's last stage taken;
// the rest of the player's progress stays.
TEST_F(CaseMapTest, AStageBeyondTheMapIsTheLastStage) {
  startWithProfile();
  getCurrentProfile()->setCurrentCase(getCurrentProfile()->getCases()[1]);
  currentCase()->setStage(99);
  complete("c01_01a.hos");
  currentCase()->getSceneFlags().set("c01_02.hos", true);
  play();
  ASSERT_NE(map(), nullptr) << stack();
  EXPECT_EQ(currentCase()->getStage(), map()->getStages().size() - 1);
  EXPECT_TRUE(currentCase()->getSceneTable().get("c01_01a.hos")->isCompleted());
  EXPECT_TRUE(currentCase()->getSceneFlags().get("c01_02.hos"));
  EXPECT_NE(logText().find("Stage 99 not in the map"), std::string::npos);
}

// A scene asking for another (code 4): a locked scene of the stage starts
// and is open on the map afterwards; one of another stage, unknown or done
// leaves the player on the map.
TEST_F(CaseMapTest, CodeFourGoesToTheSceneAskedForInTheStage) {
  startWithProfile();
  play();
  ASSERT_EQ(topScene(), "c01_01a.hos");
  const auto ask = [&](const char* name) {
    getCurrentProfile()->getSceneRequest().add(name);
    EXPECT_EQ(raisedBy(SRC_GO_TO_SCENE), "");
    settle();
    EXPECT_TRUE(getCurrentProfile()->getSceneRequest().isEmpty());
  };
  ask("C01_02.HOS");
  EXPECT_EQ(topScene(), "c01_02.hos") << stack();
  EXPECT_EQ(std::string(currentCase()->getCurrentScene().getChars()), "c01_02.hos");
  EXPECT_TRUE(currentCase()->getSceneFlags().get("c01_02.hos"));
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  settle();
  EXPECT_EQ(stateOf(0, 1), HMScene::STATE_ENABLED);
  for (const char* stays : {"c01_03.hos", "nosuch.hos", "c01_02.hos"}) {
    SCOPED_TRACE(stays);
    if (std::string(stays) == "c01_02.hos") complete("c01_02.hos");
    map()->onCallback(8101, 0);  // the first place again
    settle();
    ASSERT_EQ(topScene(), "c01_01a.hos") << stack();
    ask(stays);
    EXPECT_EQ(app->getTopMode(), map()) << stack();
    EXPECT_EQ(std::string(currentCase()->getCurrentScene().getChars()), "");
    EXPECT_NE(logText().find("Scene '" + std::string(stays) + "' asked for is not open in this stage"),
              std::string::npos);
  }
}

// The first place's step goes to the second, which is left with the code.
std::string CaseMapTest::leaveThePlaceAStepWentTo(int code) {
  startWithProfile();
  play();
  if (topScene() != "c01_01a.hos") return "not in the first place: " + stack();
  getCurrentProfile()->getSceneRequest().add("c01_02.hos");
  TestSceneMode::finish(SRC_GO_TO_SCENE);
  settle();
  if (topScene() != "c01_02.hos") return "not in the second place: " + stack();
  if (code == SRC_COMPLETED) complete("c01_02.hos");
  TestSceneMode::finish(code);
  settle();
  return app->getTopMode() == map() ? "the map" : topScene();
}

// A place a scene's step went to, once done, leads back to that scene
// while it is not done; left by the map button it leaves the player on
// the map.
TEST_F(CaseMapTest, APlaceAStepWentToLeadsBackWhenDone) {
  EXPECT_EQ(leaveThePlaceAStepWentTo(SRC_COMPLETED), "c01_01a.hos");
  EXPECT_EQ(stateOf(0, 1), HMScene::STATE_DONE);
}

TEST_F(CaseMapTest, APlaceAStepWentToLeftByTheMapButtonStaysOnTheMap) {
  EXPECT_EQ(leaveThePlaceAStepWentTo(SRC_BACK_TO_MAP), "the map");
}

// A place a step goes to is entered as from the map: the map shows it
// with its name first, whether it appears (locked) or flashes (open), for
// long enough to read, and goes there then. An open one used to be entered at once, its
// name never shown.
TEST_F(CaseMapTest, APlaceAStepGoesToIsShownOnTheMapWithItsNameFirst) {
  startWithProfile();
  play();
  SceneManager* m = map();
  Qel::SmartPtr<HMScene> second = m->getStages().get(0)->lScenes.get(1);
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "locked");
    ASSERT_EQ(topScene(), "c01_01a.hos") << stack();
    ASSERT_EQ(second->state, open ? HMScene::STATE_ENABLED : HMScene::STATE_LOCKED);
    getCurrentProfile()->getSceneRequest().add("c01_02.hos");
    TestSceneMode::finish(SRC_GO_TO_SCENE);
    frame(50);
    EXPECT_EQ(app->getTopMode(), m) << stack();
    EXPECT_FALSE(m->getFlashSprites().isEmpty());
    // Shown open long enough to read its name before the map goes there.
    int shown = 0;
    for (int t = 0; t < 4000 && app->getTopMode() == m; t += 50) {
      if (second->button->isVisible() && second->state == HMScene::STATE_ENABLED) shown += 50;
      frame(50);
    }
    EXPECT_GE(shown, 1400);
    // Left for the place with its name (the fixture's on its button) shown.
    EXPECT_TRUE(second->button->isVisible());
    if (second->label) EXPECT_TRUE(second->label->isVisible());
    enteredTheStepsPlaceThenBackToTheFirst(m);
  }
}

// Every place entered is given its name to show, however it is entered:
// the first place of a new case, from the map, by a step, from a save.
TEST_F(CaseMapTest, EachPlaceEnteredIsNamed) {
  startWithProfile();
  play();
  const auto entered = [&] {
    TestSceneMode* scene = top<TestSceneMode>();
    return scene ? scene->file + " " + scene->name : "none: " + stack();
  };
  EXPECT_EQ(entered(), "c01_01a.hos First");
  // By a step.
  getCurrentProfile()->getSceneRequest().add("c01_02.hos");
  TestSceneMode::finish(SRC_GO_TO_SCENE);
  settle();
  EXPECT_EQ(entered(), "c01_02.hos Second");
  // From the map.
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  settle();
  map()->onCallback(8101, 0);
  settle();
  EXPECT_EQ(entered(), "c01_01a.hos First");
  // From a save made inside the second place (the game ended there): the
  // map resumes it.
  TestSceneMode::finish(SRC_SAVE_AND_EXIT);
  settle();
  ASSERT_EQ(map(), nullptr) << stack();
  currentCase()->setCurrentScene("c01_02.hos");
  play();
  EXPECT_EQ(entered(), "c01_02.hos Second");
}

// While the map shows where a step goes, a caption under its title names
// the place, for as long as the map waits there; a click there goes at
// once.
TEST_F(CaseMapTest, TheMapSaysWhereAStepGoesAndAClickGoesThereAtOnce) {
  startWithProfile();
  play();
  SceneManager* m = map();
  Qel::SmartPtr<HMScene> second = m->getStages().get(0)->lScenes.get(1);
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "a click" : "waited");
    ASSERT_EQ(topScene(), "c01_01a.hos") << stack();
    getCurrentProfile()->getSceneRequest().add("c01_02.hos");
    TestSceneMode::finish(SRC_GO_TO_SCENE);
    frame(50);
    ASSERT_EQ(app->getTopMode(), m) << stack();
    const CaptionPlate& caption = m->getGoingToCaption();
    ASSERT_TRUE(caption.text);
    EXPECT_STREQ(caption.text->getText().getChars(), "On to the Second");
    // Below the map's title (to y 86), above the places.
    EXPECT_GE(caption.edge->getDrawnBounds().top, 88);
    EXPECT_LT(caption.plate->getDrawnBounds().bottom, 160);
    // Shown until the map goes there, after its full wait or the click.
    int waited = 0;
    for (; waited < 6000 && app->getTopMode() == m; waited += 50) {
      EXPECT_TRUE(caption.isShowing()) << waited;
      // Once it has appeared (its flash over).
      if (click && second->button->isVisible() && m->getFlashSprites().isEmpty()) {
        app->platform->pushMouseButtonDown(1, 700, 600);
        app->platform->pushMouseButtonUp(1, 700, 600);
        frame(20);
        break;
      }
      frame(50);
    }
    if (click)
      EXPECT_LT(waited, 1000);
    else
      EXPECT_GE(waited, static_cast<int>(SceneManager::SHOW_BEFORE_ENTER * 1000));
    EXPECT_NE(app->getTopMode(), m);
    EXPECT_FALSE(caption.isShowing());
    enteredTheStepsPlaceThenBackToTheFirst(m);
  }
}

// A place done before the player saw it open on the map (done from another
// place) shows its name with its tick once; one seen open does not.
TEST_F(CaseMapTest, APlaceFirstSeenDoneShowsItsNameWithItsTickOnce) {
  const char* places =
      "stageset\nscene ho c01_01a.hos 100 100 First\nscene ho c01_02.hos 200 100 Second loc\nnotstarting\n"
      "scene ho c01_03.hos 300 100 Third loc\nnotstarting\n";
  std::map<std::string, gametest::Files> packs = gametest::playPacks(places);
  packs["common.dat"]["map_done_tick.png"] = gametest::png(20, 20, 60, 150, 60);
  startWithProfile(packs);
  play();
  SceneManager* m = map();
  Qel::SmartPtr<HMScene> second = m->getStages().get(0)->lScenes.get(1);
  Qel::SmartPtr<HMScene> third = m->getStages().get(0)->lScenes.get(2);
  const auto nameShown = [&](Qel::SmartPtr<HMScene> scene) {
    return m->hasSprite(scene->label) && scene->label->isVisible() && scene->label->getAlpha() > 0.0f;
  };
  // Done from the first place while locked on the map.
  complete("c01_02.hos");
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  ASSERT_EQ(second->state, HMScene::STATE_DONE);
  ASSERT_TRUE(second->doneTick && m->hasSprite(second->doneTick));
  EXPECT_TRUE(nameShown(second));
  settle(static_cast<int>(SceneManager::DONE_NAME_SECONDS * 1000) - 100);
  EXPECT_TRUE(nameShown(second));
  settle(1000);
  EXPECT_FALSE(nameShown(second));
  // Once: back on the map again, the name stays away.
  m->onCallback(8101, 0);
  settle();
  TestSceneMode::finish(SRC_BACK_TO_MAP);
  settle(100);
  EXPECT_FALSE(nameShown(second));
  // Seen open on the map on the way there, then done: no name.
  m->onCallback(8101, 0);
  settle();
  getCurrentProfile()->getSceneRequest().add("c01_03.hos");
  TestSceneMode::finish(SRC_GO_TO_SCENE);
  settle(6000);
  ASSERT_EQ(topScene(), "c01_03.hos") << stack();
  complete("c01_03.hos");
  TestSceneMode::finish(SRC_COMPLETED);
  settle(100);
  ASSERT_EQ(third->state, HMScene::STATE_DONE);
  EXPECT_FALSE(nameShown(third));
}

TEST_F(CaseMapTest, CodeFiveRaises) {
  startWithProfile();
  play();
  EXPECT_EQ(raisedBy(SRC_NO_HANDLER), "SceneManager:: Unknown scene result code 5");
}

TEST_F(CaseMapTest, FocusLossPausesOnlyOverTheMap) {
  startWithProfile();
  play();
  // A scene on top: nothing opens.
  app->onAppDeactivate();
  EXPECT_EQ(topScene(), "c01_01a.hos");
  TestSceneMode::finish(SRC_NONE);
  ASSERT_EQ(app->getTopMode(), map());
  app->onAppDeactivate();
  EXPECT_NE(top<InGameMenu>(), nullptr);
  // A second loss with the menu up opens no second menu.
  const int count = app->getModeCount();
  app->onAppDeactivate();
  EXPECT_EQ(app->getModeCount(), count);
}

// Switching the display mode restarts the window, which loses and regains
// the focus while the options are open over the pause menu of a location.
TEST_F(CaseMapTest, TheWindowRestartUnderTheOptionsOpensNoSecondMenu) {
  std::map<std::string, gametest::Files> packs = gametest::playPacks();
  for (const char* name : {"popup_game_options", "btn_round_unselected", "btn_round_selected", "slider_empty_bar",
                           "slider_full_bar", "slider_handle"})
    packs["common.dat"][std::string(name) + ".png"] = gametest::png(40, 30, 90, 60, 120);
  startWithProfile(packs);
  play();
  ASSERT_NE(top<TestSceneMode>(), nullptr);
  openInGameMenu(map());
  openOptionsDialog();
  auto* options = top<HMGameOptionsDialog>();
  ASSERT_NE(options, nullptr);
  options->onCallback(HMGameOptionsDialog::ID_FULLSCREEN, 0);
  app->onAppDeactivate();
  app->onAppActivate();
  settle(200);
  EXPECT_EQ(app->getTopMode(), options) << stack();
  int menus = 0;
  for (int i = 0; i < app->getModeCount(); ++i) menus += dynamic_cast<InGameMenu*>(app->getMode(i)) ? 1 : 0;
  EXPECT_EQ(menus, 1) << stack();
  // OK closes the options; the one menu is top again.
  options->onCallback(HMGameOptionsDialog::ID_OK, 0);
  settle(200);
  EXPECT_NE(top<InGameMenu>(), nullptr) << stack();
}

TEST_F(CaseMapTest, SaveAndExitFromThePauseMenuEndsTheModesAboveAndTheMap) {
  startWithProfile();
  play();
  // The pause menu over the scene; its save-and-exit reaches the map.
  app->pushMode(new InGameMenu(map(), nullptr, 4096));
  map()->onCallback(SceneManager::ID_SAVE_AND_EXIT, 0);
  EXPECT_EQ(map(), nullptr);
  EXPECT_EQ(app->getTopMode(), menu());
  EXPECT_EQ(savedPoint(), "first=1 state=2 stage=0 scene=");
}

TEST_F(CaseMapTest, TheMapTipShowsOnceOverANormalStage) {
  gametest::removeTestScenePlay();
  startWithProfile();
  getCurrentProfile()->setTipsEnabled(true);
  play();
  ASSERT_NE(map(), nullptr);
  EXPECT_TRUE(getCurrentProfile()->getTipManager()->isTipShown("TipMap"));
  // The tip points at the enabled locations.
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_GT(tip->getTipData()->arrows.size(), 0);
}

TEST_F(CaseMapTest, WithoutScenePlayEnteringALocationOnlyLogs) {
  gametest::removeTestScenePlay();
  startWithProfile();
  play();
  ASSERT_EQ(app->getTopMode(), map());
  EXPECT_FALSE(getCurrentProfile()->isFirstSceneStarted());
  EXPECT_EQ(currentCase()->getCurrentScene(), Qel::String(""));
  EXPECT_NE(logText().find("P: No scene play for 'c01_01a.hos'\n"), std::string::npos);
}

}  // namespace
