// Shared set-up of the piece layer tests: a Puzzle over the fake platform
// whose module is one of the framework's layer stacks, a play state that
// ends when the solutions hold, sounds that log their use, and mouse input
// through the application.
#pragma once

#include <string>
#include <vector>

#include "imagetestutil.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlephases.h"
#include "puzzles/puzzleitemhandler.h"
#include "puzzles/puzzlesolution.h"
#include "puzzles/puzzlespothandler.h"
#include "treepuzzletestkit.h"

namespace piecetest {

using namespace treepuzzletest;

using Log = std::vector<std::string>;

// Logs "<name> <verb>" for play, loop and stop.
class LogSound : public SoundSample {
 public:
  LogSound(Log* log, const char* name) : SoundSample(name), m_pLog(log), m_sName(name) {}
  void play() override { m_pLog->push_back(m_sName); }
  void playLooped() override { m_pLog->push_back(m_sName + " loop"); }
  void stop() override { m_pLog->push_back(m_sName + " stop"); }

 private:
  Log* m_pLog;
  std::string m_sName;
};

// Asks the solutions each update once its owner lets it.
class PlayState : public PuzzleSolutionHandlerState {
 public:
  PlayState(PuzzleListener* owner, const bool* solving) : PuzzleSolutionHandlerState(owner), m_pSolving(solving) {}
  void stateUpdate(float) override {
    if (*m_pSolving && m_pSolutionHandler && m_pSolutionHandler->checkAllSolutions()) finishedState();
  }

 private:
  const bool* m_pSolving;
};

inline std::string idOf(const SmartPtr<PuzzlePiece>& p) { return p ? p->getId().getChars() : "null"; }

// Reads its tree in the init phase and plays in a PlayState whose input
// goes to the dragger, then to the module.
template <class Stack>
class TestModule : public Stack {
 public:
  TestModule(Puzzle* p, Log* log) : Stack(p), m_pLog(log) {}
  void phaseChanged(Phase*, Phase* n) override {
    if (dynamic_cast<PhaseInit*>(n)) this->parseTree(this->getPuzzle()->getRootObject());
    if (dynamic_cast<PhasePlay*>(n)) {
      state = new PlayState(this, &solving);
      state->addInputHandler(this->getDragger());
      state->addInputHandler(this);
      n->registerState(state.get());
      this->getPuzzle()->requestStateChange(state);
      return;
    }
    this->getPuzzle()->phaseCompleted(this);
  }
  void stateCompleted(State*) override { this->getPuzzle()->phaseCompleted(this); }
  void onUsedWith(SmartPtr<PuzzlePiece> a, SmartPtr<PuzzlePiece> b) override {
    m_pLog->push_back("hook usedWith " + idOf(a) + " " + idOf(b));
  }
  void onWrongUsedWith(SmartPtr<PuzzlePiece> a, SmartPtr<PuzzlePiece> b) override {
    m_pLog->push_back("hook wrong " + idOf(a) + " " + idOf(b));
  }
  SmartPtr<State> state;
  bool solving = false;

 private:
  Log* m_pLog;
};

using StateStack = PSHStates<PuzzleSolutionHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>;
using SpotStack =
    PSHStates<PuzzleSolutionHandler<PuzzleSpotHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>>>;
using SetStack = PuzzlePieceSetHandler<PuzzlePieceHandler<PuzzleDragger<PuzzleModule>>>;

class PieceTest : public TreePuzzleTest {
 protected:
  void SetUp() override {
    TreePuzzleTest::SetUp();
    for (const char* n : {"red", "blue", "green", "door0", "door1"}) picture(n, 40, 40);
    picture("wide", 100, 100);
  }
  void picture(const char* name, int w, int h) {
    addFile((std::string(name) + ".png").c_str(),
            imagetest::makePng(w, h, 6, imagetest::solid(Color(90, 160, 40, 255))));
  }
  // A puzzle of the script whose module is the stack given, pushed and read.
  template <class Stack>
  TestModule<Stack>* start(const std::string& pieces, const std::string& more = "") {
    addFile("p.tree", "puzzle = {\n sfx = { a = a.wav, b = b.wav, c = c.wav, spot = s.wav }\n" + more +
                          "\n pieces = [\n" + pieces + "\n ]\n}\n");
    puzzle = new Puzzle("p.tree");
    auto* module = new TestModule<Stack>(puzzle, &log);
    puzzle->adoptListener(module);
    app->pushMode(puzzle);
    for (const char* n : {"a", "b", "c", "spot"}) puzzle->addSfx(n, SmartPtr<SoundSample>(new LogSound(&log, n)));
    frame(10);
    return module;
  }
  void click(int x, int y, int button = 1) {
    app->dispatchMouseButtonDown(button, x, y);
    app->dispatchMouseButtonUp(button, x, y);
  }
  // A press, a move past the click distance and a release at (x2, y2).
  void drag(int x1, int y1, int x2, int y2) {
    platform->setMouseButtonDown(1, true);
    app->dispatchMouseButtonDown(1, x1, y1);
    frame(300);
    app->dispatchMouseMove(x2, y2, true);
    platform->setMouseButtonDown(1, false);
    app->dispatchMouseButtonUp(1, x2, y2);
  }
  Log take() {
    Log out = log;
    log.clear();
    return out;
  }
  bool shown(const SmartPtr<PuzzlePiece>& p) {
    List<SmartPtr<Sprite>> s = p->getCurrentState()->getSprites()->getSprites();
    for (int i = 0; i < s.size(); ++i)
      if (!puzzle->hasSprite(s[i])) return false;
    return s.size() > 0;
  }

  Puzzle* puzzle = nullptr;  // owned by the app
  Log log;
};

}  // namespace piecetest
