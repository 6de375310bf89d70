// The decorator: openings holding the init phase, the skip counting only
// on-screen time, the close button's 502 after the shrink, hint texts and
// the HUD's hint button, and the puzzle's cursor contexts.
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "puzzlehostkit.h"

using namespace puzzlehost;

namespace {

class DecoratorTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    begin();
    ownHost();
  }
  // Closes the puzzle on top with its close button and sets it aside.
  void closeAndSuspend(Puzzle* p) {
    clickOn(decoratorOf(p)->getCloseButton());
    run(600);
    host->suspendMode(p);
    frame(10);
  }
  int particlesOnLayer(GameMode* mode, int layer) {
    int n = 0;
    List<SmartPtr<Particle>>& all = mode->getParticles();
    for (int i = 0; i < all.size(); ++i)
      if (all[i]->getSprite() && all[i]->getSprite()->getLayer() == layer) ++n;
    return n;
  }
  static int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }
};

TEST_F(DecoratorTest, TheOpeningHoldsTheInitPhaseForItsLength) {
  const struct {
    const char* script;
    int ms;
    int clouds;
  } cases[] = {{"pz_f.tree", 500, 0}, {"c01_3a_pz_colors.txt", 1000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    played();
    Puzzle* p = startPuzzle("finishpainting", c.script);
    HMPuzzleDecorator* d = decoratorOf(p);
    EXPECT_EQ(1, count(played(), "pop_up_open"));
    run(c.ms - 60);
    EXPECT_EQ(1, p->getPhaseIndex());
    EXPECT_TRUE(d->isInitPending());
    EXPECT_FALSE(d->getCloseButton()->isVisible());
    EXPECT_TRUE(getCursorManager()->getContextOn("HMHourglass"));
    run(120);
    EXPECT_EQ(2, p->getPhaseIndex());
    EXPECT_FALSE(d->isInitPending());
    EXPECT_FALSE(getCursorManager()->getContextOn("HMHourglass"));
    EXPECT_TRUE(d->getCloseButton()->isEnabled());
    EXPECT_TRUE(d->getSkipButton()->isVisible());
    EXPECT_FALSE(d->getSkipButton()->isEnabled());
    EXPECT_EQ(c.clouds, d->getCloudEmitters().size());
    // A resume makes no second set of clouds.
    closeAndSuspend(p);
    startPuzzle("finishpainting", c.script);
    run(c.ms + 100);
    EXPECT_EQ(c.clouds, d->getCloudEmitters().size());
    closeAndSuspend(p);
    host->getSuspended("finishpainting");
    ownHost();
  }
}

TEST_F(DecoratorTest, TheSkipCountsOnlyOnScreenTimeAndBurstsOnce) {
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  run(30000);
  closeAndSuspend(p);
  EXPECT_EQ(std::vector<std::string>{"502 module decorator"}, owner.take());
  run(100000);  // set aside: not counted
  played();
  startPuzzle("finishpainting", "pz_f.tree");
  run(600);
  EXPECT_TRUE(d->getSkipFill()->isVisible());
  run(58500);
  EXPECT_FALSE(d->getSkipButton()->isEnabled());
  EXPECT_NE(nullptr, d->getSkipTimer().get());
  run(2000);
  EXPECT_TRUE(d->getSkipButton()->isEnabled());
  EXPECT_EQ(nullptr, d->getSkipTimer().get());
  EXPECT_EQ(1, count(played(), "hint_recharged"));
  EXPECT_EQ(30, particlesOnLayer(p, 11135));
  // Closed and resumed: enabled at the end of the opening, no second burst.
  closeAndSuspend(p);
  startPuzzle("finishpainting", "pz_f.tree");
  run(600);
  EXPECT_TRUE(d->getSkipButton()->isEnabled());
  EXPECT_EQ(0, count(played(), "hint_recharged"));
  owner.take();
  // The skip ends the play phase; the puzzle then ends without a 502.
  clickOn(d->getSkipButton());
  run(1500 + static_cast<int>(solvedplate::HOLD_SECONDS * 1000));
  EXPECT_EQ(map, app->getTopMode());
  EXPECT_EQ(std::vector<std::string>{"506"}, owner.take());
}

// Under the pointer the greyed skip says when it can be used, the ready
// one what it does.
TEST_F(DecoratorTest, TheSkipSaysItIsUsableOnceFullThenWhatItDoes) {
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  ASSERT_NE(nullptr, d->getSkipButton()->getTooltip());
  EXPECT_EQ(std::string("Skip: usable once the bar across it is full"), d->getSkipTooltip().getChars());
  run(90000);
  ASSERT_TRUE(d->getSkipButton()->isEnabled());
  EXPECT_EQ(std::string("Skip this puzzle"), d->getSkipTooltip().getChars());
  // Resumed ready: the new button says it too.
  closeAndSuspend(p);
  startPuzzle("finishpainting", "pz_f.tree");
  run(600);
  EXPECT_EQ(std::string("Skip this puzzle"), d->getSkipTooltip().getChars());
}

// A puzzle set aside and resumed, then solved before its skip is ready:
// the ending takes the half-filled skip picture away with the button.
TEST_F(DecoratorTest, TheEndingTakesTheSkipFillAwayAfterAResume) {
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  closeAndSuspend(p);
  startPuzzle("finishpainting", "pz_f.tree");
  run(3000);
  SmartPtr<Sprite> fill = d->getSkipFill();
  ASSERT_TRUE(fill && fill->isVisible());
  click(232, 170);
  run(100);
  ASSERT_GE(p->getPhaseIndex(), 3);
  EXPECT_FALSE(p->hasSprite(fill)) << "the fill is still drawn";
  EXPECT_FALSE(p->getControls().containsValue(fill));
  EXPECT_FALSE(d->getSkipButton()->isVisible());
}

// A solved puzzle ends with the "Solved!" plate on show for a while; a
// skipped one with the "Skipped" plate, as long.
TEST_F(DecoratorTest, ASolvedPuzzleEndsWithTheSolvedPlateASkippedOneWithTheSkippedPlate) {
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  run(600);
  click(232, 170);
  run(100);
  ASSERT_GE(p->getPhaseIndex(), 3);
  EXPECT_EQ(1, solvedPlates(p));
  EXPECT_EQ(0, solvedPlates(p, solvedplate::SKIPPED_IMAGE));
  run(1000);
  EXPECT_EQ(p, app->getTopMode()) << "the plate is on show";
  run(static_cast<int>(solvedplate::HOLD_SECONDS * 1000));
  EXPECT_EQ(map, app->getTopMode());
  owner.take();

  p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  run(91000);
  ASSERT_TRUE(d->getSkipButton()->isEnabled());
  clickOn(d->getSkipButton());
  run(100);
  EXPECT_EQ(0, solvedPlates(p));
  EXPECT_EQ(1, solvedPlates(p, solvedplate::SKIPPED_IMAGE));
  run(1000);
  EXPECT_EQ(p, app->getTopMode()) << "the plate is on show";
  run(static_cast<int>(solvedplate::HOLD_SECONDS * 1000));
  EXPECT_EQ(map, app->getTopMode());
}

TEST_F(DecoratorTest, TheClosingShrinksFor05SecondsThenSends502AndLeavesTheClosePhaseOpen) {
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  const int shown = d->getGrowSprites().size();
  clickOn(d->getCloseButton());
  EXPECT_FALSE(d->getCloseButton()->isVisible());
  EXPECT_EQ(shown + 1, d->getCloneSprites().size()) << "a copy of each, and the shade over them";
  EXPECT_EQ(0, d->getGrowSprites().size()) << "the originals are out of the mode";
  run(400);
  EXPECT_TRUE(owner.take().empty());
  run(150);
  EXPECT_EQ(std::vector<std::string>{"502 module decorator"}, owner.take());
  EXPECT_EQ(0, d->getCloneSprites().size());
  EXPECT_EQ(shown, d->getGrowSprites().size());
  EXPECT_EQ(2, p->getPhaseIndex());
}

// A sprite of the puzzle at the last layer there is: the closing's shade
// still lies over every copy.
TEST_F(DecoratorTest, TheClosingsShadeLiesOverASpriteAtTheLastLayer) {
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  p->addSprite(SmartPtr<Sprite>(new Sprite(app->createImage(8, 8, false), 100, 100, std::numeric_limits<int>::max())));
  clickOn(d->getCloseButton());
  const List<SmartPtr<Sprite>>& copies = d->getCloneSprites();
  ASSERT_GT(copies.size(), 1);
  const int shade = copies[copies.size() - 1]->getLayer();
  for (int i = 0; i < copies.size(); ++i) EXPECT_LE(copies[i]->getLayer(), shade) << i;
}

// What a module draws into the puzzle's mode itself (a traced stroke)
// shrinks with the puzzle: it is out of the mode while its copy shrinks,
// and back when the closing is over. The buttons and the dimmer are not.
TEST_F(DecoratorTest, TheClosingShrinksWhatTheModuleDrewIntoTheMode) {
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  SmartPtr<Sprite> stroke(new Sprite(app->getImage("spot"), Point(300, 300), 5000));
  p->addSprite(stroke);
  List<SmartPtr<Sprite>> growing = d->getGrowSprites();
  EXPECT_TRUE(growing.containsValue(stroke));
  for (const SmartPtr<Sprite>& own :
       {SmartPtr<Sprite>(d->getCloseButton()), SmartPtr<Sprite>(d->getSkipButton()), d->getSkipFill(), d->getDimmer()})
    EXPECT_FALSE(growing.containsValue(own));
  clickOn(d->getCloseButton());
  EXPECT_FALSE(p->hasSprite(stroke));
  run(700);
  EXPECT_TRUE(p->hasSprite(stroke));
}

// A frame like the game's, whose rim ends where the HUD's bar begins, and a
// backdrop that reaches under the bar.
class PanelTest : public HostTest {
 protected:
  static constexpr int kBarTop = HMPuzzleDecorator::FRAME_Y + 702;
  void SetUp() override {
    HostTest::SetUp();
    begin({{"interface_zoomin_frame.png", png(1044, 702, 90, 90, 90)},
           {"backdrop.png", png(1024, 768, 40, 40, 60)},
           {"pz_b.tree", tree("{ id = back, position = [-112, -50], startstate = default, states = { default = { "
                              "image = backdrop } } }\n" +
                              hotspot("hotspot_1", 100, 100))}});
    ownHost();
  }
};

// Growing and shrinking, all the puzzle shows lies on its panel, but for
// the texts in the bar below it: they stay in their place while the panel
// grows and go at once when it shrinks. The backdrop is cut at the
// panel's edge, and whole again once the panel is open.
TEST_F(PanelTest, ThePanelTakesAlongOnlyWhatLiesOnIt) {
  app->getStringTable().set("PZ_B.TREE_HINT0", "Find it");
  Puzzle* p = startPuzzle("finishpainting", "pz_b.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  ASSERT_TRUE(d->getHint(0));
  int checked = 0;
  auto onPanel = [&](const SmartPtr<Sprite>& frame, bool barShown, const char* when) {
    const Rect panel = frame->getDrawnBounds();
    const List<SmartPtr<Sprite>> sprites = p->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      const SmartPtr<Sprite>& s = sprites[i];
      if (s == d->getDimmer() || puzzlehud::holds(s) || !s->isVisible() || s->getAlpha() <= 0.0f ||
          !s->getDisplayImage())
        continue;
      const Rect b = s->getDrawnBounds();
      if (barShown && b.top >= kBarTop) continue;
      ++checked;
      EXPECT_TRUE(b.left >= panel.left - 2 && b.top >= panel.top - 2 && b.right <= panel.right + 2 &&
                  b.bottom <= panel.bottom + 2)
          << when << ": layer " << s->getLayer() << " (" << b.left << ", " << b.top << ", " << b.right << ", "
          << b.bottom << ") off the panel (" << panel.left << ", " << panel.top << ", " << panel.right << ", "
          << panel.bottom << ")";
    }
  };
  for (int ms = 0; ms < 500; ms += 20) {
    onPanel(d->getFrame(), true, "opening");
    frame(20);
  }
  run(100);
  ASSERT_FALSE(d->isInitPending());
  bool whole = false;
  const List<SmartPtr<Sprite>> open = p->getSprites();
  for (int i = 0; i < open.size(); ++i) whole = whole || open[i]->getDrawnBounds() == Rect(0, 0, 1024, 768);
  EXPECT_TRUE(whole) << "the backdrop is whole again";
  clickOn(d->getCloseButton());
  SmartPtr<Sprite> frameCopy;
  const List<SmartPtr<Sprite>>& copies = d->getCloneSprites();
  for (int i = 0; i < copies.size(); ++i)
    if (copies[i]->getLayer() == HMPuzzleDecorator::FRAME_LAYER) frameCopy = copies[i];
  ASSERT_TRUE(frameCopy);
  for (int ms = 0; ms < 480; ms += 20) {
    onPanel(frameCopy, false, "closing");
    frame(20);
  }
  EXPECT_GT(checked, 0);
}

TEST_F(DecoratorTest, HintTextsFadeInTurnAndTheThirdTurnsTheHudButtonOff) {
  const struct {
    bool intro;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intro);
    app->getStringTable().clear();
    if (c.intro) app->getStringTable().set("PZ_F.TREE_HINT0", "Find it");
    app->getStringTable().set("PZ_F.TREE_HINT1", "Look left");
    app->getStringTable().set("PZ_F.TREE_HINT2", "Look up");
    Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
    HMPuzzleDecorator* d = decoratorOf(p);
    run(600);
    EXPECT_EQ(c.intro, static_cast<bool>(d->getHint(0)));
    if (c.intro) {
      EXPECT_FLOAT_EQ(1.0f, d->getHint(0)->getAlpha());
    }
    EXPECT_EQ("Look left", std::string(d->getHint(1)->getText().getChars()));
    EXPECT_EQ("pz_f.tree_hint3", std::string(d->getHint(3)->getText().getChars()));
    EXPECT_FLOAT_EQ(0.0f, d->getHint(1)->getAlpha());
    takeHud();
    EXPECT_TRUE(p->triggerHint());
    run(1100);
    if (c.intro) {
      EXPECT_FLOAT_EQ(0.0f, d->getHint(0)->getAlpha());
    }
    EXPECT_FLOAT_EQ(1.0f, d->getHint(1)->getAlpha());
    std::vector<std::string> hud = takeHud();
    ASSERT_EQ(1u, hud.size());
    EXPECT_EQ(0u, hud[0].rfind("show ", 0)) << hud[0];
    EXPECT_TRUE(p->triggerHint());
    EXPECT_TRUE(p->triggerHint());
    hud = takeHud();
    ASSERT_EQ(3u, hud.size());
    EXPECT_EQ(0u, hud[1].rfind("show ", 0)) << hud[1];
    EXPECT_EQ("hint off", hud[2]);
    run(1100);
    EXPECT_FLOAT_EQ(1.0f, d->getHint(3)->getAlpha());
    EXPECT_FALSE(p->triggerHint()) << "a fourth shows nothing";
    EXPECT_TRUE(takeHud().empty());
    // Over a resume the button stays off.
    closeAndSuspend(p);
    takeHud();
    startPuzzle("finishpainting", "pz_f.tree");
    EXPECT_EQ((std::vector<std::string>{"attach", "times 30", "hint off", "state 0 100"}), takeHud());
    EXPECT_EQ(3, d->getHintsUsed());
    closeAndSuspend(p);
    ownHost();
  }
}

// A hint that points at no thing sends the bees to the end of its words:
// the swarm (a bee's picture, at most 0.45 of its 64 px at its own size,
// hangs down and right from a point that circles the spot by 3 and 2 radii)
// misses every word, level with them and inside the bar (x 142 to 882),
// the bees half as large again as their own size.
TEST_F(DecoratorTest, TheHintBeesCircleBesideTheWordsInsideTheBar) {
  const char* const texts[] = {
      "Look left",
      "Every click turns a wheel on by one: 1, 2, 3 and round again, and each wheel rings its own bell.",
      "Set the lock to the number on the note: a click turns a wheel on by one, 0 to 9, and the lock opens when "
      "all three wheels show the number written on the note lying beside it."};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    app->getStringTable().clear();
    app->getStringTable().set("PZ_F.TREE_HINT1", text);
    Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
    HMPuzzleDecorator* d = decoratorOf(p);
    run(600);
    takeHud();
    ASSERT_TRUE(p->triggerHint());
    const std::vector<std::string> hud = takeHud();
    ASSERT_EQ(1u, hud.size());
    int x = 0, y = 0, r = 0, scale = 10;
    ASSERT_GE(std::sscanf(hud[0].c_str(), "show %d %d %d x%d", &x, &y, &r, &scale), 3) << hud[0];
    EXPECT_GE(scale, 15);
    const int size = static_cast<int>(64 * 0.45f * scale / 10 + 0.5f);
    const Rect swarm(x - 3 * r, y - 2 * r, x + 3 * r + size, y + 2 * r + size);
    Rect words = d->getHint(1)->getTextRect();
    ASSERT_GT(words.getWidth(), 0);
    const Point at = d->getHint(1)->getPosition();
    const int ax = static_cast<int>(at.x), ay = static_cast<int>(at.y);
    words = Rect(static_cast<int>(words.left) + ax, static_cast<int>(words.top) + ay,
                 static_cast<int>(words.right) + ax, static_cast<int>(words.bottom) + ay);
    EXPECT_FALSE(swarm.intersects(words)) << words.left << "," << words.top << " " << words.right << ","
                                           << words.bottom << " / " << hud[0];
    EXPECT_GE(swarm.left, 142);
    EXPECT_LE(swarm.right, 882);
    // Level with the words, and no taller than the bar (y 688 to 762).
    EXPECT_NEAR((swarm.top + swarm.bottom) / 2, (words.top + words.bottom) / 2, 2);
    EXPECT_LE(swarm.getHeight(), 762 - 688);
    closeAndSuspend(p);
    ownHost();
  }
}

// The bar shows one text at a time: the one on show is gone before the next
// shows, also when hints come faster than the swap, and the last one asked
// for ends on show alone.
TEST_F(DecoratorTest, HintTextsNeverShowOverEachOther) {
  app->getStringTable().set("PZ_F.TREE_HINT0", "Find it");
  app->getStringTable().set("PZ_F.TREE_HINT1", "Look left");
  app->getStringTable().set("PZ_F.TREE_HINT2", "Look up");
  app->getStringTable().set("PZ_F.TREE_HINT3", "Look down");
  Puzzle* p = startPuzzle("finishpainting", "pz_f.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  auto onShow = [&] {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += d->getHint(i)->getAlpha() > 0.0f;
    return n;
  };
  // A hint, then two more 0.1 s and 0.3 s apart.
  for (int wait : {1500, 100, 300}) {
    EXPECT_TRUE(p->triggerHint());
    for (int ms = 0; ms < wait; ms += 20) {
      frame(20);
      ASSERT_LE(onShow(), 1) << d->getHintsUsed() << " hints, " << ms << " ms";
    }
  }
  run(1100);
  EXPECT_FLOAT_EQ(1.0f, d->getHint(3)->getAlpha());
  EXPECT_EQ(1, onShow());
}

TEST_F(DecoratorTest, AModuleThatGivesItsOwnHintKeepsTheTexts) {
  Puzzle* p = startPuzzle("diffs", "pz_d.tree");
  HMPuzzleDecorator* d = decoratorOf(p);
  run(600);
  takeHud();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(p->triggerHint());
  EXPECT_EQ(0, d->getHintsUsed());
  for (const std::string& line : takeHud()) EXPECT_NE("hint off", line);
}

TEST_F(DecoratorTest, ThePuzzleCursorIsOnWhileOnTop) {
  HMCursorManager* cursors = getCursorManager();
  Puzzle* own = startPuzzle("finishpainting", "pz_f.tree");
  run(600);
  EXPECT_TRUE(cursors->getContextOn("pz_cursor"));
  EXPECT_FALSE(cursors->getContextOn("HMMenu"));
  closeAndSuspend(own);
  EXPECT_FALSE(cursors->hasContext("pz_cursor"));

  Puzzle* plain = startPuzzle("diffs", "pz_d.tree");
  run(600);
  EXPECT_TRUE(cursors->getContextOn("HMMenu"));
  closeAndSuspend(plain);
  EXPECT_FALSE(cursors->getContextOn("HMMenu"));
}

}  // namespace
