// State layers that keep one interface of the owner module each, found when
// the state is made (null when the owner lacks it).
#pragma once

#include "puzzles/puzzlelayers.h"

template <class Base>
class PuzzleDraggerState : public Base {
 public:
  explicit PuzzleDraggerState(PuzzleListener* owner)
      : Base(owner), m_pPuzzleDragger(dynamic_cast<IPuzzleDragger*>(owner)) {}
  IPuzzleDragger* getPuzzleDragger() const { return m_pPuzzleDragger; }

 protected:
  IPuzzleDragger* m_pPuzzleDragger;
};

template <class Base>
class PuzzleSpotHandlerState : public Base {
 public:
  explicit PuzzleSpotHandlerState(PuzzleListener* owner)
      : Base(owner), m_pSpotHandler(dynamic_cast<IPuzzleSpotHandler*>(owner)) {}
  IPuzzleSpotHandler* getSpotHandler() const { return m_pSpotHandler; }

 protected:
  IPuzzleSpotHandler* m_pSpotHandler;
};
