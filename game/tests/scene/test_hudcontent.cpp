// The sample case with the HUD: its art from the built packs, an item that
// flies into the bar, is picked from it and used in the scene, a hint from
// the moon, and the mill's cupboard close-up whose finds are handed out
// together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "hudcontentkit.h"
#include "scene/ghostitem.h"
#include "scene/houilabel.h"
#include "platform/sdlttffont.h"
#include "ui/theme.h"

using Qel::SmartPtr;
using namespace hudcontent;

namespace {

namespace fs = std::filesystem;

// The box of the picture's pixels above the alpha threshold, on the screen
// at the sprite's place and unscaled.
Rect shownBox(const SmartPtr<Sprite>& sprite, int threshold = 25) {
  SmartPtr<Image> image = sprite->getImage();
  Rect box(image->getWidth(), image->getHeight(), 0, 0, false);
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < image->getWidth(); ++x)
      if (!image->isTransparentAtXY(x, y, threshold)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  const Point at = sprite->getPosition() - image->getInsPoint();
  return Rect(box.left + static_cast<int>(at.x), box.top + static_cast<int>(at.y), box.right + static_cast<int>(at.x),
              box.bottom + static_cast<int>(at.y));
}

SmartPtr<Sprite> hudSprite(HUD* hud, const char* imageName) {
  const Qel::List<SmartPtr<Sprite>> sprites = hud->getSprites();
  for (int i = 0; i < sprites.size(); ++i)
    if (sprites[i]->getImage() && sprites[i]->getImage()->getName() == Qel::String(imageName)) return sprites[i];
  return SmartPtr<Sprite>();
}

TEST_F(HudContentTest, TheBridgesRopeIsPickedFromTheBarAndUsedOnThePost) {
  SceneMode* scene = enter("c01_01a.hos");
  ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(scene));
  // The art: the bar's frame is under the mouse at the bottom, not above.
  EXPECT_TRUE(hud->containsPoint(Point(500.0f, 720.0f)));
  EXPECT_FALSE(hud->containsPoint(Point(500.0f, 300.0f)));
  EXPECT_FALSE(hud->getInventoryFrame()->hitTestContent(Point(500.0f, 300.0f)));

  click(itemAt(scene, "boat"));
  steps(0.1f, 15);
  ASSERT_NE(hud->findItem("rope"), nullptr);
  EXPECT_EQ(hud->findItem("rope")->m_pSprite->getPosition(), Point(232.0f, 722.0f));

  click(slotOf("rope"));
  ASSERT_TRUE(scene->getCurrentItem());
  EXPECT_EQ(scene->getCurrentItem()->sName, Qel::String("rope"));
  click(itemAt(scene, "post"));
  steps(0.1f, 3);
  EXPECT_FALSE(scene->getCurrentItem());
  EXPECT_EQ(hud->findItem("rope"), nullptr);
  steps(0.1f, 15);
  EXPECT_TRUE(hud->getItems().isEmpty());
}

// The opaque pixels of the picture near the colour, each channel within 16.
int pixelsNear(const SmartPtr<Image>& image, Color want) {
  int n = 0;
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < image->getWidth(); ++x) {
      if (image->isTransparentAtXY(x, y, 128)) continue;
      const Color c = image->getCanvasPixel(x, y);
      n += std::abs(c.r - want.r) <= 16 && std::abs(c.g - want.g) <= 16 && std::abs(c.b - want.b) <= 16;
    }
  return n;
}

// The colour most of the picture's opaque pixels have.
Color mainColour(const SmartPtr<Image>& image) {
  std::map<uint32_t, int> counts;
  std::map<uint32_t, Color> colours;
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < image->getWidth(); ++x)
      if (!image->isTransparentAtXY(x, y, 250)) {
        const Color c = image->getCanvasPixel(x, y);
        ++counts[c.toKey()];
        colours[c.toKey()] = c;
      }
  auto most = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
  return most == counts.end() ? Color() : colours[most->first];
}

// A thing taken from a place's picture into the bag is no longer drawn there.
TEST_F(HudContentTest, AThingTakenIntoTheBagLeavesThePlacesPicture) {
  struct Taken {
    const char* place;
    const char* item;
    const char* thing;
  } taken[] = {{"c01_01a.hos", "boat", "rope"}};
  for (const Taken& t : taken) {
    SCOPED_TRACE(t.item);
    SceneMode* scene = enter(t.place);
    SmartPtr<HOItem> item = scene->getItem(t.item);
    const Color thing = mainColour(scene->getItem(t.thing)->pIcon);
    EXPECT_GT(pixelsNear(item->pSprite->getImage(), thing), 200);
    click(itemAt(scene, t.item));
    // Gone from the picture as it flies to the bag, and after.
    steps(0.1f, 1);
    EXPECT_EQ(pixelsNear(item->pSprite->getImage(), thing), 0);
    steps(0.1f, 15);
    ASSERT_NE(hud->findItem(t.thing), nullptr);
    EXPECT_EQ(pixelsNear(item->pSprite->getImage(), thing), 0);
    scene->endMode();
    steps(0.1f, 3);
  }
}

// Every thing of the bag held in every place and close-up of the case is
// drawn at the pointer wherever the pointer goes, the bar's edge included,
// ringed dark inside and light outside so it shows on any ground.
TEST_F(HudContentTest, AHeldThingIsDrawnRingedAtThePointerInEveryPlace) {
  const char* places[] = {"c01_01a.hos", "c01_01a_hos.hos", "c01_02a.hos",     "c01_02b.hos",
                          "c01_03a.hos", "c01_03a_niche.hos", "c01_03b.hos",   "c01_04c.hos",
                          "c01_puzzles.hos", "c01_puzzles_notes.hos"};
  const Point points[] = {Point(300.0f, 200.0f), Point(700.0f, 500.0f), Point(500.0f, 750.0f), Point(232.0f, 722.0f)};
  auto lum = [](const Color& c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; };
  for (const char* place : places) {
    SCOPED_TRACE(place);
    SceneMode* scene = enter(place);
    for (const char* thing : {"rope", "oilcan", "nail"}) {
      SCOPED_TRACE(thing);
      scene->setCurrentItem(scene->getItem(thing));
      SmartPtr<Sprite> held;
      const Qel::List<SmartPtr<Sprite>> sprites = scene->getSprites();
      for (int i = 0; i < sprites.size(); ++i)
        if (sprites[i]->getLayer() == 11212) held = sprites[i];
      ASSERT_TRUE(held);
      for (Point p : points) {
        pointAt(p);
        steps(0.05f, 2);
        EXPECT_TRUE(held->isVisible());
        EXPECT_EQ(held->getPosition(), p);
      }
      // Its outer edge is light, with a dark line just inside it.
      SmartPtr<Image> image = held->getImage();
      const int w = image->getWidth(), h = image->getHeight();
      auto drawn = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && !image->isTransparentAtXY(x, y, 128); };
      int edge = 0, light = 0, lined = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (!drawn(x, y) || (drawn(x - 1, y) && drawn(x + 1, y) && drawn(x, y - 1) && drawn(x, y + 1))) continue;
          ++edge;
          light += lum(image->getCanvasPixel(x, y)) >= 200;
          bool dark = false;
          for (int j = -3; j <= 3; ++j)
            for (int i = -3; i <= 3; ++i) dark |= drawn(x + i, y + j) && lum(image->getCanvasPixel(x + i, y + j)) <= 60;
          lined += dark;
        }
      EXPECT_GT(edge, 40);
      EXPECT_EQ(light, edge);
      EXPECT_EQ(lined, edge);
      scene->setCurrentItem(SmartPtr<HOItem>());
    }
    scene->endMode();
    steps(0.1f, 3);
  }
}

// The feather's ghost label at its blurriest is a soft copy of the word, as
// strong on the list as the word itself, not a faint grey smudge: the blur
// spreads the writing's colour, not the clear pixels' unseen black.
TEST_F(HudContentTest, AGhostLabelAtItsBlurriestKeepsTheInkOfItsWord) {
  SceneMode* scene = enter("c01_01a.hos");
  ASSERT_FALSE(scene->getGhostItems().isEmpty());
  SmartPtr<GhostItem> ghost = scene->getGhostItems()[0];
  ASSERT_TRUE(ghost->getSprite());
  const Point at = ghost->getLabel()->getPosition();
  const Color back = app->getImage("interface_bg")->getCanvasPixel(static_cast<int>(at.x), static_cast<int>(at.y));
  auto ink = [&](const SmartPtr<Image>& image) {
    double sum = 0.0;
    for (int y = 0; y < image->getHeight(); ++y)
      for (int x = 0; x < image->getWidth(); ++x) {
        const Color c = image->getCanvasPixel(x, y);
        if (image->isTransparentAtXY(x, y, 0)) continue;
        sum += c.a / 255.0 * (std::abs(c.r - back.r) + std::abs(c.g - back.g) + std::abs(c.b - back.b));
      }
    return sum;
  };
  const double word = ink(ghost->getLabel()->getTextArea()->getImage());
  const double blurred = ink(ghost->getSprite()->getImage());
  ASSERT_GT(word, 0.0);
  EXPECT_GE(blurred, 0.8 * word) << blurred << " of " << word;
}

// A newcomer finds the bag by its handle at the foot of the list; aimed at,
// the bar stays up, and so it does while a thing of it is held. (It went
// down as the pointer left it: the thing's arrival alone keeps it up.)
TEST_F(HudContentTest, TheBagIsFoundByItsHandleAndStaysWhileAimedAtAndHeld) {
  SceneMode* scene = enter("c01_01a.hos");
  click(itemAt(scene, "boat"));
  steps(0.1f, 15);
  ASSERT_NE(hud->findItem("rope"), nullptr);
  pointAt(Point(500.0f, 300.0f));
  steps(0.1f, 30);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  // Nor does it go while the message about the rope is read.
  for (int i = 0; i < 200 && scene->isMessageShowing(); ++i) steps(0.1f, 1);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  pointAt(slotOf("rope"));
  steps(0.1f, 2);
  pointAt(Point(500.0f, 300.0f));
  steps(0.1f, 30);
  ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);

  SmartPtr<Sprite> handle = hud->getBagHandle();
  ASSERT_TRUE(handle && handle->isVisible());
  const Rect shown = shownBox(handle);
  EXPECT_GE(shown.top, 734);
  EXPECT_LE(shown.bottom, 768);
  EXPECT_GE(shown.left, 130);
  EXPECT_LE(shown.right, 886);
  pointAt(shown.getCenter());
  steps(0.1f, 10);
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SHOWN);

  for (Point p : {slotOf("rope"), Point(600.0f, 690.0f), Point(800.0f, 750.0f)}) {
    pointAt(p);
    steps(0.1f, 30);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN) << p.x << "," << p.y;
  }
  click(slotOf("rope"));
  ASSERT_TRUE(scene->getCurrentItem());
  pointAt(Point(500.0f, 300.0f));
  steps(0.1f, 30);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  // Put back on the bar, it goes down once the pointer has left.
  click(Point(600.0f, 720.0f));
  ASSERT_FALSE(scene->getCurrentItem());
  pointAt(Point(500.0f, 300.0f));
  steps(0.1f, 30);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
}

// The bar's tab takes it down to the task list and, lying above the zone
// that brings the bar up, leaves it down; the pointer on the tab or on the
// bar keeps the bar up until then.
TEST_F(HudContentTest, TheBarsTabShowsTheTaskListAgain) {
  enter("c01_01a.hos");
  SmartPtr<CustomButton> tab = hud->getTasksTab();
  ASSERT_TRUE(tab && tab->isVisible());
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  const Rect shown = shownBox(tab);
  EXPECT_LT(shown.bottom, 734);
  EXPECT_LE(shown.bottom, 690);
  EXPECT_GE(shown.left, 130);
  EXPECT_LE(shown.right, 886);
  for (Point p : {Point(static_cast<float>(shown.left), static_cast<float>(shown.top)), centreOf(tab),
                  Point(400.0f, 722.0f)}) {
    pointAt(p);
    steps(0.1f, 30);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN) << p.x << "," << p.y;
  }
  const Point centre = centreOf(tab);
  click(centre);
  steps(0.1f, 10);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  pointAt(Point(centre.x + 1.0f, centre.y + 1.0f));
  steps(0.1f, 10);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  // The handle brings the bag back with its tab.
  pointAt(shownBox(hud->getBagHandle()).getCenter());
  steps(0.1f, 10);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  EXPECT_TRUE(tab->hitTestContent(centre));
}

// A click on the handle, made while the bar it brought up slides past the
// pointer, leaves the bag open: the tab under it then is not still.
TEST_F(HudContentTest, AClickOnTheHandleWhileTheBarRisesLeavesTheBagOpen) {
  ropeInTheBag();
  pointAt(Point(500.0f, 300.0f));
  steps(0.1f, 30);
  ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  const Point at = shownBox(hud->getBagHandle()).getCenter();
  pointAt(at);
  SmartPtr<CustomButton> tab = hud->getTasksTab();
  for (int i = 0; i < 40 && !tab->hitTest(at); ++i) steps(0.01f, 1);
  ASSERT_TRUE(tab->hitTest(at));
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SLIDING_IN);
  click(at);
  steps(0.1f, 10);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  // Still and down, the handle's click brings it up.
  click(centreOf(tab));
  steps(0.1f, 10);
  ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  app->getPlatform()->setMousePosition(static_cast<int>(at.x), static_cast<int>(at.y));
  app->dispatchMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
  app->dispatchMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
  steps(0.1f, 10);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
}

// The bar waits under the bag's tip and after its OK, with the pointer
// away, for the click on the thing's slot.
TEST_F(HudContentTest, TheBagsTipLeavesTheBagOpenForItsThing) {
  // The player has looked at the bag; the tip comes as the pointer rests.
  SceneMode* scene = ropeInTheBag();
  auto* tip = new HMTipMode(app->getString("TutorialStart2"), nullptr);
  app->pushMode(tip);
  steps(0.1f, 5);
  const Point ok = centreOf(tip->getOkButton());
  pointAt(ok);
  steps(0.1f, 40);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  click(ok);
  steps(0.1f, 40);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  click(slotOf("rope"));
  ASSERT_TRUE(scene->getCurrentItem());
  EXPECT_EQ(scene->getCurrentItem()->sName, Qel::String("rope"));
}

// A tip that is not the bag's holds the bar only while it is read: once the
// player moves on, the bar goes down to the task list.
TEST_F(HudContentTest, AnotherTipLeavesTheBarToGoDownAfterItIsRead) {
  SceneMode* scene = enter("c01_01a.hos");
  steps(0.1f, 2);
  // The player brings the bar up, then a tip comes over it.
  pointAt(Point(500.0f, 750.0f));
  steps(0.1f, 2);
  pointAt(Point(500.0f, 300.0f));
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  auto* tip = new HMTipMode(app->getString("TutorialStart"), nullptr);
  app->pushMode(tip);
  steps(0.1f, 40);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  click(centreOf(tip->getOkButton()));
  steps(0.1f, 10);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  pointAt(Point(540.0f, 320.0f));
  steps(0.1f, 30);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
}

// With the bar still, each click on its tab or on the handle moves it once:
// down to the task list, up to the bag, round after round.
TEST_F(HudContentTest, TheTabAndTheHandleMoveAStillBarOncePerClick) {
  enter("c01_01a.hos");
  steps(0.1f, 2);
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  const Point tab = centreOf(hud->getTasksTab());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    click(tab);
    steps(0.1f, 10);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
    const Point handle = shownBox(hud->getBagHandle()).getCenter();
    click(handle);
    steps(0.1f, 10);
    EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  }
}

// After a message read over it the bar keeps its second for the player's
// next action (a move, a click, a key): a slow player does not lose it with
// the pointer still.
class BarAfterMessageTest : public HudContentTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BarAfterMessageTest, WaitsForThePlayersNextAction) {
  SceneMode* scene = enter("c01_01a.hos");
  click(itemAt(scene, "boat"));
  steps(0.1f, 15);
  ASSERT_TRUE(scene->isMessageShowing());
  // The player looks at the bag under the message and rests away from it.
  pointAt(slotOf("rope"));
  steps(0.1f, 2);
  pointAt(Point(500.0f, 300.0f));
  steps(0.1f, 2);
  ASSERT_TRUE(scene->isMessageShowing());
  for (int i = 0; i < 200 && scene->isMessageShowing(); ++i) steps(0.1f, 1);
  ASSERT_FALSE(scene->isMessageShowing());
  steps(0.1f, 40);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  const std::string action = GetParam();
  if (action == "move") pointAt(Point(540.0f, 320.0f));
  if (action == "click") click(Point(500.0f, 300.0f));
  if (action == "key") app->dispatchKeyDown('a', 0);
  steps(0.1f, 9);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  steps(0.1f, 20);
  EXPECT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
}

INSTANTIATE_TEST_SUITE_P(Actions, BarAfterMessageTest, ::testing::Values("move", "click", "key"));

// The bar a place opens with goes down on its own second though something is
// read over it at once (the first tip speaks of the task list under it).
TEST_F(HudContentTest, TheBarThePlaceOpensWithGoesDownUnderWhatIsReadAtOnce) {
  SceneMode* scene = enter("c01_01a.hos");
  pointAt(Point(500.0f, 300.0f));
  scene->showMessage("Read over the bar as the place opens.");
  steps(0.1f, 30);
  ASSERT_TRUE(scene->isMessageShowing());
  EXPECT_NE(hud->getBarState(), HUD::BAR_SHOWN);
}

// The bag's handle and the bar's tab never show one over the other: while
// the bar slides down and back up, frame by frame, at most one of their
// words is seen where they meet.
TEST_F(HudContentTest, TheHandleAndTheTabNeverShowOverEachOther) {
  enter("c01_01a.hos");
  SmartPtr<Sprite> handle = hud->getBagHandle();
  SmartPtr<CustomButton> tab = hud->getTasksTab();
  ASSERT_TRUE(handle && tab);
  pointAt(Point(500.0f, 300.0f));
  int seen = 0;
  auto check = [&](const char* way) {
    const bool both = handle->isVisible() && tab->isVisible();
    if (handle->isVisible()) ++seen;
    EXPECT_FALSE(both && shownBox(handle).intersects(shownBox(tab)))
        << way << " at " << hud->getOffset().y << ": " << shownBox(handle).toString().getChars() << " "
        << shownBox(tab).toString().getChars();
  };
  hud->moveInventory(0, false);
  for (int i = 0; i < 100 && hud->getBarState() != HUD::BAR_HIDDEN; ++i) {
    steps(0.02f, 1);
    check("down");
  }
  ASSERT_EQ(hud->getBarState(), HUD::BAR_HIDDEN);
  EXPECT_TRUE(handle->isVisible());
  hud->moveInventory(1, false);
  for (int i = 0; i < 100 && hud->getBarState() != HUD::BAR_SHOWN; ++i) {
    check("up");
    steps(0.02f, 1);
  }
  ASSERT_EQ(hud->getBarState(), HUD::BAR_SHOWN);
  EXPECT_GT(seen, 0);
}

// Nothing of the scene shows through the task list; the list's rim lies
// over the bar and leaves its slots clear.
TEST_F(HudContentTest, TheTaskListIsOpaqueAndItsRimLeavesTheSlotsClear) {
  enter("c01_01a.hos");
  SmartPtr<Sprite> back = hudSprite(hud, "interface_bg"), rim = hudSprite(hud, "interface_frame_hidden_object");
  ASSERT_TRUE(back && rim);
  for (int y = 684; y < 768; y += 3)
    for (int x = 0; x < 1024; x += 5)
      ASSERT_TRUE(back->hitTestPixels(Point(static_cast<float>(x), static_cast<float>(y)), 254)) << x << "," << y;
  EXPECT_GT(rim->getLayer(), hud->getInventoryFrame()->getLayer());
  for (int i = 0; i < HUD::VISIBLE_SLOTS; ++i)
    for (int dy : {-20, 0, 20})
      EXPECT_FALSE(rim->hitTestPixels(Point(232.0f + 92.0f * i, 722.0f + dy), 0)) << i;
}

// The bag's things stay inside their slots, pulsing as they arrive
// included, and their tooltips keep off the screen's edge.
TEST_F(HudContentTest, BagThingsStayInTheirSlotsAndTheirTooltipsOffTheEdge) {
  SceneMode* scene = enter("c01_01a.hos");
  const char* things[] = {"nail", "oilcan", "rope"};
  for (const char* name : things) scene->cmdAddToInventory(name);
  steps(0.1f, 15);
  hud->setLock(true, 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(things[2 - i]);
    SmartPtr<Sprite> sprite = hud->getItems()[i]->m_pSprite;
    ASSERT_EQ(sprite->getPosition(), Point(232.0f + 92.0f * i, 722.0f));
    const Rect r = shownBox(sprite);
    const float cx = 232.0f + 92.0f * i, cy = 722.0f, pulse = 1.2f;
    // The slot's face inside its rim: 80 x 60 round its centre.
    EXPECT_GE(cx + (r.left - cx) * pulse, cx - 40.0f);
    EXPECT_LE(cx + (r.right - cx) * pulse, cx + 40.0f);
    EXPECT_GE(cy + (r.top - cy) * pulse, cy - 30.0f);
    EXPECT_LE(cy + (r.bottom - cy) * pulse, cy + 30.0f);

    pointAt(sprite->getPosition());
    steps(0.1f, 5);
    Tooltip* tip = scene->getShownTooltip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->sprite->isVisible());
    const Rect t = shownBox(tip->sprite);
    ASSERT_GT(t.getWidth(), 0);
    EXPECT_GE(t.left, 4);
    EXPECT_GE(t.top, 4);
    EXPECT_LE(t.right, 1024 - 4);
    EXPECT_LE(t.bottom, 768 - 4);
  }
}

TEST_F(HudContentTest, AHintFromTheMoon) {
  SceneMode* scene = enter("c01_01a.hos");
  (void)scene;
  EXPECT_FALSE(hud->getHint()->isCharged());
  hud->resetHint();
  steps(0.1f, 1);
  ASSERT_TRUE(hud->getHint()->isCharged());
  click(Point(60.0f, 670.0f));
  EXPECT_EQ(hud->getHintUsages(), 1);
  EXPECT_FALSE(hud->getHint()->isCharged());
  ASSERT_TRUE(hud->getHint()->getEmitter());
  EXPECT_EQ(hud->getHint()->getEmitter()->getBezierSegmentCount(), 5);
  steps(0.1f, 10);
  EXPECT_GT(scene->getParticles().size() + hud->getHint()->getEmitter()->getParticleCount(), 0);
}

// The meter's words agree with its picture: a click on the Hint button or
// the moon that spends a full charge shows the hint and never says the moon
// is filling up; a click while it fills does.
TEST_F(HudContentTest, TheMeterSaysItIsFillingOnlyWhenItWasNotFull) {
  SceneMode* scene = enterPastTips("c01_01a.hos");
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  for (const Point at : {Point(60.0f, 748.0f), Point(60.0f, 670.0f)}) {
    SCOPED_TRACE(at.y);
    hud->resetHint();
    steps(0.1f, 1);
    ASSERT_TRUE(hud->getHint()->isCharged());
    const int used = hud->getHintUsages();
    click(at);
    EXPECT_EQ(hud->getHintUsages(), used + 1);
    EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
    EXPECT_FALSE(profile->getTipManager()->isTipShown("TipHintRecharging"));
    steps(0.1f, 30);
  }
  // Switched off (as a puzzle without hints has it): not filling, so not
  // said to be; it says there are no hints instead.
  for (const Point& at : {Point(60.0f, 748.0f), Point(60.0f, 670.0f)}) {
    // Switched off anew: the scene on top again switches its meter on.
    hud->setHintEnabled(false);
    steps(0.1f, 1);
    click(at);
    auto* said = dynamic_cast<HMTipMode*>(app->getTopMode());
    ASSERT_NE(said, nullptr) << at.y;
    EXPECT_EQ(std::string(said->getText().getChars()), app->getString("HintNoneLeft"));
    said->endMode();
    steps(0.1f, 1);
  }
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  EXPECT_FALSE(profile->getTipManager()->isTipShown("TipHintRecharging"));
  hud->setHintEnabled(false);
  hud->setHintEnabled(true);
  steps(0.1f, 1);
  ASSERT_FALSE(hud->getHint()->isCharged());
  ASSERT_TRUE(hud->getHint()->isFilling());
  click(Point(60.0f, 748.0f));
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipHintRecharging"));
  EXPECT_FALSE(hud->getHint()->isCharged());
}

// A new player with tips on clicks the uncharged Hint while the key's found
// dialogue shows: the tip opens, which closes the pop-up inside the click.
TEST_F(HudContentTest, HintOverAFoundPopUpClosesItAndShowsTheTip) {
  SceneMode* scene = enterPastTips("c01_01a.hos");
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  scene->queueItemAction(scene->getItem("key"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  for (int i = 0; i < 200 && !(scene->getDialog() && scene->getDialog()->isReady()); ++i) steps(0.05f, 1);
  ASSERT_NE(scene->getDialog(), nullptr);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  ASSERT_FALSE(hud->getHint()->isCharged());
  EXPECT_EQ(failure([&] { click(Point(60.0f, 748.0f)); }), "");
  EXPECT_EQ(scene->getDialog(), nullptr);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipHintRecharging"));
}

TEST_F(HudContentTest, TheCupboardsOilCanArrivesAtTheEndAndFreesTheWheel) {
  SceneMode* mill = enter("c01_02a.hos");
  EXPECT_EQ(failure([&] { click(itemAt(mill, "cupboard")); }), "");
  steps(0.1f, 8);
  auto* cupboard = dynamic_cast<SceneMode*>(app->getTopMode());
  ASSERT_NE(cupboard, nullptr);
  ASSERT_NE(cupboard, mill);
  EXPECT_EQ(hud->getParentMode(), static_cast<GameMode*>(cupboard));
  // The finds are queued: nothing reaches the bar before the collection.
  click(itemAt(cupboard, "rag"));
  steps(0.1f, 20);
  EXPECT_TRUE(hud->getItems().isEmpty());
  click(itemAt(cupboard, "jar"));
  for (int i = 0; i < 60 && !cupboard->getDialog(); ++i) steps(0.1f, 1);
  ASSERT_TRUE(cupboard->getDialog());
  // The rag is a find only: the oil can alone goes to the bag.
  EXPECT_EQ(std::string(cupboard->getDialog()->getText().getChars()), "none|New in your bag: an oil can.");
  EXPECT_TRUE(hud->isLocked());
  EXPECT_EQ(hud->findItem("nail"), nullptr);
  for (int i = 0; i < 100 && cupboard->getDialog(); ++i) {
    // The close-up has given up its X: the message is the way out, and says
    // so.
    if (cupboard->getDialog()->isReady()) {
      EXPECT_TRUE(cupboard->getDialog()->getCue());
      click(Point(500.0f, 400.0f));
    }
    steps(0.1f, 1);
  }
  EXPECT_FALSE(hud->isLocked());
  steps(0.1f, 20);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(mill));
  EXPECT_EQ(hud->getParentMode(), static_cast<GameMode*>(mill));
  ASSERT_NE(hud->findItem("oilcan"), nullptr);
  hud->moveInventory(1, true);
  steps(0.1f, 1);
  click(slotOf("oilcan"));
  ASSERT_TRUE(mill->getCurrentItem());
  click(itemAt(mill, "wheel"));
  steps(0.1f, 3);
  EXPECT_FALSE(mill->getCurrentItem());
  EXPECT_EQ(hud->findItem("oilcan"), nullptr);
}

}  // namespace
