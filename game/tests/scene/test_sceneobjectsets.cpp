// Object sets: the image names of the items in a set, and the pictures of
// the placed items reloaded when the set changes.
#include <gtest/gtest.h>

#include "sceneextrastestkit.h"

using namespace scenetest;

namespace {

// Checks which picture names the items take under an object set and which pictures are replaced
// when the set changes. The scenes use pictures of one plain colour, so the pixel in the middle of
// an image tells which file it came from. The name test writes the set field and loads nothing,
// the next one changes the set through the door's queued verb, and the failure checks call
// updateObjectSet for a set without pictures. The last fixture covers scene items that have no
// plain picture and must fall back to another one.
const char* kSetsScene =
    "Background bg\nObjectSets A B\n"
    "Group Keys\nItem Key\nEndGroup\n"
    "Group Scenery\nClass sceneitem\nItem Door\nAction go\nDo ChangeObjectSet B\nItem Clock\nEndGroup\n"
    "Group Bag\nClass inventory\nItem Coin\nEndGroup\n";

class ObjectSetTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    begin({{"sets.hos", kSetsScene},
           {"key_f.png", png(40, 30, 255, 0, 0)},
           {"key_p.png", png(40, 30, 0, 255, 0)},
           {"key_b_f.png", png(40, 30, 0, 0, 255)},
           {"door_b.png", png(40, 30, 255, 255, 0)},
           {"clock.anim", "seq default fps 10\nload pic\nadd pic\n"}});
    scene = enterExtras("sets.hos");
  }
  // Samples the middle pixel, (20, 15) for the 40 x 30 pictures, which is also the point read from
  // the icons below.
  Color shown(const char* name) {
    SmartPtr<Image> image = scene->item(name)->pSprite->getImage();
    return image->getCanvasPixel(image->getWidth() / 2, image->getHeight() / 2);
  }
  ExtrasAccess* scene = nullptr;
};

// The set goes between the item and the suffix: key, set b, type 1 gives "key_b_p". The scene item
// takes no suffix for types 0 and 1, and in a set type 7 still gives "door_b", while the key
// refuses type 3.
TEST_F(ObjectSetTest, ImageNames) {
  const struct {
    const char* set;
    const char* item;
    int type;
    const char* name;
  } cases[] = {
      {"", "key", 0, "key_f"},   {"", "key", 1, "key_p"},       {"", "key", 2, "key_hs"},
      {"", "door", 0, "door"},   {"", "door", 1, "door"},       {"", "door", 2, "door_hs"},
      {"b", "key", 0, "key_b_f"}, {"b", "key", 1, "key_b_p"},    {"b", "key", 2, "key_b_hs"},
      {"b", "door", 0, "door_b"}, {"b", "door", 7, "door_b"},    {"", "key", 3, "FatalErrorException: Unknown ImageType 3"},
      {"b", "coin", 1, "coin_b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.item + " " + std::to_string(c.type));
    scene->m_sObjectSet = c.set;
    std::string got;
    // The error is empty when nothing was thrown, so one column of the table can hold either the
    // name or the error text.
    std::string error = failure([&] { got = scene->itemImageName(scene->item(c.item), c.type).getChars(); });
    EXPECT_EQ(error.empty() ? got : error, c.name);
  }
}

TEST_F(ObjectSetTest, ASetChangeReloadsThePlacedItems) {
  // Before the change the sprite is green, from "key_p", and the icon red, from "key_f".
  EXPECT_EQ(shown("key"), Color(0, 255, 0, 255));
  EXPECT_EQ(scene->item("key")->pIcon->getCanvasPixel(20, 15), Color(255, 0, 0, 255));
  // Held in smart pointers, the old objects stay alive, so a new object cannot take their address
  // and pass the comparisons below by chance.
  SmartPtr<HOItem> clock = scene->item("clock");
  ASSERT_TRUE(clock->pAnimSprite);
  SmartPtr<Sprite> clockSprite = clock->pSprite;
  SmartPtr<Image> clockImage = clock->pSprite->getImage();
  SmartPtr<Image> coinIcon = scene->item("coin")->pIcon;

  // The verb's end: set b, which has no "_p" picture of the key and no
  // picture of the coin.
  EXPECT_EQ(failure([&] {
              // Queueing alone changes nothing the test can rely on; processCommands runs the
              // verb. The script's "B" arrives in the field as "b".
              scene->queueItemAction(scene->item("door"), "go", SmartPtr<HOItem>());
              scene->processCommands();
            }),
            "");
  EXPECT_EQ(std::string(scene->m_sObjectSet.getChars()), "b");
  // The key shows a copy of its "_f" picture; the door its set picture.
  EXPECT_EQ(shown("key"), Color(0, 0, 255, 255));
  EXPECT_EQ(scene->item("key")->pIcon->getCanvasPixel(20, 15), Color(0, 0, 255, 255));
  // Equal colours would also pass if both shared one image, so the pointers are compared too.
  EXPECT_NE(scene->item("key")->pSprite->getImage().get(), scene->item("key")->pIcon.get());
  EXPECT_EQ(shown("door"), Color(255, 255, 0, 255));
  // Centred on the background.
  const Point centre = scene->getBackground()->getBounds().getCenter();
  EXPECT_EQ(scene->item("key")->pSprite->getContentBounds().getCenter(), centre);
  EXPECT_EQ(scene->item("door")->pSprite->getContentBounds().getCenter(), centre);
  // The animated item and the inventory item keep what they had.
  EXPECT_EQ(clock->pSprite.get(), clockSprite.get());
  EXPECT_EQ(clock->pSprite->getImage().get(), clockImage.get());
  EXPECT_EQ(scene->item("coin")->pIcon.get(), coinIcon.get());
}

TEST_F(ObjectSetTest, AMissingSetPictureFailsInTheImageLoader) {
  // Set a is declared in the script but has no pictures. The loader is asked for "key_a_f" and
  // does not go back to "key_f".
  scene->m_sObjectSet = "a";
  std::string error = failure([&] { scene->updateObjectSet(); });
  EXPECT_NE(error.find("key_a_f"), std::string::npos) << error;
}

// Scene items with only "_f"/"_p" pictures, as the core loads them.
class FallbackPictureTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    begin({{"fallback.hos", "Background bg\nGroup Scenery\nClass sceneitem\nItem Shed\nItem Hut\nEndGroup\n"},
           {"shed_f.png", png(40, 30, 255, 0, 0)},
           {"shed_p.png", png(40, 30, 0, 255, 0)},
           {"hut_f.png", png(40, 30, 0, 0, 255)}});
  }
  static Color centreOf(const SmartPtr<Image>& image) {
    return image->getCanvasPixel(image->getWidth() / 2, image->getHeight() / 2);
  }
};

// The shed has both pictures and shows the green "_p"; the hut has only "_f" and shows that. The
// icon takes the same picture as the sprite.
TEST_F(FallbackPictureTest, SceneItemsFallBackToTheirFoundOrPlacedPicture) {
  ExtrasAccess* scene = nullptr;
  // Stops the test if entering fails, since scene would still be null below.
  ASSERT_EQ(failure([&] { scene = enterExtras("fallback.hos"); }), "");
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
  const struct {
    const char* item;
    Color color;
  } cases[] = {{"shed", Color(0, 255, 0, 255)}, {"hut", Color(0, 0, 255, 255)}};
  const Point centre = scene->getBackground()->getBounds().getCenter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    SmartPtr<HOItem> item = scene->item(c.item);
    EXPECT_EQ(centreOf(item->pSprite->getImage()), c.color);
    EXPECT_EQ(centreOf(item->pIcon), c.color);
    EXPECT_NE(item->pSprite->getImage().get(), item->pIcon.get());
    EXPECT_EQ(item->pSprite->getContentBounds().getCenter(), centre);
    EXPECT_NE(log().find(std::string("SceneItem [") + c.item + "] trying to load _f or _p"), std::string::npos);
  }
  // In a set the set's own picture is needed.
  scene->m_sObjectSet = "b";
  // The name becomes "shed_b", and neither "shed_p" nor "shed_f" stands in for it, unlike on
  // loading without a set.
  const std::string error = failure([&] { scene->updateObjectSet(); });
  EXPECT_NE(error.find("shed_b"), std::string::npos) << error;
}

}  // namespace
