// Shared set-up of the customizer and puzzle mode tests: the dialog tests'
// application, theme and base mode, the buttons' texts, and a test puzzle
// with a customizer that records its skips and a target that records what
// reaches the game.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classic/puzzlemode.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "screens/tipmanager.h"
#include "ui/dialogtestkit.h"

namespace puzzletest {

// Records the callbacks that reach the game.
class RecordingTarget : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t value) override { calls.push_back({id, value}); }
  std::vector<std::pair<int, intptr_t>> calls;
};

class TestPuzzle : public PuzzleMode {
 public:
  explicit TestPuzzle(const char* name) : PuzzleMode(name) {}
};

// Records the tips it is asked to show instead of showing them.
class RecordingTipManager : public TipManager {
 public:
  void showTip(const char* name, void*) override { shown.push_back(name); }
  std::vector<std::string> shown;
};

// A customizer with a skip count of the test's choice that counts its skips.
class CountingCustomizer : public PuzzleModeCustomizer {
 public:
  using PuzzleModeCustomizer::PuzzleModeCustomizer;
  int getSkipValue() override { return skipValue; }
  void onSkip() override { ++skips; }
  int skipValue = 0;
  int skips = 0;
};

class PuzzleTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The table's keys are upper case.
    app->getStringTable().set("PZSKIP", "Skip %d (100%)");
    app->getStringTable().set("PZSOLVELATER", "Later");
    app->getStringTable().set("PZHINT", "Hint");
    app->getStringTable().set("TESTPZ_TIP", "Match the pairs");
  }

  // A puzzle with its customizer, pushed.
  void begin(const char* name = "TestPz%3", int skipValue = 0, TipManager* tips = nullptr) {
    puzzle = new TestPuzzle(name);
    customizer = std::make_unique<CountingCustomizer>(&target, puzzle);
    customizer->skipValue = skipValue;
    customizer->setTipManager(tips);
    puzzle->setCustomizer(customizer.get());
    app->pushMode(puzzle);
  }

  static Point at(const Qel::SmartPtr<Button>& b) { return b->getPosition(); }

  RecordingTarget target;
  TestPuzzle* puzzle = nullptr;
  std::unique_ptr<CountingCustomizer> customizer;
};

}  // namespace puzzletest
