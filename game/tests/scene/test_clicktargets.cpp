// Where a click finds a thing of the sample case: rings and thin rims where a
// player clicks them, the clear air beside a thing not, and a thing of the
// bag anywhere on its slot.
#include <gtest/gtest.h>

#include "hudcontentkit.h"

using namespace hudcontent;

namespace {

struct Spot {
  const char* scene;
  const char* item;  // nullptr: no thing is found there
  int x, y;
  const char* what;
};

TEST_F(HudContentTest, ThingsWithHolesAndThinRimsAreFoundWhereTheyAreClicked) {
  const Spot spots[] = {
      {"c01_01a_hos.hos", "ring", 386, 357, "the strongbox ring's centre"},
      {"c01_01a_hos.hos", "ring", 378, 348, "inside the strongbox ring"},
      {"c01_puzzles.hos", "brooch", 433, 505, "the brooch's ring"},
      {"c01_puzzles.hos", "brooch", 456, 478, "the brooch's gem"},
      {"c01_puzzles.hos", "signpost", 820, 647, "the signpost, within the mosaic's margin"},
      {"c01_01a.hos", "key", 290, 632, "the key's bow"},
      {"c01_01a.hos", nullptr, 290, 600, "the grass above the key"},
      {"c01_01a.hos", nullptr, 640, 240, "the sky"},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.what);
    SceneMode* scene = enter(s.scene);
    SmartPtr<HOItem> found =
        scene->hitTest(Point(static_cast<float>(s.x), static_cast<float>(s.y)), Qel::List<int>(HO_STATE_PLAY));
    if (s.item)
      EXPECT_TRUE(found && found->sName == s.item) << (found ? found->sName.getChars() : "nothing");
    else
      EXPECT_FALSE(found) << found->sName.getChars();
    scene->endMode();
    steps(0.1f, 2);
  }
}

TEST_F(HudContentTest, AThingOfTheBagIsTakenAtItsSlotsCentre) {
  SceneMode* bridge = enter("c01_01a.hos");
  bridge->cmdAddToInventory("rope");
  bridge->cmdAddToInventory("oilcan");
  hud->setLock(true, 1);
  steps(0.1f, 20);
  HUDInvItem* slot = hud->findItem("rope");
  ASSERT_NE(slot, nullptr);
  // A clear pixel of the slot, off the rope's drawing, takes the rope too.
  const Point centre = slot->m_pSprite->getPosition();
  const Rect rect = hud->getSlotRect("rope");
  Point clear(-1.0f, -1.0f);
  for (int y = static_cast<int>(rect.top) + 2; y < rect.bottom - 2 && clear.x < 0; y += 2)
    for (int x = static_cast<int>(rect.left) + 2; x < rect.right - 2 && clear.x < 0; x += 2)
      if (!slot->m_pSprite->hitTestPixels(Point(static_cast<float>(x), static_cast<float>(y)), 0))
        clear = Point(static_cast<float>(x), static_cast<float>(y));
  ASSERT_GE(clear.x, 0.0f);
  click(clear);
  steps(0.1f, 2);
  ASSERT_TRUE(bridge->getCurrentItem());
  EXPECT_EQ(std::string(bridge->getCurrentItem()->sName.getChars()), "rope");
  // Put back, the corner of the slot takes it too; the slot beside takes its own.
  bridge->setCurrentItem(SmartPtr<HOItem>());
  click(centre + Point(-40.0f, 28.0f));
  steps(0.1f, 2);
  ASSERT_TRUE(bridge->getCurrentItem());
  EXPECT_EQ(std::string(bridge->getCurrentItem()->sName.getChars()), "rope");
  bridge->setCurrentItem(SmartPtr<HOItem>());
  click(centre + Point(-60.0f, 0.0f));
  steps(0.1f, 2);
  ASSERT_TRUE(bridge->getCurrentItem());
  EXPECT_EQ(std::string(bridge->getCurrentItem()->sName.getChars()), "oilcan");
}

}  // namespace
