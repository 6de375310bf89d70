// The title screen: the first profile, the greeting, Play and its save,
// Escape and the chooser's play button.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/modetransition.h"
#include "dialogs/miscdialogs.h"
#include "gameplaykit.h"
#include "hmprofiledialogs.h"
#include "qel2/error.h"
#include "ui/label.h"

using gametest::ProfileFixture;

namespace {

// Drives the title screen through a started application, checking the mode on top of the stack,
// the state of the menu's sprites and labels, and the configuration that gets written. Each
// fixture test first calls start(), which leaves the first-profile dialog on top, or
// startWithProfile(), which leaves the menu ready. Input then goes straight to onCallback or
// onKeyDown, so button hit-testing is not exercised. Tests that need the scene or the map call
// settle() after Play, because the fade is on top until then.
class MainMenuTest : public ProfileFixture {
 protected:
  // Compares whole file contents, so a save that writes identical bytes goes unnoticed.
  std::string configBytes() { return TempHome::read(getConfigFileName().getChars()); }
  // Another mode over the menu and away again: the menu becomes top.
  void coverAndUncover() {
    app->pushMode(new GameMode());
    app->getTopMode()->endMode();
  }
};

TEST(WelcomeText, OnlyTheFirstPercentSIsTheName) {
  // The leftover %s, %d and %n must come out literally, so the pattern cannot be handed to a
  // printf-style formatter.
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {{"Welcome, %s!", "Welcome, Ann!"},
               {"100% %s %s", "100% Ann %s"},
               {"%d %s %n", "%d Ann %n"},
               {"no name", "no name"},
               {"%", "%"}};
  for (const auto& c : cases) EXPECT_STREQ(formatWelcome(c.pattern, "Ann").getChars(), c.expected) << c.pattern;
}

TEST_F(MainMenuTest, FirstStartAsksForAProfileThatCannotBeCancelled) {
  start();
  HMCreateProfileDialog* dialog = top<HMCreateProfileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isCancelAllowed());
  int x = 0, y = 0;
  dialog->getOkButton()->getPositionInts(x, y);
  EXPECT_EQ(x, 465);
  EXPECT_EQ(y, 433);
  EXPECT_FALSE(dialog->getOkButton()->isEnabled());
  EXPECT_EQ(getCurrentProfile(), nullptr);
  // Escape does not cancel it.
  dialog->onKeyDown(27, 0);
  EXPECT_EQ(top<HMCreateProfileDialog>(), dialog);

  dialog->getEditBox()->setText("Ann");
  // Calls the handler directly, so nothing here shows that typing a name enables the OK button.
  dialog->onCallback(CreateProfileDialog::ID_OK, 0);
  ASSERT_NE(getCurrentProfile(), nullptr);
  EXPECT_EQ(app->getTopMode(), menu());
  EXPECT_STREQ(menu()->getWelcomeLabel()->getText().getChars(), "Welcome, Ann! 100%");
}

// A dialog over the title stands alone: the title's buttons are hidden
// behind it and back when the title is top again; a fade to the map keeps
// them.
TEST_F(MainMenuTest, TheTitlesButtonsHideBehindADialog) {
  // Fetches the controls anew on each call, so the count reflects the menu's present state.
  auto shown = [&] {
    int visible = 0;
    const Qel::List<Qel::SmartPtr<Sprite>> controls = menu()->getControls();
    for (int i = 0; i < controls.size(); ++i) visible += controls[i]->isVisible() ? 1 : 0;
    return visible;
  };
  start();
  HMCreateProfileDialog* first = top<HMCreateProfileDialog>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(shown(), 0);
  first->getEditBox()->setText("Ann");
  first->onCallback(CreateProfileDialog::ID_OK, 0);
  ASSERT_EQ(app->getTopMode(), menu());
  EXPECT_EQ(shown(), 4);
  for (int id : {MainMenu::ID_PROFILES, MainMenu::ID_EXIT}) {
    menu()->onCallback(id, 0);
    ASSERT_NE(app->getTopMode(), menu()) << id;
    EXPECT_EQ(shown(), 0) << id;
    app->getTopMode()->endMode();
    ASSERT_EQ(app->getTopMode(), menu()) << id;
    EXPECT_EQ(shown(), 4) << id;
  }
  menu()->onCallback(MainMenu::ID_PLAY, 0);
  ASSERT_NE(top<TrnFadeToBlack>(), nullptr);
  // The title is not the top mode here either, so hiding cannot simply follow from losing the top
  // place.
  EXPECT_EQ(shown(), 4);
}

TEST_F(MainMenuTest, TheTitleScreenHasItsLayersFogAndGhosts) {
  startWithProfile();
  // A later sprite on the same layer replaces an earlier one, so the check below proves at least
  // one sprite per layer, not exactly one.
  std::map<int, Qel::SmartPtr<Sprite>> byLayer;
  Qel::List<Qel::SmartPtr<Sprite>> sprites = menu()->getSprites();
  for (int i = 0; i < sprites.size(); ++i) byLayer[sprites.get(i)->getLayer()] = sprites.get(i);
  for (int layer = 0; layer <= 14; ++layer) EXPECT_EQ(byLayer.count(layer), 1u) << layer;
  EXPECT_EQ(menu()->getControls().size(), 4);
  for (int ghost : {4, 6, 9}) EXPECT_EQ(byLayer[ghost]->getAlpha(), 0.0f) << ghost;
  // Both mists drift left by half their width, over 200 s and 140 s, in
  // steps of a whole pixel.
  const std::map<int, float> seconds = {{2, 200.0f}, {10, 140.0f}};
  std::map<int, float> first;
  for (int mist : {2, 10}) {
    float y = 0;
    byLayer[mist]->getPositionFloats(first[mist], y);
  }
  std::map<int, float> last = first;
  // 600 frames of 50 ms make the 30 seconds used in the drift formula below.
  for (int t = 0; t < 30000; t += 50) {
    frame(50);
    // before is a reference into last, so assigning it at the end of the loop body makes each
    // frame compare with the one before.
    for (auto& [mist, before] : last) {
      float x = 0, y = 0;
      byLayer[mist]->getPositionFloats(x, y);
      EXPECT_EQ(x, std::round(x)) << mist << " at " << t;
      EXPECT_EQ(y, 0.0f) << mist;
      EXPECT_LE(x, before) << mist << " at " << t;
      EXPECT_GE(x, before - 1.0f) << mist << " at " << t;
      before = x;
    }
  }
  for (int mist : {2, 10}) {
    // For example, a mist 2000 wide on layer 2 covers 1000 * 30 / 200 = 150 pixels; the tolerance
    // of one pixel absorbs the whole-pixel steps.
    const float drift = byLayer[mist]->getWidth() / 2.0f * 30.0f / seconds.at(mist);
    EXPECT_NEAR(last[mist] - first[mist], -drift, 1.0f) << mist;
    // Catches a mist that stands still, which the tolerance would accept if the expected drift
    // were under a pixel.
    EXPECT_LT(last[mist], first[mist]) << mist;
  }
}

TEST_F(MainMenuTest, TheGreetingUsesTheStoredNameCentredOn460) {
  startWithProfile();
  Qel::SmartPtr<Label> label = menu()->getWelcomeLabel();
  float x = 0, y = 0;
  label->getPositionFloats(x, y);
  EXPECT_EQ(x, std::floor(x));
  // A whole-pixel x can miss the centre by half a pixel: a label 301 wide at x 309 is centred on
  // 459.5.
  EXPECT_NEAR(x + label->getWidth() / 2.0f, 460.0f, 0.5f);
  EXPECT_FLOAT_EQ(y, 715.0f);
  getProfileStore()->createProfile("Bartholomew Longname");
  // The configured name differs in case from the stored one; the lookup must still match, and the
  // greeting must show the stored spelling.
  app->setConfig("CurrentPlayerName", "BARTHOLOMEW LONGNAME");
  // The menu picks up the changed player on becoming top again. The label pointer was taken
  // earlier, so the menu has to update that same label.
  coverAndUncover();
  EXPECT_STREQ(label->getText().getChars(), "Welcome, Bartholomew Longname! 100%");
  EXPECT_STREQ(getCurrentProfile()->getName().getChars(), "Bartholomew Longname");
  label->getPositionFloats(x, y);
  EXPECT_EQ(x, std::floor(x));
  EXPECT_NEAR(x + label->getWidth() / 2.0f, 460.0f, 0.5f);
  EXPECT_FLOAT_EQ(y, 715.0f);
}

TEST_F(MainMenuTest, PlaySavesOnlyANewCase) {
  startWithProfile();
  const std::string before = configBytes();
  menu()->onCallback(MainMenu::ID_PLAY, 0);
  // Written before the fade begins.
  EXPECT_NE(configBytes(), before);
  EXPECT_EQ(getCurrentProfile()->getCases().get(1)->getState(), Case::STARTED);
  EXPECT_EQ(getCurrentProfile()->getCurrentCase(), getCurrentProfile()->getCases().get(1));
  EXPECT_NE(top<TrnFadeToBlack>(), nullptr);
  settle();
  gametest::TestSceneMode::finish(SRC_SAVE_AND_EXIT);
  ASSERT_EQ(app->getTopMode(), menu());

  // Taken after the return to the menu, so anything saved on the way back is already in the
  // baseline.
  const std::string started = configBytes();
  menu()->onCallback(MainMenu::ID_PLAY, 0);
  EXPECT_EQ(configBytes(), started);
  EXPECT_EQ(getCurrentProfile()->getCases().get(1)->getState(), Case::STARTED);
}

TEST_F(MainMenuTest, EscapeAsksToLeaveAsTheExitButtonDoes) {
  startWithProfile();
  EXPECT_FALSE(menu()->onKeyDown(13, 0));
  EXPECT_EQ(app->getTopMode(), menu());
  EXPECT_TRUE(menu()->onKeyDown(27, 0));
  EXPECT_NE(top<ExitConfirmMode>(), nullptr);
  // Closes the first question, so that the next check can only find one opened by the exit button.
  app->getTopMode()->endMode();
  menu()->onCallback(MainMenu::ID_EXIT, 0);
  EXPECT_NE(top<ExitConfirmMode>(), nullptr);
}

TEST_F(MainMenuTest, TheChoosersPlayStartsTheCase) {
  startWithProfile();
  menu()->onCallback(MainMenu::ID_PROFILES, 0);
  HMSelectProfileDialog* chooser = top<HMSelectProfileDialog>();
  ASSERT_NE(chooser, nullptr);
  // The fade must be on top as soon as this call returns, as no frame runs in between.
  chooser->onCallback(SelectProfileDialog::ID_PLAY, 0);
  EXPECT_EQ(app->getConfig("ProfilePlayPressed"), Qel::String(""));
  EXPECT_NE(top<TrnFadeToBlack>(), nullptr);
  settle();
  EXPECT_NE(map(), nullptr);
}

TEST_F(MainMenuTest, ProfilesReachTheConfigurationWhenTheApplicationExits) {
  startWithProfile();
  getProfileStore()->createProfile("Late");
  app->onExitApp();
  app->loadConfig();
  // A new store has to get the profile from the configuration, not from the store that created it.
  HMProfileManager store;
  store.loadProfiles();
  EXPECT_TRUE(store.hasProfile("late"));
}

}  // namespace
