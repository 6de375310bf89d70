// The hint meter: recharge times from the list (the last repeats), expert
// mode, percentages and restored states, the recharged effect, a disabled
// meter's tip, and the bees' path.
#include <gtest/gtest.h>

#include <cmath>

#include "hmtipmode.h"
#include "puzzles/puzzle.h"
#include "hudtestkit.h"

using namespace hudtest;

namespace {

class HintTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    beginHud();
    hud->attach(map);
    hint = hud->getHint();
  }
  List<int> times(std::initializer_list<int> seconds) {
    List<int> list;
    for (int s : seconds) list.add(s);
    return list;
  }
  // Seconds of 0.1 s steps until the meter is charged (at most limit).
  float secondsToCharge(float limit) {
    float t = 0.0f;
    while (!hint->isCharged() && t < limit) {
      step(0.1f);
      t += 0.1f;
    }
    return t;
  }
  Hint* hint = nullptr;
};

TEST_F(HintTest, RechargeTimesFromTheList) {
  const struct {
    std::initializer_list<int> list;
    int usages;
    bool expert;
    float seconds;
  } cases[] = {
      {{0}, 0, false, 0.0f},          {{30, 40}, 0, false, 30.0f}, {{30, 40}, 1, false, 40.0f},
      {{30, 40}, 5, false, 40.0f},    {{30, 40}, 5, true, 40.0f / 0.66f}, {{0, 20}, 0, false, 0.0f},
      {{0, 20}, 1, false, 20.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.usages) + (c.expert ? " expert" : ""));
    profile->setExpertMode(c.expert);
    hud->setHintTimes(times(c.list));
    hud->setHintState(c.usages, 0.0f);
    EXPECT_EQ(hud->getHintUsages(), c.usages);
    EXPECT_NEAR(secondsToCharge(200.0f), c.seconds, 0.25f);
    EXPECT_TRUE(hint->isCharged());
  }
}

TEST_F(HintTest, InitialListChargesAtOnce) {
  EXPECT_TRUE(hint->isCharged());
  EXPECT_FLOAT_EQ(hud->getHintPercentage(), 100.0f);
}

TEST_F(HintTest, PercentageHalfWayAndRestoredStates) {
  hud->setHintTimes(times({30, 40}));
  hud->setHintState(0, 0.0f);
  step(0.5f, 30);
  EXPECT_NEAR(hud->getHintPercentage(), 50.0f, 0.01f);
  EXPECT_NEAR(hint->getFillSprite()->getPosition().y, 673.5f, 0.01f);

  // Restoring 50 % puts the fill half-way at once.
  hud->setHintState(1, 50.0f);
  EXPECT_FALSE(hint->isCharged());
  EXPECT_NEAR(hud->getHintPercentage(), 50.0f, 0.01f);
  EXPECT_NEAR(hint->getFillSprite()->getPosition().y, 673.5f, 0.01f);
  EXPECT_NEAR(secondsToCharge(100.0f), 20.0f, 0.25f);

  // Restoring 100 % shows the full moon at once, with no recharge run
  // left behind it: the charge reads 100 at any time.
  hud->setHintState(0, 100.0f);
  EXPECT_TRUE(hint->isCharged());
  EXPECT_FLOAT_EQ(hud->getHintPercentage(), 100.0f);
  const int sounds = app->audio->starts;
  const int particles = map->getParticles().size();
  for (int i = 0; i < 4; ++i) {
    step(0.5f, 20);
    EXPECT_FLOAT_EQ(hud->getHintPercentage(), 100.0f);
    EXPECT_TRUE(hint->isCharged());
    EXPECT_FALSE(hint->getFillSprite()->isVisible());
  }
  EXPECT_EQ(app->audio->starts, sounds);
  EXPECT_LE(map->getParticles().size(), particles);
}

TEST_F(HintTest, RechargedEffectAfterARun) {
  hud->setHintTimes(times({30}));
  hud->setHintState(0, 0.0f);
  step(0.5f, 58);
  const int sounds = app->audio->starts;
  const int particles = map->getParticles().size();
  EXPECT_FALSE(hint->isCharged());
  step(0.5f, 3);
  // The sample "hint_recharged", the glow and the burst.
  EXPECT_EQ(app->audio->starts, sounds + 1);
  EXPECT_TRUE(hint->isCharged());
  EXPECT_EQ(map->getParticles().size(), particles + 50);
}

TEST_F(HintTest, ChargedAndEmptyLooks) {
  hud->setHintTimes(times({30}));
  hud->setHintState(0, 0.0f);
  const SmartPtr<Sprite> fill = hint->getFillSprite();
  EXPECT_TRUE(fill->isVisible());
  EXPECT_EQ(fill->getPosition(), Point(14.0f, 728.0f));
  hud->resetHint();
  step(0.1f);
  EXPECT_TRUE(hint->isCharged());
  EXPECT_FALSE(fill->isVisible());
  EXPECT_EQ(fill->getPosition(), Point(14.0f, 619.0f));
  hud->setHintEnabled(false);
  EXPECT_FALSE(hint->isCharged());
  EXPECT_FLOAT_EQ(hud->getHintPercentage(), 100.0f);
  EXPECT_FALSE(hud->triggerHint());
}

// A meter switched off looks so as a whole: the moon greyed at the fill it
// showed, which stays, its button greyed, and the hover text of both saying
// no hints are given; switched on again it is as before.
TEST_F(HintTest, ASwitchedOffMeterIsGreyedAtItsFill) {
  const struct {
    const char* name;
    std::initializer_list<int> list;
    float percentage;
    bool offFirst;  // switched off before its state is given (over a puzzle)
  } cases[] = {
      {"full", {0}, 100.0f, false},
      {"part full", {30}, 40.0f, false},
      {"empty", {30}, 0.0f, false},
      {"full over a puzzle", {30}, 100.0f, true},
      {"part full given while off", {30}, 40.0f, true},
  };
  const std::string off = app->hasString("Tooltip_HintOff") ? app->getString("Tooltip_HintOff")
                                                            : "No hints here: this one is yours to solve.";
  const SmartPtr<Sprite> button(hint->getButton().get());
  const auto tip = [](const SmartPtr<Sprite>& sprite) {
    return sprite->getTooltip() ? std::string(sprite->getTooltip()->text.getChars()) : std::string();
  };
  const auto tinted = [](const SmartPtr<Sprite>& sprite) {
    const Color c = sprite->getTint();
    return c.r < 200 && c.g < 200 && c.b < 200;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hud->setHintEnabled(true);
    hud->setHintTimes(times(c.list));
    if (c.offFirst) hud->setHintEnabled(false);
    hud->setHintState(0, c.percentage);
    const bool full = c.percentage == 100.0f;
    const float fillY = 728.0f - 109.0f * c.percentage / 100.0f;
    if (!c.offFirst) {
      ASSERT_EQ(hint->isCharged(), full);
      if (!full) EXPECT_NEAR(hint->getFillSprite()->getPosition().y, fillY, 0.5f);
      hud->setHintEnabled(false);
    }
    step(5.0f);
    EXPECT_FALSE(hint->isCharged());
    EXPECT_FALSE(hint->isFilling());
    EXPECT_FALSE(hint->getButton()->isEnabled());
    EXPECT_EQ(hint->getFullSprite()->isVisible(), full);
    EXPECT_EQ(hint->getEmptySprite()->isVisible(), !full);
    const SmartPtr<Sprite> fill(hint->getFillSprite().get());
    if (!full) EXPECT_NEAR(fill->getPosition().y, fillY, 0.5f);
    for (const SmartPtr<Sprite>& moon : {hint->getFullSprite(), hint->getEmptySprite(), fill})
      EXPECT_TRUE(tinted(moon));
    EXPECT_EQ(tip(button), off);
    EXPECT_EQ(tip(full ? hint->getFullSprite() : hint->getEmptySprite()), off);
    // The hover text is said again where the HUD goes next.
    hud->detach();
    hud->attach(map);
    EXPECT_EQ(tip(button), off);
    hud->setHintEnabled(true);
    for (const SmartPtr<Sprite>& moon : {hint->getFullSprite(), hint->getEmptySprite(), fill})
      EXPECT_FALSE(tinted(moon));
    EXPECT_EQ(tip(button), "");
  }
}

// "The moon refills by itself" is said of a moon seen filling up, once; a
// meter switched off does not fill up and is not said to: it says there
// are no hints left.
TEST_F(HintTest, AFillingMeterOffersItsTipOnceAndADisabledOneNone) {
  hud->setHintEnabled(false);
  EXPECT_TRUE(hud->onMouseButtonUp(1, 50, 650));
  auto* said = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(said, nullptr);
  const std::string none = app->hasString("HintNoneLeft") ? app->getString("HintNoneLeft") : "HintNoneLeft";
  EXPECT_EQ(none, said->getText().getChars());
  said->endMode();
  EXPECT_EQ(app->getTopMode(), map);
  EXPECT_FALSE(profile->getTipManager()->isTipShown("TipHintRecharging"));
  hud->setHintEnabled(true);
  hud->setHintTimes(times({30}));
  hud->setHintState(0, 0.0f);
  ASSERT_TRUE(hint->isFilling());
  EXPECT_FALSE(hud->onMouseButtonUp(1, 50, 650));
  EXPECT_NE(dynamic_cast<HMTipMode*>(app->getTopMode()), nullptr);
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipHintRecharging"));
  app->getTopMode()->endMode();
  EXPECT_FALSE(hud->onMouseButtonUp(1, 50, 650));
  EXPECT_EQ(app->getTopMode(), map);
  // Away from the moon nothing is offered.
  profile->getTipManager()->setTipShown("TipHintRecharging", false);
  EXPECT_FALSE(hud->onMouseButtonUp(1, 500, 300));
  EXPECT_EQ(app->getTopMode(), map);
}

TEST_F(HintTest, BeesFlyToTheTargetAndCircleItTwice) {
  auto* tall = new Sprite(app->createImage(10, 31, false), 400, 300, 5);
  SmartPtr<Sprite> tallTarget(tall);
  map->addSprite(tallTarget);
  hud->showHint(tallTarget);
  SmartPtr<ParticleEmitter> bees = hint->getEmitter();
  ASSERT_TRUE(bees);
  ASSERT_EQ(bees->getBezierSegmentCount(), 5);
  const BezierSegmentInfo* flight = bees->getBezierSegment(0);
  EXPECT_EQ(flight->p1, Point(66.0f, 684.0f));
  EXPECT_FLOAT_EQ(flight->adjustValue, 15.0f);
  const Point t = flight->p4;
  EXPECT_EQ(flight->p2, Point(0.0f, std::max(t.y - 300.0f, 0.0f)));
  for (int i = 1; i < 5; ++i) {
    const BezierSegmentInfo* circle = bees->getBezierSegment(i);
    EXPECT_FLOAT_EQ(circle->duration, 1.5f);
    EXPECT_EQ(circle->adjustMode, 2);
    EXPECT_FLOAT_EQ(std::fabs(circle->p1.y - t.y), 15.0f);
  }
  EXPECT_FLOAT_EQ(bees->getEmissionRate(), 20.0f);
  step(0.5f, 4);
  EXPECT_FLOAT_EQ(bees->getEmissionRate(), 0.0f);
  EXPECT_FALSE(hint->getEmissionTimer());

  hud->showHint(Point(300.0f, 50.0f), 40.0f);
  EXPECT_EQ(bees->getBezierSegment(0)->p3, Point(300.0f, 0.0f));
  EXPECT_FLOAT_EQ(bees->getBezierSegment(0)->adjustValue, 40.0f);

  // Bees drawn twice their size, then their own size again.
  float own[2], end[2], big[2], bigEnd[2];
  bees->getStartScaleRange(own[0], own[1]);
  bees->getEndScaleRange(end[0], end[1]);
  hud->showHint(Point(300.0f, 50.0f), 4.0f, 2.0f);
  bees->getStartScaleRange(big[0], big[1]);
  bees->getEndScaleRange(bigEnd[0], bigEnd[1]);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(big[i], 2.0f * own[i]);
    EXPECT_FLOAT_EQ(bigEnd[i], 2.0f * end[i]);
  }
  hud->showHint(Point(300.0f, 50.0f), 40.0f);
  bees->getStartScaleRange(big[0], big[1]);
  EXPECT_FLOAT_EQ(big[0], own[0]);
  EXPECT_FLOAT_EQ(big[1], own[1]);
}

TEST_F(HintTest, SpecialPathRunsSlowerInExpertMode) {
  SmartPtr<Sprite> sprite(new Sprite(app->getImage("inv1"), 0, 0, 5));
  map->addSprite(sprite);
  profile->setExpertMode(true);
  sprite->addController(new SCSpecialLinearPath(Point(0, 0), Point(100, 0), 1.0f, 0));
  step(0.5f);
  EXPECT_NEAR(sprite->getPosition().x, 33.0f, 0.01f);
  profile->setExpertMode(false);
  step(0.5f);
  EXPECT_NEAR(sprite->getPosition().x, 83.0f, 0.01f);
}

// A puzzle module that answers hints as told.
class HintModule : public PuzzleListener {
 public:
  explicit HintModule(Puzzle* puzzle) : PuzzleListener(puzzle) {}
  bool triggerHint() override {
    ++asked;
    return answer;
  }
  bool answer = true;
  int asked = 0;
};

TEST_F(HintTest, OverAPuzzleTheHintGoesToThePuzzle) {
  hud->detach();
  // Built, not begun: it reads no tree.
  auto* puzzle = new Puzzle("p.tree");
  {
    HintModule module(puzzle);
    hud->attach(puzzle);
    hud->setHintTimes(times({30}));
    hud->setHintState(0, 100.0f);
    ASSERT_TRUE(hint->isCharged());
    // The hint button of the full moon.
    hud->onCallback(HUD::CB_HINT, -1);
    EXPECT_EQ(module.asked, 1);
    EXPECT_EQ(hud->getHintUsages(), 1);
    EXPECT_FALSE(hint->isCharged());
    hud->resetHint();
    module.answer = false;
    EXPECT_FALSE(hud->triggerHint());
    EXPECT_EQ(module.asked, 2);
    EXPECT_TRUE(hint->isCharged());
    hud->detach();
  }
  delete puzzle;
}

}  // namespace
