/*
 * Runs whole puzzles in a test app and checks how phases, listeners, states and the ending
 * sequence move them along. A test writes a tree script, builds the puzzle with make(), attaches
 * its listeners and pushes the puzzle, which reads the script and enters the init phase. After
 * that frame() and run() drive it: a phase lasts until its listeners have reported it, and the
 * next one starts on an update. The recording helpers append to one shared list of strings, so the
 * order of calls across listeners, states and input handlers can be compared as a whole.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "anim/appearancecontrollers.h"

#include "core/gameapp.h"
#include "imagetestutil.h"
#include "puzzles/endstate.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlephases.h"
#include "puzzles/suspendablemode.h"
#include "treepuzzletestkit.h"

namespace {

using namespace treepuzzletest;

// Names a phase by trying one cast after the other. A null pointer fails every cast and gives
// "none", which is how the log shows that there was no phase before init.
std::string phaseName(Phase* p) {
  if (dynamic_cast<PhaseInit*>(p)) return "init";
  if (dynamic_cast<PhasePlay*>(p)) return "play";
  if (dynamic_cast<PhaseEnding*>(p)) return "ending";
  if (dynamic_cast<PhaseClose*>(p)) return "close";
  return "none";
}

// Records the phases it hears; reports them unless told to hold one.
class RecListener : public PuzzleListener {
 public:
  // Constructing the listener with the puzzle is what attaches it; the tests make no further call.
  // The event list belongs to the fixture and is shared, so the name tells the entries of several
  // listeners apart.
  RecListener(Puzzle* p, std::vector<std::string>* e, const char* n) : PuzzleListener(p), events(e), name(n) {}
  void phaseChanged(Phase* o, Phase* n) override {
    events->push_back(name + " " + phaseName(o) + ">" + phaseName(n));
    // The base class call is what reports the phase as completed, so leaving it out keeps the
    // puzzle in the phase named by hold. The default empty hold matches no name that phaseName()
    // returns, so nothing is held.
    if (phaseName(n) != hold) PuzzleListener::phaseChanged(o, n);
  }
  void puzzleClosed() override { events->push_back(name + " closed"); }
  void stateCompleted(State*) override { events->push_back(name + " stateCompleted"); }
  std::vector<std::string>* events;
  std::string name;
  std::string hold;
};

// A state that records what reaches its hooks.
class RecState : public State {
 public:
  // The owner is the listener that hears stateCompleted() once this state has finished.
  RecState(PuzzleListener* owner, std::vector<std::string>* e, const char* n) : State(owner), events(e), name(n) {}
  // Returning true marks the key as taken. A false from State::onKeyDown() therefore means that
  // the call never got as far as this hook.
  bool stateKeyDown(int key, int) override {
    events->push_back(name + " key " + std::to_string(key));
    return true;
  }
  bool stateMouseButtonDown(int, int, int) override {
    events->push_back(name + " down");
    return true;
  }
  void stateUpdate(float) override { events->push_back(name + " update"); }
  // The suffix " null" records that no state was current before this one, so the first state can
  // be told from one that replaces another.
  void enter(SmartPtr<State> previous) override { events->push_back(name + " enter" + (previous ? "" : " null")); }
  void exit(SmartPtr<State>) override { events->push_back(name + " exit"); }
  std::vector<std::string>* events;
  std::string name;
};

// Plays a fixed channel whose end the test decides.
class FakeSound : public SoundSample {
 public:
  // The counter shows how often a step started the sound, and the playing flag lets a test stretch
  // or end the sound without waiting for real audio.
  FakeSound() : SoundSample("fake") {}
  void play() override { ++plays; }
  bool isPlaying() override { return playing; }
  int plays = 0;
  bool playing = false;
};

class PuzzleTest : public TreePuzzleTest {
 protected:
  // The base fixture has to be set up first, because the pictures and scripts below are added to
  // what it prepares.
  void SetUp() override {
    TreePuzzleTest::SetUp();
    // Pictures loaded by name, so that they know their names.
    picture("bg0", 200, 100);
    // All three backgrounds measure 200 x 100, which the bounds check further down relies on: at
    // the offset (100, 50) they reach to (300, 150).
    picture("bg1", 200, 100);
    picture("bg2", 200, 100);
    picture("fg0", 50, 50);
    picture("fg1", 50, 50);
    picture("star", 10, 10);
    // The emitter shoots the picture "star", so that picture has to exist under this name before
    // an ending step uses the emitter.
    addFile("spark.emi", "image star\n");
  }
  void picture(const char* name, int w, int h) {
    addFile((std::string(name) + ".png").c_str(), imagetest::makePng(w, h, 6, imagetest::solid(Color(90, 160, 40, 255))));
  }
  // Only creates the puzzle. The script is read when the puzzle is pushed, so a test can attach
  // listeners in between and have them hear the init phase. A test that does not push the puzzle
  // has to delete it.
  Puzzle* make(const std::string& script = "puzzle = { }\n") {
    addFile("p.tree", script);
    puzzle = new Puzzle("p.tree");
    return puzzle;
  }
  // The listener for the ending joins while the script is read, after those a test attached before
  // the push, so it is the last in the list. Call this only after the push and with a script that
  // has a mode, since the index size - 1 needs a list that is not empty.
  EndStateListener* endListener() {
    List<PuzzleListener*> l = puzzle->getPuzzleListeners();
    return dynamic_cast<EndStateListener*>(l[l.size() - 1]);
  }
  // The host mode lies under the puzzle, so it is on top again once the puzzle has left the mode
  // stack.
  bool ended() { return app->getTopMode() == host; }

  Puzzle* puzzle = nullptr;  // owned by the app once pushed
  std::vector<std::string> ev;
};

// Follows a puzzle whose listeners all report at once. The push enters init, then three updates
// lead to play, ending and close, and a fourth one removes the puzzle.
TEST_F(PuzzleTest, DefaultListenersRunThePhasesOnePerUpdate) {
  make();
  RecListener a(puzzle, &ev, "a");
  // Index 0 stands for no phase yet. The tests below see 2 in play, 3 in the ending and 4 in
  // close.
  EXPECT_EQ(0, puzzle->getPhaseIndex());
  EXPECT_NE(0, puzzle->getFlags() & GameMode::FLAG_SEE_THROUGH);
  List<SmartPtr<ISpriteContainer>> groups = puzzle->getRootGroup()->getElements();
  // The root has five groups with the indexes 0 to 4, which is also the range addSpriteContainer()
  // accepts.
  ASSERT_EQ(5, groups.size());
  EXPECT_EQ(String("PuzzleRoot"), puzzle->getRootGroup()->getName());
  EXPECT_EQ(String("PuzzleGroup[4]"), static_cast<SpriteGroup*>(groups[4].get())->getName());

  app->pushMode(puzzle);
  EXPECT_EQ((std::vector<std::string>{"a none>init"}), ev);
  frame(10);
  frame(10);
  frame(10);
  EXPECT_EQ((std::vector<std::string>{"a none>init", "a init>play", "a play>ending", "a ending>close"}), ev);
  // Entering the close phase does not yet end the mode; that takes one more update, in which the
  // listeners hear puzzleClosed().
  EXPECT_FALSE(ended());
  frame(10);
  EXPECT_TRUE(ended());
  EXPECT_EQ("a closed", ev.back());
  EXPECT_EQ(5u, ev.size());
}

// The puzzle waits for every listener separately: a reports play and b does not, so five updates
// change nothing and b alone remains in the waiting list.
TEST_F(PuzzleTest, ASilentListenerHoldsThePhaseAndId0ReleasesIt) {
  make();
  RecListener a(puzzle, &ev, "a"), b(puzzle, &ev, "b");
  b.hold = "play";
  app->pushMode(puzzle);
  for (int i = 0; i < 5; ++i) frame(10);
  EXPECT_EQ(2, puzzle->getPhaseIndex());
  EXPECT_EQ(1, puzzle->getWaitingListeners().size());
  // A second report is an error.
  EXPECT_EQ("FatalErrorException: List index out of range : -1 (have 1)", failure([&] { puzzle->phaseCompleted(&a); }));
  // A callback with id 0 stands in for the report that b withholds. The phase itself still changes
  // only on the next update.
  puzzle->onCallback(0, 0);
  frame(10);
  EXPECT_EQ(3, puzzle->getPhaseIndex());
}

// The key code 27 is Escape. The puzzle takes it and passes the id 77 and the data 5 to the target
// unchanged, while Return, code 13, is not taken and leaves the single recorded call as it is.
TEST_F(PuzzleTest, EscapeFiresTheOwnersCallback) {
  make();
  RecordingTarget target;
  puzzle->setCallback(&target, 77, 5);
  app->pushMode(puzzle);
  EXPECT_TRUE(puzzle->onKeyDown(27, 0));
  EXPECT_FALSE(puzzle->onKeyDown(13, 0));
  ASSERT_EQ(1u, target.calls.size());
  EXPECT_EQ(std::make_pair(77, intptr_t(5)), target.calls[0]);
}

// Answers the hint request as told and counts the requests.
class HintListener : public PuzzleListener {
 public:
  HintListener(Puzzle* p, bool a) : PuzzleListener(p), answer(a) {}
  bool triggerHint() override {
    ++asked;
    return answer;
  }
  bool answer;
  int asked = 0;
};

// The request goes from listener to listener until one returns true: the first declines, the
// second accepts and the third is not asked at all.
TEST_F(PuzzleTest, HintsStopAtTheFirstTakerAndGroupIndexesAreChecked) {
  make();
  HintListener no(puzzle, false), yes(puzzle, true), later(puzzle, true);
  EXPECT_TRUE(puzzle->triggerHint());
  EXPECT_EQ(1, no.asked);
  EXPECT_EQ(1, yes.asked);
  EXPECT_EQ(0, later.asked);
  // With five groups the last valid index is 4, so 5 is the smallest index that has to be refused.
  EXPECT_EQ("FatalErrorException: List index out of range : 5 (have 5)",
            failure([&] { puzzle->addSpriteContainer(SmartPtr<ISpriteContainer>(new SpriteContainer(sprite(0, 0))), 5, true); }));
  // The puzzle was not pushed, so the app does not own it and the test has to free it.
  delete puzzle;
}

TEST_F(PuzzleTest, ChangingStatesExitsTheOldBeforeEnteringTheNew) {
  make();
  RecListener a(puzzle, &ev, "a");
  // Holding init keeps the puzzle from moving on, so no later phase can bring in a state of its
  // own and the log contains only what the test causes.
  a.hold = "init";
  app->pushMode(puzzle);
  ev.clear();
  SmartPtr<State> s1(new RecState(&a, &ev, "s1")), s2(new RecState(&a, &ev, "s2"));
  // With no state before it, s1 is entered straight away, and the key that follows reaches it
  // without an update in between.
  puzzle->requestStateChange(s1);
  app->dispatchKeyDown(65, 0);
  // Once s2 is requested s1 is inactive, even before the next update. Key 66 is therefore refused
  // and leaves no entry in the log, and the update goes to s2 alone.
  puzzle->requestStateChange(s2);
  EXPECT_FALSE(s1->isActive());
  EXPECT_FALSE(s1->onKeyDown(66, 0));
  frame(10);
  EXPECT_EQ((std::vector<std::string>{"s1 enter null", "s1 key 65", "s1 exit", "s2 enter", "s2 update"}), ev);
  EXPECT_EQ("BadParmException: Puzzle::requestStateChange() : no state",
            failure([&] { puzzle->requestStateChange(SmartPtr<State>()); }));
  // The refused null request must leave the current state untouched.
  EXPECT_EQ(s2, puzzle->getCurrentState());
}

// Walks a state through input, finish and a second activation. An attached handler sees the input
// before the state's own hook, and finishing shuts out mouse and keys alike.
TEST_F(PuzzleTest, AFinishedStateTakesNoInputAndIsReportedOncePerActivation) {
  make();
  RecListener a(puzzle, &ev, "a");
  a.hold = "init";
  app->pushMode(puzzle);
  ev.clear();
  SmartPtr<State> s(new RecState(&a, &ev, "s"));
  apptest::RecHandler handler("h", &ev);
  // A handler that reports the event as handled stops it there, so the first click logs "h down 1"
  // but not "s down".
  handler.handles = true;
  s->addInputHandler(&handler);
  puzzle->requestStateChange(s);
  EXPECT_TRUE(s->onMouseButtonDown(1, 0, 0));  // the handler first
  s->removeInputHandler(&handler);
  EXPECT_TRUE(s->onMouseButtonDown(1, 0, 0));
  s->finishedState();
  EXPECT_FALSE(s->onMouseButtonDown(1, 0, 0));
  EXPECT_FALSE(s->onKeyDown(1, 0));
  // Three updates give a single report. The log has no "s update" either, so a finished state gets
  // no more updates through its hook.
  frame(10);
  frame(10);
  frame(10);
  EXPECT_EQ((std::vector<std::string>{"s enter null", "h down 1", "s down", "a stateCompleted"}), ev);
  // Made current again, it takes input and reports again.
  puzzle->requestStateChange(s);
  EXPECT_TRUE(s->onMouseButtonDown(1, 0, 0));
  s->finishedState();
  frame(10);
  frame(10);
  EXPECT_EQ("a stateCompleted", ev.back());
  // The count shows what back() cannot: one report for each of the two activations, although two
  // updates followed the second finish.
  EXPECT_EQ(2, std::count(ev.begin(), ev.end(), std::string("a stateCompleted")));
}

// Plays in a state of its own and reports play when the state is done.
class PlayModule : public PuzzleModule {
 public:
  explicit PlayModule(Puzzle* p) : PuzzleModule(p) {}
  void phaseChanged(Phase*, Phase* n) override {
    if (!dynamic_cast<PhasePlay*>(n)) {
      m_pPuzzle->phaseCompleted(this);
      return;
    }
    state = new EmptyState(this);
    // The phase gets a plain pointer, while the smart pointer member keeps the state alive for the
    // module. The state is registered with the phase before it is made current.
    n->registerState(state.get());
    m_pPuzzle->requestStateChange(state);
  }
  void stateCompleted(State*) override { m_pPuzzle->phaseCompleted(this); }
  SmartPtr<State> state;
};

// Suspending takes the puzzle off the mode stack without ending it. Activating the same name and
// id again yields the same object, with its phase and current state as they were.
TEST_F(PuzzleTest, APuzzleSuspendedInPlayResumesWithItsState) {
  addFile("p.tree", "puzzle = { }\n");
  SuspendableModeManager manager;
  List<String> args;
  args.add("p.tree");
  // The registry makes it with the script name; a module that joins after
  // the init phase plays.
  Puzzle* p = dynamic_cast<Puzzle*>(manager.activateSuspendableMode("Puzzle", "one", args));
  ASSERT_TRUE(p);
  EXPECT_EQ(String("p.tree"), p->getScriptName());
  // The activation has already entered init, so this module first hears the change to play on the
  // next update, and that is where it sets its state.
  PlayModule module(p);
  frame(10);
  ASSERT_EQ(2, p->getPhaseIndex());
  SmartPtr<State> state = p->getCurrentState();
  manager.suspendMode(p);
  EXPECT_EQ(host, app->getTopMode());
  EXPECT_EQ(p, manager.activateSuspendableMode("Puzzle", "one", args));
  frame(10);
  EXPECT_EQ(2, p->getPhaseIndex());
  EXPECT_EQ(state, p->getCurrentState());
  // Finishing the old state after the resume shows that the module still hears it: its report of
  // play lets the puzzle go on to the ending.
  state->finishedState();
  frame(10);
  EXPECT_EQ(3, p->getPhaseIndex());
}

// The covered puzzle still gets updates and so reaches the close phase, but it has to stay on the
// stack while another mode is above it. Once that mode has ended, the puzzle leaves within two
// updates.
TEST_F(PuzzleTest, ItsEndWaitsWhileAModeThatLetsUpdatesThroughCoversIt) {
  make();
  app->pushMode(puzzle);
  frame(10);
  frame(10);
  HostMode* tip = new HostMode();
  tip->addFlags(GameMode::FLAG_UPDATE_THROUGH);
  app->pushMode(tip);
  frame(10);
  EXPECT_EQ(4, puzzle->getPhaseIndex());
  frame(10);
  frame(10);
  EXPECT_EQ(tip, app->getTopMode());
  tip->endMode();
  frame(10);
  frame(10);
  EXPECT_TRUE(ended());
}

TEST_F(PuzzleTest, ScriptHeadLayersOffsetAndClips) {
  // The offset moves the layers and the clip rectangle, and the ending mixes known steps with an
  // unknown one. Of its five entries four become states, because the unknown type is dropped
  // rather than refused.
  make(
      "puzzle = {\n"
      "  sfx = { click = click.wav }\n"
      "  mode = {\n"
      "    offset = [100, 50]\n"
      "    backgrounds = [bg0, bg1, bg2]\n"
      "    foregrounds = [fg0, fg1]\n"
      "    cliprect = [ { image = fg1, rect = [0, 0, 10, 20] } ]\n"
      "    ending = { sequence = [\n"
      "      { type = click }\n"
      "      { type = controller, image = bg0, controller = { type = linearpath, start = [0, 0], end = [10, 0], time = 1 } }\n"
      "      { type = emitter, id = spark.emi, x = 10, y = 20, shoot = 3 }\n"
      "      { type = unknown }\n"
      "      { type = click }\n"
      "    ] }\n"
      "  }\n"
      "}\n");
  RecListener module(puzzle, &ev, "m");
  app->pushMode(puzzle);
  EXPECT_EQ(Point(100, 50), puzzle->getOffset());
  List<SmartPtr<Sprite>> bg = puzzle->getBackgrounds(), fg = puzzle->getForegrounds();
  ASSERT_EQ(3, bg.size());
  ASSERT_EQ(2, fg.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(i, bg[i]->getLayer());
    EXPECT_EQ(Point(100, 50), bg[i]->getPosition());
  }
  // The layer groups lay their sprites out in bands from the root; the
  // foregrounds keep their band over the pieces and the module's sprites
  // when the tree is laid out again.
  EXPECT_EQ(Puzzle::FOREGROUND_LAYER, fg[0]->getLayer());
  EXPECT_EQ(Puzzle::FOREGROUND_LAYER + 1, fg[1]->getLayer());
  // The piece asks for layer 1010 but is laid out right behind the three backgrounds in layers 0
  // to 2, which gives it layer 3.
  SmartPtr<Sprite> piece(new Sprite(app->createImage(10, 10, true), 0, 0, 1010));
  puzzle->addSpriteContainer(SmartPtr<ISpriteContainer>(new SpriteContainer(piece)), 2, true);
  EXPECT_EQ(3, piece->getLayer());
  EXPECT_EQ(Puzzle::FOREGROUND_LAYER, fg[0]->getLayer());
  EXPECT_EQ(Puzzle::FOREGROUND_LAYER + 1, fg[1]->getLayer());
  // The rectangle from the script is moved by the offset: [0, 0, 10, 20] becomes (100, 50) to
  // (110, 70). It applies only to the sprite whose image it names.
  EXPECT_EQ(Rect(100, 50, 110, 70), fg[1]->getClipRect());
  EXPECT_FALSE(fg[0]->hasClipRect());
  EXPECT_EQ(bg[0], puzzle->getSprite("bg0"));
  EXPECT_FALSE(puzzle->getSprite("none"));
  Rect bounds;
  puzzle->getBackgroundBounds(bounds);
  EXPECT_EQ(Rect(100, 50, 300, 150), bounds);
  EXPECT_TRUE(puzzle->getSfx("click"));
  EXPECT_FALSE(puzzle->getSfx("other"));
  // Group 0 is the one that holds the backgrounds.
  EXPECT_EQ(3, static_cast<SpriteGroup*>(puzzle->getRootGroup()->getElements()[0].get())->getElements().size());

  // The ending listener joined last, with the known steps.
  EndStateListener* end = endListener();
  ASSERT_TRUE(end);
  List<State*> states = end->getStates();
  ASSERT_EQ(4, states.size());
  ClickState* click = dynamic_cast<ClickState*>(states[0]);
  ASSERT_TRUE(click);
  EXPECT_TRUE(click->isClickable());  // no minimum time

  // Into the ending: the click waits for ever; the path moves by the
  // offset; the emitter shoots where its script says.
  for (int i = 0; i < 3; ++i) frame(10);
  ASSERT_EQ(3, puzzle->getPhaseIndex());
  // Ten seconds pass without a click, which shows that a click step without a maximum time does
  // not end by itself.
  for (int i = 0; i < 100; ++i) run(100);
  EXPECT_EQ(states[0], puzzle->getCurrentState().get());
  app->dispatchMouseButtonDown(1, 5, 5);
  frame(10);
  EXPECT_EQ(states[1], puzzle->getCurrentState().get());
  // The 1.2 seconds cover the path of one second and the emitter step, which finishes at once. The
  // path ends at (10, 0) plus the offset, that is (110, 50), while the particles start at (10, 20)
  // with no offset added.
  for (int i = 0; i < 12; ++i) run(100);
  EXPECT_EQ(Point(110, 50), bg[0]->getPosition());
  EXPECT_EQ(states[3], puzzle->getCurrentState().get());
  ASSERT_EQ(3, puzzle->getParticles().size());
  EXPECT_EQ(Point(10, 20), puzzle->getParticles()[0]->getPosition());
}

// Without a mode the puzzle gets no layers, no offset and no listeners, not even the one for the
// ending.
TEST_F(PuzzleTest, AScriptWithoutModeHasSoundsOnly) {
  make("puzzle = { sfx = { a = a.wav } }\n");
  app->pushMode(puzzle);
  EXPECT_TRUE(puzzle->getSfx("a"));
  EXPECT_EQ(Point(0, 0), puzzle->getOffset());
  EXPECT_EQ(0, puzzle->getBackgrounds().size());
  EXPECT_EQ(0, puzzle->getPuzzleListeners().size());
  EXPECT_TRUE(puzzle->getRootObject());
}

// Each script breaks one rule, and the message has to begin with the script's name. That name is
// counted up in the loop, so the numbers in the expected texts depend on the order of the table: a
// new case belongs at the end, or the later numbers have to move.
TEST_F(PuzzleTest, ScriptErrorsNameTheKey) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"other = 1\n", "bad1: Puzzle script: missing object 'puzzle'"},
      {"puzzle = { mode = { cliprect = [ { image = bg0 } ] } }\n", "bad2: Puzzle script: missing array 'rect'"},
      {"puzzle = { mode = { cliprect = [ { image = nope, rect = [0, 0, 1, 1] } ] } }\n",
       "bad3: Puzzle script: no sprite shows the image 'nope' of 'cliprect'"},
      {"puzzle = { mode = { ending = { sequence = [ { type = sfx, id = boom } ] } } }\n",
       "bad4: Puzzle script: unknown sound id 'boom' of 'sfx'"},
      {"puzzle = { mode = { ending = { sequence = [ { type = sprite } ] } } }\n",
       "bad5: Puzzle script: missing literal 'image'"},
      {"puzzle = { mode = { ending = { sequence = [ { image = x } ] } } }\n", "bad6: Puzzle script: missing literal 'type'"},
      {"puzzle = { mode = { ending = { sequence = [ { type = controller, image = nope, controller = { type = fade } } ] } } }\n",
       "bad7: Puzzle script: no sprite shows the image 'nope' of 'controller'"},
      {"puzzle = { mode = { ending = { sequence = [ { type = controller, image = x } ] } } }\n",
       "bad8: Puzzle script: missing object 'controller'"},
      // The controller read before the error is freed (the sanitizer build tells).
      {"puzzle = { mode = { ending = { sequence = [ { type = controller, controller = { type = fade } } ] } } }\n",
       "bad9: Puzzle script: missing literal 'image'"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string name = "bad" + std::to_string(++n);
    addFile(name.c_str(), c.script);
    Puzzle* p = new Puzzle(name.c_str());
    // The constructor does not read the script, so the error comes out of the push.
    EXPECT_EQ(std::string("FatalErrorException: ") + c.error, failure([&] { app->pushMode(p); }));
    // A push that threw may still have left the puzzle on the stack. It is ended here, and the
    // update after it lets that take effect before the next case.
    if (app->getTopMode() == p) p->endMode();
    frame(10);
  }
}

// The script lists no backgrounds, so only the sprite step can provide a sprite that shows bg0. It
// must be there while the controller step is being read; otherwise the error about a missing
// sprite seen in the table above would come up.
TEST_F(PuzzleTest, AControllerStepMayAnimateTheSpriteOfAnEarlierSpriteStep) {
  addFile("later",
          "puzzle = { mode = { ending = { sequence = [ { type = sprite, image = bg0, alpha = 0 }\n"
          "{ type = controller, image = bg0, controller = { type = fade, start = 0, end = 1, time = 0.5 } } ] } } }\n");
  Puzzle* p = new Puzzle("later");
  EXPECT_EQ("", failure([&] { app->pushMode(p); }));
  if (app->getTopMode() == p) p->endMode();
  frame(10);
}

TEST_F(PuzzleTest, AMemberWithoutAValueIsAScriptError) {
  // A bare name in the sound table leaves a member with no value.
  addFile("bare", "puzzle = {\n sfx = { a = ok, bare }\n mode = { offset = [1, 2] }\n}\n");
  Puzzle* p = new Puzzle("bare");
  // A result of 0 from find() means that the message starts with this text. The key named after it
  // is left open.
  EXPECT_EQ(0u, failure([&] { app->pushMode(p); }).find("FatalErrorException: bare: Puzzle script: missing literal"));
  if (app->getTopMode() == p) p->endMode();
  frame(10);
}

TEST_F(PuzzleTest, ParseControllerBuildsTheTreeAndSkipsUnknownChildren) {
  make("puzzle = { mode = { offset = [100, 50] } }\n"
       "c = { type = queue, data = [ { type = fade }, { type = what }, { type = layer, layer = 7 } ] }\n"
       "u = { type = what }\n");
  RecListener holder(puzzle, &ev, "h");
  // Keeps the puzzle in init, so that the sprite and its controller can be watched without a phase
  // change getting in the way.
  holder.hold = "init";
  app->pushMode(puzzle);
  // A second init phase that does not take part in the puzzle's own run; it only lends its parser.
  PhaseInit init(puzzle);
  EXPECT_EQ(nullptr, init.parseController(puzzle->getRootObject()->get("u")->asObject()));
  SpriteController* c = init.parseController(puzzle->getRootObject()->get("c")->asObject());
  SCQueue* queue = dynamic_cast<SCQueue*>(c);
  ASSERT_TRUE(queue);
  // Three children were given and the unknown one is left out, so the layer controller moves up to
  // index 1.
  ASSERT_EQ(2, queue->getControllerCount());
  EXPECT_TRUE(dynamic_cast<SCLinearFade*>(queue->getController(0)));
  EXPECT_TRUE(dynamic_cast<SCSetZOrder*>(queue->getController(1)));
  // A fade without keys: 0 to 1 in a second.
  SmartPtr<Sprite> s = sprite(0, 0, 20, 20, 0, false);
  puzzle->addSprite(s);
  s->addController(c);
  // Half of the one-second fade gives an alpha of 0.5. After 1.1 seconds in all the fade is over
  // and the queue has gone on to the controller that sets layer 7.
  run(500);
  EXPECT_NEAR(0.5f, s->getAlpha(), 0.01f);
  run(600);
  EXPECT_EQ(7, s->getLayer());
}

// Starts puzzles that are already in their ending. Its tests pass only the list of steps and then
// watch the index of the current one.
class EndSequenceTest : public PuzzleTest {
 protected:
  // A puzzle in its ending with the sequence given.
  void play(const std::string& steps) {
    // The script has to declare "boom", because a sound step with an unknown id is refused when
    // the script is read.
    make("puzzle = { sfx = { boom = boom.wav }\n mode = { backgrounds = [bg0]\n ending = { sequence = [" + steps +
         "] } } }\n");
    app->pushMode(puzzle);
    sound = new FakeSound();
    // The fake replaces the declared sound after the script has been read and before the ending
    // starts, so a sound step that runs from now on plays the fake.
    puzzle->addSfx("boom", sound);
    frame(10);
    frame(10);
    // A failed ASSERT leaves only this helper, so the calling test would still run on.
    ASSERT_EQ(3, puzzle->getPhaseIndex());
  }
  // Gives the position of the current state among the steps, counted from 0. It relies on the
  // ending's listener being the last one.
  int current() {
    List<State*> states = endListener()->getStates();
    return states.indexOf(puzzle->getCurrentState().get());
  }
  SmartPtr<FakeSound> sound;
};

// Steps with nothing to wait for take one update each, so three steps need three updates. The
// sound starts as soon as its step becomes current, not when the step is finished.
TEST_F(EndSequenceTest, InstantStepsReportOnTheNthUpdate) {
  addFile("fg.emi", "image fg0\n");
  play("{ type = sprite, image = star, layer = 9, alpha = 0.5 }, { type = sfx, id = boom }, "
       "{ type = emitter, id = fg.emi, shoot = 2 }");
  EXPECT_EQ(0, current());
  frame(10);
  EXPECT_EQ(1, current());
  EXPECT_EQ(1, sound->plays);
  frame(10);
  EXPECT_EQ(2, current());
  EXPECT_EQ(3, puzzle->getPhaseIndex());
  frame(10);  // the third report: the puzzle moves on in the same update
  EXPECT_EQ(4, puzzle->getPhaseIndex());
  SmartPtr<Sprite> star = puzzle->getSprite("star");
  ASSERT_TRUE(star);
  EXPECT_EQ(0.5f, star->getAlpha());
  // The step's container is the last of layer group 3.
  List<SmartPtr<ISpriteContainer>> group3 =
      static_cast<SpriteGroup*>(puzzle->getRootGroup()->getElements()[3].get())->getElements();
  ASSERT_EQ(1, group3.size());
  // The sprite step shows its picture in group 3, apart from the backgrounds in group 0.
  EXPECT_EQ(star, static_cast<SpriteContainer*>(group3[0].get())->getSprite());
  EXPECT_EQ(2, puzzle->getParticles().size());
}

// Clicks at 0 and at 1.9 seconds come before the minimum of 2 seconds and are dropped, not saved
// up: after the limit has passed, a new click is needed, here at about 2.1 seconds.
TEST_F(EndSequenceTest, ClickStepTakesClicksAfterItsMinimumTime) {
  play("{ type = click, minTime = 2, maxTime = 5 }, { type = click }");
  app->dispatchMouseButtonDown(1, 5, 5);
  run(1900);
  app->dispatchMouseButtonDown(1, 5, 5);
  frame(10);
  EXPECT_EQ(0, current());
  run(200);
  app->dispatchMouseButtonDown(1, 5, 5);
  frame(10);
  EXPECT_EQ(1, current());
}

TEST_F(EndSequenceTest, ClickStepEndsAfterItsMaximumTimeAndWithoutLimitsWaitsForAClick) {
  play("{ type = click, minTime = 2, maxTime = 5 }, { type = click, minTime = 0, maxTime = 0 }");
  // This and the next update make 4.96 seconds, just short of the maximum of 5; the following 50
  // ms bring it to 5.01 and end the step without a click.
  run(4950);
  frame(10);
  EXPECT_EQ(0, current());
  run(50);
  frame(10);
  EXPECT_EQ(1, current());
  // A minimum and maximum of 0 mean no limits, so ten more seconds must not end the second step.
  for (int i = 0; i < 10; ++i) run(1000);
  EXPECT_EQ(1, current());
  EXPECT_EQ(3, puzzle->getPhaseIndex());
  app->dispatchMouseButtonDown(1, 5, 5);
  frame(10);
  EXPECT_EQ(4, puzzle->getPhaseIndex());
}

TEST_F(EndSequenceTest, BlockingSoundWaitsForItsEnd) {
  play("{ type = sfx, id = boom, block = true }, { type = sfx, id = boom }");
  // The first step has already started the sound when play() returns. Setting the flag before the
  // next update makes the step find it still playing.
  sound->playing = true;
  for (int i = 0; i < 5; ++i) frame(10);
  EXPECT_EQ(0, current());
  sound->playing = false;
  frame(10);
  frame(10);
  EXPECT_EQ(1, current());
  // Each of the two steps starts the sound once; waiting does not start it again.
  EXPECT_EQ(2, sound->plays);
}

TEST_F(EndSequenceTest, MusicFadeStartsAndEndsAfterItsTime) {
  play("{ type = fadeoutsound, time = 3 }, { type = click }");
  // The fade is requested from the soundtrack as the step starts. After that the step only waits
  // out its 3 seconds: it is still current after 2.9 and over after 3.1.
  EXPECT_EQ("context None 2", app->soundtrack->calls.back());
  run(2900);
  EXPECT_EQ(0, current());
  run(200);
  frame(10);
  EXPECT_EQ(1, current());
}

// The controller acts on the existing background, found through the name of its image. The fade is
// half done after 0.5 seconds, and the step is held until the controller has finished.
TEST_F(EndSequenceTest, ControllerStepFadesTheBackgroundByItsImageName) {
  play("{ type = controller, image = bg0, controller = { type = fade, start = 1, end = 0, time = 1 } }, "
       "{ type = click }");
  SmartPtr<Sprite> bg = puzzle->getBackgrounds()[0];
  run(500);
  EXPECT_NEAR(0.5f, bg->getAlpha(), 0.05f);
  EXPECT_EQ(0, current());
  for (int i = 0; i < 8; ++i) run(100);
  EXPECT_EQ(1, current());
  EXPECT_EQ(0.0f, bg->getAlpha());
}

}  // namespace
