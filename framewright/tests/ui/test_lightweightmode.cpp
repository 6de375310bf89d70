// LightweightMode: attaching to and detaching from parent modes, the records
// kept in between, setupUI run once, and the parent's listener lists.
#include "ui/lightweightmode.h"

#include "dialogtestkit.h"
#include "qel2/error.h"

using dialogtest::DialogTest;
using Qel::SmartPtr;

namespace {

// An overlay with one button (id 5), one label and one plain sprite, built
// in setupUI; it records its hooks and callbacks.
class Overlay : public LightweightMode {
 public:
  explicit Overlay(GameMode* parent, bool attachLater) : LightweightMode(attachLater ? nullptr : parent) {
    if (attachLater && parent) attach(parent);
  }
  void setupUI() override {
    ++setups;
    button = new Button("b", 5, 100, 100, 2, -1);
    addControl(button);
    label = new Label("l");
    addControl(label);
    plain = new Sprite(GameApp::getInstance()->createImage(4, 4, false), 0, 0, 1);
    addSprite(plain);
  }
  void onAttached() override { ++attached; }
  void onDetached() override { ++detached; }
  void onCallback(int id, intptr_t) override { heard.push_back(id); }
  bool onKeyDown(int key, int) override {
    keys.push_back(key);
    return false;
  }

  int setups = 0, attached = 0, detached = 0;
  std::vector<int> heard, keys;
  SmartPtr<Button> button;
  SmartPtr<Label> label;
  SmartPtr<Sprite> plain;
};

class OverlayTest : public DialogTest {
 protected:
  static bool registered(GameMode* m, LightweightMode* o) {
    return m->getInputHandlers().containsValue(o) && m->getUpdateTargets().containsValue(o) &&
           m->getGlobalEventListeners().containsValue(o);
  }
  static bool unregistered(GameMode* m, LightweightMode* o) {
    return !m->getInputHandlers().containsValue(o) && !m->getUpdateTargets().containsValue(o) &&
           !m->getGlobalEventListeners().containsValue(o);
  }
};

TEST_F(OverlayTest, SetupRunsOnceAtTheFirstAttachAfterConstruction) {
  // A parent given to the base constructor: only the base setupUI runs.
  SmartPtr<Overlay> early(new Overlay(base, false));
  EXPECT_EQ(early->getParentMode(), base);
  EXPECT_TRUE(early->isSetupDone());
  EXPECT_EQ(early->setups, 0);
  early->detach();
  early->attach(base);
  EXPECT_EQ(early->setups, 0);
  early->detach();

  SmartPtr<Overlay> late(new Overlay(nullptr, true));
  EXPECT_FALSE(late->isSetupDone());
  late->attach(base);
  late->detach();
  late->attach(base);
  EXPECT_EQ(late->setups, 1);
  EXPECT_EQ(late->attached, 2);
  EXPECT_EQ(late->detached, 1);
  late->detach();
}

TEST_F(OverlayTest, ReattachRestoresContentRoutesAndStates) {
  SmartPtr<Overlay> o(new Overlay(base, true));
  EXPECT_TRUE(registered(base, o.get()));
  EXPECT_TRUE(base->hasControl(o->button));
  EXPECT_EQ(o->button->getCallbackTarget(), static_cast<ICallbackTarget*>(o.get()));
  click(o->button.get());
  EXPECT_EQ(o->heard, std::vector<int>{5});
  EXPECT_TRUE(callbacks().empty());
  // Input reaches the overlay through the parent's handlers.
  key(65);
  EXPECT_EQ(o->keys, std::vector<int>{65});

  o->label->setEnabled(false);
  o->plain->setVisible(false);
  SmartPtr<Label> hidden = o->label;
  o->detach();
  EXPECT_TRUE(unregistered(base, o.get()));
  EXPECT_FALSE(base->hasSprite(o->button));
  EXPECT_FALSE(base->hasSprite(o->plain));
  EXPECT_EQ(o->getSprites().size(), 3);
  EXPECT_TRUE(o->hasControl(o->button));  // from the record while detached
  EXPECT_EQ(o->getEnabledControls().size(), 1);

  o->attach(base);
  EXPECT_TRUE(registered(base, o.get()));
  EXPECT_TRUE(base->hasSprite(o->button) && base->hasSprite(o->label) && base->hasSprite(o->plain));
  EXPECT_TRUE(o->button->isEnabled());
  EXPECT_FALSE(o->label->isEnabled());
  EXPECT_FALSE(o->plain->isVisible());
  EXPECT_TRUE(o->button->isVisible());
  click(o->button.get());
  EXPECT_EQ(o->heard, (std::vector<int>{5, 5}));
  o->detach();
}

TEST_F(OverlayTest, AttachingElsewhereMovesEverythingAndParentRoutes) {
  SmartPtr<Overlay> o(new Overlay(base, true));
  // A button that reports to the parent itself.
  SmartPtr<Button> toParent(new Button("p", 9, 300, 300, 2, -1));
  o->addSprite(toParent);
  toParent->setCallbackTarget(base);
  base->addControl(toParent);
  apptest::RecMode* other = new buttontest::CallbackMode("other", &events);
  app->pushMode(other);
  frame(10);
  o->attach(other);
  EXPECT_EQ(o->button->getOwnerMode(), other);
  EXPECT_EQ(toParent->getOwnerMode(), other);
  EXPECT_FALSE(base->getSprites().containsValue(SmartPtr<Sprite>(o->button)));
  EXPECT_TRUE(unregistered(base, o.get()));
  EXPECT_TRUE(registered(other, o.get()));
  EXPECT_TRUE(other->hasControl(o->button));
  EXPECT_TRUE(other->hasControl(toParent));
  EXPECT_EQ(o->button->getCallbackTarget(), static_cast<ICallbackTarget*>(o.get()));
  EXPECT_EQ(toParent->getCallbackTarget(), static_cast<ICallbackTarget*>(other));
  events.clear();
  click(toParent.get());
  EXPECT_EQ(callbacks(), std::vector<std::string>{"cb 9 0"});
  o->detach();
  other->endMode();
  frame(10);
}

TEST_F(OverlayTest, SpritesMovedAwayOrForeignAreForgotten) {
  SmartPtr<Overlay> o(new Overlay(base, true));
  apptest::Events otherEvents;
  apptest::RecMode other("other", &otherEvents);
  // Moved by its owner while attached: gone after the next detach.
  base->removeSprite(o->plain);
  other.addSprite(o->plain);
  o->detach();
  EXPECT_FALSE(o->hasSprite(o->plain));
  EXPECT_EQ(o->getSprites().size(), 2);
  // Removing a sprite that belongs to another mode leaves that mode alone.
  o->attach(base);
  o->addSprite(o->plain);  // adds it to the parent, taking it from other's owner record
  other.addSprite(o->plain);
  o->removeSprite(o->plain);
  EXPECT_TRUE(other.hasSprite(o->plain));
  EXPECT_FALSE(o->hasSprite(o->plain));
  other.removeSprite(o->plain);
  o->detach();
}

TEST_F(OverlayTest, DetachTwiceAndNullParent) {
  SmartPtr<Overlay> o(new Overlay(base, true));
  o->detach();
  o->detach();
  EXPECT_EQ(o->detached, 1);
  EXPECT_EQ(uitest::failure([&] { o->attach(nullptr); }),
            "FatalErrorException: attach() called with NULL parent mode");
  EXPECT_EQ(o->getParentMode(), nullptr);
  EXPECT_EQ(o->attached, 1);
}

TEST_F(OverlayTest, AVisibleControlAddedWhileDetachedIsHiddenWithAWarning) {
  SmartPtr<Overlay> o(new Overlay(base, true));
  o->detach();
  SmartPtr<Button> late(new Button("late", 6, 10, 10, 2, -1));
  o->addControl(late);
  // A button without target added while detached reports to the overlay.
  EXPECT_EQ(late->getCallbackTarget(), static_cast<ICallbackTarget*>(o.get()));
  late->setImage(solid("lateimage", 5, 5, Color(1, 2, 3, 255)));
  ASSERT_TRUE(late->isVisible());
  o->attach(base);
  EXPECT_FALSE(late->isVisible());
  EXPECT_NE(readLog().find("WARNING: Behavior change in LightweightMode, Image = ''\n"), std::string::npos);
  o->detach();
}

TEST_F(OverlayTest, ExitAppDetachesAndReleasingAnAttachedOverlayUnregisters) {
  SmartPtr<Overlay> o(new Overlay(base, true));
  o->onExitApp();
  EXPECT_EQ(o->getParentMode(), nullptr);
  EXPECT_TRUE(unregistered(base, o.get()));

  Overlay* raw = new Overlay(base, true);
  SmartPtr<Overlay> held(raw);
  SmartPtr<Button> button = raw->button;
  held.release();
  EXPECT_TRUE(unregistered(base, raw));
  EXPECT_FALSE(base->hasSprite(button));
  // The parent's update and input walks no longer reach the released overlay.
  key(66);
  frame(10);
}

TEST_F(OverlayTest, AModeDestroyedFirstDetachesItsOverlays) {
  GameMode* parent = new GameMode();
  SmartPtr<Overlay> o(new Overlay(parent, true));
  delete parent;
  EXPECT_EQ(o->getParentMode(), nullptr);
  EXPECT_EQ(o->detached, 1);
  // Kept for a later attach, and released without reaching the freed mode.
  EXPECT_TRUE(o->hasSprite(o->button));
  o->attach(base);
  EXPECT_TRUE(base->hasSprite(o->button));
  o->detach();
}

}  // namespace
