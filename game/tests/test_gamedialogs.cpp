// The options screen, the pause menu and the quit question over the game's
// start-up: controls to effects, the slider's click, the veil, the owner's
// ids and the answers of the quit question.
#include <gtest/gtest.h>

#include "anim/appearancecontrollers.h"
#include "dialogtestkit.h"
#include "hmingamemenu.h"
#include "hmoptionsdialog.h"

using dialogtest::DialogTest;
using Qel::SmartPtr;

namespace {

// Puts each dialog on top of a started app, drives it either with callback ids passed straight to
// onCallback or with mouse, key and quit requests sent through the app, and then reads back the
// settings, the mode stack and the sprites. Every test calls start() before it opens a dialog. The
// pause menu reports to an Owner, which records what it hears. Some effects, such as a fade or an
// ended mode leaving the stack, are checked after frame() or frames(), so the order of calls and
// frames in a test is part of what it proves.
class Owner : public ICallbackTarget {
 public:
  std::vector<int> ids;
  // Parallel to ids: entry i is the mode count seen during the call that added ids[i], so a test
  // can tell whether a mode had already left the stack at that moment.
  std::vector<int> modesWhenCalled;
  void onCallback(int id, intptr_t) override {
    ids.push_back(id);
    modesWhenCalled.push_back(GameApp::getInstance()->getModeCount());
  }
};

// The sprite of the mode whose image has the given width and height.
SmartPtr<Sprite> findSprite(GameMode* mode, int w, int h) {
  // The size is the only key, so the first match in list order wins. A second picture of the same
  // size in the mode would go unnoticed.
  Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i)
    if (SmartPtr<Sprite> s = sprites[i]; s->getImage() && s->getImage()->getWidth() == w && s->getImage()->getHeight() == h) return s;
  // Nothing matched: callers need to assert the result before they read its bounds or layer.
  return SmartPtr<Sprite>();
}

// Callback id -> position of the mode's custom buttons.
std::map<int, Point> buttonPositions(GameMode* mode) {
  // Two buttons with the same id would share one entry and the later one would win. Reading at[id]
  // for an id without a button inserts a default Point, so a missing button shows up as a wrong
  // position.
  std::map<int, Point> at;
  Qel::List<SmartPtr<Sprite>> controls = mode->getControls();
  for (int i = 0; i < controls.size(); ++i)
    if (auto* b = dynamic_cast<CustomButton*>(controls[i].get())) at[b->getCallbackId()] = b->getPosition();
  return at;
}

class GameOptionsTest : public DialogTest {
 protected:
  // Relies on openOptionsDialog() putting the screen on top at once, as no frame runs before the
  // cast.
  HMGameOptionsDialog* open() {
    openOptionsDialog();
    auto* dialog = dynamic_cast<HMGameOptionsDialog*>(app->getTopMode());
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Value of the one checked radio, -1 when none is checked and -2 when several are. With 3 and 4
  // both checked, on goes from -1 to 3 and then to -2, and a third one leaves it at -2, so a
  // broken group can't pass for a valid choice.
  static int checked(RadioGroup& group) {
    int on = -1;
    for (int i = 0; i < group.size(); ++i)
      if (SmartPtr<RadioButton> r = group[i]; r->isChecked()) on = on == -1 ? r->getValue() : -2;
    return on;
  }
};

TEST_F(GameOptionsTest, ScreenHoldsItsPicturesAndControlsAtTheirPlaces) {
  start();
  // Set before the screen opens, because the checks below expect the controls to show these values
  // from the start. The two volumes differ so that swapped sliders would be caught.
  app->setFullscreen(false);
  app->setSoundVolume(100);
  app->setMusicVolume(200);
  HMGameOptionsDialog* dialog = open();
  // The three lowest bits must all be set; other flags are left open.
  EXPECT_EQ(dialog->getFlags() & 0x07, 0x07);

  SmartPtr<Sprite> back = findSprite(dialog, 400, 320);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getLayer(), 0);
  // Centred on (512, 384): 512 - 400 / 2 = 312 and 384 - 320 / 2 = 224.
  EXPECT_EQ(back->getBounds(), Rect(312, 224, 712, 544));

  // The id is the radio's value, and the same number is what the screen gets as callback id when
  // that radio is chosen.
  const struct {
    RadioGroup* group;
    int id, x, y;
  } radios[] = {{&dialog->getScreenModeGroup(), 3, 333, 367}, {&dialog->getScreenModeGroup(), 4, 533, 367},
                {&dialog->getDifficultyGroup(), 7, 333, 437}, {&dialog->getDifficultyGroup(), 8, 533, 437},
                {&dialog->getCursorGroup(), 11, 533, 502},    {&dialog->getCursorGroup(), 12, 615, 502}};
  for (const auto& r : radios) {
    SCOPED_TRACE(r.id);
    SmartPtr<RadioButton> found;
    for (int i = 0; i < r.group->size(); ++i)
      if ((*r.group)[i]->getValue() == r.id) found = (*r.group)[i];
    // Stays null when no radio in the group has the id; the assertion ends the test before the box
    // is read.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getBox()->getX(), r.x);
    EXPECT_EQ(found->getBox()->getY(), r.y);
    EXPECT_EQ(found->getBox()->getLayer(), 1);
  }
  // Windowed, casual, custom cursor on.
  EXPECT_EQ(checked(dialog->getScreenModeGroup()), 4);
  EXPECT_EQ(checked(dialog->getDifficultyGroup()), 7);
  EXPECT_EQ(checked(dialog->getCursorGroup()), 11);

  EXPECT_EQ(dialog->getSoundSlider()->getValue(), 100);
  EXPECT_EQ(dialog->getMusicSlider()->getValue(), 200);
  EXPECT_EQ(dialog->getSoundSlider()->getPosition(), Point(530, 306));
  EXPECT_EQ(dialog->getMusicSlider()->getPosition(), Point(530, 274));
  EXPECT_EQ(dialog->getSoundSlider()->getRangeStart(), 8);
  EXPECT_EQ(dialog->getSoundSlider()->getRangeEnd(), 141);
  EXPECT_EQ(app->getImage("slider_handle")->getInsPoint(), Point(5, 10));

  bool okFound = false;
  Qel::List<SmartPtr<Sprite>> controls = dialog->getControls();
  for (int i = 0; i < controls.size(); ++i)
    if (auto* b = dynamic_cast<CustomButton*>(controls[i].get()); b && b->getCallbackId() == 1) {
      okFound = true;
      EXPECT_EQ(b->getPosition(), Point(466, 548));
    }
  // Without this check the loop would pass silently on a screen that has no button with id 1.
  EXPECT_TRUE(okFound);
}

TEST_F(GameOptionsTest, ControlIdsHaveTheirEffects) {
  start();
  app->setFullscreen(false);
  HMGameOptionsDialog* dialog = open();
  RecordingVideoDriver* video = app->platform->getRecordingVideoDriver();

  // A failed switch to full screen leaves the radios on the real mode.
  video->setModeResult(false);
  // The driver refuses the mode here, so both the app and the radios must still say windowed.
  dialog->onCallback(3, 0);
  EXPECT_FALSE(app->isFullscreen());
  EXPECT_EQ(checked(dialog->getScreenModeGroup()), 4);
  video->setModeResult(true);
  dialog->onCallback(3, 0);
  EXPECT_TRUE(app->isFullscreen());
  EXPECT_EQ(checked(dialog->getScreenModeGroup()), 3);
  // Changed behind the screen's back: the next frame follows.
  app->setFullscreen(false);
  frame();
  EXPECT_EQ(checked(dialog->getScreenModeGroup()), 4);

  // Volumes.
  dialog->getMusicSlider()->setValue(77);
  dialog->onCallback(10, 0);
  EXPECT_EQ(app->getMusicVolume(), 77);
  // Counted before setValue, so the slider's own report and the explicit one after it may start
  // the click only once between them.
  const int starts = app->audio->starts;
  dialog->getSoundSlider()->setValue(33);  // the slider reports 9 itself
  dialog->onCallback(9, 0);
  EXPECT_EQ(app->getSoundVolume(), 33);
  EXPECT_EQ(app->audio->starts, starts + 1);
  dialog->onCallback(9, 0);  // still playing: not started again
  EXPECT_EQ(app->audio->starts, starts + 1);

  // Custom cursor, written at once.
  dialog->onCallback(12, 0);
  EXPECT_EQ(app->getConfig("CustomCursor"), Qel::String("NO"));
  EXPECT_EQ(checked(dialog->getCursorGroup()), 12);
  dialog->onCallback(11, 0);
  EXPECT_EQ(app->getConfig("CustomCursor"), Qel::String("YES"));
  EXPECT_EQ(checked(dialog->getCursorGroup()), 11);

  // Unknown ids do nothing; 1 ends the screen.
  dialog->onCallback(5, 0);
  EXPECT_EQ(app->getTopMode(), dialog);
  dialog->onCallback(1, 0);
  EXPECT_EQ(dialog->getState(), GameMode::STATE_ENDED);
}

TEST_F(GameOptionsTest, DifficultySavesAndOffersTheTipOnce) {
  start();
  HMGameOptionsDialog* dialog = open();
  // Taken with the options screen already on the stack, so any growth is the tip alone.
  const int modes = app->getModeCount();
  // The second 8 chooses the difficulty that is already set: it must keep expert mode on and must
  // not bring up another tip.
  for (int id : {7, 8, 8}) {
    SCOPED_TRACE(id);
    dialog->onCallback(id, 0);
    EXPECT_EQ(profile->isExpertMode(), id == 8);
    EXPECT_EQ(checked(dialog->getDifficultyGroup()), id);
    // The profiles were saved into the configuration.
    HMProfileManager reread;
    // A fresh manager sees only what was stored, so a change left in memory would fail here.
    reread.loadProfiles();
    ASSERT_NE(reread.getProfile("Ann"), nullptr);
    EXPECT_EQ(reread.getProfile("Ann")->isExpertMode(), id == 8);
  }
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipCasualExpertMode"));
  // The tip pop-up was pushed once.
  EXPECT_EQ(app->getModeCount(), modes + 1);
  EXPECT_NE(app->getTopMode(), dialog);
}

// Holding the thumb keeps the click going: each frame starts it again once it has finished, but
// not while it still plays. The start counter of the recording audio is compared around every
// step.
TEST_F(GameOptionsTest, DraggingTheSoundSliderReplaysTheClick) {
  start();
  HMGameOptionsDialog* dialog = open();
  SmartPtr<HSlider> slider = dialog->getSoundSlider();
  SmartPtr<SliderThumb> thumb = slider->getThumb();
  const Rect t = thumb->getBounds();
  const int tx = (t.left + t.right) / 2, ty = (t.top + t.bottom) / 2;
  app->dispatchMouseMove(tx, ty, false);
  app->dispatchMouseButtonDown(1, tx, ty);
  ASSERT_TRUE(slider->isDragging());
  // Silences whatever the press may have started, so that the next frame has a reason to start the
  // click.
  app->audio->finishAll();
  const int before = app->audio->starts;
  frame();
  EXPECT_EQ(app->audio->starts, before + 1);
  frame();  // still playing
  EXPECT_EQ(app->audio->starts, before + 1);
  app->audio->finishAll();
  frame();  // over: started again while held
  EXPECT_EQ(app->audio->starts, before + 2);
  app->dispatchMouseMove(tx + 30, ty, false);
  EXPECT_EQ(app->audio->starts, before + 2);  // the new value, click still playing
  app->dispatchMouseButtonUp(1, tx + 30, ty);
  EXPECT_FALSE(slider->isDragging());
  // Read after the release, so that only starts made by the following frames are counted.
  const int released = app->audio->starts;
  frame();
  // Stopped and started once more after the release, then left alone.
  EXPECT_EQ(app->audio->starts, released + 1);
  app->audio->finishAll();
  // With the click finished, a slider still taken as held would start it again in these frames.
  frames(3);
  EXPECT_EQ(app->audio->starts, released + 1);
  EXPECT_GT(app->getSoundVolume(), 0);
}

TEST_F(GameOptionsTest, EndingSavesTheProfiles) {
  start();
  HMGameOptionsDialog* dialog = open();
  // Changed directly on the profile, with no control involved, so only the ending of the screen
  // can have stored it.
  profile->setTipsEnabled(false);
  dialog->onCallback(1, 0);
  HMProfileManager reread;
  reread.loadProfiles();
  ASSERT_NE(reread.getProfile("Ann"), nullptr);
  EXPECT_FALSE(reread.getProfile("Ann")->areTipsEnabled());
}

// ---------------------------------------------------------------------------

class InGameMenuTest : public DialogTest {
 protected:
  HMInGameMenu* open() {
    openInGameMenu(&owner);
    auto* menu = dynamic_cast<HMInGameMenu*>(app->getTopMode());
    EXPECT_NE(menu, nullptr);
    return menu;
  }
  // The menu is given a pointer to it. As a fixture member it lasts until TearDown has run, longer
  // than the local variables of a test.
  Owner owner;
};

TEST_F(InGameMenuTest, VeilFadesInAndButtonsSitAboutTheCentre) {
  start();
  HMInGameMenu* menu = open();
  EXPECT_TRUE(menu->isDimmed());
  EXPECT_TRUE(menuCursor());
  SmartPtr<Sprite> veil = menu->getVeil();
  ASSERT_TRUE(veil);
  EXPECT_EQ(veil->getLayer(), -1);
  EXPECT_EQ(veil->getBounds(), Rect(0, 0, 1100, 800));
  // Half of the 0.5 s fade gives half of 0.75. A 25 ms frame moves the alpha by about 0.0375, so
  // the tolerance of 0.02 notices a fade that is one frame off.
  frames(10, 25);  // 0.25 s
  EXPECT_NEAR(veil->getAlpha(), 0.375f, 0.02f);
  frames(10, 25);  // 0.5 s
  EXPECT_NEAR(veil->getAlpha(), 0.75f, 0.001f);
  // Further frames must not carry the veil past its final alpha.
  frames(4);
  EXPECT_NEAR(veil->getAlpha(), 0.75f, 0.001f);

  SmartPtr<Sprite> back = findSprite(menu, 300, 280);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getBounds(), Rect(362, 244, 662, 524));
  EXPECT_FALSE(menu->getTable()->isFrameShown());
  std::map<int, Point> at = buttonPositions(menu);
  // Buttons 120 x 40 about the centre (512, 384).
  EXPECT_EQ(at[-1], Point(452, 321));
  // x is 512 - 120 / 2 = 452 for all three. The rows are 55 and then 56 pixels apart, so a single
  // fixed pitch won't reproduce them.
  EXPECT_EQ(at[50000], Point(452, 376));
  EXPECT_EQ(at[50003], Point(452, 432));
}

TEST_F(InGameMenuTest, OwnerHearsOptionsAndSaveAndExit) {
  start();
  HMInGameMenu* menu = open();
  // Includes the open menu, hence modes - 1 once it has gone.
  const int modes = app->getModeCount();
  menu->onCallback(50000, 0);
  EXPECT_EQ(app->getTopMode(), menu);
  EXPECT_EQ(owner.ids, std::vector<int>{50000});
  menu->onCallback(50003, 0);
  EXPECT_EQ(menu->getState(), GameMode::STATE_ENDED);
  EXPECT_FALSE(menuCursor());
  ASSERT_EQ(owner.ids, (std::vector<int>{50000, 50003}));
  // The menu was off the stack when the owner heard 50003.
  EXPECT_EQ(owner.modesWhenCalled[1], modes - 1);

  HMInGameMenu* again = open();
  again->onCallback(-1, 0);
  EXPECT_EQ(again->getState(), GameMode::STATE_ENDED);
  // Id -1 closes the menu without telling the owner, whose list still holds the two ids from
  // before.
  EXPECT_EQ(owner.ids.size(), 2u);
}

TEST_F(InGameMenuTest, MenuCursorFollowsTheTop) {
  start();
  HMInGameMenu* menu = open();
  EXPECT_TRUE(menuCursor());
  menu->onCallback(50000, 0);
  // The Owner only records 50000, so the test opens the options screen itself.
  openOptionsDialog();
  EXPECT_FALSE(menuCursor());
  app->getTopMode()->onCallback(1, 0);
  frame();
  EXPECT_EQ(app->getTopMode(), menu);
  EXPECT_TRUE(menuCursor());
}

// ---------------------------------------------------------------------------

TEST_F(DialogTest, QuitQuestionStopsOnYesAndAsksAgainAfterNo) {
  start();
  app->setConfirmExit(true);
  // A plain mode underneath, to recognise what comes back on top after the answer.
  GameMode* below = new GameMode();
  app->pushMode(below);
  app->quit();
  auto* question = dynamic_cast<HMExitConfirmMode*>(app->getTopMode());
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(menuCursor());
  SmartPtr<Sprite> back = findSprite(question, 320, 200);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getBounds(), Rect(352, 284, 672, 484));
  std::map<int, Point> at = buttonPositions(question);
  // Button middles lie 60 left and right of the centre and 70 below it, less 40 and 20 to the
  // corner: (412, 434) and (532, 434).
  EXPECT_EQ(at[0], Point(512 - 60 - 40, 384 + 70 - 20));
  EXPECT_EQ(at[1], Point(512 + 60 - 40, 384 + 70 - 20));
  // A second request while the question shows asks nothing more.
  app->quit();
  EXPECT_EQ(app->getTopMode(), question);

  // Escape answers no.
  EXPECT_TRUE(app->dispatchKeyDown(27, 0));
  frame();
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_FALSE(menuCursor());
  app->quit();
  auto* second = dynamic_cast<HMExitConfirmMode*>(app->getTopMode());
  ASSERT_NE(second, nullptr);
  // Asking alone must not quit; only answer 0 below does.
  EXPECT_FALSE(app->isQuitting());
  second->onCallback(0, 0);
  EXPECT_TRUE(app->isQuitting());
  EXPECT_EQ(app->getExitCode(), 0);
}

}  // namespace
