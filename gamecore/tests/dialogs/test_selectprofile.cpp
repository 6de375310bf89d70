// The profile dialogs driven through the application with the fake platform:
// the glue's check, the chooser's list, scrolling and clicks, the name rule
// and the name and delete dialogs.
#include "dialogs/selectprofile.h"

#include <set>

#include "profiletestkit.h"

using profiletest::Names;
using profiletest::ProfileTest;

namespace {

// The glue's answers, as the tests show them: 0 when the store is empty and the name dialog was
// pushed, 1 when a current player was newly taken up, 2 when the name is the same as at its last
// check. This test passes through all three in turn with one glue, because the answer depends on
// what that glue saw before.
TEST_F(ProfileTest, CheckWithoutProfilesAsksForAName) {
  MainMenuProfileManager glue(manager.get());
  EXPECT_EQ(glue.checkCurrentProfile(), 0);
  CreateProfileDialog* d = top<CreateProfileDialog>();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->isCancelAllowed());
  EXPECT_FALSE(d->isBadConfig());
  EXPECT_EQ(buttonTexts(d), Names{"CPD_OK"});
  // Escape does nothing but is consumed; an empty name can't be confirmed.
  events.clear();
  // 27 is Escape and 13 is Return. The events were cleared just before, so the loop below judges
  // these two keys alone.
  key(27);
  key(13);
  EXPECT_EQ(top<CreateProfileDialog>(), d);
  // A key that the dialog let through would leave an event containing "unhandledKeyDown"; find()
  // answers npos when the text is absent.
  for (const std::string& e : events) EXPECT_EQ(e.find("unhandledKeyDown"), std::string::npos) << e;
  EXPECT_FALSE(d->getOkButton()->isEnabled());
  type("Anna");
  EXPECT_TRUE(d->getOkButton()->isEnabled());
  key(13);
  EXPECT_EQ(app->getTopMode(), base);
  // A profile is stored under a lower-case key, "anna", while its display name stays as typed,
  // "Anna". Look profiles up by the key and show the name.
  EXPECT_EQ(storedNames(), Names{"anna"});
  EXPECT_EQ(manager->getProfile("anna")->getName(), "Anna");
  // The dialog set no current player: the next check takes the first.
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "");
  EXPECT_EQ(glue.checkCurrentProfile(), 1);
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "anna");
  EXPECT_EQ(savedConfig("CurrentPlayerName"), "anna");
  // The name is still "anna", as at the check before, so there is nothing to do.
  EXPECT_EQ(glue.checkCurrentProfile(), 2);
}

// The glue compares the configured name with the one it last checked and looks into the store only
// when they differ. Here "bob" is taken up, stays accepted after its deletion because the name did
// not change, and only the change to "carl" makes the glue notice a missing profile.
TEST_F(ProfileTest, CheckFallsBackFromAMissingProfileOnlyWhenTheNameChanged) {
  addProfiles({"Anna", "Bob"});
  MainMenuProfileManager glue(manager.get());
  app->setConfig("CurrentPlayerName", "bob");
  EXPECT_EQ(glue.checkCurrentProfile(), 1);
  EXPECT_EQ(glue.getCurrentName(), "bob");
  // Gone but unchanged since the last check: answered 2, nothing corrected.
  manager->deleteProfile("bob");
  EXPECT_EQ(glue.checkCurrentProfile(), 2);
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "bob");
  // Naming another missing profile: back to the first one.
  app->setConfig("CurrentPlayerName", "carl");
  // "carl" differs from the remembered "bob" and has no profile, so the first stored one, "anna",
  // is taken, and the correction also goes into the saved configuration.
  EXPECT_EQ(glue.checkCurrentProfile(), 1);
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "anna");
  EXPECT_EQ(glue.getCurrentName(), "anna");
  EXPECT_EQ(savedConfig("CurrentPlayerName"), "anna");
  EXPECT_FALSE(glue.isPlayPressed());
}

// Store order is the order of creation, Bob before anna. Sorted order ignores case: by plain
// character codes "B" (66) would come before "a" (97), yet anna is expected first. The star that
// shownNames() puts before a name marks the selected one.
TEST_F(ProfileTest, ChooserListsNamesAsTypedInStoreOrSortedOrder) {
  addProfiles({"Bob", "anna"});
  app->setConfig("CurrentPlayerName", "bob");
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted);
    // The chooser is created on the heap because the application takes it over with pushMode().
    // Once Cancel has ended it, the pointer must not be used again.
    SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), sorted);
    app->pushMode(chooser);
    frame(10);
    EXPECT_EQ(shownNames(chooser), sorted ? (Names{"anna", "*Bob"}) : (Names{"*Bob", "anna"}));
    EXPECT_EQ(labelTexts(chooser), Names{"SPD_SelectProfile"});
    clickText(chooser, "SPD_Cancel");
    EXPECT_EQ(app->getTopMode(), base);
  }
}

// The current player's name is found by its key, as the glue's check finds
// it: a name stored as typed selects its profile.
TEST_F(ProfileTest, ChooserSelectsTheCurrentPlayerStoredInAnyCase) {
  addProfiles({"Bob", "anna"});
  // Both spellings lead to the key "bob": case is ignored, and so are the spaces around the name.
  for (const char* stored : {"Bob", " BOB "}) {
    SCOPED_TRACE(stored);
    app->setConfig("CurrentPlayerName", stored);
    SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
    // An empty failure text means that nothing was thrown. Pushing the chooser looks the current
    // player up and asserts when no profile is found, so a lookup by the raw text " BOB " would
    // show up here.
    EXPECT_EQ(uitest::failure([&] { app->pushMode(chooser); }), "");
    frame(10);
    EXPECT_EQ(shownNames(chooser), (Names{"*Bob", "anna"}));
    clickText(chooser, "SPD_Cancel");
    EXPECT_EQ(app->getTopMode(), base);
  }
}

// The rule is asked directly on a chooser that is never pushed, so it lives on the stack of the
// test and needs only the manager.
TEST_F(ProfileTest, TheNameRule) {
  addProfiles({"Anna"});
  SelectProfileDialog chooser(manager.get(), false);
  // A name is compared trimmed and without regard to case, so " anna" with a tab and "ANNA" both
  // count as taken. It also needs more than punctuation, blanks or an accented letter: the UTF-8
  // bytes C3 A9 alone are refused, but accepted with a digit after them. That digit is a separate
  // literal because the hex escape would otherwise swallow it.
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{" anna\t", false}, {"ANNA", false}, {"!?-", false},      {"", false},     {" \r\n", false},
               {"\xC3\xA9" "1", true}, {"\xC3\xA9", false}, {"Zed", true}, {"  x  ", true}};
  for (const auto& c : cases) EXPECT_EQ(chooser.isValidNewName(c.name), c.valid) << c.name;
}

// With seven names and five rows the first visible index runs from 0 to 7 - 5 = 2. The buttons,
// the wheel and setFirstVisible() all have to stay within that range.
TEST_F(ProfileTest, ScrollingByButtonsAndWheel) {
  addProfiles({"p1", "p2", "p3", "p4", "p5", "p6", "p7"});
  app->setConfig("CurrentPlayerName", "p1");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  app->pushMode(chooser);
  frame(10);
  EXPECT_EQ(shownNames(chooser), (Names{"*p1", "p2", "p3", "p4", "p5"}));
  EXPECT_FALSE(chooser->getUpButton()->isEnabled());
  EXPECT_TRUE(chooser->getDownButton()->isEnabled());
  clickText(chooser, "SPD_Down");
  clickText(chooser, "SPD_Down");
  EXPECT_EQ(chooser->getFirstVisible(), 2);
  EXPECT_EQ(shownNames(chooser), (Names{"p3", "p4", "p5", "p6", "p7"}));
  EXPECT_TRUE(chooser->getUpButton()->isEnabled());
  // At index 2 the last name is in view, so Down is disabled and Up, disabled at index 0, is
  // enabled.
  EXPECT_FALSE(chooser->getDownButton()->isEnabled());
  // Buttons 4 and 5 are the wheel up and down. One step up goes from 2 to 1; the two steps down
  // that follow would reach 3 but stop at 2.
  platform->pushMouseButtonDown(4, 5, 5);
  frame(10);
  EXPECT_EQ(chooser->getFirstVisible(), 1);
  platform->pushMouseButtonDown(5, 5, 5);
  platform->pushMouseButtonDown(5, 5, 5);
  frame(10);
  EXPECT_EQ(chooser->getFirstVisible(), 2);
  // A negative index is raised to 0, and the rows show it at once, without another frame.
  chooser->setFirstVisible(-3);
  EXPECT_EQ(shownNames(chooser), (Names{"*p1", "p2", "p3", "p4", "p5"}));
  // A selection made elsewhere is scrolled to at the next refresh.
  chooser->setSelectedProfile(" P6 ");
  // setSelectedProfile() trims and lower-cases its argument, but the list moves only with the
  // refresh. p6 has index 5, outside the rows 0 to 4 shown before; the window goes to its last
  // position, 2, which shows p3 to p7.
  chooser->refreshList();
  EXPECT_EQ(shownNames(chooser), (Names{"p3", "p4", "p5", "*p6", "p7"}));
  clickText(chooser, "SPD_Cancel");
}

// A double click needs two clicks on the same name less than 300 ms apart. The order of the steps
// matters, since each click can become the first half of a pair with the next one.
TEST_F(ProfileTest, ClickingNamesAndDoubleClicks) {
  addProfiles({"Anna", "Bob", "Carl"});
  app->setConfig("CurrentPlayerName", "anna");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  app->pushMode(chooser);
  frame(10);
  // The first click on the selected name is not half of a double click.
  clickText(chooser, "Anna");
  EXPECT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(shownNames(chooser), (Names{"*Anna", "Bob", "Carl"}));
  // Two quick clicks on different names select without ending.
  clickText(chooser, "Bob");
  clickText(chooser, "Carl");
  EXPECT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(shownNames(chooser), (Names{"Anna", "Bob", "*Carl"}));
  EXPECT_EQ(chooser->getSelectedProfile(), "carl");
  // Clicks on rows without a name select nothing.
  Button* empty = chooser->getNameButtons().get(4).get();
  // Three names fill rows 0 to 2, so row 4 is empty. Two quick clicks on it must neither change
  // the selection nor end the chooser as a double click.
  click(empty);
  click(empty);
  EXPECT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(chooser->getSelectedProfile(), "carl");
  // The same name again after 300 ms: no double click.
  platform->advanceTicks(400);
  // The 400 ms before this click keep it from pairing with the earlier one on Carl.
  clickText(chooser, "Carl");
  platform->advanceTicks(300);
  // Too late to complete a pair, this click still starts a new one, which the next quick click on
  // Carl completes.
  clickText(chooser, "Carl");
  EXPECT_EQ(app->getTopMode(), chooser);
  // Selecting a name in the list leaves the configuration alone; the current player changes only
  // when the chooser ends with a choice.
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "anna");
  // Within 300 ms: selected, saved and ended.
  clickText(chooser, "Carl");
  EXPECT_EQ(app->getTopMode(), base);
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "carl");
  EXPECT_EQ(savedConfig("CurrentPlayerName"), "carl");
}

// Deletions run from three profiles down to none, with the configured player, Carl, going first.
// The chooser must keep a valid selection after each one and, once the store is empty, insist on a
// new name.
TEST_F(ProfileTest, DeletingSelectsTheNextAndTheLastLeavesOnlyTheNameDialog) {
  addProfiles({"Anna", "Bob", "Carl"});
  app->setConfig("CurrentPlayerName", "carl");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  app->pushMode(chooser);
  frame(10);
  clickText(chooser, "SPD_Delete");
  DeleteProfileDialog* confirm = top<DeleteProfileDialog>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(labelTexts(confirm), (Names{"SPD_DeleteProfile", "SPD_ConfirmDelete", "Carl"}));
  // Escape cancels.
  key(27);
  EXPECT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(storedNames(), (Names{"anna", "bob", "carl"}));
  clickText(chooser, "SPD_Delete");
  clickText(top<DeleteProfileDialog>(), "SPD_BtnConfirmDelete");
  EXPECT_EQ(app->getTopMode(), chooser);
  // Carl was the last of the list, so no name follows him and the selection falls to Bob, the new
  // last one.
  EXPECT_EQ(shownNames(chooser), (Names{"Anna", "*Bob"}));
  clickText(chooser, "Anna");
  // The first pass deletes Anna, which selects Bob; the second deletes Bob and empties the store.
  // The confirm dialog is fetched anew in each pass, as every deletion opens another one.
  for (int i = 0; i < 2; ++i) {
    clickText(chooser, "SPD_Delete");
    clickText(top<DeleteProfileDialog>(), "SPD_BtnConfirmDelete");
  }
  EXPECT_TRUE(storedNames().empty());
  CreateProfileDialog* name = top<CreateProfileDialog>();
  ASSERT_NE(name, nullptr);
  // Although a chooser lies beneath, cancelling is not allowed here, because it would return to a
  // list without any profile.
  EXPECT_FALSE(name->isCancelAllowed());
  key(27);
  EXPECT_EQ(top<CreateProfileDialog>(), name);
  type("Dora");
  // Key 271 confirms the name just as Return does.
  key(271);
  EXPECT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(shownNames(chooser), Names{"*Dora"});
  // Cancel: the old current player is gone, the selection takes its place.
  clickText(chooser, "SPD_Cancel");
  EXPECT_EQ(app->getTopMode(), base);
  // The configuration still named the deleted "carl" until now. Cancel normally leaves the current
  // player alone, as long as that profile exists.
  EXPECT_EQ(app->getConfig("CurrentPlayerName"), "dora");
  EXPECT_EQ(savedConfig("CurrentPlayerName"), "dora");
}

// Opened from a chooser that still has a profile, the name dialog may be cancelled, unlike the one
// that appears over an empty store.
TEST_F(ProfileTest, NameDialogWithChooserRefusesTakenNamesAndCancels) {
  addProfiles({"Anna"});
  app->setConfig("CurrentPlayerName", "anna");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  app->pushMode(chooser);
  frame(10);
  clickText(chooser, "SPD_CreateNew");
  CreateProfileDialog* d = top<CreateProfileDialog>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(buttonTexts(d), (Names{"CPD_OK", "CPD_Cancel"}));
  // The last one is the empty name field.
  EXPECT_EQ(labelTexts(d), (Names{"CPD_CreateProfile", "CPD_EnterYourName", ""}));
  // The leading space does not make the name new: trimmed it is "anna", which is taken, so OK
  // stays disabled.
  type(" anna");
  EXPECT_FALSE(d->getOkButton()->isEnabled());
  // Return with an invalid name does nothing and is consumed.
  events.clear();
  key(13);
  EXPECT_EQ(top<CreateProfileDialog>(), d);
  for (const std::string& e : events) EXPECT_EQ(e.find("unhandledKeyDown"), std::string::npos) << e;
  // Escape ends the dialog here because cancelling is allowed, and nothing is stored.
  key(27);
  EXPECT_EQ(app->getTopMode(), chooser);
  EXPECT_EQ(storedNames(), Names{"anna"});
  clickText(chooser, "SPD_Cancel");
}

// The limits, sounds and style of the name field come from the string table, so each entry is set
// before the dialog that reads it is pushed.
TEST_F(ProfileTest, NameFieldLimitsBackgroundAndKeySounds) {
  addFile("tap1", "x");
  addFile("tap2", "x");
  app->getStringTable().set("CPD_KEYSOUNDS", "tap1 tap2");
  app->getStringTable().set("CPD_MAXNAMELENGTH", "4");
  app->getStringTable().set("SPD_FORBIDDENCHARS", "#");
  // Sounds played during the set-up must not count, as the sizes below are totals since this
  // point.
  platform->audio->played.clear();
  CreateProfileDialog* d = new CreateProfileDialog(manager.get(), nullptr);
  app->pushMode(d);
  frame(10);
  // One of the typing sounds at once.
  ASSERT_EQ(platform->audio->played.size(), 1u);
  const std::set<const Sample*> sounds = {app->getSample("tap1").get(), app->getSample("tap2").get()};
  EXPECT_EQ(sounds.count(platform->audio->played[0]), 1u);
  // Of the seven characters "#" is forbidden, and "e" and "f" come after the limit of four is
  // reached. The four accepted ones each play a sound, which with the one at the opening makes
  // five; refused characters are silent.
  type("ab#cdef");
  EXPECT_EQ(d->getEditBox()->getText(), "abcd");
  EXPECT_EQ(platform->audio->played.size(), 5u);
  EXPECT_EQ(d->getEditBox()->getFixedTextWidth(), 200);
  // Without a style: a blank half-transparent background, 5 pixels up.
  Qel::SmartPtr<Image> background = d->getEditBox()->getBackground();
  ASSERT_TRUE(background);
  EXPECT_EQ(background->getWidth(), 200);
  EXPECT_EQ(background->getInsY(), 5);
  d->endMode();
  frame(10);

  // A style lists width, height and frame, then optionally two insets and a flag. The insets 7 and
  // 9 count only with the sixth entry present; with five entries they stay 0. A style of two
  // entries fails when the frame, at index 2, is read.
  const struct {
    const char* style;
    int insX, insY;
    const char* error;
  } styles[] = {{"220 30 System::DefaultFrame", 0, 0, ""},
                {"220 30 System::DefaultFrame 7 9", 0, 0, ""},
                {"220 30 System::DefaultFrame 7 9 1", 7, 9, ""},
                {"220 30", 0, 0, "FatalErrorException: List index out of range : 2 (have 2)"}};
  for (const auto& s : styles) {
    SCOPED_TRACE(s.style);
    app->getStringTable().set("SPD_EDITBOXSTYLE", s.style);
    CreateProfileDialog* styled = new CreateProfileDialog(manager.get(), nullptr);
    // The style is read while the dialog builds its content, so a bad one throws out of pushMode()
    // and not out of the constructor.
    const std::string error = uitest::failure([&] { app->pushMode(styled); });
    EXPECT_EQ(error, s.error);
    if (!error.empty()) {
      // The half-built dialog is on the stack: take it down.
      app->getTopMode()->endMode();
      frame(10);
      continue;
    }
    frame(10);
    Qel::SmartPtr<Image> frameImage = styled->getEditBox()->getBackground();
    ASSERT_TRUE(frameImage);
    EXPECT_EQ(frameImage->getWidth(), 220);
    EXPECT_EQ(frameImage->getInsX(), s.insX);
    EXPECT_EQ(frameImage->getInsY(), s.insY);
    styled->endMode();
    frame(10);
  }
}

// Compares a button made while a dialog builds its content with one added to the base mode later:
// the text picture of the first leaves the cache, that of the second stays.
TEST_F(ProfileTest, DialogImagesLeaveTheCacheWithTheDialog) {
  addProfiles({"Anna"});
  app->setConfig("CurrentPlayerName", "anna");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  app->pushMode(chooser);
  frame(10);
  // Pictures loaded while the dialog builds its content and not in use
  // (here the text picture of a button) leave the cache at the end of it.
  const char* picture = "Txt::t.theme::Btn::::SPD_BtnConfirmDelete_-1_0";
  clickText(chooser, "SPD_Delete");
  ASSERT_NE(top<DeleteProfileDialog>(), nullptr);
  EXPECT_FALSE(app->isImageCached(picture));
  // Leaving the cache does not take the picture from the button, which still has its own image.
  EXPECT_TRUE(findButton(top<DeleteProfileDialog>(), "SPD_BtnConfirmDelete")->getImage());
  // Without the scope the picture stays cached.
  Qel::SmartPtr<Button> loose(new Button("Loose", 1));
  base->addControl(loose);
  EXPECT_TRUE(app->isImageCached("Txt::t.theme::Btn::::Loose_-1_0"));
  base->removeSprite(loose);
  key(27);
  clickText(chooser, "SPD_Select");
  EXPECT_EQ(app->getTopMode(), base);
}

// The first half ends the chooser through Play; the second drives a chooser into its assertions
// with a current player that has no profile.
TEST_F(ProfileTest, PlayAndTheAssertions) {
  addProfiles({"Anna"});
  app->setConfig("CurrentPlayerName", "anna");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  app->pushMode(chooser);
  frame(10);
  chooser->onCallback(SelectProfileDialog::ID_PLAY, 0);
  EXPECT_EQ(app->getTopMode(), base);
  MainMenuProfileManager glue(manager.get());
  // This glue was created after the chooser had ended and still sees the press, so the mark is
  // kept outside both objects.
  EXPECT_TRUE(glue.isPlayPressed());
  frame(10);

  SelectProfileDialog* stale = new SelectProfileDialog(manager.get(), false);
  app->setConfig("CurrentPlayerName", "ghost");
  SelectProfileDialog* broken = new SelectProfileDialog(manager.get(), false);
  EXPECT_EQ(uitest::failure([&] { app->pushMode(broken); }), "AssertFailException: Assertion failed : false");
  // The failed push left the chooser without an existing profile selected, so Select must stop at
  // its own check instead of saving that name.
  EXPECT_EQ(uitest::failure([&] { broken->onCallback(SelectProfileDialog::ID_SELECT, 0); }),
            "AssertFailException: Assertion failed : m_pManager->hasProfile(m_sSelProfile)");
  // The push threw after the chooser had been put on the stack. It has to be taken off before it
  // is deleted, or the application would keep a dangling pointer.
  app->removeMode(broken);
  delete broken;
  delete stale;
}

}  // namespace

namespace {

TEST_F(ProfileTest, OnlyTheFirstNameDialogOfARunCarriesTheBadConfigurationMark) {
  // The text goes to the path that loadConfig() reads. State 2 stands for a file that was there
  // but could not be read as a configuration.
  TempHome::write(getConfigFileName().getChars(), "not a configuration file");
  app->loadConfig();
  ASSERT_EQ(app->getConfigState(), 2);
  MainMenuProfileManager glue(manager.get());
  ASSERT_EQ(glue.checkCurrentProfile(), 0);
  CreateProfileDialog* first = top<CreateProfileDialog>();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isBadConfig());
  // Ending the dialog without a name leaves the store empty, so the next check has to ask again
  // and pushes a second dialog, this time without the mark.
  first->endMode();
  frame(10);
  ASSERT_EQ(glue.checkCurrentProfile(), 0);
  CreateProfileDialog* second = top<CreateProfileDialog>();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->isBadConfig());
  second->endMode();
  frame(10);
}

// The list uses its own button and frame styles when the theme defines them, and the string table
// can set the row spacing and the style of a single button.
TEST_F(ProfileTest, ListLooksFromTheThemeAndTheStringTable) {
  addFile("l.theme", std::string(dialogtest::kThemeText) +
                         "buttonstyle ListboxItem\nbuttonimage normal bt_d\nbuttonimage pushed bt_p\n"
                         "buttonimage highlight bt_h\nbuttonimage disabled bt_d\n"
                         "buttonstyle ListboxScrollBtn\nbuttonimage normal bt_p\nbuttonimage pushed bt_p\n"
                         "buttonimage highlight bt_h\nbuttonimage disabled bt_d\n"
                         "buttonstyle ListboxScrollBtnDown\nbuttonimage normal bt_h\nbuttonimage pushed bt_p\n"
                         "buttonimage highlight bt_h\nbuttonimage disabled bt_d\n"
                         "framestyle ListboxFrame\nframe ul fr_c\nframe ur fr_c\nframe ll fr_c\nframe lr fr_c\n"
                         "frame top fr_h\nframe bottom fr_h\nframe left fr_v\nframe right fr_v\nframe back fr_b\n");
  // The theme and the string table entries have to be in place before the chooser is pushed, since
  // its buttons take their styles while it is built.
  app->changeTheme("l.theme");
  app->getStringTable().set("SPD_PROFILENAMESPACING", "7");
  app->getStringTable().set("SPD_CREATENEW_BTNSTYLE", "ListboxScrollBtn");
  addProfiles({"Anna", "Bob"});
  app->setConfig("CurrentPlayerName", "anna");
  SelectProfileDialog* chooser = new SelectProfileDialog(manager.get(), false);
  // The number of rows is also set before the push. Three name buttons are made although there are
  // only two profiles; the third stays empty.
  chooser->setVisibleRows(3);
  ASSERT_EQ(uitest::failure([&] { app->pushMode(chooser); }), "");
  frame(10);
  ASSERT_EQ(chooser->getNameButtons().size(), 3);
  // Styles are reported in lower case, whatever the spelling in the theme or the string table.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(chooser->getNameButtons().get(i)->getStyle(), "listboxitem");
  EXPECT_EQ(chooser->getUpButton()->getStyle(), "listboxscrollbtn");
  EXPECT_EQ(chooser->getDownButton()->getStyle(), "listboxscrollbtndown");
  Button* create = findButton(chooser, "SPD_CreateNew");
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->getStyle(), "listboxscrollbtn");
  // The list: rows 7 pixels apart, in its own frame.
  Button* anna = findButton(chooser, "Anna");
  Button* bob = findButton(chooser, "Bob");
  EXPECT_EQ(bob->getY() - anna->getY(), anna->getHeight() + 7);
  Qel::List<Qel::SmartPtr<Sprite>> sprites = chooser->getSprites();
  int frames = 0;
  for (int i = 0; i < sprites.size(); ++i) {
    Qel::SmartPtr<Image> image = sprites.get(i)->getImage();
    // The corners are counted by identity: each corner sprite shares the one cached fr_c image.
    // Four for the dialog and four for the list make eight; without ListboxFrame in use the list
    // would add none.
    if (image && image == app->getImage("fr_c")) ++frames;
  }
  EXPECT_EQ(frames, 8);  // the dialog's four corners and the list's
  clickText(chooser, "SPD_Cancel");
}

}  // namespace
