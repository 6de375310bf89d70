// The case map as the sample case's play leaves it: the belfry, reached
// first by the chapel niche's hatch rather than by the plaque, stands on
// the map open to go back to, or done with its mark.
#include <gtest/gtest.h>

#include "realgamekit.h"

using Qel::SmartPtr;

namespace {

class MapAfterPlayTest : public realgame::RealGameTest {
 protected:
  // A new player's first step in the chapel is its niche's hatch; the
  // belfry it leads up to, once top.
  SceneMode* climbToTheBelfryFirst() {
    start();
    play();
    SceneMode* chapel = enter("c01_03a.hos");
    clickItem(chapel, "niche");
    clickItem(topScene("c01_03a_niche.hos"), "hatch");
    return topScene("c01_03b.hos");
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
};

// Left by the Map button before its strongbox is emptied, the belfry
// appears on the map, and its picture takes the player back up.
TEST_F(MapAfterPlayTest, TheBelfryClimbedToFirstIsOnTheMapToGoBackTo) {
  ASSERT_NE(climbToTheBelfryFirst(), nullptr);
  toMap();
  SmartPtr<HMScene> belfry = belfryOnTheMap();
  ASSERT_TRUE(belfry);
  ASSERT_TRUE(until([&] { return belfry->button->isVisible() && belfry->button->isEnabled(); })) << belfry->state;
  EXPECT_EQ(belfry->state, HMScene::STATE_ENABLED);
  clickAt(belfry->button->getDrawnBounds().getCenter());
  EXPECT_NE(topScene("c01_03b.hos"), nullptr);
}

// Emptied at once, the belfry is done without the map ever having shown it
// open: the map shows where it is, dimmed with its tick.
TEST_F(MapAfterPlayTest, TheBelfryDoneOnTheFirstClimbKeepsItsMarkOnTheMap) {
  SceneMode* belfry = climbToTheBelfryFirst();
  ASSERT_NE(belfry, nullptr);
  clickItem(belfry, "strongbox");
  SceneMode* strongbox = topScene("c01_01a_hos.hos");
  clickItem(strongbox, "ring");
  clickItem(strongbox, "seal");
  ASSERT_TRUE(until([&] { return map() && app->getTopMode() == static_cast<GameMode*>(map()); })) << modes();
  SmartPtr<HMScene> place = belfryOnTheMap();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->state, HMScene::STATE_DONE);
  ASSERT_TRUE(place->donePicture && place->doneTick);
  EXPECT_TRUE(map()->hasSprite(place->donePicture));
  EXPECT_TRUE(map()->hasSprite(place->doneTick));
  EXPECT_TRUE(place->donePicture->isVisible());
  EXPECT_TRUE(place->donePicture->getDrawnBounds().contains(905, 150));
}

}  // namespace
