/*
 * Gates input and frame updates by the state's active and finished flags. Input goes to the
 * registered handlers first and then to the state's own hook, and is refused once the state is
 * finished. The first update after finishing runs no targets but tells the owner, once per
 * activation.
 */
#include "puzzles/puzzlestate.h"

#include <qel2/trace.h>

#include "core/listenerwalk.h"

#include "puzzles/puzzle.h"

State::State(PuzzleListener* owner) : m_pOwner(owner) {}

State::~State() = default;

void State::activate() {
  m_bActive = true;
  m_bFinished = false;
  m_bCompletionReported = false;
}

// The hook is evaluated only when no handler took the event.
#define ROUTE_INPUT(call, hook)                                                                \
  if (!open()) return false;                                                                  \
  if (offerToInputHandlers(*this, [&](IInputHandler* handler) { return handler->call; }))   \
    return true;                                                                              \
  return hook

bool State::onKeyDown(int key, int modifiers) { ROUTE_INPUT(onKeyDown(key, modifiers), stateKeyDown(key, modifiers)); }
bool State::onKeyUp(int key, int modifiers) { ROUTE_INPUT(onKeyUp(key, modifiers), stateKeyUp(key, modifiers)); }
bool State::onChar(int character) { ROUTE_INPUT(onChar(character), stateChar(character)); }
bool State::onMouseMove(int x, int y) { ROUTE_INPUT(onMouseMove(x, y), stateMouseMove(x, y)); }
bool State::onMouseButtonUp(int button, int x, int y) {
  ROUTE_INPUT(onMouseButtonUp(button, x, y), stateMouseButtonUp(button, x, y));
}
bool State::onMouseButtonDown(int button, int x, int y) {
  ROUTE_INPUT(onMouseButtonDown(button, x, y), stateMouseButtonDown(button, x, y));
}

#undef ROUTE_INPUT

void State::onUpdate(float dt) {
  QTRACE();
  if (!m_bActive) return;
  // The owner may replace this state while it is told.
  Qel::SmartPtr<State> self(this);
  if (m_bFinished) {
    if (m_bCompletionReported) return;
    // Set before the call, so an update that arrives during it does not report again.
    m_bCompletionReported = true;
    if (m_pOwner) m_pOwner->stateCompleted(this);
    return;
  }
  offerToUpdateTargets(*this, [dt](IUpdateTarget* target) {
    target->onUpdate(dt);
    return false;
  });
  // Still runs if a target has just finished the state; the owner then hears of it at the next
  // update.
  stateUpdate(dt);
}
