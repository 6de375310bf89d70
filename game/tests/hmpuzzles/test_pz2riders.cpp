// The riders puzzle: the four riders tested in list order, "angelsAwake"
// and the end of play, reported once.
#include <gtest/gtest.h>

#include "gamepuzzlekit.h"
#include "hmpuzzles/pz2-riders.h"

namespace {

using namespace gamepuzzletest;

// An empty target leaves the target key out, so ridersChange("happy") gives "{ type = stateChange,
// state = happy }". The clicks use that form for a piece that changes itself; the nested change
// names angel_war.
std::string ridersChange(const std::string& state, const std::string& target = "") {
  return "{ type = stateChange, " + (target.empty() ? std::string() : "target = " + target + ", ") + "state = " +
         state + " }";
}

// The riders at x = 0, 100, 200, 300 toggle "happy" by click; the hanged
// man at x = 400 turns "grim" by click and runs the awake commands given.
std::string ridersTree(const std::string& awake, const std::vector<std::string>& riders = {"angel_war", "angel_famine",
                                                                                     "angel_plague", "angel_death"},
                 bool hangedman = true) {
  std::string pieces;
  const char* const all[] = {"angel_war", "angel_famine", "angel_plague", "angel_death"};
  for (int i = 0; i < 4; ++i) {
    // The position comes from the index in the full list, not in the riders given, so leaving one
    // out keeps the others where they are and clickRider(i) still hits them.
    if (std::find(riders.begin(), riders.end(), all[i]) == riders.end()) continue;
    pieces += std::string("{ id = ") + all[i] + ", position = [" + std::to_string(100 * i) +
              ", 0], states = {\n default = { image = tile, actions = { onClick = { commands = [ " + ridersChange("happy") +
              " ] } } }\n happy = { image = tile, actions = { onClick = { commands = [ " + ridersChange("default") +
              " ] } } } } }\n";
  }
  // An empty awake text drops the angelsAwake action from the default state altogether. The grim
  // state keeps its own, with a different sound, so the log tells which state's action ran.
  if (hangedman)
    pieces += "{ id = hangedman, position = [400, 0], states = {\n default = { image = tile, actions = { onClick = { "
              "commands = [ " + ridersChange("grim") + " ] }" + (awake.empty() ? "" : ", angelsAwake = { commands = [ " + awake + " ] }") +
              " } }\n grim = { image = tile, actions = { angelsAwake = { commands = [ { type = sfx, name = grimawake } ] } } } } }\n";
  return "puzzle = { pieces = [\n" + pieces + "] }\n";
}

const std::string kAwake = "{ type = sfx, name = awake }";

// Plays the puzzle sound "dialog" when run.
class TestDialogCommand : public PuzzlePieceCommand {
 public:
  explicit TestDialogCommand(SmartPtr<PuzzlePieceAction> a) : PuzzlePieceCommand(a) {}
  // The cast result is used directly, so the handler has to be a PuzzleListener, and "dialog" has
  // to be among the sounds the test opens with.
  void apply() override { dynamic_cast<PuzzleListener*>(handler())->getPuzzle()->getSfx("dialog")->play(); }
};

class TestCommandFactory : public PuzzlePieceCommandFactory {
 public:
  explicit TestCommandFactory(PuzzleModule* owner) : PuzzlePieceCommandFactory(owner) {}
  // Other types, such as the riders' stateChange, are declined here and left to the factory
  // registered beside this one.
  bool hasCommandType(const char* type) override { return String(type) == "dialog"; }
  SmartPtr<PuzzlePieceCommand> createCommand(const char*, Object*, SmartPtr<PuzzlePieceAction> a) override {
    return SmartPtr<PuzzlePieceCommand>(new TestDialogCommand(a));
  }
};

class PuzzleRidersTest : public GamePuzzleTest {
 protected:
  PuzzleRiders* play(const std::string& text) {
    // The module is kept in m because reported() looks for it there; a test that opens its puzzle
    // without play() must set m itself.
    m = open<PuzzleRiders>(text, [](Puzzle* p) { return new PuzzleRiders(p); }, {"awake", "after", "grimawake", "dialog"});
    return m;
  }
  void clickRider(int i) { click(100 * i + 20, 20); }
  // The module counts as reported once it is gone from the puzzle's waiting listeners.
  bool reported() { return !puzzle->getWaitingListeners().containsValue(m); }

  PuzzleRiders* m = nullptr;
};

TEST_F(PuzzleRidersTest, TheLastRiderInAnyOrderWakesThemAndEndsPlay) {
  // Each rider comes last in one of the orders (3, 0, 1, 2), so the awakening can't depend on
  // which of them completes the four.
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}, {1, 3, 0, 2}};
  for (const auto& order : orders) {
    play(ridersTree(kAwake));
    // Drops what opening the puzzle logged, so that the next take() holds the clicks' sounds
    // alone.
    take();
    for (int k = 0; k < 3; ++k) clickRider(order[k]);
    EXPECT_EQ(Log{}, take());
    EXPECT_FALSE(reported());
    clickRider(order[3]);
    EXPECT_EQ(Log{"awake"}, take());
    EXPECT_TRUE(m->areAngelsAwake());
    EXPECT_TRUE(reported());
    EXPECT_TRUE(playEndsWithin(3));
  }
}

TEST_F(PuzzleRidersTest, ThreeHappyRidersAndTheHangedMansChangesDoNothing) {
  play(ridersTree(kAwake));
  for (int i = 0; i < 3; ++i) clickRider(i);
  // Two clicks take a rider to default and back to happy, so after 18 changes the same three are
  // happy and the fourth has still not been.
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 3; ++i) {
      clickRider(i);
      clickRider(i);
    }
  click(420, 20);  // the hanged man turns grim
  EXPECT_EQ("grim", stateOf(m->getPiece("hangedman")));
  EXPECT_EQ(Log{}, take());
  EXPECT_FALSE(reported());
  EXPECT_FALSE(playEndsWithin(5));
  // The action of the state he is in then.
  clickRider(3);
  EXPECT_EQ(Log{"grimawake"}, take());
}

TEST_F(PuzzleRidersTest, ANestedChangeDuringTheAwakeningEndsPlayOnlyOnce) {
  // The middle command takes angel_war out of the happy four while the awake commands are still
  // running. "after" in the log shows that the rest of the list runs all the same.
  play(ridersTree(kAwake + ", " + ridersChange("default", "angel_war") + ", { type = sfx, name = after }"));
  for (int i = 0; i < 4; ++i) clickRider(i);
  EXPECT_EQ((Log{"awake", "after"}), take());
  EXPECT_EQ("default", stateOf(m->getPiece("angel_war")));
  EXPECT_TRUE(reported());
  // All four happy again later: nothing more, and no second report.
  EXPECT_EQ("", failure([&] { clickRider(0); }));
  EXPECT_EQ("happy", stateOf(m->getPiece("angel_war")));
  EXPECT_EQ(Log{}, take());
  EXPECT_TRUE(playEndsWithin(3));
}

TEST_F(PuzzleRidersTest, ATreeWithoutOneOfItsFivePiecesNeverWakes) {
  // Here angel_death is missing: every rider present gets happy, and that isn't enough.
  play(ridersTree(kAwake, {"angel_war", "angel_famine", "angel_plague"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ("", failure([&] { clickRider(i); }));
  EXPECT_EQ(Log{}, take());
  EXPECT_FALSE(reported());
  // Here all four riders get happy, but there is no hanged man to carry the action.
  play(ridersTree(kAwake, {"angel_war", "angel_famine", "angel_plague", "angel_death"}, false));
  for (int i = 0; i < 4; ++i) EXPECT_EQ("", failure([&] { clickRider(i); }));
  EXPECT_EQ(Log{}, take());
  EXPECT_FALSE(reported());
  EXPECT_FALSE(playEndsWithin(5));
}

TEST_F(PuzzleRidersTest, AHangedManWithoutTheAwakeActionIsRefusedWhenRead) {
  // The grim state of this tree does have the action, so the refusal rests on the start state
  // alone.
  EXPECT_EQ("FatalErrorException: p.tree: Puzzle script: the start state 'default' of the piece 'hangedman' has no action "
            "'angelsAwake'",
            failure([&] { play(ridersTree("")); }));
}

TEST_F(PuzzleRidersTest, CreateRegistersTheGamesCommandFactory) {
  m = open<PuzzleRiders>(ridersTree("{ type = dialog, id = Thanks }"),
                         [](Puzzle* p) { return PuzzleRiders::create<TestCommandFactory>(p); }, {"dialog"});
  // The test factory stands beside one that is there already, hence two.
  EXPECT_EQ(2, m->getCommandFactories().size());
  for (int i = 0; i < 4; ++i) clickRider(i);
  EXPECT_EQ(Log{"dialog"}, take());
}

}  // namespace
