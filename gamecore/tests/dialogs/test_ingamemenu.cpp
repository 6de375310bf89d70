// The in-game menu driven through the application: its rows by flags, the
// ids its owner hears and the ways it closes.
#include "dialogs/ingamemenu.h"

#include "ui/dialogtestkit.h"

using dialogtest::DialogTest;
using dialogtest::RecordingTarget;

namespace {

using Rows = std::vector<std::string>;

TEST_F(DialogTest, MenuRowsFollowTheFlags) {
  // 0x01 takes Options away, 0x02 takes Instructions away and 0x04 adds Restart; 0x07 does all
  // three. The bits of 0x38 change nothing, so its rows equal those for 0.
  const struct {
    int flags;
    Rows rows;
  } cases[] = {
      {0, {"IGM_Options", "IGM_Instructions", "IGM_Quit", "IGM_Continue"}},
      {0x04, {"IGM_Restart", "IGM_Options", "IGM_Instructions", "IGM_Quit", "IGM_Continue"}},
      {0x01, {"IGM_Instructions", "IGM_Quit", "IGM_Continue"}},
      {0x02, {"IGM_Options", "IGM_Quit", "IGM_Continue"}},
      {0x03, {"IGM_Quit", "IGM_Continue"}},
      {0x07, {"IGM_Restart", "IGM_Quit", "IGM_Continue"}},
      {0x38, {"IGM_Options", "IGM_Instructions", "IGM_Quit", "IGM_Continue"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    RecordingTarget owner;
    InGameMenu* menu = new InGameMenu(&owner, c.flags == 0 ? "Chapter two" : nullptr, c.flags);
    // The getter gives 0x07 in each case, 0 included, so it doesn't tell which rows a menu has.
    EXPECT_EQ(menu->getFlags(), 0x07);
    app->pushMode(menu);
    frame(10);
    EXPECT_EQ(buttonTexts(menu), c.rows);
    const Rows labels = c.flags == 0 ? Rows{"IGM_Title", "Chapter two"} : Rows{"IGM_Title"};
    EXPECT_EQ(labelTexts(menu), labels);
    // The owner is local to this pass of the loop, so the menu is ended and a frame run before the
    // owner goes out of scope.
    menu->endMode();
    frame(10);
  }
}

TEST_F(DialogTest, MenuIdsReachTheOwner) {
  const struct {
    const char* button;
    int id;  // heard by the owner, 0 for nothing
    bool ends;
  } cases[] = {
      {"IGM_Options", 50000, false}, {"IGM_Instructions", 50001, false}, {"IGM_Restart", 50002, true},
      {"IGM_Quit", 50003, true},     {"IGM_Continue", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    RecordingTarget owner;
    // 0x04 is needed here: without it there is no Restart row to click.
    InGameMenu* menu = new InGameMenu(&owner, nullptr, 0x04);
    app->pushMode(menu);
    frame(10);
    clickText(menu, c.button);
    if (c.id) {
      EXPECT_EQ(owner.ids, std::vector<int>{c.id});
      // Quit and Restart end the menu before the owner hears them.
      EXPECT_EQ(owner.tops, std::vector<GameMode*>{c.ends ? static_cast<GameMode*>(base) : menu});
    } else {
      EXPECT_TRUE(owner.ids.empty());
    }
    EXPECT_EQ(app->getTopMode() == base, c.ends);
    // Options and Instructions leave the menu on top, so the loop has to close it itself.
    if (!c.ends) {
      menu->endMode();
      frame(10);
    }
  }
  // The ids without a button of their own are passed on as well.
  RecordingTarget owner;
  InGameMenu* menu = new InGameMenu(&owner, nullptr, 0);
  app->pushMode(menu);
  frame(10);
  // Sent straight to the menu: 50004 and 50005 go on to the owner, 50006 doesn't, and none of the
  // three ends the menu.
  menu->onCallback(50004, 0);
  menu->onCallback(50005, 0);
  menu->onCallback(50006, 0);
  EXPECT_EQ(owner.ids, (std::vector<int>{50004, 50005}));
  EXPECT_EQ(app->getTopMode(), menu);
  menu->endMode();
  frame(10);
}

TEST_F(DialogTest, MenuClosesWhenEscapeIsReleased) {
  RecordingTarget owner;
  InGameMenu* menu = new InGameMenu(&owner, nullptr, 0);
  app->pushMode(menu);
  frame(10);
  keyDown(27);
  EXPECT_EQ(app->getTopMode(), menu);
  keyUp(13);
  EXPECT_EQ(app->getTopMode(), menu);
  // The press of 27 and the release of 13 left the menu on top; this release closes it, and the
  // owner hears nothing, as with Continue.
  keyUp(27);
  EXPECT_EQ(app->getTopMode(), base);
  EXPECT_TRUE(owner.ids.empty());
}

}  // namespace
