// The case map as the sample case's play leaves it: the belfry, reached by
// the chapel niche's hatch, appears on the map as a new open place on the
// way up (whether the plaque was read first or not), then stands on the
// map open to go back to, or done with its mark. Emptied as the chapel's
// last place, it says its end words once; the map, back, shows every place
// finished done from its first frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "anim/particle.h"
#include "journalmode.h"
#include "realgamekit.h"
#include "scene/openscenekit.h"

using Qel::SmartPtr;

namespace {

class MapAfterPlayTest : public realgame::RealGameTest {
 protected:
  // Scenes open to the tests: their message line is read.
  void SetUp() override {
    getScenePlayHooks().createSceneMode = [](const char* file, bool) -> GameMode* { return new OpenScene(file); };
    RealGameTest::SetUp();
  }
  // A new player's first step in the chapel is its niche's hatch (after
  // the plaque, when asked); the belfry it leads up to, once top. Notes
  // whether the map, on the way, showed the belfry appearing and then went
  // up to it.
  SceneMode* climbToTheBelfryFirst(bool plaqueFirst = false, bool chapelDoneFirst = false) {
    start();
    play();
    SceneMode* chapel = enter("c01_03a.hos");
    if (plaqueFirst) clickItem(chapel, "plaque");
    for (const char* step : {"bellrope", "diary"}) {
      if (!chapelDoneFirst) break;
      clickItem(chapel, step);
      backToTheChapel(chapel);
    }
    clickItem(chapel, "niche");
    clickItem(topScene("c01_03a_niche.hos"), "hatch", 0);
    shownAppearing = false;
    until([&] {
      SceneManager* m = map();
      if (m && app->getTopMode() == static_cast<GameMode*>(m)) {
        SmartPtr<HMScene> belfry = belfryOnTheMap();
        shownAppearing = shownAppearing || (belfry && belfry->state == HMScene::STATE_ENABLED &&
                                            m->getPlaceGoingTo() == belfry && !m->getFlashSprites().isEmpty());
      }
      return scene("c01_03b.hos") && app->getTopMode() == static_cast<GameMode*>(scene("c01_03b.hos"));
    });
    return topScene("c01_03b.hos");
  }
  // Plays what lies over the chapel (a cutscene, the journal) out.
  void backToTheChapel(SceneMode* chapel) {
    ASSERT_TRUE(until([&] {
      GameMode* top = app->getTopMode();
      if (dynamic_cast<HMRealtimeCutscene*>(top) || dynamic_cast<JournalMode*>(top)) top->endMode();
      return top == static_cast<GameMode*>(chapel);
    })) << modes();
  }
  // Emptied at once, the belfry was still shown open on the map on the way
  // up; back on the map it turns done, dimmed with its tick where it is.
  void emptyTheBelfryOnTheFirstClimb(bool plaqueFirst, bool chapelDoneFirst = false) {
    SceneMode* belfry = climbToTheBelfryFirst(plaqueFirst, chapelDoneFirst);
    ASSERT_NE(belfry, nullptr);
    EXPECT_TRUE(shownAppearing);
    clickItem(belfry, "strongbox");
    SceneMode* strongbox = topScene("c01_01a_hos.hos");
    clickItem(strongbox, "ring");
    clickItem(strongbox, "seal");
    // Back on the map (and, with the chapel not done, on into it).
    ASSERT_TRUE(until([&] { return map() && belfryOnTheMap() && belfryOnTheMap()->state == HMScene::STATE_DONE; }))
        << modes();
    SmartPtr<HMScene> place = belfryOnTheMap();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->state, HMScene::STATE_DONE);
    // The open place's done news plays.
    EXPECT_FALSE(map()->getFlashSprites().isEmpty());
    ASSERT_TRUE(place->donePicture && place->doneTick);
    EXPECT_TRUE(map()->hasSprite(place->donePicture));
    EXPECT_TRUE(map()->hasSprite(place->doneTick));
    EXPECT_TRUE(place->donePicture->isVisible());
    EXPECT_TRUE(place->donePicture->getDrawnBounds().contains(905, 150));
    // The done news is over with its flash: no spark, of its appearing on
    // the way up or of its end, stays over the place.
    ASSERT_TRUE(until([&] { return map()->getFlashSprites().isEmpty(); }));
    const Rect done = place->donePicture->getDrawnBounds();
    Qel::List<SmartPtr<Particle>>& sparks = map()->getParticles();
    for (int i = 0; i < sparks.size(); ++i) {
      SmartPtr<Sprite> spark = sparks[i]->getSprite();
      if (sparks[i]->isDead() || !spark || !spark->isVisible() || spark->getAlpha() <= 0.0f) continue;
      EXPECT_TRUE(spark->getDrawnBounds().intersect(done).isEmpty()) << "a spark over the done place";
    }
  }
  SceneMode* topScene(const char* file) {
    EXPECT_TRUE(until([&] { return scene(file) && app->getTopMode() == static_cast<GameMode*>(scene(file)); }))
        << file << ": " << modes();
    return scene(file);
  }
  SmartPtr<HMScene> belfryOnTheMap() {
    SmartPtr<HMStage> stage = map()->getStages()[kPlacesStage];
    for (int i = 0; i < stage->lScenes.size(); ++i)
      if (stage->lScenes[i]->file == "c01_03b.hos") return stage->lScenes[i];
    ADD_FAILURE() << "no belfry on the map";
    return SmartPtr<HMScene>();
  }
  void clickAt(const Point& p) {
    app->platform->pushMouseMove(static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
    app->platform->pushMouseButtonDown(1, static_cast<int>(p.x), static_cast<int>(p.y));
    app->platform->pushMouseButtonUp(1, static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
  }

  void emptyTheBelfryLastClickingTwice(const std::function<void()>& look);

  bool shownAppearing = false;
};

// Left by the Map button before its strongbox is emptied, the belfry
// (shown appearing on the way up) is on the map, and its picture takes the
// player back up.
TEST_F(MapAfterPlayTest, TheBelfryClimbedToFirstIsOnTheMapToGoBackTo) {
  ASSERT_NE(climbToTheBelfryFirst(), nullptr);
  EXPECT_TRUE(shownAppearing);
  toMap();
  SmartPtr<HMScene> belfry = belfryOnTheMap();
  ASSERT_TRUE(belfry);
  ASSERT_TRUE(until([&] { return belfry->button->isVisible() && belfry->button->isEnabled(); })) << belfry->state;
  EXPECT_EQ(belfry->state, HMScene::STATE_ENABLED);
  clickAt(belfry->button->getDrawnBounds().getCenter());
  EXPECT_NE(topScene("c01_03b.hos"), nullptr);
}

TEST_F(MapAfterPlayTest, TheBelfryDoneOnTheFirstClimbWasShownOpenAndKeepsItsMark) {
  emptyTheBelfryOnTheFirstClimb(false);
}

// The same when the plaque opened the belfry before the climb, and when
// the climb is the chapel's last step, which completes it.
TEST_F(MapAfterPlayTest, TheBelfryOpenedByThePlaqueIsShownOpenOnTheWayUp) { emptyTheBelfryOnTheFirstClimb(true); }

TEST_F(MapAfterPlayTest, TheBelfryReachedByTheChapelsLastStepIsShownOpenOnTheWayUp) {
  emptyTheBelfryOnTheFirstClimb(true, true);
}

// The belfry emptied as the chapel's last place: its strongbox's words
// read with a click, then the same box clicked again three frames after
// the end words come (a quick second click). Each frame until the map is
// top and still goes to `look`.
void MapAfterPlayTest::emptyTheBelfryLastClickingTwice(const std::function<void()>& look) {
  SceneMode* belfry = climbToTheBelfryFirst(true, true);
  ASSERT_NE(belfry, nullptr);
  clickItem(belfry, "strongbox");
  SceneMode* strongbox = topScene("c01_01a_hos.hos");
  clickItem(strongbox, "ring");
  clickItem(strongbox, "seal", 0);
  auto* said = static_cast<OpenScene*>(belfry);
  const std::string words = app->getString("PlaceDone");
  int clicks = 0, endFrames = 0;
  ASSERT_TRUE(until([&] {
    if (scene("c01_03b.hos") && app->getTopMode() == static_cast<GameMode*>(belfry) && belfry->isMessageShowing()) {
      const bool end = said->m_pMessageLabel->getText() == words.c_str();
      endFrames += end;
      if ((!end && clicks == 0 && said->m_pMessageLabel->getAlpha() >= 1.0f) || (end && clicks == 1 && endFrames == 3)) {
        ++clicks;
        clickAt(said->m_pMessageBack->getDrawnBounds().getCenter());
      }
    }
    look();
    SceneManager* m = map();
    return m && app->getTopMode() == static_cast<GameMode*>(m) && m->getFlashSprites().isEmpty();
  })) << modes();
  EXPECT_EQ(clicks, 2);
}

// The belfry says its end words on itself, once and in full sight, before
// it fades: the second click does not skip them.
TEST_F(MapAfterPlayTest, TheEmptiedBelfrySaysItsEndWordsOnceThoughClickedTwice) {
  int saidFrames = 0, sayings = 0;
  bool saying = false;
  SceneMode* belfry = nullptr;
  ASSERT_NO_FATAL_FAILURE(emptyTheBelfryLastClickingTwice([&] {
    if (!belfry && scene("c01_03b.hos")) belfry = scene("c01_03b.hos");
    if (!belfry || !scene("c01_03b.hos")) return;
    auto* said = static_cast<OpenScene*>(belfry);
    const bool now = app->getTopMode() == static_cast<GameMode*>(belfry) && belfry->isMessageShowing() &&
                     said->m_pMessageLabel->getText() == app->getString("PlaceDone") &&
                     said->m_pMessageLabel->getAlpha() > 0.9f;
    sayings += now && !saying;
    saidFrames += now;
    saying = now;
  }));
  EXPECT_EQ(sayings, 1);
  // Three seconds of them at least.
  EXPECT_GE(saidFrames, 90);
}

// From the first frame the map shows again, every place finished on the way
// (the chapel, the belfry) shows done, never open first.
TEST_F(MapAfterPlayTest, ThePlacesFinishedShowDoneFromTheMapsFirstFrame) {
  int mapFrames = 0;
  std::string undone;
  ASSERT_NO_FATAL_FAILURE(emptyTheBelfryLastClickingTwice([&] {
    SceneManager* m = map();
    int index = 0;
    while (m && app->getMode(index) != static_cast<GameMode*>(m)) ++index;
    if (!m || index > app->getLowestDrawnModeIndex()) return;
    ++mapFrames;
    SmartPtr<HMStage> stage = m->getStages()[kPlacesStage];
    Qel::Hash<Qel::String, SmartPtr<HMSceneData>>& table = getCurrentProfile()->getCurrentCase()->getSceneTable();
    for (int i = 0; i < stage->lScenes.size(); ++i) {
      SmartPtr<HMScene> place = stage->lScenes[i];
      const bool finished = table.hasKey(place->file) && table.get(place->file)->isCompleted();
      const bool shownDone = place->state == HMScene::STATE_DONE && place->donePicture &&
                             m->hasSprite(place->donePicture) && !place->button->isVisible();
      if (finished && !shownDone && undone.empty())
        undone = std::string(place->file.getChars()) + " in the map's frame " + std::to_string(mapFrames);
    }
  }));
  EXPECT_GT(mapFrames, 1);
  EXPECT_EQ(undone, "") << "shown open after it was finished";
}

}  // namespace
