// The colours puzzle: paints dragged onto the two bowls, the pour and the
// mix into the centre bowl, the used-colour reset, the game's factories and
// the tip shown once per player.
#include <gtest/gtest.h>

#include "gamepuzzlekit.h"
#include "hmtipmode.h"
#include "hmpuzzles/pz2-color.h"

namespace {

using namespace gamepuzzletest;

// Each name here is a state of the centre bowl and the name of an action of both the centre bowl
// and the hanged man. The tree and the sound list are built by looping over this array, so a new
// mix added here reaches both. The first three come from pouring one colour into both bowls, the
// last three from two different colours.
const char* const kMixes[] = {"red", "blue", "yellow", "violet", "orange", "green"};

// With no target the key is left out and the command changes the piece that holds the action.
// colorChange("red") gives "{ type = stateChange, state = red }", while colorChange("red",
// "bowl_1") lets a paint change a bowl.
std::string colorChange(const std::string& state, const std::string& target = "") {
  return "{ type = stateChange, " + (target.empty() ? std::string() : "target = " + target + ", ") + "state = " +
         state + " }";
}
std::string sfx(const std::string& name) { return "{ type = sfx, name = " + name + " }"; }

// A paint at (x, 0) that colours the bowl it is dropped on.
std::string paint(const std::string& colour, int x) {
  // The paint has only its default state and no command changes or removes it, so one paint can
  // serve both bowls, as in the red and red case. Each usedWith key names its bowl, and the
  // command must name the same one as target.
  return "{ id = " + colour + "_paint, position = [" + std::to_string(x) +
         ", 0], states = { default = { image = tile, drag = true, actions = {\n"
         "  usedWith!bowl_1 = { commands = [ " + colorChange(colour, "bowl_1") + " ] }\n"
         "  usedWith!bowl_2 = { commands = [ " + colorChange(colour, "bowl_2") + " ] } } } } }\n";
}

// A bowl whose colours pour back to "default", logging "pour<n>".
std::string bowl(int n, int x) {
  // "water" is a state without a pour action, so it gives the tests a filled bowl whose content is
  // not one of the three colours.
  std::string states = "default = { image = tile }, water = { image = tile }";
  for (const char* c : {"red", "blue", "yellow"})
    states += std::string(", ") + c + " = { image = tile, actions = { pour = { commands = [ " +
              sfx("pour" + std::to_string(n)) + ", " + colorChange("default") + " ] } } }";
  return "{ id = bowl_" + std::to_string(n) + ", position = [" + std::to_string(x) + ", 200], states = { " + states +
         " } }\n";
}

// Solved once the hanged man is "done".
std::string colorTree(const std::string& more = "") {
  // Pieces lie in rows 200 apart: paints at y 0, the bowls, centre bowl and hanged man at 200, the
  // used-colour markers at 400. The coordinates in the tests' drags and clicks depend on this
  // layout.
  std::string pieces = paint("red", 0) + paint("blue", 100) + paint("yellow", 200) + paint("water", 300) + bowl(1, 0) +
                       bowl(2, 100);
  // The centre bowl takes each mix by its action; each mix resets it.
  std::string centre = "default = { image = tile, actions = { ";
  // One loop fills two strings: centre collects the actions of the default state, mixes the six
  // further states. They are joined only when the piece is written out below, because the actions
  // sit inside default and the states beside it.
  std::string mixes;
  for (const char* c : kMixes) {
    centre += std::string(c) + " = { commands = [ " + colorChange(c) + " ] } ";
    mixes += std::string(", ") + c + " = { image = tile, actions = { reset = { commands = [ " + sfx("reset") + ", " +
             colorChange("default") + " ] } } }";
  }
  pieces += "{ id = center_bowl, position = [200, 200], states = { " + centre + "} }" + mixes + " } }\n";
  // The hanged man logs the colour and empties the centre bowl.
  std::string actions;
  // Violet, for instance, logs "hm_violet" and then sets the centre bowl to default. The hanged
  // man himself stays in default, so his actions are there for the next pour; none of them leads
  // to "done".
  for (const char* c : kMixes)
    actions += std::string(c) + " = { commands = [ " + sfx(std::string("hm_") + c) + ", " +
               colorChange("default", "center_bowl") + " ] } ";
  pieces += "{ id = hangedman, position = [300, 200], solution = { states = [ done ] }, states = { default = { image = tile, actions = { " +
            actions + "} }, done = { image = tile } } }\n";
  // Used colours: a click marks them.
  int x = 0;
  // Only the two-colour mixes have a marker piece. They stand at x 0, 100 and 200, so a click at
  // (120, 420) lands on orange. Each marker's id must equal the name of its mix.
  for (const char* c : {"violet", "orange", "green"}) {
    pieces += std::string("{ id = ") + c + ", position = [" + std::to_string(x) +
              ", 400], states = { default = { image = tile, actions = { onClick = { commands = [ " + colorChange("color") +
              " ] } } }, color = { image = tile } } }\n";
    x += 100;
  }
  return "puzzle = {\n" + more + "\n pieces = [\n" + pieces + " ]\n}\n";
}

// The nine sound names that colorTree's commands use: two pours, the reset and one per mix. A
// sound added to the tree belongs here too.
std::vector<std::string> sounds() {
  std::vector<std::string> s = {"pour1", "pour2", "reset"};
  for (const char* c : kMixes) s.push_back(std::string("hm_") + c);
  return s;
}

// Gives a grab point 20 pixels inside the paint, so yellow, at index 2, gives (220, 20). The order
// must match the x positions passed to paint() in colorTree; an unknown name gives a default
// Point.
Point paintAt(const std::string& colour) {
  const char* order[] = {"red", "blue", "yellow", "water"};
  for (int i = 0; i < 4; ++i)
    if (colour == order[i]) return Point(i * 100 + 20, 20);
  return Point();
}

// Logs "dialog <id>" when run.
class TestDialogCommand : public PuzzlePieceCommand {
 public:
  TestDialogCommand(SmartPtr<PuzzlePieceAction> a, Log* log, const String& id)
      : PuzzlePieceCommand(a), m_pLog(log), m_sId(id) {}
  void apply() override { m_pLog->push_back(std::string("dialog ") + m_sId.getChars()); }

 private:
  // Borrowed from the test that owns the log, which must outlive each call of apply().
  Log* m_pLog;
  String m_sId;
};

// Set by the factory test before it opens a puzzle. Commands take the pointer when they are
// created, but TestRainbow reads it when it is applied, so it must stay set until the last
// transition has run.
Log* g_factoryLog = nullptr;

class TestCommandFactory : public PuzzlePieceCommandFactory {
 public:
  explicit TestCommandFactory(PuzzleModule* owner) : PuzzlePieceCommandFactory(owner) {}
  // Answers for "dialog" alone; a stateChange command in the same tree has to come from another
  // factory.
  bool hasCommandType(const char* type) override { return String(type) == "dialog"; }
  SmartPtr<PuzzlePieceCommand> createCommand(const char*, Object* o, SmartPtr<PuzzlePieceAction> a) override {
    return SmartPtr<PuzzlePieceCommand>(new TestDialogCommand(a, g_factoryLog, o->getString("/id", "")));
  }
};

// Logs "rainbow <from> <to>" and swaps the pictures at once.
class TestRainbow : public PPTransition {
 public:
  TestRainbow(PuzzlePiece* p, const char* from, const char* to) : PPTransition(p, from, to) {}
  // Takes the old state's picture off the mode before adding the new one, all within this call.
  // Nothing is left to run over later frames, which is why finishTransition() is empty.
  void apply() override {
    g_factoryLog->push_back(std::string("rainbow ") + m_sFrom.getChars() + " " + m_sTo.getChars());
    m_pPiece->getPieceHandler()->removePieceFromMode(m_pPiece, m_sFrom.getChars());
    m_pPiece->getPieceHandler()->addPieceToMode(m_pPiece, m_sTo.getChars());
  }
  void finishTransition() override {}
};

class TestTransitionFactory : public PuzzlePieceTransitionFactory {
 public:
  explicit TestTransitionFactory(PuzzleModule* owner) : PuzzlePieceTransitionFactory(owner) {}
  bool hasTransitionType(const char* type) override { return String(type) == "rainbow"; }
  SmartPtr<PPTransition> createTransition(const char*, Object* o, SmartPtr<PuzzlePiece> p) override {
    return SmartPtr<PPTransition>(
        new TestRainbow(p.get(), o->getString("/from", "").getChars(), o->getString("/to", "").getChars()));
  }
};

class PuzzleColorsTest : public GamePuzzleTest {
 protected:
  PuzzleColors* play(const std::string& text = colorTree()) {
    // The tip has to count as shown before the puzzle opens. Otherwise a tip mode lies on top of
    // the puzzle, as the last test checks, and the drags would not reach the bowls.
    profile->getTipManager()->setTipShown("TipGhostVisionPuzzle", true);
    return open<PuzzleColors>(text, [](Puzzle* p) { return new PuzzleColors(p); }, sounds());
  }
  // Drops a on bowl_1, then b on bowl_2. pour("red", "yellow") drags (20, 20) to (20, 220), then
  // (220, 20) to (120, 220). The mix can only come with the second drop.
  void pour(const std::string& a, const std::string& b) {
    Point pa = paintAt(a), pb = paintAt(b);
    drag(static_cast<int>(pa.x), static_cast<int>(pa.y), 20, 220);
    drag(static_cast<int>(pb.x), static_cast<int>(pb.y), 120, 220);
  }
};

TEST_F(PuzzleColorsTest, BowlsMixByMaskAndTheHangedManRunsTheColour) {
  // Red and yellow come in both orders because the mix must not depend on which bowl holds which
  // colour. The same colour twice stays that colour.
  const struct {
    const char* a;
    const char* b;
    const char* mix;
  } cases[] = {{"red", "yellow", "orange"}, {"yellow", "red", "orange"}, {"red", "blue", "violet"},
               {"blue", "yellow", "green"}, {"red", "red", "red"},       {"blue", "blue", "blue"},
               {"yellow", "yellow", "yellow"}};
  // One puzzle serves all the cases, so each pour also relies on the one before having left all
  // three bowls at default.
  PuzzleColors* m = play();
  ASSERT_TRUE(inPlay());
  for (const auto& c : cases) {
    // take() empties the log, so the comparison below sees this pour only.
    take();
    pour(c.a, c.b);
    EXPECT_EQ((Log{"pour1", "pour2", std::string("hm_") + c.mix}), take()) << c.a << " + " << c.b;
    // The two bowls return through their own pour actions, the centre bowl through the hanged
    // man's command.
    EXPECT_EQ("default", stateOf(m->getPiece("bowl_1")));
    EXPECT_EQ("default", stateOf(m->getPiece("bowl_2")));
    EXPECT_EQ("default", stateOf(m->getPiece("center_bowl")));
  }
}

TEST_F(PuzzleColorsTest, OneBowlOutsideTheColoursRunsNothing) {
  PuzzleColors* m = play();
  take();
  // Both bowls are filled here, yet neither is poured: red keeps its state although it has a pour
  // action of its own.
  pour("water", "red");
  EXPECT_EQ(Log{}, take());
  EXPECT_EQ("water", stateOf(m->getPiece("bowl_1")));
  EXPECT_EQ("red", stateOf(m->getPiece("bowl_2")));
  // The first bowl alone, the second still empty.
  m = play();
  take();
  drag(20, 20, 20, 220);
  EXPECT_EQ(Log{}, take());
  EXPECT_EQ("red", stateOf(m->getPiece("bowl_1")));
}

TEST_F(PuzzleColorsTest, AUsedColourResetsTheCentreBowlAndSparesTheHangedMan) {
  PuzzleColors* m = play();
  click(120, 420);  // orange is used
  ASSERT_EQ("color", stateOf(m->getPiece("orange")));
  take();
  pour("red", "yellow");
  // With orange marked, the centre bowl runs its own reset where "hm_orange" would have been
  // logged. The two bowls still pour first.
  EXPECT_EQ((Log{"pour1", "pour2", "reset"}), take());
  EXPECT_EQ("default", stateOf(m->getPiece("center_bowl")));
  // Another colour still reaches him.
  pour("red", "blue");
  // Violet's marker was not clicked, so this mix takes the usual way. It also shows that the reset
  // left the bowls ready for use.
  EXPECT_EQ((Log{"pour1", "pour2", "hm_violet"}), take());
}

// Each pour's mix reaches the hanged man as the centre bowl takes it.
TEST_F(PuzzleColorsTest, EachPourHandsItsMixOnAtOnce) {
  PuzzleColors* m = play();
  take();
  pour("red", "blue");
  pour("blue", "yellow");
  EXPECT_EQ((Log{"pour1", "pour2", "hm_violet", "pour1", "pour2", "hm_green"}), take());
  EXPECT_EQ("default", stateOf(m->getPiece("center_bowl")));
}

TEST_F(PuzzleColorsTest, TheCentreBowlEmptiedRunsNothing) {
  PuzzleColors* m = play();
  SmartPtr<PuzzlePiece> centre = m->getPiece("center_bowl");
  // Changes the centre bowl directly, without pouring. The hanged man's command then sets it back
  // to default, which is a state change too, and the single log entry shows that this second
  // change starts nothing.
  centre->changeState("green", true);
  EXPECT_EQ((Log{"hm_green"}), take());
  EXPECT_EQ("default", stateOf(centre));
}

TEST_F(PuzzleColorsTest, PlayEndsOnceTheSolutionHolds) {
  PuzzleColors* m = play();
  EXPECT_FALSE(playEndsWithin(5));
  // No action in the tree leads to "done", so the test sets the solution state itself.
  m->getPiece("hangedman")->changeState("done", true);
  EXPECT_TRUE(playEndsWithin(3));
}

TEST_F(PuzzleColorsTest, CreateRegistersTheGamesCommandAndTransitionFactories) {
  Log made;
  // The log must be in place before open(), since the tree's dialog command is created with this
  // pointer.
  g_factoryLog = &made;
  profile->getTipManager()->setTipShown("TipGhostVisionPuzzle", true);
  const std::string text =
      "puzzle = { pieces = [ { id = lamp, solution = { states = [ off ] }, transitions = [ { type = rainbow, from = default, to = lit } ],\n"
      " states = { default = { image = tile, actions = { onClick = { commands = [ { type = dialog, id = Hello }, " +
      colorChange("lit") + " ] } } }, lit = { image = tile } } } ] }\n";
  PuzzleColors* m = open<PuzzleColors>(
      text, [](Puzzle* p) { return PuzzleColors::create<TestCommandFactory, TestTransitionFactory>(p); });
  // Two of each: the test's factory stands beside another one, as the tree needs stateChange as
  // well as dialog.
  EXPECT_EQ(2, m->getCommandFactories().size());
  EXPECT_EQ(2, m->getTransitionFactories().size());
  click(20, 20);
  // The click's commands run in the order listed: the dialog first, then the change to "lit",
  // which runs the rainbow declared from default to lit.
  EXPECT_EQ((Log{"dialog Hello", "rainbow default lit"}), made);
  EXPECT_EQ("lit", stateOf(m->getPiece("lamp")));
  // Without them the tree does not read.
  addFile("q.tree", text);
  // The same tree on a module built by its plain constructor. The error comes when the puzzle is
  // pushed, not when it is constructed.
  Puzzle* bare = new Puzzle("q.tree");
  bare->adoptListener(new PuzzleColors(bare));
  EXPECT_EQ("FatalErrorException: q.tree: Command Type [dialog] not found\n", failure([&] { app->pushMode(bare); }));
  // The log is a local variable, so the global must not keep pointing at it after the test
  // returns.
  g_factoryLog = nullptr;
}

TEST_F(PuzzleColorsTest, TheTipIsOfferedEveryPlayAndShownOnceWithTipsForcedOn) {
  profile->setTipsEnabled(false);
  // Opens directly instead of through play(), which would mark the tip as shown.
  open<PuzzleColors>(colorTree(), [](Puzzle* p) { return new PuzzleColors(p); });
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(nullptr, tip);
  // The tip appears although the player has tips turned off, and that setting reads as off even
  // while the tip is up.
  EXPECT_FALSE(profile->areTipsEnabled());
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipGhostVisionPuzzle"));
  tip->onCallback(0, 0);
  EXPECT_EQ(puzzle, app->getTopMode());
  // A second play: no tip, and the player's choice stays.
  profile->setTipsEnabled(true);
  open<PuzzleColors>(colorTree(), [](Puzzle* p) { return new PuzzleColors(p); });
  EXPECT_EQ(puzzle, app->getTopMode());
  EXPECT_TRUE(profile->areTipsEnabled());
}

}  // namespace
