// The spotlight overlay: its rectangle file, the cut of the darkness around
// the hole, the system cursor over the HUD strip, switching on and off, and
// the scene's spotlight verbs and condition.
#include <gtest/gtest.h>

#include "core/modetransition.h"
#include "sceneextrastestkit.h"

using namespace scenetest;

namespace {

const char* kArchives =
    "SceneType archives\nBackground bg\nOverlay dark\nHole frame holes.txt\n"
    "Group Scenery\nClass sceneitem\nItem Lamp\nAction on\nDo spritehole\nAction off\nDo RemoveSpriteHole\n"
    "Item Door\nAction done\nDo SceneCompleted\nEndGroup\n";

class SpotlightTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    begin({{"plain.hos", "Background bg\nGroup Scenery\nClass sceneitem\nItem Lamp\nAction on\nDo spritehole\n"
                         "Action off\nDo RemoveSpriteHole\nEndGroup\n"},
           {"arch.hos", kArchives},
           {"nooverlay.hos", "Background bg\nHole frame holes.txt\n"},
           {"dark.png", png(1024, 768, 0, 0, 0)},
           {"frame.png", png(100, 80, 250, 250, 250)},
           {"holes.txt", "# fill-ins\nRect -50 -40 -40 -30\nRECT 50 40 40 30\n"}});
    scene = enterExtras("plain.hos");
  }
  void TearDown() override {
    delete effect;
    effect = nullptr;
    ExtrasTest::TearDown();
  }
  // An effect over the plain scene with the 1024 x 768 cover at (0, 0).
  SpriteHoleEffect* makeEffect(const char* rects = "holes.txt") {
    cover = new Sprite(app->getImage("dark")->clone(false), 0, 0, 10012);
    frameSprite = new Sprite(app->getImage("frame")->clone(false), 0, 0, 10013);
    effect = new SpriteHoleEffect(scene, cover, frameSprite, rects);
    return effect;
  }
  // "x,y wxh" of every piece, in order.
  std::vector<std::string> pieces() {
    std::vector<std::string> out;
    const List<SmartPtr<Sprite>>& list = effect->getPieces();
    for (int i = 0; i < list.size(); ++i) {
      SmartPtr<Sprite> p = list[i];
      EXPECT_EQ(p->getLayer(), 10012);
      EXPECT_TRUE(scene->hasSprite(p));
      out.push_back(std::to_string(p->getX()) + "," + std::to_string(p->getY()) + " " +
                    std::to_string(p->getImage()->getDataWidth()) + "x" +
                    std::to_string(p->getImage()->getDataHeight()));
    }
    return out;
  }
  bool holeContext() { return getCursorManager()->getContextOn("HMSpriteHole"); }

  ExtrasAccess* scene = nullptr;
  SmartPtr<Sprite> cover;
  SmartPtr<Sprite> frameSprite;
  SpriteHoleEffect* effect = nullptr;
};

TEST_F(SpotlightTest, RectangleFileLines) {
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"RECT 10 10 -10 -10\n", "(-10, -10 - 10, 10)"},
      {"rect 1 2 3 4\n# a comment\nReCt -5 -6 -7 -8\n", "(1, 2 - 3, 4) (-7, -8 - -5, -6)"},
      {"", ""},
      {"Rect 1 2 3\n", "FatalErrorException: hole.txt:1: 'Rect' needs 4 arguments, has 3"},
      {"Rect 1 2 3 4\n\nSquare 1 2 3 4\n", "FatalErrorException: hole.txt:3: Unknown command 'Square'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string got;
    std::string error = failure([&] {
      Qel::TokenFileReader reader(c.text);
      reader.setName("hole.txt");
      List<Rect> rects = SpriteHoleEffect::parseRects(reader);
      for (int i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        got += (got.empty() ? "" : " ") + std::string("(") + std::to_string(r.left) + ", " + std::to_string(r.top) +
               " - " + std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
      }
    });
    EXPECT_EQ(error.empty() ? got : error, c.result);
  }
}

TEST_F(SpotlightTest, MadeOnWithTheFrameAddedAndTheFileRead) {
  makeEffect();
  EXPECT_TRUE(effect->isEnabled());
  EXPECT_TRUE(holeContext());
  EXPECT_TRUE(scene->hasSprite(frameSprite));
  EXPECT_EQ(effect->getHoleWidth(), 100);
  EXPECT_EQ(effect->getHoleHeight(), 80);
  EXPECT_EQ(frameSprite->getImage()->getInsX(), 50);
  EXPECT_EQ(frameSprite->getImage()->getInsY(), 40);
  ASSERT_EQ(effect->getRects().size(), 2);
  EXPECT_EQ(effect->getRects()[1], Rect(40, 30, 50, 40));
  EXPECT_FALSE(scene->hasSprite(cover));
  delete effect;
  effect = nullptr;
  EXPECT_FALSE(scene->hasSprite(frameSprite));
  EXPECT_FALSE(holeContext());
}

TEST_F(SpotlightTest, FourStripsThenTheFillInsOnTheCoversLayer) {
  makeEffect();
  effect->onMouseMove(300, 200);
  EXPECT_EQ(frameSprite->getX(), 300);
  EXPECT_EQ(frameSprite->getY(), 200);
  const std::vector<std::string> expected = {
      "0,0 1024x160",    // above
      "0,240 1024x528",  // below
      "0,160 250x80",    // left
      "350,160 674x80",  // right
      "250,160 10x10",   // fill-in, top left corner of the hole
      "340,230 10x10",   // fill-in, bottom right corner
  };
  EXPECT_EQ(pieces(), expected);
  // A second cut replaces the first; the mode holds only its pieces.
  const int before = scene->getSprites().size();
  SmartPtr<Image> firstCut = effect->getPieces()[0]->getImage();
  effect->refresh();
  EXPECT_EQ(pieces(), expected);
  EXPECT_NE(effect->getPieces()[0]->getImage().get(), firstCut.get());
  EXPECT_EQ(scene->getSprites().size(), before);
  // Fewer pieces: the rest leave the mode.
  SmartPtr<Sprite> last = effect->getPieces()[5];
  effect->onMouseMove(-1024, 0);
  EXPECT_EQ(effect->getPieces().size(), 2);
  EXPECT_FALSE(scene->hasSprite(last));
  EXPECT_EQ(scene->getSprites().size(), before - 4);
}

TEST_F(SpotlightTest, AHolePartlyOffTheCoverCutsOnlyTheStoredPixels) {
  makeEffect();
  // Top and left edges of the hole lie outside the cover: no strip there;
  // the side strip and the fill-in are clipped to the cover.
  effect->onMouseMove(45, 35);
  EXPECT_EQ(pieces(), (std::vector<std::string>{"0,75 1024x693", "95,0 929x75", "0,0 5x5", "85,65 10x10"}));
  // A fill-in wholly outside makes no piece.
  effect->onMouseMove(20, 10);
  EXPECT_EQ(pieces(), (std::vector<std::string>{"0,50 1024x718", "70,0 954x50", "60,40 10x10"}));
  // Parked off screen, the whole cover is dark in two pieces.
  effect->onMouseMove(-1024, 0);
  EXPECT_EQ(pieces(), (std::vector<std::string>{"0,40 1024x728", "0,0 1024x40"}));
}

TEST_F(SpotlightTest, SystemCursorOverTheHudStripOnly) {
  makeEffect();
  const struct {
    int x, y;
    bool hud;
    bool shown;
  } cases[] = {
      {512, 679, false, false}, {512, 680, false, true}, {1023, 767, false, true}, {1024, 700, false, false},
      {512, 600, true, true},   {512, 600, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.hud ? " hud" : ""));
    static bool hud;
    hud = c.hud;
    getSceneLinks().hudContainsPoint = [](int, int) { return hud; };
    effect->onMouseMove(c.x, c.y);
    EXPECT_EQ(app->isCursorShown(), c.shown);
  }
}

TEST_F(SpotlightTest, SwitchingActsOnlyOnAChange) {
  makeEffect();
  effect->onMouseMove(300, 200);
  SmartPtr<Sprite> first = effect->getPieces()[0];
  SmartPtr<Image> firstCut = first->getImage();
  // On again: no cut, no cursor context call.
  getCursorManager()->setContext("HMSpriteHole", false);
  effect->setEnabled(true);
  EXPECT_EQ(effect->getPieces()[0]->getImage().get(), firstCut.get());
  EXPECT_FALSE(holeContext());
  // Off: no darkness, no frame, no context; the mouse is not followed.
  getCursorManager()->setContext("HMSpriteHole", true);
  effect->setEnabled(false);
  EXPECT_TRUE(effect->getPieces().isEmpty());
  EXPECT_FALSE(scene->hasSprite(first));
  EXPECT_FALSE(frameSprite->isVisible());
  EXPECT_FALSE(holeContext());
  effect->onMouseMove(600, 500);
  EXPECT_EQ(effect->getCentre().x, 300.0f);
  EXPECT_TRUE(effect->getPieces().isEmpty());
  effect->setEnabled(false);
  EXPECT_TRUE(effect->getPieces().isEmpty());
  // On: cut again at the old centre, frame shown.
  effect->setEnabled(true);
  EXPECT_EQ(effect->getPieces().size(), 6);
  EXPECT_TRUE(frameSprite->isVisible());
  EXPECT_TRUE(holeContext());
}

TEST_F(SpotlightTest, HoleLineMakesTheEffectSwitchedOff) {
  ExtrasAccess* arch = enterExtras("arch.hos");
  ASSERT_NE(arch->m_pSpriteHole, nullptr);
  EXPECT_FALSE(arch->m_pSpriteHole->isEnabled());
  EXPECT_EQ(arch->m_pSpriteHole->getCover().get(), arch->m_pOverlay.get());
  EXPECT_EQ(arch->m_pSpriteHole->getHoleSprite().get(), arch->m_pHoleSprite.get());
  EXPECT_EQ(arch->m_pHoleSprite->getLayer(), 10013);
  EXPECT_EQ(arch->m_pSpriteHole->getRects().size(), 2);
}

TEST_F(SpotlightTest, HoleWithoutAnEarlierOverlayIsAScriptError) {
  std::string error = failure([&] { enterExtras("nooverlay.hos"); });
  EXPECT_NE(error.find("FatalErrorException: nooverlay.hos:2: Hole needs Overlay definition before it (nooverlay.hos)"),
            std::string::npos)
      << error;
}

TEST_F(SpotlightTest, SpotlightVerbsWithoutASpotlightNameVerbAndScene) {
  for (const char* action : {"on", "off"}) {
    SCOPED_TRACE(action);
    // A scene of its own: the failed command leaves the other's queue stuck.
    ExtrasAccess* plain = enterExtras("plain.hos");
    std::string error = failure([&] {
      plain->queueItemAction(plain->item("lamp"), action, SmartPtr<HOItem>());
      plain->processCommands();
    });
    const std::string verb = std::string(action) == "on" ? "spritehole" : "RemoveSpriteHole";
    EXPECT_NE(error.find(verb + ": scene plain.hos has no spotlight"), std::string::npos) << error;
  }
}

TEST_F(SpotlightTest, SpotlightVerbsAndTheSwitchOfTheArchives) {
  ExtrasAccess* arch = enterExtras("arch.hos");
  SpriteHoleEffect* hole = arch->m_pSpriteHole;
  app->platform->setMousePosition(400, 300);
  // "spritehole": on, parked off screen: the whole scene dark.
  arch->queueItemAction(arch->item("lamp"), "on", SmartPtr<HOItem>());
  arch->processCommands();
  EXPECT_TRUE(hole->isEnabled());
  EXPECT_EQ(hole->getCentre().x, -1024.0f);
  EXPECT_EQ(hole->getPieces().size(), 2);
  // "removespritehole": off, nothing dark.
  arch->queueItemAction(arch->item("lamp"), "off", SmartPtr<HOItem>());
  arch->processCommands();
  EXPECT_FALSE(hole->isEnabled());
  EXPECT_TRUE(hole->getPieces().isEmpty());
  // The switch of the light cycle: on twice and off once leaves one
  // condition.
  arch->setHoleEffect(true);
  EXPECT_TRUE(hole->isEnabled());
  EXPECT_EQ(hole->getCentre().x, 400.0f);
  arch->setHoleEffect(true);
  arch->setHoleEffect(false);
  EXPECT_FALSE(hole->isEnabled());
  int count = 0;
  for (int i = 0; i < arch->m_lGlobalConditions.size(); ++i)
    if (arch->m_lGlobalConditions[i] == "spriteholeeffecton") ++count;
  EXPECT_EQ(count, 1);
  // The condition left over switches nothing on: the switch alone does.
  arch->onBecomeTop();
  EXPECT_FALSE(hole->isEnabled());
  // Switched on, becoming top places it at the mouse, and every frame it
  // follows the mouse.
  arch->setHoleEffect(true);
  app->platform->setMousePosition(10, 10);
  arch->onBecomeTop();
  EXPECT_TRUE(hole->isEnabled());
  EXPECT_EQ(hole->getCentre().x, 10.0f);
  app->platform->setMousePosition(420, 310);
  frame();
  EXPECT_EQ(hole->getCentre().x, 420.0f);
  EXPECT_EQ(hole->getCentre().y, 310.0f);
  // Covered, the hole is parked off screen.
  app->pushMode(new MapStandIn());
  EXPECT_EQ(hole->getCentre().x, -1024.0f);
}

// The archives' end pushes its fade in the update that ends them: the hole
// stays parked under the fade, not brought back to the mouse in that
// update.
TEST_F(SpotlightTest, UnderTheFadeOfItsEndTheArchivesStayDark) {
  ExtrasAccess* arch = enterExtras("arch.hos");
  SpriteHoleEffect* hole = arch->m_pSpriteHole;
  arch->setHoleEffect(true);
  app->platform->setMousePosition(400, 300);
  frame(20);
  ASSERT_EQ(hole->getCentre().x, 400.0f);
  // Lit to the end: the light cycle held.
  arch->m_pArchivesTimer = nullptr;
  arch->queueItemAction(arch->item("door"), "done", SmartPtr<HOItem>());
  arch->processCommands();
  for (int i = 0; i < 1500 && !dynamic_cast<ModeTransition*>(app->getTopMode()); ++i) frame(20);
  ASSERT_NE(dynamic_cast<ModeTransition*>(app->getTopMode()), nullptr);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(hole->isEnabled());
    EXPECT_EQ(hole->getCentre().x, -1024.0f) << i;
    app->platform->setMousePosition(300 + 10 * i, 200);
    frame(20);
  }
}

TEST_F(SpotlightTest, TheConditionReachesASceneWithoutASpotlight) {
  scene->m_lGlobalConditions.add(String("spriteholeeffecton"));
  EXPECT_EQ(failure([&] { scene->onBecomeTop(); }), "");
  EXPECT_EQ(failure([&] { scene->onCallback(501, 0); }), "");
}

}  // namespace
