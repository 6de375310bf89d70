// The case journal over fixture pages: the last unlocked page first, arrows
// stopping at the ends and shown only where they turn a page, the page pictures' layers, the script's errors, the
// in-game menu's ids and the pause on focus loss.
#include <gtest/gtest.h>

#include "dialogtestkit.h"
#include "hmingamemenu.h"
#include "hmoptionsdialog.h"
#include "journalmode.h"
#include "qel2/error.h"

using dialogtest::DialogTest;
using Qel::SmartPtr;

namespace {

const char* const kJournal =
    "page First\nimage page_a\n"
    "page second\nimage page_a\nimage page_b\nimage page_c\n"
    "PAGE Third\nIMAGE page_b\n";

class JournalTest : public DialogTest {
 protected:
  void begin(const char* script, std::vector<const char*> pages) {
    start({{"journal.txt", script}});
    below = new GameMode();
    app->pushMode(below);
    profile->setCurrentCase(profile->getCases()[1]);
    for (const char* page : pages) profile->getCurrentCase()->getJournalPages().add(page);
    profile->setSceneResultCode(SRC_BACK_TO_MAP);
  }
  JournalMode* open() {
    auto* journal = new JournalMode();
    EXPECT_EQ(profile->getSceneResultCode(), SRC_NONE);
    app->pushMode(journal);
    return journal;
  }
  // What the callback printed.
  std::string press(JournalMode* journal, int id) {
    ::testing::internal::CaptureStdout();
    journal->onCallback(id, 0);
    return ::testing::internal::GetCapturedStdout();
  }
  // Which arrows are there to press: "<", ">", "<>" or "".
  static std::string arrows(JournalMode* journal) {
    std::string shown;
    const SmartPtr<CustomButton> pair[] = {journal->getPreviousArrow(), journal->getNextArrow()};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(pair[i]->isVisible(), pair[i]->isEnabled());
      if (pair[i]->isVisible()) shown += i ? ">" : "<";
    }
    return shown;
  }
  GameMode* below = nullptr;
};

TEST_F(JournalTest, NoUnlockedPageShowsNothing) {
  begin(kJournal, {});
  JournalMode* journal = open();
  EXPECT_EQ(journal->getFlags() & 0x07, 0x07);
  EXPECT_EQ(journal->getPageNumber()->getText(), Qel::String("XXX"));
  EXPECT_EQ(journal->getPageSprites().size(), 0);
  EXPECT_EQ(arrows(journal), "");
  EXPECT_EQ(press(journal, 1), "CALLBACK 1\n");
  EXPECT_EQ(press(journal, 2), "CALLBACK 2\n");
  EXPECT_EQ(journal->getPageNumber()->getText(), Qel::String("XXX"));
  EXPECT_EQ(journal->getPageDefinitions().size(), 3);
}

TEST_F(JournalTest, OnePageStaysPut) {
  begin(kJournal, {"first"});
  JournalMode* journal = open();
  EXPECT_EQ(journal->getPageNumber()->getText(), Qel::String("1"));
  ASSERT_EQ(journal->getPageSprites().size(), 1);
  for (int id : {1, 2}) {
    press(journal, id);
    EXPECT_EQ(arrows(journal), "");
    EXPECT_EQ(journal->getCurrentPage(), 0);
    EXPECT_EQ(journal->getPageNumber()->getText(), Qel::String("1"));
  }
}

TEST_F(JournalTest, OpensOnTheLastPageAndTheArrowsStopAtTheEnds) {
  begin(kJournal, {"Third", "SECOND", "first"});
  JournalMode* journal = open();
  EXPECT_EQ(journal->getCurrentPage(), 2);
  EXPECT_EQ(journal->getPageNumber()->getText(), Qel::String("3"));
  EXPECT_EQ(arrows(journal), "<");
  press(journal, 2);
  EXPECT_EQ(journal->getCurrentPage(), 2);
  press(journal, 1);
  EXPECT_EQ(journal->getPageNumber()->getText(), Qel::String("2"));
  EXPECT_EQ(arrows(journal), "<>");
  // a, b, c on layers 1 to 3 at (0, 0); the last page's picture left the mode.
  const auto& sprites = journal->getPageSprites();
  ASSERT_EQ(sprites.size(), 3);
  const char* names[] = {"page_a", "page_b", "page_c"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sprites[i]->getLayer(), i + 1);
    EXPECT_EQ(sprites[i]->getPosition(), Point(0, 0));
    EXPECT_EQ(sprites[i]->getImage(), app->getImage(names[i]));
    EXPECT_TRUE(journal->hasSprite(sprites[i]));
  }
  press(journal, 1);
  press(journal, 1);
  EXPECT_EQ(journal->getCurrentPage(), 0);
  EXPECT_EQ(journal->getPageSprites().size(), 1);
  EXPECT_EQ(arrows(journal), ">");
  press(journal, 2);
  EXPECT_EQ(journal->getCurrentPage(), 1);
}

TEST_F(JournalTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"page A\nimage page_a\npage a\n", "journal.txt:3: page 'a' is given twice"},
      {"page\n", "journal.txt:1: 'page' needs 1 argument, has 0"},
      {"page a\nimage\n", "journal.txt:2: 'image' needs 1 argument, has 0"},
      {"image page_a\n", "journal.txt:1: Image outside Page definition"},
      {"page a\nchapter 2\n", "journal.txt:2: Unknown command 'chapter'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    app = nullptr;
    store = nullptr;
    SetUp();
    begin(c.script, {});
    JournalMode journal;
    try {
      journal.loadJournal();
      ADD_FAILURE() << "no error";
    } catch (const Qel::Exception& e) {
      EXPECT_EQ(std::string(e.getMessage()), c.message);
    }
  }
}

TEST_F(JournalTest, UndefinedUnlockedPageFailsWhenShown) {
  begin(kJournal, {"missing", "first"});
  JournalMode* journal = open();
  EXPECT_EQ(journal->getCurrentPage(), 1);
  try {
    journal->showPage(0);
    ADD_FAILURE() << "no error";
  } catch (const Qel::Exception& e) {
    EXPECT_EQ(std::string(e.getMessage()).rfind("Hash key not found : ", 0), 0u) << e.getMessage();
  }
}

TEST_F(JournalTest, MenuIdsAndClose) {
  begin(kJournal, {"first"});
  JournalMode* journal = open();
  EXPECT_EQ(press(journal, 50000), "CALLBACK 50000\n");
  ASSERT_NE(dynamic_cast<HMGameOptionsDialog*>(app->getTopMode()), nullptr);
  app->getTopMode()->onCallback(1, 0);
  EXPECT_EQ(app->getTopMode(), journal);
  EXPECT_EQ(press(journal, 50003), "CALLBACK 50003\n");
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_EQ(profile->getSceneResultCode(), SRC_SAVE_AND_EXIT);

  JournalMode* again = open();
  EXPECT_EQ(press(again, 0), "CALLBACK 0\n");
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_EQ(profile->getSceneResultCode(), SRC_NONE);
}

TEST_F(JournalTest, FocusLossPausesOverTheJournalOnce) {
  begin(kJournal, {"first"});
  open();
  app->onAppDeactivate();
  auto* menu = dynamic_cast<HMInGameMenu*>(app->getTopMode());
  ASSERT_NE(menu, nullptr);
  app->onAppDeactivate();
  EXPECT_EQ(app->getTopMode(), menu);
  // Options from the menu: the journal opens them, and focus loss leaves them.
  ::testing::internal::CaptureStdout();
  menu->onCallback(50000, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CALLBACK 50000\n");
  GameMode* options = app->getTopMode();
  ASSERT_NE(dynamic_cast<HMGameOptionsDialog*>(options), nullptr);
  app->onAppDeactivate();
  EXPECT_EQ(app->getTopMode(), options);
  // Nor with a tip over the options.
  auto* tip = new GameMode();
  app->pushMode(tip);
  app->onAppDeactivate();
  EXPECT_EQ(app->getTopMode(), tip);
  tip->endMode();
  options->onCallback(1, 0);
  EXPECT_EQ(app->getTopMode(), menu);
  // The menu's save and exit reaches the journal, which ends.
  ::testing::internal::CaptureStdout();
  menu->onCallback(50003, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CALLBACK 50003\n");
  EXPECT_EQ(app->getTopMode(), below);
}

}  // namespace

// The window's close request asks the quit question over the journal and
// the window loses the focus: the journal opens its menu over the question.
// The menu's save and exit ends the question and the journal; a later close
// request asks again. The journal used to end from under the question.
TEST_F(JournalTest, SaveAndExitFromAMenuOverTheQuitQuestion) {
  begin(kJournal, {"first"});
  open();
  app->setConfirmExit(true);
  app->requestQuit();
  ASSERT_NE(dynamic_cast<HMExitConfirmMode*>(app->getTopMode()), nullptr);
  app->onAppDeactivate();
  auto* menu = dynamic_cast<HMInGameMenu*>(app->getTopMode());
  ASSERT_NE(menu, nullptr);
  app->onAppActivate();
  menu->onCallback(InGameMenu::ID_QUIT, 0);
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_EQ(profile->getSceneResultCode(), SRC_SAVE_AND_EXIT);
  app->requestQuit();
  EXPECT_NE(dynamic_cast<HMExitConfirmMode*>(app->getTopMode()), nullptr);
}
