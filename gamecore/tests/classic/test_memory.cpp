// Memory started by its type name: the deal and the grid, opening and
// closing cards, pairs found and missed, the last card and script errors.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "classic/pz-memory.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;

// Five cards of 40 x 40 on a grid of three columns with a pitch of 50,
// starting at (100, 100) plus the offset (10, 0).
const char* kCards =
    "Offset 10.7 0\nGridWidth 3\nPiecesOffset 90 100\nPiecesSeparation 50 50\n"
    "SfxSelect endsfx\nSfxCorrect OK\nSfxWrong no\nCover cover\n"
    "Pair A matched\nPair b\nLast c\n";

// Plays the card game with scripts, simulated clicks and waits, and checks the cards, sounds and
// reports. The run helper starts a game and keeps it in mem, which piece and positionOf read. The
// deal is shuffled, so tests look up a card's dealt position by name and turn it into a click
// point with px and py, which assume three columns with a pitch of 50 from (100, 100). The open
// state is 0 with no card open, 1 with one, 2 while a wrong pair stands and 3 when the last card's
// turn comes.
class MemoryTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    // The cover is opaque only in its left half.
    shape("cover", 40, 40, Color(30, 30, 30, 255), Rect(0, 0, 20, 40));
    solid("open", 40, 40, Color(60, 60, 60, 255), true);
    for (const char* n : {"a", "b", "c", "matched"}) solid(n, 40, 40, Color(200, 0, 0, 255));
  }
  PuzzleMemory* run(const std::string& script, bool fast = true) {
    mem = start<PuzzleMemory>("Memory", script, fast);
    return mem;
  }
  MemoryPiece* piece(int i) { return mem->getPieces()[i]; }
  // The screen point inside the card at dealt position p.
  static int px(int p) { return 100 + (p % 3) * 50 + 5; }
  // The extra 5 pixels keep the point in the opaque left half of the cover, so it hits by bounds
  // and by pixels alike. Position 4 is column 1, row 1, which gives (155, 155).
  static int py(int p) { return 100 + (p / 3) * 50 + 5; }
  // Clicking the only open card a second time closes it, so this helper also serves for closing.
  void open(int p) {
    press(px(p), py(p));
    release(px(p), py(p));
  }
  // Searches in dealt order and passes over index skip, so giving the first card's position finds
  // its partner. The result is -1 if no card fits, which is no valid index for piece.
  int positionOf(const char* name, int skip = -1) {
    for (int i = 0; i < mem->getPieces().size(); ++i)
      if (i != skip && piece(i)->sName == Qel::String(name)) return i;
    return -1;
  }
  PuzzleMemory* mem = nullptr;
};

TEST_F(MemoryTest, TheCardsAreDealtOnTheGrid) {
  run(kCards);
  ASSERT_EQ(mem->getPieces().size(), 5);
  // The last card counts as a pair of its own: two pairs and one last card make 3.
  EXPECT_EQ(mem->getPairsTotal(), 3);
  EXPECT_EQ(mem->getOpenState(), 0);
  for (int p = 0; p < 5; ++p) {
    // The script's offset of 10.7 loses its fraction, so the first column lies at 90 + 10 = 100.
    EXPECT_EQ(piece(p)->pCover->getPosition(), Point(100 + (p % 3) * 50, 100 + (p / 3) * 50)) << p;
    EXPECT_EQ(piece(p)->pPicture->getPosition(), piece(p)->pCover->getPosition());
    EXPECT_FALSE(piece(p)->pPicture->isVisible());
    EXPECT_TRUE(piece(p)->pCover->isVisible());
    EXPECT_EQ(piece(p)->pPicture->getLayer(), 10070);
    EXPECT_EQ(piece(p)->pCover->getLayer(), 10071);
  }
  // Names are kept in lower case: the script says Pair A, and the card is found as a.
  const int a = positionOf("a");
  EXPECT_EQ(piece(a)->pMatchedImage.get(), app->getImage("matched").get());
  // A Pair line without a second picture uses the card's own picture for the match as well.
  EXPECT_EQ(piece(positionOf("b"))->pMatchedImage.get(), piece(positionOf("b"))->pImage.get());
  EXPECT_EQ(mem->getLastPiece()->sName, Qel::String("c"));
}

// The static counter lives on between calls, so successive starts are given different seeds.
uint32_t nextSeed() {
  static uint32_t n = 1;
  return n++;
}

TEST_F(MemoryTest, TheDealChangesBetweenStarts) {
  // A new second for every start.
  Qel::Random::setSeedSource(nextSeed);
  // A set keeps equal orders once, so more than one entry proves that the deal changed, without
  // relying on any particular order.
  std::set<std::string> orders;
  for (int i = 0; i < 12; ++i) {
    run("GridWidth 3\nCover cover\nPair a\nPair b\nPair matched\nLast c\n");
    std::string order;
    for (int p = 0; p < 7; ++p) order += std::string(piece(p)->sName.getChars()) + ",";
    orders.insert(order);
  }
  // Takes the counter away again, so that later tests do not draw their seeds from it.
  Qel::Random::setSeedSource(nullptr);
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(MemoryTest, SolvedFromTheDealtOrder) {
  run(kCards);
  const int a1 = positionOf("a"), a2 = positionOf("a", a1);
  const int b1 = positionOf("b"), b2 = positionOf("b", b1);
  const int c = positionOf("c");
  // Open and close again by the same card, then by empty space.
  open(a1);
  EXPECT_EQ(mem->getOpenState(), 1);
  EXPECT_FALSE(piece(a1)->pCover->isVisible());
  EXPECT_TRUE(piece(a1)->pPicture->isVisible());
  EXPECT_EQ(heard(), std::vector<std::string>{"endsfx"});
  open(a1);
  EXPECT_EQ(mem->getOpenState(), 0);
  EXPECT_TRUE(piece(a1)->pCover->isVisible());
  open(a1);
  press(20, 20);
  EXPECT_EQ(mem->getOpenState(), 0);
  EXPECT_FALSE(piece(a1)->pPicture->isVisible());
  // Reading the sounds also empties the list, so the next check sees the mismatch alone.
  heard();
  // A mismatch stands face up long enough to be remembered, then closes;
  // clicks are refused meanwhile.
  open(a1);
  open(b1);
  EXPECT_EQ(mem->getOpenState(), 2);
  EXPECT_EQ(heard(), (std::vector<std::string>{"endsfx", "endsfx", "no"}));
  // Calls the game directly to see the return value: false means the press was not taken.
  EXPECT_FALSE(mem->onMouseButtonDown(1, px(b2), py(b2)));
  // Stops 100 ms before the wrong pair is due to close; the later wait of 200 ends 100 ms after
  // it.
  wait(static_cast<int>(PuzzleMemory::WRONG_PAIR_SECONDS * 1000) - 100);
  EXPECT_EQ(mem->getOpenState(), 2);
  EXPECT_TRUE(piece(b1)->pPicture->isVisible());
  wait(200);
  EXPECT_EQ(mem->getOpenState(), 0);
  EXPECT_TRUE(piece(a1)->pCover->isVisible());
  EXPECT_TRUE(piece(b1)->pCover->isVisible());
  // A pair shows its matched pictures, then goes.
  open(a2);
  open(a1);
  EXPECT_EQ(piece(a1)->pPicture->getImage().get(), app->getImage("matched").get());
  // The script gives the sound as OK, and it is heard in lower case.
  EXPECT_EQ(heard(), (std::vector<std::string>{"endsfx", "endsfx", "ok"}));
  wait(1100);
  EXPECT_TRUE(piece(a1)->bFound);
  EXPECT_FALSE(piece(a1)->pPicture->isVisible());
  EXPECT_FALSE(piece(a1)->pCover->isVisible());
  EXPECT_EQ(mem->getPairsFound(), 1);
  // A found card takes no click.
  EXPECT_EQ(mem->findPieceAt(Point(px(a1), py(a1))), nullptr);
  open(b2);
  open(b1);
  wait(1100);
  // With both pairs gone the state moves to 3 instead of back to 0, and no click is needed to go
  // on.
  EXPECT_EQ(mem->getOpenState(), 3);
  // The last card turns over by itself, then the final pause runs.
  wait(static_cast<int>(PuzzleMemory::TURN_SECONDS * 1000));
  EXPECT_TRUE(piece(c)->pPicture->isVisible());
  EXPECT_FALSE(mem->onMouseButtonDown(1, px(c), py(c)));
  EXPECT_TRUE(target.calls.empty());
  wait(1100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

// The last card is seen turning over: its cover narrows to the card's
// middle, then its face widens from there to the whole card, which then
// stands face up for the final pause before the report.
TEST_F(MemoryTest, TheLastCardIsSeenTurningOver) {
  run(kCards);
  const int c = positionOf("c");
  const Point home = piece(c)->pCover->getPosition();
  // The card is 40 wide, so its middle lies 20 pixels from the left edge.
  const float middle = home.x + 20.0f;
  for (const char* name : {"a", "b"}) {
    const int first = positionOf(name);
    open(first);
    open(positionOf(name, first));
    wait(1100);
  }
  ASSERT_EQ(mem->getOpenState(), 3);
  bool coverNarrowed = false, faceWidened = false;
  int faceUpMs = 0;
  // The limit of 3000 ms ends the loop if no report comes, and the check on the report then fails.
  for (int ms = 0; ms < 3000 && reported().empty(); ms += kFrameMs) {
    Sprite* cover = piece(c)->pCover.get();
    Sprite* face = piece(c)->pPicture.get();
    // The face counts as shown whenever it is visible, otherwise the cover. The assertion after it
    // catches a moment when neither can be seen.
    Sprite* shown = face->isVisible() ? face : cover;
    ASSERT_TRUE(shown->isVisible());
    const Rect at = shown->getDrawnBounds();
    // The card must narrow and widen about its middle, so the centre of the drawn area may move by
    // a pixel at most.
    EXPECT_NEAR((at.left + at.right) / 2.0f, middle, 1.0f) << ms;
    const float share = shown->getScaleX();
    if (shown == cover && share > 0.05f && share < 0.95f) coverNarrowed = true;
    if (shown == face && share > 0.05f && share < 0.95f) faceWidened = true;
    // Only frames at full width and in the home position count, so the turn itself adds nothing to
    // the second of standing face up.
    if (shown == face && share == 1.0f && shown->getPosition() == home) faceUpMs += kFrameMs;
    frame(kFrameMs);
  }
  EXPECT_TRUE(coverNarrowed);
  EXPECT_TRUE(faceWidened);
  EXPECT_EQ(reported(), std::vector<int>{501});
  EXPECT_GE(faceUpMs, 1000);
}

TEST_F(MemoryTest, OpenCoverAndRemoveCovers) {
  // The second Cover line follows the cards and still applies to them, adding the picture for an
  // open cover.
  run(std::string("RemoveCovers yes\n") + kCards + "Cover cover open\n");
  const int a1 = positionOf("a"), a2 = positionOf("a", a1);
  open(a1);
  EXPECT_TRUE(piece(a1)->pCover->isVisible());
  EXPECT_EQ(piece(a1)->pCover->getImage().get(), app->getImage("open").get());
  // With a picture for the open state the cover is not hidden but goes up one layer, from 10071 to
  // 10072, and comes back down on closing.
  EXPECT_EQ(piece(a1)->pCover->getLayer(), 10072);
  open(a1);
  EXPECT_EQ(piece(a1)->pCover->getImage().get(), app->getImage("cover").get());
  EXPECT_EQ(piece(a1)->pCover->getLayer(), 10071);
  open(a1);
  open(a2);
  wait(1100);
  EXPECT_FALSE(piece(a1)->pCover->isVisible());
  EXPECT_FALSE(piece(a2)->pCover->isVisible());
}

TEST_F(MemoryTest, TheHitTestByBoundsOrByPixels) {
  run(kCards);
  const int p = 0;
  // The right half of the cover is transparent.
  EXPECT_EQ(mem->findPieceAt(Point(px(p) + 25, py(p))), piece(p));
  // The point is 5 + 25 = 30 pixels into the card, in the transparent half from 20 to 40. Setting
  // ClickInsideContents to false makes the pixels decide, so it misses.
  run(std::string("ClickInsideContents false\n") + kCards);
  EXPECT_EQ(mem->findPieceAt(Point(px(p) + 25, py(p))), nullptr);
  EXPECT_EQ(mem->findPieceAt(Point(px(p), py(p))), piece(p));
}

TEST_F(MemoryTest, FourCardsOfOneNamePairAnyTwo) {
  // Two Pair lines with one name give four equal cards. The two found first may stem from
  // different lines, so the match has to go by name.
  run("GridWidth 3\nPiecesOffset 100 100\nPiecesSeparation 50 50\nCover cover\nPair a\nPair a\nLast c\n");
  const int a1 = positionOf("a"), a2 = positionOf("a", a1);
  open(a2);
  open(a1);
  wait(1100);
  EXPECT_EQ(mem->getPairsFound(), 1);
  EXPECT_EQ(mem->getOpenState(), 0);
}

TEST_F(MemoryTest, TheFinalPauseReportsOnceWhileTheEndDisplayWaits) {
  run("EndForegroundWaitClick true\nEndForeground open\nGridWidth 3\nPiecesOffset 100 100\n"
      "PiecesSeparation 50 50\nCover cover\nPair a\nLast c\n");
  open(positionOf("a"));
  open(positionOf("a", positionOf("a")));
  // Allows for the pair to go, the last card to turn and the final pause to run: the other tests
  // give the first and third 1100 ms each, and 100 ms remain.
  wait(2300 + static_cast<int>(PuzzleMemory::TURN_SECONDS * 1000));
  EXPECT_EQ(mem->getEndState(), 501);
  EXPECT_FALSE(mem->isEnded());
  // More time passes while the end display waits for its click; a pause that ran out twice would
  // show as a second report.
  wait(500);
  click(600, 300);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(MemoryTest, OtherButtonsAreNotTaken) {
  run(kCards);
  EXPECT_FALSE(mem->onMouseButtonDown(3, px(0), py(0)));
  EXPECT_EQ(mem->getOpenState(), 0);
}

TEST_F(MemoryTest, ScriptErrors) {
  // GridWidth 0 is refused at its own line, while a script without that line is refused in the
  // final checks, which name no line. An empty error accepts any failure text.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"GridWidth\n", "FatalErrorException: bench.txt:2: 'GridWidth' needs 1 argument, has 0"},
      {"PiecesOffset 1\n", "FatalErrorException: bench.txt:2: 'PiecesOffset' needs 2 arguments, has 1"},
      {"PiecesSeparation 1\n", "FatalErrorException: bench.txt:2: 'PiecesSeparation' needs 2 arguments, has 1"},
      {"Pair\n", "FatalErrorException: bench.txt:2: 'Pair' needs 1 argument, has 0"},
      {"SfxWrong\n", "FatalErrorException: bench.txt:2: 'SfxWrong' needs 1 argument, has 0"},
      {"RemoveCovers maybe\n", "FatalErrorException: bench.txt:2: Invalid boolean value 'maybe'"},
      {"GridWidth 0\n", "FatalErrorException: bench.txt:2: Memory : GridWidth must be at least 1 (have 0)"},
      {"Cover cover\nLast c\n", "FatalErrorException: Memory : GridWidth must be at least 1 (have 0)"},
      {"GridWidth 2\nPair a\n", "FatalErrorException: bench.txt:3: Memory : a card comes before the Cover line"},
      {"GridWidth 2\nCover cover\nPair a\n", "FatalErrorException: Memory : the script has no Last card"},
      {"GridWidth 2\nCover cover\nLast a\nLast b\n", "FatalErrorException: bench.txt:5: Memory : only one Last card is allowed"},
      {"GridWidth 2\nCover cover\nLast a\n", "FatalErrorException: Memory : the script has no Pair"},
      {"PiecesSeparation 200000 1\n", "FatalErrorException: bench.txt:2: Memory : PiecesSeparation 200000 is out of range"},
      {"PiecesOffset 1 -200000\n", "FatalErrorException: bench.txt:2: Memory : PiecesOffset -200000 is out of range"},
      {"GridWidth 2\nCover cover\nPair nosuch\nLast a\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(MemoryTest, TheRegistryKnowsTheType) {
  // The registry is asked in lower case, although the game is started as Memory.
  EXPECT_TRUE(SuspendableModeManager::hasFactory("memory"));
  ASSERT_NE(run(kCards), nullptr);
  EXPECT_EQ(mem->getModeName(), Qel::String("Memory"));
}

}  // namespace
