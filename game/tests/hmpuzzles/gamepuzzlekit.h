// The game's framework puzzles under test: the game over the dialog packs
// (profile, tips, cursor contexts), tree files and pictures written by the
// tests into memory, a puzzle whose module the test makes, puzzle sounds
// that log their use, and mouse input through the application on the fake
// clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "failurekit.h"
#include "dialogtestkit.h"
#include "imagetestutil.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzleparts.h"
#include "puzzles/puzzlephases.h"
#include "qel2/resource.h"

namespace gamepuzzletest {

using Qel::List;
using Qel::SmartPtr;
using Qel::String;
using Log = std::vector<std::string>;

using failurekit::failure;

// Logs its name when played.
class LogSound : public SoundSample {
 public:
  LogSound(Log* log, const char* name) : SoundSample(name), m_pLog(log), m_sName(name) {}
  void play() override { m_pLog->push_back(m_sName); }
  void playLooped() override { m_pLog->push_back(m_sName + " loop"); }
  void stop() override {}

 private:
  Log* m_pLog;
  std::string m_sName;
};

inline std::string idOf(const SmartPtr<PuzzlePiece>& p) { return p ? p->getId().getChars() : "null"; }
inline std::string stateOf(const SmartPtr<PuzzlePiece>& p) {
  return p && p->getCurrentState() ? p->getCurrentState()->getId().getChars() : "null";
}

class GamePuzzleTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    start();
    files = new Qel::MemoryResourceProvider();
    app->addResourceProvider(files, false);
    below = new GameMode();
    app->pushMode(below);
    picture("tile", 40, 40, Color(90, 160, 40, 255));
  }

  void addFile(const char* name, const std::string& text) {
    auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
    if (!text.empty()) std::memcpy(r->getData(), text.data(), text.size());
    files->addResource(name, r);
  }
  // An opaque PNG picture of one colour.
  void picture(const char* name, int w, int h, Color c) {
    addFile((std::string(name) + ".png").c_str(), imagetest::makePng(w, h, 6, imagetest::solid(c)));
  }

  // A puzzle of the tree whose module make() builds, pushed and played up
  // to its play phase; the named sounds log into log.
  template <class Module>
  Module* open(const std::string& tree, const std::function<Module*(Puzzle*)>& make,
               const std::vector<std::string>& sounds = {}) {
    addFile("p.tree", tree);
    puzzle = new Puzzle("p.tree");
    Module* module = make(puzzle);
    puzzle->adoptListener(module);
    app->pushMode(puzzle);
    for (const std::string& s : sounds) puzzle->addSfx(s.c_str(), SmartPtr<SoundSample>(new LogSound(&log, s.c_str())));
    frames(2);
    return module;
  }

  void click(int x, int y, int button = 1) {
    app->dispatchMouseMove(x, y, true);
    app->dispatchMouseButtonDown(button, x, y);
    app->dispatchMouseButtonUp(button, x, y);
  }
  // A press, a move past the click distance and a release at (x2, y2).
  void drag(int x1, int y1, int x2, int y2) {
    app->platform->setMouseButtonDown(1, true);
    app->dispatchMouseButtonDown(1, x1, y1);
    frame(300);
    app->dispatchMouseMove(x2, y2, true);
    app->platform->setMouseButtonDown(1, false);
    app->dispatchMouseButtonUp(1, x2, y2);
  }
  Log take() {
    Log out = log;
    log.clear();
    return out;
  }
  bool inPlay() { return dynamic_cast<PhasePlay*>(puzzle->getPhase()) != nullptr; }
  // Steps frames while play lasts (the puzzle is still alive when its
  // ending begins); true when the ending came within the frames.
  bool playEndsWithin(int count) {
    for (int i = 0; i < count && inPlay(); ++i) frame();
    return dynamic_cast<PhaseEnding*>(puzzle->getPhase()) != nullptr;
  }

  Qel::MemoryResourceProvider* files = nullptr;  // owned by the app
  GameMode* below = nullptr;                     // owned by the app
  Puzzle* puzzle = nullptr;                      // owned by the app
  Log log;
};

}  // namespace gamepuzzletest
