#include "core/listenerholders.h"

#include "qel2/trace.h"

InputHandlerHolder::InputHandlerHolder() {}
InputHandlerHolder::~InputHandlerHolder() {}

void InputHandlerHolder::addInputHandler(IInputHandler* handler) {
  QTRACE();
  m_lInputHandlers.add(handler);
}

void InputHandlerHolder::removeInputHandler(IInputHandler* handler) {
  QTRACE();
  m_lInputHandlers.remove(handler);
}

Qel::List<IInputHandler*> InputHandlerHolder::getInputHandlers() {
  QTRACE();
  return m_lInputHandlers;
}

UpdateTargetHolder::UpdateTargetHolder() {}
UpdateTargetHolder::~UpdateTargetHolder() {}

void UpdateTargetHolder::addUpdateTarget(IUpdateTarget* target) {
  QTRACE();
  m_lUpdateTargets.add(target);
}

void UpdateTargetHolder::removeUpdateTarget(IUpdateTarget* target) {
  QTRACE();
  m_lUpdateTargets.remove(target);
}

Qel::List<IUpdateTarget*> UpdateTargetHolder::getUpdateTargets() {
  QTRACE();
  return m_lUpdateTargets;
}

GlobalEventListenerHolder::GlobalEventListenerHolder() {}
GlobalEventListenerHolder::~GlobalEventListenerHolder() {}

void GlobalEventListenerHolder::addGlobalEventListener(IGlobalEventListener* listener) {
  QTRACE();
  m_lGlobalEventListeners.add(listener);
}

void GlobalEventListenerHolder::removeGlobalEventListener(IGlobalEventListener* listener) {
  QTRACE();
  m_lGlobalEventListeners.remove(listener);
}

Qel::List<IGlobalEventListener*> GlobalEventListenerHolder::getGlobalEventListeners() {
  QTRACE();
  return m_lGlobalEventListeners;
}
