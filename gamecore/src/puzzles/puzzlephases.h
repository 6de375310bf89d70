// The five phases of a puzzle. Each keeps the states registered with it
// and its own input handlers; the init phase reads the script head.
#pragma once

#include "anim/spritecontroller.h"
#include "core/listenerholders.h"
#include "puzzles/puzzlestate.h"
#include "puzzles/treevalues.h"

class Puzzle;

class Phase : public InputHandlerHolder, public StateHolder {
 public:
  explicit Phase(Puzzle* puzzle) : m_pPuzzle(puzzle) {}
  ~Phase() override = default;
  virtual void enter() {}
  virtual void exit() {}
  Puzzle* getPuzzle() const { return m_pPuzzle; }

 protected:
  Puzzle* m_pPuzzle;  // not owned
};

class PhaseNone : public Phase {
 public:
  using Phase::Phase;
};

class PhaseInit : public Phase {
 public:
  using Phase::Phase;
  // Reads the puzzle's tree script and sets the puzzle up.
  void enter() override;
  // A new controller tree, or null for a type that names no controller.
  SpriteController* parseController(Object* object);

 private:
  void parseEnding(Object* ending);
};

class PhasePlay : public Phase {
 public:
  using Phase::Phase;
};

class PhaseEnding : public Phase {
 public:
  using Phase::Phase;
};

class PhaseClose : public Phase {
 public:
  using Phase::Phase;
};
