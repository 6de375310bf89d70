// The profile dialogs end to end under a temporary HOME: the first player is
// named, a second is created in the chooser, the first deleted and the second
// selected; a new application over the same HOME reads that back.
#include "profiletestkit.h"

using profiletest::Names;
using profiletest::ProfileTest;

namespace {

TEST_F(ProfileTest, CreateChooseDeleteAndReadBack) {
  MainMenuProfileManager glue(manager.get());
  ASSERT_EQ(glue.checkCurrentProfile(), 0);
  CreateProfileDialog* first = top<CreateProfileDialog>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(findButton(first, "CPD_Cancel"), nullptr);
  type("Anna");
  key(13);
  ASSERT_EQ(app->getTopMode(), base);
  EXPECT_EQ(glue.checkCurrentProfile(), 1);
  EXPECT_EQ(glue.getCurrentName(), "anna");

  glue.openDialog();
  SelectProfileDialog* chooser = top<SelectProfileDialog>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(shownNames(chooser), Names{"*Anna"});
  clickText(chooser, "SPD_CreateNew");
  ASSERT_NE(top<CreateProfileDialog>(), nullptr);
  type("Bob");
  key(13);
  ASSERT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(shownNames(chooser), (Names{"Anna", "*Bob"}));
  // The new profile is selected, not yet the current player.
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "anna");

  clickText(chooser, "Anna");
  clickText(chooser, "SPD_Delete");
  DeleteProfileDialog* confirm = top<DeleteProfileDialog>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(labelTexts(confirm).back(), "Anna");
  clickText(confirm, "SPD_BtnConfirmDelete");
  ASSERT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(shownNames(chooser), Names{"*Bob"});
  platform->advanceTicks(400);
  clickText(chooser, "Bob");
  clickText(chooser, "SPD_Select");
  ASSERT_EQ(app->getTopMode(), base);
  EXPECT_EQ(glue.checkCurrentProfile(), 1);
  EXPECT_EQ(glue.getCurrentName(), "bob");

  // A new application over the same HOME.
  manager.reset();
  delete app;
  app = nullptr;
  start();
  app->loadConfig();
  EXPECT_EQ(app->getConfigState(), 1);
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "bob");
  manager = std::make_unique<ProfileManagerImpl<ProfileData>>();
  manager->loadProfiles();
  EXPECT_EQ(storedNames(), Names{"bob"});
  EXPECT_EQ(manager->getProfile("bob")->getName(), "Bob");
}

// A click beside the name field (as when the logos before the title screen
// are clicked away) takes its focus; typing still names the player.
TEST_F(ProfileTest, TypingAfterAClickBesideTheNameFieldStillNamesThePlayer) {
  MainMenuProfileManager glue(manager.get());
  ASSERT_EQ(glue.checkCurrentProfile(), 0);
  CreateProfileDialog* d = top<CreateProfileDialog>();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->getEditBox()->isFocused());
  platform->pushMouseMove(1, 1);
  frame(10);
  platform->pushMouseButtonDown(1, 1, 1);
  frame(10);
  platform->pushMouseButtonUp(1, 1, 1);
  frame(10);
  ASSERT_FALSE(d->getEditBox()->isFocused());
  type("Annx");
  EXPECT_TRUE(d->getEditBox()->isFocused());
  key(8);
  type("a");
  EXPECT_EQ(std::string(d->getEditBox()->getText().getChars()), "Anna");
  key(13);
  ASSERT_EQ(app->getTopMode(), base);
  EXPECT_EQ(storedNames(), Names{"anna"});
}

}  // namespace
