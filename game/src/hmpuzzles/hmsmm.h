// HMSMM: the game's puzzle host. It starts puzzles by type and instance
// name with the busy cursor on, gives a tree-script puzzle the module of its
// kind (chosen by the instance name) and a decorator, gives a line-script
// puzzle the game's customizer, and tells its owner when a tree-script
// puzzle's mode ends (506) or the player presses Escape in it (3005).
#pragma once

#include <memory>

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "core/listeners.h"
#include "hmpuzzles/puzzleskip.h"
#include "ui/textarea.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "puzzles/suspendablemode.h"

class PuzzleMode;

// The game's customizer of line-script puzzles. It dresses them as the
// game's tree-script puzzles are dressed: the way out is the close button
// in the top right corner (solve later), the skip button in the top left
// becomes usable after 90 seconds on screen, and hints come from the HUD's
// hint button, which asks the puzzle for one.
class HMPMC : public PuzzleModeCustomizer {
 public:
  static constexpr int CLOSE_X = 875;
  static constexpr int CLOSE_Y = 26;
  static constexpr int CLOSE_LAYER = 10071;

  // The skip's count is kept under skipKey (PuzzleSkip); none without one.
  // The script names the line of the instruction bar (puzzlebar).
  HMPMC(ICallbackTarget* owner, PuzzleMode* puzzle, const Qel::String& skipKey = Qel::String(),
        const Qel::String& script = Qel::String());
  ~HMPMC() override;
  // Puts the HUD over the puzzle, its hint button enabled when the puzzle
  // gives hints, and the theme's default cursor on.
  void onBecomeTop() override;
  // Takes the HUD off the ending puzzle before its sprites go; the skip
  // keeps its count unless it has ended.
  void onPuzzleEnd() override;
  // Escape asks the owner for the game's in-game menu (3005), as a
  // framework puzzle does; without an owner the base menu opens.
  bool onKeyDown(int key, int modifiers) override;
  void showSolveLaterButton(bool show) override;
  void showSkipButton(bool show) override;
  // No button of its own: the HUD's hint button serves.
  void showHintButton(bool show) override;
  // Off hides the skip; on shows it again, usable once its count is over.
  void setSkipEnabled(bool enabled) override;
  // A solved puzzle shows the "Solved!" plate while its win sequence runs.
  void onWinSequence() override;
  // A puzzle that shows its finished picture first shows the plate with it.
  void onFinishedPicture() override;

  // The HUD's hint button: the puzzle's own hint. False when it has none.
  bool triggerHint();
  bool isHintable() const { return m_bHintable; }
  // Seconds the skip has counted, PuzzleSkip::SECONDS once usable; 0 for a
  // puzzle without a skip.
  float getSkipCounted() const { return m_pSkip ? m_pSkip->getCounted() : 0.0f; }
  PuzzleSkip* getSkip() const { return m_pSkip.get(); }
  // The puzzle, still alive, will not be played again: the skip lets go of
  // it and keeps its count.
  void releaseSkip();
  // The instruction bar's line; null before the puzzle shows or without one.
  Qel::SmartPtr<TextArea> getBar() const { return m_pBar; }

 private:
  std::unique_ptr<PuzzleSkip> m_pSkip;
  Qel::String m_sSkipKey;
  Qel::String m_sScript;
  Qel::SmartPtr<TextArea> m_pBar;
  bool m_bHintable = false;
  bool m_bPlateShown = false;
};

class HMSMM;

// Held by a framework puzzle the host made: when the puzzle is deleted
// (at shut-down, or after its end) the host forgets it.
class HMPuzzleWatch : public PuzzleListener {
 public:
  HMPuzzleWatch(HMSMM* host, Puzzle* puzzle) : PuzzleListener(nullptr), m_pHost(host), m_pWatched(puzzle) {}
  ~HMPuzzleWatch() override;
  void disarm() { m_pHost = nullptr; }
  Puzzle* getWatched() const { return m_pWatched; }

 private:
  HMSMM* m_pHost;
  Puzzle* m_pWatched;
};

class HMSMM : public SuspendableModeManager, public PuzzleListener, public GameModeListener {
 public:
  static constexpr int CB_OPEN_MENU = 3005;
  static constexpr int CB_PUZZLE_ENDED = 506;
  static constexpr int KIND_COUNT = 11;

  // Makes the logic module of a kind for its puzzle.
  using ModuleMaker = PuzzleModule* (*)(Puzzle* puzzle);
  struct Kind {
    const char* name;
    int id;
    // Null while the kind's module is not part of the game.
    ModuleMaker make;
  };
  // The eleven kinds in id order.
  static const Kind* getKinds();

  explicit HMSMM(ICallbackTarget* owner);
  // Deletes the modules and decorators it still holds and, through the
  // base, the suspended puzzles.
  ~HMSMM() override;

  SuspendableMode* activateSuspendableMode(const char* type, const char* instance,
                                           const Qel::List<Qel::String>& args) override;
  SuspendableMode* createMode(const char* type, const char* instance, const Qel::List<Qel::String>& args) override;
  void suspendMode(SuspendableMode* mode) override;

  // An id outside the table, or a kind without a module yet, raises
  // "Puzzle Id not found\n".
  static PuzzleModule* createPuzzleInstance(int id, Puzzle* puzzle);
  // A name outside the table raises "Hash key not found : <name>".
  PuzzleModule* createPuzzleInstance(const Qel::String& name, Puzzle* puzzle);

  // PuzzleListener: the phase is done at once for the puzzle whose phase
  // changed (the current pointer may have moved on).
  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  void puzzleClosed() override {}
  // GameModeListener: a tree-script puzzle's mode ends.
  void onEndModeEvent() override;

  Puzzle* getCurrentPuzzle() const { return m_pPuzzle; }
  // Null for a puzzle the host holds nothing for.
  PuzzleListener* getModule(Puzzle* puzzle);
  PuzzleListener* getDecorator(Puzzle* puzzle);
  const Qel::List<HMPMC*>& getCustomizers() const { return m_lCustomizers; }
  // The puzzle is being deleted: its module and decorator go with it.
  void forgetPuzzle(HMPuzzleWatch* watch);

 private:
  // Takes the puzzle's module, decorator and the host out of its lists and
  // deletes the module and the decorator.
  void releasePuzzle(Puzzle* puzzle);

  ICallbackTarget* m_pOwner;  // not owned
  Qel::Hash<Puzzle*, Qel::SmartPtr<PuzzleListener>> m_hModules;
  Qel::Hash<Puzzle*, Qel::SmartPtr<PuzzleListener>> m_hDecorators;
  Qel::Hash<Qel::String, int> m_hPuzzleIds;
  Qel::List<HMPuzzleWatch*> m_lWatches;  // held by their puzzles
  // The customizers of the line-script puzzles it made; owned, since the
  // puzzles do not own them.
  Qel::List<HMPMC*> m_lCustomizers;
  // The instance name of each customizer's puzzle, in the same order.
  Qel::List<Qel::String> m_lCustomizerNames;
};
