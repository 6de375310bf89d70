/*
 * Keeps the listener lists and tells running deliveries when an entry leaves them. Open walks sit
 * in one shared list; a removal takes the entry out of its holder first, then blanks one matching
 * slot in each walk over that holder. Walks are matched to holders by address alone. The shared
 * list has no locking of its own, so deliveries and removals are expected on one thread.
 */
#include "core/listenerholders.h"

#include <algorithm>

#include "core/listenerwalk.h"
#include "qel2/trace.h"

namespace {

// The walks under way, innermost last.
std::vector<listenerwalk::Walk*>& openWalks() {
  static std::vector<listenerwalk::Walk*> walks;
  return walks;
}

}  // namespace

void listenerwalk::open(Walk* walk) { openWalks().push_back(walk); }

void listenerwalk::close(Walk* walk) {
  std::vector<Walk*>& walks = openWalks();
  // The search starts at the innermost walk, since nested deliveries close in reverse order.
  auto it = std::find(walks.rbegin(), walks.rend(), walk);
  // base() of a reverse iterator points one past its element, so the iterator is advanced once to
  // erase the walk itself.
  if (it != walks.rend()) walks.erase(std::next(it).base());
}

// Each walk over the holder loses at most one slot per call: with entries A, B, A the first
// removal of A blanks slot 0 and a second one slot 2.
void listenerwalk::forget(const void* holder, void* entry) {
  for (Walk* walk : openWalks()) {
    if (walk->holder != holder) continue;
    // Further copies of the entry stay, as they do in the holder.
    auto it = std::find(walk->entries.begin(), walk->entries.end(), entry);
    // Blanking instead of erasing keeps the index of the loop in offerInOrder() valid, as no later
    // entry moves down.
    if (it != walk->entries.end()) *it = nullptr;
  }
}

// A holder may die in the middle of its own delivery: the loop runs on the walk's entries, finds
// only nulls and ends.
void listenerwalk::forgetHolder(const void* holder) {
  for (Walk* walk : openWalks())
    if (walk->holder == holder) std::fill(walk->entries.begin(), walk->entries.end(), nullptr);
}

InputHandlerHolder::InputHandlerHolder() {}
InputHandlerHolder::~InputHandlerHolder() { listenerwalk::forgetHolder(this); }

void InputHandlerHolder::addInputHandler(IInputHandler* handler) {
  QTRACE();
  m_lInputHandlers.add(handler);
}

void InputHandlerHolder::removeInputHandler(IInputHandler* handler) {
  QTRACE();
  // An entry that is not in the list must not blank a slot either, or list and walks would lose
  // different numbers of copies.
  if (!m_lInputHandlers.containsValue(handler)) return;
  m_lInputHandlers.remove(handler);
  // The address must be that of the InputHandlerHolder part, as offerToInputHandlers() opened the
  // walk with it; in a class with several holder bases each part has its own address.
  listenerwalk::forget(static_cast<InputHandlerHolder*>(this), handler);
}

Qel::List<IInputHandler*> InputHandlerHolder::getInputHandlers() {
  QTRACE();
  return m_lInputHandlers;
}

UpdateTargetHolder::UpdateTargetHolder() {}
UpdateTargetHolder::~UpdateTargetHolder() { listenerwalk::forgetHolder(this); }

void UpdateTargetHolder::addUpdateTarget(IUpdateTarget* target) {
  QTRACE();
  m_lUpdateTargets.add(target);
}

void UpdateTargetHolder::removeUpdateTarget(IUpdateTarget* target) {
  QTRACE();
  if (!m_lUpdateTargets.containsValue(target)) return;
  m_lUpdateTargets.remove(target);
  listenerwalk::forget(static_cast<UpdateTargetHolder*>(this), target);
}

Qel::List<IUpdateTarget*> UpdateTargetHolder::getUpdateTargets() {
  QTRACE();
  return m_lUpdateTargets;
}

GlobalEventListenerHolder::GlobalEventListenerHolder() {}
GlobalEventListenerHolder::~GlobalEventListenerHolder() { listenerwalk::forgetHolder(this); }

void GlobalEventListenerHolder::addGlobalEventListener(IGlobalEventListener* listener) {
  QTRACE();
  m_lGlobalEventListeners.add(listener);
}

void GlobalEventListenerHolder::removeGlobalEventListener(IGlobalEventListener* listener) {
  QTRACE();
  if (!m_lGlobalEventListeners.containsValue(listener)) return;
  m_lGlobalEventListeners.remove(listener);
  listenerwalk::forget(static_cast<GlobalEventListenerHolder*>(this), listener);
}

Qel::List<IGlobalEventListener*> GlobalEventListenerHolder::getGlobalEventListeners() {
  QTRACE();
  return m_lGlobalEventListeners;
}
