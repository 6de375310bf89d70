// The sample case's scenes with the HUD, drawn by the OpenGL driver and read
// back: a message over a solved puzzle's tick, the bag's bar rising over the
// task list, the moon filling, and places fading out with their task lists
// and the archives' spotlight. Each screen is kept in the build's smoke
// folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/modetransition.h"
#include "glapptestkit.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"

namespace {

class GLHudLooksTest : public glapptest::GLContentTest {
 protected:
  SceneMode* enter(const char* file) {
    SceneMode* scene = nullptr;
    try {
      scene = new SceneMode(file);
      app->pushMode(scene);
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << file << ": " << e.getMessage();
    }
    app->getPlatform()->setMousePosition(512, 300);
    frames(20);
    return scene;
  }
  // The pointer comes onto the bar brought up for a thing and leaves it: the
  // bar goes down a second later.
  void pointerVisitsTheBar() {
    frames(20);
    const Point on = hud->getInventoryFrame()->getDrawnBounds().getCenter();
    app->getPlatform()->setMousePosition(static_cast<int>(on.x), static_cast<int>(on.y));
    frames(2);
    app->getPlatform()->setMousePosition(512, 300);
  }
};

// The message box covers a tick put on the back room's high emitter layer
// under it: no green of the badge shows through the box.
TEST_F(GLHudLooksTest, TheBackRoomsMessageIsDrawnOverItsTicks) {
  SceneMode* room = enter("c01_puzzles.hos");
  ASSERT_NE(room, nullptr);
  room->cmdAddParticleEmitter("puzzle_done.emitter", 512, 100, 900, "look_emitter", 0);
  room->showMessage("The door opens: 12 of the room's puzzles are done, enough to go on.");
  frames(30);
  draw();
  keep("hudlooks_message_over_tick");
  int green = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 490; x < 540; ++x) {
      const glapptest::Rgb p = rgbAt(x, y);
      green += p.g > p.r + 40 && p.g > p.b + 40;
    }
  EXPECT_EQ(green, 0);
  // The box says it takes a click.
  room->showMessage("You take the rope from the boat: it is in your bag.");
  frames(30);
  draw();
  keep("hudlooks_message_cue");
}

// Frames of the bag's bar rising over the bridge's task list, kept to be
// looked at; at the top the whole list has given way.
TEST_F(GLHudLooksTest, TheBagsBarRisesOverTheTaskList) {
  SceneMode* bridge = enter("c01_01a.hos");
  ASSERT_NE(bridge, nullptr);
  bridge->cmdIncrementInventory("nail");
  bridge->cmdIncrementInventory("nail");
  bridge->cmdAddToInventory("oilcan");
  pointerVisitsTheBar();
  for (int i = 0; i < 500 && hud->getBarState() != HUD::BAR_HIDDEN; ++i) frame();
  ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  frames(60);
  draw();
  keep("hudlooks_bar_0_down");
  const Qel::List<Qel::SmartPtr<KLHOUILabel>>& labels = bridge->getLabelManager()->getShownLabels();
  ASSERT_GT(labels.size(), 0);
  hud->moveInventory(1, false);
  for (int k = 1; k <= 3; ++k) {
    frames(6);
    draw();
    keep("hudlooks_bar_" + std::to_string(k) + "_rising");
    // A line drawn lies wholly above the bar and its tab.
    const int top = hud->getTasksTab()->getDrawnBounds().top;
    EXPECT_LT(top, hud->getInventoryFrame()->getDrawnBounds().top);
    for (int i = 0; i < labels.size(); ++i) {
      TextArea* text = labels[i]->getTextArea().get();
      if (text->getDisplayImage()) EXPECT_LE(text->getDrawnBounds().bottom, top) << k << " " << i;
    }
  }
  for (int i = 0; i < 100 && hud->getBarState() != HUD::BAR_SHOWN; ++i) frame();
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  draw();
  keep("hudlooks_bar_4_up");
  // Pointed at, its tab lights; clicked, the task list is back.
  const Point tab = hud->getTasksTab()->getDrawnBounds().getCenter();
  const int x = static_cast<int>(tab.x), y = static_cast<int>(tab.y);
  app->getPlatform()->setMousePosition(x, y);
  app->dispatchMouseMove(x, y, true);
  frames(2);
  draw();
  keep("hudlooks_bar_5_tab_pointed");
  app->dispatchMouseButtonDown(1, x, y);
  app->dispatchMouseButtonUp(1, x, y);
  for (int i = 0; i < 100 && hud->getBarState() != HUD::BAR_HIDDEN; ++i) frame();
  ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  draw();
  keep("hudlooks_bar_6_tasks_again");
}

// The bar sliding down turns back up when the pointer comes onto a slot
// above the bottom strip.
TEST_F(GLHudLooksTest, TheBagsBarTurnsBackUpUnderThePointer) {
  SceneMode* bridge = enter("c01_01a.hos");
  ASSERT_NE(bridge, nullptr);
  bridge->cmdAddToInventory("oilcan");
  pointerVisitsTheBar();
  for (int i = 0; i < 500 && hud->getBarState() != HUD::BAR_SLIDING_OUT; ++i) frame();
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SLIDING_OUT);
  frames(5);
  const Rect slot = hud->findItem("oilcan")->m_pSprite->getDrawnBounds();
  const int x = static_cast<int>(slot.getCenter().x), y = slot.top + 4;
  ASSERT_LT(y, 734);
  app->getPlatform()->setMousePosition(x, y);
  app->dispatchMouseMove(x, y, true);
  stillFrame();
  draw();
  keep("hudlooks_bar_turning_0_pointed");
  frames(30);
  draw();
  keep("hudlooks_bar_turning_1_up");
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  EXPECT_FLOAT_EQ(hud->getOffset().y, 0.0f);
}

// The moon of a newly entered place starts empty and visibly fills from
// the bottom as its 30 s go by: the fill's top, where the picture shows it,
// follows the meter's charge. Full, it glows, then stays full.
TEST_F(GLHudLooksTest, TheMoonVisiblyFillsThenGlowsFull) {
  SceneMode* bridge = enter("c01_01a.hos");
  ASSERT_NE(bridge, nullptr);
  // The moon's centre lies between pixels; inside its inner rim (radius 42).
  const double cx = 59.0, cy = 672.0;
  const int inside = 40;
  // The fill's top edge when the meter is empty: its run rises 109 px to
  // the moon's inner top (630).
  const float kEmptyTop = 739.0f;
  auto onCircle = [&](double r, int degrees) {
    const double t = degrees * 3.14159265 / 180.0;
    return rgbAt(static_cast<int>(std::floor(cx + r * std::cos(t))), static_cast<int>(std::floor(cy + r * std::sin(t))));
  };
  auto lit = [&](int x, int y) {
    const glapptest::Rgb p = rgbAt(x, y);
    return p.r > 180 && p.g > 140;
  };
  // The lit share of the moon's inside, and the topmost lit row of its
  // middle column (672 + inside when none is).
  auto litShare = [&] {
    int n = 0, all = 0;
    for (int y = 672 - inside; y < 672 + inside; ++y)
      for (int x = 59 - inside; x < 59 + inside; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= inside) {
          ++all;
          n += lit(x, y);
        }
    return static_cast<double>(n) / all;
  };
  auto litTop = [&] {
    for (int y = 672 - inside; y < 672 + inside; ++y)
      if (lit(58, y)) return y;
    return 672 + inside;
  };
  // The frame all round: its inner rim, the band between, its outer rim,
  // and what lies just outside it.
  auto frameRing = [&] {
    std::vector<glapptest::Rgb> ring;
    for (double r : {43.5, 46.5, 50.0, 55.0})
      for (int a = 0; a < 360; a += 15) ring.push_back(onCircle(r, a));
    return ring;
  };
  std::vector<glapptest::Rgb> emptyFrame;
  double last = -1.0;
  int shown = 0;
  for (int seconds : {0, 15, 25}) {
    SCOPED_TRACE(seconds);
    frames(50 * (seconds - shown));
    shown = seconds;
    draw();
    keep("hudlooks_moon_" + std::to_string(seconds) + "s");
    if (seconds == 0) emptyFrame = frameRing();
    const float percent = hud->getHintPercentage();
    ASSERT_FALSE(hud->getHint()->isCharged());
    const double share = litShare();
    const int expectedTop = static_cast<int>(kEmptyTop - 109.0f * percent / 100.0f);
    if (expectedTop >= 672 + inside) {
      EXPECT_EQ(share, 0.0);
    } else {
      EXPECT_NEAR(litTop(), expectedTop, 3);
    }
    EXPECT_GT(share, last + (seconds > 0 ? 0.15 : 0.0));
    last = share;
  }
  // Nearly charged, the moon's top is still dark: it looks full only once
  // it is charged.
  for (int i = 0; i < 1000 && hud->getHintPercentage() < 96.0f; ++i) frame();
  ASSERT_FALSE(hud->getHint()->isCharged());
  draw();
  keep("hudlooks_moon_nearly");
  EXPECT_GT(litTop(), 672 - inside);
  EXPECT_NEAR(litTop(), static_cast<int>(kEmptyTop - 109.0f * hud->getHintPercentage() / 100.0f), 3);
  for (int i = 0; i < 1000 && !hud->getHint()->isCharged(); ++i) frame();
  ASSERT_TRUE(hud->getHint()->isCharged());
  frames(10);
  draw();
  keep("hudlooks_moon_glowing");
  frames(150);
  draw();
  keep("hudlooks_moon_full");
  EXPECT_GT(litShare(), 0.9);
  // The full moon sits inside the frame the empty one had.
  const std::vector<glapptest::Rgb> fullFrame = frameRing();
  ASSERT_EQ(fullFrame.size(), emptyFrame.size());
  for (size_t i = 0; i < fullFrame.size(); ++i) {
    const glapptest::Rgb& a = emptyFrame[i];
    const glapptest::Rgb& b = fullFrame[i];
    EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 12) << "point " << i;
  }
}

// A player with tips on who clicks the filling moon of a new place at once
// is told, on that first click, that it refills by itself and when to click.
TEST_F(GLHudLooksTest, TheFirstClickOnTheFillingMoonSaysHowItFills) {
  HMProfile* profile = getCurrentProfile();
  profile->setTipsEnabled(true);
  HMTipManager* tips = profile->getTipManager();
  for (const char* seen : {"TutorialStart", "TutorialStart2"}) tips->setTipShown(seen, true);
  SceneMode* bridge = enter("c01_01a.hos");
  ASSERT_NE(bridge, nullptr);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(bridge));
  ASSERT_FALSE(hud->getHint()->isCharged());
  app->dispatchMouseMove(59, 672, true);
  app->dispatchMouseButtonDown(1, 59, 672);
  app->dispatchMouseButtonUp(1, 59, 672);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tips->isTipShown("TipHintRecharging"));
  const std::string text = app->getString("TipHintRecharging");
  for (const char* says : {"by itself", "glows"}) EXPECT_NE(text.find(says), std::string::npos) << text;
  // The box fades in at its full size.
  frame();
  draw();
  keep("hudlooks_moon_tip_first");
  const Rect first = tip->getBox()->getDrawnBounds();
  frames(30);
  draw();
  keep("hudlooks_moon_tip");
  EXPECT_EQ(tip->getBox()->getDrawnBounds(), first);
}

// The strongbox's first tip, shown as the close-up opens and its things
// grow in, leaves them in sight once they are at their full size.
TEST_F(GLHudLooksTest, TheStrongboxsFirstTipCoversNoThingToFind) {
  HMProfile* profile = getCurrentProfile();
  profile->setTipsEnabled(true);
  HMTipManager* tips = profile->getTipManager();
  for (const char* seen : {"TipGhostFace", "TipGhostFace2", "TipInactivity"}) tips->setTipShown(seen, true);
  tips->setTipShown("TipFirstHO", false);
  SceneMode* strongbox = enter("c01_01a_hos.hos");
  ASSERT_NE(strongbox, nullptr);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tips->isTipShown("TipFirstHO"));
  frames(30);
  draw();
  keep("hudlooks_strongbox_tip");
  const Rect box = tip->getBox()->getDrawnBounds();
  for (const char* name : {"ring", "seal"}) {
    Qel::SmartPtr<HOItem> item = strongbox->getItem(name);
    ASSERT_TRUE(item && item->pSprite) << name;
    EXPECT_EQ(item->nState, HO_STATE_PLAY) << name;
    EXPECT_FALSE(box.intersects(item->pSprite->getContentBounds()))
        << name << " " << item->pSprite->getContentBounds().toString().getChars() << " " << box.toString().getChars();
  }
}

// The cupboard's news of the bag, told as its close-up is emptied, is drawn
// inside the close-up's frame: the frame's rim and its close button look as
// they did before it came.
TEST_F(GLHudLooksTest, TheCupboardsBagNewsLeavesTheFrameAndItsCloseButtonInSight) {
  struct CloseUp : SceneMode {
    using SceneMode::SceneMode;
    using SceneMode::m_pCloseButton;
  };
  auto* cupboard = new CloseUp("c01_02b.hos");
  app->pushMode(cupboard);
  app->getPlatform()->setMousePosition(512, 300);
  frames(60);
  ASSERT_TRUE(cupboard->m_pCloseButton);
  const Rect close = cupboard->m_pCloseButton->getDrawnBounds();
  draw();
  const std::vector<uint8_t> before = rgba;
  for (const char* name : {"rag", "jar"}) {
    cupboard->queueItemAction(cupboard->getItem(name), "click", Qel::SmartPtr<HOItem>());
    cupboard->processCommands();
    frames(60);
  }
  for (int i = 0; i < 300 && !(cupboard->getDialog() && cupboard->getDialog()->getCue()); ++i) frame();
  ASSERT_TRUE(cupboard->getDialog() && cupboard->getDialog()->getCue());
  frames(5);
  draw();
  keep("hudlooks_cupboard_bag_news");
  const Rect opening = cupboard->getScopeRoom();
  // The rim above the bar's tab and the close button, pixel by pixel.
  int differ = 0, all = 0;
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 1024; ++x) {
      if (opening.contains(x, y) && !close.contains(x, y)) continue;
      const size_t b = (static_cast<size_t>(y) * 1024 + x) * 4;
      ++all;
      differ += std::abs(rgba[b] - before[b]) + std::abs(rgba[b + 1] - before[b + 1]) +
                    std::abs(rgba[b + 2] - before[b + 2]) >
                30;
    }
  EXPECT_GT(all, 10000);
  EXPECT_EQ(differ, 0);
}

// The chapel's niche, a close-up without a list of its own, shows the
// chapel's lines in the task panel as the chapel shows them: the panel's
// rows are drawn alike in both, words and all.
TEST_F(GLHudLooksTest, TheNichesCloseUpShowsTheChapelsLines) {
  const Rect rows(147, 698, 877, 758);
  SceneMode* chapel = enter("c01_03a.hos");
  ASSERT_NE(chapel, nullptr);
  auto barDown = [&] {
    app->getPlatform()->setMousePosition(1000, 575);
    app->dispatchMouseMove(1000, 575, true);
    for (int i = 0; i < 500 && hud->getBarState() != HUD::BAR_HIDDEN; ++i) frame();
    ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
    frames(40);
    draw();
  };
  ASSERT_NO_FATAL_FAILURE(barDown());
  keep("hudlooks_chapel_lines");
  const std::vector<uint8_t> inChapel = rgba;
  chapel->queueItemAction(chapel->getItem("niche"), "click", Qel::SmartPtr<HOItem>());
  chapel->processCommands();
  frames(30);
  auto* niche = dynamic_cast<SceneMode*>(app->getTopMode());
  ASSERT_TRUE(niche && niche != chapel);
  ASSERT_EQ(niche->getSceneType(), SceneMode::TYPE_ZOOMIN);
  ASSERT_NO_FATAL_FAILURE(barDown());
  keep("hudlooks_niche_lines");
  EXPECT_GT(brightest(rows), 500);
  int differ = 0, all = 0;
  for (int y = rows.top; y < rows.bottom; ++y)
    for (int x = rows.left; x < rows.right; ++x, ++all) {
      const size_t b = (static_cast<size_t>(y) * 1024 + x) * 4;
      differ += std::abs(rgba[b] - inChapel[b]) + std::abs(rgba[b + 1] - inChapel[b + 1]) +
                    std::abs(rgba[b + 2] - inChapel[b + 2]) >
                30;
    }
  EXPECT_LT(differ, all / 100) << differ << " of " << all;
}

// The archives lit by the spotlight fade out to black: under the fade the
// whole scene is as dark as its cover, no bright spot is left at the mouse.
TEST_F(GLHudLooksTest, TheArchivesFadeOutWithoutTheirSpotlight) {
  SceneMode* archives = enter("c01_04c.hos");
  ASSERT_NE(archives, nullptr);
  archives->setHoleEffect(true);
  app->getPlatform()->setMousePosition(520, 120);
  app->dispatchMouseMove(520, 120, true);
  frames(5);
  draw();
  keep("hudlooks_archives_lit");
  const Rect around(470, 70, 570, 170);
  const int lit = brightest(around);
  archives->endWithTransition(new TrnFadeToBlack(0.5f));
  frames(20);
  draw();
  keep("hudlooks_archives_fading");
  EXPECT_LT(brightest(around), lit / 3);
}

// A place fading to black darkens its task list with it: no line of the
// list stays brighter than the fade lets the scene be.
TEST_F(GLHudLooksTest, TheTaskListFadesWithItsPlace) {
  const Rect tasks(140, 690, 884, 730), scene(0, 0, 1024, 560);
  for (const char* file : {"c01_03a.hos", "c01_03b.hos"}) {
    SCOPED_TRACE(file);
    SceneMode* place = enter(file);
    ASSERT_NE(place, nullptr);
    // The cursor, drawn over every mode, stands clear of both areas.
    app->getPlatform()->setMousePosition(1000, 575);
    app->dispatchMouseMove(1000, 575, true);
    for (int i = 0; i < 500 && hud->getBarState() != HUD::BAR_HIDDEN; ++i) frame();
    ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
    draw();
    const int litTasks = brightest(tasks), litScene = brightest(scene);
    ASSERT_GT(litTasks, 300);
    place->endWithTransition(new TrnFadeToBlack(0.5f));
    frames(60);
    auto* fade = dynamic_cast<TrnFadeToBlack*>(app->getTopMode());
    ASSERT_NE(fade, nullptr);
    const float kept = 1.0f - fade->getAlpha();
    ASSERT_LT(kept, 0.5f);
    draw();
    keep(std::string("hudlooks_fading_") + file);
    EXPECT_LE(brightest(tasks), static_cast<int>(litTasks * kept) + 9);
    EXPECT_LE(brightest(scene), static_cast<int>(litScene * kept) + 9);
    // The place ends at the fade's midpoint; the uncovering follows.
    for (int i = 0; i < 400 && dynamic_cast<ModeTransition*>(app->getTopMode()); ++i) frame();
    ASSERT_EQ(dynamic_cast<SceneMode*>(app->getTopMode()), nullptr);
  }
}

// A thing taken from the bag onto the pointer leaves its slot dark; put
// back, the slot shows it again.
TEST_F(GLHudLooksTest, AThingOnThePointerLeavesItsSlotDark) {
  SceneMode* bridge = enter("c01_01a.hos");
  ASSERT_NE(bridge, nullptr);
  bridge->cmdAddToInventory("rope");
  hud->setLock(true, 1);
  frames(80);
  const Rect slot = hud->getSlotRect("rope");
  ASSERT_GT(slot.getWidth(), 0);
  // The mean channel sum over the slot.
  auto mean = [&] {
    long sum = 0;
    for (int y = slot.top; y < slot.bottom; ++y)
      for (int x = slot.left; x < slot.right; ++x) {
        const glapptest::Rgb p = rgbAt(x, y);
        sum += p.r + p.g + p.b;
      }
    return static_cast<int>(sum / (static_cast<long>(slot.getWidth()) * slot.getHeight()));
  };
  draw();
  const int shown = mean();
  bridge->setCurrentItem(bridge->getItem("rope"));
  app->getPlatform()->setMousePosition(700, 300);
  app->dispatchMouseMove(700, 300, true);
  frames(5);
  draw();
  keep("hudlooks_held_rope");
  EXPECT_LT(mean(), shown * 4 / 5);
  bridge->setCurrentItem(Qel::SmartPtr<HOItem>());
  frames(5);
  draw();
  EXPECT_EQ(mean(), shown);
}

}  // namespace
