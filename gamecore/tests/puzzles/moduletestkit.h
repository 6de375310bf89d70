// Shared set-up of the jigsaw, piece-placing and grid-rotate module tests: a
// Puzzle of a tree text whose module is the one under test, sounds that log
// their use, and mouse input through the application.
#pragma once

#include <functional>
#include <string>

#include "handlertestkit.h"
#include "qel2/random.h"

namespace moduletest {

using namespace piecetest;

// A fixed seed for every new generator while it lives.
class FixedSeed {
 public:
  explicit FixedSeed(uint32_t seed) {
    s_seed = seed;
    Qel::Random::setSeedSource([] { return s_seed; });
  }
  ~FixedSeed() { Qel::Random::setSeedSource(nullptr); }
  // A generator as the module will make it.
  static Qel::Random fresh() { return Qel::Random(); }

 private:
  static inline uint32_t s_seed = 0;
};

class ModuleTest : public PieceTest {
 protected:
  // The puzzle of the tree text inside "puzzle = { ... }", with the module
  // made for it, pushed and played to its play phase; `before` may add to
  // the puzzle before it begins.
  template <class M>
  M* open(const std::string& body, const std::function<void(Puzzle*)>& before = nullptr) {
    addFile("m.tree", "puzzle = {\n" + body + "\n}\n");
    puzzle = new Puzzle("m.tree");
    M* module = new M(puzzle);
    puzzle->adoptListener(module);
    if (before) before(puzzle);
    app->pushMode(puzzle);
    for (const char* n : {"snap", "release", "rotate", "select", "lock", "spot"})
      puzzle->addSfx(n, SmartPtr<SoundSample>(new LogSound(&log, n)));
    frame(10);
    return module;
  }
  void press(int x, int y, int button = 1) {
    if (button == 1) platform->setMouseButtonDown(1, true);
    app->dispatchMouseButtonDown(button, x, y);
  }
  void release(int x, int y, int button = 1) {
    if (button == 1) platform->setMouseButtonDown(1, false);
    app->dispatchMouseButtonUp(button, x, y);
  }
  // A press, a move and a release at once (no time passes).
  void dragNow(int x1, int y1, int x2, int y2) {
    press(x1, y1);
    app->dispatchMouseMove(x2, y2, true);
    release(x2, y2);
  }
  static SmartPtr<ISpriteContainer> box(const SmartPtr<PuzzlePiece>& p) { return p->getCurrentState()->getSprites(); }
  static std::string stateOf(const SmartPtr<PuzzlePiece>& p) { return p->getCurrentState()->getId().getChars(); }
  int count(const std::string& sound) const {
    int n = 0;
    for (const std::string& s : log) n += s == sound;
    return n;
  }
};

}  // namespace moduletest
