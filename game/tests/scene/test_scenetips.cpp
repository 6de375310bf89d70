// The tutorial tips of a scene: the tutorial question and start tips of a
// first scene, the fox tips, and the timed tips of a hidden-object close-up
// with the profile's tips on and off.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/animsprite.h"
#include "hmtipmode.h"
#include "scene/houilabel.h"
#include "scene/labelmanager.h"
#include "sceneextrastestkit.h"

using namespace scenetest;

namespace {

const char* kTipsScene =
    "Background bg\nGroup Bag\nClass inventory\nItem inv_fox\nEndGroup\n"
    "Group Scenery\nClass sceneitem\nItem c01_1a_painting_3_bad\nEndGroup\n";
// A painting that does nothing when clicked, and a picture that puts a
// coin in the bag.
const char* kBagScene =
    "Background bg\nGroup Bag\nClass inventory\nItem coin\nEndGroup\n"
    "Group Scenery\nClass sceneitem\nItem c01_1a_painting_3_bad\nItem pic\n"
    "Action click\nDo addtoinventory coin 200 200\nEndGroup\n";
// The same coin put in the bag by a step that says so on the message line.
const char* kSaidBagScene =
    "Background bg\nGroup Bag\nClass inventory\nItem coin\nEndGroup\n"
    "Group Scenery\nClass sceneitem\nItem pic\n"
    "Action click\nDo addtoinventory coin 200 200\nDo message You take the coin.\nEndGroup\n";
const char* kHiddenObjects =
    "SceneType hiddenobjects\nBackground closeup_bg\n"
    "Group Ghosts\nItem KeyB\nTag ghost\nEndGroup\n"
    "Group Keys\nItem KeyA\nItem Coin\nEndGroup\n";

struct LockCalls {
  static inline std::vector<std::string> calls;
};

class TipsTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    begin({{"s0.hos", kTipsScene},
           {"bag.hos", kBagScene},
           {"saidbag.hos", kSaidBagScene},
           {"plain.hos", "Background bg\nGroup Bag\nClass inventory\nItem inv_fox\nEndGroup\n"},
           {"ho.hos", kHiddenObjects},
           {"c01_01a_hos.hos", kHiddenObjects},
           {"off.hos", std::string("DisabledTips\n") + kHiddenObjects},
           {"off0.hos", "DisabledTips\nBackground bg\n"},
           {"inv_fox.png", png(40, 30, 200, 100, 0)},
           {"keyb_f.png", png(40, 30, 10, 10, 10)},
           {"c01_1a_painting_3_bad.png", png(40, 30, 100, 0, 100)}});
    profile->setTipsEnabled(true);
    // A new profile: no tip seen yet.
    tips()->setTipShown("TutorialStart", false);
    tips()->setTipShown("TutorialStart2", false);
    LockCalls::calls.clear();
    getSceneLinks().hudSetLock = [](bool lock, int state) {
      LockCalls::calls.push_back(std::to_string(lock) + " " + std::to_string(state));
    };
  }
  HMTipManager* tips() { return profile->getTipManager(); }
  HMTipMode* tipOnTop() { return dynamic_cast<HMTipMode*>(app->getTopMode()); }
  void closeTip() {
    HMTipMode* tip = tipOnTop();
    ASSERT_NE(tip, nullptr);
    tip->onCallback(0, 0);
    frame();
  }
  // Frames of 20 ms until a tip is on top (at most 100).
  int framesUntilTip() {
    int n = 0;
    for (; n < 100 && !tipOnTop(); ++n) frame();
    return n;
  }
  void markShown(std::initializer_list<const char*> names) {
    for (const char* name : names) tips()->setTipShown(name, true);
  }
  // A click of the player at the point, and a frame.
  void clickAt(const Point& p) {
    app->platform->pushMouseButtonDown(1, static_cast<int>(p.x), static_cast<int>(p.y));
    app->platform->pushMouseButtonUp(1, static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
  }
  // Whole seconds of 50 ms frames.
  void seconds(float s) { frames(static_cast<int>(s * 20.0f + 0.5f), 50); }
  std::string arrow(HMTipMode* tip, int i = 0) {
    const SmartPtr<Arrow>& a = tip->getTipData()->arrows[i];
    return std::to_string(static_cast<int>(a->getPosition().x)) + "," +
           std::to_string(static_cast<int>(a->getPosition().y)) + " " + std::to_string(static_cast<int>(a->getAngle()));
  }
  ExtrasAccess* scene = nullptr;
};

TEST_F(TipsTest, FirstSceneAsksThenShowsTheStartTipsWithoutRestartingTheTimer) {
  profile->setTipsAsked(false);
  scene = enterExtras("bag.hos");
  frame();
  EXPECT_NE(dynamic_cast<HMConfirmTutorialDialog*>(app->getTopMode()), nullptr);
  EXPECT_TRUE(profile->areTipsAsked());
  EXPECT_LT(scene->m_pTipTimer->getElapsed(), 0.03f);
  app->getTopMode()->endMode();
  // The answer's click was the question's: the tip waits for a new rest.
  EXPECT_NEAR(framesUntilTip() * 20, 500, 40);
  HMTipMode* tip = tipOnTop();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->getText().getChars()), "TutorialStart");
  EXPECT_EQ(tip->getTipData()->anchor, Point(512.0f, 334.0f));
  EXPECT_EQ(arrow(tip), "512,696 0");  // its tip inside the list's frame
  EXPECT_GT(scene->m_pTipTimer->getElapsed(), 0.03f);
  // The player has done nothing in the scene since the first tip closed:
  // the second does not come, however long the pointer rests.
  closeTip();
  seconds(5.0f);
  EXPECT_EQ(tipOnTop(), nullptr);
  // A click that does something, the bag still empty: the bag's tip waits.
  SmartPtr<HOItem> picture = scene->item("pic");
  picture->pSprite->setPosition(picture->pSprite->getPosition() + Point(-250.0f, -150.0f));
  clickAt(scene->item("c01_1a_painting_3_bad")->getScreenPosition());
  seconds(5.0f);
  EXPECT_EQ(tipOnTop(), nullptr);
  // A click that puts the coin in the bag: the bag's tip comes once it is
  // there and the pointer rests.
  clickAt(picture->pSprite->getContentBounds().getCenter());
  int waited = 0;
  for (; waited < 200 && !tipOnTop(); ++waited) frame();
  EXPECT_TRUE(scene->m_hInventory.hasKey("coin"));
  tip = tipOnTop();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->getText().getChars()), "TutorialStart2");
  EXPECT_EQ(tip->getTipData()->anchor, Point(512.0f, 384.0f));
  EXPECT_TRUE(tip->getTipData()->arrows.isEmpty());
  EXPECT_GT(scene->m_pTipTimer->getElapsed(), 0.06f);
}

// A found thing's dialogue open when a start tip is due: the tip waits until
// the dialogue has been read, rather than closing it as it grows.
TEST_F(TipsTest, AStartTipWaitsForTheDialogueBeingRead) {
  profile->setTipsAsked(true);
  scene = enterExtras("plain.hos");
  scene->doDialog("none|Someone dropped this here.", "", nullptr, false, true);
  frames(40);
  EXPECT_EQ(tipOnTop(), nullptr);
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_TRUE(scene->getDialog()->isReady());
  closeDialog(scene);
  EXPECT_EQ(scene->getDialog(), nullptr);
  frames(2);
  ASSERT_NE(tipOnTop(), nullptr);
  EXPECT_EQ(std::string(tipOnTop()->getText().getChars()), "TutorialStart");
}

// A step that puts a thing in the bag and says so: the bag's tip, due at
// once, waits while the message is on screen, and after it until the player
// acts (here a click on the message's box); then it comes.
TEST_F(TipsTest, AMessageOnScreenHoldsADueTipBack) {
  profile->setTipsAsked(true);
  markShown({"TutorialStart"});
  scene = enterExtras("saidbag.hos");
  frame();
  clickAt(scene->item("pic")->pSprite->getContentBounds().getCenter());
  int waited = 0;
  for (; waited < 200 && !scene->m_hInventory.hasKey("coin"); ++waited) frame();
  ASSERT_TRUE(scene->m_hInventory.hasKey("coin"));
  ASSERT_TRUE(scene->isMessageShowing());
  // Read to its end, the pointer resting: no tip beside it.
  while (scene->isMessageShowing()) {
    ASSERT_EQ(tipOnTop(), nullptr);
    frame();
  }
  seconds(3.0f);
  EXPECT_EQ(tipOnTop(), nullptr);
  // A second message, clicked away: the tip comes after it.
  scene->showMessage("You take the coin.");
  frames(20);
  ASSERT_TRUE(scene->isMessageShowing());
  EXPECT_EQ(tipOnTop(), nullptr);
  clickAt(scene->m_pMessageBack->getContentBounds().getCenter());
  EXPECT_NEAR(framesUntilTip() * 20, 500, 60);
  ASSERT_NE(tipOnTop(), nullptr);
  EXPECT_EQ(std::string(tipOnTop()->getText().getChars()), "TutorialStart2");
  EXPECT_FALSE(scene->isMessageShowing());
}

// A place entered shows its name once, at the top of the screen, long
// enough to read; a due tip waits until it has gone.
TEST_F(TipsTest, APlaceShowsItsNameOnceAsItIsEnteredBeforeATip) {
  profile->setTipsAsked(true);
  auto* named = new ExtrasAccess("plain.hos");
  named->setPlaceName("Belfry");
  app->pushMode(named);
  scene = named;
  frame();
  const CaptionPlate& name = scene->getPlaceNameCaption();
  ASSERT_TRUE(name.text && name.plate);
  EXPECT_STREQ(name.text->getText().getChars(), "Belfry");
  const Rect plate = name.plate->getDrawnBounds();
  EXPECT_LT(plate.bottom, 120);
  EXPECT_NEAR(plate.getCenter().x, 512, 2);
  int shown = 0;
  for (; shown < 10000 && scene->isPlaceNameShowing(); shown += 20) {
    ASSERT_EQ(tipOnTop(), nullptr) << shown;
    frame();
  }
  EXPECT_GE(shown, static_cast<int>(SceneMode::PLACE_NAME_SECONDS * 1000));
  EXPECT_LT(framesUntilTip(), 40);
  ASSERT_NE(tipOnTop(), nullptr);
  EXPECT_EQ(std::string(tipOnTop()->getText().getChars()), "TutorialStart");
  // Top again after the tip: the name is not shown again.
  closeTip();
  frame();
  EXPECT_FALSE(scene->isPlaceNameShowing());
}

// The question whether to show tips at all comes beside the name, as soon
// as the pointer rests.
TEST_F(TipsTest, TheTipsQuestionComesBesideThePlacesName) {
  profile->setTipsAsked(false);
  auto* named = new ExtrasAccess("plain.hos");
  named->setPlaceName("Old bridge");
  app->pushMode(named);
  frames(30);
  EXPECT_NE(dynamic_cast<HMConfirmTutorialDialog*>(app->getTopMode()), nullptr);
  EXPECT_TRUE(named->isPlaceNameShowing());
}

// A due tip waits while the pointer moves or presses, and comes once it has
// rested half a second: it never appears under a click aimed at the scene.
TEST_F(TipsTest, ADueTipWaitsForThePointerToRest) {
  profile->setTipsAsked(true);
  scene = enterExtras("plain.hos");
  scene->onMouseButtonDown(1, 100, 300);
  for (int i = 0; i < 50; ++i) {
    app->platform->setMousePosition(100 + 4 * i, 300);
    frame();
  }
  EXPECT_EQ(tipOnTop(), nullptr);
  for (int i = 0; i < 50; ++i) {
    scene->onMouseButtonDown(1, 296, 300);
    frame();
  }
  EXPECT_EQ(tipOnTop(), nullptr);
  // A press held still: its release is the scene's, no tip comes first.
  app->platform->setMouseButtonDown(1, true);
  frames(100);
  EXPECT_EQ(tipOnTop(), nullptr);
  app->platform->setMouseButtonDown(1, false);
  int rested = 0;
  for (; rested < 100 && !tipOnTop(); ++rested) frame();
  ASSERT_NE(tipOnTop(), nullptr);
  EXPECT_EQ(std::string(tipOnTop()->getText().getChars()), "TutorialStart");
  EXPECT_GE(rested * 20, 480);
  EXPECT_LE(rested * 20, 600);
}

TEST_F(TipsTest, FoxTips) {
  const struct {
    const char* scene;
    bool held;
    bool tipsOn;
    const char* tip;
    int arrows;
    const char* lock;
  } cases[] = {
      {"s0.hos", true, true, "TipUsingTools2", 1, ""},
      {"plain.hos", true, true, "TipUsingTools2", 0, ""},
      {"s0.hos", false, true, "TipUsingTools", 1, "1 1"},
      {"s0.hos", false, false, "TipUsingTools", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.held ? " held" : " carried") + (c.tipsOn ? " on" : " off"));
    TearDown();
    SetUp();
    markShown({"TutorialStart", "TutorialStart2"});
    profile->setTipsEnabled(c.tipsOn);
    scene = enterExtras(c.scene);
    frames(10, 50);
    EXPECT_TRUE(tips()->getShownTips().size() == 2);
    SmartPtr<HOItem> fox = scene->item("inv_fox");
    scene->m_hInventory.set("inv_fox", fox);
    if (c.held) scene->m_pCurrentItem = fox;
    // A carried fox shows in a slot of the inventory bar.
    if (!c.held) fox->pSprite = new Sprite(fox->pIcon->clone(false), 232, 722, 0);
    frame();
    EXPECT_TRUE(tips()->isTipShown(c.tip));
    // Shown this frame: the tip timer starts again.
    EXPECT_LT(scene->m_pTipTimer->getElapsed(), 0.01f);
    EXPECT_EQ(LockCalls::calls.empty() ? std::string() : LockCalls::calls[0], c.lock);
    HMTipMode* tip = tipOnTop();
    if (!c.tipsOn) {
      EXPECT_EQ(tip, nullptr);
      continue;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::string(tip->getText().getChars()), c.tip);
    EXPECT_EQ(tip->getTipData()->arrows.size(), c.arrows);
    EXPECT_EQ(tip->getTipData()->holes.size(), c.arrows);
    if (c.held) {
      EXPECT_EQ(tip->getTipData()->anchor, Point(212.0f, 234.0f));
      if (c.arrows) {
        EXPECT_EQ(arrow(tip), "512,384 135");
      }
    } else {
      EXPECT_EQ(tip->getTipData()->anchor, Point(512.0f, 384.0f));
      EXPECT_EQ(arrow(tip), "232,722 0");
      EXPECT_EQ(tip->getTipData()->holes[0], fox->pSprite->getContentBounds());
    }
  }
}

TEST_F(TipsTest, InactivityTipAfterFifteenThenSixtySecondsConsumedWhenTipsAreOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "tips on" : "tips off");
    TearDown();
    SetUp();
    profile->setTipsEnabled(on);
    markShown({"TipGhostFace", "TipGhostFace2"});
    scene = enterExtras("ho.hos");
    seconds(15.0f + 59.5f);
    EXPECT_FALSE(tips()->isTipShown("TipInactivity"));
    EXPECT_EQ(tipOnTop(), nullptr);
    seconds(1.0f);
    EXPECT_TRUE(tips()->isTipShown("TipInactivity"));
    EXPECT_EQ(tipOnTop() != nullptr, on);
    EXPECT_LT(scene->m_pTipTimer->getElapsed(), 1.0f);
  }
}

TEST_F(TipsTest, GhostFaceTipShowsWithTipsOffAndRestoresTheFlag) {
  profile->setTipsEnabled(false);
  getSceneLinks().ghostTipPoint = [](SceneMode*, Point& p) {
    p = Point(300.0f, 200.0f);
    return true;
  };
  scene = enterExtras("ho.hos");
  seconds(15.0f + 19.5f);
  EXPECT_EQ(tipOnTop(), nullptr);
  seconds(1.0f);
  HMTipMode* tip = tipOnTop();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->getText().getChars()), "TipGhostFace");
  EXPECT_EQ(arrow(tip), "300,215 0");
  EXPECT_FALSE(profile->areTipsEnabled());
  ASSERT_EQ(LockCalls::calls.size(), 1u);
  EXPECT_EQ(LockCalls::calls[0], "1 0");
  // The inactivity tip, on its own timer, is not due yet.
  EXPECT_FALSE(tips()->isTipShown("TipInactivity"));
}

TEST_F(TipsTest, SecondGhostTipPointsByQuadrant) {
  profile->setTipsEnabled(false);
  const struct {
    float x, y;
    const char* arrow;
  } cases[] = {{100, 100, " -45"}, {100, 600, " 225"}, {900, 100, " 45"}, {900, 600, " 135"}};
  scene = enterExtras("ho.hos");
  seconds(1.0f);
  markShown({"TipGhostFace", "TipInactivity"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arrow);
    tips()->setTipShown("TipGhostFace2", false);
    SmartPtr<HOItem> ghost = scene->item("keyb");
    ghost->pSprite->setAnchorPosition(ghost->pSprite->getContentBounds().getCenter(), true);
    ghost->pSprite->setPosition(Point(c.x, c.y));
    scene->m_pTipTimer->setElapsed(15.0f);
    scene->updateTips(0.0f);
    HMTipMode* tip = tipOnTop();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::string(tip->getText().getChars()), "TipGhostFace2");
    const Point at = ghost->getScreenPosition();
    EXPECT_NEAR(at.x, c.x, 1.0f);
    EXPECT_NEAR(at.y, c.y, 1.0f);
    EXPECT_EQ(arrow(tip), std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)) + c.arrow);
    ASSERT_EQ(tip->getTipData()->holes.size(), 1);
    EXPECT_EQ(tip->getTipData()->holes[0], ghost->pSprite->getContentBounds());
    EXPECT_FALSE(profile->areTipsEnabled());
    closeTip();
    // The next comes after the player has acted and after a new rest.
    scene->m_bActedSinceTip = true;
    seconds(0.5f);
  }
}

TEST_F(TipsTest, FirstHiddenObjectsTipOfItsSceneOnOpeningAndAfterTheTipTimer) {
  markShown({"TipGhostFace", "TipGhostFace2", "TipInactivity"});
  const auto firstTip = [&] {
    HMTipMode* tip = tipOnTop();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::string(tip->getText().getChars()), "TipFirstHO");
    EXPECT_EQ(tip->getTipData()->anchor, Point(512.0f, 334.0f));
    // Its tip inside the list's frame, over the words of the first line.
    const SmartPtr<Arrow>& a = tip->getTipData()->arrows[0];
    EXPECT_EQ(a->getPosition().y, 696.0f);
    EXPECT_EQ(a->getAngle(), 0.0f);
    const List<SmartPtr<KLHOUILabel>>& shown = scene->getLabelManager()->getShownLabels();
    ASSERT_FALSE(shown.isEmpty());
    SmartPtr<KLHOUILabel> first = shown[0];
    for (int i = 0; i < shown.size(); ++i)
      if (const SmartPtr<KLHOUILabel>& label = shown[i]; label->getPosition().y < first->getPosition().y ||
          (label->getPosition().y == first->getPosition().y && label->getPosition().x < first->getPosition().x))
        first = label;
    const Rect words = first->getTextArea()->getBounds();
    EXPECT_GE(a->getPosition().x, words.left) << first->getName().getChars();
    EXPECT_LE(a->getPosition().x, words.right) << first->getName().getChars();
    closeTip();
  };
  // Shown as the close-up opens, before any time has passed.
  scene = enterExtras("c01_01a_hos.hos");
  firstTip();
  EXPECT_EQ(tipOnTop(), nullptr);
  // Not shown yet (as in a profile of before), the tip timer brings it
  // once the player has acted on the close-up since the last tip.
  tips()->setTipShown("TipFirstHO", false);
  // The close-up has opened whole: a click on a thing, clear of the others,
  // finds it.
  seconds(1.0f);
  SmartPtr<HOItem> key = scene->item("keya");
  key->pSprite->setPosition(key->pSprite->getPosition() + Point(-250.0f, -150.0f));
  clickAt(key->pSprite->getContentBounds().getCenter());
  EXPECT_NE(key->nState, HO_STATE_PLAY);
  seconds(13.5f);
  EXPECT_EQ(tipOnTop(), nullptr);
  seconds(1.0f);
  firstTip();
  // Without a click since, the timer brings no tip.
  tips()->setTipShown("TipFirstHO", false);
  seconds(30.0f);
  EXPECT_EQ(tipOnTop(), nullptr);
  // Another close-up of that kind shows none.
  TearDown();
  SetUp();
  markShown({"TipGhostFace", "TipGhostFace2", "TipInactivity"});
  scene = enterExtras("ho.hos");
  EXPECT_EQ(tipOnTop(), nullptr);
}

// The close-up's first tip teaches what the first scene's tip taught: a
// player who read that one gets none in the close-up, on opening or later,
// and the close-up's tip is used up.
TEST_F(TipsTest, TheCloseUpsFirstTipDoesNotRepeatTheFirstScenesTip) {
  markShown({"TipGhostFace", "TipGhostFace2", "TipInactivity", "TutorialStart"});
  scene = enterExtras("c01_01a_hos.hos");
  EXPECT_EQ(tipOnTop(), nullptr);
  scene->m_bActedSinceTip = true;
  seconds(20.0f);
  EXPECT_EQ(tipOnTop(), nullptr);
  EXPECT_TRUE(tips()->isTipShown("TipFirstHO"));
}

// The arrow at the list covers no picture still to find, even one that
// lies right where it would point at the first line's words.
TEST_F(TipsTest, TheListArrowLeavesThePicturesToFindInSight) {
  markShown({"TipGhostFace", "TipGhostFace2", "TipInactivity", "TipFirstHO"});
  scene = enterExtras("c01_01a_hos.hos");
  const List<SmartPtr<KLHOUILabel>>& shown = scene->getLabelManager()->getShownLabels();
  ASSERT_FALSE(shown.isEmpty());
  const SmartPtr<KLHOUILabel> first = shown[0];
  const float middle = first->textLeft(first->getPosition()) + static_cast<float>(first->textWidth()) / 2.0f;
  const SmartPtr<AnimSprite> there(new AnimSprite("help_arrow.anim", Point(std::round(middle), 696.0f), 1));
  const Point spot = there->getBounds().getCenter();
  Qel::List<Rect> pictures;
  for (int i = 0; i < scene->m_lItems.size(); ++i) {
    HOItem* item = scene->m_lItems[i].get();
    if (item->nState != HO_STATE_PLAY || !item->pSprite) continue;
    item->pSprite->setPosition(item->pSprite->getPosition() + spot - item->pSprite->getContentBounds().getCenter());
    pictures.add(item->pSprite->getContentBounds());
    ASSERT_TRUE(pictures.getTail().intersects(there->getBounds()));
  }
  ASSERT_FALSE(pictures.isEmpty());
  tips()->setTipShown("TipFirstHO", false);
  ASSERT_TRUE(scene->showFirstHiddenObjectsTip());
  HMTipMode* tip = tipOnTop();
  ASSERT_NE(tip, nullptr);
  const Point at = tip->getTipData()->arrows[0]->getPosition();
  EXPECT_EQ(at.y, 696.0f);
  const SmartPtr<AnimSprite> arrow(new AnimSprite("help_arrow.anim", at, 1));
  for (int i = 0; i < pictures.size(); ++i) EXPECT_FALSE(arrow->getBounds().intersects(pictures[i])) << i;
}

// A tip's box leaves the things still to find in sight: one right where
// the box would stand moves it off, onto the screen.
TEST_F(TipsTest, ATipsBoxCoversNoThingStillToFind) {
  markShown({"TipGhostFace", "TipGhostFace2", "TipInactivity", "TipFirstHO"});
  scene = enterExtras("c01_01a_hos.hos");
  seconds(1.0f);  // opened whole
  SmartPtr<HOItem> key = scene->item("keya");
  // In the middle of the box at its anchor (a short tip's box lies below it).
  key->pSprite->setPosition(key->pSprite->getPosition() + Point(512.0f, 460.0f) -
                            key->pSprite->getContentBounds().getCenter());
  tips()->setTipShown("TipFirstHO", false);
  ASSERT_TRUE(scene->showFirstHiddenObjectsTip());
  HMTipMode* tip = tipOnTop();
  ASSERT_NE(tip, nullptr);
  const Rect box = tip->getBox()->getDrawnBounds();
  EXPECT_EQ(Rect(0, 0, 1024, 768).intersect(box), box);
  EXPECT_NE(tip->getTipData()->anchor, Point(512.0f, 334.0f));
  int toFind = 0;
  for (int i = 0; i < scene->m_lItems.size(); ++i) {
    HOItem* item = scene->m_lItems[i].get();
    if (item->nState != HO_STATE_PLAY || !item->pSprite || !item->pSprite->isVisible()) continue;
    ++toFind;
    EXPECT_FALSE(box.intersects(item->pSprite->getContentBounds())) << item->sName.getChars();
  }
  EXPECT_GE(toFind, 1);
}

TEST_F(TipsTest, NoTipsInACoveredOrTipsDisabledScene) {
  getSceneLinks().ghostTipPoint = [](SceneMode*, Point& p) {
    p = Point(300.0f, 200.0f);
    return true;
  };
  const struct {
    const char* scene;
    bool covered;
  } cases[] = {{"ho.hos", true}, {"off.hos", false}, {"off0.hos", false}, {"s0.hos", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    TearDown();
    SetUp();
    getSceneLinks().ghostTipPoint = [](SceneMode*, Point& p) {
      p = Point(300.0f, 200.0f);
      return true;
    };
    profile->setTipsAsked(false);
    scene = enterExtras(c.scene);
    if (c.covered) app->pushMode(new MapStandIn());
    seconds(100.0f);
    EXPECT_TRUE(tips()->getShownTips().isEmpty());
    EXPECT_FALSE(profile->areTipsAsked());
    EXPECT_EQ(tipOnTop(), nullptr);
  }
}

}  // namespace
