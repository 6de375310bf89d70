// The case map as the sample case's play leaves it: the belfry, reached by
// the chapel niche's hatch, appears on the map as a new open place on the
// way up (whether the plaque was read first or not), then stands on the
// map open to go back to, or done with its mark.
#include <gtest/gtest.h>

#include "anim/particle.h"
#include "journalmode.h"
#include "realgamekit.h"

using Qel::SmartPtr;

namespace {

class MapAfterPlayTest : public realgame::RealGameTest {
 protected:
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

}  // namespace
