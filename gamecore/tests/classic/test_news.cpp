// NewsPropagation started by its type name: sources chosen and taken back,
// the one-step spread, excluded and secondary nodes, the token row, the
// label, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-news.h"
#include "classicbench.h"
#include "graphics/font.h"
#include "ui/theme.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A -> B -> C -> D in a row at x = 100, 200, 300, 400 (each 40 by 40 from
// its position); D must not hear the news. E is secondary, linked from A.
const char* kNet =
    "Offset 0 50\n"
    "Selections 2 panel 500 0\nSelectionsToken tok 600 10\n"
    "Node A sa ra\nPosition 100 50\nLink B\nLink E\nTokens tsel 0 -10 treach 0 45\nName Alpha node\n"
    "Node B sb rb\nPosition 200 50\nLink C\n"
    "Node C sc rc\nPosition 300 50\nLink D\n"
    "Node D sd rd\nPosition 400 50\nExclude\n"
    "Node E se re\nPosition 100 150\nSecondary\n";

// Each test calls run() before the helpers, since node(), hit() and showing() all go through the
// puzzle it stores in news. The pictures are registered in SetUp because the script names them.
class NewsTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    // Adding 32 turns the capital into its small letter, so "A" also gives "sa" and "ra", the
    // selected and reached pictures that kNet names. Each is solid over its whole 40 by 40, so a
    // click 20 pixels in from the corner lands on it.
    for (const char* n : {"A", "B", "C", "D", "E"}) {
      shape(n, 40, 40, Color(200, 200, 200, 255), Rect(0, 0, 40, 40));
      shape((std::string("s") + char(n[0] + 32)).c_str(), 40, 40, Color(200, 0, 0, 255), Rect(0, 0, 40, 40));
      shape((std::string("r") + char(n[0] + 32)).c_str(), 40, 40, Color(0, 200, 0, 255), Rect(0, 0, 40, 40));
    }
    solid("panel", 100, 30, Color(50, 50, 50, 255));
    solid("tok", 20, 20, Color(250, 250, 0, 255));
    solid("tsel", 10, 10, Color(250, 0, 0, 255));
    solid("treach", 10, 10, Color(0, 250, 0, 255));
  }
  // With fast left true a solved puzzle may be closed and deleted in the frame that solves it, so
  // a test that reads news after solving passes false.
  PuzzleNews* run(const std::string& script, bool fast = true) {
    news = start<PuzzleNews>("NewsPropagation", script, fast);
    return news;
  }
  NewsNode* node(const char* n) { return news->getNode(n); }
  // Clicks the middle of a node's plain picture.
  void hit(const char* n) {
    // The position already includes the script's Offset: A stands at (100, 50) + (0, 50) = (100,
    // 100) and is clicked at (120, 120).
    const Point p = node(n)->ptPosition;
    click(static_cast<int>(p.x) + 20, static_cast<int>(p.y) + 20);
  }
  // Which of the node's three pictures is on the screen: 'p', 's' or 'r'.
  std::string showing(const char* n) {
    // The three pictures are tested independently, so "p" also proves the other two are hidden,
    // and two shown at once would give a longer string.
    std::string out;
    if (onScreen(node(n)->pSprite)) out += 'p';
    if (onScreen(node(n)->pSelectedSprite)) out += 's';
    if (onScreen(node(n)->pReachedSprite)) out += 'r';
    return out;
  }
  PuzzleNews* news = nullptr;
};

TEST_F(NewsTest, TheNetworkIsBuiltFromTheScript) {
  run(kNet);
  EXPECT_EQ(news->getNodes().size(), 5);
  EXPECT_EQ(node("A")->ptPosition, Point(100, 100));
  EXPECT_EQ(node("A")->pSelectedSprite->getPosition(), Point(100, 100));
  EXPECT_EQ(node("A")->pSprite->getLayer(), 100);
  // Token places count from the node: (100, 100) + (0, -10).
  EXPECT_EQ(node("A")->pSelectedToken->getPosition(), Point(100, 90));
  EXPECT_FALSE(node("A")->pSelectedToken->isVisible());
  EXPECT_FALSE(node("E")->bPrimary);
  EXPECT_FALSE(node("D")->bIncluded);
  for (const char* n : {"A", "B", "C", "D", "E"}) EXPECT_EQ(showing(n), "p") << n;
  EXPECT_EQ(news->getSelectionsPanel()->getPosition(), Point(500, 50));
  EXPECT_EQ(news->getSelectionsPanel()->getLayer(), 10070);
  ASSERT_EQ(news->getSelectionTokens().size(), 2);
  // The second token stands 30 pixels right of the script's (600, 10), with the Offset's 50 added
  // to y.
  EXPECT_EQ(news->getSelectionTokens()[1]->getPosition(), Point(630, 60));
  EXPECT_EQ(news->getSelectionTokens()[1]->getLayer(), 10072);
}

TEST_F(NewsTest, TwoSourcesReachingEveryIncludedNodeSolveIt) {
  run(kNet, false);
  hit("A");
  EXPECT_EQ(showing("A"), "s");
  EXPECT_EQ(showing("B"), "r");
  EXPECT_EQ(showing("E"), "r");
  // C is two links from A, so one source leaves it plain and the puzzle unsolved.
  EXPECT_EQ(showing("C"), "p");
  EXPECT_TRUE(node("A")->pSelectedToken->isVisible());
  EXPECT_EQ(news->getSelectionTokens().size(), 1);
  EXPECT_TRUE(target.calls.empty());
  // B is a source although A links to it; the news goes one step only.
  EXPECT_TRUE(news->onMouseButtonUp(1, 220, 120));
  EXPECT_EQ(showing("B"), "s");
  EXPECT_EQ(showing("C"), "r");
  // D stays unreached, which the solution requires because it is excluded.
  EXPECT_EQ(showing("D"), "p");
  EXPECT_EQ(news->getSelectionsLeft(), 0);
  EXPECT_EQ(news->getEndState(), 501);
  // Ended: clicks change nothing.
  hit("B");
  // A click on a source normally takes it back, so B still being selected shows the click was
  // ignored.
  EXPECT_TRUE(node("B")->bSelected);
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(NewsTest, ASourceTakenBackReturnsItsSelection) {
  run(kNet);
  hit("A");
  // A and C are sources and B and E are reached, so the excluded D alone keeps this from being
  // solved.
  hit("C");  // reaches the excluded D: not solved
  EXPECT_EQ(showing("D"), "r");
  EXPECT_TRUE(target.calls.empty());
  // No selection left: a plain node does not change.
  hit("B");
  // B keeps the reached picture that A gave it.
  EXPECT_EQ(showing("B"), "r");
  EXPECT_FALSE(node("B")->bSelected);
  hit("C");
  EXPECT_EQ(news->getSelectionsLeft(), 1);
  // A has no link to C, so C falls back to plain, and D loses its only source.
  EXPECT_EQ(showing("C"), "p");
  EXPECT_EQ(showing("D"), "p");
  EXPECT_FALSE(node("D")->bReached);
  // The script gives C no Tokens line, so the pointer is checked before use.
  EXPECT_FALSE(node("C")->pReachedToken && node("C")->pReachedToken->isVisible());
  hit("B");
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(NewsTest, SecondaryNodesIgnoreClicksAndTheReleaseIsHandled) {
  run(kNet);
  EXPECT_TRUE(news->onMouseButtonUp(1, 120, 220));  // E
  EXPECT_FALSE(node("E")->bSelected);
  // No node lies at (5, 5), yet the release still counts as handled.
  EXPECT_TRUE(news->onMouseButtonUp(1, 5, 5));
  EXPECT_EQ(news->getSelectionsLeft(), 2);
  // A node is hit through its plain picture while it shows another.
  hit("A");
  hit("A");
  EXPECT_FALSE(node("A")->bSelected);
  // A was B's only source, so taking it back clears B too.
  EXPECT_EQ(showing("B"), "p");
}

TEST_F(NewsTest, TheLabelIsCentredByTheThemeFontAndGetsAWhiteCopy) {
  run(kNet);
  SmartPtr<Label> label = node("A")->pLabel;
  ASSERT_TRUE(label);
  // The name is the rest of the script line, with the space after the keyword kept.
  EXPECT_EQ(std::string(node("A")->sName.getChars()), " Alpha node");
  EXPECT_EQ(label->getLayer(), 102);
  // A fresh label with the same text supplies the width for the centring sum and an unchanged font
  // to compare.
  SmartPtr<Label> asMade(new Label(" Alpha node", Point(0, 0), 102));
  EXPECT_EQ(label->getPosition(), Point(static_cast<float>(100 + 20 - asMade->getWidth() / 2), 100));
  SmartPtr<Font> theme = app->getTheme()->getFont("Theme::Default");
  ASSERT_TRUE(label->getFont());
  // The label must own a separate font, or whitening its text would recolour everything drawn with
  // the theme's.
  EXPECT_NE(label->getFont().get(), theme.get());
  EXPECT_EQ(label->getFont()->getTextColor(), Color(255, 255, 255, 255));
  EXPECT_TRUE(label->getFont()->getDrawShadow());
  EXPECT_EQ(asMade->getFont()->getTextColor(), theme->getTextColor());
}

TEST_F(NewsTest, TheEndDisplayWaitingForAClickGetsIt) {
  run(std::string("EndForegroundWaitClick true\nEndForeground panel\n") + kNet);
  hit("A");
  hit("B");
  EXPECT_EQ(news->getEndState(), 501);
  // The end state is set at once, but the mode stays open until the click, so news can still be
  // read here even with fast on.
  EXPECT_FALSE(news->isEnded());
  click(5, 5);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(NewsTest, ScriptErrorsStopTheRead) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Node A sa\n", "FatalErrorException: bench.txt:2: 'Node' needs 3 arguments, has 2"},
      {"Selections 1 panel 0\n", "FatalErrorException: bench.txt:2: 'Selections' needs 4 arguments, has 3"},
      {"Selections 1 panel 0 0\nLink A\n", "FatalErrorException: bench.txt:3: 'Link' must come after a 'Node'"},
      {"Selections 1 panel 0 0\nExclude\n", "FatalErrorException: bench.txt:3: 'Exclude' must come after a 'Node'"},
      {"Selections 1 panel 0 0\nTokens a 0 0 b 0 0\n",
       "FatalErrorException: bench.txt:3: 'Tokens' must come after a 'Node'"},
      {"Node A sa ra\n", "FatalErrorException: NewsPropagation : the script gives no Selections"},
      {"Selections 1 panel 0 0\nNode A sa ra\nLink a\n", "FatalErrorException: NewsPropagation : Link 'a' names no node"},
  };
  for (const auto& c : cases) EXPECT_EQ(uitest::failure([&] { run(c.script); }), c.error) << c.script;
}

}  // namespace
