// The game's "dialog" command and "rainbow" transition on a puzzle whose
// module registers their factories, and CountedEvent.
#include <gtest/gtest.h>

#include "hmdialog.h"
#include "puzzlehostkit.h"
#include "hmpuzzles/hmpuzzlecommands.h"
#include "puzzles/treereader.h"

using namespace puzzlehost;

namespace {

// Logs the names of the sounds the piece actions play.
class LogSound : public SoundSample {
 public:
  LogSound(std::vector<std::string>* log, const char* name) : SoundSample(name), m_pLog(log), m_sName(name) {}
  void play() override { m_pLog->push_back(m_sName); }

 private:
  // Borrowed from the fixture, so the vector must outlive the sound.
  std::vector<std::string>* m_pLog;
  std::string m_sName;
};

// Reads its tree and lets clicks run the pieces' actions; registers the
// game's factories.
class FactoryModule : public PzDifferencesBase {
 public:
  // The factories are registered in the constructor because the init phase already parses the
  // tree, whose pieces name the dialog and rainbow types.
  explicit FactoryModule(Puzzle* p) : PzDifferencesBase(p) {
    registerCommandFactory(SmartPtr<PuzzlePieceCommandFactory>(new HMCommandFactory(this)));
    registerTransitionFactory(SmartPtr<PuzzlePieceTransitionFactory>(new HMTransitionFactory(this)));
  }
  // Init parses the tree and is completed at once, as is any other phase except play. Play returns
  // early without reporting completion, which keeps the puzzle there for the tests to click in.
  void phaseChanged(Phase*, Phase* n) override {
    if (dynamic_cast<PhaseInit*>(n)) parseTree(getPuzzle()->getRootObject());
    if (dynamic_cast<PhasePlay*>(n)) {
      state = new EmptyState(this);
      // The state does nothing by itself; the module is its input handler, and that is how clicks
      // get to the pieces.
      state->addInputHandler(this);
      n->registerState(state.get());
      getPuzzle()->requestStateChange(state);
      return;
    }
    getPuzzle()->phaseCompleted(this);
  }
  SmartPtr<State> state;
};

std::string sfx(const char* name) { return std::string("{ type = sfx, name = ") + name + " }"; }

// A piece going from "grey" to "color" with a rainbow of the speed.
std::string rainbowPiece(const char* id, int x, const char* colorImages, const std::string& speed) {
  // colorImages and speed are pasted into the tree as text, so the first may be one name or a
  // bracketed list, and the second is either empty or a whole ", speed = 200" with its leading
  // comma. The action bound to leaving "grey" plays a and the general one plays b, so the log
  // shows which ran and in what order.
  return std::string("{ id = ") + id + ", position = [" + std::to_string(x) +
         ", 100], startstate = grey, states = {\n"
         "  grey = { image = spot, actions = { onClick = { commands = [ { type = stateChange, target = " +
         id + ", state = color } ] } } }\n  color = { image = " + colorImages +
         ", actions = { \"onRainbowEnd!grey\" = { commands = [ " + sfx("a") + " ] }, onRainbowEnd = { commands = [ " +
         sfx("b") + " ] } } }\n }\n transitions = [ { type = rainbow, from = grey, to = color, color = red" + speed +
         " } ] }\n";
}

std::string dialogPiece(const char* id, int x, const char* key) {
  // A null key leaves the id entry out of the command altogether, which differs from an id that
  // has no text.
  return std::string("{ id = ") + id + ", position = [" + std::to_string(x) +
         ", 400], startstate = s, states = { s = { image = spot, actions = { onClick = { commands = [ { type = "
         "dialog" +
         (key ? std::string(", id = ") + key : std::string()) + " } ] } } } } }\n";
}

class PieceCommandTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Only "slow" has two pictures of different widths, and only "fast" gives a speed; "bare"
    // reveals an empty list. The four dialog pieces cover a line with a speaker, no id, a line
    // without a speaker and an unknown id.
    begin({{"wide.png", png(400, 40, 10, 200, 10)},
           {"narrow.png", png(100, 40, 10, 10, 200)},
           {"rainbow_control_red.emitter", "image spot\nemissionrate 10\nmaxparticles 5\nlifetimerange 9 9\n"},
           {"pz_r.tree", tree(rainbowPiece("slow", 0, "[wide, narrow]", "") +
                                  rainbowPiece("fast", 450, "wide", ", speed = 200") +
                                  rainbowPiece("bare", 900, "[]", "") + dialogPiece("d1", 100, "greeting") +
                                  dialogPiece("d2", 300, nullptr) + dialogPiece("d3", 500, "plain") +
                                  dialogPiece("d4", 700, "nosuchline"),
                              "offset = [0, 0]")}});
    // The tree asks for "greeting" and "plain" in lower case, yet the entries are stored under
    // upper-case keys.
    app->getStringTable().set("GREETING", "ann|Hello there");
    app->getStringTable().set("PLAIN", "The door is locked.%bob|Who is there?");
    puzzle = new Puzzle("pz_r.tree");
    module = new FactoryModule(puzzle);
    // The puzzle takes hold of the module here; the fixture keeps plain pointers to both, good
    // only while the puzzle lives.
    puzzle->adoptListener(SmartPtr<PuzzleListener>(module));
    app->pushMode(puzzle);
    frame(10);
    for (const char* n : {"a", "b"}) puzzle->addSfx(n, SmartPtr<SoundSample>(new LogSound(&log, n)));
  }
  std::vector<std::string> take() {
    // Swapping empties the log, so a later check sees only the sounds played since this call.
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  // Clicks the centre of the first sprite of the piece's current state, so that state needs a
  // picture: "bare" can be clicked while grey but not once it has turned to color.
  void clickPiece(const char* id) { clickOn(spriteOf(module, id)); }

  Puzzle* puzzle = nullptr;
  FactoryModule* module = nullptr;
  std::vector<std::string> log;
};

TEST_F(PieceCommandTest, FactoriesAnswerTheirExactNames) {
  HMCommandFactory commands(module);
  HMTransitionFactory transitions(module);
  EXPECT_TRUE(commands.hasCommandType("dialog"));
  EXPECT_FALSE(commands.hasCommandType("Dialog"));
  EXPECT_TRUE(transitions.hasTransitionType("rainbow"));
  EXPECT_FALSE(transitions.hasTransitionType("Rainbow"));
  // A type the factory does not know gives an empty pointer here, whereas the transition factory
  // below throws.
  EXPECT_FALSE(commands.createCommand("sfx", nullptr, SmartPtr<PuzzlePieceAction>()));
  TreeReader fadeTree("type = fadeIn\nfrom = a\nto = b\n");
  SmartPtr<Object> fade = fadeTree.getRoot();
  // The name passed is "rainbow" both times; it is the type written in the tree that decides, so
  // fadeIn is refused.
  EXPECT_EQ("FatalErrorException: Transitions type not found\n",
            failure([&] { transitions.createTransition("rainbow", fade.get(), module->getPiece("slow")); }));
  TreeReader plainTree("type = rainbow\n");
  SmartPtr<Object> plain = plainTree.getRoot();
  SmartPtr<PPTransition> transition = transitions.createTransition("rainbow", plain.get(), module->getPiece("slow"));
  auto* made = dynamic_cast<PPTrnRainbow*>(transition.get());
  ASSERT_NE(made, nullptr);
  // With no speed in the tree the transition falls back to 100, the figure the timing of "slow"
  // rests on.
  EXPECT_FLOAT_EQ(100.0f, made->getSpeed());
}

// The time is the widest picture over the speed: "slow" takes 400 / 100 = 4 s, its 100 wide
// picture making no difference, and "fast" takes 400 / 200 = 2 s.
TEST_F(PieceCommandTest, TheRainbowRevealsTakeWidthOverSpeedThenTheEndActionsRun) {
  const struct {
    const char* piece;
    int ms;  // the widest picture over the speed
    int pictures;
  } cases[] = {{"slow", 4000, 2}, {"fast", 2000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.piece);
    // Counted before the click so that only the new particles are compared: two pictures with 5
    // each make 10 for "slow", one makes 5 for "fast".
    const int particles = puzzle->getParticles().size();
    clickPiece(c.piece);
    EXPECT_EQ(5 * c.pictures, puzzle->getParticles().size() - particles) << "each emitter's full count at once";
    // The two runs bracket the end: for "slow" nothing may have sounded by about 3900 ms and both
    // actions must have by 4100. The few milliseconds the click itself takes fit within the 100 ms
    // margin.
    run(c.ms - 100);
    EXPECT_TRUE(take().empty());
    run(200);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), take());
    EXPECT_EQ("color", std::string(module->getPiece(c.piece)->getCurrentState()->getId().getChars()));
  }
}

TEST_F(PieceCommandTest, FinishingTheRainbowRunsTheEndActionsAtOnceAndNoPicturesNeverEnd) {
  clickPiece("slow");
  // No frame runs between finish() and the check, so the end actions have to run inside the call.
  module->getPiece("slow")->getCurrentTransition()->finish();
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), take());
  clickPiece("bare");
  // With no picture to reveal the end never comes; 10 s is well past the 4 s that "slow" needs.
  run(10000);
  EXPECT_TRUE(take().empty());
}

TEST_F(PieceCommandTest, ASecondDialogCommandClosesTheFirst) {
  clickPiece("d1");
  HMDialog* first = DialogPieceCommand::getCurrentDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(puzzle, first->getParentMode());
  EXPECT_EQ("ann|Hello there", std::string(first->getText().getChars()));
  // Switched on by hand so that the check after the second click can show that replacing a dialog
  // turns it off.
  getCursorManager()->setContext("HMHourglass", true);
  clickPiece("d3");
  HMDialog* second = DialogPieceCommand::getCurrentDialog();
  EXPECT_NE(first, second);
  // The first dialog is still read after being replaced, so closing must detach it without
  // destroying it right away.
  EXPECT_EQ(nullptr, first->getParentMode());
  EXPECT_EQ(puzzle, second->getParentMode());
  EXPECT_FALSE(getCursorManager()->getContextOn("HMHourglass"));
  // The player closes it: detached, and the busy cursor off although it was off.
  auto* command = dynamic_cast<DialogPieceCommand*>(
      module->getPiece("d3")->getCurrentState()->getAction("onClick")->getCommands().get(0).get());
  ASSERT_NE(command, nullptr);
  // The dialog to close travels as the callback's value, cast to an integer.
  command->onCallback(0, reinterpret_cast<intptr_t>(second));
  EXPECT_EQ(nullptr, second->getParentMode());
  EXPECT_FALSE(getCursorManager()->getContextOn("HMHourglass"));
}

// A line without a speaker shows as a plain line; an id the string table
// lacks (or none at all) is logged and shows nothing.
TEST_F(PieceCommandTest, APlainLineShowsWithoutASpeakerAndAMissingTextShowsNothing) {
  for (const char* piece : {"d4", "d2"}) {
    SCOPED_TRACE(piece);
    clickPiece(piece);
    run(600);
    EXPECT_EQ(nullptr, DialogPieceCommand::getCurrentDialog());
  }
  // A missing text shows nothing on screen, so the log file is where the two cases can be told
  // apart.
  const std::string log = TempHome::read(home / "test.log");
  EXPECT_NE(log.find("Dialog command: no text for id 'nosuchline'"), std::string::npos) << log;
  EXPECT_NE(log.find("Dialog command: no text for id ''"), std::string::npos) << log;
  try {
    clickPiece("d3");
    run(600);
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  HMDialog* shown = DialogPieceCommand::getCurrentDialog();
  ASSERT_NE(shown, nullptr);
  // The speaker "none" is put in front of a text that starts without one. The % splits the text
  // into two groups, and the second keeps its own speaker, bob.
  EXPECT_EQ("none|The door is locked.%bob|Who is there?", std::string(shown->getText().getChars()));
  EXPECT_EQ(2, shown->getLineGroups().size());
  EXPECT_TRUE(shown->isReady());
  // Nothing to show leaves the shown dialog alone.
  module->getPiece("d4")->getCurrentState()->getAction("onClick")->getCommands().get(0)->apply();
  EXPECT_EQ(shown, DialogPieceCommand::getCurrentDialog());
  EXPECT_EQ(puzzle, shown->getParentMode());
}

TEST_F(PieceCommandTest, TheCurrentDialogIsClearedWhenItsPuzzleGoes) {
  clickPiece("d1");
  ASSERT_NE(nullptr, DialogPieceCommand::getCurrentDialog());
  // The current dialog is reached through a static call, not through the puzzle, so it must be
  // cleared or it would outlast the mode it belongs to.
  puzzle->endMode();
  frame(10);
  frame(10);
  EXPECT_EQ(nullptr, DialogPieceCommand::getCurrentDialog());
}

TEST(CountedEvent, FiresOnceOnTheLastOfItsCallbacks) {
  Owner target;
  SmartPtr<CountedEvent> event(new CountedEvent(&target, 7, 9));
  std::vector<std::unique_ptr<SpriteController>> handed;
  // Each newCallback() raises the count by one, and the caller owns the controller it gets.
  for (int i = 0; i < 3; ++i) handed.emplace_back(event->newCallback());
  EXPECT_EQ(3, event->getCount());
  event->onCallback(0, 0);
  event->onCallback(0, 0);
  EXPECT_TRUE(target.calls.empty());
  event->onCallback(0, 0);
  // Two calls leave the target alone and the third reaches it with the id 7 and value 9 given at
  // construction, not the zeros passed to onCallback().
  EXPECT_EQ(std::vector<std::string>{"7"}, target.calls);
  EXPECT_EQ(9, target.values.back());
}

}  // namespace
