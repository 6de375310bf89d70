// The start-again question, the pause notice and the quit confirmation,
// driven through the application.
#include "dialogs/miscdialogs.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "ui/dialogtestkit.h"

using dialogtest::DialogTest;
using dialogtest::RecordingTarget;

namespace {

using Rows = std::vector<std::string>;

class StartAgainRecorder : public StartAgainDlg {
 public:
  using StartAgainDlg::StartAgainDlg;
  void onMainTextLabel(Qel::SmartPtr<Label> label) override { mainText = label->getText().getChars(); }
  std::string mainText;
};

TEST_F(DialogTest, StartAgainContentAndAnswers) {
  app->getStringTable().set("SAD_MAINTEXT", "Start the case again?");
  app->getStringTable().set("SAD_CANCEL", "Back");
  const struct {
    const char* how;
    int heard;
  } cases[] = {{"click SAD_Continue", 30}, {"click SAD_StartNew", 20}, {"click Back", 10}, {"key 27", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    RecordingTarget target;
    // The extra text is the dialog's own copy.
    char* extra = strdup("Progress is lost");
    StartAgainRecorder* d = new StartAgainRecorder(&target, 10, 20, 30, extra);
    std::memset(extra, 'x', std::strlen(extra));
    std::free(extra);
    app->pushMode(d);
    frame(10);
    EXPECT_EQ(d->mainText, "Start the case again?");
    EXPECT_EQ(buttonTexts(d), (Rows{"SAD_Continue", "SAD_StartNew", "Back"}));
    EXPECT_EQ(labelTexts(d), (Rows{"SAD_Title", "Start the case again?", "Progress is lost"}));
    const std::string how = c.how;
    if (how.rfind("click ", 0) == 0) {
      clickText(d, how.substr(6).c_str());
    } else {
      // Escape answers cancel but is reported as not handled.
      events.clear();
      keyDown(27);
      bool unhandled = false;
      for (const std::string& e : events) unhandled |= e == "unhandledKeyDown 27";
      EXPECT_TRUE(unhandled);
    }
    EXPECT_EQ(target.ids, std::vector<int>{c.heard});
    EXPECT_EQ(target.tops, std::vector<GameMode*>{base});
  }
}

TEST_F(DialogTest, StartAgainButtonStyleFromTheStringTable) {
  app->getStringTable().set("SAD_BUTTONSTYLE", "Plain");
  RecordingTarget target;
  StartAgainDlg* d = new StartAgainDlg(&target, 0, 1, 2, nullptr);
  addFile("p.theme", std::string(dialogtest::kThemeText) +
                         "buttonstyle plain\nbuttonimage normal bt_h\nbuttonimage pushed bt_h\n"
                         "buttonimage highlight bt_h\nbuttonimage disabled bt_h\n");
  app->changeTheme("p.theme");
  app->pushMode(d);
  frame(10);
  Button* cancel = findButton(d, "SAD_Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_STREQ(cancel->getStyle().getChars(), "plain");
  EXPECT_EQ(labelTexts(d), (Rows{"SAD_Title", "SAD_MainText"}));
  d->endMode();
  frame(10);
}

TEST_F(DialogTest, PauseNoticeClosesAsBuilt) {
  solid("separator", 50, 3, Color(1, 1, 1, 255));
  const struct {
    bool onKey, onClick;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.onKey) + std::to_string(c.onClick));
    GamePausedDlg* d = new GamePausedDlg(c.onKey ? "  " : "Paused by the player", c.onKey, c.onClick);
    app->pushMode(d);
    frame(10);
    EXPECT_TRUE(buttonTexts(d).empty());
    const Rows expected = c.onKey ? Rows{"GPD_Title", "GPD_Text"} : Rows{"GPD_Title", "Paused by the player", "GPD_Text"};
    EXPECT_EQ(labelTexts(d), expected);
    key(65);
    EXPECT_EQ(app->getTopMode() == base, c.onKey);
    if (app->getTopMode() == d) {
      // The wheel counts as a click.
      platform->pushMouseButtonDown(4, 3, 3);
      frame(10);
      EXPECT_EQ(app->getTopMode() == base, c.onClick);
    }
    if (app->getTopMode() == d) {
      d->endMode();
      // The notice stays shown until the mode is deleted.
      EXPECT_TRUE(d->getTable()->isVisible());
      frame(10);
    }
  }
}

// A mode to push instead of quitting, counting its deletion.
class NextMode : public GameMode {
 public:
  explicit NextMode(int* deleted) : deleted(deleted) {}
  ~NextMode() override { ++*deleted; }
  int* deleted;
};

TEST_F(DialogTest, QuitQuestionChosenByRandFromTheCount) {
  std::set<std::string> seen;
  for (int seed = 1; seed <= 40; ++seed) {
    std::srand(static_cast<unsigned>(seed));
    ExitConfirmMode* d = new ExitConfirmMode(3);
    app->pushMode(d);
    frame(10);
    Rows labels = labelTexts(d);
    ASSERT_EQ(labels.size(), 1u);
    seen.insert(labels[0]);
    EXPECT_EQ(buttonTexts(d), (Rows{"yes", "no"}));
    d->endMode();
    frame(10);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"ECD_QueryExit0", "ECD_QueryExit1", "ECD_QueryExit2"}));
  // A count below 1 counts as 1.
  ExitConfirmMode* zero = new ExitConfirmMode(0);
  EXPECT_EQ(zero->getQueryCount(), 1);
  app->pushMode(zero);
  frame(10);
  EXPECT_EQ(labelTexts(zero), Rows{"ECD_QueryExit0"});
  zero->endMode();
  frame(10);
}

class QuitKeyTest : public DialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuitKeyTest, ReturnSpaceAndKeypadEnterConfirmEscapeAnswersNo) {
  const int k = GetParam();
  app->setConfirmExit(true);
  app->quit();
  ExitConfirmMode* d = new ExitConfirmMode(1);
  app->pushMode(d);
  frame(10);
  key(k);
  EXPECT_EQ(app->isQuitting(), k != 27);
  if (k != 27) {
    EXPECT_EQ(app->getExitCode(), 0);
    // Without a next mode the dialog stays on the stack.
    EXPECT_EQ(app->getTopMode(), d);
  } else {
    // No: the question goes, and a later request asks again.
    EXPECT_EQ(app->getTopMode(), base);
    app->quit();
    EXPECT_EQ(app->confirmations, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitKeyTest, ::testing::Values(13, 32, 271, 27));

TEST_F(DialogTest, QuitFlowWithAndWithoutNextMode) {
  app->setConfirmExit(true);
  app->quit();
  app->quit();
  EXPECT_EQ(app->confirmations, 1);
  // "no" ends the dialog and a later request asks again.
  ExitConfirmMode* d = new ExitConfirmMode(2);
  app->pushMode(d);
  frame(10);
  clickText(d, "no");
  EXPECT_EQ(app->getTopMode(), base);
  EXPECT_FALSE(app->isQuitting());
  app->quit();
  EXPECT_EQ(app->confirmations, 2);

  // "yes" with a next mode pushes it over the dialog; after it ended, "no"
  // deletes nothing twice.
  int deleted = 0;
  d = new ExitConfirmMode(1);
  d->setNextMode(new NextMode(&deleted));
  app->pushMode(d);
  frame(10);
  clickText(d, "yes");
  ASSERT_NE(dynamic_cast<NextMode*>(app->getTopMode()), nullptr);
  EXPECT_EQ(d->getNextMode(), nullptr);
  app->getTopMode()->endMode();
  frame(10);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(app->getTopMode(), d);
  clickText(d, "no");
  frame(10);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(app->getTopMode(), base);
  EXPECT_FALSE(app->isQuitting());

  // "no" deletes a prepared mode that was never pushed; so does the dialog
  // itself, and replacing it.
  d = new ExitConfirmMode(1);
  d->setNextMode(new NextMode(&deleted));
  d->setNextMode(new NextMode(&deleted));
  EXPECT_EQ(deleted, 2);
  app->pushMode(d);
  frame(10);
  key(27);
  EXPECT_EQ(deleted, 3);
  frame(10);
  ExitConfirmMode* unused = new ExitConfirmMode(1);
  unused->setNextMode(new NextMode(&deleted));
  delete unused;
  EXPECT_EQ(deleted, 4);
}

// A question ended by a mode under it leaving (a save and exit from a menu
// opened over it), not by an answer: a later request asks again.
TEST_F(DialogTest, AQuestionEndedUnansweredLetsTheNextRequestAsk) {
  app->setConfirmExit(true);
  app->quit();
  ExitConfirmMode* d = new ExitConfirmMode(1);
  app->pushMode(d);
  frame(10);
  base->endUpperModes();
  frame(10);
  ASSERT_EQ(app->getTopMode(), base);
  app->quit();
  EXPECT_EQ(app->confirmations, 2);
}

}  // namespace
