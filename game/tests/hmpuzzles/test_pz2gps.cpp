// The route finder: the arrows and the strip of samples (window, clamping,
// parking spots), removals, "incorrect" and the click penalty with its
// cursor contexts.
#include <gtest/gtest.h>

#include "gamepuzzlekit.h"
#include "hmcursormanager.h"
#include "hmpuzzles/pz2-gps.h"

namespace {

using namespace gamepuzzletest;

// Pieces ahead of the samples in the tree. The fixture adds this to window-relative spot numbers,
// so a sample shown at place 0 sits on spot 2. Changing it means changing the two pattern pieces
// written by tree() as well.
constexpr int kPatterns = 2;

// An opaque w x h patch at (x, 0) of a transparent 1024 x 60 canvas.
std::string canvas(int x, int w) {
  return imagetest::makePng(1024, 60, 6, [=](int px, int py) {
    return px >= x && px < x + w && py < 50 ? Color(250, 200, 0, 255) : Color(0, 0, 0, 0);
  });
}

// Without a target the key is left out of the command, and the command then falls back to the
// piece that holds it: s0's own command reads its target as "s0".
std::string removeCommand(const std::string& target = "") {
  return "{ type = removeGPSPiece" + (target.empty() ? std::string() : ", target = " + target) + " }";
}

// Two patterns ("pattern" removes by click, "handle" drags), then the
// samples s0.. that remove themselves by click; one spot for each piece
// and each visible place, 60 pixels apart at y = 500.
std::string tree(int samples, int fixedSpots = 4) {
  // One click on "pattern" runs two commands in turn, the first for an id that no piece carries,
  // so a single click covers both the ignored and the effective removal.
  std::string pieces =
      "{ id = pattern, solution = { states = [ solved ] }, states = { default = { image = tile, actions = {\n"
      " onClick = { commands = [ " + removeCommand("nosuch") + ", " + removeCommand() + " ] } } } } }\n"
      "{ id = handle, states = { default = { image = tile, drag = true } } }\n";
  for (int i = 0; i < samples; ++i)
    pieces += "{ id = s" + std::to_string(i) + ", states = { default = { image = tile, actions = { onClick = { commands = [ " +
              removeCommand() + " ] } } } } }\n";
  std::string spots;
  // There are enough spots for the patterns, the window and one parking place per sample. Ten
  // samples with a window of 4 give 16 spots, from x = 0 to x = 900. Tests click 20 pixels inside
  // a piece, at 60 * spot + 20 and y = 520.
  for (int i = 0; i < kPatterns + fixedSpots + samples; ++i)
    spots += std::string(i ? ", " : "") + "{ point = [" + std::to_string(60 * i) + ", 500] }";
  return "puzzle = {\n patterns = " + std::to_string(kPatterns) + "\n fixedSpots = " + std::to_string(fixedSpots) +
         "\n spots = [ " + spots + " ]\n pieces = [\n" + pieces + " ]\n}\n";
}

class PuzzleGPSTest : public GamePuzzleTest {
 protected:
  void SetUp() override {
    GamePuzzleTest::SetUp();
    // The opaque patches cover x 900 to 949 and x 960 to 1009, so they do not overlap. forward()
    // clicks at 920 and back() at 980, so moving a patch means moving its click too.
    addFile("pz_gps_arrow_1_normal.png", canvas(900, 50));
    addFile("pz_gps_arrow_2_normal.png", canvas(960, 50));
  }
  PuzzleGPS* play(int samples, int fixedSpots = 4) {
    m = open<PuzzleGPS>(tree(samples, fixedSpots), [](Puzzle* p) { return new PuzzleGPS(p); }, {"spot", "incorrect"});
    return m;
  }
  // The spot index of each sample, in sample order.
  std::vector<int> layout() {
    // A removed sample keeps its entry, because the list of pieces does not shrink. The indices
    // count from the first spot of the board, pattern spots included.
    List<SmartPtr<Spot>> spots = m->getSpots();
    List<SmartPtr<PuzzlePiece>> pieces = m->getPuzzlePieces();
    std::vector<int> out;
    for (int i = kPatterns; i < pieces.size(); ++i) out.push_back(spots.indexOf(m->getPieceSpot(pieces[i])));
    return out;
  }
  // Takes its vector by value, so expected layouts can be written relative to the window: 0 to 3
  // are the visible places and 4 onwards the parking spots, when the window holds four.
  static std::vector<int> add(std::vector<int> v, int n) {
    for (int& x : v) x += n;
    return v;
  }
  void forward(int times = 1) {
    for (int i = 0; i < times; ++i) click(920, 20);
  }
  void back(int times = 1) {
    for (int i = 0; i < times; ++i) click(980, 20);
  }
  // take() empties the log, so this counts the sounds since the last take() and drops the
  // "incorrect" entries along with them. A second call straight after returns 0.
  int spotSounds() {
    int n = 0;
    for (const std::string& s : take()) n += s == "spot";
    return n;
  }
  bool inPenalty() { return puzzle->getCurrentState() == m->getPenaltyState(); }
  bool cursor(const char* name) { return getCursorManager()->getContextOn(name); }

  PuzzleGPS* m = nullptr;
};

TEST_F(PuzzleGPSTest, ArrowsAreControlsInTheirOwnGroupOfLayerGroupFour) {
  play(3);
  ASSERT_TRUE(m->getArrow(PuzzleGPS::ARROW_FORWARD));
  ASSERT_TRUE(m->getArrow(PuzzleGPS::ARROW_BACK));
  EXPECT_TRUE(puzzle->hasControl(m->getArrow(PuzzleGPS::ARROW_FORWARD)));
  EXPECT_TRUE(puzzle->hasControl(m->getArrow(PuzzleGPS::ARROW_BACK)));
  SmartPtr<SpriteGroup> arrows = m->getArrows();
  EXPECT_EQ(String("Arrows"), arrows->getName());
  SmartPtr<ISpriteContainer> group4 = puzzle->getRootGroup()->getElements().get(PuzzleGPS::ARROW_GROUP);
  EXPECT_EQ(group4.get(), arrows->getParent());
  List<SmartPtr<Sprite>> sprites = arrows->getSprites();
  ASSERT_EQ(2, sprites.size());
  EXPECT_EQ(m->getArrow(PuzzleGPS::ARROW_FORWARD).get(), sprites[0].get());
  EXPECT_EQ(m->getArrow(PuzzleGPS::ARROW_BACK).get(), sprites[1].get());
}

// With offset 2, a sample before the window parks at its own number plus 4, and one past it at its
// number minus 2. s0 and s6 therefore share place 4, and s1 and s7 share place 5: a parking spot
// is not reserved for one sample.
TEST_F(PuzzleGPSTest, TheWindowShowsTheSamplesFromTheOffsetAndParksTheRest) {
  play(10);
  EXPECT_EQ(10, m->getActive().size() - kPatterns);
  take();
  forward(2);
  EXPECT_EQ(2, m->getOffset());
  // Two presses move all ten samples, including those that go from one parking spot to another.
  EXPECT_EQ(20, spotSounds());
  // Samples 0 and 1 before the window, 2 to 5 in it, 6 to 9 past it.
  EXPECT_EQ(add({4, 5, 0, 1, 2, 3, 4, 5, 6, 7}, kPatterns), layout());
  EXPECT_EQ(Point(60 * (kPatterns + 1), 500), m->getPiece("s3")->getCurrentState()->getSprites()->getGlobalPosition());
}

// The largest offset is the number of samples less the window, 10 - 4 = 6, so three of the nine
// presses forward change nothing. Of the eight presses back, six reach 0 and two are clamped, yet
// all eight lay the samples out again.
TEST_F(PuzzleGPSTest, TheOffsetClampsAtBothEnds) {
  play(10);
  forward(9);
  EXPECT_EQ(6, m->getOffset());
  EXPECT_EQ(add({4, 5, 6, 7, 8, 9, 0, 1, 2, 3}, kPatterns), layout());
  take();
  back(8);
  EXPECT_EQ(0, m->getOffset());
  // Every press moves every sample.
  EXPECT_EQ(80, spotSounds());
  EXPECT_EQ(add({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kPatterns), layout());
}

// The upper limit is applied even when it is negative: 3 samples - 4 places = -1. The layout does
// not shift with it, so s0 stays on the first visible place instead of leaving a gap.
TEST_F(PuzzleGPSTest, FewerSamplesThanVisibleSpotsKeepANegativeOffset) {
  play(3);
  forward();
  EXPECT_EQ(-1, m->getOffset());
  EXPECT_EQ(add({0, 1, 2}, kPatterns), layout());
  forward();
  EXPECT_EQ(-1, m->getOffset());
  // From -1 back: below zero, so 0.
  back();
  EXPECT_EQ(0, m->getOffset());
  EXPECT_EQ(add({0, 1, 2}, kPatterns), layout());
}

TEST_F(PuzzleGPSTest, ARemovalPullsTheFollowingSamplesForward) {
  play(10);
  forward(2);
  take();
  // s3 sits on the window's second spot.
  click(60 * (kPatterns + 1) + 20, 520);
  // The entry is only marked inactive. The samples left count as 0, 1, 2, 4, 5 and so on, so with
  // offset 2 the window now holds s2, s4, s5 and s6, while s3 is parked on place 6 together with
  // s9.
  EXPECT_FALSE(m->getActive()[kPatterns + 3]);
  EXPECT_EQ(2, m->getOffset());
  EXPECT_EQ(add({4, 5, 0, 6, 1, 2, 3, 4, 5, 6}, kPatterns), layout());
  Log heard = take();
  // One sound per sample, s3 included, since it also moves from the window to a parking spot.
  EXPECT_EQ(10, static_cast<int>(heard.size()));
  EXPECT_EQ(0, std::count(heard.begin(), heard.end(), "incorrect"));
}

TEST_F(PuzzleGPSTest, RemovingAPatternOrAPieceThatIsNotThereChangesNoSample) {
  play(10);
  take();
  // Its first command names no piece, its second the pattern itself.
  click(20, 520);
  EXPECT_FALSE(m->getActive()[0]);
  for (int i = 1; i < m->getActive().size(); ++i) EXPECT_TRUE(m->getActive()[i]) << i;
  EXPECT_EQ(add({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kPatterns), layout());
  // Ten sounds mean one new layout for the two commands: the one that names no piece causes none.
  // A null piece is ignored in the same way below.
  EXPECT_EQ(10, spotSounds());
  m->removeGPSPiece(nullptr);
  EXPECT_EQ(0, spotSounds());
}

TEST_F(PuzzleGPSTest, FiveUnhandledLeftClicksInOnePeriodGiveThreeSecondsOfPenalty) {
  play(10);
  take();
  for (int i = 0; i < 4; ++i) click(700, 200);
  EXPECT_EQ(Log(4, "incorrect"), take());
  EXPECT_FALSE(inPenalty());
  // The fifth click tips the count. The first four only sound, so the limit must be reached, not
  // passed.
  click(700, 200);
  ASSERT_TRUE(inPenalty());
  EXPECT_TRUE(cursor("HMHourglass"));
  EXPECT_FALSE(cursor("HMMenu"));
  // No input reaches the pieces, and nothing sounds.
  take();
  // This click would remove s0 during normal play, so its entry staying active shows that the
  // penalty state swallows input.
  click(60 * kPatterns + 20, 520);
  click(700, 200);
  EXPECT_TRUE(m->getActive()[kPatterns]);
  EXPECT_EQ(Log{}, take());
  // 58 frames of 50 ms make 2.9 s and three more make 3.05 s, which brackets the end of the
  // penalty from both sides.
  frames(58, 50);  // 2.9 s
  EXPECT_TRUE(inPenalty());
  frames(3, 50);
  EXPECT_FALSE(inPenalty());
  EXPECT_EQ(m->getPlayState(), puzzle->getCurrentState());
  EXPECT_FALSE(cursor("HMHourglass"));
  EXPECT_TRUE(cursor("HMMenu"));
  // The count starts again.
  for (int i = 0; i < 4; ++i) click(700, 200);
  EXPECT_FALSE(inPenalty());
}

TEST_F(PuzzleGPSTest, ClicksOfAnEndedPeriodDoNotCount) {
  play(10);
  for (int i = 0; i < 4; ++i) click(700, 200);
  // 61 frames of 50 ms are 3.05 s. If the four earlier clicks still counted, the next one would be
  // the fifth and start the penalty. Instead it takes five new clicks.
  frames(61, 50);  // the 3-second period rolls over
  click(700, 200);
  EXPECT_FALSE(inPenalty());
  for (int i = 0; i < 3; ++i) click(700, 200);
  EXPECT_FALSE(inPenalty());
  click(700, 200);
  EXPECT_TRUE(inPenalty());
}

TEST_F(PuzzleGPSTest, RightClicksSoundButNeverCountAndDraggerReleasesDoNeither) {
  play(10);
  take();
  for (int i = 0; i < 6; ++i) click(700, 200, 3);
  EXPECT_EQ(Log(6, "incorrect"), take());
  EXPECT_FALSE(inPenalty());
  // The handle pattern sits on spot 1.
  const int path[][4] = {{80, 520, 700, 300}, {700, 300, 800, 300}, {800, 300, 900, 300},
                         {900, 300, 600, 300}, {600, 300, 700, 300}, {700, 300, 800, 300}};
  // Each drag picks the handle up where the last one dropped it. The piece is gripped 20 pixels in
  // from its corner on both axes, so a release at (800, 300) leaves it at (780, 280). Six releases
  // are more than the five clicks that bring the penalty.
  for (const auto& d : path) drag(d[0], d[1], d[2], d[3]);
  EXPECT_EQ(Point(780, 280), m->getPiece("handle")->getCurrentState()->getSprites()->getGlobalPosition());
  EXPECT_EQ(Log{}, take());
  EXPECT_FALSE(inPenalty());
  EXPECT_EQ(0, static_cast<PuzzleGPSState*>(m->getPlayState().get())->getClicks());
}

TEST_F(PuzzleGPSTest, CommandFactoryKnowsOnlyItsOwnName) {
  play(1);
  GPSCommandFactory f(m);
  EXPECT_TRUE(f.hasCommandType("removeGPSPiece"));
  EXPECT_FALSE(f.hasCommandType("RemoveGPSPiece"));
  // An unknown name gives null rather than an exception here. The error for a bad command comes
  // from the reading of the tree.
  EXPECT_FALSE(f.createCommand("remove", nullptr, SmartPtr<PuzzlePieceAction>()));
  SmartPtr<PuzzlePieceAction> action = m->getPiece("s0")->getCurrentState()->getAction("onClick");
  auto* cmd = dynamic_cast<RemoveGPSPieceCommand*>(action->getCommands().get(0).get());
  ASSERT_NE(nullptr, cmd);
  EXPECT_EQ(String("s0"), cmd->getTarget());
}

TEST_F(PuzzleGPSTest, TooFewSpotsRaiseTheListIndexError) {
  // This tree opens without an error, because its window of one spot fits the board. Only laying
  // out the pieces asks for a second spot, index 1.
  m = open<PuzzleGPS>("puzzle = { fixedSpots = 1, spots = [ { } ], pieces = [ { id = a, solution = { states = [ x ] }, "
                      "states = { default = { image = tile } } }, { id = b, states = { default = { image = tile } } } ] }\n",
                      [](Puzzle* p) { return new PuzzleGPS(p); });
  EXPECT_EQ("FatalErrorException: List index out of range : 1 (have 1)", failure([&] { m->updateSamples(); }));
}

// A window that is not wholly on the board and on screen could never be
// played through: refused when the tree is read.
TEST_F(PuzzleGPSTest, AWindowOffTheBoardOrTheScreenIsRefusedWhenRead) {
  // Replaces the first match only. If tree() changes and the text is no longer found, replace()
  // throws std::out_of_range instead of quietly testing an unchanged tree.
  auto replaced = [](std::string text, const std::string& what, const std::string& with) {
    return text.replace(text.find(what), what.size(), with);
  };
  // tree(2) has 2 + 4 + 2 = 8 spots. The patterns may take up to 8 of them, and the window what
  // they leave, here 6. The largest 32-bit int must be refused by itself, since adding the window
  // to it would overflow. Spots 2 to 5 are the window and spot 6 is the first parking place.
  const std::pair<std::string, const char*> cases[] = {
      {replaced(tree(2), "fixedSpots = 4", "fixedSpots = 9"),
       "FatalErrorException: p.tree: Puzzle script: '9' of /puzzle/fixedSpots is not a number from 0 to 6"},
      {replaced(tree(2), "patterns = 2", "patterns = 2147483647"),
       "FatalErrorException: p.tree: Puzzle script: '2147483647' of /puzzle/patterns is not a number from 0 to 8"},
      {replaced(tree(2), "[120, 500]", "[120, -400]"),
       "FatalErrorException: p.tree: Puzzle script: spot 2 of the route finder's window lies off the screen at (120, -400)"},
      {replaced(tree(2), "[300, 500]", "[3000, 500]"),
       "FatalErrorException: p.tree: Puzzle script: spot 5 of the route finder's window lies off the screen at (3000, 500)"},
      // Parking spots may lie off the screen.
      {replaced(tree(2), "[360, 500]", "[360, -400]"), ""},
  };
  // An empty expected text stands for a tree that opens without an exception.
  for (const auto& [text, error] : cases)
    EXPECT_EQ(error, failure([&] { open<PuzzleGPS>(text, [](Puzzle* p) { return new PuzzleGPS(p); }); })) << text;
}

// The action read so far is released (its commands hold it): the sanitizer
// builds see no leak.
TEST_F(PuzzleGPSTest, AnUnknownCommandAfterAGoodOneFailsTheReading) {
  addFile("bad.tree",
          "puzzle = { pieces = [ { id = a, states = { default = { image = tile, actions = { onClick = { commands = [\n"
          " { type = removeGPSPiece }, { target = a } ] } } } } } ] }\n");
  // The puzzle is built by hand so that only pushMode() runs inside failure(): the tree is read
  // there, and the second command, which has no type, gives the empty name in the message.
  Puzzle* p = new Puzzle("bad.tree");
  p->adoptListener(new PuzzleGPS(p));
  EXPECT_EQ("FatalErrorException: bad.tree: Command Type [] not found\n", failure([&] { app->pushMode(p); }));
}

}  // namespace
