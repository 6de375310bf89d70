// The scope effect's strips and views, the magnifying glass, and the scene's
// scope: registering, showing over the scene, toggling.
#include "hocore/scopeeffect.h"

#include <cmath>

#include "hoplaykit.h"

using namespace hotest;

namespace {

class ScopeTest : public HOPlayTest {
 protected:
  void SetUp() override {
    HOPlayTest::SetUp();
    block("glass", 0, 0, 12, 12);
    // Scene art at twice the screen size: shown at half size.
    SmartPtr<Image> big = app->createImage(400, 300, false);
    big->fill(Color(90, 90, 90, 255));
    app->registerImage("big", big, true);
  }
  PlayCore* glassScene(const std::string& extra = "") {
    live = loadAs<PlayCore>("MagGlass glass 6 6 2 40 40 5 6\nBackground big\n" + extra);
    live->buildScene();
    return live;
  }
  MagnifyingGlass* glass() { return dynamic_cast<MagnifyingGlass*>(live->getScopeEffects()[0]); }
};

TEST_F(ScopeTest, StripsOfRadius100WithoutBorder) {
  start();
  ScopeEffect scope(live, 0);
  scope.setRadius(100, 0);
  EXPECT_EQ(scope.getBounds(), Rect(-100, -100, 100, 100));
  const List<Rect>& clips = scope.getClipRects();
  ASSERT_EQ(clips.size(), 1 + 4 * 30);
  EXPECT_EQ(clips[0], Rect(-70, -70, 70, 70));
  EXPECT_EQ(clips[1], Rect(70, -71, 71, 71));
  EXPECT_EQ(clips[2], Rect(-71, -71, -70, 71));
  EXPECT_EQ(clips[3], Rect(-71, 70, 71, 71));
  EXPECT_EQ(clips[4], Rect(-71, -71, 71, -70));
  // One-pixel rings up to the radius, each as high as the circle there.
  for (int ring = 0; ring < 30; ++ring) {
    const Rect& right = clips[1 + 4 * ring];
    int d = 70 + ring;
    EXPECT_EQ(right.left, d);
    EXPECT_EQ(right.right, d + 1);
    EXPECT_EQ(right.bottom, static_cast<int>(std::sqrt(10000.0 - d * d)));
  }
  // A border widens the strips: fewer of them.
  scope.setRadius(100, 20);
  EXPECT_EQ(scope.getClipRects()[0], Rect(-84, -84, 84, 84));
  EXPECT_LT(scope.getClipRects().size(), 1 + 4 * 16);
}

TEST_F(ScopeTest, GlassViewSquareAndViewRect) {
  start();
  MagnifyingGlass glass(live, 2.0f, 100, 100, 50, 60, live->item("keya")->pIcon);
  EXPECT_EQ(glass.getViewSquare(), Rect(-70, -70, 70, 70));
  glass.setCentre(Point(200, 150));
  EXPECT_EQ(glass.getViewRect(), Rect(165, 115, 235, 185));
  EXPECT_EQ(glass.getFrameSprite()->getPosition(), Point(200, 150));
  EXPECT_EQ(glass.getFrameSprite()->getLayer(), 60);
}

TEST_F(ScopeTest, ViewsCutTheSpriteAroundTheCentre) {
  start();
  SmartPtr<Sprite> art(new Sprite(app->getImage("big"), 0, 0, 3));
  live->addSprite(art);
  art->setScale(0.5f);
  ScopeEffect scope(live, 100);
  scope.setRadius(10, 0);
  scope.setZoom(2.0f);
  scope.addSprite(art, 5);
  scope.setPosition(Point(100, 75));
  const List<SmartPtr<Sprite>>& views = scope.getViewSprites();
  ASSERT_EQ(views.size(), scope.getClipRects().size());
  // The square piece: the art's own pixels 7 either side of its centre
  // point, at full size, drawn at the target.
  SmartPtr<Sprite> square = views[0];
  EXPECT_EQ(square->getLayer(), 105);
  EXPECT_EQ(square->getPosition(), Point(93, 68));
  EXPECT_EQ(square->getScale(), Point(1, 1));
  EXPECT_EQ(square->getImage()->getDataWidth(), 14);
  EXPECT_EQ(square->getImage()->getDataHeight(), 14);
  // Alpha and tint follow the art.
  art->setAlpha(0.5f);
  art->setTint(Color(10, 20, 30, 255));
  scope.refresh();
  EXPECT_FLOAT_EQ(scope.getViewSprites()[0]->getAlpha(), 0.5f);
  EXPECT_EQ(scope.getViewSprites()[0]->getTint(), Color(10, 20, 30, 255));
  // Looking wholly outside the art: no view.
  scope.setPosition(Point(500, 500));
  EXPECT_TRUE(scope.getViewSprites().isEmpty());
  // A zoom or a scale of 0: no view and no division by zero.
  scope.setPosition(Point(100, 75));
  EXPECT_FALSE(scope.getViewSprites().isEmpty());
  scope.setZoom(0.0f);
  EXPECT_TRUE(scope.getViewSprites().isEmpty());
  scope.setZoom(2.0f);
  art->setScale(0.0f);
  scope.refresh();
  EXPECT_TRUE(scope.getViewSprites().isEmpty());
  // Removed from the scope: nothing to show; the views leave the mode.
  art->setScale(0.5f);
  scope.refresh();
  SmartPtr<Sprite> shown = scope.getViewSprites()[0];
  scope.removeSprite(art);
  EXPECT_TRUE(scope.getViewSprites().isEmpty());
  EXPECT_FALSE(shown->getOwnerMode());
}

TEST_F(ScopeTest, TheGlassShowsOverTheSceneAndFollowsThePointer) {
  glassScene();
  ASSERT_EQ(live->getScopeEffects().size(), 1);
  SmartPtr<Sprite> bg = live->getBackground();
  // Registered art is drawn at half size.
  EXPECT_FLOAT_EQ(bg->getScaleX(), 0.5f);
  EXPECT_TRUE(live->m_bScopeEffect);
  moveTo(100, 75);
  MagnifyingGlass* g = glass();
  EXPECT_TRUE(g->isVisible());
  EXPECT_FALSE(app->isCursorShown());
  EXPECT_EQ(g->getFrameSprite()->getPosition(), Point(100, 75));
  EXPECT_EQ(g->getViewSprites()[0]->getLayer(), 5 + 1 + 2);
  EXPECT_EQ(g->getViewSprites()[0]->getScale(), Point(1, 1));
  moveTo(120, 80);
  EXPECT_EQ(g->getTarget(), Point(120, 80));
  // Outside the background: hidden, with the system cursor.
  moveTo(300, 200);
  EXPECT_FALSE(g->isVisible());
  EXPECT_FALSE(g->getFrameSprite()->isVisible());
  EXPECT_TRUE(app->isCursorShown());
  // Switched off: hidden over the scene too.
  moveTo(100, 75);
  EXPECT_TRUE(g->isVisible());
  live->onCallback(HiddenObjectCore::CB_TOGGLE_SCOPE, 0);
  EXPECT_FALSE(live->m_bScopeEffect);
  EXPECT_FALSE(g->isVisible());
  EXPECT_TRUE(app->isCursorShown());
  moveTo(110, 75);
  EXPECT_FALSE(g->isVisible());
  live->onCallback(HiddenObjectCore::CB_TOGGLE_SCOPE, 0);
  EXPECT_TRUE(g->isVisible());
  // Losing the top hides it.
  live->onLosingTop(nullptr);
  EXPECT_FALSE(g->isVisible());
  EXPECT_TRUE(app->isCursorShown());
}

// A picture kept out of the scene shows in place of its scene sprite while
// that sprite is in the scene and visible.
TEST_F(ScopeTest, AStandInShowsWhileItsSceneSpriteIsThere) {
  start();
  SmartPtr<Sprite> scene(new Sprite(app->getImage("big"), 0, 0, 3));
  SmartPtr<Sprite> picture(new Sprite(app->getImage("big"), 0, 0, 3));
  picture->setScale(0.5f);
  ScopeEffect scope(live, 100);
  scope.setRadius(10, 0);
  scope.setZoom(2.0f);
  scope.addStandIn(picture, scene, 5);
  scope.setPosition(Point(100, 75));
  EXPECT_TRUE(scope.getViewSprites().isEmpty());  // the scene sprite not yet in the scene
  live->addSprite(scene);
  scene->setAlpha(0.0f);
  scope.refresh();
  ASSERT_FALSE(scope.getViewSprites().isEmpty());
  EXPECT_FLOAT_EQ(scope.getViewSprites()[0]->getAlpha(), 1.0f);  // the picture's own
  EXPECT_EQ(scope.getViewSprites()[0]->getScale(), Point(1, 1));
  scene->setVisible(false);
  scope.refresh();
  EXPECT_TRUE(scope.getViewSprites().isEmpty());
  scene->setVisible(true);
  live->removeSprite(scene);
  scope.refresh();
  EXPECT_TRUE(scope.getViewSprites().isEmpty());
}

TEST_F(ScopeTest, HiddenAndRemovedArtShowsNothingInTheGlass) {
  block("bolt_f", 100, 70, 110, 80);
  glassScene("Group G\nItem Bolt\nEndGroup\n");
  SmartPtr<HOItem> bolt = live->item("bolt");
  EXPECT_FLOAT_EQ(bolt->pSprite->getScaleX(), 0.5f);
  moveTo(100, 75);
  auto viewsOn = [&](int layer) {
    int n = 0;
    const List<SmartPtr<Sprite>>& views = glass()->getViewSprites();
    for (int i = 0; i < views.size(); ++i) n += views[i]->getLayer() == layer;
    return n;
  };
  int itemViewLayer = 5 + HiddenObjectCore::ITEM_LAYER_BASE + 2;
  EXPECT_GT(viewsOn(itemViewLayer), 0);
  live->setItemShown(bolt, false);
  live->updateScopeEffect();
  EXPECT_EQ(viewsOn(itemViewLayer), 0);
  live->setItemShown(bolt, true);
  live->removeItem(bolt, "");
  live->updateScopeEffect();
  EXPECT_EQ(viewsOn(itemViewLayer), 0);
}

// A thing to find under the glass is enlarged about its own middle: it is
// seen at the same place wherever the glass is, and clicked where it is seen.
TEST_F(ScopeTest, AThingToFindIsSeenEnlargedWhereItLiesAndClickedThere) {
  block("bolt_f", 70, 55, 110, 95)->trim();  // only its drawing stored
  glassScene("Group G\nItem Bolt\nEndGroup\n");
  SmartPtr<HOItem> bolt = live->item("bolt");
  const Rect own = bolt->pSprite->getContentBounds();
  const Point a = own.getCenter();
  const int layer = 5 + HiddenObjectCore::ITEM_LAYER_BASE + 2;
  auto seen = [&] {
    Rect all;
    const List<SmartPtr<Sprite>>& views = glass()->getViewSprites();
    for (int i = 0; i < views.size(); ++i)
      if (views[i]->getLayer() == layer) all = all.isEmpty() ? views[i]->getContentBounds() : all.unite(views[i]->getContentBounds());
    return all;
  };
  moveTo(static_cast<int>(a.x) + 6, static_cast<int>(a.y));
  const Rect first = seen();
  EXPECT_NEAR(first.getWidth(), 2 * own.getWidth(), 2);
  EXPECT_NEAR(first.getCenter().x, a.x, 1.0f);
  EXPECT_NEAR(first.getCenter().y, a.y, 1.0f);
  moveTo(static_cast<int>(a.x) - 4, static_cast<int>(a.y) + 5);
  EXPECT_EQ(seen(), first);
  // Beyond where it lies (and the few pixels around it) but where it is
  // seen, a click finds it; past what is seen, not.
  const int half = own.getWidth() / 2;
  for (const int d : {half + 6, half * 2 + 10}) {
    SCOPED_TRACE(d);
    const Point p(a.x + static_cast<float>(d), a.y);
    moveTo(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_EQ(live->hitTest(p, List<int>(0)) == bolt, d < half * 2);
  }
}

}  // namespace
