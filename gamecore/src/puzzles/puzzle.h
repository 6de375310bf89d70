// Puzzle: the mode of every tree-script puzzle. It reads its script in its
// init phase, owns the shared parts of a puzzle screen (offset, backgrounds,
// foregrounds, sounds, a root sprite group of five layer groups) and runs
// five phases, each lasting until every listener has reported it done. Play
// happens in the current state.
#pragma once

#include <cstdint>

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/callbacktrigger.h"
#include "core/point.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"
#include "platform/soundsample.h"
#include "puzzles/puzzlestate.h"
#include "puzzles/spritecontainer.h"
#include "puzzles/suspendablemode.h"
#include "puzzles/treevalues.h"

class Phase;
class Puzzle;

class PuzzleListener : public virtual Qel::RefCountedObject {
 public:
  // Joins the puzzle's listeners when the puzzle is not null.
  explicit PuzzleListener(Puzzle* puzzle);
  ~PuzzleListener() override;

  // The default reports the phase done at once.
  virtual void phaseChanged(Phase* oldPhase, Phase* newPhase);
  virtual void puzzleClosed() {}
  virtual bool triggerHint() { return false; }
  virtual void stateCompleted(State*) {}

  Point screenToPuzzle(const Point& p) const;
  Point puzzleToScreen(const Point& p) const;
  Puzzle* getPuzzle() const { return m_pPuzzle; }

 protected:
  Puzzle* m_pPuzzle;  // not counted
};

class PuzzleModule : public PuzzleListener {
 public:
  explicit PuzzleModule(Puzzle* puzzle) : PuzzleListener(puzzle) {}
  virtual void parseTree(Qel::SmartPtr<Object>) {}
};

class PuzzleListenerHolder {
 public:
  virtual ~PuzzleListenerHolder() = default;
  virtual void addPuzzleListener(PuzzleListener* listener) { m_lPuzzleListeners.add(listener); }
  virtual void removePuzzleListener(PuzzleListener* listener) { m_lPuzzleListeners.remove(listener); }
  virtual Qel::List<PuzzleListener*> getPuzzleListeners() { return m_lPuzzleListeners; }

 private:
  Qel::List<PuzzleListener*> m_lPuzzleListeners;
};

class GameModeListenerHolder {
 public:
  virtual ~GameModeListenerHolder() = default;
  virtual void addGameModeListener(GameModeListener* listener) { m_lGameModeListeners.add(listener); }
  virtual void removeGameModeListener(GameModeListener* listener) { m_lGameModeListeners.remove(listener); }
  virtual Qel::List<GameModeListener*> getGameModeListeners() { return m_lGameModeListeners; }

 private:
  Qel::List<GameModeListener*> m_lGameModeListeners;
};

class SuspendableModeListenerHolder {
 public:
  virtual ~SuspendableModeListenerHolder() = default;
  virtual void addSuspendableModeListener(SuspendableModeListener* listener) { m_lSuspendableListeners.add(listener); }
  virtual void removeSuspendableModeListener(SuspendableModeListener* listener) {
    m_lSuspendableListeners.remove(listener);
  }
  virtual Qel::List<SuspendableModeListener*> getSuspendableModeListeners() { return m_lSuspendableListeners; }

 private:
  Qel::List<SuspendableModeListener*> m_lSuspendableListeners;
};

class Puzzle : public SuspendableMode,
               public PuzzleListenerHolder,
               public CallbackTrigger,
               public GameModeListenerHolder,
               public SuspendableModeListenerHolder {
 public:
  static constexpr int PHASE_COUNT = 5;
  static constexpr int GROUP_COUNT = 5;
  // The foreground group (3) and those above it never lie below this layer,
  // so foregrounds stay over the pieces and the module's own sprites.
  static constexpr int FOREGROUND_GROUP = 3;
  static constexpr int FOREGROUND_LAYER = 10010;

  explicit Puzzle(const char* scriptName);
  ~Puzzle() override;

  Qel::String getScriptName() const { return m_sScriptName; }
  Point getOffset() const { return m_offset; }
  Qel::SmartPtr<Object> getRootObject() const { return m_pRoot; }
  // Null for an id not in the sound table.
  Qel::SmartPtr<SoundSample> getSfx(const char* id);
  // The root group ("getSprites" is taken by the mode's own sprite list).
  Qel::SmartPtr<SpriteGroup> getRootGroup() const { return m_pRootGroup; }
  // The first sprite of the mode showing the image of that name, or null.
  Qel::SmartPtr<Sprite> getSprite(const char* imageName);
  void getBackgroundBounds(Rect& out);
  // A group index outside 0 to 4 raises the list's index error.
  void addSpriteContainer(Qel::SmartPtr<ISpriteContainer> container, int group, bool atEnd);

  // A null state is rejected.
  void requestStateChange(Qel::SmartPtr<State> state);
  // A listener the phase no longer waits for raises the list's index error.
  void phaseCompleted(PuzzleListener* listener);
  bool triggerHint() { return fireHint(); }

  Qel::SmartPtr<State> getCurrentState() const { return m_pState; }
  int getPhaseIndex() const { return m_iPhase; }
  Phase* getPhase() const;
  Qel::List<PuzzleListener*> getWaitingListeners() const { return m_lWaiting; }

  // Set up by the init phase.
  void setRootObject(Qel::SmartPtr<Object> root) { m_pRoot = root; }
  void setOffset(const Point& offset) { m_offset = offset; }
  void addSfx(const char* id, Qel::SmartPtr<SoundSample> sound) { m_hSfx->set(id, sound); }
  void addBackground(Qel::SmartPtr<Sprite> s) { m_lBackgrounds.add(s); }
  void addForeground(Qel::SmartPtr<Sprite> s) { m_lForegrounds.add(s); }
  Qel::List<Qel::SmartPtr<Sprite>> getBackgrounds() const { return m_lBackgrounds; }
  Qel::List<Qel::SmartPtr<Sprite>> getForegrounds() const { return m_lForegrounds; }
  // A listener the puzzle made for itself: released with the puzzle.
  void adoptListener(Qel::SmartPtr<PuzzleListener> listener) { m_lOwnedListeners.add(listener); }

  // GameMode.
  void onBeginMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  void onEndMode() override;
  void onUpdate(float dt) override;
  void onCallback(int id, intptr_t value) override;
  bool onKeyDown(int key, int modifiers) override;
  bool onKeyUp(int, int) override { return false; }
  bool onMouseMove(int, int) override { return false; }
  bool onMouseButtonUp(int, int, int) override { return false; }
  bool onMouseButtonDown(int, int, int) override { return false; }

  // SuspendableMode.
  void onActivate() override;
  void onSuspend() override;

 protected:
  void nextPhase();
  void changeState(Qel::SmartPtr<State> state);
  void firePhaseChanged(Phase* oldPhase, Phase* newPhase);
  void firePuzzleClosed();
  bool fireHint();

 private:
  Qel::List<Qel::SmartPtr<PuzzleListener>> m_lOwnedListeners;
  Qel::List<Phase*> m_lPhases;
  int m_iPhase = 0;
  Qel::SmartPtr<State> m_pState;
  Qel::String m_sScriptName;
  Qel::List<PuzzleListener*> m_lWaiting;
  Qel::SmartPtr<Object> m_pRoot;
  Point m_offset;
  Qel::List<Qel::SmartPtr<Sprite>> m_lBackgrounds;
  Qel::List<Qel::SmartPtr<Sprite>> m_lForegrounds;
  Qel::SmartPtr<Qel::Hash<Qel::String, Qel::SmartPtr<SoundSample>>> m_hSfx;
  Qel::SmartPtr<SpriteGroup> m_pRootGroup;
};
