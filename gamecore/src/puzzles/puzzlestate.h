// Puzzle states: one stretch of interaction inside a puzzle. The current
// state takes the mode's input and frame updates until it finishes itself;
// its owner then hears of it once.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "core/listenerholders.h"
#include "core/listeners.h"

class PuzzleListener;

class State : public IInputHandler,
              public InputHandlerHolder,
              public IUpdateTarget,
              public UpdateTargetHolder,
              public ICallbackTarget,
              public virtual Qel::RefCountedObject {
 public:
  explicit State(PuzzleListener* owner);
  ~State() override;

  // Input, gated and offered to the state's own handlers before its hooks.
  bool onKeyDown(int key, int modifiers) override;
  bool onKeyUp(int key, int modifiers) override;
  bool onChar(int character) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;

  virtual bool stateKeyDown(int, int) { return false; }
  virtual bool stateKeyUp(int, int) { return false; }
  virtual bool stateChar(int) { return false; }
  virtual bool stateMouseMove(int, int) { return false; }
  virtual bool stateMouseButtonUp(int, int, int) { return false; }
  virtual bool stateMouseButtonDown(int, int, int) { return false; }
  virtual void stateUpdate(float) {}
  virtual void enter(Qel::SmartPtr<State>) {}
  virtual void exit(Qel::SmartPtr<State>) {}

  // Runs the state's own update targets and hook; a finished state is
  // reported to its owner once.
  void onUpdate(float dt) override;
  void onCallback(int, intptr_t) override {}

  void finishedState() { m_bFinished = true; }
  void activate();
  void deactivate() { m_bActive = false; }
  bool isActive() const { return m_bActive; }
  bool isFinished() const { return m_bFinished; }
  PuzzleListener* getOwner() const { return m_pOwner; }

 private:
  bool open() const { return m_bActive && !m_bFinished; }

  bool m_bActive = false;
  bool m_bFinished = false;
  bool m_bCompletionReported = false;
  PuzzleListener* m_pOwner;  // not counted
};

class EmptyState : public State {
 public:
  explicit EmptyState(PuzzleListener* owner) : State(owner) {}
};

// A list of states, plain pointers in registration order.
class StateHolder {
 public:
  virtual ~StateHolder() = default;
  virtual void registerState(State* state) { m_lStates.add(state); }
  virtual void unregisterState(State* state) { m_lStates.remove(state); }
  virtual Qel::List<State*> getStates() { return m_lStates; }

 private:
  Qel::List<State*> m_lStates;
};
