// The game's profile chooser: the limit of ten profiles and the thumb.
#include <gtest/gtest.h>

#include <string>

#include "gameplaykit.h"
#include "hmprofiledialogs.h"

using gametest::ProfileFixture;

namespace {

// Opens the chooser through the main menu's callback, as the menu's own button would, and reads
// where its thumb stands.
class ProfileDialogTest : public ProfileFixture {
 protected:
  // The chooser over "Ann" and more profiles.
  HMSelectProfileDialog* open(int more) {
    // The store itself takes more than ten profiles; the limit shows in the chooser's New button,
    // so open(11) gives a list of twelve.
    for (int i = 0; i < more; ++i) getProfileStore()->createProfile(("P" + std::to_string(i)).c_str());
    menu()->onCallback(MainMenu::ID_PROFILES, 0);
    return top<HMSelectProfileDialog>();
  }
  int thumbY(HMSelectProfileDialog* chooser) {
    int x = 0, y = 0;
    chooser->getScrollThumb()->getPositionInts(x, y);
    return y;
  }
};

TEST_F(ProfileDialogTest, TenProfilesAtMost) {
  startWithProfile();
  HMSelectProfileDialog* chooser = open(9);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(getProfileStore()->getProfileCount(), 10);
  EXPECT_FALSE(chooser->getNewButton()->isEnabled());
  // The profile is deleted in the store, past the chooser; a mode pushed over it and ended brings
  // the chooser back to the top, and by then New must be enabled for the nine left.
  getProfileStore()->deleteProfile("p0");
  app->pushMode(new GameMode());
  app->getTopMode()->endMode();
  EXPECT_TRUE(chooser->getNewButton()->isEnabled());
  EXPECT_EQ(chooser->getNameButtons().size(), 6);
}

TEST_F(ProfileDialogTest, TheThumbFollowsTheListAndIsPinnedWhileDragged) {
  startWithProfile();
  HMSelectProfileDialog* chooser = open(11);
  ASSERT_NE(chooser, nullptr);
  // Twelve names on six rows: the list can begin at 6 at the latest.
  ASSERT_EQ(chooser->getLastFirst(), 6);
  EXPECT_EQ(thumbY(chooser), 249);
  // The thumb's way from 249 to 442 is 193, shared among six steps and cut to whole pixels: first
  // 3 gives 249 + 193 * 3 / 6 = 345.
  const struct {
    int first;
    int y;
  } rows[] = {{0, 249}, {1, 281}, {3, 345}, {5, 409}, {6, 442}};
  for (const auto& r : rows) {
    chooser->setFirstVisible(r.first);
    EXPECT_EQ(thumbY(chooser), r.y) << r.first;
  }
  chooser->setFirstVisible(0);

  // A press off the thumb is not a drag.
  EXPECT_FALSE(chooser->onMouseButtonDown(1, 600, 260));
  EXPECT_FALSE(chooser->isDragging());
  ASSERT_TRUE(chooser->onMouseButtonDown(1, 665, 251));
  EXPECT_TRUE(chooser->isDragging());
  // While dragged the thumb stays at the mouse's y, held between 249 and 442, and the list
  // follows: 345 gives (345 - 249) * 6 / 193 = 2, cut down from 2.98. The place for first 2 would
  // be 313, and the thumb must not jump there.
  const struct {
    int y;
    int thumb;
    int first;
  } moves[] = {{1000, 442, 6}, {345, 345, 2}, {0, 249, 0}, {442, 442, 6}};
  for (const auto& m : moves) {
    EXPECT_TRUE(chooser->onMouseMove(665, m.y));
    EXPECT_EQ(thumbY(chooser), m.thumb) << m.y;
    EXPECT_EQ(chooser->getFirstVisible(), m.first) << m.y;
  }
  // The last names show at the bottom.
  EXPECT_STREQ(
      chooser->getNameButtons().get(5)->getText().getChars(),
      getProfileStore()->getProfile(getProfileStore()->getProfileNames().get(11).getChars())->getName().getChars());
  // The release ends the drag although it returns false.
  EXPECT_FALSE(chooser->onMouseButtonUp(1, 665, 442));
  EXPECT_FALSE(chooser->isDragging());
  EXPECT_FALSE(chooser->onMouseMove(665, 300));
}

TEST_F(ProfileDialogTest, WithFewNamesTheThumbStays) {
  startWithProfile();
  HMSelectProfileDialog* chooser = open(3);
  ASSERT_NE(chooser, nullptr);
  // Four names fit on six rows, so the last possible first row is 0 and not 4 - 6; the thumb can
  // still be pressed, but dragging it does not scroll the names.
  EXPECT_EQ(chooser->getLastFirst(), 0);
  ASSERT_TRUE(chooser->onMouseButtonDown(1, 665, 251));
  chooser->onMouseMove(665, 442);
  EXPECT_EQ(chooser->getFirstVisible(), 0);
}

TEST_F(ProfileDialogTest, CreatingFromTheChooserSavesAndDeletingAsks) {
  startWithProfile();
  HMSelectProfileDialog* chooser = open(0);
  chooser->onCallback(SelectProfileDialog::ID_CREATE, 0);
  HMCreateProfileDialog* create = top<HMCreateProfileDialog>();
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->isCancelAllowed());
  int x = 0, y = 0;
  create->getOkButton()->getPositionInts(x, y);
  EXPECT_EQ(x, 385);
  // The spaces around the name are dropped, and the store finds it under its lower-case form,
  // 'bea'.
  create->getEditBox()->setText("  Bea ");
  create->onCallback(CreateProfileDialog::ID_OK, 0);
  EXPECT_EQ(app->getTopMode(), chooser);
  // The configuration is loaded again and a second store is filled from it, so the name is found
  // only if OK saved it.
  app->loadConfig();
  HMProfileManager store;
  store.loadProfiles();
  EXPECT_TRUE(store.hasProfile("bea"));

  chooser->onCallback(SelectProfileDialog::ID_DELETE, 0);
  HMDeleteProfileDialog* question = top<HMDeleteProfileDialog>();
  ASSERT_NE(question, nullptr);
  // The name's box of 270 is centred at y 379.
  bool found = false;
  Qel::List<Qel::SmartPtr<Sprite>> sprites = question->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    int sx = 0, sy = 0;
    sprites.get(i)->getPositionInts(sx, sy);
    if (sx == 512 - 135 && sy == 379) found = true;
  }
  EXPECT_TRUE(found);
}

// Once the current player is deleted the title behind the dialogs greets
// nobody; it greets the player chosen after another was made: the only one
// (the chooser then asks for a name at once), or beside others.
TEST_F(ProfileDialogTest, AfterTheCurrentPlayerIsDeletedTheNextOneIsGreeted) {
  startWithProfile();
  EXPECT_STREQ(menu()->getWelcomeLabel()->getText().getChars(), "Welcome, Ann! 100%");
  // Round 1 deletes the only player. Round 2 adds P0 first, so one is left when Bea goes, and
  // chooses P0 instead of the new Cid. Round 3 deletes P0 with Cid still there and chooses the new
  // Dan.
  const struct {
    const char* other;  // made beforehand, or null
    const char* made;
    const char* chosen;
  } rounds[] = {{nullptr, "Bea", "Bea"}, {"P0", "Cid", "P0"}, {nullptr, "Dan", "Dan"}};
  std::string current = "Ann";
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.made);
    if (r.other) getProfileStore()->createProfile(r.other);
    HMSelectProfileDialog* chooser = open(0);
    ASSERT_NE(chooser, nullptr);
    try {
      chooser->onCallback(SelectProfileDialog::ID_DELETE, 0);
      ASSERT_NE(top<HMDeleteProfileDialog>(), nullptr);
      top<HMDeleteProfileDialog>()->onCallback(DeleteProfileDialog::ID_CONFIRM, 0);
      frame(50);
      EXPECT_EQ(std::string(menu()->getWelcomeLabel()->getText().getChars()).find(current), std::string::npos);
      EXPECT_EQ(getCurrentProfile(), nullptr);
      // With nobody left the dialog for a new name is already open, as in the first round;
      // otherwise it is opened here.
      if (top<HMCreateProfileDialog>() == nullptr) chooser->onCallback(SelectProfileDialog::ID_CREATE, 0);
      HMCreateProfileDialog* create = top<HMCreateProfileDialog>();
      ASSERT_NE(create, nullptr);
      create->getEditBox()->setText(r.made);
      create->onCallback(CreateProfileDialog::ID_OK, 0);
      ASSERT_EQ(app->getTopMode(), chooser);
      Qel::List<Qel::SmartPtr<ToggleButton>> rows = chooser->getNameButtons();
      for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->isVisible() && rows[i]->getText() == r.chosen) chooser->onCallback(rows[i]->getCallbackId(), 0);
      chooser->onCallback(SelectProfileDialog::ID_SELECT, 0);
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    ASSERT_EQ(app->getTopMode(), menu());
    EXPECT_EQ(std::string(menu()->getWelcomeLabel()->getText().getChars()), std::string("Welcome, ") + r.chosen + "! 100%");
    ASSERT_NE(getCurrentProfile(), nullptr);
    EXPECT_STREQ(getCurrentProfile()->getName().getChars(), r.chosen);
    // The next round deletes the player chosen here.
    current = r.chosen;
  }
}

}  // namespace
