// Sprites held by a mode of a running application: layer order, controllers
// driven by the frame loop, tooltips, and pictures found through the
// application's resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "apptestkit.h"
#include "imagetestutil.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "graphics/sprite.h"
#include "anim/spritecontroller.h"

using apptest::AppFixture;
using apptest::RecMode;
using imagetest::makePng;
using Qel::SmartPtr;

namespace {

class SpriteModeTest : public ::testing::Test, public AppFixture {
 protected:
  // Starts the application before every test and gives it a mode to hold the sprites. Most tests
  // then call update() on the mode themselves, so they decide exactly how much time passes.
  void SetUp() override {
    start();
    mode = new RecMode("m", &events);
    app->pushMode(mode);
  }
  SmartPtr<Sprite> addBox(int layer, int x = 0, int y = 0) {
    SmartPtr<Sprite> s(new Sprite(app->createImage(10, 10, false), x, y, layer));
    mode->addSprite(s);
    return s;
  }
  std::vector<Sprite*> order() {
    std::vector<Sprite*> out;
    Qel::List<SmartPtr<Sprite>> all = mode->getSprites();
    for (int i = 0; i < all.size(); ++i) out.push_back(all[i].get());
    return out;
  }

  // The tests hand the mode to pushMode() and never delete it; this pointer only gives them
  // access.
  RecMode* mode = nullptr;
};

TEST_F(SpriteModeTest, LayerOrderAndResorting) {
  SmartPtr<Sprite> first = addBox(5);
  SmartPtr<Sprite> second = addBox(1);
  SmartPtr<Sprite> third = addBox(5);
  // Lower layers come first, and within a layer the sprite added last is in front, so third
  // precedes first in layer 5.
  EXPECT_EQ(order(), (std::vector<Sprite*>{second.get(), third.get(), first.get()}));
  EXPECT_EQ(mode->getSpriteLayers().size(), 2);

  // A new layer puts the sprite at the front of that layer.
  second->setLayer(5);
  EXPECT_EQ(order(), (std::vector<Sprite*>{second.get(), third.get(), first.get()}));
  // Layer 1 disappears along with its only sprite, which leaves layer 5.
  EXPECT_EQ(mode->getSpriteLayers().size(), 1);
  first->setLayer(-3);
  EXPECT_EQ(order(), (std::vector<Sprite*>{first.get(), second.get(), third.get()}));
  EXPECT_EQ(first->getOwnerMode(), mode);
}

TEST_F(SpriteModeTest, ControllersRunWithTheModeAndLeaveTheAnimatedLayers) {
  SmartPtr<Sprite> s = addBox(0);
  s->addController(new SCDelay(0.1f));
  EXPECT_EQ(mode->getAnimatedSprites().size(), 1);
  // Three steps add up to 0.09, short of the delay of 0.1, and the fourth reaches 0.12. The
  // finished controller is dropped, and without one the sprite leaves the animated list.
  for (int i = 0; i < 4; ++i) mode->update(0.03f);
  EXPECT_EQ(s->getControllerCount(), 0);
  EXPECT_TRUE(mode->getAnimatedSprites().isEmpty());
  EXPECT_TRUE(mode->hasSprite(s));  // still drawn

  // A sprite given to a mode with a controller already is animated at once.
  SmartPtr<Sprite> t(new Sprite(app->createImage(4, 4, false), 0, 0, 0));
  t->addController(new SCDelay(1.0f));
  mode->addSprite(t);
  EXPECT_EQ(mode->getAnimatedSprites().size(), 1);
}

TEST_F(SpriteModeTest, RemovalControllersTakeTheSpriteOutOfItsMode) {
  SmartPtr<Sprite> s = addBox(0);
  s->addController(new SCQueue(Qel::List<SpriteController*>(new SCDelay(0.5f), new SCRemove())));
  SmartPtr<Sprite> t = addBox(0);
  t->addController(new SCDelay(1.0f));
  // Added separately, the two controllers are both visited in every frame, in the order added. The
  // remover can therefore act in the frame in which the delay ends, while the queue above needs
  // one more frame for its next entry.
  t->addController(new SCRemoveWhenDone());
  int frames = 0;
  // The limit of 20 turns a removal that never happens into a failed count below instead of an
  // endless loop.
  while ((mode->hasSprite(s) || mode->hasSprite(t)) && frames < 20) {
    mode->update(0.25f);
    ++frames;
    if (frames == 3) {
      EXPECT_FALSE(mode->hasSprite(s));  // delay done in 2, removal in 3
    }
  }
  EXPECT_EQ(frames, 4);  // the delay ends in frame 4, the remover follows it in the same walk
  EXPECT_EQ(s->getOwnerMode(), nullptr);
  EXPECT_TRUE(mode->getAnimatedSprites().isEmpty());
  EXPECT_TRUE(mode->getSprites().isEmpty());
}

// Removes another sprite from the mode while the mode is being updated.
class RemoveOther : public SpriteController {
 public:
  explicit RemoveOther(SmartPtr<Sprite> other) : m_other(other) {}
  bool apply(const SmartPtr<Sprite>& sprite) override {
    // The other sprite has to go first: once this one is removed it has no owner mode left to
    // call.
    sprite->getOwnerMode()->removeSprite(m_other);
    sprite->getOwnerMode()->removeSprite(sprite);
    // Releasing here, rather than when the controller is destroyed, drops the test's last
    // reference while update() is still running, so the other sprite can vanish in the middle of
    // the walk.
    m_other.release();
    return true;
  }

 private:
  SmartPtr<Sprite> m_other;
};

TEST_F(SpriteModeTest, SpritesRemovedOrAddedTwiceDuringAnUpdate) {
  SmartPtr<Sprite> victim = addBox(2);
  victim->addController(new SCDelay(5.0f));
  // The test keeps no counted reference to this sprite, so raw must not be used after the update
  // that removes it.
  Sprite* raw = new Sprite(app->createImage(4, 4, false), 0, 0, 1);
  mode->addSprite(SmartPtr<Sprite>(raw));
  raw->addController(new RemoveOther(victim));
  victim.release();  // only the mode holds it now
  mode->update(0.01f);
  EXPECT_TRUE(mode->getSprites().isEmpty());
  EXPECT_TRUE(mode->getAnimatedSprites().isEmpty());

  SmartPtr<Sprite> twice = addBox(3);
  mode->addSprite(twice);
  // The second add leaves one entry, so a single removal is enough to empty the mode.
  EXPECT_EQ(mode->getSprites().size(), 1);
  mode->removeSprite(twice);
  EXPECT_TRUE(mode->getSprites().isEmpty());
  mode->update(0.01f);
}

TEST_F(SpriteModeTest, SpriteTooltipAppearsAfterAQuarterSecond) {
  // A minimal theme that accepts any style name and returns a blank 40 x 20 picture, so the
  // tooltip needs no theme resources.
  class Tips : public Theme {
   public:
    bool hasButtonStyle(const char*) override { return true; }
    SmartPtr<Image> createButtonImage(const char*, int, int, const char*) override {
      return GameApp::getInstance()->createImage(40, 20, true);
    }
  };
  app->setTheme(SmartPtr<Theme>(new Tips()));
  RecMode* tipMode = new RecMode("t", &events);
  app->pushMode(tipMode);
  SmartPtr<Sprite> s(new Sprite(app->createImage(100, 50, false), 200, 100, 0));
  tipMode->addSprite(s);
  // With this point the tooltip is not fixed and is placed relative to the mouse; the later call
  // with (10, 20) makes it fixed.
  s->setTooltip("hello", Point(-1000, -1000));
  Tooltip* tip = s->getTooltip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->area, Rect(200, 100, 300, 150));
  EXPECT_FALSE(tip->fixed);

  platform->setMousePosition(250, 120);
  tipMode->handleMouseMove(250, 120);
  tipMode->update(0.2f);
  EXPECT_FALSE(tip->sprite->isVisible());
  // The time adds up over updates: 0.2 is below a quarter second, and 0.26 is past it.
  tipMode->update(0.06f);
  EXPECT_TRUE(tip->sprite->isVisible());
  // The tooltip appears 25 pixels right of and below the mouse at (250, 120).
  EXPECT_EQ(tip->sprite->getPosition(), Point(275, 145));

  // Moving the sprite moves the area; hiding it disables the tooltip.
  s->setPosition(Point(0, 0));
  EXPECT_EQ(tip->area, Rect(0, 0, 100, 50));
  s->setVisible(false);
  EXPECT_FALSE(tip->enabled);
  // A second call updates the existing tooltip, so tip still points to it and sees the new text.
  s->setTooltip("again", Point(10, 20));
  EXPECT_TRUE(tip->fixed);
  EXPECT_EQ(tip->text, "again");
  // The tooltip goes away with the sprite's membership in the mode, so tip must not be read from
  // here on.
  tipMode->removeSprite(s);
  EXPECT_EQ(s->getTooltip(), nullptr);
  EXPECT_TRUE(tipMode->getTooltips().isEmpty());
}

TEST_F(SpriteModeTest, PicturesThroughTheApplication) {
  Qel::MemoryResourceProvider* res = new Qel::MemoryResourceProvider();
  auto add = [&](const char* name, const std::string& bytes) {
    // No data is passed in, only a size; the bytes are copied into the resource's own buffer
    // through getData().
    Qel::Resource* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(r->getData()));
    res->addResource(name, r);
  };
  add("bg.png", makePng(4, 2, 2, imagetest::solid(Color(10, 20, 30, 255))));
  // This companion picture supplies the alpha of "bg": its value x * 50 gives 3 * 50 = 150 at
  // pixel (3, 1).
  add("bg.alpha.png", makePng(4, 2, 0, [](int x, int) { return Color(x * 50, 0, 0, 255); }));
  add("sheet.png", makePng(8, 8, 6, imagetest::solid(Color(1, 2, 3, 255))));
  add("icon.subimage", "sheet 4 4 4 4");
  app->addResourceProvider(res, false);

  // The upper-case name finds "bg.png", and the lookup of "bg" below returns the very same image.
  SmartPtr<Sprite> bg(new Sprite("BG", 0, 0, 0));
  EXPECT_EQ(bg->getImage()->getCanvasPixel(3, 1), Color(10, 20, 30, 150));
  SmartPtr<Sprite> icon(new Sprite("icon", 0, 0, 0));
  EXPECT_EQ(icon->getImage()->getWidth(), 4);
  // Only the icon was requested, but the sheet it is cut from was loaded and cached under its own
  // name.
  EXPECT_TRUE(app->isImageCached("sheet"));
  EXPECT_EQ(app->getImage("bg").get(), bg->getImage().get());

  // A missing picture is fatal at the default warning level ...
  try {
    SmartPtr<Sprite> missing(new Sprite("nothere", 0, 0, 0));
    FAIL();
  } catch (Qel::FatalErrorException& e) {
    // rfind() with position 0 can match only at the start, so this checks the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(std::string(e.getMessage()).rfind("[image] nothere", 0), 0u) << e.getMessage();
  }
  // ... and a placeholder below it.
  app->setRuntimeWarningLevel(5);
  SmartPtr<Sprite> placeholder(new Sprite("alsomissing", 0, 0, 0));
  ASSERT_TRUE(notNULL(placeholder->getImage()));
  EXPECT_GT(placeholder->getWidth(), 0);
}

}  // namespace
