/*
 * Checks how a mode keeps sprites in layers, finds them by point, updates their controllers and
 * shows tooltips. The fixtures start the application and push a RecMode, which the tests then
 * drive through calls such as update and handleMouseMove, or through whole frames with frame(16).
 * Results are read from the mode's lists, from reference counts and from logs of names, whose
 * order shows the order of the walk. Lifetimes matter throughout: sprites are reference counted,
 * so a test either keeps a smart pointer to outlive a removal or leaves the mode as the last
 * holder to see the deletion.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "apptestkit.h"
#include "anim/spritecontroller.h"
#include "qel2/error.h"

using namespace apptest;

namespace {

// A sprite with fixed content bounds, for the holder's lists and searches.
class BoxSprite : public Sprite {
 public:
  // The bounds are given in the constructor and neither override reads the sprite's position, so
  // moving the sprite does not move its box. The default box covers (5, 5) and misses (50, 50),
  // the two points the searches probe.
  BoxSprite(int layer, const Rect& r = Rect(0, 0, 10, 10)) : box(r) { setLayer(layer); }
  Rect getContentBounds() override { return box; }
  bool hitTest(const Point& p) override { return box.contains(p); }
  Rect box;
};

// Pushes one recording mode before each test. The mode member is a plain pointer: once endMode has
// been called, the next frame deletes the mode, and a test must not touch it after that.
class SpriteHolderTest : public ::testing::Test, public AppFixture {
 protected:
  void SetUp() override {
    start();
    mode = new RecMode("M", &events);
    app->pushMode(mode);
  }
  RecMode* mode = nullptr;
};

// Strips the smart pointers so that a list can be compared with a literal vector, order included.
// The result holds no references, so the sprites must be kept alive by someone else.
std::vector<Sprite*> raw(const Qel::List<Qel::SmartPtr<Sprite>>& list) {
  std::vector<Sprite*> v;
  for (int i = 0; i < list.size(); ++i) v.push_back(list.get(i).get());
  return v;
}

TEST_F(SpriteHolderTest, LayersAscendAndNewestComesFirst) {
  Qel::SmartPtr<Sprite> first = new BoxSprite(5), second = new BoxSprite(1), third = new BoxSprite(5);
  mode->addSprite(first);
  mode->addSprite(second);
  mode->addSprite(third);
  // Three sprites share two layers, 1 and 5. Layer 1 is listed first, and within layer 5 the third
  // sprite stands before the first because it was added later.
  EXPECT_EQ(mode->getSpriteLayers().size(), 2);
  EXPECT_EQ(raw(mode->getSprites()), (std::vector<Sprite*>{second.get(), third.get(), first.get()}));
  EXPECT_EQ(first->getOwnerMode(), mode);

  // The only sprite of a layer takes its layer list with it.
  mode->removeSprite(second);
  EXPECT_EQ(mode->getSpriteLayers().size(), 1);
  EXPECT_FALSE(mode->hasSprite(second));
  EXPECT_EQ(second->getOwnerMode(), nullptr);
  EXPECT_EQ(raw(mode->getSprites()), (std::vector<Sprite*>{third.get(), first.get()}));

  // A second insertion of the same sprite changes nothing.
  mode->addSprite(first);
  EXPECT_EQ(mode->getSprites().size(), 2);
}

TEST_F(SpriteHolderTest, LayerChangeResortsSpritesAndControls) {
  Qel::SmartPtr<Sprite> a = new BoxSprite(1), b = new BoxSprite(2);
  mode->addSprite(a);
  mode->addControl(b);
  // Moves b from above a to below it. Its old layer 2 becomes empty and goes, while layer 0
  // appears, so the count stays at two. The sprite must also keep its place among the controls
  // through the move.
  b->setLayer(0);
  EXPECT_EQ(raw(mode->getSprites()), (std::vector<Sprite*>{b.get(), a.get()}));
  EXPECT_EQ(mode->getSpriteLayers().size(), 2);
  EXPECT_TRUE(mode->hasControl(b));
}

TEST_F(SpriteHolderTest, ControlsAreSpritesThatTakeInput) {
  Qel::SmartPtr<Sprite> s = new BoxSprite(0);
  mode->addSprite(s);
  // The sprite is already held, so this adds the input role without a second entry in the sprite
  // list.
  mode->addControl(s);
  EXPECT_EQ(mode->getSprites().size(), 1);
  EXPECT_TRUE(mode->hasControl(s));

  // Unlike the sprite above, this one goes straight to addControl, which must enter it as a sprite
  // too: hasSprite is still true after the control role is gone.
  Qel::SmartPtr<RecControl> edit = new RecControl("E", &events, Rect(100, 100, 110, 110));
  mode->addControl(edit);
  mode->setFocusControl(edit);
  // Drops whatever was recorded while the focus was set, so that the comparison sees just what
  // removeControl causes.
  events.clear();
  mode->removeControl(edit);
  EXPECT_EQ(events, (Events{"E focusLost"}));
  EXPECT_TRUE(mode->hasSprite(edit));
  EXPECT_FALSE(mode->hasControl(edit));
  EXPECT_EQ(mode->getFocusControl().get(), nullptr);
}

TEST_F(SpriteHolderTest, FindControlAtPrefersHigherLayersThenNewest) {
  Qel::SmartPtr<Sprite> low = new BoxSprite(1), old = new BoxSprite(4), recent = new BoxSprite(4);
  mode->addControl(low);
  mode->addControl(old);
  mode->addControl(recent);
  // The point lies in all three boxes. Layer 4 beats layer 1, and of the two on layer 4 the one
  // added last wins.
  EXPECT_EQ(mode->findControlAt(5, 5).get(), recent.get());
  EXPECT_EQ(mode->findControlAt(50, 50).get(), nullptr);
}

TEST_F(SpriteHolderTest, FindSpriteAtTakesTheFirstOnTheHighestLayer) {
  Qel::SmartPtr<Sprite> a = new BoxSprite(3), b = new BoxSprite(7), c = new BoxSprite(7),
                        d = new BoxSprite(9, Rect(20, 20, 30, 30));
  // The search runs over a list given by the caller; none of these sprites was added to the mode.
  // On equal layers the earlier entry wins, so b beats c. The sprite on layer 9 is higher still,
  // but its box starts at (20, 20) and misses the point.
  Qel::List<Qel::SmartPtr<Sprite>> list;
  list.add(a);
  list.add(b);
  list.add(c);
  list.add(d);
  EXPECT_EQ(mode->findSpriteAt(Point(5, 5), list, false, 0).get(), b.get());
  // The right and bottom edges are outside.
  EXPECT_EQ(mode->findSpriteAt(Point(10, 5), list, false, 0).get(), nullptr);
}

TEST_F(SpriteHolderTest, RemoveAllSpritesDropsEveryListAndTheControls) {
  Qel::SmartPtr<RecControl> c = new RecControl("C", &events, Rect(0, 0, 10, 10));
  Qel::SmartPtr<Sprite> s = new BoxSprite(2);
  mode->addSprite(s);
  mode->addControl(c);
  mode->setFocusControl(c);
  // Must also clear the focus, which would otherwise still refer to a control that the mode no
  // longer holds.
  mode->removeAllSprites();
  EXPECT_TRUE(mode->getSprites().isEmpty());
  EXPECT_TRUE(mode->getControls().isEmpty());
  EXPECT_FALSE(mode->hasSprite(s));
  EXPECT_EQ(mode->getFocusControl().get(), nullptr);
  EXPECT_EQ(mode->getHoverControl().get(), nullptr);
  // The dropped sprites can join a list again.
  mode->addSprite(s);
  EXPECT_TRUE(mode->hasSprite(s));
}

TEST_F(SpriteHolderTest, EndedModeReleasesItsSprites) {
  Qel::SmartPtr<Sprite> kept = new BoxSprite(0);
  mode->addSprite(kept);
  mode->addSprite(new BoxSprite(1));
  // One reference is the local pointer, the other is the mode's.
  EXPECT_EQ(kept->getRefCount(), 2);
  // The sprites are let go here and not when the mode is deleted. The count is checked again after
  // the deletion to show that no reference is given back twice.
  mode->endMode();
  EXPECT_EQ(kept->getRefCount(), 1);
  frame(16);  // deletes the mode
  EXPECT_EQ(kept->getRefCount(), 1);
}

// Done after a number of updates.
class CountdownController : public SpriteController {
 public:
  explicit CountdownController(int n) : left(n) {}
  // Counts down before comparing: with 2 the first call leaves 1 and returns false, the second
  // leaves 0 and returns true. A start value of 1 or less is done at the first call.
  bool apply(const Qel::SmartPtr<Sprite>&) override { return --left <= 0; }
  int left;
};

TEST_F(SpriteHolderTest, SpriteLeavesTheAnimatedLayersWhenItsControllersAreDone) {
  Qel::SmartPtr<Sprite> s = new BoxSprite(0);
  mode->addSprite(s);
  // Having a controller is what puts the sprite into the animated layers. The countdown of 2 keeps
  // it there after one frame and takes it out after the second, while it stays an ordinary sprite
  // of the mode.
  s->addController(new CountdownController(2));
  EXPECT_EQ(mode->getAnimatedSprites().size(), 1);
  frame(16);
  EXPECT_EQ(mode->getAnimatedSprites().size(), 1);
  frame(16);
  EXPECT_EQ(mode->getAnimatedSprites().size(), 0);
  EXPECT_TRUE(mode->hasSprite(s));
  // A removed sprite leaves the animated layers too.
  Qel::SmartPtr<Sprite> other = new BoxSprite(1);
  mode->addSprite(other);
  // Five updates are far from used up, so the sprite can leave the animated layers only through
  // its removal.
  other->addController(new CountdownController(5));
  mode->removeSprite(other);
  EXPECT_TRUE(mode->getAnimatedSprites().isEmpty());
}

// A sprite that logs its deletion.
class LoggedSprite : public Sprite {
 public:
  LoggedSprite(const char* n, int layer, Events* log) : name(n), events(log) { setLayer(layer); }
  // Writes to the log from the destructor, so the log must outlive the sprite.
  ~LoggedSprite() override { events->push_back(name + " deleted"); }
  std::string name;
  Events* events;
};

// Logs the sprite's name at every update, runs an action at the first one
// and is never done.
class ActingController : public SpriteController {
 public:
  ActingController(Events* log, std::function<void()> act) : events(log), action(std::move(act)) {}
  bool update(float, const Qel::SmartPtr<Sprite>& sprite) override {
    // The cast is unchecked: this controller may be attached to a LoggedSprite only.
    events->push_back(static_cast<LoggedSprite*>(sprite.get())->name);
    // The action is emptied before it is called, so it runs once even if it leads back here. The
    // temporary holds the function until the call returns.
    if (action) std::exchange(action, nullptr)();
    return false;
  }
  Events* events;
  std::function<void()> action;
};

// Controllers that change the mode's sprites while the mode walks them: the
// sprites held at the start of the frame are each updated once in it (even
// when taken out meanwhile) and, let go, are deleted after the walk in walk
// order; later additions wait for the next frame.
TEST_F(SpriteHolderTest, ControllersChangingTheSpritesDuringTheWalk) {
  // Holds plain pointers on purpose. A smart pointer here would keep a removed sprite alive, and
  // its deletion would be missing from the log.
  struct Scene {
    RecMode* mode;
    Events* log;
    Sprite* a;
    Sprite* b;
    Sprite* c;
    // The count lives in the sprite itself, so a new smart pointer can be made from a plain one.
    // This temporary reference ends with the statement.
    void remove(Sprite* s) { mode->removeSprite(Qel::SmartPtr<Sprite>(s)); }
    Sprite* add(const char* name, int layer) {
      Qel::SmartPtr<Sprite> s = new LoggedSprite(name, layer, log);
      mode->addSprite(s);
      s->addController(new ActingController(log, nullptr));
      // The plain pointer stays valid after the local reference ends because the mode holds the
      // sprite.
      return s.get();
    }
  };
  struct Case {
    const char* name;
    char actor;  // whose controller acts at its first update
    std::function<void(Scene&)> action;
    // Both updates write to one log. In the first case "a b c", then "b deleted", is the first
    // update and "a c" the second: b still gets its turn after removing itself.
    Events expected;  // two frames
  } cases[] = {
      {"own sprite", 'b', [](Scene& s) { s.remove(s.b); }, {"a", "b", "c", "b deleted", "a", "c"}},
      {"a later sprite", 'a', [](Scene& s) { s.remove(s.c); }, {"a", "b", "c", "c deleted", "a", "b"}},
      {"an earlier sprite", 'c', [](Scene& s) { s.remove(s.a); }, {"a", "b", "c", "a deleted", "b", "c"}},
      {"a later sprite taken out and back",
       'a',
       [](Scene& s) {
         // Holds a reference between the removal and the new insertion. The log shows no deletion,
         // and c is updated once in the first frame, not twice.
         Qel::SmartPtr<Sprite> keep(s.c);
         s.remove(s.c);
         s.mode->addSprite(keep);
       },
       {"a", "b", "c", "a", "b", "c"}},
      {"a sprite added", 'b', [](Scene& s) { s.add("n", 1); }, {"a", "b", "c", "a", "n", "b", "c"}},
      {"a sprite added and taken out",
       'a',
       [](Scene& s) { s.remove(s.add("n", 1)); },
       {"a", "n deleted", "b", "c", "a", "b", "c"}},
      {"a later and an earlier sprite",
       'b',
       [](Scene& s) {
         // Removes c before a, yet the log has "a deleted" first, since deletions follow the order
         // of the walk and not of the calls.
         s.remove(s.c);
         s.remove(s.a);
       },
       {"a", "b", "c", "a deleted", "c deleted", "b"}},
      {"a controller for a still sprite",
       'c',
       [](Scene& s) {
         // Joins layer 0 beside a during the walk, so it is first updated in the second frame,
         // ahead of a because it is newer.
         Qel::SmartPtr<Sprite> still = new LoggedSprite("s", 0, s.log);
         s.mode->addSprite(still);
         still->addController(new ActingController(s.log, nullptr));
       },
       {"a", "b", "c", "s", "a", "b", "c"}},
      {"every sprite", 'b', [](Scene& s) { s.mode->removeAllSprites(); },
       {"a", "b", "c", "a deleted", "b deleted", "c deleted"}},
  };
  for (const Case& c : cases) {
    Events log;
    Scene scene{mode, &log, nullptr, nullptr, nullptr};
    Sprite** slots[] = {&scene.a, &scene.b, &scene.c};
    for (int i = 0; i < 3; ++i) {
      // Builds "a", "b" and "c" for the layers 0, 1 and 2, which makes the walk order
      // alphabetical. The sprite copies the text into a string, so the local array may go.
      const char name[] = {static_cast<char>('a' + i), 0};
      Qel::SmartPtr<Sprite> s = new LoggedSprite(name, i, &log);  // held by the mode only
      mode->addSprite(s);
      std::function<void()> act;
      // Captures by reference; the scene and the case both outlive the two updates in which the
      // action can run.
      if (name[0] == c.actor) act = [&scene, &c] { c.action(scene); };
      s->addController(new ActingController(&log, act));
      *slots[i] = s.get();
    }
    mode->update(0.01f);
    mode->update(0.01f);
    EXPECT_EQ(log, c.expected) << c.name;
    // Empties the mode for the next case. It must happen before the log goes out of scope, as the
    // remaining sprites write to it when deleted, and after the comparison, so that these entries
    // do not count.
    mode->removeAllSprites();
  }
}

// A controller that throws out of the walk leaves the mode able to walk again.
class ThrowingController : public SpriteController {
 public:
  bool update(float, const Qel::SmartPtr<Sprite>&) override { QTHROW(Qel::FatalErrorException, "controller failed"); }
};

TEST_F(SpriteHolderTest, ControllerThrowingOutOfTheWalk) {
  Events log;
  Qel::SmartPtr<Sprite> a = new LoggedSprite("a", 0, &log), b = new LoggedSprite("b", 1, &log);
  mode->addSprite(a);
  mode->addSprite(b);
  a->addController(new ThrowingController());
  b->addController(new ActingController(&log, [&] { mode->removeSprite(b); }));
  // The sprite a is on the lower layer and is walked first, so the exception comes before b has
  // its turn and the log stays empty.
  EXPECT_THROW(mode->update(0.01f), Qel::FatalErrorException);
  EXPECT_TRUE(log.empty());
  // Without this the next update would throw again before it reached b.
  a->clearControllers();
  mode->update(0.01f);
  // Shows that b was really taken out during the previous update: its name is not logged a second
  // time.
  mode->update(0.01f);
  EXPECT_EQ(log, (Events{"b"}));
  // Gives up the last reference. If the walk that was cut short still held one, the deletion would
  // not be logged here.
  b = nullptr;
  EXPECT_EQ(log, (Events{"b", "b deleted"}));
  mode->removeAllSprites();  // a goes before the log
}

TEST_F(SpriteHolderTest, ShortcutsForwardToTheApplication) {
  EXPECT_EQ(mode->getApp(), app);
  // A key without a text comes back as the text itself.
  EXPECT_STREQ(mode->getString("NO_SUCH_KEY"), "NO_SUCH_KEY");
}

}  // namespace

namespace {

// A theme with a tooltip style whose button images are 40 x 20.
class TooltipTheme : public Theme {
 public:
  // Compares in lower case, so the mode's style name "Tooltip" matches.
  bool hasButtonStyle(const char* name) override { return Qel::String(name).lower() == "tooltip"; }
  // Ignores the requested size and returns a 40 x 20 image, which the position checks rely on. The
  // style and text of each request are recorded.
  Qel::SmartPtr<Image> createButtonImage(const char* text, int, int, const char* style) override {
    texts.push_back(std::string(style) + ":" + text);
    return GameApp::getInstance()->createImage(40, 20, true);
  }
  std::vector<std::string> texts;
};

class TooltipTest : public ::testing::Test, public AppFixture {
 protected:
  void SetUp() override {
    start();
    theme = new TooltipTheme();
    // The theme has to be in place before a tooltip is added, because addTooltip asks for the
    // button image at once.
    app->setTheme(theme);
    mode = new RecMode("M", &events);
    app->pushMode(mode);
  }
  Point where(Tooltip* t) { return t->sprite->getPosition(); }

  Qel::SmartPtr<TooltipTheme> theme;
  RecMode* mode = nullptr;
  // Passed as a position, this makes the tooltip follow the mouse instead of staying at a fixed
  // point.
  const Point follow{GameMode::NO_POSITION, GameMode::NO_POSITION};
};

TEST_F(TooltipTest, FirstUpdateShowsTheTooltipUnderTheMouse) {
  EXPECT_STREQ(mode->getTooltipStyle().getChars(), "Tooltip");
  Tooltip* first = mode->addTooltip(Rect(0, 0, 100, 100), "one", follow);
  Tooltip* second = mode->addTooltip(Rect(50, 50, 150, 150), "two", follow);
  EXPECT_EQ(theme->texts, (std::vector<std::string>{"Tooltip:one", "Tooltip:two"}));
  EXPECT_FALSE(first->sprite->isVisible());
  // The largest 32-bit signed integer, so no sprite can have a higher layer.
  EXPECT_EQ(first->sprite->getLayer(), 2147483647);
  // The point is inside both areas. No mouse move is reported, and the very first update shows the
  // tooltip without the usual delay. Its position is the mouse plus 25 on each axis: 60 + 25 = 85.
  platform->setMousePosition(60, 60);
  mode->update(0.01f);
  // Overlapping areas: the record added first wins.
  EXPECT_EQ(mode->getShownTooltip(), first);
  EXPECT_TRUE(first->sprite->isVisible());
  EXPECT_FALSE(second->sprite->isVisible());
  EXPECT_FLOAT_EQ(where(first).x, 85.0f);
  EXPECT_FLOAT_EQ(where(first).y, 85.0f);
}

TEST_F(TooltipTest, MouseMoveRestartsTheDelay) {
  Tooltip* t = mode->addTooltip(Rect(0, 0, 100, 100), "one", follow);
  platform->setMousePosition(300, 300);
  // Uses up the first update, which would show a tooltip without a delay.
  mode->update(0.01f);  // nothing under the mouse
  EXPECT_EQ(mode->getShownTooltip(), nullptr);
  platform->setMousePosition(10, 10);
  mode->handleMouseMove(10, 10);
  // 0.2 s is too short; the next 0.1 s brings the rest to 0.3 s and the tooltip appears.
  mode->update(0.2f);
  EXPECT_EQ(mode->getShownTooltip(), nullptr);
  mode->update(0.1f);  // 0.3 s of rest
  EXPECT_EQ(mode->getShownTooltip(), t);
  // Once shown it follows the mouse, and leaves with it.
  platform->setMousePosition(20, 30);
  // No update follows: the move alone places the shown tooltip at (20 + 25, 30 + 25), and the move
  // below hides it as soon as the mouse is outside the area.
  mode->handleMouseMove(20, 30);
  EXPECT_FLOAT_EQ(where(t).x, 45.0f);
  EXPECT_FLOAT_EQ(where(t).y, 55.0f);
  platform->setMousePosition(500, 500);
  mode->handleMouseMove(500, 500);
  EXPECT_EQ(mode->getShownTooltip(), nullptr);
  EXPECT_FALSE(t->sprite->isVisible());
}

TEST_F(TooltipTest, TooltipsStayOnTheScreen) {
  struct Case {
    Point position;
    int mx, my;
    float x, y;
  } cases[] = {
      {Point(GameMode::NO_POSITION, GameMode::NO_POSITION), 1000, 760, 984.0f, 748.0f},  // right and bottom edges
      {Point(-20, 50), 10, 10, 0.0f, 50.0f},                                             // fixed position
      {Point(1000, -5), 10, 10, 984.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The area is the whole 1024 x 768 screen. For the first case the mouse gives 1000 + 25 = 1025
    // and 760 + 25 = 785, which are pulled back to 1024 - 40 = 984 and 768 - 20 = 748. Fixed
    // positions are limited in the same way: -20 becomes 0 and 1000 becomes 984.
    Tooltip* t = mode->addTooltip(Rect(0, 0, 1024, 768), "tip", c.position);
    platform->setMousePosition(c.mx, c.my);
    mode->handleMouseMove(c.mx, c.my);
    mode->update(0.3f);
    ASSERT_EQ(mode->getShownTooltip(), t);
    EXPECT_FLOAT_EQ(where(t).x, c.x);
    EXPECT_FLOAT_EQ(where(t).y, c.y);
    mode->removeTooltip(t);
    EXPECT_EQ(mode->getShownTooltip(), nullptr);
  }
  // A tooltip's sprite is one of the mode's sprites, so removing the tooltip must take it out as
  // well.
  EXPECT_TRUE(mode->getSprites().isEmpty());
}

TEST_F(TooltipTest, TopChangesHideTooltipsButKeepTheRecord) {
  Tooltip* t = mode->addTooltip(Rect(0, 0, 100, 100), "one", follow);
  platform->setMousePosition(10, 10);
  mode->update(0.01f);
  ASSERT_TRUE(t->sprite->isVisible());
  RecMode* above = new RecMode("A", &events);
  app->pushMode(above);
  EXPECT_FALSE(t->sprite->isVisible());
  above->endMode();
  // The mode still names t as shown although its sprite was hidden. The mouse move that follows
  // makes the sprite visible again, with no update and so no new delay.
  EXPECT_EQ(mode->getShownTooltip(), t);
  mode->handleMouseMove(12, 12);
  EXPECT_TRUE(t->sprite->isVisible());
}

// A sprite whose text was emptied shows no box; given words again, it does.
TEST_F(TooltipTest, AnEmptiedTextShowsNoTooltip) {
  Qel::SmartPtr<Sprite> s = new BoxSprite(0, Rect(0, 0, 50, 50));
  mode->addSprite(s);
  s->setTooltip("hello", follow);
  // The record stays in the mode's list, as the lookup of entry 0 below needs, but its sprite
  // stays hidden even after a full delay.
  s->setTooltip("", follow);
  platform->setMousePosition(10, 10);
  mode->update(0.3f);
  EXPECT_EQ(mode->getShownTooltip(), nullptr);
  EXPECT_FALSE(mode->getTooltips().get(0)->sprite->isVisible());
  s->setTooltip("again", follow);
  mode->handleMouseMove(10, 10);
  mode->update(0.3f);
  EXPECT_EQ(mode->getShownTooltip(), s->getTooltip());
}

TEST_F(TooltipTest, SpriteTooltipGoesWithTheSprite) {
  Qel::SmartPtr<Sprite> s = new BoxSprite(0, Rect(0, 0, 50, 50));
  mode->addSprite(s);
  s->setTooltip("hello", follow);
  ASSERT_EQ(mode->getTooltips().size(), 1);
  EXPECT_EQ(mode->getTooltips().get(0)->text, Qel::String("hello"));
  // The sprite brought the tooltip record into the mode, and removing the sprite takes the record
  // out again.
  mode->removeSprite(s);
  EXPECT_TRUE(mode->getTooltips().isEmpty());
}

TEST_F(TooltipTest, SpritesOutliveTheirEndedModeWithoutReachingBack) {
  // Kept by the game after the mode ends: one with a tooltip, a control and
  // an animated one.
  Qel::SmartPtr<Sprite> tipped = new BoxSprite(0, Rect(0, 0, 50, 50));
  mode->addSprite(tipped);
  tipped->setTooltip("hello", follow);
  Qel::SmartPtr<RecControl> control = new RecControl("C", &events, Rect(0, 0, 10, 10));
  mode->addControl(control);
  Qel::SmartPtr<Sprite> animated = new BoxSprite(1);
  mode->addSprite(animated);
  animated->addController(new CountdownController(100));
  // Each kept sprite must lose its owner here, while the mode still exists. The next frame deletes
  // the mode, and a sprite that still pointed to it would reach into freed memory in the calls
  // below.
  mode->endMode();
  for (Sprite* s : {tipped.get(), static_cast<Sprite*>(control.get()), animated.get()}) {
    EXPECT_EQ(s->getOwnerMode(), nullptr);
  }
  EXPECT_EQ(tipped->getTooltip(), nullptr);
  frame(16);  // deletes the mode
  // Each of these went through the owner before.
  for (Sprite* s : {tipped.get(), static_cast<Sprite*>(control.get()), animated.get()}) {
    s->setLayer(7);
    s->setVisible(false);
    s->setPosition(Point(3, 4));
    s->setTooltip("again", follow);
    s->addController(new CountdownController(1));
  }
  EXPECT_EQ(tipped->getLayer(), 7);
  // Without an owner there is no mode to hold a tooltip, so setTooltip leaves none, while setLayer
  // still takes effect.
  EXPECT_EQ(tipped->getTooltip(), nullptr);
}

}  // namespace
